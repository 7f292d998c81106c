// Menu state: the commands greyed and suspended around long operations and brought back after them, the
// dynamic submenus (recent files, external programs, styles), the file-step and navigation items, the
// key texts, and the navigation bar's shared place and visibility.
#include <algorithm>

#include "pageview/page_view.h"
#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/ui/menu.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/error_box.h"
#include "settings/ini_writers.h"
#include "settings/instance_map.h"
#include "settings/paths.h"
#include "text/text_store.h"
#include "viewer/document_switch.h"
#include "viewer/headings_commands.h"
#include "viewer/folder_commands.h"
#include "viewer/key_binding_file.h"
#include "viewer/private_messages.h"
#include "viewer/view_services.h"

namespace viewer {
namespace ui = platform::ui;

namespace {

// Keeps two records of each command in step: the enabled field of its row in the command key
// table, and the grey or lit item in the main menu and the context popup. All work enters through
// OnMenuStateMessage, which hands each private message to one helper. A long operation is
// bracketed by a disable and an enable message, and the row remembers in between whether the
// command was usable. The rebuild helpers fill the submenus and set the rows behind their items in
// the same pass, so a later enable finds both in agreement. Settings shared between windows are
// loaded again before the menu or the navigation bar follows them.
constexpr uint32_t kNavigationBarMovedMessage = 32836, kNavigationBarShownMessage = 32839,
                   kNavigationBarPlacedMessage = 32840;
// First rows of blocks laid out in the order of their items, so row and command id move together:
// reopen rows 13 to 25 go with commands 43001 to 43013, and recent file i has row 31 + i and
// command 44001 + i. The bookmark block is rows 57 to 66.
constexpr int kReopenRow = 13, kRecentRow = 31, kBookmarkRow = 57;
constexpr int kStyleLimit = 1000; // 41301 to 42300
constexpr uint16_t kFirstStyleCommand = 41301;

// Rows greyed and suspended by every long operation (the reopen, recent-file and access-history rows
// follow their own rules below).
constexpr int kSuspendedRows[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11,  26,  29, 42, 46,
                                  47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57,  58,  59,  60, 61, 62,
                                  63, 64, 65, 66, 67, 68, 70, 71, 72, 73, 74,  75,  76,  77, 85, 86,
                                  87, 88, 89, 90, 91, 94, 96, 97, 98, 99, 101, 104, 105, 106};
// The external programs: all seven alike.
constexpr int kProgramRows[] = {43, 44, 45, 92, 93, 102, 103};
// These rows are switched by SuspendScrapbookCommands alone, which writes their state outright
// instead of remembering it.
constexpr int kScrapbookRows[] = {27, 28, 46, 47, 48, 49, 50, 51, 53, 54, 101};

// Returns the table's own row, so a write through it lasts. The enabled field has three values
// here: 1 usable, 0 unavailable, -1 usable but suspended by a running operation.
frame::CommandKeyRow& Row(int row) {
    return CommandKeyTable()[static_cast<size_t>(row)];
}

// Works by command id, so the item is found in whichever submenu holds it. It changes only the
// menus; the row's enabled field has to be set by the caller.
void EnableCommand(MainWindowState& s, uint32_t id, bool on) {
    const uint32_t flags = ui::MF_BYCOMMAND | (on ? ui::MF_ENABLED : ui::MF_GRAYED);
    if (s.mainMenu) ui::EnableMenuItem(s.mainMenu, id, flags);
    if (s.contextPopup) ui::EnableMenuItem(s.contextPopup, id, flags);
}

// Works by position and so also reaches items that have no row, such as nested submenus. It
// ignores row states: after lighting a whole menu, the caller must grey again what its rows
// forbid.
void EnableAllItems(ui::MenuHandle menu, int from, bool on) {
    if (!menu) return;
    for (int i = from, n = ui::GetMenuItemCount(menu); i < n; ++i)
        ui::EnableMenuItem(menu, static_cast<uint32_t>(i),
                           ui::MF_BYPOSITION | (on ? ui::MF_ENABLED : ui::MF_GRAYED));
}

// Only 1 becomes -1. A row at 0 stays 0 and is not revived by ResumeRow, and suspending a row
// twice does no more than suspending it once.
void SuspendRow(MainWindowState& s, int row) {
    frame::CommandKeyRow& r = Row(row);
    if (r.enabled == 1) r.enabled = -1;
    EnableCommand(s, r.commandId, false);
}

// Brings back only what SuspendRow took away: -1 becomes 1, while 0 stays 0 and its item stays
// grey.
void ResumeRow(MainWindowState& s, int row) {
    frame::CommandKeyRow& r = Row(row);
    if (r.enabled == -1) r.enabled = 1;
    EnableCommand(s, r.commandId, r.enabled > 0);
}

// Which reopen items a document allows: web, HTML and EPUB documents only the first (read again),
// plain files the twelve encodings and the first unless the encoding is fixed; the clipboard none.
bool ReopenAllowed(const MainWindowState& s, int k) {
    const settings::AppSettings& app = *s.app;
    const std::u16string_view path = settings::Text(app.documentPath);
    if (path.empty() || IsClipboardPath(path)) return false;
    if (settings::ClassifyPath(path) > 0) return k == 0;
    return k > 0 || !app.windowSettings.EncodeFix;
}

// Serial files decide first; when SerialFileSteps returns false, the place in the archive's list
// does. With three texts and index 0, next is 0 < 2 and lit, and previous is grey. With an empty
// list, next is 0 < -1, so both are grey.
void UpdateFileStepItems(MainWindowState& s) {
    bool next = false, previous = false;
    if (!SerialFileSteps(s, next, previous)) {
        next = s.archiveIndex < s.archiveCount - 1;
        previous = s.archiveCount != 0 && s.archiveIndex >= 1;
    }
    SetCommandRowEnabled(40397, next ? 1 : 0);
    SetCommandRowEnabled(40398, previous ? 1 : 0);
    EnableCommand(s, 40397, next);
    EnableCommand(s, 40398, previous);
}

// Dropping files is turned off first, then rows are suspended and whole submenus greyed by
// position. The file-step items need no saved state, because EnableCommands works them out afresh.
void DisableCommands(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    ui::DragAcceptFiles(s.window, false);
    for (int row : kSuspendedRows)
        SuspendRow(s, row);
    for (int row : kProgramRows)
        SuspendRow(s, row);
    EnableAllItems(s.externalMenu, 0, false);
    // ReopenAllowed permits no reopen item without a document or for the clipboard, so there is
    // nothing to suspend in those cases.
    const std::u16string_view path = settings::Text(app.documentPath);
    if (!path.empty() && !IsClipboardPath(path))
        for (int k = 0; k < 13; ++k)
            SuspendRow(s, kReopenRow + k);
    if (s.mainMenu) EnableAllItems(ui::GetSubMenu(s.mainMenu, 2), 0, false);
    // Starts at 1 because item 0 is the fixed entry that RebuildStyleMenu also leaves in place;
    // the separator and the styles follow it.
    EnableAllItems(s.styleMenu, 1, false);
    if (s.mainMenu) EnableAllItems(ui::GetSubMenu(s.mainMenu, 5), 0, false);
    // The recent files and row 30 are suspended only in single-window mode; otherwise their rows
    // keep their state during the operation.
    if (app.sharedSettings.SingleWindow) {
        for (int i = 0; i < databases::kRecentFileCount; ++i)
            SuspendRow(s, kRecentRow + i);
        EnableAllItems(s.recentMenu, 0, false);
        SuspendRow(s, 30);
    }
}

// Not a plain mirror of DisableCommands: the document may have changed meanwhile, so the reopen
// and file-step items are computed from the present state, and only the other rows are resumed
// from -1.
void EnableCommands(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    ui::DragAcceptFiles(s.window, true);
    for (int row : kSuspendedRows)
        ResumeRow(s, row);
    for (int row : kProgramRows)
        ResumeRow(s, row);
    // RebuildExternalMenu adds an item only for a program that has a name, so lighting the whole
    // menu cannot light an unset program.
    EnableAllItems(s.externalMenu, 0, true);
    for (int k = 0; k < 13; ++k) {
        const bool on = ReopenAllowed(s, k);
        // Overwrites whatever the row held, -1 included. A web page that replaced a text file, for
        // example, leaves row 13 at 1 and sets rows 14 to 25 to 0.
        Row(kReopenRow + k).enabled = on ? 1 : 0;
        EnableCommand(s, 43001 + k, on);
    }
    // This lights every item of the submenu, even those whose row is 0, so the loop over the
    // search rows has to come after it to grey them again.
    if (s.mainMenu) EnableAllItems(ui::GetSubMenu(s.mainMenu, 2), 0, true);
    // The search items that have rows follow them (the search program's item is one of them).
    for (int row : {46, 47, 48, 49, 50, 51, 52, 53, 54, 101})
        EnableCommand(s, Row(row).commandId, Row(row).enabled > 0);
    EnableAllItems(s.styleMenu, 1, true);
    if (s.mainMenu) EnableAllItems(ui::GetSubMenu(s.mainMenu, 5), 0, true);
    if (app.sharedSettings.SingleWindow) {
        for (int i = 0; i < databases::kRecentFileCount; ++i)
            ResumeRow(s, kRecentRow + i);
        ResumeRow(s, 30);
    }
    // The recent files: the items that are filled; "（なし）" stays grey.
    for (int i = 0; i < databases::kRecentFileCount; ++i)
        if (s.recentMenu && i < ui::GetMenuItemCount(s.recentMenu))
            ui::EnableMenuItem(s.recentMenu, static_cast<uint32_t>(i),
                               ui::MF_BYPOSITION |
                                   (Row(kRecentRow + i).enabled > 0 ? ui::MF_ENABLED : ui::MF_GRAYED));
    // Comes last and depends on the serial files or the archive index as they stand now, not on
    // what was lit before the operation.
    UpdateFileStepItems(s);
}

// Unlike SuspendRow and ResumeRow, this sets the state directly: resuming makes each of these rows
// 1, whatever it held before the suspension.
void SuspendScrapbookCommands(MainWindowState& s, bool suspend) {
    ui::DragAcceptFiles(s.window, !suspend);
    for (int row : kScrapbookRows) {
        frame::CommandKeyRow& r = Row(row);
        r.enabled = suspend ? -1 : 1;
        EnableCommand(s, r.commandId, !suspend);
    }
    if (s.mainMenu) EnableAllItems(ui::GetSubMenu(s.mainMenu, 2), 0, !suspend);
}

// Deletes repeatedly at the same position, because the items behind a deleted one move up. With
// five items and from = 1, four deletions at position 1 leave just item 0.
void DeleteAllItems(ui::MenuHandle menu, int from = 0) {
    if (!menu) return;
    while (ui::GetMenuItemCount(menu) > from)
        ui::DeleteMenu(menu, static_cast<uint32_t>(from), ui::MF_BYPOSITION);
}

// The rows are zeroed before loading, so a list that has become shorter leaves no usable command
// behind. The first entry without a path ends the list, and entries after it get neither an item
// nor an enabled row.
void RebuildRecentFilesMenu(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    DeleteAllItems(s.recentMenu);
    for (int i = 0; i < databases::kRecentFileCount; ++i)
        Row(kRecentRow + i).enabled = 0;
    // Starting from an empty table, a slot the load does not fill has no path and ends the loop
    // below.
    s.recentFiles = {};
    databases::LoadRecentFiles(*s.historyStore, s.window, settings::Text(app.historyDbPath), s.recentFiles);
    int filled = 0;
    for (int i = 0; i < databases::kRecentFileCount; ++i) {
        const databases::RecentFileEntry& e = s.recentFiles[static_cast<size_t>(i)];
        if (e.path.empty()) break;
        Row(kRecentRow + i).enabled = 1;
        ui::AppendMenu(s.recentMenu, ui::MF_STRING, 44001 + i,
                       FormatCommandMenuText(kRecentRow + i, e.menuText));
        ++filled;
    }
    // The placeholder borrows the first file's command id, but row 31 is still 0, which is why
    // EnableCommands keeps it grey.
    if (filled == 0) ui::AppendMenu(s.recentMenu, ui::MF_GRAYED, 44001, u"（なし）");
}

struct ProgramItem {
    int n, row;
};

// An lParam of 0 means the shared settings changed and must be loaded first; any other value
// rebuilds the menu from the settings already in memory.
void RebuildExternalMenu(MainWindowState& s, intptr_t lParam) {
    settings::AppSettings& app = *s.app;
    if (lParam == 0) settings::LoadSharedSettings(app);
    const settings::SharedSettings& sh = app.sharedSettings;
    // Taken after the load above, so the menu shows the names just read. Program n is at index n -
    // 1.
    const std::u16string_view names[7] = {
        settings::Text(sh.Id1), settings::Text(sh.Id2), settings::Text(sh.Id3), settings::Text(sh.Id4),
        settings::Text(sh.Id5), settings::Text(sh.Id6), settings::Text(sh.Id7)};
    DeleteAllItems(s.externalMenu);
    const bool scrap = settings::IsScrapbookWindow(app);
    // A program without a name gets row state 0 and no item. Program 5, for example, uses
    // names[4], row 93 and command 46005.
    auto add = [&](ProgramItem p) {
        const bool set = !names[p.n - 1].empty();
        Row(p.row).enabled = set ? 1 : 0;
        if (set)
            ui::AppendMenu(s.externalMenu, ui::MF_STRING, 46000 + p.n,
                           FormatCommandMenuText(p.row, names[p.n - 1]));
    };
    // A scrapbook window gets only programs 4 to 7. The other windows add 1 to 3 first, which
    // keeps the menu in number order, and after a settings change they also reload their
    // background pictures and repaint.
    if (!scrap) {
        for (ProgramItem p : {ProgramItem{1, 43}, ProgramItem{2, 44}, ProgramItem{3, 45}})
            add(p);
        if (lParam == 0) {
            LoadWindowBackgroundPictures(s);
            ui::InvalidateRect(s.window, nullptr, false);
        }
    }
    for (ProgramItem p : {ProgramItem{4, 92}, ProgramItem{5, 93}, ProgramItem{6, 102}, ProgramItem{7, 103}})
        add(p);
}

// Keeps item 0 and rebuilds everything behind it. A missing style folder is not an error and
// leaves only that item, while a folder that cannot be listed is reported with the system's error
// code.
void RebuildStyleMenu(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    if (!s.styleMenu) return;
    DeleteAllItems(s.styleMenu, 1);
    s.styleCount = 0;
    const std::u16string folder = settings::MakeStyleFolderPath(false, app);
    if (!platform::IsDirectory(folder)) return;
    auto entries = platform::ListDirectory(folder);
    if (!entries) {
        settings::ShowErrorBox(s.window, u"スタイルファイル列挙エラー", 1001, platform::GetLastError());
        return;
    }
    for (const platform::DirEntry& e : *entries) {
        if (e.isDirectory || !platform::MatchPattern(u"*.syl", e.name)) continue;
        // Keeps the ids inside their range: the thousandth style gets 41301 + 999 = 42300, and
        // further files are left out.
        if (s.styleCount >= kStyleLimit) break;
        // The separator is added only once a first style is found, and styleCount does not include
        // it. The third style thus has command 41303 but stands at position 4.
        if (s.styleCount == 0) ui::AppendMenu(s.styleMenu, ui::MF_SEPARATOR, 0, u"");
        ui::AppendMenu(s.styleMenu, ui::MF_STRING, kFirstStyleCommand + s.styleCount,
                       settings::StripExtension(e.name));
        ++s.styleCount;
    }
}

// Touches only the first reopen item, since the fixed-encoding switch matters to no other item in
// ReopenAllowed. Scrapbook windows load their encoding settings by another call and leave the item
// alone.
void ReloadEncodingSettings(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    if (settings::IsScrapbookWindow(app)) {
        settings::LoadFirstEncodingSettings(app);
        return;
    }
    settings::LoadOwnEncodingSettings(app);
    const std::u16string_view path = settings::Text(app.documentPath);
    // Only plain files obey EncodeFix. Web, HTML and EPUB documents classify above 0 and keep the
    // item, because for them it just reads the document again.
    const bool plain = !path.empty() && settings::ClassifyPath(path) <= 0;
    const bool off = IsClipboardPath(path) || (plain && app.windowSettings.EncodeFix);
    Row(kReopenRow).enabled = off ? 0 : 1;
    EnableCommand(s, 43001, !off);
}

void SetKeyTexts(ui::MenuHandle menu, std::initializer_list<int> rows) {
    if (!menu) return;
    for (int row : rows)
        SetMenuItemKeyText(menu, row);
}

// Both ends are included: 46 to 54 covers nine rows.
void SetKeyTextRange(ui::MenuHandle menu, int first, int last) {
    if (!menu) return;
    for (int row = first; row <= last; ++row)
        SetMenuItemKeyText(menu, row);
}

// Leaves out the recent-file, reopen, external-program and bookmark rows; RefreshRecentKeyTexts
// and RefreshDynamicKeyTexts look after those in their own submenus.
void RefreshMenuKeyTexts(MainWindowState& s) {
    ui::MenuHandle m = s.mainMenu;
    if (!m) return;
    // Every item of the menu bar is found by its command wherever it is.
    SetKeyTexts(m, {11, 12, 26,  29, 30, 41, 85, 90, 94, 27, 28, 42, 91, 101, 55, 56, 67, 68, 89,
                    95, 99, 100, 69, 78, 79, 80, 81, 82, 0,  1,  2,  3,  86,  87, 88, 96, 97, 98});
    SetKeyTextRange(m, 46, 54);
    SetKeyTextRange(m, 70, 77);
    SetKeyTexts(s.contextPopup, {0, 1, 2, 3, 42, 55, 56, 86, 89, 91, 95, 96, 97, 98, 99});
}

// Relies on the table the last RebuildRecentFilesMenu loaded; a slot without a path has no item
// whose text could be set.
void RefreshRecentKeyTexts(MainWindowState& s) {
    for (int i = 0; i < databases::kRecentFileCount; ++i)
        if (!s.recentFiles[static_cast<size_t>(i)].path.empty())
            SetMenuItemKeyText(s.recentMenu, kRecentRow + i);
}

void RefreshDynamicKeyTexts(MainWindowState& s) {
    SetKeyTextRange(s.reopenMenu, kReopenRow, kReopenRow + 12);
    SetKeyTexts(s.externalMenu, {43, 44, 45, 92, 93, 102, 103});
    if (s.bookmarkMenu) SetKeyTextRange(s.bookmarkMenu, kBookmarkRow, kBookmarkRow + 9);
}

void RefreshScrapbookKeyTexts(MainWindowState& s) {
    ui::MenuHandle m = s.mainMenu;
    if (!m) return;
    SetKeyTexts(m, {11, 12, 30, 41, 27, 28, 53, 54, 72, 75, 83, 84, 78, 79, 80, 81, 82, 0, 1, 2, 3, 86, 91});
    SetKeyTextRange(m, 46, 51);
    SetKeyTexts(s.externalMenu, {92, 93});
}

// Reads the key file first and refreshes the menu texts afterwards, so that they show the new
// keys. The refreshes go through SendSelf and come back to OnMenuStateMessage as messages of their
// own.
void KeyBindingsChanged(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    uint32_t error = 0;
    const int r = ReadKeyBindingFile(settings::Text(app.iniPath), error);
    if (r != frame::kKeyFileOk) {
        // Result codes up to 10 are not shown to the user, but every failure, shown or not, goes
        // on to build the accelerator table.
        if (r > 10) settings::ShowErrorBox(s.window, u"キーバインドファイルアクセスエラー", r, error);
        BuildAcceleratorTable();
    }
    if (settings::IsScrapbookWindow(app)) {
        SendSelf(s, kRefreshScrapbookKeyTextsMessage, 0, 0);
        SendSelf(s, kRefreshRecentFileKeyTextsMessage, 0, 0);
    } else {
        SendSelf(s, kRefreshMenuKeyTextsMessage, 0, 0);
        SendSelf(s, kRefreshRecentFileKeyTextsMessage, 0, 0);
        SendSelf(s, kRefreshDynamicKeyTextsMessage, 0, 0);
    }
}

// Relies on the six messages being consecutive pairs from 32830, the even one enabling and the odd
// one disabling. For 32833 the remainder is 1, so command 40444 is greyed.
void NavigationButton(MainWindowState& s, uint32_t msg) {
    const bool on = (msg - 32830) % 2 == 0;
    const uint16_t id = msg <= 32831 ? 40446 : msg <= 32833 ? 40444 : 40445;
    SetCommandRowEnabled(id, on ? 1 : 0);
    EnableCommand(s, id, on);
}

// The check marks are set even when no bar window exists. SW_SHOWNOACTIVATE shows the bar without
// taking the activation from the current window.
void ShowNavigationBar(MainWindowState& s, bool show) {
    const uint32_t check = ui::MF_BYCOMMAND | (show ? ui::MF_CHECKED : ui::MF_UNCHECKED);
    if (s.mainMenu) ui::CheckMenuItem(s.mainMenu, 40443, check);
    if (s.contextPopup) ui::CheckMenuItem(s.contextPopup, 40443, check);
    if (s.navigationBar) ui::ShowWindow(s.navigationBar, show ? ui::SW_SHOWNOACTIVATE : ui::SW_HIDE);
}

intptr_t NavigationBarMoved(MainWindowState& s, uintptr_t wParam, intptr_t lParam) {
    settings::AppSettings& app = *s.app;
    // The x coordinate travels in the unsigned wParam; the signed conversion brings back a
    // negative one, such as -200 on a monitor left of the primary.
    app.sharedSettings.NavigationBarPosX = static_cast<int32_t>(static_cast<intptr_t>(wParam));
    app.sharedSettings.NavigationBarPosY = static_cast<int32_t>(lParam);
    // Must come before the notification below: the other windows answer it with
    // NavigationBarPlaced, which loads the shared settings to find the new position.
    settings::PublishSharedSettings(app);
    settings::SaveNavigationBarPosition(app, s.window);
    settings::ActivateWindow(s.window);
    if (!app.sharedSettings.SingleWindow)
        settings::NotifyOtherWindows(app, false, kNavigationBarPlacedMessage);
    return 0;
}

void NavigationBarPlaced(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    // Loaded even when this window has no bar, so its copy of the position is current either way.
    settings::LoadSharedSettings(app);
    if (!s.navigationBar) return;
    platform::Rect r{};
    // MoveWindow sets position and size together, so the present size is read first and passed
    // back unchanged.
    ui::GetWindowRect(s.navigationBar, &r);
    ui::MoveWindow(s.navigationBar, app.sharedSettings.NavigationBarPosX,
                   app.sharedSettings.NavigationBarPosY, r.Width(), r.Height(), true);
}

} // namespace

// Returns 0 for a message handled here and -1 for any other, so the caller can tell that it still
// has to be dealt with.
intptr_t OnMenuStateMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case kDisableCommandsMessage:
        DisableCommands(s);
        return 0;
    case kEnableCommandsMessage:
        EnableCommands(s);
        return 0;
    case kDisableScrapbookCommandsMessage:
    case kEnableScrapbookCommandsMessage:
        SuspendScrapbookCommands(s, msg == kDisableScrapbookCommandsMessage);
        return 0;
    case kRebuildRecentFilesMenuMessage:
        RebuildRecentFilesMenu(s);
        return 0;
    case kSharedSettingsChangedMessage:
        RebuildExternalMenu(s, lParam);
        // Runs only when RebuildExternalMenu has just reloaded the shared settings, which it does
        // for lParam 0.
        if (lParam == 0) TakeHeadingsOptions(s);
        return 0;
    case kStyleListChangedMessage:
        RebuildStyleMenu(s);
        return 0;
    case kUpdateFileStepItemsMessage:
        UpdateFileStepItems(s);
        return 0;
    case kReloadEncodingSettingsMessage:
        ReloadEncodingSettings(s);
        return 0;
    case kKeyBindingsChangedMessage:
        KeyBindingsChanged(s);
        return 0;
    case kRefreshMenuKeyTextsMessage:
        RefreshMenuKeyTexts(s);
        return 0;
    case kRefreshRecentFileKeyTextsMessage:
        RefreshRecentKeyTexts(s);
        return 0;
    case kRefreshDynamicKeyTextsMessage:
        RefreshDynamicKeyTexts(s);
        return 0;
    case kRefreshScrapbookKeyTextsMessage:
        RefreshScrapbookKeyTexts(s);
        return 0;
    case kReloadPossibleMessage:
    case kReloadImpossibleMessage:
    case kBackPossibleMessage:
    case kBackImpossibleMessage:
    case kForwardPossibleMessage:
    case kForwardImpossibleMessage:
        NavigationButton(s, msg);
        return 0;
    case kNavigationBarMovedMessage:
        return NavigationBarMoved(s, wParam, lParam);
    case kNavigationBarPlacedMessage:
        NavigationBarPlaced(s);
        return 0;
    case kNavigationBarShownMessage:
        // The message carries no state of its own; whether the bar is shown is read from the
        // reloaded shared settings.
        settings::LoadSharedSettings(*s.app);
        ShowNavigationBar(s, s.app->sharedSettings.NavigationBar != 0);
        return 0;
    default:
        return -1;
    }
}

} // namespace viewer
