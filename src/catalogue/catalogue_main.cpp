#include "catalogue/catalogue_main.h"

#include "catalogue/catalogue_key_bindings.h"
#include "platform/base/command_line.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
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

int RunCatalogueMessageLoop(const CatalogueDialogSlots& slots) {
    ui::Message m;
    for (;;) {
        const int32_t r = ui::GetMessage(&m, 0, 0, 0);
        if (r == 0) return static_cast<int32_t>(m.wParam);
        if (r < 0) return -1;
        bool done = false;
        for (ui::WindowHandle d : slots)
            if (d && ui::IsDialogMessage(d, &m)) {
                done = true;
                break;
            }
        if (done) continue;
        CatalogueWindow* c = CurrentCatalogueWindow();
        if (c && ui::IsWindow(c->window) && ui::TranslateAccelerator(c->window, CatalogueAcceleratorTable(), &m))
            continue;
        ui::TranslateMessage(&m);
        ui::DispatchMessage(&m);
    }
}

int CatalogueWinMain() {
    CatalogueDialogSlots slots{};
    if (!StartCatalogueWindow(slots)) return -1;
    return RunCatalogueMessageLoop(slots);
}

} // namespace catalogue
