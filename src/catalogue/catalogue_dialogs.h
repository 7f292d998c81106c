// The catalogue window's dialogs: the narrowing search 1078 with its kana keys, the category tree 1081,
// the navigation bar 1082 with the back and forward history of the shown queries, and the settings
// dialog 1080 on a copy of the window's settings. They talk to the main window only by messages.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue_context.h"
#include "catalogue/catalogue_list.h"
#include "platform/base/handles.h"

namespace catalogue {

// Messages between the dialogs and the main window.
inline constexpr uint32_t kNavigationUpdateOnMessage = 32830, kNavigationUpdateOffMessage = 32831,
                          kNavigationBackOnMessage = 32832, kNavigationBackOffMessage = 32833,
                          kNavigationForwardOnMessage = 32834, kNavigationForwardOffMessage = 32835,
                          kNavigationBarMovedMessage = 32836;
inline constexpr uint32_t kRunNarrowingQueryMessage = 32848, kShowNarrowingDialogMessage = 32852;
inline constexpr uint32_t kFolderSettingsChangedMessage = 32856;
inline constexpr uint32_t kCategoryQueryMessage = 32858, kCategoryDialogMovedMessage = 32859;
inline constexpr uint32_t kRunNewWorksQueryMessage = 32861, kRunAccessRankingQueryMessage = 32863;

// Expand operations recorded while an entry is current.
inline constexpr int16_t kExpandOneOpened = 1, kExpandOneClosed = 2, kExpandAllOpened = 3, kExpandAllClosed = 4;

struct CatalogueNavigationEntry {
    int16_t querySelect = 0, queryAuthorType = 0;
    uint8_t queryNewKana = 0;
    std::u16string queryString, categoryParm;
    int16_t categoryQuery = 0;
    int32_t authorId = -1;
    int32_t scrollY = 0;
    std::vector<std::pair<int16_t, int32_t>> actions; // (kind, author id) in order
};

struct CatalogueNavigationHistory {
    platform::WindowHandle bar = platform::kNoWindow;
    platform::WindowHandle mainWindow = platform::kNoWindow;
    std::vector<CatalogueNavigationEntry> entries;
    int current = -1; // index of the current entry, -1 none
};

// True when an entry was added (the same query as the current one, or as the next one, adds none).
bool PushCatalogueNavigationEntry(CatalogueNavigationHistory& history, const CatalogueQueryState& state,
                                  int32_t scrollY);
// Deletes the entry at index and every later one.
void DropCatalogueForwardEntries(CatalogueNavigationHistory& history, int index);
void UpdateCatalogueNavigationButtons(CatalogueNavigationHistory& history);
void AppendExpandAction(CatalogueNavigationHistory& history, int16_t kind, int32_t authorId);
void DestroyCatalogueNavigationHistory(CatalogueNavigationHistory& history);
// The entry's query into the state, and its expand operations replayed on the model's open authors.
void CopyEntryToQueryState(const CatalogueNavigationEntry& entry, CatalogueQueryState& state);
void ReplayExpandActions(const CatalogueNavigationEntry& entry, CatalogueListModel& model);

// Narrowing search 1078 on the window's query state.
struct NarrowingDialog {
    platform::WindowHandle dialog = platform::kNoWindow;
    CatalogueQueryState* state = nullptr;
};
// Resets the state, creates the dialog hidden; false when it could not be made.
bool CreateNarrowingDialog(NarrowingDialog& d, CatalogueQueryState& state, platform::WindowHandle main);
intptr_t NarrowingSearchDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Category tree 1081.
struct CategoryDialog {
    platform::WindowHandle dialog = platform::kNoWindow;
    platform::WindowHandle main = platform::kNoWindow;
    bool moving = false;
};
bool CreateCategoryDialog(CategoryDialog& d, platform::WindowHandle main);
intptr_t CategoryTreeDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// The label of a class, division or section node: "9 文学" for the classes with a name, the number alone
// for the others.
std::u16string CategoryLabel(int level, int index);

// Navigation bar 1082.
struct CatalogueNavigation {
    CatalogueNavigationHistory history;
};
bool CreateCatalogueNavigationBar(CatalogueNavigation& n, platform::WindowHandle main);
intptr_t CatalogueNavBarDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Settings dialog 1080 on `edited` (a copy of the window's settings); true when it ended with OK. The
// dialog's handle is given to `opened` while it runs (0 when it has ended).
bool RunCatalogueSettingsDialog(platform::WindowHandle owner, CatalogueSettings& edited,
                                platform::WindowHandle* opened);
intptr_t CatalogueSettingsDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);

} // namespace catalogue
