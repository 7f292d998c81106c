/*
 * Wraps the SQLite calls the databases share and builds longer sequences from them. The small
 * helpers return SQLite's code and leave reporting to their callers; the sequences report a failed
 * step under a place number that identifies it. OpenLockedConnection and CloseLockedConnection
 * form a pair around one connection: the mutex is taken before the file opens and released after
 * it closes. Statements come from PrepareStatement and go back through FinalizeStatement, which
 * clears the caller's pointer.
 */
#include "databases/sqlite_steps.h"

#include <sqlite3.h>

#include "platform/base/last_error.h"
#include "platform/ipc/named_mutex.h"

#include "settings/error_box.h"

namespace databases {

int OpenDatabaseFile(std::u16string_view path, sqlite3** database) {
    // The copy supplies the terminating zero that a view need not have.
    std::u16string file(path);
    int rc = sqlite3_open16(file.c_str(), database);
    // SQLite normally hands out a connection even when opening fails, so the handle is tested
    // instead of rc, and the caller has to close it in that case too.
    if (*database) sqlite3_busy_timeout(*database, kBusyWaitMs);
    return rc;
}

// The pointer is cleared first, so a caller may finalize it after a failure. The length is passed
// in bytes: 10 units are 20.
int PrepareStatement(sqlite3* database, std::u16string_view sql, sqlite3_stmt** statement) {
    *statement = nullptr;
    if (!database) return SQLITE_MISUSE;
    return sqlite3_prepare16(database, sql.data(), static_cast<int>(sql.size() * sizeof(char16_t)), statement,
                             nullptr);
}

// Finalizing null does nothing and gives SQLITE_OK. Otherwise the code may be that of the
// statement's last failed step, not a failure to finalize.
int FinalizeStatement(sqlite3_stmt*& statement) {
    int rc = sqlite3_finalize(statement);
    statement = nullptr;
    return rc;
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the view may end right after the call.
int BindTextValue(sqlite3_stmt* statement, int index, std::u16string_view text) {
    return sqlite3_bind_text16(statement, index, text.data(), static_cast<int>(text.size() * sizeof(char16_t)),
                               SQLITE_TRANSIENT);
}

// The view points into SQLite's memory and ends with the next step, reset or finalize of the
// statement. The text is fetched before its size so that the size refers to the UTF-16 form. A
// NULL column gives an empty view.
std::u16string_view ColumnTextView(sqlite3_stmt* statement, int column) {
    const void* text = sqlite3_column_text16(statement, column);
    if (!text) return {};
    size_t units = static_cast<size_t>(sqlite3_column_bytes16(statement, column)) / sizeof(char16_t);
    return {static_cast<const char16_t*>(text), units};
}

std::u16string ColumnStoredText(sqlite3_stmt* statement, int column) {
    std::u16string_view t = ColumnTextView(statement, column);
    return std::u16string(t.substr(0, std::min(t.size(), kStoredTextUnits)));
}

int ExecSql(sqlite3* database, const char* sql) {
    if (!database) return SQLITE_MISUSE;
    return sqlite3_exec(database, sql, nullptr, nullptr, nullptr);
}

bool InsertStepAccepted(sqlite3_stmt* statement, int stepResult) {
    if (stepResult == SQLITE_DONE) return true;
    if (stepResult != SQLITE_ERROR) return false;
    // The legacy interface reports every failure as 1; the statement's own code comes with the reset.
    return (sqlite3_reset(statement) & 0xff) == SQLITE_CONSTRAINT;
}

void ReportStep(platform::WindowHandle owner, std::u16string_view text, int place, int code) {
    settings::ShowErrorBox(owner, text, place, code);
}

bool RunForEachPath(platform::WindowHandle owner, sqlite3* db, std::u16string_view sql,
                    const std::vector<std::u16string>& paths, const EachPathPlaces& at) {
    sqlite3_stmt* st = nullptr;
    int rc = PrepareStatement(db, sql, &st);
    // Captures rc by reference and so reports the code assigned just before the call. It also
    // works when preparing failed, as st is null then.
    auto fail = [&](std::u16string_view text, int place) {
        ReportStep(owner, text, place, rc);
        FinalizeStatement(st);
        return false;
    };
    if (rc != SQLITE_OK) return fail(u"SQLite3 prepare error", at.prepare);
    if ((rc = ExecSql(db, "BEGIN;")) != SQLITE_OK) return fail(u"SQLite3 begin error", at.begin);
    for (const std::u16string& p : paths) {
        if ((rc = BindTextValue(st, 1, p)) != SQLITE_OK) return fail(at.bindMessage, at.bind);
        if ((rc = sqlite3_step(st)) != SQLITE_DONE) return fail(u"SQLite3 step error", at.step);
        // A statement must be reset before it can be bound again, so this comes before the next
        // path's binding.
        if ((rc = sqlite3_reset(st)) != SQLITE_OK) return fail(u"SQLite3 reset error", at.reset);
        if ((rc = sqlite3_clear_bindings(st)) != SQLITE_OK) return fail(u"SQLite3 clear binings error", at.clear);
    }
    if ((rc = ExecSql(db, "COMMIT;")) != SQLITE_OK) return fail(u"SQLite3 commit error", at.commit);
    // The changes are already committed here, so a finalize error is reported but the result stays
    // true.
    if ((rc = FinalizeStatement(st)) != SQLITE_OK) ReportStep(owner, u"SQLite3 finalize error", at.finalize, rc);
    return true;
}

// Copied because the connection may overwrite its message with the next call.
std::u16string DatabaseErrorText(sqlite3* database) {
    const void* text = database ? sqlite3_errmsg16(database) : nullptr;
    return text ? std::u16string(static_cast<const char16_t*>(text)) : std::u16string();
}

int OpenLockedConnection(const LockedConnection& c, std::u16string_view mutexName, std::u16string_view path,
                         platform::WindowHandle owner, int mutexPlace, std::span<const TableCreation> tables) {
    c.mutex = platform::NamedMutex::Open(mutexName);
    const platform::WaitResult waited = c.mutex ? c.mutex->Wait() : platform::WaitResult::kFailed;
    // An abandoned mutex is owned as well: its last holder ended without releasing it. Both
    // results therefore lead to locked = true and a later release.
    if (waited != platform::WaitResult::kSignaled && waited != platform::WaitResult::kAbandoned) {
        ReportStep(owner, u"ミューテックスオープンエラー", mutexPlace, static_cast<int>(platform::GetLastError()));
        // Returned when the mutex was not obtained; the database has not been opened then.
        // Failures further down leave the mutex held and the handle set until
        // CloseLockedConnection.
        return 9999;
    }
    c.locked = true;
    int rc = OpenDatabaseFile(path, &c.db);
    return rc == SQLITE_OK ? CreateTables(c.db, owner, tables) : rc;
}

int CreateTables(sqlite3* db, platform::WindowHandle owner, std::span<const TableCreation> tables) {
    // A new file gets its tables in one transaction: one journal and one sync instead of one for each.
    const bool together = tables.size() > 1 && ExecSql(db, "BEGIN;") == SQLITE_OK;
    int rc = SQLITE_OK;
    for (size_t i = 0; rc == SQLITE_OK && i < tables.size(); ++i)
        if ((rc = ExecSql(db, tables[i].sql)) != SQLITE_OK)
            ReportStep(owner, DatabaseErrorText(db), tables[i].place, rc);
    if (!together) return rc;
    if (rc == SQLITE_OK && (rc = ExecSql(db, "COMMIT;")) != SQLITE_OK)
        ReportStep(owner, DatabaseErrorText(db), tables.back().place, rc);
    // Also reached after a failed COMMIT, which can leave the transaction open.
    if (rc != SQLITE_OK) ExecSql(db, "ROLLBACK;");
    return rc;
}

// Works after a partly failed opening, since null statements, a null connection and an unset lock
// are each passed over. The mutex goes last, so the next holder does not start while this
// connection is open.
int CloseLockedConnection(const LockedConnection& c) {
    FinalizeStatement(c.statement);
    FinalizeStatement(c.lookup);
    int rc = SQLITE_OK;
    if (c.db) rc = sqlite3_close(c.db);
    c.db = nullptr;
    if (c.locked && c.mutex) c.mutex->Release();
    c.locked = false;
    return rc;
}

// Uses the eight places from first to first + 7, in the order of the steps. Once BEGIN has
// succeeded, the caller's statement is null on return.
int InsertDefaultGroup(sqlite3* db, sqlite3_stmt*& statement, platform::WindowHandle owner, int first) {
    int rc = ExecSql(db, "BEGIN;");
    if (rc != SQLITE_OK) {
        ReportStep(owner, u"SQLite3 begin error", first, rc);
        return rc;
    }
    auto fail = [&](std::u16string_view text, int place, int code) {
        ReportStep(owner, text, place, code);
        FinalizeStatement(statement);
        return code;
    };
    if ((rc = PrepareStatement(db, u"INSERT INTO groupTable ( groupId, groupDesc) VALUES (?,?);", &statement)) !=
        SQLITE_OK)
        return fail(u"SQLite3 prepare error", first + 1, rc);
    if ((rc = sqlite3_reset(statement)) != SQLITE_OK) return fail(u"SQLite3 reset error", first + 2, rc);
    if ((rc = sqlite3_clear_bindings(statement)) != SQLITE_OK)
        return fail(u"SQLite3 clear_bindings error", first + 3, rc);
    if ((rc = sqlite3_bind_int(statement, 1, 1)) != SQLITE_OK) return fail(u"SQLite3 bind error 1", first + 4, rc);
    if ((rc = BindTextValue(statement, 2, u"デフォルト")) != SQLITE_OK)
        return fail(u"SQLite3 bind error 2", first + 5, rc);
    rc = sqlite3_step(statement);
    // Group 1 that is already there is no failure.
    if (!InsertStepAccepted(statement, rc)) return fail(u"SQLite3 step error", first + 6, rc);
    // A refused duplicate undoes only its own insert and leaves the transaction open, so COMMIT is
    // needed in that case too.
    if ((rc = ExecSql(db, "COMMIT;")) != SQLITE_OK) return fail(u"SQLite3 commit error", first + 7, rc);
    FinalizeStatement(statement);
    return SQLITE_OK;
}

} // namespace databases
