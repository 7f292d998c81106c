/*
 * Starts the search program and runs it until it quits. GrepWinMain owns an array of five window
 * handles; its address travels through window creation, the window's create handler stores its
 * dialogs there, and the message loop then reads the same array. The key bindings are loaded
 * before the window exists, since the loop uses the accelerator table built from them.
 */
#include "grep/grep_main.h"

#include "grep/grep_key_bindings.h"
#include "grep/grep_main_window.h"
#include "platform/base/command_line.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "settings/command_line.h"
#include "settings/error_box.h"
#include "settings/window_geometry.h"

namespace grep {

namespace ui = platform::ui;

bool IsZeroRect(const platform::Rect& r) {
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

ui::WindowHandle StartGrepWindow(std::array<ui::WindowHandle, 5>& slots) {
    settings::SetProgramName(kGrepProgramName);
    static const bool registered = RegisterGrepWindowClass();
    if (!registered) return 0;
    const std::u16string ini =
        settings::ReplaceProgramExtension(ProgramPathFromCommandLine(platform::CommandLine()), u"ini");
    LoadGrepKeysOrBuiltIn(ini, platform::kNoWindow);
    const auto [x, y, cx, cy] =
        settings::ClampWindowGeometry({platform::GetPrivateProfileInt(u"Setting", u"WindowPositionX", 0, ini),
                                       platform::GetPrivateProfileInt(u"Setting", u"WindowPositionY", 0, ini),
                                       platform::GetPrivateProfileInt(u"Setting", u"WindowSizeX", 800, ini),
                                       platform::GetPrivateProfileInt(u"Setting", u"WindowSizeY", 600, ini)});
    ui::WindowHandle w =
        ui::CreateWindowEx(ui::WS_EX_LEFT, kGrepWindowClass, kGrepProgramName,
                           ui::WS_CLIPCHILDREN | ui::WS_OVERLAPPEDWINDOW, x, y, cx, cy, 0, 0,
                           &slots);
    // The create handler can send WM_CLOSE to its own window, so a non-zero handle alone does not
    // prove that the window still exists.
    if (!w || !ui::IsWindow(w)) return 0;
    const int32_t max = platform::GetPrivateProfileInt(u"Setting", u"WindowMax", 1, ini);
    // A missing WindowMax key reads as 1, so a first start is maximized.
    ui::ShowWindow(w, max == 1 ? ui::SW_SHOWMAXIMIZED : ui::SW_RESTORE);
    return w;
}

int RunGrepMessageLoop(ui::WindowHandle w, const std::array<ui::WindowHandle, 5>& slots) {
    ui::Message m;
    int32_t exitCode = 0;
    for (;;) {
        const int32_t r = ui::GetMessage(&m, 0, 0, 0);
        if (r == 0) {
            exitCode = static_cast<int32_t>(m.wParam);
            break;
        }
        // A negative result is a GetMessage failure, not a message: the loop ends with exit code
        // 0.
        if (r < 0) break;
        bool done = false;
        // Dialogs come before the accelerators, so typing in a dialog is not taken as a command.
        // IsDialogMessage has already dispatched what it accepts, hence no second dispatch.
        for (ui::WindowHandle d : slots)
            if (d && ui::IsDialogMessage(d, &m)) {
                done = true;
                break;
            }
        if (done) continue;
        if (ui::IsWindow(w) && ui::TranslateAccelerator(w, GrepAcceleratorTable(), &m)) continue;
        ui::TranslateMessage(&m);
        ui::DispatchMessage(&m);
    }
    return exitCode;
}

int GrepWinMain() {
    std::array<ui::WindowHandle, 5> slots{};
    ui::WindowHandle w = StartGrepWindow(slots);
    if (!w) return -1;
    return RunGrepMessageLoop(w, slots);
}

} // namespace grep
