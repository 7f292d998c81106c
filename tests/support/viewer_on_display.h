// What the tests that drive a viewer window on a display share: running the window's messages as its
// message loop does, screenshots, a timer that plays a user's steps while a dialog's own loop runs, and a
// viewer started in a program folder of its own, alone or under a window manager given a person's input only.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop_input.h"
#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/ui/window_internal.h"
#include "scoped_env.h"
#include "settings/dialog_window.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace test_support {

inline bool Headless() {
    const char* b = std::getenv("REKTA_UI");
    return b && std::string(b) == "headless";
}

// The visible top-level window (a dialog of ours) with this caption, or 0.
inline platform::WindowHandle FindVisibleTopLevel(std::u16string_view caption) {
    namespace ui = platform::ui;
    platform::WindowHandle found = 0;
    ui::EnumWindows([&](platform::WindowHandle w) {
        if (ui::IsWindowVisible(w) && ui::GetWindowText(w) == caption) {
            found = w;
            return false;
        }
        return true;
    });
    return found;
}

// The viewer's modeless dialogs are offered each message first, as its loop offers them.
inline bool ModelessDialogTakes(platform::ui::Message& m) {
    const viewer::MainWindowState* s = viewer::CurrentMainWindow();
    if (!s || !s->modeless) return false;
    for (platform::WindowHandle d : *s->modeless)
        if (d && platform::ui::IsDialogMessage(d, &m)) return true;
    return false;
}

// Runs the messages as the viewer's loop does: the modeless dialogs' keys, then keys through the
// window's accelerators.
inline void PumpFor(platform::WindowHandle w, std::chrono::milliseconds time) {
    test_support::RunProgramLoopFor(w, viewer::CurrentAcceleratorTable(), ModelessDialogTakes, time);
}

// The whole display into a PNG; false when there is no screenshot tool or it failed.
inline bool Screenshot(const std::filesystem::path& out) {
    if (!std::filesystem::exists("/usr/bin/import")) return false;
    auto p = platform::StartProcess(
        {u"/usr/bin/import", u"-window", u"root", platform::Utf8ToUtf16(out.string())});
    return p && p->Wait(20000) == platform::WaitResult::kSignaled && std::filesystem::exists(out);
}

// A screenshot into the tests' binary folder, where the runs leave their pictures.
inline bool ScreenshotNamed(const std::string& name) {
    return Screenshot(std::filesystem::path(REKTA_TEST_BIN) / name);
}

// A UTF-8 text as the bytes of a UTF-16LE file with BOM.
inline std::string Utf16FileBytes(const std::string& utf8) {
    std::string out = "\xFF\xFE";
    for (char16_t c : platform::Utf8ToUtf16(utf8)) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

// The timer of a window of its own plays the user's steps while a dialog's or the viewer's nested loop
// runs: the step is called on every tick until it returns true.
struct StepTimer {
    static inline std::function<bool()> step;
    static intptr_t Proc(platform::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
        namespace ui = platform::ui;
        if (msg == ui::WM_TIMER && step && step()) {
            ui::KillTimer(w, 1);
            step = nullptr;
        }
        return msg == ui::WM_TIMER ? 0 : ui::DefWindowProc(w, msg, wParam, lParam);
    }
};

// A viewer window started in a temporary program folder with its own INI file and runtime folder.
class ViewerOnDisplay : public ::testing::Test {
protected:
    // The INI file's text before the viewer starts.
    virtual std::string IniText() const {
        return "[Font]\r\nFaceNameMain=@Noto Serif CJK JP\r\n[Setting]\r\nWindowMax=0\r\n";
    }
    void SetUp() override {
        if (Headless()) GTEST_SKIP();
        // A window manager's grab during an earlier test's Alt+drag took Alt's release: no key is held
        // for this test's keys.
        platform::ui::detail::NoteModifiers(false, false, false);
        std::string pattern = (std::filesystem::temp_directory_path() / "rekta-gui-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        std::error_code ec;
        startFolder_ = std::filesystem::current_path(ec);
        std::filesystem::create_directories(dir_ / "runtime");
        runtime_.emplace("XDG_RUNTIME_DIR", (dir_ / "runtime").string());
        std::ofstream(dir_ / "RektaViewer.ini", std::ios::binary) << Utf16FileBytes(IniText());
        namespace ui = platform::ui;
        ui::WindowClass cls;
        cls.name = u"REKTA_GUI_TEST_STEPS";
        cls.proc = StepTimer::Proc;
        ui::RegisterClass(cls);
        stepWindow_ = ui::CreateWindowEx(0, cls.name, u"", 0, 0, 0, 10, 10, 0, 0, nullptr);
    }
    void TearDown() override {
        if (Headless()) return;
        namespace ui = platform::ui;
        StepTimer::step = nullptr;
        if (window_ && ui::IsWindow(window_)) ui::SendMessage(window_, ui::WM_CLOSE, 0, 0);
        ui::DestroyWindow(stepWindow_);
        viewer::DiscardMainWindowState();
        viewer::ClearCurrentAccelerators();
        // The command rows are the process's: a scrapbook window greys some, a fresh process has them all.
        viewer::ResetCommandKeyTable();
        platform::SetMessageBoxBackend({}); // the display's own boxes for the next test
        std::error_code ec;
        // An opened archive moved the process into its unpack folder, which goes with dir_.
        if (!startFolder_.empty()) std::filesystem::current_path(startFolder_, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    // Starts the viewer with these arguments and lets it show its first pages.
    viewer::MainWindowState& Start(const std::vector<std::string>& args) {
        std::vector<std::string> argv{(dir_ / "RektaViewer").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        platform::SetCommandLineArgs(argv);
        window_ = viewer::StartViewerWindow(slots_);
        EXPECT_NE(window_, 0u);
        Pump(std::chrono::milliseconds(2500));
        return *viewer::CurrentMainWindow();
    }
    void Pump(std::chrono::milliseconds time) { PumpFor(window_, time); }
    // Runs the window until the steps are done (at most the time given), then lets it settle.
    void PumpSteps(std::chrono::milliseconds most) {
        const auto end = std::chrono::steady_clock::now() + most;
        while (StepTimer::step && std::chrono::steady_clock::now() < end)
            PumpFor(window_, std::chrono::milliseconds(100));
        PumpFor(window_, std::chrono::milliseconds(1500));
    }
    // Plays the steps every interval from now on. With a settling time each step comes at least that
    // long after the previous one ended, so that the display shows what a step did before the next
    // (ticks missed during a screenshot arrive at once, with no frame drawn between them).
    void RunSteps(std::function<bool()> step, uint32_t intervalMs = 200,
                  std::chrono::milliseconds settle = std::chrono::milliseconds(0)) {
        auto last = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
        StepTimer::step = [step = std::move(step), last, settle] {
            if (std::chrono::steady_clock::now() - *last < settle) return false;
            const bool done = step();
            *last = std::chrono::steady_clock::now();
            return done;
        };
        platform::ui::SetTimer(stepWindow_, 1, intervalMs);
    }
    std::u16string IniPath() const { return platform::Utf8ToUtf16((dir_ / "RektaViewer.ini").string()); }
    std::filesystem::path dir_, startFolder_;
    std::optional<rekta::testing::ScopedEnv> runtime_;
    viewer::ModelessSlots slots_{};
    platform::WindowHandle window_ = 0, stepWindow_ = 0;
};

// A viewer window on a display under a window manager, given a person's input only.
class ViewerWithInput : public ViewerOnDisplay {
protected:
    void SetUp() override {
        ViewerOnDisplay::SetUp();
        if (IsSkipped()) return;
        if (!HaveRealInput()) GTEST_SKIP() << "no xdotool or openbox (scripts/deps.sh installs them)";
        wm_.emplace();
        if (!wm_->Start()) GTEST_SKIP() << "openbox did not start";
    }
    void TearDown() override {
        ViewerOnDisplay::TearDown();
        wm_.reset();
    }
    // The steps as the base plays them, but not for ever: steps still unfinished after a while (a control
    // not found, a click that missed) fail the test and the open dialogs are left with Escape, so that the
    // dialog's loop ends and the test with it. A dialog that Escape does not close (a property sheet whose
    // page holds on) is ended after a few tries, and the steps stop whatever is still open then.
    void RunSteps(std::function<bool()> step, uint32_t intervalMs = 200,
                  std::chrono::milliseconds settle = std::chrono::milliseconds(0)) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
        ViewerOnDisplay::RunSteps(
            [step = std::move(step), deadline, failed = false, dialog = platform::WindowHandle{0},
             appeared = std::chrono::steady_clock::time_point{}, tries = 0]() mutable {
                const auto now = std::chrono::steady_clock::now();
                // A dialog that has just come is still being placed by the window manager: the places
                // of its controls count once it has stood still for a moment.
                if (const platform::WindowHandle d = settings::CurrentDialogWindow(); d != dialog) {
                    dialog = d;
                    appeared = now;
                }
                if (dialog && now - appeared < std::chrono::milliseconds(600)) return false;
                if (now < deadline) return step();
                if (!failed) ADD_FAILURE() << "the steps did not finish in time";
                failed = true;
                const platform::WindowHandle open = settings::CurrentDialogWindow();
                if (!open) return true;
                ++tries;
                if (tries <= 4) {
                    XdoTool("key Escape");
                    return false;
                }
                if (tries <= 8) {
                    platform::ui::EndDialog(open, 2);
                    return false;
                }
                ADD_FAILURE() << "a dialog stayed open after Escape and EndDialog";
                return true;
            },
            intervalMs, settle);
    }
    // The item of the viewer's menu bar at this path, chosen with the pointer.
    bool Choose(std::initializer_list<std::string_view> path) {
        return ChooseFromMenu(window_, path, [this](std::chrono::milliseconds t) { Pump(t); });
    }
    std::optional<WindowManager> wm_;
};

} // namespace test_support
