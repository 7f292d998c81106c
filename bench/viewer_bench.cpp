// rekta-bench viewer FILE [--ini INI] [turns N] [--busy] [--step]: the viewer's window (the headless
// window layer, or GTK when REKTA_UI=gtk) opening a document: from the start of the window to its first
// painted page and how many layouts ran until then, then N page turns, each applied and painted at once:
// Page Down, or with --step the page step that moves in some twenty steps. Wall and CPU time per turn,
// CPU time per step. Between turns the window handles what it queued, as it does while the reader reads
// (--busy: turns back to back, nothing handled between them). The INI, when given, is copied beside a
// temporary program path.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench.h"
#include "pageview/line_composer.h"
#include "pageview/page_index.h"
#include "pageview/page_view.h"
#include "platform/base/command_line.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "text/progress_holder.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/viewer_main.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

struct Figures {
    double median = 0, worst = 0;
};
Figures Summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return 2;
    const std::string path = fs::absolute(args[0]).string();
    std::string ini;
    int turns = 20;
    bool idle = true, stepped = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--ini" && i + 1 < args.size())
            ini = args[++i];
        else if (args[i] == "--busy")
            idle = false;
        else if (args[i] == "--step")
            stepped = true;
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
    // Every layout of more than a few lines shows its progress caption once.
    const long layouts = std::count(s.progress->captions.begin(), s.progress->captions.end(), u"ページ作成中");

    auto handleQueued = [] {
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE))
            ui::DispatchMessage(&m);
    };
    std::vector<double> wall, cpu, perStep, composed;
    for (int i = 0; i < turns; ++i) {
        if (idle) handleQueued();
        const double t = bench::NowMs(), c = CpuMs();
        const uint64_t lines = pageview::ComposedLineCount();
        const int32_t y = s.view.position.y;
        int steps = 1;
        if (stepped) {
            // The page step moves the distance to the next page in steps of a twentieth (at least 2 px),
            // or 1008 px in steps of 50 when there is no next page.
            const int32_t d = pageview::GetNextPageScroll(*s.pageView, s.view.position);
            const int32_t total = d > 0 ? d : 1008, step = d > 0 ? std::max(d / 20, 2) : 50;
            steps = (total + step - 1) / step;
            ui::SendMessage(w, viewer::kScrollToNextPageMessage, 0, 0);
        } else {
            ui::SendMessage(w, ui::WM_COMMAND, 40224, 0);
        }
        ui::UpdateWindow(w);
        wall.push_back(bench::NowMs() - t);
        cpu.push_back(CpuMs() - c);
        perStep.push_back(cpu.back() / steps);
        composed.push_back(static_cast<double>(pageview::ComposedLineCount() - lines));
        if (s.view.position.y == y) break; // the end of the document
    }
    const double firstTurn = wall.front();
    const Figures w1 = Summarise(wall), c1 = Summarise(cpu), st = Summarise(perStep), cl = Summarise(composed);
    // The window shows the pages it opens on before the rest of the text is laid out.
    const double openingPaint = s.firstPagesPaintMs > 0 ? s.firstPagesPaintMs - start : firstPaint;
    std::printf(
        "file=%s pages=%d opening_paint_ms=%.1f first_paint_ms=%.1f layouts=%ld turns=%zu%s%s "
        "first_turn_ms=%.2f turn_median_ms=%.2f turn_max_ms=%.2f turn_cpu_median_ms=%.2f turn_cpu_max_ms=%.2f "
        "step_cpu_median_ms=%.3f step_cpu_max_ms=%.3f composed_lines_median=%.0f composed_lines_max=%.0f "
        "peak_kb=%ld\n",
        path.c_str(), pages, openingPaint, firstPaint, layouts, wall.size(), stepped ? " stepped" : "",
        idle ? "" : " busy", firstTurn, w1.median, w1.worst, c1.median, c1.worst, st.median, st.worst,
        cl.median, cl.worst, bench::PeakRssKb());
    ui::SendMessage(w, ui::WM_CLOSE, 0, 0);
    viewer::DiscardMainWindowState();
    viewer::ClearCurrentAccelerators();
    fs::remove_all(dir);
    return 0;
}

bench::BenchCommand kViewer("viewer", "FILE [--ini INI] [turns N] [--busy] [--step]", Run);

} // namespace
