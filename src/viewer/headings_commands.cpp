/*
 * Joins the main window to its headings and bookmarks dialog through the state held in s.headings.
 * Stored geometry and options go into that state before the dialog is made, and the page view's
 * lists are handed over at a refresh. The dialog answers with messages: a jump moves the view,
 * while geometry and option reports are copied from the state into the settings and saved. Calls
 * that come before the dialog exists do nothing.
 */
#include "viewer/headings_commands.h"

#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/ini_writers.h"
#include "settings/instance_map.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"

namespace viewer {
namespace ui = platform::ui;

namespace {
constexpr int kBookmarkGeometryAt = 0; // AdjustBookmarkDlgPosX, PosY, X, Y
}

// The state is filled before the dialog is created because WM_INITDIALOG runs inside the creation
// call and already reads the place, growth, scale and options.
void CreateHeadingsDialog(MainWindowState& s) {
    const settings::AppSettings& app = *s.app;
    s.headings = std::make_unique<HeadingsDialogState>();
    HeadingsDialogState& h = *s.headings;
    h.posX = app.dialogGeometry[kBookmarkGeometryAt];
    h.posY = app.dialogGeometry[kBookmarkGeometryAt + 1];
    h.growX = app.dialogGeometry[kBookmarkGeometryAt + 2];
    h.growY = app.dialogGeometry[kBookmarkGeometryAt + 3];
    h.autoClose = app.sharedSettings.BookMarkAutoClose;
    h.headingTrace = app.sharedSettings.BookMarkHeadingTrace;
    h.scaleX = s.scale->deviceToBaseX;
    h.scaleY = s.scale->deviceToBaseY;
    if (CreateHeadingsBookmarksDialog(h, s.window) && s.modeless) (*s.modeless)[1] = h.dialog;
}

void RefreshHeadingsDialog(MainWindowState& s, int kind) {
    if (!s.headings || !s.headings->dialog) return;
    pageview::PageView& pv = *s.pageView;
    // The dialog keeps the addresses of these page view members, so they must stay in place until
    // another refresh replaces them.
    RefreshHeadingsBookmarksDialog(*s.headings, pv.headings, pv.headingPages, pv.bookmarks, s.scale->deviceToBaseX,
                                   s.scale->deviceToBaseY, kind);
}

void ShowHeadingsDialogCommand(MainWindowState& s) {
    if (!s.headings || !s.headings->dialog) return;
    if (s.app->sharedSettings.BookMarkHeadingTrace) {
        // A negative row means no heading was found; the list then keeps its selection.
        const int32_t row = pageview::FindHeadingForCurrentPage(*s.pageView, s.view.position);
        if (row >= 0) ui::SendMessage(s.headings->dialog, kSelectHeadingRowMessage, 0, row);
    }
    ui::ShowWindow(s.headings->dialog, ui::SW_SHOW);
}

// Settings go to the dialog here and nothing is published back, so a change from another window
// does not travel round again.
void TakeHeadingsOptions(MainWindowState& s) {
    if (!s.headings || !s.headings->dialog) return;
    s.headings->autoClose = s.app->sharedSettings.BookMarkAutoClose;
    s.headings->headingTrace = s.app->sharedSettings.BookMarkHeadingTrace;
    ui::SendMessage(s.headings->dialog, kHeadingsOptionsChangedMessage, 0, 0);
}

intptr_t OnHeadingsMessage(MainWindowState& s, uint32_t msg, uintptr_t, intptr_t lParam) {
    settings::AppSettings& app = *s.app;
    switch (msg) {
    case kJumpToTargetMessage: {
        // This only marks the area; painting comes later, with the new position.
        ui::InvalidateRect(s.window, &s.pageView->viewRect, false);
        pageview::GoToPosition(*s.pageView, lParam, s.view.position);
        // Both scroll values take the position reached, so that they agree with the view after the
        // jump.
        s.view.requestedY = s.view.lastScrollY = s.view.position.y;
        uint8_t changed = 0;
        pageview::UpdateCurrentPage(*s.pageView, s.view.position, changed);
        return 0;
    }
    case kSaveToolWindowGeometryMessage:
        if (!s.headings) return 0;
        app.dialogGeometry[kBookmarkGeometryAt] = s.headings->posX;
        app.dialogGeometry[kBookmarkGeometryAt + 1] = s.headings->posY;
        app.dialogGeometry[kBookmarkGeometryAt + 2] = s.headings->growX;
        app.dialogGeometry[kBookmarkGeometryAt + 3] = s.headings->growY;
        settings::SaveBookmarkDialogGeometry(app, s.window);
        return 0;
    case kBookmarkOptionsChangedMessage:
        if (!s.headings) return 0;
        app.sharedSettings.BookMarkAutoClose = s.headings->autoClose;
        app.sharedSettings.BookMarkHeadingTrace = s.headings->headingTrace;
        // Published before the other windows are notified, so that the new values are there when
        // they react.
        settings::PublishSharedSettings(app);
        settings::NotifyOtherWindows(app, true, kSharedSettingsChangedMessage);
        settings::SaveBookmarkOptions(app, s.window);
        return 0;
    default:
        return -1;
    }
}

} // namespace viewer
