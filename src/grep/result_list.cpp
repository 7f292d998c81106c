#include "grep/result_list.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include <zstd.h>

#include "platform/gfx/gdi.h"

namespace grep {

namespace {

constexpr size_t kTextChunkUnits = kRowTextChunkUnits;
constexpr uint64_t kRowBytes = sizeof(HitRecord) + sizeof(RowIndexEntry);

void ResetStorage(ResultList& l) {
    l.first = l.last = l.hovered = nullptr;
    l.count = 0;
    l.records.clear();
    l.files.clear();
    l.ranges.clear();
    l.lineAnchors.clear();
    l.packedTexts.clear();
    std::vector<char16_t>().swap(l.openTexts);
    std::vector<char16_t>().swap(l.unpackedTexts);
    l.unpackedChunk = -1;
    l.rowTextUnits = 0;
    l.memoryUsed = 0;
    l.tooManyHits = 0;
    l.unreadableFiles = l.unexpandedArchives = l.unexpandedEntries = 0;
    l.expansions.clear();
    l.rowCapacity = l.firstRowCapacity;
    // The room is reserved, not touched: untouched pages cost no memory.
    std::vector<RowIndexEntry>().swap(l.rowIndex);
    l.rowIndex.reserve(static_cast<size_t>(l.rowCapacity));
}

// The bytes the open chunk is counted at from when it is taken.
uint64_t OpenChunkBytes(size_t units) {
    return std::max(kTextChunkUnits, units) * sizeof(char16_t);
}

void PackOpenTexts(ResultList& l) {
    const std::vector<char16_t>& open = l.openTexts;
    const size_t raw = open.size() * sizeof(char16_t);
    size_t size = ZSTD_compressBound(raw);
    auto bytes = std::make_unique<uint8_t[]>(size);
    ResultList::PackedTexts packed;
    size = ZSTD_compress(bytes.get(), size, open.data(), raw, 1);
    if (!ZSTD_isError(size) && size < raw) {
        packed.bytes = std::make_unique<uint8_t[]>(size);
        std::copy(bytes.get(), bytes.get() + size, packed.bytes.get());
    } else {
        // Kept as written (size equal to the raw size marks it so).
        size = raw;
        packed.bytes = std::make_unique<uint8_t[]>(size);
        std::copy(reinterpret_cast<const uint8_t*>(open.data()),
                  reinterpret_cast<const uint8_t*>(open.data()) + size, packed.bytes.get());
    }
    packed.size = static_cast<uint32_t>(size);
    packed.units = static_cast<uint32_t>(open.size());
    l.memoryUsed -= std::min<uint64_t>(l.memoryUsed, OpenChunkBytes(open.size()));
    l.memoryUsed += size;
    l.packedTexts.push_back(std::move(packed));
    std::vector<char16_t>().swap(l.openTexts);
}

// Stores a row's text; its chunk and first unit.
std::pair<uint32_t, uint32_t> StoreText(ResultList& l, std::u16string_view text) {
    if (!l.openTexts.empty() && l.openTexts.size() + text.size() > l.openTexts.capacity()) PackOpenTexts(l);
    if (l.openTexts.capacity() == 0) {
        l.openTexts.reserve(std::max(kTextChunkUnits, text.size()));
        l.memoryUsed += OpenChunkBytes(text.size());
    }
    const auto at = static_cast<uint32_t>(l.openTexts.size());
    l.openTexts.insert(l.openTexts.end(), text.begin(), text.end());
    l.rowTextUnits += text.size();
    return {static_cast<uint32_t>(l.packedTexts.size()), at};
}

} // namespace

uint64_t DefaultRowMemoryLimit() {
    constexpr uint64_t kGiB = uint64_t(1) << 30;
    long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return kGiB;
    return std::min(kGiB, static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 2);
}

void ConstructResultList(ResultList& l) {
    std::copy(std::begin(kDefaultColumnPositions), std::end(kDefaultColumnPositions), l.columnPositions);
    l.runFinished = 0;
    ResetStorage(l);
}

void ClearResultList(ResultList& l) {
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    ResetStorage(l);
    l.runFinished = 0;
    l.shownCount = 0;
}

void DestroyResultList(ResultList& l) {
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    ResetStorage(l);
    std::vector<RowIndexEntry>().swap(l.rowIndex);
}

int32_t RoundUpHeight(double height) {
    return static_cast<int32_t>(height + 0.99999999);
}

int32_t RowHeight(const ResultList& l) {
    return RoundUpHeight(l.style.ascent + l.style.descent + l.style.lineGap);
}

void RelayoutResultRows(ResultList& l) {
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    l.headerHeight = RoundUpHeight(l.style.ascent + l.style.descent);
    const int32_t h = RowHeight(l);
    int32_t top = l.headerHeight;
    size_t i = 0;
    l.memoryUsed -= std::min<uint64_t>(l.memoryUsed, sizeof(LineAnchor) * uint64_t(l.lineAnchors.size()));
    l.lineAnchors.clear();
    for (HitRecord* r = l.first; r; r = r->next, ++i) {
        r->top = top;
        r->bottom = top + h;
        r->anchorCount = -1; // measured again in the new font
        top = r->bottom;
        if (i < l.rowIndex.size()) l.rowIndex[i].bottom = r->bottom;
    }
}

HitRecord* FindRowAtY(ResultList& l, int32_t y) {
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    auto it = std::upper_bound(l.rowIndex.begin(), l.rowIndex.end(), y,
                               [](int32_t v, const RowIndexEntry& e) { return v < e.bottom; });
    if (it == l.rowIndex.end() || y < it->record->top) return nullptr;
    return it->record;
}

uint32_t AddHitFile(ResultList& l, std::u16string_view path, std::u16string_view title,
                    std::u16string_view author) {
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    l.files.push_back({std::u16string(path), std::u16string(title), std::u16string(author)});
    l.memoryUsed += sizeof(HitFile) + (path.size() + title.size() + author.size()) * sizeof(char16_t);
    return static_cast<uint32_t>(l.files.size() - 1);
}

bool AppendHitRow(ResultList& l, uint32_t file, int32_t lineNumber, std::u16string_view line,
                  MatchRange first) {
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    if (l.tooManyHits) return false;
    line = line.substr(0, std::min<size_t>(line.size(), kMaxLineTextUnits));
    // The machine's memory does not change during a run: asked once, not for every row.
    static const uint64_t kDefaultLimit = DefaultRowMemoryLimit();
    const uint64_t limit = l.memoryLimit ? l.memoryLimit : kDefaultLimit;
    // A new text chunk is counted whole when it is taken.
    const size_t units = line.size();
    const bool newChunk = l.openTexts.capacity() == 0 || l.openTexts.size() + units > l.openTexts.capacity();
    const uint64_t textBytes = newChunk ? OpenChunkBytes(units) : 0;
    if (l.memoryUsed + kRowBytes + sizeof(MatchRange) + textBytes > limit) {
        l.tooManyHits = 1;
        return false;
    }
    if (l.count >= l.rowCapacity) {
        l.rowCapacity *= 2;
        l.rowIndex.reserve(static_cast<size_t>(l.rowCapacity));
    }
    HitRecord& r = l.records.emplace_back();
    r.number = l.count + 1;
    r.lineNumber = lineNumber;
    r.file = file;
    std::tie(r.textChunk, r.textOffset) = StoreText(l, line);
    r.lineLength = static_cast<int32_t>(line.size());
    r.top = l.last ? l.last->bottom : l.headerHeight;
    r.bottom = r.top + RowHeight(l);
    r.previous = l.last;
    if (l.last) {
        l.last->next = &r;
    } else {
        l.first = &r;
    }
    l.last = &r;
    r.firstMatch = static_cast<uint32_t>(l.ranges.size());
    r.matchCount = 1;
    l.ranges.push_back(first);
    l.rowIndex.push_back({r.bottom, &r});
    ++l.count;
    l.memoryUsed += kRowBytes + sizeof(MatchRange);
    return true;
}

void AddMatchToLastRow(ResultList& l, MatchRange m) {
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    HitRecord* r = l.last;
    if (!r) return;
    if (r->matchCount > 0) {
        MatchRange& last = l.ranges[r->firstMatch + static_cast<uint32_t>(r->matchCount) - 1];
        if (m.start < last.start + last.length) {
            last.length = std::max(last.start + last.length, m.start + m.length) - last.start;
            return;
        }
    }
    l.ranges.push_back(m);
    ++r->matchCount;
    l.memoryUsed += sizeof(MatchRange);
}

std::u16string LineTextOf(const ResultList& l, const HitRecord& row) {
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    const size_t n = static_cast<size_t>(std::max(row.lineLength, 0));
    const std::vector<char16_t>* texts = &l.openTexts;
    if (row.textChunk < l.packedTexts.size()) {
        if (l.unpackedChunk != static_cast<int64_t>(row.textChunk)) {
            const ResultList::PackedTexts& p = l.packedTexts[row.textChunk];
            l.unpackedTexts.resize(p.units);
            size_t size = p.units * sizeof(char16_t);
            if (p.size == size) {
                std::copy(p.bytes.get(), p.bytes.get() + size,
                          reinterpret_cast<uint8_t*>(l.unpackedTexts.data()));
            } else if (ZSTD_isError(ZSTD_decompress(l.unpackedTexts.data(), size, p.bytes.get(), p.size))) {
                l.unpackedTexts.clear();
            }
            l.unpackedChunk = row.textChunk;
        }
        texts = &l.unpackedTexts;
    } else if (row.textChunk != l.packedTexts.size()) {
        return {};
    }
    if (row.textOffset + n > texts->size()) return {};
    return std::u16string(texts->data() + row.textOffset, n);
}

const HitFile& FileOf(const ResultList& l, const HitRecord& row) {
    return l.files[row.file];
}

std::vector<MatchRange> MatchesOf(const ResultList& l, const HitRecord& row) {
    auto b = l.ranges.begin() + row.firstMatch;
    return std::vector<MatchRange>(b, b + row.matchCount);
}

bool AppendHitRows(const ResultList& from, ResultList& to) {
    std::lock_guard<std::recursive_mutex> guard(to.lock);
    const uint32_t base = static_cast<uint32_t>(to.files.size());
    for (const HitFile& f : from.files)
        AddHitFile(to, f.path, f.title, f.author);
    for (const HitRecord* r = from.first; r; r = r->next) {
        const auto m = from.ranges.begin() + r->firstMatch;
        if (!AppendHitRow(to, base + r->file, r->lineNumber, LineTextOf(from, *r), m[0])) return false;
        for (int32_t k = 1; k < r->matchCount; ++k)
            AddMatchToLastRow(to, m[k]);
    }
    return true;
}

void MeasureResultStyle(ResultTextStyle& s, int32_t dpiY) {
    platform::LogFontW lf = s.logFont;
    lf.lfHeight = -static_cast<int32_t>(std::lround(s.pointSize * dpiY / 72.0));
    lf.lfWeight = s.bold ? 700 : 400;
    s.logFont = lf;
    platform::gfx::UniqueDC dc(platform::gfx::CreateCompatibleDC(nullptr));
    platform::gfx::HFONT font = platform::gfx::CreateFontIndirectW(&lf);
    if (!dc || !font) return;
    auto old = platform::gfx::SelectObject(dc.get(), reinterpret_cast<platform::gfx::HGDIOBJ>(font));
    platform::gfx::TextMetricW tm{};
    if (platform::gfx::GetTextMetricsW(dc.get(), &tm)) {
        s.ascent = tm.tmAscent;
        s.descent = tm.tmDescent;
        s.lineGap = tm.tmExternalLeading;
        s.averageWidth = tm.tmAveCharWidth;
    }
    platform::gfx::SelectObject(dc.get(), old);
    platform::gfx::DeleteObject(reinterpret_cast<platform::gfx::HGDIOBJ>(font));
}

} // namespace grep
