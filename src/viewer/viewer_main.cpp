#include "viewer/viewer_main.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <utility>

#include "platform/base/command_line.h"
#include "platform/chartype/chartype.h"
#include "platform/gfx/font_lookup.h"
#include "platform/profile/ini_file.h"
#include "platform/regex/standard_regex.h"
#include "platform/ui/dialog.h"
#include "platform/ui/headless.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"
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

// The first paint's bitmaps (the window's, the off-screen and the background one, each about the screen's
// size) come from heap pages never touched, and their faults would all fall in that paint: another thread
// touches such a block while the window is made and shown, and the block is freed back to the heap (kept
// there, see above) just before the first size.
class PaintHeapAhead {
public:
    void Start(size_t bytes) {
        if (block_ || bytes == 0) return;
        block_ = static_cast<char*>(std::malloc(bytes));
        if (!block_) return;
        toucher_ = std::thread([block = block_, bytes] {
            for (size_t i = 0; i < bytes; i += 4096)
                reinterpret_cast<volatile char*>(block)[i] = 0;
        });
    }
    void Release() {
        if (toucher_.joinable()) toucher_.join();
        std::free(std::exchange(block_, nullptr));
    }
    ~PaintHeapAhead() { Release(); }

private:
    char* block_ = nullptr;
    std::thread toucher_;
};

PaintHeapAhead g_paintHeapAhead;

// The first regular expression a process compiles sets up the library's shared tables (some 2 ms), and
// the opening pages' links are marked with one; the layout of the opening pages classifies every unit
// through a table of all 65,536 units filled at its first use (some 3 ms): another thread does both while
// the window is made.
class RegexSetUpAhead {
public:
    void Start() {
        static bool started = false;
        if (std::exchange(started, true)) return;
        thread_ = std::thread([] {
            platform::StandardRegex regex;
            regex.Compile(settings::kDefaultLinkPattern);
            platform::CharTypeCtype3(u'\0');
        });
    }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    ~RegexSetUpAhead() { Join(); }

private:
    std::thread thread_;
};

RegexSetUpAhead g_regexSetUpAhead;

size_t FirstPaintBytes() {
    const ui::Rect area = ui::GetWorkArea();
    const size_t pixels = static_cast<size_t>(std::max(0, area.Width())) * std::max(0, area.Height());
    return 3 * 4 * std::min<size_t>(pixels, 3840 * 2160);
}

} // namespace

ui::WindowHandle StartViewerWindow(ModelessSlots& slots) {
    KeepPaintBuffersInTheHeap();
    // The pages' fonts are looked up once the window exists; the configuration loads meanwhile, from the
    // moment the display is open (asking for the backend opens it), or at once without a display.
    ui::SetDisplayOpenedWork(platform::gfx::LoadFontLookupAhead);
    ui::IsHeadless();
    platform::gfx::LoadFontLookupAhead();
    g_regexSetUpAhead.Start();
    if (!ui::IsHeadless()) g_paintHeapAhead.Start(FirstPaintBytes());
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
        g_paintHeapAhead.Release();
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
        g_paintHeapAhead.Release();
        g_regexSetUpAhead.Join();
    });
    g_paintHeapAhead.Release();
    g_regexSetUpAhead.Join();
    // Shown at the size it was made with, the window got no size on showing: its first size comes now.
    if (MainWindowState* s = CurrentMainWindow();
        s && s->window == w && s->firstSizePending && ui::IsWindow(w)) {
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
