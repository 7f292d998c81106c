// The viewer on a display with a window manager and with a second viewer process: maximised at start it
// paints its whole client area, grown by the window manager it paints the new area too, it opens again
// where it was left, and a second viewer hands its document (and line) over to it.
#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ipc/window_handles.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "settings/instance_map.h"
#include "support/viewer_fixture.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using Clock = std::chrono::steady_clock;

namespace {

bool Headless() {
    return std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless";
}

// Runs the window's messages for a while, or until done() holds.
template <class F> bool PumpUntil(F done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (done()) return true;
        ui::WaitMessage(20);
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            ui::TranslateMessage(&m);
            ui::DispatchMessage(&m);
        }
    }
    return done();
}
void PumpFor(std::chrono::milliseconds time) {
    PumpUntil([] { return false; }, time);
}

bool RunTool(const std::vector<std::u16string>& argv) {
    auto p = platform::StartProcess(argv);
    int status = 0;
    return p && p->Wait(20000, &status) == platform::WaitResult::kSignaled && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

bool Screenshot(const fs::path& out) {
    return fs::exists("/usr/bin/import") &&
           RunTool({u"/usr/bin/import", u"-window", u"root", platform::Utf8ToUtf16(out.string())}) && fs::exists(out);
}

// The colour of one screen pixel of a screenshot, as 0xRRGGBB.
uint32_t PixelAt(const fs::path& png, int x, int y) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    uint32_t p = 0xFFFFFFFF;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && x >= 0 && y >= 0 &&
        x < cairo_image_surface_get_width(s) && y < cairo_image_surface_get_height(s)) {
        cairo_surface_flush(s);
        p = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                               y * cairo_image_surface_get_stride(s) + x * 4) &
            0xFFFFFF;
    }
    cairo_surface_destroy(s);
    return p;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The desk (and the rulers) green and the paper pale yellow, colours no widget has (COLORREF values).
constexpr const char* kColours = "[NormalColor]\r\nBorder=49152\r\nPage=12648447\r\n";
constexpr uint32_t kGreen = 0x00C000, kPaper = 0xFFFFC0;

class WindowManagerGuiTest : public testviewer::ViewerWindowTest {
protected:
    void SetUp() override {
        if (Headless()) GTEST_SKIP();
        ViewerWindowTest::SetUp();
        if (!fs::exists("/usr/bin/openbox")) GTEST_SKIP() << "no window manager (scripts/deps.sh installs one)";
        wm = platform::StartProcess({u"/usr/bin/openbox", u"--sm-disable"});
        ASSERT_TRUE(wm);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        dir.WriteFile("story.txt",
                      ReadAll(fs::path(REKTA_FIXTURES) / "viewer" / "snowy_station.txt"));
    }
    void TearDown() override {
        ViewerWindowTest::TearDown();
        if (wm) {
            ::kill(wm->Id(), SIGTERM);
            wm->Wait(5000);
        }
    }
    // The window's client rectangle on the screen.
    ui::Rect ClientOnScreen() {
        ui::Rect c{};
        ui::GetClientRect(window, &c);
        ui::Point o{0, 0};
        ui::ClientToScreen(window, &o);
        return {o.x, o.y, o.x + c.right, o.y + c.bottom};
    }
    // The far edges of the client area show what the viewer painted: its desk or a page.
    void ExpectPaintedEdges(const fs::path& png, const std::string& what) {
        const ui::Rect r = ClientOnScreen();
        for (auto [x, y] : {std::pair{r.right - 3, r.bottom - 3}, std::pair{r.right - 3, (r.top + r.bottom) / 2},
                            std::pair{(r.left + r.right) / 2, r.bottom - 3}}) {
            const uint32_t p = PixelAt(png, x, y);
            EXPECT_TRUE(p == kGreen || p == kPaper) << what << " at " << x << "," << y << ": " << std::hex << p;
        }
    }
    std::optional<platform::Process> wm;
};

TEST_F(WindowManagerGuiTest, MaximisedGrownMovedAndReopenedTheWindowPaintsAllOfItself) {
    dir.WriteFile("RektaViewer.ini", testviewer::Utf16File(kColours));
    ASSERT_NE(Start({(dir.path() / "story.txt").string()}), 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    PumpFor(std::chrono::milliseconds(1500));
    EXPECT_TRUE(ui::IsZoomed(window));
    ui::Rect c{};
    ui::GetClientRect(window, &c);
    EXPECT_GT(c.right, 1000) << "maximised on a 1280 x 1024 screen";
    const fs::path maximised = fs::path(REKTA_TEST_BIN) / "viewer_wm_maximised.png";
    ASSERT_TRUE(Screenshot(maximised));
    ExpectPaintedEdges(maximised, "maximised");

    // Back to 800 x 600, then grown by the window manager as a drag would.
    ui::ShowWindow(window, ui::SW_RESTORE);
    ui::MoveWindow(window, 40, 30, 800, 600, true);
    PumpFor(std::chrono::milliseconds(1500));
    ASSERT_TRUE(RunTool({u"/usr/bin/xdotool", u"search", u"--onlyvisible", u"--pid",
                         platform::Utf8ToUtf16(std::to_string(::getpid())), u"--name", u"RektaViewer",
                         u"windowsize", u"%@", u"1240", u"880"}));
    ASSERT_TRUE(PumpUntil([&] { return ui::GetClientRect(window, &c) && c.right >= 1200; },
                          std::chrono::milliseconds(5000)));
    PumpFor(std::chrono::milliseconds(1500)); // the size-move settles and the layout runs once
    EXPECT_EQ(s.app->sizeMoveFlag, 0);
    const fs::path grown = fs::path(REKTA_TEST_BIN) / "viewer_wm_grown.png";
    ASSERT_TRUE(Screenshot(grown));
    ExpectPaintedEdges(grown, "grown to 1240 x 880");
    ui::Rect placed{};
    ui::GetWindowRect(window, &placed);

    // Closed and started again: it opens at the same place and size.
    ui::SendMessage(window, ui::WM_CLOSE, 0, 0);
    ASSERT_FALSE(ui::IsWindow(window));
    Pump();
    viewer::DiscardMainWindowState();
    viewer::ClearCurrentAccelerators();
    window = 0;
    const std::string ini = dir.ReadFile("RektaViewer.ini");
    ASSERT_NE(Start({(dir.path() / "story.txt").string()}), 0u);
    PumpFor(std::chrono::milliseconds(1500));
    EXPECT_FALSE(ui::IsZoomed(window));
    ui::Rect again{};
    ui::GetWindowRect(window, &again);
    EXPECT_NEAR(again.left, placed.left, 2);
    EXPECT_NEAR(again.top, placed.top, 2);
    EXPECT_EQ(again.right - again.left, placed.right - placed.left);
    EXPECT_EQ(again.bottom - again.top, placed.bottom - placed.top);
}

TEST_F(WindowManagerGuiTest, ASecondViewerHandsItsDocumentAndLineToTheRunningWindow) {
    dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n"));
    std::string second = "\xEF\xBB\xBF" "二番目の話\r\n\r\n";
    for (int i = 3; i <= 200; ++i)
        second += "第" + std::to_string(i) + "行。雪の停車場に汽車が着いた。\r\n";
    dir.WriteFile("second.txt", second);
    const fs::path program = dir.path() / "RektaViewer";
    fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", program);
    ASSERT_NE(Start({(dir.path() / "story.txt").string()}), 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    PumpFor(std::chrono::milliseconds(1000));

    auto b = platform::StartProcess({platform::Utf8ToUtf16(program.string()),
                                     platform::Utf8ToUtf16((dir.path() / "second.txt").string()), u"%L=40"});
    ASSERT_TRUE(b);
    EXPECT_TRUE(PumpUntil([&] { return ui::GetWindowText(window).rfind(u"二番目の話", 0) == 0; },
                          std::chrono::milliseconds(10000)))
        << platform::Utf16ToUtf8(ui::GetWindowText(window));
    int status = 0;
    ASSERT_EQ(b->Wait(20000, &status), platform::WaitResult::kSignaled);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255) << "the second viewer made no window of its own";
    // The line of its command line follows the document.
    EXPECT_TRUE(PumpUntil(
        [&] {
            viewer::TakeTopPosition(s);
            return s.view.topPage > 1;
        },
        std::chrono::milliseconds(3000)));
    EXPECT_LE(s.view.topPosition, pageview::LineNumberToTextPosition(*s.pageView, 40));
    PumpFor(std::chrono::milliseconds(800));
    ASSERT_TRUE(Screenshot(fs::path(REKTA_TEST_BIN) / "viewer_handed_over.png"));
}

TEST_F(WindowManagerGuiTest, AHandOverToAWindowThatIsGoneKeepsTheDocument) {
    dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n"));
    const fs::path program = dir.path() / "RektaViewer";
    fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", program);
    const std::u16string exe = platform::Utf8ToUtf16(program.string());
    dir.WriteFile("second.txt", "\xEF\xBB\xBF" "二番目の話\r\n\r\n本文。\r\n");
    // A viewer that dies without leaving the registry.
    auto a = platform::StartProcess({exe, platform::Utf8ToUtf16((dir.path() / "story.txt").string())});
    ASSERT_TRUE(a);
    dir.UseCommandLine({(dir.path() / "second.txt").string()});
    auto registered = [&] {
        auto app = settings::CreateAppSettings();
        int n = 0;
        {
            settings::RegistryAccess reg(*app, settings::RegistryAccess::OpenMapping{}, 1, 2, 0);
            if (reg.Ok())
                for (const auto& slot : reg.Map().slots)
                    if (slot.window != 0 && slot.path[0] != 0) ++n; // registered with its document
        }
        settings::DestroyAppSettings(std::move(app));
        return n;
    };
    ASSERT_TRUE(PumpUntil([&] { return registered() == 1; }, std::chrono::milliseconds(20000)));
    ::kill(a->Id(), SIGKILL);
    a->Wait(5000);

    // The second viewer keeps its window and shows its document.
    ASSERT_NE(Start({(dir.path() / "second.txt").string()}), 0u);
    ASSERT_TRUE(ui::IsWindow(window));
    PumpFor(std::chrono::milliseconds(800));
    EXPECT_EQ(ui::GetWindowText(window).rfind(u"二番目の話", 0), 0u)
        << platform::Utf16ToUtf8(ui::GetWindowText(window));
}

} // namespace
