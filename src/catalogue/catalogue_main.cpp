#include "catalogue/catalogue_main.h"

#include "catalogue/catalogue_key_bindings.h"
#include "platform/base/command_line.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/resource.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"
#include "settings/error_box.h"

namespace catalogue {

namespace ui = platform::ui;

namespace {

// A key of the program's table pressed in one of its modeless dialogs goes to the window as its command
// (終了 from the narrowing dialog's edit box), posted so that the dialog's key handling is over first.
// Keys without Ctrl or Alt stay the dialog's, and an edit box keeps the Ctrl keys it edits with.
intptr_t DialogCommandKeyHook(int32_t code, uintptr_t wParam, intptr_t lParam);

ui::HookHandle& DialogKeyHook() {
    static ui::HookHandle hook = 0;
    return hook;
}

bool IsEditingKey(ui::WindowHandle focus, uint32_t vk) {
    if (ui::GetClassName(focus) != ui::kEditClass) return false;
    switch (vk) {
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
        return true;
    default:
        return false;
    }
}

uint16_t DialogCommandKey(uint32_t vk) {
    CatalogueWindow* c = CurrentCatalogueWindow();
    const ui::WindowHandle focus = ui::GetFocus();
    if (!c || !c->slots || !ui::IsWindow(c->window) || !focus) return 0;
    bool inDialog = false;
    for (ui::WindowHandle d : *c->slots)
        inDialog = inDialog || (d && (d == focus || ui::IsChild(d, focus)));
    const bool ctrl = ui::GetKeyState(ui::VK_CONTROL) < 0, alt = ui::GetKeyState(ui::VK_MENU) < 0;
    if (!inDialog || (!ctrl && !alt) || (ctrl && !alt && IsEditingKey(focus, vk))) return 0;
    uint8_t mods = ui::FVIRTKEY;
    if (ui::GetKeyState(ui::VK_SHIFT) < 0) mods |= ui::FSHIFT;
    if (ctrl) mods |= ui::FCONTROL;
    if (alt) mods |= ui::FALT;
    for (const ui::Accel& a : CatalogueAccelerators())
        if (a.key == vk && (a.fVirt & (ui::FVIRTKEY | ui::FSHIFT | ui::FCONTROL | ui::FALT)) == mods &&
            CatalogueCommandEnabled(a.cmd))
            return a.cmd;
    return 0;
}

intptr_t DialogCommandKeyHook(int32_t code, uintptr_t wParam, intptr_t lParam) {
    const bool press = (static_cast<uint64_t>(lParam) & 0x80000000u) == 0;
    if (code >= 0 && press) {
        if (const uint16_t command = DialogCommandKey(static_cast<uint32_t>(wParam) & 0xFF)) {
            ui::PostMessage(CurrentCatalogueWindow()->window, ui::WM_COMMAND, ui::MakeWParam(command, 1), 0);
            return 1;
        }
    }
    return ui::CallNextHookEx(DialogKeyHook(), code, wParam, lParam);
}

} // namespace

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
    // A quit left by an earlier window of this process was for the loop that window ran: kept, it would
    // come first out of every pump of the new window's long operations and starve their timers and input.
    ui::Message stale;
    ui::PeekMessage(&stale, 0, ui::WM_QUIT, ui::WM_QUIT, ui::PM_REMOVE);
    if (!DialogKeyHook()) DialogKeyHook() = ui::SetWindowsHookEx(ui::WH_KEYBOARD, DialogCommandKeyHook);
    ui::WindowHandle w = ui::CreateWindowEx(ui::WS_EX_LEFT, kCatalogueWindowClass, kProgramName,
                                            ui::WS_OVERLAPPEDWINDOW, x, y, cx, cy, 0, 0, &slots);
    if (!w || !ui::IsWindow(w)) return 0;
    const int32_t max = platform::GetPrivateProfileInt(section, u"WindowMax", 1, ini);
    ui::ShowWindow(w, max == 1 ? ui::SW_SHOWMAXIMIZED : ui::SW_RESTORE);
    return w;
}

void DispatchCatalogueMessage(const CatalogueDialogSlots& slots, ui::Message& m) {
    for (ui::WindowHandle d : slots)
        if (d && ui::IsDialogMessage(d, &m)) return;
    CatalogueWindow* c = CurrentCatalogueWindow();
    if (c && ui::IsWindow(c->window) && ui::TranslateAccelerator(c->window, CatalogueAcceleratorTable(), &m))
        return;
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
