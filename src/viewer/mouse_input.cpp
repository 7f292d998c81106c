/*
 * Turns mouse, wheel, touch and cursor messages of the main window into page turns, bound
 * commands, link openings, text selection and zoom changes. HandleMouseMessage dispatches each
 * message to a handler; the handlers hit-test the pointer against the page view and mostly act by
 * sending further messages to the same window. The fields in s.mouse carry what must survive
 * between messages: last position, cursor state, wheel remainder, pinch progress and the
 * linkActivation flag that makes several handlers ignore re-entrant input. TestLink records the
 * cursor state that the next WM_SETCURSOR turns into a cursor, so a hit test has to come before
 * that message. A drag runs from button down through moves to button up, with
 * pageView->dragRunning marking it.
 */
#include "viewer/mouse_input.h"

#include <algorithm>
#include <string>

#include "pageview/page_format.h"
#include "pageview/page_hit_test.h"
#include "pageview/view_position.h"
#include "platform/base/tick_count.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint.h"
#include "platform/ui/pointer.h"
#include "platform/ui/window.h"
#include "settings/error_box.h"
#include "text/clipboard_text.h"
#include "viewer/copy_commands.h"
#include "viewer/document_switch.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/view_d2d.h"

namespace viewer {

namespace {

namespace ui = platform::ui;
using platform::Point;

constexpr uint32_t kOpenLinkMessage = 32828;
constexpr uint32_t kGuardMs = 50;
// In full screen the menu bar shows while the pointer is this close to the top of the window.
constexpr int32_t kFullScreenMenuBand = 19;

// Each half goes through int16_t to keep its sign: with the mouse captured during a drag, the
// pointer can be left of or above the client area, and a low word of 0xFFFB must read as -5, not
// 65531.
Point PointOf(intptr_t lParam) {
    return Point{static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
}

bool Busy(const MainWindowState& s) {
    return s.app->busyFlag != 0;
}

bool Scrapbook(const MainWindowState& s) {
    return settings::IsScrapbookWindow(*s.app);
}

void InvalidatePages(MainWindowState& s) {
    const platform::Rect r = GetPageViewRect(s);
    ui::InvalidateRect(s.window, &r, false);
}

// Without page formats or a current entry the text counts as horizontal.
bool VerticalWriting(MainWindowState& s) {
    const pageview::PageFormat* f = s.pageFormats ? pageview::GetCurrentEntry(*s.pageFormats) : nullptr;
    return f && f->writingDirection == 1;
}

// The modifier byte of the bindings: 1, with 4 for Shift, 8 for Ctrl, 16 for Alt.
uint8_t Modifiers(bool shift, bool control) {
    uint8_t m = 1;
    if (shift) m |= ui::FSHIFT;
    if (control) m |= ui::FCONTROL;
    // A negative result means the high bit is set, that is, the key is down now. Alt is polled
    // here for both overloads because the key flags in a mouse message cover Shift and Ctrl but
    // not Alt.
    if (ui::GetAsyncKeyState(ui::VK_MENU) < 0) m |= ui::FALT;
    return m;
}
uint8_t Modifiers() {
    return Modifiers(ui::GetAsyncKeyState(ui::VK_SHIFT) < 0, ui::GetAsyncKeyState(ui::VK_CONTROL) < 0);
}

// Modifiers must match exactly, so a binding for Ctrl does not fire with Ctrl and Shift held. The
// first match wins, and returning right after the send means the loop never goes on through the
// table once the command has run. Without a match nothing happens.
void RunBinding(MainWindowState& s, uint16_t key, uint8_t modifiers) {
    for (const ui::Accel& a : CurrentAccelerators())
        if (a.fVirt == modifiers && a.key == key) {
            ui::SendMessage(s.window, ui::WM_COMMAND, a.cmd, 0);
            return;
        }
}

// The click that brings the window from another program to the front does nothing; one that comes from
// one of the program's own tool windows counts.
bool Guarded(MainWindowState& s) {
    if (!s.app->sharedSettings.ActivateWindow || !s.windowActive) return false;
    const uint32_t now = platform::GetTickCount();
    // Unsigned subtraction stays right when the tick counter wraps: activated at 0xFFFFFFF0 and
    // clicked at 0x10 gives 32, still inside the 50 ms. At exactly 50 the click counts.
    if (now - static_cast<uint32_t>(s.activatedTick) >= kGuardMs) return false;
    // A tool window that went inactive within the same 50 ms means the focus came from there, so
    // the click is let through.
    for (const ActivationRecord& r : s.mouse.toolWindows)
        if (r.window && ui::IsWindow(r.window) && !r.active && now - r.tick < kGuardMs) return false;
    return true;
}

} // namespace

// The context holds a pointer into the window's own settings, so it must not outlive s.
pageview::SelectionContext SelectionContextOf(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    pageview::SelectionContext c;
    c.settings = &app.windowSettings;
    const bool scrap = settings::IsScrapbookWindow(app);
    c.scrapbook = scrap;
    c.documentPath = scrap ? settings::Text(app.scrapbookPath) : settings::Text(app.documentPath);
    // The GDI pass measures on a device context; the DirectWrite pass needs none.
    if (!PaintsWithDirect2D(app)) c.devices.dc = s.measureDc.get();
    c.devices.pixelsPerDip = s.pageView->pixelsPerDip;
    return c;
}

namespace {

int16_t CursorStateOf(int hit) {
    switch (hit) {
    case pageview::kOnHorizontalPage:
        return kCursorText;
    case pageview::kOnVerticalPage:
        return kCursorVerticalText;
    case pageview::kOnLink:
        return kCursorLink;
    case pageview::kDocumentLoading:
        return kCursorWait;
    default:
        return kCursorNormal;
    }
}

// Besides returning the hit code, this stores the matching cursor state, which OnSetCursor reads
// later. The page view must exist.
int TestLink(MainWindowState& s, Point p, pageview::LinkHit& hit) {
    const int r = pageview::HitTestLink(*s.pageView, p, s.view.position, hit);
    s.mouse.cursorState = CursorStateOf(r);
    return r;
}

void ClearSelection(MainWindowState& s) {
    pageview::PageView& v = *s.pageView;
    for (pageview::PageFrame* p = v.firstSelectedPage; p; p = p->next) {
        for (pageview::TextArea* a = p->firstArea.get(); a; a = a->next.get())
            for (compose::DisplayLine* l = a->firstLine.get(); l; l = l->next.get())
                compose::DropChain(l->selectionRanges);
        // The test comes after the page's ranges are dropped, so the last selected page is cleared
        // too. With no selection the first page is null and the loop does not run.
        if (p == v.lastSelectedPage) break;
    }
    v.firstSelectedPage = v.lastSelectedPage = nullptr;
}

void OpenHitLink(MainWindowState& s, const pageview::LinkHit& hit, Point p) {
    InvalidatePages(s);
    // The send below is synchronous and can lead back into this window's handlers; while the flag
    // is set, moves, button releases and right, middle and X button presses are ignored.
    s.mouse.linkActivation = true;
    s.app->pointerOperationFlag = 1;
    // A local string keeps the pointer passed in lParam valid until the send returns, whatever
    // happens to the pages meanwhile.
    const std::u16string target = hit.target;
    ui::SendMessage(s.window, kOpenLinkMessage, static_cast<uintptr_t>(hit.kind),
                    reinterpret_cast<intptr_t>(target.c_str()));
    // Opening the link may have taken the page view away, so it is tested again before use. The
    // new hit test refreshes the cursor state for whatever now lies under the pointer.
    if (s.pageView) {
        pageview::LinkHit again;
        TestLink(s, p, again);
    }
    s.app->pointerOperationFlag = 0;
    s.mouse.linkActivation = false;
    InvalidatePages(s);
    // The pointer has not moved, so the message is sent by hand, with the hit-test code in the low
    // word and the mouse message in the high word as the system would pack them.
    ui::SendMessage(s.window, ui::WM_SETCURSOR, s.window, ui::HTCLIENT | (ui::WM_MOUSEMOVE << 16));
}

// ShowCursor keeps a counter, not a switch. The cursorShown flag pairs each hide with exactly one
// show; an unpaired call would leave the cursor stuck hidden or shown.
void ShowCursorAgain(MainWindowState& s) {
    if (!s.mouse.cursorShown) {
        ui::ShowCursor(true);
        s.mouse.cursorShown = true;
    }
}

void StopHideTimer(MainWindowState& s) {
    ShowCursorAgain(s);
    ui::KillTimer(s.window, kHideCursorTimer);
    s.mouse.hideTimerArmed = false;
}

intptr_t OnLButtonDown(MainWindowState& s, intptr_t lParam) {
    if (Busy(s)) return 0;
    const Point p = PointOf(lParam);
    s.mouse.last = p;
    pageview::LinkHit hit;
    const int r = TestLink(s, p, hit);
    if (s.app->selectMode) {
        if (r == pageview::kOnHorizontalPage || r == pageview::kOnVerticalPage) {
            ClearSelection(s);
            InvalidatePages(s);
            s.pageView->dragRunning = 1;
            s.pageView->dragAnchor = p;
            // Capture keeps moves and the button release coming to this window when the drag
            // leaves it.
            ui::SetCapture(s.window);
        } else if (r == pageview::kOnLink) {
            OpenHitLink(s, hit, p);
        }
        return 0;
    }
    if (r == pageview::kOnLink) {
        OpenHitLink(s, hit, p);
        return 0;
    }
    // The guard comes after the link and select-mode branches, so it holds back only page turns
    // and bindings; a link opens even with the click that activates the window.
    if (Guarded(s)) return 0;
    const uint8_t mods = Modifiers();
    if (s.app->sharedSettings.MouseButtonFunction && mods == 1) {
        const platform::Rect v = GetPageViewRect(s);
        const int32_t middle = (v.left + v.right) / 2;
        // Vertical text runs from right to left, so there the left half turns forward. With a view
        // from 0 to 800 the middle is 400, and a click at exactly 400 goes forward in both
        // directions of writing.
        const bool forward = VerticalWriting(s) ? p.x <= middle : p.x >= middle;
        ui::SendMessage(s.window, ui::WM_VSCROLL, forward ? ui::SB_PAGEDOWN : ui::SB_PAGEUP, 0);
    } else {
        // Bindings name the buttons by number: 1 is left, 2 right, 4 middle, 14 and 15 the two X
        // buttons.
        RunBinding(s, 1, mods);
    }
    return 0;
}

intptr_t OnLButtonUp(MainWindowState& s) {
    if (Busy(s) || s.mouse.linkActivation || !s.pageView->dragRunning) return 0;
    ui::ReleaseCapture();
    s.pageView->dragRunning = 0;
    const std::u16string text = SelectionText(s);
    // A click without a drag can leave no text; skipping it keeps the clipboard as it was.
    if (!text.empty()) {
        if (s.app->sharedSettings.LeftMouseupClipboardCopy) CopyTextReportingErrors(s, text);
        const int16_t action = s.app->sharedSettings.LeftMouseupAction;
        // Actions 0 and 1 are passed on as 4 and 5; any other value hands nothing over.
        if (action == 0 || action == 1) HandSelectionToProgram(s, 4 + action, text);
    }
    InvalidatePages(s);
    return 0;
}

intptr_t OnRButtonDown(MainWindowState& s, intptr_t lParam) {
    if (Busy(s) || s.mouse.linkActivation) return 0;
    const uint8_t mods = Modifiers();
    if (s.app->sharedSettings.MouseButtonFunction && mods == 1) {
        Point p = PointOf(lParam);
        // TrackPopupMenu takes screen coordinates, while the message carries client ones.
        ui::ClientToScreen(s.window, &p);
        ui::TrackPopupMenu(s.contextPopup, ui::TPM_LEFTBUTTON, p.x, p.y, s.window);
        return 0;
    }
    if (Guarded(s)) return 0;
    RunBinding(s, 2, mods);
    return 0;
}

} // namespace

void FollowDrag(MainWindowState& s, int16_t code) {
    if (code >= 1 && code <= 4) {
        const uint32_t msg = code <= 2 ? kScrollToPreviousPageMessage : kScrollToNextPageMessage;
        // Zero means that no page was turned, and the pointer then stays where it is.
        if (SendSelf(s, msg, 0, 0) != 0) {
            // Moves still in the queue hold positions from before the jump and would drag the
            // selection end back to them on the new page.
            ui::DropQueuedMouseMoves(s.window);
            Point corner{};
            if (pageview::GetTextAreaCorner(*s.pageView, code, s.view.position, corner)) {
                // Stored before the conversion below, which overwrites corner in place: last is in
                // client coordinates, SetCursorPos wants screen ones.
                s.mouse.last = corner;
                ui::ClientToScreen(s.window, &corner);
                ui::SetCursorPos(corner.x, corner.y);
            }
        }
        return;
    }
    // The tens digit scrolls vertically and the units digit horizontally, 1 and 2 being sent as 0
    // and 1. Code 21 sends vertical 1 and horizontal 0; code 32 sends only horizontal 1, as a tens
    // digit of 3 means no vertical scroll.
    const int tens = code / 10, units = code % 10;
    if (code < 10 || code > 32) return;
    if (tens == 1 || tens == 2) SendSelf(s, kWheelScrollVerticalMessage, static_cast<uintptr_t>(tens - 1), 0);
    if (units == 1 || units == 2)
        SendSelf(s, kWheelScrollHorizontalMessage, static_cast<uintptr_t>(units - 1), 0);
}

namespace {

intptr_t OnMouseMove(MainWindowState& s, intptr_t lParam) {
    if (Busy(s) || s.mouse.linkActivation) return 0;
    const Point p = PointOf(lParam);
    s.mouse.last = p;
    settings::AppSettings& app = *s.app;
    if (app.sharedSettings.HideMouseCursor) {
        ShowCursorAgain(s);
        if (!s.mouse.menuLoop && !app.selectMode) {
            // Setting a timer with the same id restarts it, so the cursor hides only after a full
            // second without a move.
            ui::SetTimer(s.window, kHideCursorTimer, 1000);
            s.mouse.hideTimerArmed = true;
        }
    }
    // Full screen shows the menu bar while the pointer is near the top, so that it can be left.
    if (app.fullScreenFlag && !app.fullScreenSwitchFlag) {
        const bool nearTop = p.y < kFullScreenMenuBand;
        // The menu is set only when its state differs from the wanted one, which spares a frame
        // change on every move.
        if (nearTop != (ui::GetMenu(s.window) != 0)) ui::SetMenu(s.window, nearTop ? s.mainMenu : 0);
    }
    pageview::LinkHit hit;
    TestLink(s, p, hit);
    if (app.selectMode && s.pageView->dragRunning) {
        // The flag is borrowed here to drop mouse messages that arrive re-entrantly while the
        // selection is being updated.
        s.mouse.linkActivation = true;
        const int16_t code =
            pageview::UpdateSelection(*s.pageView, p, s.view.position, SelectionContextOf(s));
        s.mouse.linkActivation = false;
        InvalidatePages(s);
        FollowDrag(s, code);
    }
    if (hit.changed) {
        InvalidatePages(s);
        ui::SendMessage(s.window, ui::WM_SETCURSOR, s.window, ui::HTCLIENT | (ui::WM_MOUSEMOVE << 16));
    }
    return 0;
}

bool OnSetCursor(MainWindowState& s, intptr_t lParam) {
    // Outside the client area the message is left to default handling, which sets the sizing
    // cursors of the frame.
    if ((lParam & 0xFFFF) != static_cast<intptr_t>(ui::HTCLIENT)) return false;
    const int16_t state = s.mouse.cursorState;
    uint32_t cursor = ui::IDC_HAND;
    if (s.app->selectMode) {
        switch (state) {
        case kCursorNormal:
            cursor = ui::IDC_ARROW;
            break;
        case kCursorText:
            cursor = ui::IDC_IBEAM;
            break;
        case kCursorVerticalText:
            cursor = ui::kVerticalTextCursor;
            break;
        case kCursorWait:
            cursor = ui::IDC_WAIT;
            break;
        default:
            cursor = ui::IDC_HAND;
            break;
        }
    } else if (state >= kCursorNormal && state <= kCursorVerticalText) {
        // Outside select mode text cannot be dragged over, so both text states show the arrow; the
        // link state keeps the hand set above.
        cursor = ui::IDC_ARROW;
    } else if (state == kCursorWait) {
        cursor = ui::IDC_WAIT;
    }
    ui::SetCursor(cursor);
    return true;
}

intptr_t OnWheel(MainWindowState& s, uintptr_t wParam) {
    const auto delta = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
    const bool control = (wParam & ui::MK_CONTROL) != 0;
    // Smooth scrolling sends parts of a notch: a step for every whole notch.
    s.mouse.wheelRest += delta;
    // Division truncates towards zero, so both directions behave alike. With 120 to a notch, a
    // rest of 100 plus a delta of 50 gives one step and leaves 30; -150 gives one step back and
    // leaves -30.
    const int steps = s.mouse.wheelRest / static_cast<int>(ui::WHEEL_DELTA);
    s.mouse.wheelRest -= steps * static_cast<int>(ui::WHEEL_DELTA);
    if (steps == 0) return 0;
    settings::ScaleContext& sc = *s.scale;
    if (control) {
        if (Scrapbook(s)) return 0;
        const int level = std::clamp(sc.zoomLevel + steps, 0, 8); // a notch a level
        if (level != sc.zoomLevel) {
            SendSelf(s, kSetZoomLevelMessage, 0, level);
            InvalidatePages(s);
        }
        return 0;
    }
    // The wheel turns whole pages only at zoom level 0; a zoomed page has to be scrolled by lines
    // to be read.
    const bool paging = s.app->windowSettings.MouseWheel && sc.zoomLevel == 0;
    for (int i = 0; i < std::abs(steps); ++i) {
        const bool back = steps > 0; // a forward turn
        const uint32_t code =
            paging ? (back ? ui::SB_PAGEUP : ui::SB_PAGEDOWN) : (back ? ui::SB_LINEUP : ui::SB_LINEDOWN);
        ui::SendMessage(s.window, ui::WM_VSCROLL, code, 0);
    }
    return 0;
}

// A pinch zooms by one level per 0.2 of accumulated change, at most to level 4.
intptr_t OnGesture(MainWindowState& s, uintptr_t wParam, intptr_t lParam, bool& handled) {
    ui::GestureInfo g;
    if (!ui::GetGestureInfo(lParam, &g)) {
        settings::ShowErrorBox(s.window, u"マウスジェスチャーエラー", 1002, 1);
        handled = true;
        return 0;
    }
    handled = true;
    if (g.dwID == ui::GID_ZOOM && !Scrapbook(s)) {
        Point at{g.x, g.y};
        ui::ScreenToClient(s.window, &at);
        // For a zoom gesture the low 32 bits of the arguments hold the distance between the two
        // fingers.
        const auto distance = static_cast<uint32_t>(g.ullArguments & 0xFFFFFFFF);
        if (g.dwFlags & ui::GF_BEGIN) {
            s.mouse.pinchDistance = distance;
            s.mouse.pinchCentre = at;
            s.mouse.pinchChange = 0;
            s.mouse.pinchPage =
                pageview::FindPageAtPoint(*s.pageView, s.view.position, at, s.mouse.pinchFraction, nullptr);
        } else if (s.mouse.pinchDistance == 0) {
            // A step from no distance has no ratio: it changes nothing.
            s.mouse.pinchCentre = at;
            s.mouse.pinchDistance = distance;
        } else {
            const Point centre{(at.x + s.mouse.pinchCentre.x) / 2, (at.y + s.mouse.pinchCentre.y) / 2};
            // Each step adds its relative change. Fingers going from 200 to 230 add 0.15, then
            // from 230 to 253 another 0.10; the sum of 0.25 passes 0.2, so the level rises by one
            // and 0.05 carries over. One message moves at most one level.
            if (distance != s.mouse.pinchDistance)
                s.mouse.pinchChange += static_cast<double>(distance) / s.mouse.pinchDistance - 1.0;
            settings::ScaleContext& sc = *s.scale;
            int level = sc.zoomLevel;
            if (s.mouse.pinchChange > 0.2) {
                s.mouse.pinchChange -= 0.2;
                level = std::min(level + 1, 4);
            } else if (s.mouse.pinchChange < -0.2) {
                s.mouse.pinchChange += 0.2;
                level = std::max(level - 1, 0);
            }
            if (level != sc.zoomLevel) {
                SendSelf(s, kSetZoomLevelMessage, 0, level);
                InvalidatePages(s);
                // Paints at once, so that the page follows the fingers instead of waiting for the
                // queue to empty.
                ui::UpdateWindow(s.window);
            }
            s.mouse.pinchCentre = centre;
            s.mouse.pinchDistance = distance;
        }
    } else if (g.dwID == ui::GID_TWOFINGERTAP) {
        if (!s.app->sharedSettings.MouseButtonFunction)
            ui::SendMessage(s.window, ui::WM_VSCROLL, ui::SB_PAGEUP, 0);
    } else {
        // Other gestures, and a pinch in a scrapbook window, go to default handling.
        handled = false;
    }
    // Whoever handles the message must close the gesture handle; an unhandled one goes on to
    // default processing, which still needs it open.
    if (handled) ui::CloseGestureInfoHandle(lParam);
    (void)wParam;
    return 0;
}

} // namespace

void NoteToolWindowActivation(MainWindowState& s, int slot, platform::WindowHandle window, bool active) {
    // A slot outside the array is ignored, which keeps the write below in bounds.
    if (slot < 0 || slot >= static_cast<int>(s.mouse.toolWindows.size())) return;
    s.mouse.toolWindows[static_cast<size_t>(slot)] = {window, active, platform::GetTickCount()};
}

void ShowCursorOverToolWindow(MainWindowState& s) {
    if (s.mouse.hideTimerArmed || !s.mouse.cursorShown) StopHideTimer(s);
}

void TestLinkUnderMouse(MainWindowState& s) {
    // Callable before a document view exists; it then does nothing.
    if (!s.pageView || !s.app) return;
    pageview::LinkHit hit;
    TestLink(s, s.mouse.last, hit);
    if (hit.changed) {
        ui::SendMessage(s.window, ui::WM_SETCURSOR, s.window, ui::HTCLIENT | (ui::WM_MOUSEMOVE << 16));
        InvalidatePages(s);
    }
}

bool HandleMouseMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                        intptr_t& result) {
    // The handlers below dereference both pointers without checking, so this test must stay ahead
    // of the switch.
    if (!s.app || !s.pageView) return false;
    result = 0;
    switch (msg) {
    case ui::WM_TIMER:
        if (wParam != kHideCursorTimer) return false;
        if (s.mouse.cursorShown) {
            ui::ShowCursor(false);
            s.mouse.cursorShown = false;
        }
        // The timer would repeat every second; stopping it makes the hiding happen once per rest,
        // until a move arms it again.
        ui::KillTimer(s.window, kHideCursorTimer);
        s.mouse.hideTimerArmed = false;
        return true;
    case ui::WM_SETCURSOR:
        if (!OnSetCursor(s, lParam)) return false;
        result = 1;
        return true;
    case ui::WM_MOUSEMOVE:
        result = OnMouseMove(s, lParam);
        return true;
    case ui::WM_NCMOUSEMOVE:
        // Over the frame the cursor must be visible. Returning false lets the default frame
        // handling go on.
        StopHideTimer(s);
        return false;
    case ui::WM_ENTERMENULOOP:
        StopHideTimer(s);
        // While this is set, OnMouseMove does not arm the timer again, so the cursor stays visible
        // over an open menu.
        s.mouse.menuLoop = true;
        return false;
    case ui::WM_EXITMENULOOP:
        s.mouse.menuLoop = false;
        return false;
    case ui::WM_LBUTTONDOWN:
        result = OnLButtonDown(s, lParam);
        return true;
    case ui::WM_LBUTTONUP:
        result = OnLButtonUp(s);
        return true;
    case ui::WM_RBUTTONDOWN:
        result = OnRButtonDown(s, lParam);
        return true;
    case ui::WM_MBUTTONDOWN:
        if (!Busy(s) && !s.mouse.linkActivation) RunBinding(s, 4, Modifiers());
        return true;
    case ui::WM_XBUTTONDOWN: {
        if (Busy(s) || s.mouse.linkActivation) return true;
        const uint32_t keys = static_cast<uint32_t>(wParam & 0xFFFF);
        // Shift and Ctrl come from the message itself, as they were when the button went down,
        // instead of being polled.
        const uint8_t mods = Modifiers((keys & ui::MK_SHIFT) != 0, (keys & ui::MK_CONTROL) != 0);
        RunBinding(s, ((wParam >> 16) & 0xFFFF) == ui::XBUTTON1 ? 14 : 15, mods);
        // A handled X button message is answered with TRUE, unlike the other buttons, which return
        // 0.
        result = 1;
        return true;
    }
    case ui::WM_MOUSEWHEEL:
        result = OnWheel(s, wParam);
        return true;
    case ui::WM_GESTURE: {
        bool handled = false;
        result = OnGesture(s, wParam, lParam, handled);
        return handled;
    }
    default:
        return false;
    }
}

} // namespace viewer
