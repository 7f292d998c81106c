// The favourites: "Favorite.db" beside the program (favoriteTable, favoriteSubTable with the link entries
// of a favourite, groupTable) and the per-window FavoritesManager, which follows the shown document and
// carries the state of the favourites window and its group dialogs.
//
// The main window's operations (group 1's insertion, the link refresh, the position stores) run between
// OpenFavoritesDatabase, which takes "REKTAVIEWER_FAVT_MUTEX", and CloseFavoritesDatabase. The
// synchronisation with the shown document and the windows' own statements open the file without the
// mutex and rely on SQLite's locking (every connection waits up to kBusyWaitMs for a busy file).
// Failures show the warning box "%s Place=%d LastCode=%d" and end the operation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/handles.h"
#include "databases/tool_window_support.h"
#include "platform/ipc/named_mutex.h"

struct sqlite3;
struct sqlite3_stmt;

namespace settings {
struct AppSettings;
}
namespace text {
struct DocumentFile;
struct TextStore;
} // namespace text

namespace databases {

inline constexpr char16_t kFavoritesMutexName[] = u"REKTAVIEWER_FAVT_MUTEX";
inline constexpr int kMaxFavoriteGroups = 1000;
inline constexpr int kFavoriteColumns = 7, kFavoriteLinkColumns = 4;
inline constexpr int32_t kUnplacedDialog = -9999;

// Messages between the favourites window and the main window.
inline constexpr uint32_t kShowCurrentFavoriteMessage = 32841;
inline constexpr uint32_t kReloadFavoriteGroupsMessage = 32842;
inline constexpr uint32_t kRefreshFavoriteListMessage = 32843;
inline constexpr uint32_t kSelectFavoriteItemMessage = 32844;
inline constexpr uint32_t kRefreshLinkListMessage = 32845;
inline constexpr uint32_t kUpdateFavoritePercentMessage = 32846;
inline constexpr uint32_t kSaveFavoriteGroupStateMessage = 32847;
inline constexpr uint32_t kRefreshFavoriteLinksMessage = 32869;
inline constexpr uint32_t kSelectLinkItemMessage = 32870;
inline constexpr uint32_t kOpenFavoriteMessage = 32871;
inline constexpr uint32_t kSetFavoriteDefaultButtonMessage = 32872;
inline constexpr uint32_t kUpdateFavoritePositionMessage = 32873;
inline constexpr uint32_t kSaveFavoriteGeometryMessage = 32874;
inline constexpr uint32_t kSaveFavoriteColumnsMessage = 32875;
inline constexpr uint32_t kFavoriteShownChangedMessage = 32876;
inline constexpr uint32_t kFavoriteWindowClosedMessage = 32877;

struct FavoritesManager {
    std::unique_ptr<platform::NamedMutex> mutex;
    bool locked = false;
    platform::WindowHandle dialog = 0;
    sqlite3* database = nullptr;
    sqlite3_stmt* statement = nullptr;
    sqlite3_stmt* lookupStatement = nullptr;
    platform::WindowHandle favoriteList = 0, linkList = 0, groupEditList = 0;
    double columnScale[2] = {1.0, 1.0};
    platform::WindowHandle groupLabelEdit = 0, mainWindow = 0;
    // Texts hold at most 511 units.
    std::u16string rootPath, path, openPath, title, author;
    int32_t siteCode = -1, charSelect = 0;
    int32_t buffSize = 0, buffPositionA = 0, buffPositionB = 0;
    std::u16string databasePath;
    std::vector<int32_t> groupIds;
    std::vector<std::u16string> groupNames;
    int32_t registerGroupId = 1, displayGroupId = 0, displayOrder = 0;
    bool isFavorite = false, isLinkEntry = false;
    int32_t favoriteRow = -1, linkRow = -1, browsedRow = -1, clickedRow = -1, clickedLinkRow = -1;
    std::u16string browsedPath, browsedOpenPath, browsedTitle, browsedAuthor;
    int32_t browsedGroupId = 1;
    bool browsing = false, linkRowClicked = false, openedFromLinkList = false;
    int32_t deleteGroupId = 0, generation = 0;
    std::u16string requestPath, requestOpenPath;
    int16_t windowNumber = 0;
    bool singleWindow = true;
    int32_t referCount = 0;
    std::u16string programPath;
    std::vector<std::u16string> requestFiles; // at most 50
    int32_t dialogPosX = kUnplacedDialog, dialogPosY = kUnplacedDialog, dialogGrowX = 0, dialogGrowY = 0;
    std::array<int32_t, kFavoriteColumns> favoriteColumnDeltas{};
    std::array<int32_t, kFavoriteLinkColumns> linkColumnDeltas{};
    settings::AppSettings* appSettings = nullptr;
    text::DocumentFile* document = nullptr;
    text::TextStore* textStore = nullptr;

    // The favourites window's own state: sort directions, its size, place and pending click.
    std::array<bool, kFavoriteColumns> favoriteSortFlags{};
    std::array<bool, kFavoriteLinkColumns> linkSortFlags{};
    ToolWindowFrame frame;
};

// The percentage shown for a reading position: "100%" when the smaller of size and end is -1, "0%" when
// the smaller of size and top is 0, else the last two digits of end × 100 / size (64-bit) and "%".
std::u16string FavoritePercentText(int32_t size, int32_t top, int32_t end);
// The same for the shown document after a page change: the end alone decides "100%", the top "0%".
std::u16string FavoriteViewPercentText(int32_t size, int32_t top, int32_t end);
// The number a percentage text sorts by: 0 for "0%", 100 for "100%", else its first two digits.
int32_t FavoritePercentValue(std::u16string_view text);
// keyCount of a store: -1 when the document has a site code other than 0 and its end is in view.
int32_t FavoriteKeyCount(int32_t siteCode, int32_t end, int32_t referCount);
// The position of the end of a text store (0 when it has no block).
int32_t TextStoreEndPosition(const text::TextStore* store);

void CreateFavoritesManager(FavoritesManager& m);
// Destroys the window and closes the mutex handle.
void DestroyFavoritesManager(FavoritesManager& m);

// Takes the mutex (by name, without a time limit), opens the file and creates the tables. 0 with the
// mutex held and the file open; 9999 when the mutex cannot be opened; else the code, with nothing
// left open or held.
int OpenFavoritesDatabase(FavoritesManager& m, platform::WindowHandle owner, std::u16string_view path);
int CloseFavoritesDatabase(FavoritesManager& m);
// Inserts group 1 "デフォルト" unless it exists.
int EnsureDefaultFavoriteGroup(FavoritesManager& m, platform::WindowHandle owner);

// Follows the shown document after a layout: its positions, paths, title and author (selector -3 keeps
// them, -2 no author, -1 the document's own, >= 0 that candidate line), whether it is a favourite or a
// link entry of one; then tells the window (when it exists) to show it.
void SyncFavoritesWithDocument(FavoritesManager& m, platform::WindowHandle mainWindow, int32_t top, int32_t end,
                               int32_t authorSelector, const std::vector<std::u16string>& candidates);
// The stores of the reading position (need an open database).
int UpdateFavoriteProgress(FavoritesManager& m, platform::WindowHandle owner);
int UpdateFavoriteLinkPosition(FavoritesManager& m, platform::WindowHandle owner);
// The path a document is known by among the favourites: a text of the archive work folder by its
// usual path (without the folder's suffix), any other path as it is.
std::u16string FavoriteDocumentPath(std::u16string_view documentPath);

// One link of kind 1 found in the laid-out document, with the page it was found on.
struct FavoriteLinkRecord {
    std::u16string target;
    std::u16string text;
    int32_t page = 0;
};
// Rebuilds the link entries of the manager's path from the links found (needs an open database):
// each link takes the position its target had in the previous generation (1, 0, 0 when none), the
// entries of earlier generations go, all in one transaction. A failing link skips the rest of its page.
void StoreFavoriteLinks(FavoritesManager& m, platform::WindowHandle owner,
                        const std::vector<FavoriteLinkRecord>& links);

} // namespace databases
