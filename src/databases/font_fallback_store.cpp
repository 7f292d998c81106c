/*
 * Keeps one row of fallback fonts, with their valid-from and valid-to values, per key face in a
 * SQLite file shared between processes. Save, load and delete take the same path: wait for the
 * named mutex, open the file, create the table if missing, prepare, bind, step, then close and
 * release. The store's mutex, connection and statement are shared by these steps, so one operation
 * has to end in Finish before the next starts. A failing step passes its code up, and the place
 * number in its error box tells which step it was.
 */
#include "databases/font_fallback_store.h"

#include <sqlite3.h>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "settings/error_box.h"

namespace databases {

namespace {

constexpr char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS fontFallbackTable (keyFont TEXT PRIMARY KEY NOT NULL,validFrom00 INTEGER,"
    "validTo00 INTEGER,validFrom01 INTEGER,validTo01 INTEGER,fallbackFont01 TEXT,validFrom02 "
    "INTEGER,validTo02 "
    "INTEGER,fallbackFont02 TEXT,validFrom03 INTEGER,validTo03 INTEGER,fallbackFont03 TEXT,validFrom04 "
    "INTEGER,validTo04 INTEGER,fallbackFont04 TEXT,validFrom05 INTEGER,validTo05 INTEGER,fallbackFont05 "
    "TEXT,validFrom06 INTEGER,validTo06 INTEGER,fallbackFont06 TEXT,validFrom07 INTEGER,validTo07 "
    "INTEGER,fallbackFont07 TEXT,validFrom08 INTEGER,validTo08 INTEGER,fallbackFont08 TEXT,validFrom09 "
    "INTEGER,validTo09 INTEGER,fallbackFont09 TEXT)";
// Selects the key itself, not an aggregate: the caller counts the rows it steps over, and the
// primary key keeps that to 0 or 1.
constexpr char16_t kCount[] = u"SELECT keyFont FROM fontFallbackTable WHERE keyFont = ?";
// Takes 30 parameters: the key is 1, validFrom00 and validTo00 are 2 and 3, then nine triples of
// from, to and font follow. The first triple is 4 to 6, the last 28 to 30.
constexpr char16_t kInsert[] =
    u"INSERT INTO fontFallbackTable ( keyFont, validFrom00, validTo00, validFrom01, validTo01, "
    u"fallbackFont01, "
    u"validFrom02, validTo02, fallbackFont02, validFrom03, validTo03, fallbackFont03, validFrom04, "
    u"validTo04, "
    u"fallbackFont04, validFrom05, validTo05, fallbackFont05, validFrom06, validTo06, fallbackFont06, "
    u"validFrom07, validTo07, fallbackFont07, validFrom08, validTo08, fallbackFont08, validFrom09, "
    u"validTo09, "
    u"fallbackFont09 ) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
// The same 29 values in the insert's order, but starting at parameter 1, since the key stands in
// the WHERE clause as parameter 30. BindEntry numbers parameters by counting up, so both
// statements must keep this order.
constexpr char16_t kUpdate[] =
    u"UPDATE fontFallbackTable SET validFrom00 = ?, validTo00 = ?, validFrom01 = ?, validTo01 = ?, "
    u"fallbackFont01 = ?, validFrom02 = ?,validTo02 = ?, fallbackFont02 = ?, validFrom03 = ?, validTo03 = ?, "
    u"fallbackFont03 = ?, validFrom04 = ?, validTo04 = ?, fallbackFont04 = ?, validFrom05 = ?, validTo05 = "
    u"?, "
    u"fallbackFont05 = ?, validFrom06 = ?, validTo06 = ?, fallbackFont06 = ?, validFrom07 = ?, validTo07 = "
    u"?, "
    u"fallbackFont07 = ?, validFrom08 = ?, validTo08 = ?, fallbackFont08 = ?, validFrom09 = ?, validTo09 = "
    u"?, "
    u"fallbackFont09 = ? WHERE keyFont = ? ;";
// ReadEntry takes these 29 columns by position; a column moved here has to move there too.
constexpr char16_t kSelect[] =
    u"SELECT validFrom00, validTo00, validFrom01, validTo01, fallbackFont01, validFrom02, validTo02, "
    u"fallbackFont02, validFrom03, validTo03, fallbackFont03, validFrom04, validTo04, fallbackFont04, "
    u"validFrom05, validTo05, fallbackFont05, validFrom06, validTo06, fallbackFont06, validFrom07, "
    u"validTo07, "
    u"fallbackFont07, validFrom08, validTo08, fallbackFont08, validFrom09, validTo09, fallbackFont09 FROM "
    u"fontFallbackTable WHERE keyFont = ?";
constexpr char16_t kDelete[] = u"DELETE FROM fontFallbackTable WHERE keyFont = ? ;";

std::u16string Number(const char16_t* text, int n) {
    return text + platform::ToU16(n);
}

void Report(platform::WindowHandle owner, std::u16string_view text, int place, int code) {
    settings::ShowErrorBox(owner, text, place, code);
}

// The length goes in as bytes, so the view needs no terminator. SQLITE_TRANSIENT makes SQLite copy
// the text, which may therefore be gone before the step.
int BindText(sqlite3_stmt* statement, int index, std::u16string_view text) {
    return sqlite3_bind_text16(statement, index, text.data(),
                               static_cast<int>(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
}

// Closes the statement and the connection (an open transaction rolls back) and releases the mutex.
void Finish(FontFallbackStore& store, bool locked) {
    // The statement goes first: sqlite3_close refuses a connection that still has an unfinalized
    // statement and would leave the file open.
    if (store.statement) sqlite3_finalize(store.statement);
    store.statement = nullptr;
    if (store.database) sqlite3_close(store.database);
    store.database = nullptr;
    // `locked` is false where the mutex is not held: when the store is destroyed and after a
    // failed wait.
    if (locked && store.mutex) store.mutex->Release();
}

// Shows the failing step's box and ends the operation; returns its code.
int Fail(FontFallbackStore& store, platform::WindowHandle owner, std::u16string_view text, int place,
         int code) {
    Report(owner, text, place, code);
    // Releases the mutex too, so Fail may be used only after a successful open.
    Finish(store, true);
    return code;
}

// The statement lands in the store, where Finish finds it after a failure. An earlier one must be
// finalized before this call, or its pointer is overwritten and lost.
int Prepare(FontFallbackStore& store, const char16_t* sql) {
    return sqlite3_prepare16(store.database, sql, -1, &store.statement, nullptr);
}

// Finalize that reports its code: after a failed step it is the statement's own error.
int FinalizeStatement(FontFallbackStore& store) {
    int rc = sqlite3_finalize(store.statement);
    // Cleared so that a later Finish does not finalize the same statement twice.
    store.statement = nullptr;
    return rc;
}

// The key as stored: at most 31 units (face names fit 32 with the terminator).
std::u16string_view KeyOf(std::u16string_view face) {
    // Save, count, load and delete cut the key alike, so a name of 40 units is stored and found
    // again under its first 31.
    return face.substr(0, std::min<size_t>(face.size(), settings::kFaceNameCapacity - 1));
}

// Binds the 29 values from parameter `first` on and stops at the first failure. The index moves on
// with every attempt, so index - 1 is the parameter tried last: with `first` 2, a failure on
// validFrom00 leaves index 3 and reports 2.
int BindEntry(sqlite3_stmt* statement, const FontFallbackEntry& entry, int first, int* failedIndex) {
    int index = first;
    auto bindInt = [&](int32_t value) { return sqlite3_bind_int(statement, index++, value); };
    int rc = bindInt(entry.validFrom00);
    if (rc == SQLITE_OK) rc = bindInt(entry.validTo00);
    for (int k = 0; k < settings::kFallbackFaceCount && rc == SQLITE_OK; ++k) {
        rc = bindInt(entry.slots[k].validFrom);
        if (rc == SQLITE_OK) rc = bindInt(entry.slots[k].validTo);
        if (rc == SQLITE_OK)
            rc = BindText(statement, index++, platform::FixedView(entry.slots[k].fallbackFont));
    }
    *failedIndex = index - 1;
    return rc;
}

// Reads the current row in the column order of kSelect. A NULL number comes back as 0 and a NULL
// face becomes an empty string.
void ReadEntry(sqlite3_stmt* statement, FontFallbackEntry& entry) {
    int column = 0;
    entry.validFrom00 = sqlite3_column_int(statement, column++);
    entry.validTo00 = sqlite3_column_int(statement, column++);
    for (auto& slot : entry.slots) {
        slot.validFrom = sqlite3_column_int(statement, column++);
        slot.validTo = sqlite3_column_int(statement, column++);
        // The text is fetched before its size: this call converts the value to UTF-16, and the
        // byte count asked for next then belongs to that text. The column advances only with the
        // second call.
        const void* text = sqlite3_column_text16(statement, column);
        size_t units = static_cast<size_t>(sqlite3_column_bytes16(statement, column++)) / sizeof(char16_t);
        // Faces longer than the buffer are cut to 31 characters.
        platform::CopyToFixed(slot.fallbackFont,
                              text ? std::u16string_view(static_cast<const char16_t*>(text), units) : u"");
    }
}

// BEGIN, then the statement prepared, reset and its bindings cleared; places: begin, then prepare, reset
// and clear_bindings from `preparePlace` on. On failure the box is shown and the store finished.
int BeginWrite(FontFallbackStore& store, platform::WindowHandle owner, const char16_t* sql, int beginPlace,
               int preparePlace) {
    int rc = sqlite3_exec(store.database, "BEGIN;", nullptr, nullptr, nullptr);
    // Fail has already closed the connection and released the mutex, so a caller seeing an error
    // just returns it.
    if (rc != SQLITE_OK) return Fail(store, owner, u"SQLite3 begin error", beginPlace, rc);
    rc = Prepare(store, sql);
    if (rc != SQLITE_OK) return Fail(store, owner, u"SQLite3 prepare error", preparePlace, rc);
    rc = sqlite3_reset(store.statement);
    if (rc != SQLITE_OK) return Fail(store, owner, u"SQLite3 reset error", preparePlace + 1, rc);
    rc = sqlite3_clear_bindings(store.statement);
    if (rc != SQLITE_OK) return Fail(store, owner, u"SQLite3 clear_bindings error", preparePlace + 2, rc);
    return SQLITE_OK;
}

// Step, COMMIT and finalize (places stepPlace, + 1, + 2), then the store finished either way. The legacy
// prepare reports a failing statement as the generic error at the step; its finalize tells what it was.
int CompleteWrite(FontFallbackStore& store, platform::WindowHandle owner, int stepPlace) {
    int rc = sqlite3_step(store.statement);
    // SQLITE_ERROR is let through on purpose: a failed statement has changed nothing, the commit
    // then has nothing to keep, and the finalize below returns the real cause. Other codes, such
    // as a busy database, are reported here and skip the commit.
    if (rc != SQLITE_DONE && rc != SQLITE_ERROR) {
        Report(owner, u"SQLite3 step error", stepPlace, rc);
    } else if ((rc = sqlite3_exec(store.database, "COMMIT;", nullptr, nullptr, nullptr)) != SQLITE_OK) {
        Report(owner, u"SQLite3 commit error", stepPlace + 1, rc);
    } else if ((rc = FinalizeStatement(store)) != SQLITE_OK) {
        Report(owner, u"SQLite3 finalize error", stepPlace + 2, rc);
    }
    // After a failed step or commit the transaction may still be open; closing the connection
    // rolls it back. On success `rc` is the finalize result, 0, and no longer SQLITE_DONE.
    Finish(store, true);
    return rc;
}

} // namespace

void CreateFontFallbackStore(FontFallbackStore& store) {
    // Just the mutex is opened here; the database is opened anew by each operation.
    store.mutex = platform::NamedMutex::Open(kFontFallbackMutexName);
    store.database = nullptr;
    store.statement = nullptr;
}

void DestroyFontFallbackStore(FontFallbackStore& store) {
    // No operation is running at this point, so the mutex is dropped without a release.
    Finish(store, false);
    store.mutex.reset();
}

int OpenFontFallbackDatabase(FontFallbackStore& store, platform::WindowHandle owner,
                             std::u16string_view path) {
    // Tries again when the mutex could not be opened at creation. If it is still missing, the wait
    // below counts as failed.
    if (!store.mutex) store.mutex = platform::NamedMutex::Open(kFontFallbackMutexName);
    platform::WaitResult waited = store.mutex ? store.mutex->Wait() : platform::WaitResult::kFailed;
    // An abandoned mutex also belongs to the waiter: its last owner ended without releasing it,
    // and the work goes on as after a normal wait.
    if (waited != platform::WaitResult::kSignaled && waited != platform::WaitResult::kAbandoned) {
        Report(owner, u"ミューテックスオープンエラー", 13001, static_cast<int>(platform::GetLastError()));
        // The one failure after which the mutex is not held. It has its own code so that the
        // caller knows not to release it.
        return kMutexFailure;
    }
    // sqlite3_open16 needs a terminated string, which a view does not promise.
    std::u16string file(path);
    // SQLite usually hands out a connection even when opening fails, so the caller has to close it
    // in that case too.
    int rc = sqlite3_open16(file.c_str(), &store.database);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_exec(store.database, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Report(owner, static_cast<const char16_t*>(sqlite3_errmsg16(store.database)), 13002, rc);
    return rc;
}

namespace {

// OpenFontFallbackDatabase that closes and releases again when it fails.
int OpenOrFinish(FontFallbackStore& store, platform::WindowHandle owner, std::u16string_view path) {
    int rc = OpenFontFallbackDatabase(store, owner, path);
    // Any code but kMutexFailure means that the wait succeeded, so the mutex has to be released.
    if (rc != SQLITE_OK) Finish(store, rc != kMutexFailure);
    return rc;
}

} // namespace

// Runs inside another operation: it finalizes its own statement but leaves the connection open and
// the mutex held, on failure as well.
int CountFontFallbackEntries(FontFallbackStore& store, platform::WindowHandle owner,
                             std::u16string_view keyFont, int& count) {
    count = 0;
    int rc = Prepare(store, kCount);
    if (rc != SQLITE_OK) {
        Report(owner, u"SQLite3 prepare error", 13003, rc);
        return rc;
    }
    rc = BindText(store.statement, 1, KeyOf(keyFont));
    if (rc != SQLITE_OK) {
        Report(owner, u"SQLite3 bind error", 13004, rc);
        FinalizeStatement(store);
        return rc;
    }
    // An error ends this loop just as the last row does; the finalize below tells the two apart.
    while (sqlite3_step(store.statement) == SQLITE_ROW)
        ++count;
    rc = FinalizeStatement(store);
    if (rc != SQLITE_OK) Report(owner, u"SQLite3 finalize error", 13005, rc);
    return rc;
}

int SaveFontFallbackEntry(FontFallbackStore& store, platform::WindowHandle owner, std::u16string_view path,
                          std::u16string_view keyFont, const FontFallbackEntry& entry, int& count) {
    count = 0;
    int rc = OpenOrFinish(store, owner, path);
    if (rc != SQLITE_OK) return rc;
    // The lookup and the write happen under one hold of the mutex, so no other process using it
    // can add or delete the row in between.
    rc = CountFontFallbackEntries(store, owner, keyFont, count);
    if (rc != SQLITE_OK) {
        // The box was shown by the count, so this only cleans up.
        Finish(store, true);
        return rc;
    }
    // The update binds the key last, the insert first; each has its own run of place numbers.
    const bool update = count != 0;
    // The base is the place of the prepare; reset and clear_bindings take the next two, and
    // parameter n fails at base + 2 + n. An update thus uses 13010 to 13039 for its binds and an
    // insert 13043 to 13072, just below the step's 13073.
    const int base = update ? 13007 : 13040;
    rc = BeginWrite(store, owner, update ? kUpdate : kInsert, 13006, base);
    if (rc != SQLITE_OK) return rc;
    int keyIndex = update ? 30 : 1;
    rc = BindText(store.statement, keyIndex, KeyOf(keyFont));
    if (rc != SQLITE_OK)
        return Fail(store, owner, Number(u"SQLite3 bind error ", keyIndex), base + 2 + keyIndex, rc);
    int failed = 0;
    rc = BindEntry(store.statement, entry, update ? 1 : 2, &failed);
    if (rc != SQLITE_OK)
        return Fail(store, owner, Number(u"SQLite3 bind error ", failed), base + 2 + failed, rc);
    return CompleteWrite(store, owner, 13073);
}

int LoadFontFallbackEntry(FontFallbackStore& store, platform::WindowHandle owner, std::u16string_view path,
                          std::u16string_view keyFace, FontFallbackEntry& entry, int& rows) {
    rows = 0;
    // The view is this function's own copy, so the caller's name keeps its '@'.
    if (!keyFace.empty() && keyFace.front() == u'@') keyFace.remove_prefix(1);
    int rc = OpenOrFinish(store, owner, path);
    if (rc != SQLITE_OK) return rc;
    rc = Prepare(store, kSelect);
    if (rc != SQLITE_OK) return Fail(store, owner, u"SQLite3 prepare error", 13076, rc);
    rc = BindText(store.statement, 1, KeyOf(keyFace));
    if (rc != SQLITE_OK) return Fail(store, owner, u"SQLite3 bind error", 13077, rc);
    // With no matching row the loop body never runs: `entry` keeps the caller's values, `rows`
    // stays 0 and the result is still success.
    while (sqlite3_step(store.statement) == SQLITE_ROW) {
        ReadEntry(store.statement, entry);
        ++rows;
    }
    rc = FinalizeStatement(store);
    if (rc != SQLITE_OK) Report(owner, u"SQLite3 finalize error", 13078, rc);
    // Needed after a good finalize and a failed one alike, since FinalizeStatement touches neither
    // the connection nor the mutex.
    Finish(store, true);
    return rc;
}

int DeleteFontFallbackEntry(FontFallbackStore& store, platform::WindowHandle owner, std::u16string_view path,
                            std::u16string_view keyFont) {
    int rc = OpenOrFinish(store, owner, path);
    if (rc != SQLITE_OK) return rc;
    rc = BeginWrite(store, owner, kDelete, 13079, 13080);
    if (rc != SQLITE_OK) return rc;
    // Place 13083 follows the prepare, reset and clear_bindings at 13080 to 13082.
    rc = BindText(store.statement, 1, KeyOf(keyFont));
    if (rc != SQLITE_OK) return Fail(store, owner, u"SQLite3 bind error 1", 13083, rc);
    // A DELETE that matches no row also steps to SQLITE_DONE, so a missing key is a success.
    return CompleteWrite(store, owner, 13084);
}

int LoadFontFallbackEntryForSettings(void* store, platform::WindowHandle owner, std::u16string_view path,
                                     std::u16string_view keyFace, FontFallbackEntry& entry, int& rows) {
    rows = 0;
    // Without a store there is nothing to lock or open; the caller gets an error code, 0 rows and
    // no box.
    if (!store) return SQLITE_MISUSE;
    return LoadFontFallbackEntry(*static_cast<FontFallbackStore*>(store), owner, path, keyFace, entry, rows);
}

} // namespace databases
