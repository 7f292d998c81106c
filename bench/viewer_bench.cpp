// rekta-bench viewer FILE [--ini INI] [turns N] [--busy]: the viewer's window (the headless window layer)
// opening a document: from the start of the window to its first painted page, then N page turns (Page
// Down, each applied and painted at once). Between turns the window handles what it queued, as it does
// while the reader reads (--busy: turns back to back, nothing handled between them). The INI, when given,
// is copied beside a temporary program path.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench.h"
#include "pageview/page_view.h"
#include "platform/base/command_line.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return 2;
    const std::string path = fs::absolute(args[0]).string();
    std::string ini;
    int turns = 20;
    bool idle = true;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--ini" && i + 1 < args.size())
            ini = args[++i];
        else if (args[i] == "--busy")
            idle = false;
        else if (args[i] == "turns" && i + 1 < args.size())
            turns = std::max(1, std::atoi(args[++i].c_str()));
    }
    setenv("REKTA_UI", "headless", 0);
    char tmpl[] = "/tmp/rekta-viewer-bench-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    fs::create_directories(dir / "runtime");
    setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
    if (!ini.empty()) fs::copy_file(ini, dir / "RektaViewer.ini");
    platform::SetCommandLineArgs({(dir / "RektaViewer").string(), path});

    viewer::ModelessSlots slots{};
    const double start = bench::NowMs();
    ui::WindowHandle w = viewer::StartViewerWindow(slots);
    if (!w || !ui::IsWindow(w)) {
        std::fprintf(stderr, "file=%s error=the window did not open\n", path.c_str());
        fs::remove_all(dir);
        return 1;
    }
    ui::UpdateWindow(w);
    const double firstPaint = bench::NowMs() - start;
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    const int32_t pages = s.pageView->pageCount;

    auto handleQueued = [] {
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE))
            ui::DispatchMessage(&m);
    };
    std::vector<double> times;
    for (int i = 0; i < turns; ++i) {
        if (idle) handleQueued();
        const double t = bench::NowMs();
        ui::SendMessage(w, ui::WM_COMMAND, 40224, 0);
        ui::UpdateWindow(w);
        times.push_back(bench::NowMs() - t);
    }
    const double firstTurn = times.front();
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2], worst = times.back();
    std::printf("file=%s pages=%d first_paint_ms=%.1f turns=%d%s first_turn_ms=%.2f turn_median_ms=%.2f "
                "turn_max_ms=%.2f peak_kb=%ld\n",
                path.c_str(), pages, firstPaint, turns, idle ? "" : " busy", firstTurn, median, worst,
                bench::PeakRssKb());
    ui::SendMessage(w, ui::WM_CLOSE, 0, 0);
    viewer::DiscardMainWindowState();
    viewer::ClearCurrentAccelerators();
    fs::remove_all(dir);
    return 0;
}

bench::BenchCommand kViewer("viewer", "FILE [--ini INI] [turns N]", Run);

} // namespace
