// Commands that move the view, change how it is shown, toggle the tool windows and use bookmarks.
#include <algorithm>
#include <string>

#include "pageview/bookmarks.h"
#include "pageview/page_format.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/ini_writers.h"
#include "settings/instance_map.h"
#include "settings/scale_context.h"
#include "settings/window_state.h"
#include "viewer/favorite_commands.h"
#include "viewer/folder_commands.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/view_layout.h"
#include "viewer/view_services.h"

namespace viewer {
namespace ui = platform::ui;

platform::Rect GetPageViewRect(const MainWindowState& s) {
    return s.pageView->viewRect;
}

namespace {

// Each level adds a quarter to the scale (see SetZoomLevel), so level 8 is a factor of 3.
constexpr int16_t kMaxZoomLevel = 8;
constexpr uint32_t kNavigationBarShownMessage = 32839, kFavoritesWindowShownMessage = 32876,
                   kFoldersWindowShownMessage = 32897;

bool IsScrapbook(const MainWindowState& s) {
    return settings::IsScrapbookWindow(*s.app);
}

void InvalidateView(MainWindowState& s) {
    const platform::Rect r = GetPageViewRect(s);
    ui::InvalidateRect(s.window, &r, false);
}

// The highest position that still fills the view. The range's end is inclusive, hence the 1: max
// 999 with a page of 200 gives 800. Content smaller than the view gives 0 instead of a negative
// number.
int32_t MaxPosition(const ui::ScrollInfo& info) {
    return std::max(0, info.max - static_cast<int32_t>(info.page) + 1);
}

// Moves to the neighbouring page. StepPage works out how far the view must go, and the move itself
// is left to the scroll messages, whose lParam is 1 when the page reached has another format and 2
// otherwise. Does nothing while the window is busy.
void StepToPage(MainWindowState& s, int direction) {
    if (s.app->busyFlag) return;
    platform::Point change{};
    // Noted before StepPage, which can change currentPage; the comparison at the end needs the old
    // format.
    const pageview::PageFormat* before = s.pageView->currentPage ? s.pageView->currentPage->format : nullptr;
    const bool otherFormat = pageview::StepPage(*s.pageView, direction, change, s.view.position);
    bool sent = false;
    if (change.y != 0) {
        // The change is subtracted and the result kept within the scroll range: a request at 500
        // with a change of -300 becomes 800, or 700 if that is the maximum.
        const int32_t y = std::clamp(s.view.requestedY - change.y, 0, MaxPosition(s.view.vertical));
        s.view.requestedY = y;
        // requestedY is recorded either way, but a message goes out only when the target differs
        // from where the view is now.
        if (y != s.view.position.y) {
            SendSelf(s, kApplyVerticalScrollMessage, 0, otherFormat ? 1 : 2);
            sent = true;
        }
    }
    if (change.x != 0) {
        const int32_t x = std::clamp(s.view.requestedX - change.x, 0, MaxPosition(s.view.horizontal));
        s.view.requestedX = x;
        if (x != s.view.position.x) {
            SendSelf(s, kApplyHorizontalScrollMessage, 0, otherFormat ? 1 : 2);
            sent = true;
        }
    }
    const pageview::PageFrame* page = s.pageView->currentPage;
    // No scroll message went out although the page now has another format, so the conversion DPI
    // is taken from it here. The ruler is laid out after that because it is measured with the new
    // DPI.
    if (!sent && otherFormat && page && page->format && page->format != before) {
        double dpi[2];
        pageview::GetPageFormatDpi(*page->format, dpi);
        settings::SetConversionDpi(*s.scale, dpi[0], dpi[1]);
        MeasureDc dc(s);
        LayoutWindowRuler(s, dc.dc);
    }
    InvalidateView(s);
}

// Callers may pass one step past either end: 9 becomes 8 and -1 becomes 0, and SetZoomLevel
// ignores a level that is already set. The scrapbook window does not zoom.
void Zoom(MainWindowState& s, int level) {
    if (IsScrapbook(s)) return;
    SendSelf(s, kSetZoomLevelMessage, 0, std::clamp(level, 0, static_cast<int>(kMaxZoomLevel)));
    InvalidateView(s);
}

// Zoom is reset and the top position taken while the old window size still holds; the last
// relayout message returns to that position at the new size.
void ToggleFullScreenCommand(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    SendSelf(s, kSetZoomLevelMessage, 0, 0);
    s.view.titlePageRole = kTitlePageResizing;
    TakeTopPosition(s);
    if (settings::ToggleFullScreen(app, s.window, s.mainMenu, s.mainMenu, s.contextPopup,
                                   settings::FullScreenMode::Command)) {
        s.pageView->vScrollBarShown = s.pageView->hScrollBarShown = 0;
        settings::UpdateInstanceSlot(app, text::GetDisplayFileName(*s.documentFile));
    }
    // The fit needs the text area of the new window size. wParam 1 makes the relayout stop after
    // the page geometry, then the font is fitted, and the full relayout below paginates with it.
    if (pageview::GetAutoAdjustment(*pageview::GetCurrentEntry(*s.pageFormats))) {
        SendSelf(s, kRelayoutMessage, 1, 0);
        SendSelf(s, kFitFontToAreaMessage, 0, 0);
    }
    SendSelf(s, kRelayoutMessage, 0, 0);
}

void ToggleSelectMode(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    ui::MenuHandle edit = ui::GetSubMenu(s.mainMenu, 1);
    const bool on = !app.selectMode;
    const uint32_t check = ui::MF_BYCOMMAND | (on ? ui::MF_CHECKED : ui::MF_UNCHECKED);
    ui::CheckMenuItem(edit, 40415, check);
    ui::CheckMenuItem(s.contextPopup, 40415, check);
    app.selectMode = on ? 1 : 0;
    if (!on) InvalidateView(s);
    settings::SaveSelectMode(app, s.window);
}

// The tool-window switches; the windows themselves come with their own work, so only the switch, the
// check marks, the saved setting and the other windows follow.
void ToggleToolWindow(MainWindowState& s, uint32_t id) {
    settings::AppSettings& app = *s.app;
    settings::SharedSettings& shared = app.sharedSettings;
    // A reference into the shared settings, so the flip below writes straight through and the
    // later tests of sw see the new state. An id that is neither 40443 nor 40448 means the folder
    // window.
    uint8_t& sw = id == 40443 ? shared.NavigationBar : id == 40448 ? shared.Favorite : shared.Folder;
    sw = sw ? 0 : 1;
    const uint32_t check = ui::MF_BYCOMMAND | (sw ? ui::MF_CHECKED : ui::MF_UNCHECKED);
    ui::CheckMenuItem(s.mainMenu, id, check);
    if (id != 40537) ui::CheckMenuItem(s.contextPopup, id, check);
    if (id == 40443 && s.navigationBar) ui::ShowWindow(s.navigationBar, sw ? ui::SW_SHOWNOACTIVATE : ui::SW_HIDE);
    if (id == 40448) ShowFavoritesBySwitch(s);
    if (id == 40537) ShowFoldersBySwitch(s);
    // The main window is activated in all cases but one: a favorites or folders window that has
    // just been switched on.
    if (id == 40443 || !sw) settings::ActivateWindow(s.window);
    settings::PublishSharedSettings(app);
    if (id == 40443)
        settings::SaveNavigationBarShown(app, s.window);
    else if (id == 40448)
        settings::SaveFavoriteShown(app, s.window);
    else
        settings::SaveFolderShown(app, s.window);
    // Turning single-window mode on closes the other windows, so nobody is notified while it
    // holds.
    if (!shared.SingleWindow)
        settings::NotifyOtherWindows(app, false,
                                     id == 40443   ? kNavigationBarShownMessage
                                     : id == 40448 ? kFavoritesWindowShownMessage
                                                   : kFoldersWindowShownMessage);
}

// Bookmarks the text at the top of the view; TakeTopPosition comes first because it fills the
// position and page passed on here. A result of 2 means that no slot is free, and then neither the
// menu nor the changed flag is touched.
void AddBookmarkCommand(MainWindowState& s) {
    TakeTopPosition(s);
    if (pageview::AddBookmark(*s.pageView, s.view.topPosition, s.view.topPage) == 2) {
        platform::MessageBox(s.window, u"保存できるしおりの上限は10です。", kMainWindowTitle,
                             platform::kMbIconWarning);
        return;
    }
    s.pageView->bookmarksChanged = 1;
    SendSelf(s, kRebuildBookmarkMenuMessage, 0, 0);
    InvalidateView(s);
}

// The selection is held in two places, the lines and the ranges, and both must be emptied
// together.
void ClearSelection(MainWindowState& s) {
    if (s.app->busyFlag) return;
    s.pageView->selectionLines = {};
    pageview::ClearSelectionRanges(*s.pageView);
    InvalidateView(s);
}

// Sends the scroll-bar messages a command stands for.
void Scroll(MainWindowState& s, uint32_t msg, uint32_t code) {
    SendSelf(s, msg, code, 0);
}

} // namespace

// The name ends at its first NUL, or at the array's end if it has none. Unnamed slots show their
// number with the digit as access key: k 0 gives &1 and k 8 gives &9. k 9 is handled apart, since
// '1' + 9 is a colon; its key is 0.
std::u16string BookmarkMenuText(const pageview::BookmarkSlot& slot, int k) {
    const std::u16string_view name(slot.name.data(),
                                   std::find(slot.name.begin(), slot.name.end(), u'\0') - slot.name.begin());
    if (!name.empty()) return std::u16string(name) + u" へ";
    if (k == 9) return u"しおり 1&0 へ";
    return u"しおり &" + std::u16string(1, static_cast<char16_t>(u'1' + k)) + u" へ";
}

// The menu's first three rows are fixed. Deleting at position 3 moves the next row up, so the
// index stays the same until three are left. All ten bookmark commands are disabled and then
// enabled for the slots in use, and OnViewCommand relies on that before it jumps.
void RebuildBookmarkMenu(MainWindowState& s) {
    if (!s.bookmarkMenu) return;
    while (ui::GetMenuItemCount(s.bookmarkMenu) > 3)
        ui::DeleteMenu(s.bookmarkMenu, 3, ui::MF_BYPOSITION);
    for (int k = 0; k < pageview::kBookmarkSlots; ++k)
        SetCommandRowEnabled(static_cast<uint16_t>(45001 + k), 0);
    bool any = false;
    for (int k = 0; k < pageview::kBookmarkSlots; ++k) {
        const pageview::BookmarkSlot& slot = s.pageView->bookmarks[k];
        if (slot.position == pageview::kNoPosition) continue;
        // The separator is added with the first slot in use, so a menu without bookmarks does not
        // end in one. It sits at position 3 and goes with the next rebuild.
        if (!any) ui::AppendMenu(s.bookmarkMenu, ui::MF_SEPARATOR, 0, u"");
        any = true;
        ui::AppendMenu(s.bookmarkMenu, ui::MF_STRING, 45001 + k, BookmarkMenuText(slot, k));
        SetCommandRowEnabled(static_cast<uint16_t>(45001 + k), 1);
    }
}

// Slot k must hold a position; OnViewCommand makes sure of it through the enabled row. The
// requested and last scroll values are set to the new place, because later steps count from
// requestedY.
void GoToBookmark(MainWindowState& s, int k) {
    InvalidateView(s);
    pageview::GoToPosition(*s.pageView, s.pageView->bookmarks[k].position, s.view.position);
    s.view.requestedY = s.view.lastScrollY = s.view.position.y;
    uint8_t changed = 0;
    pageview::UpdateCurrentPage(*s.pageView, s.view.position, changed);
}

// Returns -1 for an id that is not handled here and 0 otherwise, also when the command is
// disabled. Ids 45001 to 45010 are bookmark slots 0 to 9.
intptr_t OnViewCommand(MainWindowState& s, uint32_t id) {
    if (id >= 45001 && id <= 45010) {
        if (CommandRowEnabled(static_cast<uint16_t>(id))) GoToBookmark(s, static_cast<int>(id - 45001));
        return 0;
    }
    // Commands without a row of their own to check.
    switch (id) {
    case 40256:
        StepToPage(s, 0);
        return 0;
    case 40257:
        StepToPage(s, 1);
        return 0;
    default:
        break;
    }
    // Sorts out foreign ids before the row is looked up: an unknown id gives -1, a known but
    // disabled one 0. A command added to the switch further down must be listed here too, or it is
    // never reached.
    switch (id) {
    case 40224: case 40225: case 40228: case 40229: case 40226: case 40227: case 40347: case 40348:
    case 40343: case 40415: case 40568: case 40569: case 40570: case 40413: case 40443: case 40448:
    case 40537: case 40074: case 40334: case 40396:
        break;
    default:
        return -1;
    }
    if (!CommandRowEnabled(static_cast<uint16_t>(id))) return 0;
    switch (id) {
    case 40224:
        Scroll(s, ui::WM_VSCROLL, ui::SB_PAGEDOWN);
        break;
    case 40225:
        Scroll(s, ui::WM_VSCROLL, ui::SB_PAGEUP);
        break;
    case 40228:
        Scroll(s, ui::WM_VSCROLL, ui::SB_LINEUP);
        break;
    case 40229:
        Scroll(s, ui::WM_VSCROLL, ui::SB_LINEDOWN);
        break;
    case 40226:
        Scroll(s, ui::WM_HSCROLL, ui::SB_LINELEFT);
        break;
    case 40227:
        Scroll(s, ui::WM_HSCROLL, ui::SB_LINERIGHT);
        break;
    case 40347:
        Scroll(s, ui::WM_VSCROLL, ui::SB_TOP);
        Scroll(s, ui::WM_HSCROLL, ui::SB_LEFT);
        break;
    case 40348:
        Scroll(s, ui::WM_VSCROLL, ui::SB_BOTTOM);
        Scroll(s, ui::WM_HSCROLL, ui::SB_RIGHT);
        break;
    case 40343:
        ClearSelection(s);
        break;
    case 40415:
        ToggleSelectMode(s);
        break;
    case 40568:
        Zoom(s, s.scale->zoomLevel + 1);
        break;
    case 40569:
        Zoom(s, s.scale->zoomLevel - 1);
        break;
    case 40570:
        Zoom(s, 0);
        break;
    case 40413:
        ToggleFullScreenCommand(s);
        break;
    case 40443:
    case 40448:
    case 40537:
        ToggleToolWindow(s, id);
        break;
    case 40074:
        AddBookmarkCommand(s);
        break;
    default:
        // 40334 (headings and bookmarks list) and 40396 (go to page) show dialogs this system does
        // not have yet.
        break;
    }
    return 0;
}

} // namespace viewer
