// The access history: one SQLite file beside the viewer (AppSettings::historyDbPath) with logTable (per
// document the open time, the whole WindowSettings image, reading position, ten bookmarks, a count)
// and bkDescTable (the ten bookmark descriptions). Every process serialises on
// "REKTAVIEWER_SQL3_MUTEX": OpenHistoryDatabase takes it and CloseHistoryDatabase releases it, so a
// window's save (entry, then descriptions) is never seen half done by another process.
//
// This layer sees no page view: the main window hands the state to store in a HistoryEntry and takes the
// loaded state back in a HistoryLoad. Results are SQLite result codes (0 success, 9999 when the mutex
// cannot be opened); each failing step has shown its warning box ("%s Place=%d LastCode=%d").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/handles.h"
#include "platform/base/system_time.h"
#include "platform/ipc/named_mutex.h"
#include "settings/window_settings.h"

struct sqlite3;
struct sqlite3_stmt;

namespace settings {
struct AppSettings;
}
namespace text {
struct DocumentFile;
}

namespace databases {

inline constexpr char16_t kHistoryMutexName[] = u"REKTAVIEWER_SQL3_MUTEX";
inline constexpr int kHistoryBookmarks = 10;
inline constexpr int kHistoryDescriptionCapacity = 32; // 31 units and the terminator
inline constexpr int kRecentFileCount = 10;
inline constexpr size_t kHistoryKeyCapacity = 512;

using HistoryDescription = std::array<char16_t, kHistoryDescriptionCapacity>;

// One per viewer window. The connection and statements exist only while an operation runs.
struct HistoryStore {
    std::unique_ptr<platform::NamedMutex> mutex;     // kept from CreateHistoryStore on
    std::unique_ptr<platform::NamedMutex> operation; // opened by name for one open/close bracket
    bool locked = false;
    sqlite3* database = nullptr;
    sqlite3_stmt* statement = nullptr;
    sqlite3_stmt* deleteLog = nullptr;         // only while trimming
    sqlite3_stmt* deleteDescription = nullptr; // only while trimming
};

// What a save writes for the current document.
struct HistoryEntry {
    std::u16string key; // MakeHistoryKey of the window's document path
    platform::SystemTime openTime{};
    settings::WindowSettings settings{};
    std::u16string openPath;
    std::u16string title;
    int16_t charSelect = 0;
    int32_t pageNumber = 1; // shown page number, at least 1
    int32_t buffPosition = 0;
    std::array<int32_t, kHistoryBookmarks> bookmarks{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::array<HistoryDescription, kHistoryBookmarks> descriptions{};
};

// What a load gives back besides the restored settings.
struct HistoryLoad {
    int rowCount = 0;
    int32_t buffPosition = 0;
    int16_t charSelect = 0;
    std::array<int32_t, kHistoryBookmarks> bookmarks{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::array<HistoryDescription, kHistoryBookmarks> descriptions{};
};

// One item of the recent-files menu; an entry with an empty path ends the table.
struct RecentFileEntry {
    std::u16string menuText; // "&" + index digit + " " + title
    std::u16string path;
    std::u16string openPath;
    int16_t charSelect = 0;
    int32_t pageNumber = 0;
    int32_t buffPosition = 0;
};
using RecentFileTable = std::array<RecentFileEntry, kRecentFileCount>;

// --- Deriving what is stored ---

// The key: the document path cut to 511 units; an address loses its fragment.
std::u16string MakeHistoryKey(std::u16string_view documentPath);
// Addresses, HTML and EPUB files open from the key itself; other files from the extra path (the archive
// a text came from) when there is one, else from the file that was read.
std::u16string MakeHistoryOpenPath(std::u16string_view key, std::u16string_view extraPath,
                                   std::u16string_view readPath);
// With Aozora and Title on: the document's own title (not for the clipboard), else the heading title;
// otherwise, or when both are empty, the file name.
std::u16string MakeHistoryTitle(const settings::WindowSettings& ws, bool clipboard,
                                std::u16string_view ownTitle, std::u16string_view headingTitle,
                                std::u16string_view fileName);
// The page number stored: the current page (1 = first page, covers included) less the covers, at least 1.
int32_t HistoryPageNumber(int32_t currentPage, int32_t coverPages);
// The whole entry of the window's document from its context and document file; bookmarks are left free
// for the caller to fill from its page view.
HistoryEntry MakeHistoryEntry(const settings::AppSettings& app, const text::DocumentFile& doc,
                              int32_t currentPage, int32_t coverPages, int32_t topPosition);
// False for the documents that are never saved: the scrapbook window, no path, the clipboard ("*C...").
bool IsHistoryDocument(const settings::AppSettings& app);

// Copies the stored fields of a WindowSettings image into `target` (older stamps get the defaults of
// what they lacked). An image shorter than the block leaves `target` untouched and gives false; every
// text copied is terminated inside its field.
bool RestoreHistorySettings(settings::WindowSettings& target, const void* image, size_t size);

// --- The store ---

void CreateHistoryStore(HistoryStore& store);
void DestroyHistoryStore(HistoryStore& store);

// Opens the mutex by name and waits for it without limit, opens the file and creates both tables when
// missing. On failure too, the caller ends with CloseHistoryDatabase.
int OpenHistoryDatabase(HistoryStore& store, platform::WindowHandle owner, std::u16string_view path);
// Closes the connection (an open transaction rolls back) and releases the mutex.
int CloseHistoryDatabase(HistoryStore& store);

// The following need an open database.
int FindHistoryEntry(HistoryStore& store, platform::WindowHandle owner, std::u16string_view key,
                     int& rowCount, int& count);
int InsertHistoryEntry(HistoryStore& store, platform::WindowHandle owner, const HistoryEntry& entry);
int UpdateHistoryEntry(HistoryStore& store, platform::WindowHandle owner, const HistoryEntry& entry,
                       int storedCount);
// Restores the stored settings of `key` into `settings` and fills `loaded`; nothing changes without a row.
int LoadHistoryEntry(HistoryStore& store, platform::WindowHandle owner, std::u16string_view key,
                     settings::WindowSettings& settings, HistoryLoad& loaded);
int FindBookmarkDescriptions(HistoryStore& store, platform::WindowHandle owner, std::u16string_view key,
                             int& rowCount);
int InsertBookmarkDescriptions(HistoryStore& store, platform::WindowHandle owner, const HistoryEntry& entry);
int UpdateBookmarkDescriptions(HistoryStore& store, platform::WindowHandle owner, const HistoryEntry& entry);

// The whole save of the main window inside one open/close bracket: the entry inserted or updated, then
// the descriptions when `bookmarksChanged`.
int SaveHistoryEntry(HistoryStore& store, platform::WindowHandle owner, std::u16string_view path,
                     const HistoryEntry& entry, bool bookmarksChanged);
// The whole load inside one bracket.
int LoadHistoryDocument(HistoryStore& store, platform::WindowHandle owner, std::u16string_view path,
                        std::u16string_view key, settings::WindowSettings& settings, HistoryLoad& loaded);

// Opens, fills `table` with the newest entries whose file still exists (addresses always), closes.
// `table` is cleared first.
int LoadRecentFiles(HistoryStore& store, platform::WindowHandle owner, std::u16string_view path,
                    RecentFileTable& table);

// Says whether a history path must stay (a favourite, a file of a registered folder); non-zero ends the
// trim without committing.
using HistoryKeepCheck = std::function<int(std::u16string_view path, bool& keep)>;
// The check as the trim holds it: opened after the history mutex is taken (it takes the favourites and
// folder mutexes in this order) and closed before that mutex is released.
class HistoryKeepScope {
public:
    virtual ~HistoryKeepScope() = default;
    // Non-zero: the trim ends (what was opened is closed again by Close).
    virtual int Open() = 0;
    virtual int Keep(std::u16string_view path, bool& keep) = 0;
    virtual void Close() = 0;
};
// A scope that only asks `check` (nothing to open).
std::unique_ptr<HistoryKeepScope> MakeHistoryKeepScope(HistoryKeepCheck check);
// Keeps the newest `keepCount` entries and deletes the older ones from both tables. With
// `protectFavorites` the entries that `keep` marks stay and are not counted; without a check to ask,
// nothing is deleted then.
int TrimAccessHistory(HistoryStore& store, platform::WindowHandle owner, std::u16string_view path,
                      int32_t keepCount, bool protectFavorites, HistoryKeepScope* keep);

} // namespace databases
