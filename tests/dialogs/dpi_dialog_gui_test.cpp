// "DPI設定(&D)…" in a viewer window on a display: the dialog opens over the window, the explicit preset
// is chosen and typed as a user does, and after OK the pages are laid out at the new resolution.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "fonts/font_set.h"
#include "pageview/page_view.h"
#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "resources/dpi_dialog.h"
#include "settings/dialog_window.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace resources;

bool Headless() {
    const char* b = std::getenv("REKTA_UI");
    return b && std::string(b) == "headless";
}

std::string Utf16File(const std::string& utf8) {
    std::string out = "\xFF\xFE";
    for (char16_t c : platform::Utf8ToUtf16(utf8)) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

void PumpFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        ui::WaitMessage(20);
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            if (ui::TranslateAccelerator(m.window, viewer::CurrentAcceleratorTable(), &m)) continue;
            ui::TranslateMessage(&m);
            ui::DispatchMessage(&m);
        }
    }
}

bool Screenshot(const std::string& name) {
    if (!fs::exists("/usr/bin/import")) return false;
    const fs::path out = fs::path(REKTA_TEST_BIN) / name;
    auto p = platform::StartProcess(
        {u"/usr/bin/import", u"-window", u"root", platform::Utf8ToUtf16(out.string())});
    return p && p->Wait(20000) == platform::WaitResult::kSignaled && fs::exists(out);
}

// A timer of a window of its own runs the user's steps while the dialog's loop runs.
struct Steps {
    static inline std::function<bool()> step; // returns true when done
    static intptr_t Proc(platform::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
        if (msg == ui::WM_TIMER && step && step()) {
            ui::KillTimer(w, 1);
            step = nullptr;
        }
        return msg == ui::WM_TIMER ? 0 : ui::DefWindowProc(w, msg, wParam, lParam);
    }
};

class DpiDialogGui : public ::testing::Test {
protected:
    void SetUp() override {
        if (Headless()) GTEST_SKIP();
        char tmpl[] = "/tmp/rekta-dpi-gui-XXXXXX";
        dir_ = mkdtemp(tmpl);
        fs::create_directories(dir_ / "runtime");
        setenv("XDG_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
        std::ofstream(dir_ / "RektaViewer.ini", std::ios::binary)
            << Utf16File("[Font]\r\nFaceNameMain=@Noto Serif CJK JP\r\n[Setting]\r\nWindowMax=0\r\n");
        ui::WindowClass cls;
        cls.name = u"REKTA_DPI_GUI_STEPS";
        cls.proc = Steps::Proc;
        ui::RegisterClass(cls);
        stepWindow_ = ui::CreateWindowEx(0, cls.name, u"", 0, 0, 0, 10, 10, 0, 0, nullptr);
    }
    void TearDown() override {
        if (Headless()) return;
        if (window_ && ui::IsWindow(window_)) ui::SendMessage(window_, ui::WM_CLOSE, 0, 0);
        ui::DestroyWindow(stepWindow_);
        viewer::DiscardMainWindowState();
        viewer::ClearCurrentAccelerators();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
    viewer::ModelessSlots slots_{};
    ui::WindowHandle window_ = 0, stepWindow_ = 0;
};

TEST_F(DpiDialogGui, ExplicitResolutionLaysThePagesOutAgain) {
    const std::string sample = std::string(REKTA_FIXTURES) + "/../../samples/sample.txt";
    platform::SetCommandLineArgs({(dir_ / "RektaViewer").string(), sample});
    window_ = viewer::StartViewerWindow(slots_);
    ASSERT_NE(window_, 0u);
    PumpFor(std::chrono::milliseconds(2500));
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    ASSERT_TRUE(s.pageView->fontSets && s.pageView->fontSets->current);
    const int heightBefore = std::abs(s.pageView->fontSets->current->logFont.lfHeight);
    const int pagesBefore = s.pageView->pageCount;

    bool shown = false, shot = false, wasDisabled = false;
    std::u16string caption, xText;
    int phase = 0;
    Steps::step = [&] {
        const ui::WindowHandle d = settings::CurrentDialogWindow();
        if (!d) return false;
        switch (phase++) {
        case 0:
            shown = ui::IsWindowVisible(d);
            caption = ui::GetWindowText(d);
            wasDisabled = !ui::IsWindowEnabled(ui::GetDlgItem(d, kDpiXEdit));
            ui::UserSelect(ui::GetDlgItem(d, kDpiPresetList), 3);
            ui::UserType(ui::GetDlgItem(d, kDpiXEdit), u"143.5");
            ui::UserSpin(ui::GetDlgItem(d, kDpiXSpin), true); // 144
            ui::UserType(ui::GetDlgItem(d, kDpiYEdit), u"144");
            return false;
        case 1:
            shot = Screenshot("dpi_dialog.png"); // the dialog as the user filled it
            xText = ui::GetDlgItemText(d, kDpiXEdit);
            ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
            return true;
        default:
            return true;
        }
    };
    ui::SetTimer(stepWindow_, 1, 200);
    ui::PostMessage(window_, ui::WM_COMMAND, 40032, 0);
    PumpFor(std::chrono::milliseconds(5000));

    EXPECT_TRUE(shown);
    EXPECT_EQ(caption, u"DPI設定");
    EXPECT_TRUE(wasDisabled);
    EXPECT_EQ(xText, u"144.00000");
    EXPECT_TRUE(shot) << "no screenshot tool";
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    EXPECT_EQ(s.app->windowSettings.DpiPreset, 3);
    EXPECT_DOUBLE_EQ(s.app->windowSettings.DpiX, 144);
    EXPECT_DOUBLE_EQ(s.scale->conversionDpiX, 144);
    EXPECT_DOUBLE_EQ(s.scale->conversionDpiY, 144);
    // The fonts are rebuilt at 1.5 times the screen's resolution and the pages laid out again: the window
    // shows the same text larger, on more pages.
    ASSERT_TRUE(s.pageView->fontSets && s.pageView->fontSets->current);
    const int heightAfter = std::abs(s.pageView->fontSets->current->logFont.lfHeight);
    EXPECT_NEAR(heightAfter, heightBefore * 1.5, 1.0);
    EXPECT_GT(s.pageView->pageCount, pagesBefore);
    EXPECT_TRUE(Screenshot("dpi_after.png"));
}

} // namespace
