#include "catalogue/catalogue_main.h"

#include "catalogue/catalogue_key_bindings.h"
#include "platform/base/command_line.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/resource.h"
#include "platform/ui/window.h"
#include "settings/error_box.h"

namespace catalogue {

namespace ui = platform::ui;

platform::WindowHandle StartCatalogueWindow(CatalogueDialogSlots& slots) {
    settings::SetProgramName(kProgramName);
    static const bool registered = RegisterCatalogueWindowClass();
    if (!registered) return 0;
    std::u16string program, ini;
    int16_t mode = kIndexMode;
    ParseCatalogueCommandLine(platform::CommandLine(), program, ini, mode);
    LoadCatalogueKeysOrBuiltIn(ini, platform::kNoWindow);
    const std::u16string section = mode == kIndexMode ? u"Index" : u"Bookshelf";
    const int32_t x = platform::GetPrivateProfileInt(section, u"WindowPositionX", 0, ini);
    const int32_t y = platform::GetPrivateProfileInt(section, u"WindowPositionY", 0, ini);
    const int32_t cx = platform::GetPrivateProfileInt(section, u"WindowSizeX", 800, ini);
    const int32_t cy = platform::GetPrivateProfileInt(section, u"WindowSizeY", 600, ini);
    slots.fill(platform::kNoWindow);
    ui::WindowHandle w = ui::CreateWindowEx(ui::WS_EX_LEFT, kCatalogueWindowClass, kProgramName,
                                            ui::WS_OVERLAPPEDWINDOW, x, y, cx, cy, 0, 0, &slots);
    if (!w || !ui::IsWindow(w)) return 0;
    const int32_t max = platform::GetPrivateProfileInt(section, u"WindowMax", 1, ini);
    ui::ShowWindow(w, max == 1 ? ui::SW_SHOWMAXIMIZED : ui::SW_RESTORE);
    return w;
}

namespace {

// A key of the program's table pressed in one of its modeless dialogs: the window's command, as from
// the window itself (終了 from the narrowing dialog). An edit box keeps the Ctrl keys it edits with, and
// keys without Ctrl or Alt stay the dialog's.
bool IsCommandKeyOfDialog(const ui::Message& m) {
    if (m.message != ui::WM_KEYDOWN && m.message != ui::WM_SYSKEYDOWN) return false;
    const bool ctrl = ui::GetKeyState(ui::VK_CONTROL) < 0, alt = ui::GetKeyState(ui::VK_MENU) < 0;
    if (!ctrl && !alt) return false;
    if (ctrl && !alt && ui::GetClassName(m.window) == ui::kEditClass) {
        switch (m.wParam) {
        case 'A':
        case 'C':
        case 'V':
        case 'X':
        case 'Y':
        case 'Z':
        case ui::VK_INSERT:
        case ui::VK_DELETE:
        case ui::VK_BACK:
        case ui::VK_LEFT:
        case ui::VK_RIGHT:
        case ui::VK_UP:
        case ui::VK_DOWN:
        case ui::VK_HOME:
        case ui::VK_END:
            return false;
        default:
            break;
        }
    }
    return true;
}

} // namespace

void DispatchCatalogueMessage(const CatalogueDialogSlots& slots, ui::Message& m) {
    CatalogueWindow* c = CurrentCatalogueWindow();
    const bool window = c && ui::IsWindow(c->window);
    for (ui::WindowHandle d : slots) {
        if (!d || !(m.window == d || ui::IsChild(d, m.window))) continue;
        if (window && IsCommandKeyOfDialog(m) &&
            ui::TranslateAccelerator(c->window, CatalogueAcceleratorTable(), &m))
            return;
        if (ui::IsDialogMessage(d, &m)) return;
    }
    if (window && ui::TranslateAccelerator(c->window, CatalogueAcceleratorTable(), &m)) return;
    ui::TranslateMessage(&m);
    ui::DispatchMessage(&m);
}

int RunCatalogueMessageLoop(const CatalogueDialogSlots& slots) {
    ui::Message m;
    for (;;) {
        const int32_t r = ui::GetMessage(&m, 0, 0, 0);
        if (r == 0) return static_cast<int32_t>(m.wParam);
        if (r < 0) return -1;
        DispatchCatalogueMessage(slots, m);
    }
}

int CatalogueWinMain() {
    CatalogueDialogSlots slots{};
    if (!StartCatalogueWindow(slots)) return -1;
    return RunCatalogueMessageLoop(slots);
}

} // namespace catalogue
