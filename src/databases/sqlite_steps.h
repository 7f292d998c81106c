// The small steps every database operation of the viewer repeats on the SQLite UTF-16 interface: open
// with a busy wait, prepare (the legacy call, whose failing step reports the generic code 1), bind a
// text by its byte length, read a text column, finalize, and the accepted-step rule of inserts that may
// meet an existing row.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/handles.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {
class NamedMutex;
}

namespace databases {

// How long a connection waits for a file another process holds (its statements fail after that).
inline constexpr int kBusyWaitMs = 5000;
// Texts read back from a database are cut to this many units (their buffers hold 512 with the end).
inline constexpr size_t kStoredTextUnits = 511;

// Opens the file with the UTF-16 call and sets the busy wait; the connection is made (and must be closed)
// also on failure, as SQLite does.
int OpenDatabaseFile(std::u16string_view path, sqlite3** database);
int PrepareStatement(sqlite3* database, std::u16string_view sql, sqlite3_stmt** statement);
int FinalizeStatement(sqlite3_stmt*& statement);
int BindTextValue(sqlite3_stmt* statement, int index, std::u16string_view text);
std::u16string_view ColumnTextView(sqlite3_stmt* statement, int column);
// The column's text cut to kStoredTextUnits.
std::u16string ColumnStoredText(sqlite3_stmt* statement, int column);
int ExecSql(sqlite3* database, const char* sql);
// A step result an insert that may meet an existing row accepts: done, or the generic error 1 when
// the statement's own error (taken from a reset) is a constraint violation. The statement is reset.
bool InsertStepAccepted(sqlite3_stmt* statement, int stepResult);
// One statement run for every path in one transaction: prepare, BEGIN, then per path bind, step (must be
// done), reset, clear the bindings; COMMIT, finalize (a failing finalize is shown and counts as done).
// False after a failing step, its box shown and the statement finalized; the transaction is left for
// the close to roll back.
struct EachPathPlaces {
    int prepare, begin, bind, step, reset, clear, commit, finalize;
    const char16_t* bindMessage;
};
bool RunForEachPath(platform::WindowHandle owner, sqlite3* db, std::u16string_view sql,
                    const std::vector<std::u16string>& paths, const EachPathPlaces& at);
// The connection of the main window's operations on a database whose named mutex they hold from the
// opening to the closing, with the two statement slots they work with.
struct LockedConnection {
    std::unique_ptr<platform::NamedMutex>& mutex;
    bool& locked;
    sqlite3*& db;
    sqlite3_stmt*& statement;
    sqlite3_stmt*& lookup;
};
// A CREATE statement and the place its failure is shown with.
struct TableCreation {
    const char* sql;
    int place;
};
// Opens the mutex by name (the new handle replaces the one held), waits for it without a limit, opens the
// file and runs the CREATE statements (a failure shown with SQLite's own text). 0 with the mutex held and
// the file open; 9999 after "ミューテックスオープンエラー" at mutexPlace; else the code, the
// connection then left for the caller to close.
int OpenLockedConnection(const LockedConnection& c, std::u16string_view mutexName, std::u16string_view path,
                         platform::WindowHandle owner, int mutexPlace, std::span<const TableCreation> tables);
// Runs the CREATE statements in one transaction, each failure shown with SQLite's own text at its place (a
// failed commit at the last one's); 0 or the failing code, nothing created then.
int CreateTables(sqlite3* db, platform::WindowHandle owner, std::span<const TableCreation> tables);
// Finalizes both statements, closes the file and releases the mutex when it is held; the close's result.
int CloseLockedConnection(const LockedConnection& c);
// Inserts group 1 "デフォルト" into groupTable unless it is there, in a transaction of its own; the steps
// show their failures at the places first (begin) to first + 7 (commit). 0 or the failing code.
int InsertDefaultGroup(sqlite3* db, sqlite3_stmt*& statement, platform::WindowHandle owner, int first);
// "%s Place=%d LastCode=%d".
void ReportStep(platform::WindowHandle owner, std::u16string_view text, int place, int code);
// The message of the CREATE statement that failed (SQLite's own text).
std::u16string DatabaseErrorText(sqlite3* database);

} // namespace databases
