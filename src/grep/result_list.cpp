#include "grep/result_list.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/gfx/gdi.h"

namespace grep {

namespace {

constexpr uint64_t kRowBytes = sizeof(HitRecord) + sizeof(RowIndexEntry);

// With keepRoom the first text chunk, the ranges' and the row index's room stay for the next rows.
void ResetStorage(ResultList& l, bool keepRoom = false) {
    l.first = l.last = l.hovered = nullptr;
    l.count = 0;
    l.records.Clear(keepRoom);
    l.files.clear();
    l.rangeOpen = false;
    l.writtenEnd = 0;
    l.lineAnchors.clear();
    std::unique_ptr<uint8_t[]> kept;
    size_t keptRoom = 0;
    if (keepRoom && !l.textChunks.empty() && l.textChunks.front().bytes) {
        kept = std::move(l.textChunks.front().bytes);
        keptRoom = l.textChunks.front().room;
    }
    l.textChunks.clear();
    l.chunksInMemory = 0;
    l.scratch.reset();
    l.scratchFailed = false;
    std::vector<uint8_t>().swap(l.readBack);
    l.readBackAt = 0;
    l.rowTextBytes = 0;
    l.memoryUsed = 0;
    if (kept) {
        TextChunk& c = l.textChunks.emplace_back();
        c.bytes = std::move(kept);
        c.room = keptRoom;
        l.chunksInMemory = keptRoom;
        l.memoryUsed = keptRoom;
    }
    if (!l.sharesCodes) {
        l.codes = std::make_shared<TextCodes>();
        l.memoryUsed += sizeof(TextCodes) + 0x10000 * sizeof(uint32_t);
    }
    l.tooManyHits = 0;
    l.unreadableFiles = l.unexpandedArchives = l.unexpandedEntries = 0;
    l.expansions.clear();
    l.rowCapacity = l.firstRowCapacity;
    l.rangeBytes.clear();
    if (keepRoom) {
        l.rowIndex.clear();
        return;
    }
    // The room is reserved, not touched: untouched pages cost no memory.
    std::vector<RowIndexEntry>().swap(l.rowIndex);
    l.rowIndex.reserve(static_cast<size_t>(l.rowCapacity));
}

constexpr char16_t kByteUnits = 0x3000; // U+3000 .. U+30EF: one byte
constexpr uint8_t kFirstCodeByte = 0xF0, kWideByte = 0xFF;
constexpr size_t kMostCodes = size_t(kWideByte - kFirstCodeByte) << 8;
static_assert(kMostCodes == TextCodes::kMost);

constexpr uint32_t Form(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t count) {
    return b0 | b1 << 8 | b2 << 16 | count << 24;
}

// The form of a unit met for the first time: a code while there is room for one, else the unit itself.
uint32_t GiveForm(TextCodes& codes, char16_t c) {
    std::lock_guard<std::mutex> guard(codes.lock);
    uint32_t form = codes.form[c].load(std::memory_order_relaxed);
    if (form != 0) return form;
    const uint32_t n = codes.count.load(std::memory_order_relaxed);
    if (n < kMostCodes) {
        codes.units[n].store(c, std::memory_order_relaxed);
        form = Form(kFirstCodeByte + (n >> 8), n & 0xFF, 0, 2);
        codes.count.store(n + 1, std::memory_order_release);
    } else {
        form = Form(kWideByte, c & 0xFF, c >> 8, 3);
    }
    codes.form[c].store(form, std::memory_order_release);
    return form;
}

// The bytes a line text is kept as, written into buf (room for the longest form and one byte more); returns
// their count. Every row's text passes here: each unit is one look-up and one store.
size_t EncodeText(ResultList& l, std::u16string_view text, uint8_t* buf) {
    if (!l.compactText || !l.codes) {
        std::memcpy(buf, text.data(), text.size() * sizeof(char16_t));
        return text.size() * sizeof(char16_t);
    }
    static_assert(std::endian::native == std::endian::little, "a form's first byte is its lowest");
    uint8_t* p = buf;
    TextCodes& codes = *l.codes;
    for (char16_t c : text) {
        uint32_t form = codes.form[c].load(std::memory_order_acquire);
        if (form == 0) form = GiveForm(codes, c);
        std::memcpy(p, &form, sizeof form); // the count byte lands past the form and is written over
        p += form >> 24;
    }
    return static_cast<size_t>(p - buf);
}

} // namespace

TextCodes::TextCodes() {
    for (uint32_t b = 0; b < kFirstCodeByte; ++b)
        form[kByteUnits + b].store(Form(b, 0, 0, 1), std::memory_order_relaxed);
}

namespace {

bool NeedsNewChunk(const ResultList& l, size_t need) {
    return l.textChunks.empty() || l.textChunks.back().used + need > l.textChunks.back().room;
}

// Writes the last chunk to the scratch file (made when first needed) and hands its memory back; null when
// the chunk stays in memory.
std::unique_ptr<uint8_t[]> WriteOutLastChunk(ResultList& l) {
    if (l.textChunks.empty() || l.scratchFailed) return nullptr;
    TextChunk& c = l.textChunks.back();
    if (!l.scratch && l.openScratchFile) l.scratch = l.openScratchFile();
    if (!l.scratch) {
        l.scratchFailed = true;
        return nullptr;
    }
    const uint64_t at = l.scratch->Size();
    if (!l.scratch->Append(c.bytes.get(), c.used)) {
        l.scratchFailed = true; // a full disk: the texts stay in memory from here on
        return nullptr;
    }
    c.fileOffset = at;
    l.chunksInMemory -= c.room;
    return std::move(c.bytes);
}

uint32_t StoreText(ResultList& l, const uint8_t* bytes, size_t size) {
    const size_t need = std::max<size_t>(size, 2); // UTF-16 texts stay on even offsets
    if (NeedsNewChunk(l, need)) {
        const size_t room = std::max(l.chunkBytes, need);
        std::unique_ptr<uint8_t[]> memory;
        // The chunk that is full goes to disk once the texts in memory reach their share; its memory
        // serves the next chunk.
        if (l.chunksInMemory + room > l.textMemoryBytes) {
            const size_t freedRoom = l.textChunks.empty() ? 0 : l.textChunks.back().room;
            memory = WriteOutLastChunk(l);
            if (memory && freedRoom < room) memory.reset();
        }
        TextChunk& c = l.textChunks.emplace_back();
        c.room = room;
        c.bytes = memory ? std::move(memory) : std::unique_ptr<uint8_t[]>(new uint8_t[room]);
        l.chunksInMemory += room;
        l.memoryUsed += room;
    }
    TextChunk& c = l.textChunks.back();
    const uint32_t at = static_cast<uint32_t>(c.used);
    if (size > 0) std::memcpy(c.bytes.get() + at, bytes, size);
    c.used += need;
    l.rowTextBytes += need;
    return at;
}

// The stored bytes of a row's text (row.textBytes of them), or null when they cannot be read back.
// Texts on disk are read a piece at a time: rows are drawn and exported in order, so the next ones are
// mostly in the same piece.
const uint8_t* StoredText(const ResultList& l, const HitRecord& row) {
    if (row.textChunk >= l.textChunks.size()) return nullptr;
    const TextChunk& c = l.textChunks[row.textChunk];
    if (c.bytes) return c.bytes.get() + row.textOffset;
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    if (!l.scratch) return nullptr;
    constexpr size_t kReadPiece = size_t(64) << 10;
    const uint64_t at = c.fileOffset + row.textOffset;
    if (at >= l.readBackAt && at + row.textBytes <= l.readBackAt + l.readBack.size())
        return l.readBack.data() + (at - l.readBackAt);
    const size_t size = static_cast<size_t>(std::min<uint64_t>(
        std::max<size_t>(kReadPiece, row.textBytes), l.scratch->Size() - std::min(at, l.scratch->Size())));
    l.readBack.resize(size);
    l.readBackAt = at;
    if (size < row.textBytes || !l.scratch->Read(at, l.readBack.data(), size)) {
        l.readBack.clear();
        return nullptr;
    }
    return l.readBack.data();
}

void PutNumber(std::vector<uint8_t>& out, int32_t v) {
    // Zigzag, then seven bits a byte: small distances and lengths take one byte.
    uint32_t z = (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
    while (z >= 0x80) {
        out.push_back(static_cast<uint8_t>(z | 0x80));
        z >>= 7;
    }
    out.push_back(static_cast<uint8_t>(z));
}

int32_t TakeNumber(const uint8_t*& p) {
    uint32_t z = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t b = *p++;
        z |= static_cast<uint32_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    return static_cast<int32_t>((z >> 1) ^ (0u - (z & 1)));
}

// Writes the open range after the ranges before it in its row (whose last ends at end).
void CloseRange(ResultList& l, int32_t end) {
    if (!l.rangeOpen) return;
    const size_t before = l.rangeBytes.size();
    PutNumber(l.rangeBytes, l.openRange.start - end);
    PutNumber(l.rangeBytes, l.openRange.length);
    l.memoryUsed += l.rangeBytes.size() - before;
    l.rangeOpen = false;
}

// The row's ranges written so far; end is where the last of them ends.
void DecodeRanges(const ResultList& l, const HitRecord& row, int32_t count, std::vector<MatchRange>* out,
                  int32_t* end) {
    const uint8_t* p = l.rangeBytes.data() + row.firstMatch;
    int32_t at = 0;
    for (int32_t k = 0; k < count; ++k) {
        MatchRange m;
        m.start = at + TakeNumber(p);
        m.length = TakeNumber(p);
        at = m.start + m.length;
        if (out) out->push_back(m);
    }
    *end = at;
}

// The ranges of the row already written (all but the open one of the last row).
int32_t WrittenRanges(const ResultList& l, const HitRecord& row) {
    return &row == l.last && l.rangeOpen ? row.matchCount - 1 : row.matchCount;
}

// Writes the last row's open range.
void CloseLastRow(ResultList& l) {
    if (!l.rangeOpen || !l.last) return;
    const int32_t end = l.openRange.start + l.openRange.length;
    CloseRange(l, l.writtenEnd);
    l.writtenEnd = end;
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

void EmptyResultList(ResultList& l) {
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    ResetStorage(l, true);
    l.runFinished = 0;
    l.shownCount = 0;
}

void DestroyResultList(ResultList& l) {
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    ResetStorage(l);
    std::vector<RowIndexEntry>().swap(l.rowIndex);
}

std::unique_lock<std::recursive_mutex> LockResultListForWindow(const ResultList& l) {
    l.windowWaiting.fetch_add(1);
    std::unique_lock<std::recursive_mutex> lock(l.lock);
    l.windowWaiting.fetch_sub(1);
    l.windowWaiting.notify_all();
    return lock;
}

void LetWindowTakeResultList(const ResultList& l) {
    for (int32_t waiting; (waiting = l.windowWaiting.load()) != 0;)
        l.windowWaiting.wait(waiting);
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

namespace {

// The list's lock for adding to it, unless one thread alone fills it.
std::unique_lock<std::recursive_mutex> FillLock(const ResultList& l) {
    return l.filledAlone ? std::unique_lock<std::recursive_mutex>(l.lock, std::defer_lock)
                         : std::unique_lock<std::recursive_mutex>(l.lock);
}

} // namespace

uint32_t AddHitFile(ResultList& l, std::u16string_view path, std::u16string_view title,
                    std::u16string_view author) {
    const auto guard = FillLock(l);
    l.files.push_back({std::u16string(path), std::u16string(title), std::u16string(author)});
    l.memoryUsed += sizeof(HitFile) + (path.size() + title.size() + author.size()) * sizeof(char16_t);
    return static_cast<uint32_t>(l.files.size() - 1);
}

namespace {

// Appends a row whose text of units units is already in the list's form.
bool AppendStoredRow(ResultList& l, uint32_t file, int32_t lineNumber, size_t units, const uint8_t* bytes,
                     size_t size, MatchRange first) {
    // The machine's memory does not change during a run: asked once, not for every row.
    static const uint64_t kDefaultLimit = DefaultRowMemoryLimit();
    const uint64_t limit = l.memoryLimit ? l.memoryLimit : kDefaultLimit;
    // A new text chunk is counted whole when it is taken.
    const size_t need = std::max<size_t>(size, 2);
    const bool newChunk = NeedsNewChunk(l, need);
    const uint64_t textBytes = newChunk ? std::max(l.chunkBytes, need) : 0;
    if (l.memoryUsed + kRowBytes + sizeof(MatchRange) + textBytes > limit) {
        l.tooManyHits = 1;
        return false;
    }
    if (l.count >= l.rowCapacity) {
        l.rowCapacity *= 2;
        l.rowIndex.reserve(static_cast<size_t>(l.rowCapacity));
    }
    CloseLastRow(l);
    HitRecord& r = l.records.Add();
    r.number = l.count + 1;
    r.lineNumber = lineNumber;
    r.file = file;
    r.textOffset = StoreText(l, bytes, size);
    r.textChunk = static_cast<uint32_t>(l.textChunks.size() - 1);
    r.textBytes = static_cast<uint16_t>(size);
    r.lineLength = static_cast<int32_t>(units);
    r.top = l.last ? l.last->bottom : l.headerHeight;
    r.bottom = r.top + RowHeight(l);
    if (l.last) {
        l.last->next = &r;
    } else {
        l.first = &r;
    }
    l.last = &r;
    r.firstMatch = static_cast<uint32_t>(l.rangeBytes.size());
    r.matchCount = 1;
    l.openRange = first;
    l.rangeOpen = true;
    l.writtenEnd = 0;
    l.rowIndex.push_back({r.bottom, &r});
    ++l.count;
    l.memoryUsed += kRowBytes;
    return true;
}

} // namespace

bool AppendHitRow(ResultList& l, uint32_t file, int32_t lineNumber, std::u16string_view line,
                  MatchRange first) {
    const auto guard = FillLock(l);
    if (l.tooManyHits) return false;
    line = line.substr(0, std::min<size_t>(line.size(), kMaxLineTextUnits));
    static thread_local std::vector<uint8_t> bytes;
    if (bytes.size() < kMaxLineTextUnits * 3 + 1) bytes.resize(kMaxLineTextUnits * 3 + 1);
    const size_t size = EncodeText(l, line, bytes.data());
    return AppendStoredRow(l, file, lineNumber, line.size(), bytes.data(), size, first);
}

void AddMatchToLastRow(ResultList& l, MatchRange m) {
    const auto guard = FillLock(l);
    HitRecord* r = l.last;
    if (!r) return;
    if (r->matchCount > 0 && l.rangeOpen) {
        MatchRange& last = l.openRange;
        if (m.start < last.start + last.length) {
            last.length = std::max(last.start + last.length, m.start + m.length) - last.start;
            return;
        }
    }
    CloseLastRow(l);
    l.openRange = m;
    l.rangeOpen = true;
    ++r->matchCount;
}

namespace {

void DecodeText(const ResultList& l, const HitRecord& row, std::u16string& text) {
    const uint8_t* p = row.lineLength > 0 ? StoredText(l, row) : nullptr;
    text.resize(p ? static_cast<size_t>(std::max(row.lineLength, 0)) : 0);
    if (!p) return;
    if (!l.compactText || !l.codes) {
        std::memcpy(text.data(), p, text.size() * sizeof(char16_t));
        return;
    }
    for (char16_t& c : text) {
        const uint8_t b = *p++;
        if (b < kFirstCodeByte) {
            c = static_cast<char16_t>(kByteUnits + b);
        } else if (b < kWideByte) {
            c = l.codes->units[(size_t(b - kFirstCodeByte) << 8) | *p++].load(std::memory_order_relaxed);
        } else {
            c = static_cast<char16_t>(p[0] | (p[1] << 8));
            p += 2;
        }
    }
}

void DecodeMatches(const ResultList& l, const HitRecord& row, std::vector<MatchRange>& out) {
    out.clear();
    int32_t end = 0;
    const int32_t written = WrittenRanges(l, row);
    DecodeRanges(l, row, written, &out, &end);
    if (written < row.matchCount) out.push_back(l.openRange);
}

} // namespace

std::u16string LineTextOf(const ResultList& l, const HitRecord& row) {
    std::u16string text;
    DecodeText(l, row, text);
    return text;
}

const HitFile& FileOf(const ResultList& l, const HitRecord& row) {
    return l.files[row.file];
}

std::vector<MatchRange> MatchesOf(const ResultList& l, const HitRecord& row) {
    std::vector<MatchRange> out;
    out.reserve(static_cast<size_t>(std::max(row.matchCount, 0)));
    DecodeMatches(l, row, out);
    return out;
}

namespace {

// Appends row (of from, whose texts are in to's form) with all its ranges to to, exactly as
// AppendStoredRow and AddMatchToLastRow one range at a time would: from keeps a row's ranges apart
// already, so every range but the last is written as it stands in from.
bool AppendStoredRowWithRanges(const ResultList& from, const HitRecord& r, ResultList& to, uint32_t file,
                               const uint8_t* bytes) {
    const int32_t written = WrittenRanges(from, r);
    const uint8_t* const begin = from.rangeBytes.data() + r.firstMatch;
    // The row's ranges: the first, the last and where the bytes of the last written one start.
    const uint8_t* p = begin;
    const uint8_t* lastAt = begin;
    MatchRange first, last;
    int32_t at = 0, beforeLast = 0;
    for (int32_t k = 0; k < written; ++k) {
        lastAt = p;
        MatchRange m;
        m.start = at + TakeNumber(p);
        m.length = TakeNumber(p);
        beforeLast = at;
        at = m.start + m.length;
        if (k == 0) first = m;
        last = m;
    }
    const bool open = written < r.matchCount; // from's last row: its last range is still open there
    if (written == 0) first = from.openRange;
    if (!AppendStoredRow(to, file, r.lineNumber, bytes ? static_cast<size_t>(r.lineLength) : 0, bytes,
                         bytes ? r.textBytes : 0, first))
        return false;
    if (r.matchCount == 1) return true;
    // Every range but the last is written, the last stays open.
    const uint8_t* end = open ? p : lastAt;
    to.rangeBytes.insert(to.rangeBytes.end(), begin, end);
    to.memoryUsed += static_cast<uint64_t>(end - begin);
    to.openRange = open ? from.openRange : last;
    to.writtenEnd = open ? at : beforeLast;
    to.last->matchCount = r.matchCount;
    return true;
}

} // namespace

bool AppendHitRows(const ResultList& from, ResultList& to) {
    std::lock_guard<std::recursive_mutex> guard(to.lock);
    const uint32_t base = static_cast<uint32_t>(to.files.size());
    for (const HitFile& f : from.files)
        AddHitFile(to, f.path, f.title, f.author);
    const bool asStored = from.compactText == to.compactText && from.codes == to.codes;
    for (const HitRecord* r = from.first; r; r = r->next) {
        if (r->matchCount <= 0) continue;
        if (asStored) {
            // A text that cannot be read back is taken empty.
            const uint8_t* bytes = r->lineLength > 0 ? StoredText(from, *r) : nullptr;
            if (to.tooManyHits || !AppendStoredRowWithRanges(from, *r, to, base + r->file, bytes))
                return false;
            continue;
        }
        // Taken through buffers of the thread's own.
        static thread_local std::u16string text;
        static thread_local std::vector<MatchRange> m;
        DecodeMatches(from, *r, m);
        DecodeText(from, *r, text);
        if (!AppendHitRow(to, base + r->file, r->lineNumber, text, m[0])) return false;
        for (size_t k = 1; k < m.size(); ++k)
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
