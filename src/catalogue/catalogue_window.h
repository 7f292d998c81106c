// The catalogue program's one main window (index or bookshelf): it owns every long-lived object of the
// process, lays the buttons and the style box out under the owner-drawn list, paints and scrolls the list,
// turns the mouse into list operations, opens (or first builds) the catalogue on its first WM_SIZE, runs
// the menu commands and the messages of its dialogs and of the other programs, and closes in order while
// a long operation or a modal dialog runs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "catalogue/catalogue_dialogs.h"
#include "catalogue/catalogue_update.h"
#include "databases/access_history.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/ui_types.h"
#include "settings/scale_context.h"

namespace catalogue {

namespace gfx = platform::gfx;

inline constexpr char16_t kCatalogueWindowClass[] = u"AOZORAVENDALORE";
inline constexpr intptr_t kCatalogueCreatedMark = 100;

// Private messages of the window.
inline constexpr uint32_t kWindowListChangedMessage = 32778, kWindowLeftMessage = 32779;
inline constexpr uint32_t kListVerticalScrollMessage = 32785, kListHorizontalScrollMessage = 32786;
inline constexpr uint32_t kStyleListChangedMessage = 32795, kRebuildRecentFilesMenuMessage = 32800;
inline constexpr uint32_t kKeyBindingsChangedMessage = 32811, kRefreshMenuKeyTextsMessage = 32812,
                          kRefreshRecentKeyTextsMessage = 32813;
inline constexpr uint32_t kUpdateFinishedMessage = 32862;

// Control ids.
inline constexpr int32_t kAuthorsButton = 100, kWorksButton = 101, kCheckAllButton = 102, kUncheckButton = 103,
                         kDownloadButton = 104, kDeleteButton = 105, kReadButton = 106, kStyleBox = 107;

// The four modeless dialogs the message loop passes through IsDialogMessage: [0] narrowing search 1078,
// [1] progress 1074, [2] category 1081, [3] navigation bar 1082.
using CatalogueDialogSlots = std::array<platform::WindowHandle, 4>;

struct CatalogueWindow {
    platform::WindowHandle window = platform::kNoWindow;
    CatalogueDialogSlots* slots = nullptr;
    std::unique_ptr<CatalogueWindowData> data;
    settings::ScaleContext scale;
    double dpiX = 96.0, dpiY = 96.0;
    gfx::HDC scaleDc = nullptr; // the ScaleContext's memory device context
    gfx::HDC listDc = nullptr;  // the list model's
    int32_t scroll[2] = {0, 0}; // horizontal, vertical positions
    int32_t vMax = 0, vPage = 0, hMax = 0, hPage = 0;
    bool vShownPainted = false, hShownPainted = false;
    int hoverKind = 2;
    platform::Point lastMouse{};
    gfx::HFONT controlFont = nullptr;
    platform::WindowHandle buttons[6] = {};
    platform::WindowHandle styleBox = platform::kNoWindow;
    platform::WindowHandle vBar = platform::kNoWindow, hBar = platform::kNoWindow; // "SCROLLBAR" controls
    platform::ui::WindowProc comboProc = nullptr;
    platform::ui::MenuHandle menuBar = 0, fileMenu = 0, searchMenu = 0, settingsMenu = 0, windowMenu = 0,
                             recentMenu = 0, helpMenu = 0;
    databases::HistoryStore history;
    databases::RecentFileTable recent{};
    NarrowingDialog narrowing;
    CategoryDialog category;
    CatalogueNavigation navigation;
    platform::WindowHandle modalDialog = platform::kNoWindow;    // the open settings or key dialog
    CatalogueSettings* editedSettings = nullptr;                 // its copy, while open
    bool firstSizeDone = false;
    bool navigationBarPlaced = false; // placed at the opening: from then on it follows the window
    // What arrived while busy and is carried out when the operation ends.
    bool pendingRefresh = false, pendingRepaint = false;
};

// The window of this process (null before creation and after destruction).
CatalogueWindow* CurrentCatalogueWindow();

bool RegisterCatalogueWindowClass();
intptr_t CatalogueWndProc(platform::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Device pixels from units of 1/144 inch.
int32_t CatalogueUnitsX(const CatalogueWindow& c, int32_t units);
int32_t CatalogueUnitsY(const CatalogueWindow& c, int32_t units);
void LayOutCatalogueControls(CatalogueWindow& c);
// The scroll ranges and the bars' visibility from the list and the client size (WM_PAINT steps 1 to 4).
void UpdateCatalogueScrollRanges(CatalogueWindow& c);
// The list area (the client rectangle) with its margins handed to the model.
void SetCatalogueListGeometry(CatalogueWindow& c);
void InvalidateCatalogueList(CatalogueWindow& c);
// End of a long operation: busy cleared, a deferred close, refresh or repaint carried out.
void EndCatalogueOperation(CatalogueWindow& c);
// Records the shown query in the navigation history with the vertical position.
void RecordCatalogueQuery(CatalogueWindow& c);

// Menus, commands and private messages (catalogue_commands.cpp); true when handled.
bool HandleCatalogueCommandMessage(CatalogueWindow& c, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                                   intptr_t* result);
void BuildCatalogueMenus(CatalogueWindow& c);
void RebuildCatalogueWindowMenu(CatalogueWindow& c);
void RebuildCatalogueRecentMenu(CatalogueWindow& c);
void RefreshCatalogueMenuKeyTexts(CatalogueWindow& c);
void RefreshCatalogueRecentKeyTexts(CatalogueWindow& c);
void FillCatalogueStyleBox(CatalogueWindow& c);
// The commands the update switches off (values -1, menu items grayed) and back on.
void DisableCatalogueCommandsForUpdate(CatalogueWindow& c);
void EnableCatalogueCommandsAfterUpdate(CatalogueWindow& c);
// The catalogue update of command 47001.
void RunCatalogueUpdateCommand(CatalogueWindow& c);

// For tests: a device resolution in place of the screen's (0: the screen's); told of a window at the
// end of its WM_CREATE (before its first size opens the catalogue).
void SetCatalogueDeviceDpiForTests(int32_t dpi);
void SetCatalogueWindowCreatedHook(std::function<void(CatalogueWindow&)> hook);

} // namespace catalogue
