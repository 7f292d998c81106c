// "文字コード設定(&E)…" in a viewer window on a display: the dialog opens over the window, a fixed encoding
// is chosen as a user does, and after OK the window's reader, its INI file and its reopen menu follow.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "pageview/page_view.h"
#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "resources/encoding_dialog.h"
#include "settings/dialog_window.h"
#include "text/document_file.h"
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

class EncodingDialogGui : public ::testing::Test {
protected:
    void SetUp() override {
        if (Headless()) GTEST_SKIP();
        char tmpl[] = "/tmp/rekta-encoding-gui-XXXXXX";
        dir_ = mkdtemp(tmpl);
        fs::create_directories(dir_ / "runtime");
        setenv("XDG_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
        std::ofstream(dir_ / "RektaViewer.ini", std::ios::binary)
            << Utf16File("[Font]\r\nFaceNameMain=@Noto Serif CJK JP\r\n[Setting]\r\nWindowMax=0\r\n");
        ui::WindowClass cls;
        cls.name = u"REKTA_ENCODING_GUI_STEPS";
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

TEST_F(EncodingDialogGui, FixedEncodingReachesTheReaderTheFileAndTheReopenMenu) {
    const std::string sample = std::string(REKTA_FIXTURES) + "/../../samples/sample.txt";
    platform::SetCommandLineArgs({(dir_ / "RektaViewer").string(), sample});
    window_ = viewer::StartViewerWindow(slots_);
    ASSERT_NE(window_, 0u);
    PumpFor(std::chrono::milliseconds(2500));
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    ASSERT_TRUE(s.reopenMenu);
    EXPECT_EQ(ui::GetMenuState(s.reopenMenu, 0, ui::MF_BYPOSITION) & ui::MF_GRAYED, 0);

    bool shown = false, shot = false, shareOff = false, listOn = false;
    std::u16string caption;
    int phase = 0;
    std::chrono::steady_clock::time_point clicked;
    Steps::step = [&] {
        const ui::WindowHandle d = settings::CurrentDialogWindow();
        if (!d) return false;
        switch (phase++) {
        case 0:
            shown = ui::IsWindowVisible(d);
            caption = ui::GetWindowText(d);
            ui::UserClick(ui::GetDlgItem(d, kDetectUtf7));
            shareOff = !ui::IsWindowEnabled(ui::GetDlgItem(d, kUtf7RateEdit));
            ui::UserSpin(ui::GetDlgItem(d, kEucJpRateSpin), true); // 2.000 -> 3.000
            return false;
        case 1:
            shot = Screenshot("encoding_dialog.png"); // detection as the user set it
            ui::UserClick(ui::GetDlgItem(d, kEncodeFixCheck));
            listOn = ui::IsWindowEnabled(ui::GetDlgItem(d, kFixedEncodeList));
            ui::UserSelect(ui::GetDlgItem(d, kFixedEncodeList), 3); // UTF-8
            clicked = std::chrono::steady_clock::now();
            return false;
        case 2:
            // The display catches up with the clicks (the ticks missed during the screenshot come at once).
            if (std::chrono::steady_clock::now() - clicked < std::chrono::milliseconds(800)) --phase;
            return false;
        case 3:
            Screenshot("encoding_dialog_fixed.png");
            ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
            return true;
        default:
            return true;
        }
    };
    ui::SetTimer(stepWindow_, 1, 200);
    ui::PostMessage(window_, ui::WM_COMMAND, 40046, 0);
    PumpFor(std::chrono::milliseconds(6000));

    EXPECT_TRUE(shown);
    EXPECT_EQ(caption, u"文字コード設定");
    EXPECT_TRUE(shareOff);
    EXPECT_TRUE(listOn);
    EXPECT_TRUE(shot) << "no screenshot tool";
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    const settings::WindowSettings& ws = s.app->windowSettings;
    EXPECT_EQ(ws.EncodeFix, 1);
    EXPECT_EQ(ws.FixedEncode, 3);
    EXPECT_EQ(ws.UTF7, 0);
    EXPECT_DOUBLE_EQ(ws.EUCJP_Rate, 3.0);
    // The reader of the window detects with the new settings; the file holds them.
    EXPECT_TRUE(s.documentFile->reader.detection.encodeFix);
    EXPECT_EQ(s.documentFile->reader.detection.fixedEncode, 3);
    const std::u16string ini = platform::Utf8ToUtf16((dir_ / "RektaViewer.ini").string());
    EXPECT_EQ(platform::GetPrivateProfileString(u"Encode", u"EncodeFix", u"", ini), u"1");
    EXPECT_EQ(platform::GetPrivateProfileString(u"Encode", u"EUCJP_Rate", u"", ini), u"3.000");
    // With the encoding fixed, reopening with detection is no longer offered for a plain text.
    EXPECT_NE(ui::GetMenuState(s.reopenMenu, 0, ui::MF_BYPOSITION) & ui::MF_GRAYED, 0);
}

} // namespace
