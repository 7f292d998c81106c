/*
 * Keeps a SQLite table that maps a product id to the path of its book file and a text date, and
 * moves the stored paths when the books' folder changes. The table must be opened first; the
 * single-book operations then prepare their SQL into the one statement slot of the model, which
 * ends whatever was prepared there before. Failures are shown with a place number and handed back
 * as the SQLite code. Lookups return 0 on success, but insert, update and delete return
 * SQLITE_DONE, so callers cannot test every result against 0.
 */
#include "catalogue/bookshelf_table.h"

#include <sqlite3.h>

#include "catalogue/catalogue_context.h"
#include "catalogue/catalogue_database.h"
#include "frame/web_path.h"
#include "platform/base/last_error.h"
#include "platform/ipc/named_mutex.h"
#include "settings/error_box.h"

namespace catalogue {

namespace {

// Hands rc back so that a caller can show the error and return it in one statement; place tells
// which call failed.
int Fail(platform::WindowHandle w, const char* text, int place, int rc) {
    ShowCatalogueSqlError(w, text, place, rc);
    return rc;
}

// Prepares into `statement` (finalizing what was there).
int Prepare(CatalogueListModel& m, platform::WindowHandle w, std::u16string_view sql, int place) {
    // Finalizing null does nothing, so the first use needs no test. Clearing the pointer keeps a
    // failed prepare from leaving a finalized statement behind to be finalized again.
    sqlite3_finalize(m.statement);
    m.statement = nullptr;
    int rc = PrepareStatement(m.database, sql, &m.statement);
    return rc ? Fail(w, "SQLite3 prepare error", place, rc) : 0;
}

// sqlite3_finalize reports the error of the last step. The lookups test their step for SQLITE_ROW
// alone, so a failed read comes to light here.
int FinalizeOwn(CatalogueListModel& m, platform::WindowHandle w, int place) {
    int rc = sqlite3_finalize(m.statement);
    m.statement = nullptr;
    return rc ? Fail(w, "SQLite3 finalize error", place, rc) : 0;
}

// reset, clear bindings, then the caller's binds.
int ResetAndClear(CatalogueListModel& m, platform::WindowHandle w, int resetPlace, int clearPlace) {
    int rc = sqlite3_reset(m.statement);
    if (rc) return Fail(w, "SQLite3 reset error", resetPlace, rc);
    rc = sqlite3_clear_bindings(m.statement);
    return rc ? Fail(w, "SQLite3 clear_bindings error", clearPlace, rc) : 0;
}

// For statements that yield no rows: even SQLITE_ROW counts as a failure. The reset ends the
// failed execution, while the step's own code is what gets returned.
int StepDone(CatalogueListModel& m, platform::WindowHandle w, int place) {
    int rc = sqlite3_step(m.statement);
    if (rc != SQLITE_DONE) {
        sqlite3_reset(m.statement);
        return Fail(w, "SQLite3 step error", place, rc);
    }
    return SQLITE_DONE;
}

} // namespace

int OpenBookshelfTable(CatalogueListModel& m, platform::WindowHandle w) {
    // The mutex comes before the file is opened; 9999 is the result when it could not be taken,
    // and no SQL has run then.
    if (!TakeCatalogueMutex(m, w, 5558)) return 9999;
    int rc = OpenCatalogueFile(m, w, 5559);
    if (rc) return rc;
    char* message = nullptr;
    rc = sqlite3_exec(m.database,
                      "CREATE TABLE IF NOT EXISTS bookTable (productId INTEGER PRIMARY KEY, filePath TEXT, "
                      "txtUpdDate2 TEXT)",
                      nullptr, nullptr, &message);
    // sqlite3_exec may leave message null, so the general text for the code stands in. The message
    // belongs to SQLite's allocator and is freed after it was shown; freeing null is allowed.
    if (rc) {
        ShowCatalogueSqlError(w, message ? message : sqlite3_errstr(rc), 5560, rc);
        sqlite3_free(message);
        CloseCatalogueDatabase(m);
        return rc;
    }
    return 0;
}

int GetBookFileInfo(CatalogueListModel& m, platform::WindowHandle w, uint32_t productId,
                    std::optional<std::u16string>& path, std::optional<std::u16string>& date) {
    // Emptied first, so a result of 0 with no value in path means that the book has no row.
    path.reset();
    date.reset();
    if (int rc = Prepare(m, w, u"SELECT filePath, txtUpdDate2 FROM bookTable WHERE productId = ?", 5552)) return rc;
    if (int rc = sqlite3_bind_int64(m.statement, 1, productId)) {
        // The finalize result is ignored here, because the bind error is the one to report.
        FinalizeOwn(m, w, 5554);
        return Fail(w, "SQLite3 bind error", 5553, rc);
    }
    // productId is the primary key, so there is at most one row and one step is enough. The texts
    // are stored in the caller's strings before the statement is finalized.
    if (sqlite3_step(m.statement) == SQLITE_ROW) {
        path = ColumnText(m.statement, 0);
        date = ColumnText(m.statement, 1);
    }
    return FinalizeOwn(m, w, 5554);
}

// An absent book is no error: the step gives SQLITE_DONE, found stays false and the result is 0.
int HasBook(CatalogueListModel& m, platform::WindowHandle w, uint32_t productId, bool& found) {
    found = false;
    if (int rc = Prepare(m, w, u"SELECT productId FROM bookTable WHERE productId = ?", 5555)) return rc;
    if (int rc = sqlite3_bind_int64(m.statement, 1, productId)) {
        FinalizeOwn(m, w, 5557);
        return Fail(w, "SQLite3 bind error", 5556, rc);
    }
    found = sqlite3_step(m.statement) == SQLITE_ROW;
    return FinalizeOwn(m, w, 5557);
}

// A productId already in the table breaks the primary key, so the step fails and the error is
// shown; the existing row is not replaced.
int InsertBook(CatalogueListModel& m, platform::WindowHandle w, uint32_t productId, std::u16string_view path,
               std::u16string_view date) {
    if (int rc = Prepare(m, w, u"INSERT INTO bookTable ( productId, filePath, txtUpdDate2) VALUES (?,?,?);", 5561))
        return rc;
    if (int rc = ResetAndClear(m, w, 5562, 5563)) return rc;
    if (int rc = sqlite3_bind_int64(m.statement, 1, productId)) return Fail(w, "SQLite3 bind error 1", 5564, rc);
    if (int rc = BindText(m.statement, 2, path)) return Fail(w, "SQLite3 bind error 2", 5565, rc);
    if (int rc = BindText(m.statement, 3, date)) return Fail(w, "SQLite3 bind error 3", 5566, rc);
    return StepDone(m, w, 5567);
}

// The date is parameter 1 and the id parameter 2, following the order in the SQL. An id without a
// row changes nothing and still gives SQLITE_DONE.
int UpdateBookDate(CatalogueListModel& m, platform::WindowHandle w, uint32_t productId, std::u16string_view date) {
    if (int rc = Prepare(m, w, u"UPDATE bookTable SET txtUpdDate2 = ? WHERE productId = ?;", 5568)) return rc;
    if (int rc = ResetAndClear(m, w, 5569, 5570)) return rc;
    if (int rc = BindText(m.statement, 1, date)) return Fail(w, "SQLite3 bind error", 5571, rc);
    if (int rc = sqlite3_bind_int64(m.statement, 2, productId)) return Fail(w, "SQLite3 bind error", 5572, rc);
    return StepDone(m, w, 5573);
}

int DeleteBook(CatalogueListModel& m, platform::WindowHandle w, uint32_t productId) {
    if (int rc = Prepare(m, w, u"DELETE FROM bookTable WHERE productId = ? ;", 5574)) return rc;
    if (int rc = ResetAndClear(m, w, 5575, 5576)) return rc;
    if (int rc = sqlite3_bind_int64(m.statement, 1, productId)) return Fail(w, "SQLite3 bind error", 5577, rc);
    return StepDone(m, w, 5578);
}

int FinalizeUpdateStatement(CatalogueListModel& m, platform::WindowHandle w) {
    int rc = sqlite3_finalize(m.updateStatement);
    m.updateStatement = nullptr;
    return rc ? Fail(w, "SQLite3 finalize error", 5586, rc) : 0;
}

// Keeps the last two parts of each stored path and puts folder before them: with "/new/",
// "/old/shelf/123/a.txt" becomes "/new/123/a.txt". The folder must end with a slash, since none is
// added. Returns 0 on success and leaves both statements prepared for the caller to finalize.
int RelinkBookPaths(CatalogueListModel& m, platform::WindowHandle w, std::u16string_view folder) {
    if (int rc = Prepare(m, w, u"SELECT productId, filePath FROM bookTable", 5579)) return rc;
    // Prepare would finalize the select in m.statement, so the update gets a slot of its own.
    sqlite3_finalize(m.updateStatement);
    int rc = PrepareStatement(m.database, u"UPDATE bookTable SET filePath = ? WHERE productId = ? ;",
                              &m.updateStatement);
    if (rc) return Fail(w, "SQLite3 prepare error", 5580, rc);
    bool first = true;
    // The rows are read first: the update must not change the rows under the running select.
    std::vector<std::pair<int64_t, std::u16string>> rows;
    while (sqlite3_step(m.statement) == SQLITE_ROW)
        rows.emplace_back(sqlite3_column_int64(m.statement, 0), ColumnText(m.statement, 1));
    for (auto& [productId, stored] : rows) {
        // Web addresses (works read from their pages) stay usable as they are.
        if (frame::GrepClassifyWebPath(stored) != frame::kGrepPathPlain) continue;
        if (first) {
            // The first plain path decides for the whole shelf: if it already lies under folder,
            // nothing is rewritten.
            if (stored.starts_with(folder)) return 0;
            first = false;
        }
        size_t last = stored.rfind(u'/');
        // Paths without two slashes have no parent folder to keep and stay unchanged; the test for
        // 0 also keeps last - 1 from wrapping round.
        if (last == std::u16string::npos || last == 0) continue;
        size_t before = stored.rfind(u'/', last - 1);
        if (before == std::u16string::npos) continue;
        std::u16string path = std::u16string(folder) + stored.substr(before + 1);
        sqlite3_stmt* u = m.updateStatement;
        if ((rc = sqlite3_reset(u))) return Fail(w, "SQLite3 reset error", 5581, rc);
        if ((rc = sqlite3_clear_bindings(u))) return Fail(w, "SQLite3 clear_bindings error", 5582, rc);
        if ((rc = BindText(u, 1, path))) return Fail(w, "SQLite3 bind error 1", 5583, rc);
        if ((rc = sqlite3_bind_int64(u, 2, productId))) return Fail(w, "SQLite3 bind error 2", 5584, rc);
        rc = sqlite3_step(u);
        if (rc != SQLITE_DONE) {
            sqlite3_reset(u);
            return Fail(w, "SQLite3 step error", 5585, rc);
        }
        sqlite3_reset(u);
    }
    return 0;
}

// Each step runs only while rc is 0, so a failed relink never reaches the commit. This relies on
// RelinkBookPaths returning 0 rather than SQLITE_DONE.
int RelinkBookshelf(CatalogueListModel& m, platform::WindowHandle w, std::u16string_view folder) {
    CatalogueSession session(m);
    int rc = OpenBookshelfTable(m, w);
    if (rc == 0) rc = BeginCatalogueTransaction(m, w);
    if (rc == 0) rc = RelinkBookPaths(m, w, folder);
    if (rc == 0) rc = CommitCatalogueTransaction(m, w);
    if (rc == 0) rc = FinalizeUpdateStatement(m, w);
    if (rc == 0) rc = FinalizeCatalogueStatement(m, w);
    return rc;
}

// Needs pageStatement prepared beforehand, with the id in column 0 and the count in column 1.
// Success is SQLITE_DONE, not 0; a step error is returned without being shown, and the map then
// holds the rows read so far.
int LoadPageCounts(CatalogueListModel& m, platform::WindowHandle w) {
    int rc = sqlite3_reset(m.pageStatement);
    if (rc) return Fail(w, "SQLite3 reset error", 5594, rc);
    if ((rc = sqlite3_clear_bindings(m.pageStatement))) return Fail(w, "SQLite3 clear_bindings error", 5595, rc);
    // Cleared only after the reset and the clearing of bindings succeeded, so a failure there
    // keeps the earlier counts.
    m.pageCounts.clear();
    while ((rc = sqlite3_step(m.pageStatement)) == SQLITE_ROW)
        m.pageCounts[sqlite3_column_int64(m.pageStatement, 0)] = sqlite3_column_int(m.pageStatement, 1);
    return rc;
}

} // namespace catalogue
