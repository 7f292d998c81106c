// The small steps every database operation of the viewer repeats on the SQLite UTF-16 interface: open
// with a busy wait, prepare (the legacy call, whose failing step reports the generic code 1), bind a
// text by its byte length, read a text column, finalize, and the accepted-step rule of inserts that may
// meet an existing row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/handles.h"

struct sqlite3;
struct sqlite3_stmt;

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
// "%s Place=%d LastCode=%d".
void ReportStep(platform::WindowHandle owner, std::u16string_view text, int place, int code);
// The message of the CREATE statement that failed (SQLite's own text).
std::u16string DatabaseErrorText(sqlite3* database);

} // namespace databases
