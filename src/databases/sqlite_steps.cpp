#include "databases/sqlite_steps.h"

#include <sqlite3.h>

#include "settings/error_box.h"

namespace databases {

int OpenDatabaseFile(std::u16string_view path, sqlite3** database) {
    std::u16string file(path);
    int rc = sqlite3_open16(file.c_str(), database);
    if (*database) sqlite3_busy_timeout(*database, kBusyWaitMs);
    return rc;
}

int PrepareStatement(sqlite3* database, std::u16string_view sql, sqlite3_stmt** statement) {
    *statement = nullptr;
    if (!database) return SQLITE_MISUSE;
    return sqlite3_prepare16(database, sql.data(), static_cast<int>(sql.size() * sizeof(char16_t)), statement,
                             nullptr);
}

int FinalizeStatement(sqlite3_stmt*& statement) {
    int rc = sqlite3_finalize(statement);
    statement = nullptr;
    return rc;
}

int BindTextValue(sqlite3_stmt* statement, int index, std::u16string_view text) {
    return sqlite3_bind_text16(statement, index, text.data(), static_cast<int>(text.size() * sizeof(char16_t)),
                               SQLITE_TRANSIENT);
}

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

std::u16string DatabaseErrorText(sqlite3* database) {
    const void* text = database ? sqlite3_errmsg16(database) : nullptr;
    return text ? std::u16string(static_cast<const char16_t*>(text)) : std::u16string();
}

} // namespace databases
