/*
 * Moves the main window between its normal, busy and full-screen states by rewriting its style
 * bits, while flags in AppSettings record the state. Entering and leaving the busy state take away
 * and give back the resizing bits, but leave the frame alone in full screen. ToggleFullScreen
 * saves styles and placement on the way in and relies on them on the way out. There fullScreenFlag
 * is the live state and WindowSettings::FullScreenMode the wanted one.
 */
#include "settings/window_state.h"

#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace settings {
namespace ui = platform::ui;

namespace {

constexpr uint32_t kSwpFrameChanged = 0x20;
constexpr int32_t kForcedCloseCode = 9;

void ApplyFrameStyle(platform::WindowHandle w, bool resizable) {
    intptr_t style = ui::GetWindowLongPtr(w, ui::GWL_STYLE);
    const intptr_t bits = ui::WS_THICKFRAME | ui::WS_MAXIMIZEBOX;
    ui::SetWindowLongPtr(w, ui::GWL_STYLE, resizable ? (style | bits) : (style & ~bits));
    // A style written by SetWindowLongPtr reaches the cached frame only through a SetWindowPos
    // with the frame-changed flag; the other flags keep place, size and stacking as they are.
    ui::SetWindowPos(w, 0, 0, 0, 0, 0, kSwpFrameChanged | ui::SWP_NOMOVE | ui::SWP_NOSIZE | ui::SWP_NOZORDER);
}

void SetScrollBar(platform::WindowHandle w, int32_t bar, int32_t max, uint32_t page) {
    ui::ScrollInfo si;
    si.mask = ui::SIF_RANGE | ui::SIF_PAGE | ui::SIF_POS | ui::SIF_TRACKPOS;
    si.min = 0;
    si.max = max;
    si.page = page;
    ui::SetScrollInfo(w, bar, &si, true);
}

void CheckFullScreenItem(ui::MenuHandle a, ui::MenuHandle b, bool on) {
    uint32_t flags = ui::MF_BYCOMMAND | (on ? ui::MF_CHECKED : ui::MF_UNCHECKED);
    if (a) ui::CheckMenuItem(a, kFullScreenCommand, flags);
    if (b) ui::CheckMenuItem(b, kFullScreenCommand, flags);
}

} // namespace

void EnterBusyState(AppSettings& app, platform::WindowHandle window) {
    // Raised before the frame changes and left at 1 for the whole busy time; LeaveBusyState clears
    // it only after its own frame change.
    app.sizeChangeSkip = 1;
    if (!app.windowSettings.FullScreenMode) ApplyFrameStyle(window, false);
    app.busyFlag = 1;
}

void LeaveBusyState(AppSettings& app, platform::WindowHandle window) {
    app.sizeChangeSkip = 1;
    app.busyFlag = 0;
    if (!app.windowSettings.FullScreenMode) ApplyFrameStyle(window, true);
    app.sizeChangeSkip = 0;
    // Last: the close destroys the window and with it this context.
    if (app.closeRequested) ui::SendMessage(window, ui::WM_CLOSE, 0, kForcedCloseCode);
}

void GetPresetDpi(const AppSettings& app, double screenDpiX, double screenDpiY, double dpi[2]) {
    switch (app.windowSettings.DpiPreset) {
    case 0:
        dpi[0] = screenDpiX;
        dpi[1] = screenDpiY;
        break;
    case 1:
        dpi[0] = dpi[1] = 208;
        break;
    case 2:
        dpi[0] = dpi[1] = 216;
        break;
    case 3:
        dpi[0] = app.windowSettings.DpiX;
        dpi[1] = app.windowSettings.DpiY;
        break;
    case 4:
        dpi[0] = dpi[1] = 267;
        break;
    default:
        break;
    }
}

bool ToggleFullScreen(AppSettings& app, platform::WindowHandle window, ui::MenuHandle menuBar,
                      ui::MenuHandle menuA, ui::MenuHandle menuB, FullScreenMode mode) {
    WindowSettings& ws = app.windowSettings;
    if (mode == FullScreenMode::Startup && (!ws.FullScreenMode || app.fullScreenFlag)) return false;
    // Acts only when the new settings and the live state disagree: FullScreenMode 0 with
    // fullScreenFlag 1 goes on and leaves full screen. Both are reduced to true or false first, so
    // different nonzero values count as equal.
    if (mode == FullScreenMode::SettingsReplaced && (ws.FullScreenMode != 0) == (app.fullScreenFlag != 0))
        return false;
    app.fullScreenSwitchFlag = 1;
    SetScrollBar(window, ui::SB_VERT, 2, 1);
    app.busyFlag = 1;
    app.busyFlag = 0;
    if (app.fullScreenFlag) {
        ui::SetMenu(window, menuBar);
        ui::SetWindowLongPtr(window, ui::GWL_EXSTYLE, app.fullScreenSavedExStyle);
        // A window that started in full screen saved its style before it was first shown: restoring the
        // style leaves it shown, so that it is placed where it is asked to be and not mapped anew.
        const uint32_t shown =
            static_cast<uint32_t>(ui::GetWindowLongPtr(window, ui::GWL_STYLE)) & ui::WS_VISIBLE;
        // The saved style is a signed 32-bit value; going through uint32_t keeps a set top bit
        // from spreading into the upper half of a 64-bit style.
        ui::SetWindowLongPtr(window, ui::GWL_STYLE, static_cast<uint32_t>(app.fullScreenSavedStyle) | shown);
        const platform::WindowPlacement& wp = app.fullScreenSavedPlacement;
        const platform::Rect& r = wp.rcNormalPosition;
        ui::MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, true);
        ui::ShowWindow(window, static_cast<int32_t>(wp.showCmd));
        CheckFullScreenItem(menuA, menuB, false);
        // Unless WindowMax is set, the position and size in the settings have the last word over
        // the rectangle restored by MoveWindow above.
        if (ws.WindowMax)
            ui::SetWindowPos(window, 0, 0, 0, 0, 0,
                             kSwpFrameChanged | ui::SWP_NOZORDER | ui::SWP_NOMOVE | ui::SWP_NOSIZE);
        else
            ui::SetWindowPos(window, 0, ws.WindowPositionX, ws.WindowPositionY, ws.WindowSizeX,
                             ws.WindowSizeY, kSwpFrameChanged | ui::SWP_NOZORDER);
        // Lowered only after the window calls, whereas the other branch raises it before its own,
        // so handlers run by those calls see full screen in both directions.
        app.fullScreenFlag = 0;
        ws.FullScreenMode = 0;
    } else {
        app.fullScreenFlag = 1;
        ws.FullScreenMode = 1;
        platform::WindowPlacement& wp = app.fullScreenSavedPlacement;
        wp = {};
        wp.length = sizeof(wp);
        wp.showCmd = ui::IsZoomed(window) ? ui::SW_SHOWMAXIMIZED : ui::SW_SHOWNORMAL;
        // At start-up the window may not be maximised yet, so the setting decides what leaving
        // full screen will restore.
        if (mode == FullScreenMode::Startup && ws.WindowMax) wp.showCmd = ui::SW_SHOWMAXIMIZED;
        ui::GetWindowRect(window, &wp.rcNormalPosition);
        app.fullScreenSavedStyle = static_cast<int32_t>(ui::GetWindowLongPtr(window, ui::GWL_STYLE));
        app.fullScreenSavedExStyle = static_cast<int32_t>(ui::GetWindowLongPtr(window, ui::GWL_EXSTYLE));
        // The one screen the layer knows stands for the nearest monitor.
        const int32_t cx = ui::GetSystemMetrics(ui::SM_CXSCREEN), cy = ui::GetSystemMetrics(ui::SM_CYSCREEN);
        ui::SetMenu(window, 0);
        ui::SetWindowLongPtr(window, ui::GWL_STYLE, ui::WS_POPUP | ui::WS_VISIBLE);
        ui::SetWindowPos(window, 0, 0, 0, cx, cy, ui::SWP_SHOWWINDOW | kSwpFrameChanged);
        CheckFullScreenItem(menuA, menuB, true);
    }
    ui::GetWindowRect(window, &app.savedWindowRect);
    // Range 0 to 1 has two positions and a page of 2 covers both, so nothing is left to scroll and
    // the bar goes away. The call before the switch, with range 0 to 2 and page 1, does leave
    // something to scroll.
    SetScrollBar(window, ui::SB_VERT, 1, 2);
    SetScrollBar(window, ui::SB_HORZ, 1, 2);
    app.fullScreenSwitchFlag = 0;
    return true;
}

} // namespace settings
