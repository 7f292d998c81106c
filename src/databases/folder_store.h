// The serial-file folders: "Folder.db" beside the program (folderTable, one row per registered folder;
// folderSubTable, one row per text of it in serial order with its title, encoding and reading position;
// groupTable) and the per-window FolderManager, which follows the shown document.
//
// The main window's operations (group 1's insertion, the position store, the history trimming's lookup)
// run between OpenFolderDatabase, which takes "REKTAVIEWER_FOLD_MUTEX", and CloseFolderDatabase; the
// synchronisation with the shown document opens the file without the mutex (every connection waits up
// to kBusyWaitMs for a busy file). Failures show "%s Place=%d LastCode=%d" and end the operation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "databases/tool_window_support.h"
#include "platform/base/handles.h"
#include "platform/ipc/named_mutex.h"
#include "text/text_store.h"
#include "text/title_reader.h"

struct sqlite3;
struct sqlite3_stmt;

namespace settings {
struct AppSettings;
}
namespace text {
struct DocumentFile;
}

namespace databases {

inline constexpr char16_t kFoldersMutexName[] = u"REKTAVIEWER_FOLD_MUTEX";

// Messages of the folders window.
inline constexpr uint32_t kShowCurrentFolderMessage = 32885;
inline constexpr uint32_t kRefreshFolderListMessage = 32886;
inline constexpr uint32_t kSelectFolderItemMessage = 32887;
inline constexpr uint32_t kRefreshFileListMessage = 32888;
inline constexpr uint32_t kUpdateReadPercentMessage = 32889;
inline constexpr uint32_t kSelectFileItemMessage = 32891;
inline constexpr uint32_t kSetFolderDefaultButtonMessage = 32893;
inline constexpr uint32_t kUpdateFolderPositionMessage = 32894;
inline constexpr uint32_t kOpenFolderFileAtMessage = 32899;
inline constexpr uint32_t kReloadFolderGroupsMessage = 32903;
// Messages of the main window the folders window sends.
inline constexpr uint32_t kSaveFolderGroupStateMessage = 32890;
inline constexpr uint32_t kOpenSerialFileMessage = 32892;
inline constexpr uint32_t kSaveFolderGeometryMessage = 32895;
inline constexpr uint32_t kSaveFolderColumnsMessage = 32896;
inline constexpr uint32_t kFoldersWindowShownMessage = 32897;
inline constexpr uint32_t kFolderWindowClosedMessage = 32898;

inline constexpr int kFolderListColumns = 4, kFolderFileColumns = 5;
inline constexpr int kMaxFolderGroups = 1000;

struct FolderManager {
    std::unique_ptr<platform::NamedMutex> foldMutex;
    bool locked = false;
    platform::WindowHandle dialog = 0;
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_stmt* lookupStmt = nullptr;
    platform::WindowHandle folderList = 0, fileList = 0, groupList = 0;
    double scale[2] = {1.0, 1.0};
    platform::WindowHandle groupLabelEdit = 0, mainWindow = 0;
    std::u16string folder, fileName, title, author; // at most 511 units each
    int32_t charSelect = 0;
    int32_t buffSize = 0, buffPositionA = 0, buffPositionB = 0;
    std::u16string databasePath;
    std::vector<int32_t> groupIds;
    std::vector<std::u16string> groupNames;
    int32_t registrationGroupId = 1, displayGroupId = 0, displayOrder = 0;
    bool folderFound = false, fileFound = false;
    int32_t folderItem = -1, fileItem = -1, fileCount = 0, browsedFileCount = 0;
    int32_t browsedItem = -1, clickedFolderItem = -1, clickedFileItem = -1;
    std::u16string browsedFolder, browsedTitle, browsedAuthor;
    int32_t browsedGroupId = 1;
    bool browsing = false, fileClicked = false, openedFromDialog = false;
    int32_t groupToDelete = 0, updateCount = 0;
    std::u16string handOverPath, handOverFile;
    int16_t windowNumber = 0;
    bool singleWindow = true;
    std::u16string programPath;
    std::array<int32_t, 13> geometry{-9999, -9999};
    settings::AppSettings* appSettings = nullptr;
    text::DocumentFile* documentFile = nullptr;
    std::unique_ptr<text::TitleReader> titleReader;
    std::unique_ptr<text::TextStore> titleStore;

    // The window's own state: the whole serial number of each file row (what column 0 orders by), the
    // sort directions, its size, place and pending click, and the registration in progress (the window
    // then ignores its own input while the title reader pumps messages).
    std::vector<int32_t> fileNumbers;
    std::array<bool, kFolderListColumns> folderSortFlags{};
    std::array<bool, kFolderFileColumns> fileSortFlags{};
    ToolWindowFrame frame;
    bool registering = false;
};

void CreateFolderManager(FolderManager& m);
void DestroyFolderManager(FolderManager& m);

// Takes the mutex, opens the file, creates the tables and gives an older folderTable its groupId column
// (every folder in group 1). 0 with the mutex held; 9999 when the mutex cannot be opened; else the code,
// with nothing left open or held.
int OpenFolderDatabase(FolderManager& m, platform::WindowHandle owner, std::u16string_view path);
int CloseFolderDatabase(FolderManager& m);
int EnsureDefaultFolderGroup(FolderManager& m, platform::WindowHandle owner);

// Follows the shown document after a layout (its end, top and below positions): its folder and file name,
// whether the folder is registered and the file one of its texts; then tells the window (when there is one).
void SyncFoldersWithDocument(FolderManager& m, platform::WindowHandle owner, int32_t documentEnd, int32_t top,
                             int32_t below);
// Stores the shown file's positions (needs an open database).
int UpdateFolderFilePosition(FolderManager& m, platform::WindowHandle owner);
// The history trim's lookup: lookupStmt prepared with kRegisteredFileQuery; found when the path's folder and
// name are a row of folderSubTable.
inline constexpr char16_t kRegisteredFileQuery[] =
    u"SELECT updateCount FROM folderSubTable WHERE rootPath = ? AND path = ? ;";
int IsFileInRegisteredFolder(FolderManager& m, platform::WindowHandle owner, std::u16string_view path, bool& found);

} // namespace databases
