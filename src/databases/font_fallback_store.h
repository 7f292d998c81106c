// The font-fallback database "FontFallback.db" (table fontFallbackTable, one row per key face), shared by
// every viewer process under "REKTAVIEWER_FFNT_MUTEX". Each operation takes the mutex, opens the file,
// works and closes it again; results are SQLite result codes (0 success, 9999 when the mutex cannot be
// had), and each failing step has shown its own warning box.
#pragma once

#include <memory>
#include <string_view>

#include "platform/base/handles.h"
#include "platform/ipc/named_mutex.h"
#include "settings/font_fallback.h"

struct sqlite3;
struct sqlite3_stmt;

namespace databases {

inline constexpr char16_t kFontFallbackMutexName[] = u"REKTAVIEWER_FFNT_MUTEX";
inline constexpr int kMutexFailure = 9999;

using settings::FontFallbackEntry;

// One per viewer window: the mutex, and the connection and statement while an operation runs.
struct FontFallbackStore {
    std::unique_ptr<platform::NamedMutex> mutex;
    sqlite3* database = nullptr;
    sqlite3_stmt* statement = nullptr;
};

void CreateFontFallbackStore(FontFallbackStore& store);
void DestroyFontFallbackStore(FontFallbackStore& store);

// Takes the mutex, opens the database and creates the table when missing. Leaves closing the connection
// and releasing the mutex to the caller, also on failure.
int OpenFontFallbackDatabase(FontFallbackStore& store, platform::WindowHandle owner,
                             std::u16string_view path);
// Needs an open database: the number of rows of keyFont (0 or 1).
int CountFontFallbackEntries(FontFallbackStore& store, platform::WindowHandle owner,
                             std::u16string_view keyFont, int& count);
// Inserts the row, or updates it when one exists; `count` gets the number of rows found before.
int SaveFontFallbackEntry(FontFallbackStore& store, platform::WindowHandle owner, std::u16string_view path,
                          std::u16string_view keyFont, const FontFallbackEntry& entry, int& count);
// Reads the row of keyFace, one leading '@' (vertical face) dropped; `entry` is written only when a row
// exists, `rows` is the number read.
int LoadFontFallbackEntry(FontFallbackStore& store, platform::WindowHandle owner, std::u16string_view path,
                          std::u16string_view keyFace, FontFallbackEntry& entry, int& rows);
// Deletes the row of keyFont (none is fine).
int DeleteFontFallbackEntry(FontFallbackStore& store, platform::WindowHandle owner, std::u16string_view path,
                            std::u16string_view keyFont);

// The loader the settings' fallback tables call (AppSettings::fontFallbackStore is a FontFallbackStore*).
int LoadFontFallbackEntryForSettings(void* store, platform::WindowHandle owner, std::u16string_view path,
                                     std::u16string_view keyFace, FontFallbackEntry& entry, int& rows);

} // namespace databases
