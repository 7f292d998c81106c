// grep-window FOLDER TEXT [--rounds N] [--types "*.txt"]: a search run started from the search program's
// real window (its dialog, status dialog, progress timer and list repaints, without a display) against
// the same run without the window (as `rekta-bench grep` runs it), in turn, on the window's own settings;
// the medians of both and their ratio.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench.h"
#include "grep/grep_main.h"
#include "grep/grep_main_window.h"
#include "grep/run_driver.h"
#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "resources/grep_resources.h"

namespace {

using namespace grep;
namespace ui = platform::ui;
namespace fs = std::filesystem;

// An even number of rounds gives the upper middle value: {10, 20} yields 20.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Sends the edit notification itself after setting the text, so that the dialog's handler runs as
// it does for typed input. The control id is in the low word, the notification code in the high
// word, and the control's handle goes along as the last argument.
void Type(ui::WindowHandle d, int32_t id, std::u16string_view text) {
    ui::SetDlgItemText(d, id, text);
    ui::SendMessage(d, ui::WM_COMMAND, ui::MakeWParam(uint32_t(id), 5 /* CBN_EDITCHANGE */),
                    static_cast<intptr_t>(ui::GetDlgItem(d, id)));
}

// Pumps as the program's loop does (the dialogs get their keys first) until the condition holds.
void PumpUntil(const std::array<ui::WindowHandle, 5>& slots, const std::function<bool()>& done) {
    // The condition is tested before each wait, and GetMessage blocks, so handling some message
    // has to make it true. A quit message or an error also ends the loop, in which case the
    // condition may not hold on return.
    ui::Message m{};
    while (!done()) {
        if (ui::GetMessage(&m, platform::kNoWindow, 0, 0) <= 0) return;
        bool dialog = false;
        // The slots are read again for each message because dialogs come and go during the run;
        // empty and destroyed ones are skipped. A message that a dialog has handled must not be
        // dispatched a second time.
        for (ui::WindowHandle d : slots)
            if (d && ui::IsWindow(d) && ui::IsDialogMessage(d, &m)) dialog = true;
        if (!dialog) ui::DispatchMessage(&m);
    }
}

int Run(const std::vector<std::string>& args) {
    std::vector<std::string> plain;
    int rounds = 3;
    std::string types = "*.txt";
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--rounds" && i + 1 < args.size())
            rounds = std::max(1, std::atoi(args[++i].c_str()));
        else if (args[i] == "--types" && i + 1 < args.size())
            types = args[++i];
        else
            plain.push_back(args[i]);
    }
    if (plain.size() < 2) {
        std::fprintf(stderr, "usage: grep-window FOLDER TEXT [--rounds N] [--types \"*.txt\"]\n");
        return 2;
    }
    const std::string folder = fs::absolute(plain[0]).lexically_normal().string();
    setenv("REKTA_UI", "headless", 0);
    // mkdtemp replaces the X's in place, so this has to be a writable array.
    char pattern[] = "/tmp/rekta-grep-window-XXXXXX";
    const fs::path home = mkdtemp(pattern);
    fs::create_directories(home / "runtime");
    // The runtime folder named by XDG_RUNTIME_DIR must be accessible to its owner only. It has to
    // be in place before the window starts.
    fs::permissions(home / "runtime", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    // Answers each message box with OK, so that none can stop a run nobody is watching.
    platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
    // Places the program in the new folder, where no INI files lie beside it yet.
    platform::SetCommandLineArgs({(home / "kibGrep").string()});
    std::array<ui::WindowHandle, 5> slots{};
    const ui::WindowHandle w = StartGrepWindow(slots);
    GrepWindow* g = CurrentGrepWindow();
    if (!w || !g) {
        std::fprintf(stderr, "the window did not start\n");
        return 1;
    }
    // The dialog's handle is taken, and its fields are filled, only once the dialog is visible.
    PumpUntil(slots, [&] { return ui::IsWindowVisible(g->state->fileDialog); });
    const ui::WindowHandle d = g->state->fileDialog;
    Type(d, resources::kFsText, platform::Utf8ToUtf16(plain[1]));
    Type(d, resources::kFsFolder, platform::Utf8ToUtf16(folder));
    Type(d, resources::kFsFileTypes, platform::Utf8ToUtf16(types));

    // The run without the window fills its own list and leaves the window's list alone. The line
    // metrics are copied so that the rows of both have the same measure.
    auto list = std::make_unique<ResultList>();
    ConstructResultList(*list);
    list->style.ascent = g->list->style.ascent;
    list->style.descent = g->list->style.descent;
    std::vector<double> window, engine;
    int windowRows = 0, engineRows = 0;
    for (int round = 0; round < rounds; ++round) {
        double t0 = bench::NowMs();
        // SendMessage returns only after the handler has run. The run has to be marked active by
        // then, because PumpUntil tests the condition first and would otherwise end at once.
        ui::SendMessage(d, ui::WM_COMMAND, resources::kFsStart, 0);
        PumpUntil(slots, [&] { return !g->runActive; });
        window.push_back(bench::NowMs() - t0);
        windowRows = g->list->count;

        RunDriver driver;
        // Settings, state, scale and pool are the window's own, so apart from the list both runs
        // work with the same input.
        driver.settings = g->settings.get();
        driver.state = g->state.get();
        driver.scale = g->scale.get();
        driver.list = list.get();
        driver.pool = g->pool.get(); // its workers wait on the program's named events: one pool
        t0 = bench::NowMs();
        RunToEnd(driver);
        engine.push_back(bench::NowMs() - t0);
        engineRows = list->count;
    }
    const double wm = Median(window), em = Median(engine);
    std::printf(
        "folder=%s rounds=%d multi_thread=%d window_rows=%d engine_rows=%d window_ms=%.0f engine_ms=%.0f "
        "ratio=%.3f\n",
        folder.c_str(), rounds, int(g->settings->own.MultiThread), windowRows, engineRows, wm, em,
        em > 0 ? wm / em : 0.0);
    // The report reads g, so it must come before this. The window is gone only once the pump has
    // seen CurrentGrepWindow become null, and the folder it used is removed after that.
    ui::DestroyWindow(w);
    PumpUntil(slots, [&] { return !CurrentGrepWindow(); });
    std::error_code ec;
    fs::remove_all(home, ec);
    return 0;
}

const bench::BenchCommand kGrepWindow("grep-window", "FOLDER TEXT [--rounds N] [--types \"*.txt\"]", Run);

} // namespace
