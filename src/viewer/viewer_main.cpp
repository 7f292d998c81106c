#include "viewer/viewer_main.h"

#include <malloc.h>

#include "platform/base/command_line.h"
#include "platform/gfx/font_lookup.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/dialog.h"
#include "platform/ui/headless.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "settings/command_line.h"
#include "settings/window_geometry.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"

namespace viewer {
namespace ui = platform::ui;

std::u16string IniPathFromCommandLine(std::u16string_view line) {
    std::u16string path;
    if (!line.empty() && line.front() == u'"') {
        size_t end = line.find(u'"', 1);
        path = std::u16string(
            line.substr(1, end == std::u16string_view::npos ? std::u16string_view::npos : end - 1));
    } else {
        path = std::u16string(line.substr(0, line.find(u' ')));
    }
    return settings::ReplaceProgramExtension(path, u"ini");
}

namespace {

// Every paint composes the view in a bitmap of its own (megabytes). Left to the allocator's default, the
// first few come from fresh mappings whose pages all fault in (some 2000 faults, tens of milliseconds on
// a page turn); from the heap, each paint reuses the memory of the last.
void KeepPaintBuffersInTheHeap() {
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
        mallopt(M_TRIM_THRESHOLD, 128 << 20);
        return true;
    }();
    (void)once;
}

} // namespace

ui::WindowHandle StartViewerWindow(ModelessSlots& slots) {
    KeepPaintBuffersInTheHeap();
    // The pages' fonts are looked up once the window exists; the configuration loads meanwhile, once the
    // display is open (asking for the backend opens it): opening it may fork a helper, which must not
    // happen while another thread is busy.
    ui::IsHeadless();
    platform::gfx::LoadFontLookupAhead();
    if (!RegisterMainWindowClass()) return 0;
    const std::u16string ini = IniPathFromCommandLine(platform::CommandLine());
    ClearCurrentAccelerators();
    LoadKeyBindings(ini, 0);

    const auto [x, y, cx, cy] =
        settings::ClampWindowGeometry({platform::GetPrivateProfileInt(u"Setting", u"WindowPositionX", 0, ini),
                                       platform::GetPrivateProfileInt(u"Setting", u"WindowPositionY", 0, ini),
                                       platform::GetPrivateProfileInt(u"Setting", u"WindowSizeX", 800, ini),
                                       platform::GetPrivateProfileInt(u"Setting", u"WindowSizeY", 600, ini)});
    ui::WindowHandle w = ui::CreateWindowEx(0, kMainWindowClass, kMainWindowTitle, ui::WS_OVERLAPPEDWINDOW, x,
                                            y, cx, cy, 0, 0, &slots);
    if (!w) {
        DiscardMainWindowState();
        ClearCurrentAccelerators();
        return 0;
    }
    const bool fullScreen = CurrentMainWindow() && CurrentMainWindow()->showMaximized;
    const int32_t windowMax = platform::GetPrivateProfileInt(u"Setting", u"WindowMax", 1, ini);
    // The text is read while the window manager puts the window on screen; it is laid out at the first size.
    ui::ShowWindowThen(w, windowMax == 1 || fullScreen ? ui::SW_SHOWMAXIMIZED : ui::SW_RESTORE, [w] {
        if (MainWindowState* s = CurrentMainWindow(); s && s->window == w && s->firstSizePending)
            ReadFirstDocumentAhead(*s);
    });
    // Shown at the size it was made with, the window got no size on showing: its first size comes now.
    if (MainWindowState* s = CurrentMainWindow(); s && s->window == w && s->firstSizePending && ui::IsWindow(w)) {
        ui::Rect client{};
        ui::GetClientRect(w, &client);
        ui::SendMessage(w, ui::WM_SIZE, ui::IsZoomed(w) ? ui::SIZE_MAXIMIZED : ui::SIZE_RESTORED,
                        ui::MakeLParam(client.right, client.bottom));
    }
    return w;
}

int RunViewerMessageLoop(ui::WindowHandle w, const ModelessSlots& slots) {
    ui::Message m;
    int32_t exitCode = 0;
    for (;;) {
        int32_t r = ui::GetMessage(&m, 0, 0, 0);
        if (r == 0) {
            exitCode = static_cast<int32_t>(m.wParam);
            break;
        }
        if (r < 0) break;
        bool done = false;
        for (ui::WindowHandle d : slots)
            if (d && ui::IsDialogMessage(d, &m)) {
                done = true;
                break;
            }
        if (done) continue;
        if (ui::TranslateAccelerator(w, CurrentAcceleratorTable(), &m)) continue;
        ui::TranslateMessage(&m);
        ui::DispatchMessage(&m);
    }
    DiscardMainWindowState();
    ClearCurrentAccelerators();
    return exitCode;
}

int ViewerWinMain() {
    ModelessSlots slots{};
    ui::WindowHandle w = StartViewerWindow(slots);
    if (!w) return -1;
    return RunViewerMessageLoop(w, slots);
}

} // namespace viewer
