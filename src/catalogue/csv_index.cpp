#include "catalogue/csv_index.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include "catalogue/catalogue_context.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_progress.h"

namespace catalogue {

const std::array<std::u16string_view, kCsvColumnCount> kCsvHeaderNames = {
    u"作品ID", u"作品名", u"作品名読み", u"ソート用読み", u"副題", u"副題読み", u"分類番号", u"文字遣い種別",
    u"公開日", u"人物ID", u"姓", u"名", u"姓読み", u"名読み", u"姓読みソート用", u"名読みソート用", u"役割フラグ",
    u"作品著作権フラグ", u"人物著作権フラグ", u"テキストファイルURL", u"XHTML/HTMLファイルURL",
    u"テキストファイル最終更新日"};

namespace {

enum Column {
    kProductId, kProductName, kProductNameKana, kProductNameSort2, kProductNameSub, kProductNameSubR,
    kCategoryCode, kKanaType, kUpdDate, kAuthorId, kAuthorNameS, kAuthorNameF, kAuthorNameSR, kAuthorNameFR,
    kAuthorSortS, kAuthorSortF, kAuthorType, kCopyRight, kCopyRightA, kZipUrl, kHtmlUrl, kTxtUpdDate
};

void Advance(CsvPosition& pos) {
    ++pos.line;
    pos.column = 0;
    if (pos.line >= pos.block->lineCount) {
        pos.block = pos.block->next;
        pos.line = 0;
    }
}

void Take(CsvPosition& pos, size_t lineSize) {
    if (static_cast<size_t>(++pos.column) >= lineSize) Advance(pos);
}

bool InDropSet(char16_t c) {
    switch (c) {
    case u'\u3000': case u'、': case u'「': case u'」': case u'『': case u'』': case u' ': case u'!':
    case u'-': case u'?': case u'\u2015': case u'・': case u'（': case u'）':
        return true;
    default:
        return false;
    }
}

bool InNameDropSet(char16_t c) {
    return c == u' ' || c == u'-' || c == u'\u2015' || c == u'\u3000' || c == u'、' || c == u'・';
}

// Small, voiced and old forms of one kana row block (hiragana at 0, katakana at 0x60).
char16_t FoldKana(char16_t c, char16_t base) {
    char16_t k = static_cast<char16_t>(c - base);
    switch (k) {
    case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049: // small a i u e o
    case 0x3063: case 0x3083: case 0x3085: case 0x3087: case 0x308E: // small tsu ya yu yo wa
        return static_cast<char16_t>(c + 1);
    case 0x3095: return static_cast<char16_t>(base + 0x304B); // small ka
    case 0x3096: return static_cast<char16_t>(base + 0x3051); // small ke
    case 0x3090: return static_cast<char16_t>(base + 0x3044); // wi
    case 0x3091: return static_cast<char16_t>(base + 0x3048); // we
    default: break;
    }
    if (k >= 0x304C && k <= 0x3062 && (k % 2) == 0) return static_cast<char16_t>(c - 1); // ga … di
    if (k == 0x3065 || k == 0x3067 || k == 0x3069) return static_cast<char16_t>(c - 1);    // du de do
    if (k >= 0x3070 && k <= 0x307D) {                                                     // ba pa … bo po
        int off = (k - 0x306F) % 3;
        return static_cast<char16_t>(c - off);
    }
    return c;
}

char16_t FoldHiragana(char16_t c) {
    if (c == u'ゔ') return u'う';
    return FoldKana(c, 0);
}

int32_t ParseId(std::u16string_view t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
    int64_t v = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i)
        v = std::min<int64_t>(v * 10 + (t[i] - u'0'), int64_t{INT32_MAX} + 1);
    v = negative ? -v : v;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The text of the store line last asked for: a record's fields mostly lie in one line.
struct LineCache {
    const text::TextBlock* block = nullptr;
    int line = -1;
    std::u16string_view text;

    std::u16string_view Get(const text::TextBlock* b, int l) {
        if (b != block || l != line) {
            block = b;
            line = l;
            text = text::LineText(*b, l);
        }
        return text;
    }
};

// The run's units: a view into the store when it lies in one line, else gathered into the buffer.
std::u16string_view RunUnits(const CsvFieldEntry& e, std::u16string& buffer, LineCache& cache) {
    CsvPosition pos = e.start;
    std::u16string_view line = cache.Get(pos.block, pos.line);
    if (static_cast<size_t>(pos.column) + e.length <= line.size())
        return line.substr(pos.column, e.length);
    buffer.clear();
    while (buffer.size() < static_cast<size_t>(e.length) && pos.block) {
        line = text::LineText(*pos.block, pos.line);
        size_t n = std::min(line.size() - pos.column, e.length - buffer.size());
        buffer.append(line.substr(pos.column, n));
        Advance(pos);
    }
    return buffer;
}

std::u16string_view QuoteRule(std::u16string_view v) {
    if (v.empty() || v[0] != u'"') return v;
    return v.size() < 2 ? v.substr(1) : v.substr(1, v.size() - 2);
}

int AuthorTypeOf(std::u16string_view t) {
    if (t.data() == nullptr) return 0;
    static constexpr std::u16string_view kTypes[] = {u"著者", u"翻訳者", u"編者", u"校訂者", u"その他"};
    for (int i = 0; i < 5; ++i)
        if (t == kTypes[i]) return i + 1;
    return 0;
}

constexpr std::u16string_view kAbsent{nullptr, 0};

} // namespace

char16_t FoldSortKeyText(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
    if (c >= u'Ａ' && c <= u'Ｚ') return static_cast<char16_t>(c - u'Ａ' + u'A');
    if (c >= u'ａ' && c <= u'ｚ') return static_cast<char16_t>(c - u'ａ' + u'A');
    if (c >= u'０' && c <= u'９') return static_cast<char16_t>(c - u'０' + u'0');
    static constexpr char16_t kNumerals[] = u"〇一二三四五六七八九";
    for (int i = 0; i < 10; ++i)
        if (c == kNumerals[i]) return static_cast<char16_t>(u'0' + i);
    if (c >= 0x3041 && c <= 0x3096) return FoldHiragana(c);
    if (c >= 0x30A1 && c <= 0x30FA) {
        switch (c) {
        case u'ヰ': case u'ヸ': return u'イ';
        case u'ヱ': case u'ヹ': return u'エ';
        case u'ヲ': case u'ヺ': return u'オ';
        case u'ヷ': return u'ワ';
        case u'ヴ': return c;
        default: return FoldKana(c, 0x60);
        }
    }
    switch (c) {
    case u'澤': return u'沢';
    case u'獨': return u'独';
    case u'與': return u'与';
    case u'龍': return u'竜';
    default: return c;
    }
}

int FoldKanaForSearch(std::u16string_view t, std::u16string& pattern) {
    pattern.clear();
    int result = 0;
    for (char16_t c : t) {
        if (c >= 0x3041 && c <= 0x3096) {
            pattern += FoldHiragana(c);
        } else if (InDropSet(c)) {
            continue;
        } else {
            pattern += FoldSortKeyText(c);
            result = 1;
        }
    }
    if (!pattern.empty()) pattern += u'%';
    return result;
}

void ClearCsvRecordList(CsvRecordList& list) {
    list.current = CsvRecord{};
    list.columnMap.fill(0);
    list.inUse = 0;
}

// Inlined whole: the entries are pushed for every field of every record, twice in a build.
[[gnu::flatten]] bool SplitCsvRecord(CsvRecord& rec, CsvPosition& pos) {
    rec.entries.clear();
    rec.start = pos;
    int16_t field = 1;
    int32_t run = 0;
    CsvPosition runStart = pos;
    bool quoted = false, prevCR = false;
    auto flushRun = [&](int16_t kind) {
        if (run > 0) rec.entries.push_back({run, kind, field, runStart});
        run = 0;
    };
    auto lineEnd = [&](int32_t length) {
        flushRun(kCsvText);
        rec.entries.push_back({length, kCsvLineEnd, field, {}});
    };
    while (pos.block) {
        // A store line at a time: the units of one line are walked without looking the line up again.
        const std::u16string_view line = text::LineText(*pos.block, pos.line);
        const size_t size = line.size();
        for (size_t column = static_cast<size_t>(pos.column); column < size; ++column) {
            const char16_t c = line[column];
            auto plain = [](char16_t u) {
                return u > u',' || (u != u'\n' && u != u'\r' && u != u'"' && u != u',');
            };
            if (!prevCR && plain(c)) {
                // A stretch of units that only count as text, taken at once.
                size_t end = column + 1;
                while (end < size && plain(line[end]))
                    ++end;
                if (run == 0) runStart = {pos.block, pos.line, static_cast<int>(column)};
                const size_t room = kMaxCsvField - static_cast<size_t>(run);
                if (end - column > room) {
                    pos.column = static_cast<int>(column + room);
                    return false;
                }
                run += static_cast<int32_t>(end - column);
                column = end - 1;
                continue;
            }
            if (prevCR || c == u'\n') {
                pos.column = static_cast<int>(column);
                if (prevCR && c != u'\n') {
                    lineEnd(1);
                } else {
                    lineEnd(prevCR ? 2 : 1);
                    Take(pos, size);
                }
                return true;
            }
            if (c == u'\r') {
                prevCR = true;
                continue;
            }
            if (c == u',' && !quoted) {
                flushRun(kCsvText);
                rec.entries.push_back({1, kCsvComma, field, {}});
                ++field;
                continue;
            }
            if (c == u'"') quoted = !quoted;
            if (run == 0) runStart = {pos.block, pos.line, static_cast<int>(column)};
            if (static_cast<size_t>(++run) > kMaxCsvField) {
                pos.column = static_cast<int>(column);
                return false;
            }
        }
        Advance(pos);
    }
    if (prevCR) {
        lineEnd(1);
    } else {
        flushRun(kCsvText | kCsvAtEnd);
    }
    return true;
}

namespace {

int CommaCount(const CsvRecord& r) {
    int n = 0;
    for (const CsvFieldEntry& e : r.entries)
        n += e.kind == kCsvComma;
    return n;
}

bool EmptyRecord(const CsvRecord& r) {
    return r.entries.size() == 1 && r.entries[0].kind == kCsvLineEnd;
}

} // namespace

bool CsvLastRecordIsWhole(const text::TextStore& store) {
    CsvRecord header, record;
    CsvPosition pos{store.firstBlock, 0, 0};
    if (!pos.block) return false;
    if (!SplitCsvRecord(header, pos)) return true; // the build reports a field too long
    // A record starts after the first line end of a block; a block whose records all lie before the
    // text's end is walked from there, else the block before it.
    for (const text::TextBlock* from = store.lastBlock; from; from = from->previous) {
        pos = {from, 0, 0};
        if (from != store.firstBlock) {
            if (!SplitCsvRecord(record, pos)) return true; // the build reports a field too long
            if (!pos.block) continue;
        }
        std::optional<CsvRecord> last;
        while (pos.block) {
            if (!SplitCsvRecord(record, pos)) return true;
            if (!EmptyRecord(record)) last = record;
        }
        if (!last) {
            if (from == store.firstBlock)
                last = header;
            else
                continue;
        }
        return !last->entries.empty() && last->entries.back().kind == kCsvLineEnd &&
               CommaCount(*last) >= CommaCount(header);
    }
    return false;
}

namespace {

using RecordValues = std::array<std::u16string_view, kCsvColumnCount>;

// The header's names into the column map.
void MapHeader(CsvRecordList& list) {
    for (const CsvFieldEntry& e : list.current.entries) {
        if ((e.kind & ~kCsvAtEnd) != kCsvText) continue;
        std::u16string scratch;
        LineCache cache;
        std::u16string_view v = QuoteRule(RunUnits(e, scratch, cache));
        for (int i = 0; i < kCsvColumnCount; ++i)
            if (v == kCsvHeaderNames[i]) list.columnMap[i] = e.field;
    }
}

// The columns the first pass reads: the key's and the category codes'.
bool KeyColumn(int i) {
    return i == kProductId || i == kAuthorId || i == kAuthorType || i == kCategoryCode;
}

// The record's value of each column (of the key's columns alone with keyOnly), absent where no field of
// the record is the column's.
void ReadRecordValues(CsvRecordList& list, RecordValues& values, bool keyOnly = false) {
    values.fill(kAbsent);
    LineCache cache;
    // The column of each small field number; other numbers (and a map naming one field twice) are looked
    // up in the whole map.
    std::array<int8_t, 64> columnOf;
    columnOf.fill(-1);
    bool scanAll = false;
    for (int i = 0; i < kCsvColumnCount; ++i) {
        const int f = list.columnMap[i];
        if (f <= 0 || f >= 64 || (keyOnly && !KeyColumn(i))) continue;
        if (columnOf[f] >= 0) scanAll = true;
        columnOf[f] = static_cast<int8_t>(i);
    }
    auto take = [&](const CsvFieldEntry& e, int i) {
        if (keyOnly && !KeyColumn(i)) return;
        values[i] = QuoteRule(RunUnits(e, list.gathered[i], cache));
        // An empty view of a present value must stay distinguishable from an absent one.
        if (values[i].data() == nullptr) values[i] = std::u16string_view(u"", 0);
    };
    for (const CsvFieldEntry& e : list.current.entries) {
        if ((e.kind & ~kCsvAtEnd) != kCsvText) continue;
        if (!scanAll && e.field > 0 && e.field < 64) {
            if (columnOf[e.field] >= 0) take(e, columnOf[e.field]);
            continue;
        }
        for (int i = 0; i < kCsvColumnCount; ++i)
            if (list.columnMap[i] == e.field) take(e, i);
    }
}

// The row of the values; the sort keys are built in the list's buffers.
IndexRowValues RowValues(CsvRecordList& list, const RecordValues& values) {
    IndexRowValues v;
    v.productId = values[kProductId].data() ? ParseId(values[kProductId]) : 0;
    v.authorId = values[kAuthorId].data() ? ParseId(values[kAuthorId]) : 0;
    v.authorType = AuthorTypeOf(values[kAuthorType]);
    if (values[kProductName].data()) {
        list.productSort1.clear();
        for (char16_t c : values[kProductName])
            if (!InDropSet(c)) list.productSort1 += FoldSortKeyText(c);
        v.productNameSort1 = list.productSort1;
    }
    if (values[kAuthorNameS].data() || values[kAuthorNameF].data()) {
        list.authorSort1.clear();
        for (std::u16string_view part : {values[kAuthorNameS], values[kAuthorNameF]})
            for (char16_t c : part)
                if (!InNameDropSet(c)) list.authorSort1 += FoldSortKeyText(c);
        v.authorNameSort1 = list.authorSort1;
    }
    if (values[kAuthorSortS].data() || values[kAuthorSortF].data()) {
        list.authorSort2.clear();
        for (std::u16string_view part : {values[kAuthorSortS], values[kAuthorSortF]})
            for (char16_t c : part)
                if (!InNameDropSet(c)) list.authorSort2 += c;
        v.authorNameSort2 = list.authorSort2;
    }
    v.productName = values[kProductName];
    v.productNameKana = values[kProductNameKana];
    v.productNameSub = values[kProductNameSub];
    v.productNameSubR = values[kProductNameSubR];
    v.productNameSort2 = values[kProductNameSort2];
    v.kanaType = values[kKanaType];
    v.authorNameS = values[kAuthorNameS];
    v.authorNameF = values[kAuthorNameF];
    v.authorNameSR = values[kAuthorNameSR];
    v.authorNameFR = values[kAuthorNameFR];
    v.zipUrl = values[kZipUrl];
    v.htmlUrl = values[kHtmlUrl];
    v.categoryCode = values[kCategoryCode];
    v.copyRight = values[kCopyRight];
    v.copyRightA = values[kCopyRightA];
    v.updDate = values[kUpdDate];
    v.txtUpdDate = values[kTxtUpdDate];
    return v;
}

// The indexTable key of the record just split; its categoryTable rows are gathered with `order`.
int64_t RecordKey(CsvRecordList& list, int64_t order, std::vector<CategoryRow>& categories) {
    RecordValues values;
    ReadRecordValues(list, values, true);
    IndexRowValues v;
    v.productId = values[kProductId].data() ? ParseId(values[kProductId]) : 0;
    v.authorId = values[kAuthorId].data() ? ParseId(values[kAuthorId]) : 0;
    v.authorType = AuthorTypeOf(values[kAuthorType]);
    v.categoryCode = values[kCategoryCode];
    CollectCategoryRows(v, order, categories);
    return IndexRowId(v.authorId, v.productId, v.authorType);
}

} // namespace

int MapCsvRecordToIndexRow(CsvRecordList& list, platform::WindowHandle window, CatalogueListModel& model,
                           bool header) {
    if (header) {
        MapHeader(list);
        return 0;
    }
    if (EmptyRecord(list.current)) return 0;
    RecordValues values;
    ReadRecordValues(list, values);
    return InsertIndexRow(model, window, RowValues(list, values));
}

namespace {

struct Pending {
    int64_t key;
    int32_t order; // in the catalogue
    CsvPosition start;
};

bool SamePosition(const CsvPosition& a, const CsvPosition& b) {
    return a.block == b.block && a.line == b.line && a.column == b.column;
}

// A stretch of the catalogue's records, from a record's start to the start of the stretch after it.
struct KeyStretch {
    CsvPosition from, to;  // to.block null: to the end of the text
    int64_t fromBlock = 0; // the index of from.block
    std::vector<Pending> rows;
    std::vector<int8_t> percents; // after each record; -1 after the last
    std::vector<CategoryRow> categories; // ordered within the stretch
    bool overflow = false;        // stopped at a field too long
};

// Splits the stretch's records for their keys and the percentage the progress shows after each.
void ReadKeys(const std::array<int16_t, kCsvColumnCount>& columnMap, KeyStretch& k, bool shown,
              int64_t total) {
    CsvRecordList scratch;
    scratch.columnMap = columnMap;
    CsvPosition pos = k.from;
    const text::TextBlock* counted = k.from.block;
    int64_t passedBlocks = k.fromBlock;
    while (pos.block && !(k.to.block && SamePosition(pos, k.to))) {
        const CsvPosition start = pos;
        if (!SplitCsvRecord(scratch.current, pos)) {
            k.overflow = true;
            return;
        }
        // A blank line holds no work: as a row it would list an empty person, and a second one would
        // repeat its key and fail the whole build.
        if (EmptyRecord(scratch.current)) continue;
        k.rows.push_back({RecordKey(scratch, static_cast<int64_t>(k.rows.size()), k.categories), 0, start});
        int percent = -1;
        if (shown && pos.block) {
            while (counted && counted != pos.block) {
                counted = counted->next;
                ++passedBlocks;
            }
            percent =
                static_cast<int>(std::min<int64_t>(((passedBlocks * 1024 + pos.line) * 100) / total, 100));
        }
        k.percents.push_back(static_cast<int8_t>(percent));
    }
}

// The records after the header, cut into stretches read on threads of their own. A line end ends a record
// even inside quotes, so the first record that starts after a block's first line end is a record of the
// catalogue; a stretch whose start cannot be found so (a field too long, the text's end) joins the one
// before it.
std::vector<KeyStretch> CutStretches(const CsvPosition& first, int64_t firstBlock,
                                     const std::vector<const text::TextBlock*>& blocks) {
    std::vector<KeyStretch> out(1);
    out[0].from = first;
    out[0].fromBlock = firstBlock;
    const int64_t n = static_cast<int64_t>(blocks.size());
    const int64_t parts = n >= 16 ? std::clamp<int64_t>(std::thread::hardware_concurrency(), 1, 4) : 1;
    for (int64_t i = 1; i < parts; ++i) {
        int64_t index = i * n / parts;
        if (index <= out.back().fromBlock) continue;
        CsvRecord scratch;
        CsvPosition pos{blocks[static_cast<size_t>(index)], 0, 0};
        if (!SplitCsvRecord(scratch, pos) || !pos.block) continue;
        while (blocks[static_cast<size_t>(index)] != pos.block)
            ++index;
        KeyStretch k;
        k.from = pos;
        k.fromBlock = index;
        out.back().to = pos;
        out.push_back(std::move(k));
    }
    return out;
}

// Rows split and mapped on threads of their own, in batches taken in row order, while the window's thread
// inserts them.
class RowProducer {
public:
    static constexpr size_t kBatch = 64, kBatches = 12, kThreads = 3;

    struct Row {
        CsvRecordList scratch; // the record, its gathered values and its sort keys
        IndexRowValues values; // texts in the batch's units
        int32_t order = 0;
    };

    RowProducer(const std::array<int16_t, kCsvColumnCount>& columnMap, const std::vector<Pending>& rows)
        : rows_(rows) {
        for (auto& batch : batches_)
            for (Row& r : batch.rows)
                r.scratch.columnMap = columnMap;
        for (size_t i = 0; i < kBatches; ++i)
            free_.push_back(i);
        const size_t wanted = std::clamp<size_t>(std::thread::hardware_concurrency(), 2, kThreads + 1) - 1;
        for (size_t t = 0; t < wanted; ++t) {
            try {
                workers_.emplace_back([this] { Run(); });
            } catch (const std::system_error&) {
                break; // the batches are filled by the threads there are, or when asked for
            }
        }
    }
    ~RowProducer() { Stop(); }
    RowProducer(const RowProducer&) = delete;
    RowProducer& operator=(const RowProducer&) = delete;

    // The next batch in row order, empty after the last; handed back with Done.
    std::span<Row> Next() {
        if (workers_.empty()) {
            Fill(batches_[0], taken_++);
            return {batches_[0].rows.data(), batches_[0].count};
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return filled_.count(taken_) > 0; });
        current_ = filled_[taken_];
        filled_.erase(taken_++);
        return {batches_[current_].rows.data(), batches_[current_].count};
    }
    void Done() {
        if (workers_.empty()) return;
        {
            std::lock_guard lock(mutex_);
            free_.push_back(current_);
        }
        changed_.notify_all();
    }

private:
    struct Batch {
        std::array<Row, kBatch> rows;
        size_t count = 0;
        // The texts of the rows one after another: the inserting thread reads them in order, instead of
        // from all over the store where another processor's cache holds them.
        std::u16string units;
    };

    static constexpr size_t kTexts = 20;
    static std::array<std::u16string_view*, kTexts> Texts(IndexRowValues& v) {
        return {&v.productName,      &v.productNameKana,  &v.productNameSub, &v.productNameSubR,
                &v.productNameSort1, &v.productNameSort2, &v.kanaType,       &v.authorNameS,
                &v.authorNameF,      &v.authorNameSR,     &v.authorNameFR,   &v.authorNameSort1,
                &v.authorNameSort2,  &v.zipUrl,           &v.htmlUrl,        &v.categoryCode,
                &v.copyRight,        &v.copyRightA,       &v.updDate,        &v.txtUpdDate};
    }

    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : workers_)
            t.join();
        workers_.clear();
    }

    // The rows of batch number `sequence`.
    void Fill(Batch& batch, size_t sequence) {
        batch.count = 0;
        batch.units.clear();
        RecordValues values;
        // Where each text lies in the units (the views are made once the units no longer move).
        std::array<std::array<std::pair<size_t, size_t>, kTexts>, kBatch> at;
        constexpr size_t kAbsentText = SIZE_MAX;
        for (size_t next = sequence * kBatch; next < rows_.size() && batch.count < kBatch; ++next) {
            Row& r = batch.rows[batch.count];
            CsvPosition from = rows_[next].start;
            SplitCsvRecord(r.scratch.current, from);
            ReadRecordValues(r.scratch, values);
            r.values = RowValues(r.scratch, values);
            r.order = rows_[next].order;
            const auto texts = Texts(r.values);
            for (size_t t = 0; t < kTexts; ++t) {
                const std::u16string_view v = *texts[t];
                at[batch.count][t] = {v.data() ? batch.units.size() : kAbsentText, v.size()};
                batch.units.append(v);
            }
            ++batch.count;
        }
        for (size_t i = 0; i < batch.count; ++i) {
            const auto texts = Texts(batch.rows[i].values);
            for (size_t t = 0; t < kTexts; ++t) {
                const auto [start, length] = at[i][t];
                *texts[t] = start == kAbsentText ? std::u16string_view()
                                                 : std::u16string_view(batch.units.data() + start, length);
            }
        }
    }

    void Run() {
        const size_t last = (rows_.size() + kBatch - 1) / kBatch + 1; // the batches, the empty one included
        for (;;) {
            size_t b, sequence;
            {
                std::unique_lock lock(mutex_);
                // Only as many batches ahead of the one handed out as there are buffers.
                changed_.wait(lock, [&] { return stop_ || (!free_.empty() && next_ < last); });
                if (stop_ || next_ >= last) return;
                b = free_.front();
                free_.pop_front();
                sequence = next_++;
            }
            Fill(batches_[b], sequence);
            {
                std::lock_guard lock(mutex_);
                filled_[sequence] = b;
            }
            changed_.notify_all();
        }
    }

    const std::vector<Pending>& rows_;
    std::array<Batch, kBatches> batches_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<size_t> free_;
    std::map<size_t, size_t> filled_; // batch number -> batch
    size_t next_ = 0;                 // the next batch number to fill
    size_t taken_ = 0;                // the next batch number to hand out
    size_t current_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

// The rows of a rebuild in parts of a few thousand rows, each built into a database of its own in memory on
// one of a few threads, in key order, and the categoryTable rows in a part of their own after them.
class PartBuilder {
public:
    static constexpr size_t kThreads = 6, kIndexParts = 8;

    struct Part {
        size_t from = 0, to = 0; // rows
        bool categories = false;
        bool done = false;
        unsigned char* image = nullptr; // the part's database, when built
        int64_t size = 0;
        int rc = 0;
        SqlFailure failure;
    };

    PartBuilder(const std::array<int16_t, kCsvColumnCount>& columnMap, const std::vector<Pending>& rows,
                std::vector<CategoryRow>& categories)
        : columnMap_(columnMap), rows_(rows), categories_(categories) {
        // Parts of about equal size whose bounds never part the rows of one key, so that a key twice in
        // the catalogue fails inside a part as it fails in one table.
        size_t from = 0;
        for (size_t i = 1; i <= kIndexParts && from < rows.size(); ++i) {
            size_t to = i == kIndexParts ? rows.size() : std::max(from + 1, rows.size() * i / kIndexParts);
            while (to < rows.size() && rows[to].key == rows[to - 1].key)
                ++to;
            Part& p = parts_.emplace_back();
            p.from = from;
            p.to = to;
            from = to;
        }
        parts_.emplace_back().categories = true;
        const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kThreads);
        for (size_t t = 0; t < threads; ++t) {
            try {
                workers_.emplace_back([this] { Run(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    ~PartBuilder() {
        stop_ = true;
        for (std::thread& t : workers_)
            t.join();
        for (Part& p : parts_)
            sqlite3_free(p.image);
    }
    PartBuilder(const PartBuilder&) = delete;
    PartBuilder& operator=(const PartBuilder&) = delete;

    bool Started() const { return !workers_.empty(); }
    size_t Count() const { return parts_.size(); }
    // Part i once built, or null when it is not built within the time.
    Part* Wait(size_t i, std::chrono::milliseconds time) {
        std::unique_lock lock(mutex_);
        return built_.wait_for(lock, time, [&] { return parts_[i].done; }) ? &parts_[i] : nullptr;
    }

private:
    void Run() {
        for (;;) {
            const size_t i = next_.fetch_add(1);
            if (i >= parts_.size() || stop_) return;
            Part& p = parts_[i];
            Build(p);
            {
                std::lock_guard lock(mutex_);
                p.done = true;
            }
            built_.notify_all();
        }
    }

    void Build(Part& p) {
        BuildPart part;
        if ((p.rc = OpenBuildPart(part, p.categories, p.failure))) return;
        if (p.categories) {
            SortCategoryRows(categories_);
            p.rc = InsertPartCategoryRows(part.insert, categories_, p.failure);
        } else {
            CsvRecordList scratch;
            scratch.columnMap = columnMap_;
            RecordValues values;
            for (size_t r = p.from; r < p.to && p.rc == 0 && !stop_; ++r) {
                CsvPosition at = rows_[r].start;
                SplitCsvRecord(scratch.current, at);
                ReadRecordValues(scratch, values);
                p.rc = InsertPartIndexRow(part.insert, RowValues(scratch, values), p.failure);
            }
        }
        if (p.rc == 0 && !stop_)
            p.rc = FinishBuildPart(part, p.image, p.size, p.failure);
        else
            CloseBuildPart(part);
    }

    const std::array<int16_t, kCsvColumnCount> columnMap_;
    const std::vector<Pending>& rows_;
    std::vector<CategoryRow>& categories_; // sorted by the part that inserts them
    std::vector<Part> parts_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable built_;
    std::vector<std::thread> workers_;
};

} // namespace

int BuildIndexTables(CsvRecordList& list, platform::WindowHandle window, CatalogueListModel& model,
                     const text::TextStore& store) {
    if (list.inUse) ClearCsvRecordList(list);
    list.columnMap.fill(0);
    list.inUse = 1;
    CatalogueContext* context = model.context;
    CatalogueProgress* progress = model.progress;
    std::vector<const text::TextBlock*> blocks;
    for (const text::TextBlock* b = store.firstBlock; b; b = b->next)
        blocks.push_back(b);
    if (blocks.empty()) {
        ClearCsvRecordList(list);
        return 0;
    }
    const int lastLines = blocks.back()->lineCount;
    const bool shown = blocks.size() > 1 || lastLines > 200;
    const int64_t total = int64_t{static_cast<int64_t>(blocks.size()) - 1} * 1024 + lastLines;
    if (shown) {
        SendCaption(progress, u"インデックステーブル作成中");
        EnableCancel(progress, false);
        ShowProgressWindow(progress, true);
    }
    // The rows go in in key order: appended to the table's last page instead of splitting pages all over
    // it, which keeps the file smaller and its rows of one person together. So every record is split once
    // for its key and the percentage shown after it, and again, in key order, for its values.
    std::vector<Pending> rows;
    std::vector<CategoryRow> categories;
    std::vector<int8_t> percentAfter; // of each record, the header's first; -1 after the last
    bool overflow = false;
    CsvPosition pos{store.firstBlock, 0, 0};
    if (!SplitCsvRecord(list.current, pos)) {
        overflow = true;
    } else {
        MapHeader(list);
        int64_t passedBlocks = 0;
        while (pos.block && blocks[static_cast<size_t>(passedBlocks)] != pos.block)
            ++passedBlocks;
        percentAfter.push_back(static_cast<int8_t>(
            shown && pos.block ? std::min<int64_t>(((passedBlocks * 1024 + pos.line) * 100) / total, 100)
                               : -1));
        std::vector<KeyStretch> stretches =
            pos.block ? CutStretches(pos, passedBlocks, blocks) : std::vector<KeyStretch>();
        {
            std::vector<std::thread> threads;
            size_t inline_ = 0; // the stretches read on this thread: the first, and any no thread could take
            for (size_t i = 1; i < stretches.size() && inline_ == 0; ++i) {
                try {
                    threads.emplace_back(ReadKeys, std::cref(list.columnMap), std::ref(stretches[i]), shown,
                                         total);
                } catch (const std::system_error&) {
                    inline_ = i;
                }
            }
            if (!stretches.empty()) ReadKeys(list.columnMap, stretches[0], shown, total);
            for (size_t i = inline_ ? inline_ : stretches.size(); i < stretches.size(); ++i)
                ReadKeys(list.columnMap, stretches[i], shown, total);
            for (std::thread& t : threads)
                t.join();
        }
        // In catalogue order, up to the first field too long.
        for (KeyStretch& k : stretches) {
            for (CategoryRow& c : k.categories) {
                c.order += static_cast<int64_t>(rows.size()) * 32;
                categories.push_back(std::move(c));
            }
            for (Pending& p : k.rows) {
                p.order = static_cast<int32_t>(rows.size());
                rows.push_back(p);
            }
            percentAfter.insert(percentAfter.end(), k.percents.begin(), k.percents.end());
            if ((overflow = k.overflow)) break;
        }
    }
    std::sort(rows.begin(), rows.end(), [](const Pending& a, const Pending& b) {
        return a.key != b.key ? a.key < b.key : a.order < b.order;
    });

    // The progress and the polls follow the rows inserted, as if the catalogue's records were inserted.
    int lastPercent = -1;
    auto afterRecord = [&](size_t record) {
        if (context && (context->closeRequested || context->cancelRequested)) return 9999;
        const int percent = percentAfter[record];
        if (percent >= 0 && percent != lastPercent) {
            lastPercent = percent;
            PumpMessages(progress);
            SendPercent(progress, percent);
        }
        return 0;
    };
    auto failed = [&](int rc) {
        if (context) context->closeRequested = 1;
        if (shown) ShowProgressWindow(progress, false);
        return rc;
    };
    if (!percentAfter.empty())
        if (int rc = afterRecord(0)) return rc;
    std::optional<int> built;
    if (RebuildTakesParts(model)) {
        // A new file's tables: built in parts on threads of their own, moved into it in key order.
        PartBuilder parts(list.columnMap, rows, categories);
        if (parts.Started()) {
            built = 0;
            size_t record = 0;
            for (size_t i = 0; i < parts.Count() && *built == 0; ++i) {
                PartBuilder::Part* part = nullptr;
                while (!(part = parts.Wait(i, std::chrono::milliseconds(50)))) {
                    if (context && (context->closeRequested || context->cancelRequested)) break;
                    if (shown) PumpMessages(progress);
                }
                if (!part) {
                    built = 9999;
                } else if (part->rc) {
                    ShowCatalogueSqlError(window, part->failure.text.c_str(), part->failure.place, part->rc);
                    built = failed(part->rc);
                } else if (int rc = MoveBuildPart(model, window, std::exchange(part->image, nullptr),
                                                  part->size, part->categories)) {
                    built = failed(rc);
                } else if (!part->categories) {
                    // The percentage of the part's last record that has one.
                    const size_t before = record;
                    record += part->to - part->from;
                    size_t at = record;
                    while (at > before && percentAfter[at] < 0)
                        --at;
                    built = afterRecord(at);
                }
            }
        }
    }
    if (!built) {
        // Its batches hold a few hundred kilobytes: not on the stack.
        auto producer = std::make_unique<RowProducer>(list.columnMap, rows);
        size_t record = 1;
        for (std::span<RowProducer::Row> batch = producer->Next(); !batch.empty(); batch = producer->Next()) {
            for (const RowProducer::Row& r : batch) {
                if (int rc = InsertIndexTableRow(model, window, r.values)) return failed(rc);
                if (int rc = afterRecord(record++)) return rc;
            }
            producer->Done();
        }
        SortCategoryRows(categories);
        if (int rc = InsertCategoryRows(model, window, categories)) return failed(rc);
    } else if (*built) {
        return *built;
    }
    if (shown) ShowProgressWindow(progress, false);
    if (overflow) {
        ShowCatalogueMessage(window, u"バッファオーバーフロー。プログラムを終了します。");
        return 1;
    }
    ClearCsvRecordList(list);
    return 0;
}

} // namespace catalogue
