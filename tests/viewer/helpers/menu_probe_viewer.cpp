// A viewer process whose File menu a test reads: menu_probe_viewer <program path> <document> <out file>
// runs the viewer on the document as RektaViewer does and keeps in <out file> its window handle (first
// line) and the text of the "開く" item (second line, UTF-8), rewritten whenever the text changes. Exits
// with the viewer's code, 3 on bad arguments.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace {

namespace ui = platform::ui;

std::string g_out, g_written;

intptr_t ProbeProc(platform::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg != ui::WM_TIMER) return ui::DefWindowProc(w, msg, wParam, lParam);
    const viewer::MainWindowState* s = viewer::CurrentMainWindow();
    if (!s || !s->mainMenu) return 0;
    const std::string text = std::to_string(s->window) + "\n" +
                             platform::Utf16ToUtf8(ui::GetMenuString(s->mainMenu, 40075, ui::MF_BYCOMMAND)) +
                             "\n";
    if (text != g_written) {
        const std::string temp = g_out + ".part";
        std::ofstream(temp, std::ios::binary) << text;
        std::rename(temp.c_str(), g_out.c_str());
        g_written = text;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: menu_probe_viewer <program path> <document> <out file>\n");
        return 3;
    }
    g_out = argv[3];
    platform::SetCommandLineArgs({argv[1], argv[2]});
    viewer::ModelessSlots slots{};
    const platform::WindowHandle window = viewer::StartViewerWindow(slots);
    if (!window) return 1;
    ui::WindowClass cls;
    cls.name = u"REKTA_MENU_PROBE";
    cls.proc = ProbeProc;
    ui::RegisterClass(cls);
    const platform::WindowHandle probe = ui::CreateWindowEx(0, cls.name, u"", 0, 0, 0, 10, 10, 0, 0, nullptr);
    ui::SetTimer(probe, 1, 100);
    const int code = viewer::RunViewerMessageLoop(window, slots);
    ui::DestroyWindow(probe);
    return code;
}
