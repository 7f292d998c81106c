/*
 * Fills the catalogue's row list from SQLite and counts works by category and author. A list query
 * starts a fresh list, notes its kind in the query state so that RunQueryByKind can repeat it, and
 * gives its statement to RunList, where a second thread steps the rows while the calling thread
 * lays them out through Appender. Long lists of the index window try AppendById first, which reads
 * the rows in parallel slices, and fall back to RunList when it declines. The layout compares a
 * row only with the one before it, so statements must deliver an author's works together.
 */
#include "catalogue/catalogue_queries.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "catalogue/catalogue_database.h"
#include "catalogue/csv_index.h"

namespace catalogue {

namespace {

constexpr uint32_t kBuiltInRanking[] = {
#include "data/access_ranking.inc"
    0};
constexpr uint32_t kBuiltInIntegrity[] = {
#include "data/integrity_works.inc"
    0};

// The built-in arrays end with a 0 that is no work id.
std::span<const uint32_t> g_ranking{kBuiltInRanking, std::size(kBuiltInRanking) - 1};
std::span<const uint32_t> g_integrity{kBuiltInIntegrity, std::size(kBuiltInIntegrity) - 1};

// The order is a contract: ReadListRow takes columns 0 to 3 as numbers and 4 to 19 as the sixteen
// texts, and Appender::Fill assigns those texts by position. A column added or moved here has to
// change in both, and in the other select lists below.
constexpr std::u16string_view kIndexColumns =
    u"SELECT id, productId, authorId, authorType, productName, productNameKana, productNameSub, "
    u"productNameSubR, kanaType, authorNameS, authorNameF, authorNameSR, authorNameFR, zipUrl, htmlUrl, "
    u"categoryCode, copyRight, copyRightA, updDate, txtUpdDate";
// The same columns in the same order for the joins, where a bare productId would be ambiguous
// because the joined tables have one too.
constexpr std::u16string_view kPrefixedColumns =
    u"SELECT indexTable.id, indexTable.productId, indexTable.authorId, indexTable.authorType, "
    u"indexTable.productName, indexTable.productNameKana, indexTable.productNameSub, indexTable.productNameSubR, "
    u"indexTable.kanaType, indexTable.authorNameS, indexTable.authorNameF, indexTable.authorNameSR, "
    u"indexTable.authorNameFR, indexTable.zipUrl, indexTable.htmlUrl, indexTable.categoryCode, "
    u"indexTable.copyRight, indexTable.copyRightA, indexTable.updDate, indexTable.txtUpdDate";
// authorId follows the author's sort name so that two authors with the same name do not mix;
// mixed, their works would start a new author heading at every change.
constexpr std::u16string_view kOrder =
    u" ORDER BY authorNameSort2 ASC, authorId ASC, productNameSort2 ASC, productNameSubR ASC";

// A model without a context counts as the index window.
bool Bookshelf(const CatalogueListModel& m) {
    return m.context && !IsIndexWindow(*m.context);
}

// Returns the code it was given, so that a caller can report and leave in one statement. The place
// number tells apart calls that share a text.
int Fail(platform::WindowHandle w, const char* text, int place, int rc) {
    ShowCatalogueSqlError(w, text, place, rc);
    return rc;
}

// How Appender decides whether an author's works show: kReset opens or closes all of them by
// resetOpen and stores that as their new state, kByFlag follows the stored state, and kOpen opens
// all of them.
enum class Layout { kReset, kByFlag, kOpen };

// The values of one row of the list statements (columns as kIndexColumns); a text with a null data pointer
// is NULL.
constexpr int kListTexts = 16;
struct ListRow {
    int64_t rowId = 0;
    uint32_t productId = 0;
    int32_t authorId = 0;
    int16_t authorType = 0;
    std::array<std::u16string_view, kListTexts> texts;
};

// The statement's current row; the texts stay valid until the next step.
const ListRow& ReadListRow(sqlite3_stmt* s, ListRow& row) {
    row.rowId = sqlite3_column_int64(s, 0);
    row.productId = static_cast<uint32_t>(sqlite3_column_int64(s, 1));
    row.authorId = sqlite3_column_int(s, 2);
    row.authorType = static_cast<int16_t>(sqlite3_column_int(s, 3));
    for (int i = 0; i < kListTexts; ++i) {
        const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(s, 4 + i));
        // The length is asked for after the text, since the text call is what converts the value
        // to UTF-16. It comes in bytes, so 6 bytes make 3 units.
        row.texts[i] = p ? std::u16string_view(p, static_cast<size_t>(sqlite3_column_bytes16(s, 4 + i) / 2))
                         : std::u16string_view();
    }
    return row;
}

// Steps a list statement on a thread of its own and hands its rows over in batches, their texts copied
// into the batch's buffer. Until the destructor has joined the thread the connection is the thread's.
class ListReader {
public:
    // At most 4 batches of 512 rows, 2048 in all, are under way at once; a reader that gets
    // further ahead waits until Done returns a batch.
    static constexpr size_t kBatchRows = 512, kBatches = 4;

    // Texts are kept as offsets, not views, because units may move in memory while the batch is
    // still growing.
    struct Packed {
        int64_t rowId;
        uint32_t productId;
        int32_t authorId;
        int16_t authorType;
        std::array<uint32_t, kListTexts> start, length; // length UINT32_MAX: NULL
    };
    struct Batch {
        std::vector<Packed> rows;
        std::u16string units;

        // The views put into row point into this batch's units, so they hold until the batch goes
        // back through Done, after which the reader may overwrite it.
        const ListRow& Row(size_t i, ListRow& row) const {
            const Packed& p = rows[i];
            row.rowId = p.rowId;
            row.productId = p.productId;
            row.authorId = p.authorId;
            row.authorType = p.authorType;
            for (int t = 0; t < kListTexts; ++t)
                row.texts[t] = p.length[t] == UINT32_MAX
                                   ? std::u16string_view()
                                   : std::u16string_view(units.data() + p.start[t], p.length[t]);
            return row;
        }
    };

    explicit ListReader(sqlite3_stmt* s) : statement_(s) {
        for (size_t i = 0; i < kBatches; ++i)
            free_.push_back(&batches_[i]);
        // When the system gives no thread, thread_ stays unjoinable and Started is false; the
        // caller then steps the statement itself.
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
        }
    }
    ~ListReader() {
        if (!thread_.joinable()) return;
        {
            // Set under the lock so that the thread cannot check the flag, miss the change and
            // then sleep through the notification. A thread in the middle of a batch finishes that
            // batch before it sees the flag.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    ListReader(const ListReader&) = delete;
    ListReader& operator=(const ListReader&) = delete;

    bool Started() const { return thread_.joinable(); }
    // The next batch of rows in order; null after the last.
    Batch* Next() {
        // Blocks until the reader has something. The null that ends the list is queued once, so a
        // further call after it would wait forever.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !filled_.empty(); });
        Batch* b = filled_.front();
        filled_.pop_front();
        return b;
    }
    void Done(Batch* b) {
        {
            std::lock_guard lock(mutex_);
            free_.push_back(b);
        }
        changed_.notify_all();
    }

private:
    void Run() {
        ListRow row;
        bool more = true;
        while (more) {
            Batch* b;
            {
                std::unique_lock lock(mutex_);
                // Wakes for a free batch or for the stop; the stop is looked at first, so a reader
                // that is being destroyed does not begin another batch.
                changed_.wait(lock, [&] { return stop_ || !free_.empty(); });
                if (stop_) return;
                b = free_.front();
                free_.pop_front();
            }
            b->rows.clear();
            b->units.clear();
            // The size is tested before the step. A full batch therefore ends the loop without
            // stepping, more stays true, and no row is fetched that the batch has no room for.
            while (b->rows.size() < kBatchRows && (more = sqlite3_step(statement_) == SQLITE_ROW)) {
                ReadListRow(statement_, row);
                Packed& p = b->rows.emplace_back();
                p.rowId = row.rowId;
                p.productId = row.productId;
                p.authorId = row.authorId;
                p.authorType = row.authorType;
                for (int t = 0; t < kListTexts; ++t) {
                    p.start[t] = static_cast<uint32_t>(b->units.size());
                    // A null data pointer marks NULL, while an empty text has length 0; Row gives
                    // both back as they were.
                    p.length[t] =
                        row.texts[t].data() ? static_cast<uint32_t>(row.texts[t].size()) : UINT32_MAX;
                    b->units.append(row.texts[t]);
                }
            }
            std::lock_guard lock(mutex_);
            // An empty batch is not queued. 1000 rows arrive as 512, 488 and null; 1024 rows as
            // 512, 512 and null, the third batch having found nothing.
            if (!b->rows.empty()) filled_.push_back(b);
            // Any step result other than a row ends the list here, an error included. The error is
            // not lost: sqlite3_finalize returns it, and RunList reports it.
            if (!more) filled_.push_back(nullptr);
            changed_.notify_all();
        }
    }

    sqlite3_stmt* statement_;
    std::array<Batch, kBatches> batches_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch*> free_, filled_;
    bool stop_ = false;
    std::thread thread_;
};

// Appends the rows of one statement; 1 after the integrity warning.
struct Appender {
    CatalogueListModel& m;
    platform::WindowHandle window;
    Layout layout;
    // Read only under Layout::kReset; set by the query before the first row is appended.
    bool resetOpen = false;
    // The top of the next visible line, starting below the header.
    int32_t y;
    // Visible lines so far, an author's heading line included; it becomes the row's stripe.
    int32_t lines = 0;
    int32_t previousAuthor = -1;
    bool havePrevious = false;
    // The row that stands for the current closed author; the author's further works take their
    // place from it.
    CatalogueRow* authorFirst = nullptr;

    Appender(CatalogueListModel& model, platform::WindowHandle w, Layout l)
        : m(model), window(w), layout(l), y(model.headerHeight) {}

    // The row's values from the statement's row and the model's maps (only read: also on other threads).
    static void Fill(const CatalogueListModel& m, const ListRow& row, CatalogueRow& r) {
        r.rowId = row.rowId;
        r.productId = row.productId;
        r.authorId = row.authorId;
        r.authorType = row.authorType;
        // In the order of the select list from productName on.
        std::u16string* texts[] = {&r.productName,  &r.productNameKana, &r.productNameSub, &r.productNameSubR,
                                   &r.kanaType,     &r.authorNameS,     &r.authorNameF,    &r.authorNameSR,
                                   &r.authorNameFR, &r.zipUrl,          &r.htmlUrl,        &r.categoryCode,
                                   &r.copyRight,    &r.copyRightA,      &r.updDate,        &r.txtUpdDate};
        // A NULL leaves the string as it is, so the row has to come in new or reset; otherwise a
        // reused row would keep the text of an earlier work.
        for (int i = 0; i < kListTexts; ++i)
            if (row.texts[i].data()) texts[i]->assign(row.texts[i]);
        // Looked up with find, because operator[] would insert missing keys into maps that several
        // slice threads read at once. Page counts go by row id and ranks by work id; without an
        // entry the row gets 0 pages and rank -1.
        auto pc = m.pageCounts.find(r.rowId);
        r.pageCount = pc == m.pageCounts.end() ? 0 : pc->second;
        auto rk = m.ranking.find(r.productId);
        r.rank = rk == m.ranking.end() ? -1 : rk->second;
    }

    int Append(const ListRow& row) {
        CatalogueRow* r = AppendCatalogueRow(m);
        Fill(m, row, *r);
        return Place(r);
    }

    // Lays out a filled row appended to the list.
    int Place(CatalogueRow* r) {
        // With a header of 30 and lines of 20, an open author with two works takes 30 to 70 for
        // the heading and first work and 70 to 90 for the second. A closed author after it takes
        // 90 to 110, and all of that author's works share this place.
        r->stripe = lines;
        bool newAuthor = !havePrevious || r->authorId != previousAuthor;
        havePrevious = true;
        previousAuthor = r->authorId;
        bool open = layout == Layout::kOpen || (layout == Layout::kReset && resetOpen) ||
                    (layout == Layout::kByFlag && IsAuthorExpanded(m, r->authorId));
        const int32_t h = m.lineHeight;
        if (open) {
            r->top = y;
            if (newAuthor) {
                r->authorRow = 1;
                // Stored also when the layout opened the author by itself, so that a later run by
                // the flag finds the author open.
                SetAuthorExpanded(m, r->authorId, true);
                r->bottom = y + 2 * h;
                lines += 2;
            } else {
                r->bottom = y + h;
                lines += 1;
            }
            r->expanded = 1;
            // Only rows with a line of their own enter the index, and their bottoms rise from
            // entry to entry.
            m.rowIndex.emplace_back(r->bottom, r);
            y = r->bottom;
        } else if (newAuthor) {
            r->top = y;
            r->bottom = y + h;
            r->authorRow = 1;
            r->expanded = 0;
            lines += 1;
            m.rowIndex.emplace_back(r->bottom, r);
            y = r->bottom;
            authorFirst = r;
            if (layout == Layout::kReset) SetAuthorExpanded(m, r->authorId, false);
        } else {
            // A work hidden under a closed author takes the author's line as its place and is left
            // out of rowIndex; y and lines do not move.
            r->top = authorFirst ? authorFirst->top : y;
            r->bottom = authorFirst ? authorFirst->bottom : y;
            r->expanded = 0;
        }
        // Checked after the layout, so the row that trips it is already in the list. For a listed
        // work any other mark counts as changed, an empty one too.
        for (uint32_t id : g_integrity)
            if (id == r->productId && r->copyRight != u"あり") return kTampered;
        return 0;
    }

    // Append's result for a row of a work whose copyright mark was changed; the warning is shown after.
    static constexpr int kTampered = 2;

    // Kept apart from Place because the box dispatches messages: StepAllBeside calls this only
    // after its reader is joined. Codes other than kTampered pass through unchanged.
    int Warned(int rc) {
        if (rc != kTampered) return rc;
        ShowCatalogueMessage(window, u"データベースが改変された可能性があるので、プログラムを終了します。");
        return 1;
    }

    int StepAll(sqlite3_stmt* s) {
        ListRow row;
        while (sqlite3_step(s) == SQLITE_ROW)
            if (int rc = Append(ReadListRow(s, row))) return Warned(rc);
        return 0;
    }

    // As StepAll, with the statement stepped on a thread of its own while this one makes the rows: the
    // connection is that thread's until it is joined, which is before any box can dispatch messages.
    int StepAllBeside(sqlite3_stmt* s) {
        int rc = 0;
        {
            ListReader reader(s);
            // No thread was started, so the statement still belongs to this one. StepAll shows the
            // warning itself.
            if (!reader.Started()) return StepAll(s);
            ListRow row;
            // After a nonzero rc Next is not called again; leaving the block then stops and joins
            // the reader even if rows remain.
            while (ListReader::Batch* b = rc == 0 ? reader.Next() : nullptr) {
                for (size_t i = 0; i < b->rows.size() && rc == 0; ++i)
                    rc = Append(b->Row(i, row));
                // Comes after the last use of the batch's texts, since the reader may refill it at
                // once.
                reader.Done(b);
            }
        }
        return Warned(rc);
    }
};

// A long list read in slices, each by a connection and a thread of its own that also makes the slice's
// rows, so that the list is read and made by a few processors at once. The list's ids are known in its
// order; each slice walks a range of them in the table (the slices read apart parts of it) and puts its
// rows in their places in the list.
class SlicedList {
public:
    static constexpr size_t kThreads = 6;
    static constexpr int64_t kLeast = 20000; // rows a list needs to be read so

    // `sql` reads the rows of a range of ids, bound as its first and last, in the order of the ids.
    SlicedList(CatalogueListModel& m, std::u16string sql, const std::vector<int64_t>& ids)
        : m_(m), ids_(ids), byId_(ids.size()), placed_(ids.size()) {
        const auto total = static_cast<int64_t>(ids.size());
        // A further slice is allowed for each 5000 rows: 5000 rows give at most 2 slices and 20000
        // at most 5, within the number of processors and kThreads. An unknown processor count,
        // reported as 0, is taken as 1.
        const size_t n =
            std::min<size_t>(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kThreads),
                             static_cast<size_t>(total / (kLeast / 4) + 1));
        for (size_t i = 0; i < byId_.size(); ++i)
            byId_[i] = static_cast<uint32_t>(i);
        // Ids 30, 10, 20 in the list's order give byId_ 1, 2, 0: read in rising id order, the rows
        // go to places 1, 2 and 0 of the list.
        std::sort(byId_.begin(), byId_.end(), [&](uint32_t a, uint32_t b) { return ids[a] < ids[b]; });
        // Sized once before any thread starts, as the threads hold references to their slices and
        // a later growth would move them.
        slices_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            Slice& s = slices_[i];
            // Each slice ends where the next begins, so no position is left out or read twice: 10
            // rows in 3 slices are 0 to 3, 3 to 6 and 6 to 10, the end excluded.
            s.from = static_cast<size_t>(total * static_cast<int64_t>(i) / static_cast<int64_t>(n));
            s.to = static_cast<size_t>(total * static_cast<int64_t>(i + 1) / static_cast<int64_t>(n));
            // The rows of the lists before, shared out for their strings' memory.
            for (size_t k = s.from; k < s.to && !m.spareRows.empty(); ++k) {
                s.spare.push_back(std::move(m.spareRows.back()));
                m.spareRows.pop_back();
            }
        }
        // Started in a loop of its own, after all slices have their bounds and spare rows. The
        // statement text is captured by value because the constructor's parameter is gone when the
        // threads may still be running.
        for (size_t i = 0; i < n; ++i) {
            try {
                threads_.emplace_back([this, i, sql] { Read(slices_[i], sql); });
            } catch (const std::system_error&) {
                // The slice stays unread, which makes Take return false for the whole list; the
                // threads that did start are still joined.
                slices_[i].failed = true;
            }
        }
    }
    ~SlicedList() {
        // First of all, since the threads write to the slices and to placed_ until they end.
        Join();
        // What was not taken serves the next list.
        for (Slice& s : slices_)
            for (auto& r : s.spare)
                m_.spareRows.push_back(std::move(r));
        for (auto& r : placed_)
            if (r) m_.spareRows.push_back(std::move(r));
    }
    SlicedList(const SlicedList&) = delete;
    SlicedList& operator=(const SlicedList&) = delete;

    // The rows in the list's order, or false when a slice could not be read.
    bool Take(std::vector<std::unique_ptr<CatalogueRow>>& out) {
        Join();
        // All or nothing: one failed slice rejects the list, and the rows already made stay in
        // placed_ for the destructor to hand back as spares.
        for (const Slice& s : slices_)
            if (s.failed) return false;
        out.swap(placed_);
        placed_.clear();
        return true;
    }

private:
    struct Slice {
        size_t from = 0, to = 0; // in byId_
        std::vector<std::unique_ptr<CatalogueRow>> spare;
        bool failed = false;
    };

    void Join() {
        for (std::thread& t : threads_)
            t.join();
        // Take and the destructor both join; emptying the vector makes the second call do nothing,
        // where joining a thread twice would throw.
        threads_.clear();
    }

    // A new thread's heap grows a page at a time as its rows are made, each growth a call that holds up
    // the other threads' page faults; grown once for about the slice's rows, it is taken from after.
    static void GrowHeap(size_t bytes) {
        constexpr size_t kPiece = 64 * 1024; // served from the heap, not mapped alone
        // The pieces are held together so that the heap must grow for all of them, and freed
        // together on return, which leaves the room to the rows.
        std::vector<std::unique_ptr<char[]>> pieces(bytes / kPiece);
        for (auto& p : pieces)
            p = std::make_unique_for_overwrite<char[]>(kPiece);
    }

    void Read(Slice& slice, const std::u16string& sql) {
        // Counts 1024 bytes for each row that no spare covers: 4000 such rows ask for 4096000
        // bytes, taken as 62 pieces of 64 KiB.
        if (slice.spare.size() < slice.to - slice.from)
            GrowHeap((slice.to - slice.from - slice.spare.size()) * 1024);
        sqlite3* db = nullptr;
        sqlite3_stmt* s = nullptr;
        size_t next = slice.from;
        // The first failure in this chain skips the reading and leaves next at the start, which
        // marks the slice as failed below. The empty check comes first because the binds read the
        // slice's first and last entries.
        if (slice.from < slice.to && OpenCatalogueReader(m_, &db) == SQLITE_OK &&
            PrepareStatement(db, sql, &s) == SQLITE_OK &&
            sqlite3_bind_int64(s, 1, ids_[byId_[slice.from]]) == SQLITE_OK &&
            sqlite3_bind_int64(s, 2, ids_[byId_[slice.to - 1]]) == SQLITE_OK) {
            ListRow row;
            // Two rising sequences walked together, the table's rows and the slice's ids, so one
            // comparison per row is enough.
            while (next < slice.to && sqlite3_step(s) == SQLITE_ROW) {
                // With 10, 20 and 30 wanted and 10, 15, 20, 30 in the table, 15 is passed over. If
                // a wanted id is no longer in the table, next stays on it to the end and the slice
                // fails.
                if (sqlite3_column_int64(s, 0) != ids_[byId_[next]]) continue; // a row the list does not hold
                std::unique_ptr<CatalogueRow> r;
                if (slice.spare.empty()) {
                    r = std::make_unique<CatalogueRow>();
                } else {
                    r = std::move(slice.spare.back());
                    slice.spare.pop_back();
                    ResetCatalogueRow(*r);
                }
                Appender::Fill(m_, ReadListRow(s, row), *r);
                // No lock is needed: the entries of byId_ are all different, so no two threads
                // write the same element, and placed_ has its full size from the start.
                placed_[byId_[next++]] = std::move(r);
            }
        }
        // True when the reading stopped short for whatever reason. A slice with no rows has next
        // equal to its end and has not failed.
        slice.failed = next != slice.to;
        // The statement goes before its connection, because sqlite3_close refuses one that still
        // has statements. Both calls accept null, so a failed opening needs no branch.
        sqlite3_finalize(s);
        sqlite3_close(db);
    }

    CatalogueListModel& m_;
    // A reference: the caller's ids must outlive this object and stay unchanged while the threads
    // run.
    const std::vector<int64_t>& ids_;
    std::vector<uint32_t> byId_;                        // positions in the list, by id
    std::vector<std::unique_ptr<CatalogueRow>> placed_; // the rows, in the list's order
    std::vector<Slice> slices_;
    std::vector<std::thread> threads_;
};

// A long list of the index window read in two steps: its ids in its order by its own condition and order
// (where that order needs a sort, the sort moves small records), then the rows by ranges of ids in
// slices. Rows whose order keys are all equal keep their order, the one the table gives them, as in the
// one statement. False, with nothing appended, when the list is shorter than `least` or was not read so.
bool AppendById(CatalogueListModel& m, Appender& appender, std::u16string_view idSql,
                std::u16string_view bound, int64_t least, int& result) {
    std::vector<int64_t> ids;
    sqlite3_stmt* order = nullptr;
    // A bound with a null data pointer means that idSql has no parameter; an empty text with a
    // real pointer would still be bound.
    if (PrepareStatement(m.database, idSql, &order) == SQLITE_OK &&
        (bound.data() == nullptr || BindText(order, 1, bound) == SQLITE_OK)) {
        int rc;
        while ((rc = sqlite3_step(order)) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(order, 0));
        // A reading broken off by an error would give a list cut short. Dropping the ids brings
        // the count below the least that the queries here pass, so the caller uses its single
        // statement.
        if (rc != SQLITE_DONE) ids.clear();
    }
    sqlite3_finalize(order);
    if (static_cast<int64_t>(ids.size()) < least) return false;
    std::vector<std::unique_ptr<CatalogueRow>> rows;
    {
        // In a block of its own so that the slices hand their unused spare rows back to the model
        // before the rows are adopted.
        SlicedList sliced(
            m, std::u16string(kIndexColumns) + u" FROM indexTable WHERE id >= ? AND id <= ? ORDER BY id",
            ids);
        // Nothing has been placed yet, so the same appender can go on to RunList as if new.
        if (!sliced.Take(rows)) return false;
    }
    result = 0;
    m.rowIndex.reserve(rows.size());
    for (auto& r : rows) {
        // The rows were made on several threads, but they are placed on this one in the list's
        // order, since each place depends on the row before. Rows already adopted are null in the
        // vector, which is why the clean-up tests for it.
        if (int rc = appender.Place(AdoptCatalogueRow(m, std::move(r)))) {
            // The rows not appended serve the next list.
            for (auto& rest : rows)
                if (rest) m.spareRows.push_back(std::move(rest));
            result = appender.Warned(rc);
            break;
        }
    }
    // True also after the integrity warning: the list was handled and result holds the 1, so the
    // caller must not run its own statement on top.
    return true;
}

void StartList(CatalogueListModel& m) {
    RecycleCatalogueRows(m);
    // Room for the first entries of a short list; AppendById reserves again once it knows the
    // number of rows.
    m.rowIndex.reserve(1024);
    m.filled = 1;
}

// Prepares, lets bind fill the parameters, appends every row and finalizes.
template <typename BindFn>
int RunList(CatalogueListModel& m, platform::WindowHandle w, std::u16string_view sql, Appender& appender,
            int preparePlace, int finalizePlace, BindFn bind) {
    sqlite3_stmt* s = nullptr;
    int rc = PrepareStatement(m.database, sql, &s);
    if (rc) return Fail(w, "SQLite3 prepare error", preparePlace, rc);
    // The model shows the statement only while it can be stepped; it is cleared before the
    // finalize so that no pointer to a freed statement stays behind.
    m.statement = s;
    rc = bind(s);
    // Skipped when binding failed, though the statement is still finalized below.
    int appended = rc ? 0 : appender.StepAllBeside(s);
    m.statement = nullptr;
    int fin = sqlite3_finalize(s);
    // The earliest trouble wins: the code from bind, then the integrity warning, then the finalize
    // result, which repeats the error of a step that ended the reading early.
    if (rc) return rc;
    if (appended) return appended;
    if (fin) return Fail(w, "SQLite3 finalize error", finalizePlace, fin);
    return 0;
}

} // namespace

CategoryCountTables& CategoryCounts() {
    // One set of counts for the whole process, overwritten by LoadCategoryFlags.
    static CategoryCountTables tables;
    return tables;
}

std::span<const uint32_t> AccessRankingTable() {
    return g_ranking;
}
std::span<const uint32_t> IntegrityCheckWorks() {
    return g_integrity;
}
void SetAccessRankingTable(std::span<const uint32_t> ids) {
    // The span is kept and not copied, so the caller's array must live as long as it is in use. An
    // empty span brings the built-in table back. Ranks already in a model change only with the
    // next LoadAccessRanking.
    g_ranking = ids.empty() ? std::span<const uint32_t>{kBuiltInRanking, std::size(kBuiltInRanking) - 1} : ids;
}
void SetIntegrityCheckWorks(std::span<const uint32_t> ids) {
    g_integrity =
        ids.empty() ? std::span<const uint32_t>{kBuiltInIntegrity, std::size(kBuiltInIntegrity) - 1} : ids;
}

void LoadAccessRanking(CatalogueListModel& m) {
    m.ranking.clear();
    int32_t rank = 1;
    for (uint32_t id : g_ranking)
        m.ranking.emplace(id, rank++);
}

int CatalogueListCase(const CatalogueQueryState& q, int32_t authorId, int folded, bool hasPattern) {
    // The result is an index into QueryCatalogueList's conditions. Below 16 they come in pairs,
    // the even one limited to newKana and the odd one not. A pattern with querySelect 0, folded,
    // an author type and no newKana gives 6 + 1 = 7. An author id overrides everything else.
    if (authorId >= 0) return 16;
    int pairBase;
    if (!hasPattern) {
        // Author type 0 stands for no limit, and the type is also ignored when querySelect is not
        // 0.
        if (q.querySelect != 0 || q.queryAuthorType == 0) return q.queryNewKana ? 0 : 1;
        pairBase = 2;
    } else if (q.querySelect == 0) {
        if (folded)
            pairBase = q.queryAuthorType == 0 ? 4 : 6;
        else
            pairBase = q.queryAuthorType == 0 ? 8 : 10;
    } else {
        pairBase = folded ? 12 : 14;
    }
    return pairBase + (q.queryNewKana ? 0 : 1);
}

int QueryCatalogueList(CatalogueListModel& m, platform::WindowHandle w, CatalogueQueryState& q, int32_t authorId,
                       bool reset) {
    std::u16string pattern;
    // The result chooses between the Sort1 columns (folded) and the Sort2 columns; an empty
    // pattern means a list without a text condition.
    int folded = FoldKanaForSearch(q.queryString, pattern);
    StartList(m);
    int c = CatalogueListCase(q, authorId, folded, !pattern.empty());
    // Indexed by CatalogueListCase. The order of the question marks in an entry must agree with
    // the binding below, the pattern first and the author type second.
    static constexpr std::u16string_view kConditions[17] = {
        u" WHERE newKana = 1",
        u"",
        u" WHERE authorType = ? AND newKana = 1",
        u" WHERE authorType = ?",
        u" WHERE authorNameSort1 LIKE ? AND newKana = 1",
        u" WHERE authorNameSort1 LIKE ?",
        u" WHERE authorNameSort1 LIKE ? AND authorType = ?  AND newKana = 1",
        u" WHERE authorNameSort1 LIKE ? AND authorType = ?",
        u" WHERE authorNameSort2 LIKE ? AND newKana = 1",
        u" WHERE authorNameSort2 LIKE ?",
        u" WHERE authorNameSort2 LIKE ? AND authorType = ?  AND newKana = 1",
        u" WHERE authorNameSort2 LIKE ? AND authorType = ?",
        u" WHERE productNameSort1 LIKE ? AND newKana = 1",
        u" WHERE productNameSort1 LIKE ?",
        u" WHERE productNameSort2 LIKE ? AND newKana = 1 ",
        u" WHERE productNameSort2 LIKE ?",
        u" WHERE authorId = ?"};
    std::u16string sql;
    if (Bookshelf(m)) {
        sql = std::u16string(kPrefixedColumns) +
              u" FROM bookTable JOIN indexTable ON bookTable.productId = indexTable.productId";
        if (c == 0)
            sql += u" WHERE indexTable.newKana = 1 ORDER BY indexTable.authorNameSort2 ASC, indexTable.authorId ASC, "
                   u"indexTable.productNameSort2 ASC, indexTable.productNameSubR ASC";
        else
            sql += std::u16string(kConditions[c]) + std::u16string(kOrder);
    } else {
        sql = std::u16string(kIndexColumns) + u" FROM indexTable" + std::u16string(kConditions[c]) +
              std::u16string(kOrder);
    }
    // Kept for RunQueryByKind, which repeats this list with the same author.
    q.categoryQuery = 0;
    q.authorId = authorId;
    Appender appender(m, w, reset ? Layout::kReset : Layout::kByFlag);
    // Matters only with reset. Authors start open for a search with querySelect set, for a single
    // author and for a search text longer than 2: length 3 opens them, length 2 leaves them
    // closed.
    appender.resetOpen = q.querySelect != 0 || q.queryString.size() > 2 || authorId >= 0;
    if (c == 1 && !Bookshelf(m)) {
        // The whole index, the longest list.
        int result = 0;
        // Case 1 has no parameter, hence the empty bound. On false nothing was appended, and the
        // single statement below makes the list.
        if (AppendById(m, appender, u"SELECT id FROM indexTable" + std::u16string(kOrder), {},
                       SlicedList::kLeast, result))
            return result;
    }
    return RunList(m, w, sql, appender, 5541, 5547, [&](sqlite3_stmt* s) {
        int rc = 0;
        if (c == 2 || c == 3) {
            if ((rc = sqlite3_bind_int(s, 1, q.queryAuthorType))) return Fail(w, "SQLite3 bind error", 5542, rc);
        } else if (c == 16) {
            // Tested before the last branch, whose c >= 4 would take 16 as well and bind the
            // pattern instead of the author.
            if ((rc = sqlite3_bind_int(s, 1, authorId))) return Fail(w, "SQLite3 bind error", 5546, rc);
        } else if (c == 6 || c == 7 || c == 10 || c == 11) {
            if ((rc = BindText(s, 1, pattern))) return Fail(w, "SQLite3 bind error", 5544, rc);
            if ((rc = sqlite3_bind_int(s, 2, q.queryAuthorType))) return Fail(w, "SQLite3 bind error", 5545, rc);
        } else if (c >= 4) {
            // Left for this branch are 4, 5, 8, 9 and 12 to 15, with the pattern as their one
            // parameter; 0 and 1 have nothing to bind.
            if ((rc = BindText(s, 1, pattern))) return Fail(w, "SQLite3 bind error", 5543, rc);
        }
        return 0;
    });
}

int QueryCatalogueByCategory(CatalogueListModel& m, platform::WindowHandle w, CatalogueQueryState& q,
                             bool expand) {
    std::u16string_view parm = q.categoryParm;
    // The length counts the closing percent sign but not a leading K, so 9% and K9% have 2, 91%
    // has 3 and 913% has 4. The two shorter forms also ask for the flag by which LoadCategoryFlags
    // counts classes and divisions.
    size_t length = parm.size() - (parm.starts_with(u"K") ? 1 : 0);
    std::u16string_view condition;
    if (length == 2)
        condition = u" WHERE nFlag=1 AND categoryCode2 LIKE ?";
    else if (length == 3)
        condition = u" WHERE nnFlag=1 AND categoryCode2 LIKE ?";
    else if (length == 4)
        condition = u" WHERE categoryCode2 LIKE ?";
    StartList(m);
    q.categoryQuery = 1;
    q.authorId = -1;
    // Any other length matches no condition and is reported before any SQL is prepared; by then
    // the new list has been started and the query kind noted.
    if (condition.empty()) return Fail(w, "SQLite3 prepare error", 5619, SQLITE_MISUSE);
    std::u16string sql = std::u16string(kPrefixedColumns) +
                         (Bookshelf(m) ? u" FROM categoryTable JOIN (indexTable JOIN bookTable ON "
                                         u"indexTable.productId = bookTable.productId) ON categoryTable.id = "
                                         u"indexTable.id"
                                       : u" FROM categoryTable JOIN indexTable ON categoryTable.id = indexTable.id") +
                         std::u16string(condition) + std::u16string(kOrder);
    Appender appender(m, w, expand ? Layout::kOpen : Layout::kByFlag);
    std::u16string bound(parm);
    return RunList(m, w, sql, appender, 5619, 5621, [&](sqlite3_stmt* s) {
        int rc = BindText(s, 1, bound);
        return rc ? Fail(w, "SQLite3 bind error", 5620, rc) : 0;
    });
}

std::u16string NewWorksSince(int32_t days) {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // May fall to zero or below; mktime carries it into the months before. 10 March less 30 days
    // is day -20, which becomes 8 February in a common year.
    t.tm_mday -= days;
    t.tm_hour = 12; // away from any change of clock time
    std::mktime(&t);
    char buffer[48]; // room for any int the days setting can reach
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    // The ten characters of YYYY-MM-DD. With zeros filled in, the order of such texts is the order
    // of the dates, so the queries can compare them with updDate directly.
    return std::u16string(buffer, buffer + 10);
}

int QueryNewWorks(CatalogueListModel& m, platform::WindowHandle w, CatalogueQueryState& q, bool expand) {
    // Without a context the list goes back 30 days.
    int32_t days = m.context ? m.context->settings.newProductDay : 30;
    std::u16string since = NewWorksSince(days);
    std::u16string sql =
        Bookshelf(m)
            ? u"SELECT id, indexTable.productId, authorId, authorType, productName, productNameKana, productNameSub, "
              u"productNameSubR, kanaType, authorNameS, authorNameF, authorNameSR, authorNameFR, zipUrl, htmlUrl, "
              u"categoryCode, copyRight, copyRightA, updDate, txtUpdDate FROM indexTable JOIN bookTable ON "
              u"indexTable.productId = bookTable.productId"
            : std::u16string(kIndexColumns) + u" FROM indexTable";
    // The date comes before the author, so an author with works on two dates gets a heading again
    // when another author's works lie between them.
    sql += u" WHERE updDate >= ? ORDER BY updDate DESC, authorNameSort2 ASC, authorId ASC, productNameSort2 ASC, "
           u"productNameSubR ASC";
    StartList(m);
    q.categoryQuery = 2;
    q.authorId = -1;
    Appender appender(m, w, expand ? Layout::kOpen : Layout::kByFlag);
    if (!Bookshelf(m)) {
        int result = 0;
        // Condition and order repeat those of the statement above and must change together with
        // it, since either may make the list. The sliced reading begins at 5000 rows here, a
        // quarter of the usual least.
        if (AppendById(
                m, appender,
                u"SELECT id FROM indexTable WHERE updDate >= ? ORDER BY updDate DESC, authorNameSort2 ASC, "
                u"authorId ASC, productNameSort2 ASC, productNameSubR ASC",
                since, SlicedList::kLeast / 4, result))
            return result;
    }
    return RunList(m, w, sql, appender, 5619, 5621, [&](sqlite3_stmt* s) {
        int rc = BindText(s, 1, since);
        return rc ? Fail(w, "SQLite3 bind error", 5620, rc) : 0;
    });
}

int QueryAccessRanking(CatalogueListModel& m, platform::WindowHandle w, CatalogueQueryState& q) {
    std::u16string sql =
        Bookshelf(m)
            ? u"SELECT id, indexTable.productId, authorId, authorType, productName, productNameKana, productNameSub, "
              u"productNameSubR, kanaType, authorNameS, authorNameF, authorNameSR, authorNameFR, zipUrl, htmlUrl, "
              u"categoryCode, copyRight, copyRightA, updDate, txtUpdDate FROM indexTable JOIN bookTable ON "
              u"indexTable.productId = bookTable.productId WHERE indexTable.productId = ?"
            : std::u16string(kIndexColumns) + u" FROM indexTable WHERE productId = ?";
    StartList(m);
    q.categoryQuery = 3;
    q.authorId = -1;
    Appender appender(m, w, Layout::kOpen);
    return RunList(m, w, sql, appender, 5622, 5625, [&](sqlite3_stmt* s) {
        // One statement is run once for each ranked work, so the list has the ranking's order; a
        // work the tables do not hold adds no row.
        for (uint32_t id : g_ranking) {
            int rc = sqlite3_bind_int64(s, 1, id);
            if (rc) return Fail(w, "SQLite3 bind error", 5624, rc);
            // Rows are appended here, on the calling thread, and not by RunList. A 1 from the
            // integrity warning leaves through RunList's path for a failed bind, which still
            // finalizes the statement.
            if (int r = appender.StepAll(s)) return r;
            if ((rc = sqlite3_reset(s))) return Fail(w, "SQLite3 reset error", 5623, rc);
            // Also settles what follows: RunList steps the statement once more after this, and
            // with the parameter back at NULL the comparison is true for no row, so nothing is
            // added twice.
            if ((rc = sqlite3_clear_bindings(s))) return Fail(w, "SQLite3 clear binings error", 5623, rc);
        }
        return 0;
    });
}

int RunQueryByKind(CatalogueListModel& m, platform::WindowHandle w, CatalogueQueryState& q) {
    // Repeats the list last shown without resetting it, so authors stay open or closed as stored;
    // the ranking opens all of them in any case. A kind other than 1 to 3 is taken as the plain
    // list.
    switch (q.categoryQuery) {
    case 1: return QueryCatalogueByCategory(m, w, q, false);
    case 2: return QueryNewWorks(m, w, q, false);
    case 3: return QueryAccessRanking(m, w, q);
    default: return QueryCatalogueList(m, w, q, q.authorId, false);
    }
}

int LoadCategoryFlags(CatalogueListModel& m, platform::WindowHandle w) {
    CategoryCountTables& t = CategoryCounts();
    // Cleared before the statement is prepared, so a failure leaves zeros and not the counts of an
    // earlier load.
    t = CategoryCountTables{};
    sqlite3_stmt* s = nullptr;
    int rc = PrepareStatement(m.database,
                              Bookshelf(m) ? u"SELECT catId, nFlag, nnFlag FROM categoryTable JOIN bookTable ON "
                                             u"categoryTable.productId = bookTable.productId"
                                           : u"SELECT catId, nFlag, nnFlag FROM categoryTable",
                              &s);
    if (rc) return Fail(w, "SQLite3 prepare error", 5541, rc);
    while (sqlite3_step(s) == SQLITE_ROW) {
        // The last four digits hold a mark and a three-digit code. 1913 counts as children under
        // section 913, division 91 and class 9; 0913 counts as general in the same places.
        int64_t rest = sqlite3_column_int64(s, 0) % 10000;
        // The remainder of a negative id is negative and would index in front of the arrays.
        if (rest < 0) continue;
        bool children = rest / 1000 == 1;
        int n = static_cast<int>(rest % 1000);
        auto add = [&](CategoryCount& c) { ++(children ? c.children : c.general); };
        add(t.sections[n]);
        // The wider counts rise only for rows that carry the matching flag, nnFlag for the
        // division and nFlag for the class, while the section counts every row.
        if (sqlite3_column_int(s, 2) == 1) add(t.divisions[n / 10]);
        if (sqlite3_column_int(s, 1) == 1) add(t.classes[n / 100]);
    }
    rc = sqlite3_finalize(s);
    return rc ? Fail(w, "SQLite3 finalize error", 5547, rc) : 0;
}

int QueryAuthorIdRange(CatalogueListModel& m, platform::WindowHandle w, int32_t authorId, int32_t& count) {
    // Set first, so that a failed prepare or bind leaves 0 with the caller.
    count = 0;
    sqlite3_stmt* s = nullptr;
    int rc = PrepareStatement(m.database,
                              Bookshelf(m) ? u"SELECT indexTable.authorId FROM bookTable JOIN indexTable ON "
                                             u"bookTable.productId = indexTable.productId WHERE id >= ? AND id < ?"
                                           : u"SELECT authorId FROM indexTable WHERE id >= ? AND id < ?",
                              &s);
    if (rc) return Fail(w, "SQLite3 prepare error", 5548, rc);
    if ((rc = sqlite3_bind_int64(s, 1, IndexRowId(authorId, 0, 0)))) {
        sqlite3_finalize(s);
        return Fail(w, "SQLite3 bind error", 5549, rc);
    }
    // The range runs up to the first possible id of the next author, which is itself excluded. The
    // sum is made in 64 bits because adding 1 to the largest int32_t would overflow.
    if ((rc = sqlite3_bind_int64(s, 2, IndexRowId(int64_t{authorId} + 1, 0, 0)))) {
        sqlite3_finalize(s);
        return Fail(w, "SQLite3 bind error", 5550, rc);
    }
    while (sqlite3_step(s) == SQLITE_ROW)
        ++count;
    rc = sqlite3_finalize(s);
    return rc ? Fail(w, "SQLite3 finalize error", 5551, rc) : 0;
}

void BuildCategoryPattern(int level, int index, std::u16string& p) {
    // Wraps any number into one decimal digit: 13 gives 3 and -3 gives 7, so an index outside its
    // range still makes a well-formed pattern.
    auto digit = [](int d) { return static_cast<char16_t>(u'0' + ((d % 10) + 10) % 10); };
    // Levels go in pairs of one, two and three digits, the odd one with a leading K: level 3 with
    // 91 gives K91%, and level 4 with 7 gives 007%. QueryCatalogueByCategory chooses its condition
    // by the resulting length. An unknown level leaves p as it was.
    switch (level) {
    case 0: p = {digit(index), u'%'}; break;
    case 1: p = {u'K', digit(index), u'%'}; break;
    case 2: p = {digit(index / 10), digit(index % 10), u'%'}; break;
    case 3: p = {u'K', digit(index / 10), digit(index % 10), u'%'}; break;
    case 4: p = {digit(index / 100), digit((index % 100) / 10), digit(index % 10), u'%'}; break;
    case 5: p = {u'K', digit(index / 100), digit((index % 100) / 10), digit(index % 10), u'%'}; break;
    default: break;
    }
}

} // namespace catalogue
