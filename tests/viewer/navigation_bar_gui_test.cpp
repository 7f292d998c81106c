// The navigation bar under a window manager, driven by a person's input: on its default place it sits on
// the top edge of the client area the window manager framed, centred over the pages, and stays there as
// the window is moved by Alt+drag, maximised and restored from its title bar and switched to full screen
// and back from the menu; it stays above its window. Where things are is read from the X server
// (xwininfo, the window manager's stacking list), not from the program.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "../support/framed_geometry.h"
#include "../support/viewer_on_display.h"
#include "platform/ui/window.h"
#include "viewer/main_window.h"

namespace {

namespace ui = platform::ui;
using namespace std::chrono_literals;
using test_support::ScreenRect;

class NavigationBarGuiTest : public test_support::ViewerWithInput {
protected:
    std::string IniText() const override {
        return "[Setting]\r\nWindowMax=0\r\nWindowPositionX=100\r\nWindowPositionY=80\r\nWindowSizeX=900\r\n"
               "WindowSizeY=700\r\n[OtherSetting]\r\nNavigationBar=1\r\n";
    }
    ui::WindowHandle Bar() const { return slots_[2]; }
    // The bar's rectangle and the one its default place gives over the window's framed client area.
    struct Places {
        ScreenRect bar, client;
        int wantX = 0, wantY = 0;
        bool Agree() const { return bar.x == wantX && bar.y == wantY; }
    };
    std::optional<Places> Read() {
        const auto bar = test_support::XWindowOnScreen(test_support::XidOf(Bar()));
        const auto client = test_support::FramedClientOnScreen(window_);
        if (!bar || !client) return std::nullopt;
        Places p{*bar, *client};
        const auto [x, y] =
            test_support::DefaultBarPlace(*client, ui::GetSystemMetrics(ui::SM_CXVSCROLL), bar->width);
        p.wantX = x;
        p.wantY = y;
        return p;
    }
    // Runs the window until the bar sits on its default place over the client area as it is framed now
    // and the client area has held still for a moment (the window manager's answers come in steps).
    std::optional<Places> Settled(std::chrono::milliseconds most = 8000ms) {
        const auto end = std::chrono::steady_clock::now() + most;
        std::optional<Places> last;
        int still = 0;
        while (std::chrono::steady_clock::now() < end) {
            Pump(100ms);
            auto now = Read();
            const bool same = now && last && now->client.x == last->client.x &&
                              now->client.y == last->client.y && now->client.width == last->client.width;
            still = same && now->Agree() ? still + 1 : 0;
            last = now;
            if (still >= 4) break;
        }
        return last;
    }
    void ExpectOnItsPlace(const char* step, bool fullScreen = false) {
        SCOPED_TRACE(step);
        const auto p = Settled();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->bar.x, p->wantX)
            << "client " << p->client.x << "," << p->client.y << " " << p->client.width;
        EXPECT_EQ(p->bar.y, p->wantY)
            << "client " << p->client.x << "," << p->client.y << " " << p->client.width;
        if (fullScreen) {
            EXPECT_EQ(p->client.y, 0);
            EXPECT_EQ(p->client.width, ui::GetSystemMetrics(ui::SM_CXSCREEN));
        }
        EXPECT_TRUE(test_support::StackedAbove(Bar(), window_)) << "the bar above its window";
        EXPECT_TRUE(ui::IsWindowVisible(Bar()));
        EXPECT_TRUE(test_support::ScreenshotNamed(std::string("navigation_bar_") + step + ".png"));
    }
    ScreenRect Framed() { return *test_support::XWindowOnScreen(test_support::XidOf(window_)); }
    // A double click on the window's title bar (the window manager maximises or restores the window).
    void DoubleClickTitleBar() {
        const ScreenRect c = Framed();
        test_support::Xdo("mousemove " + std::to_string(c.x + c.width / 3) + " " + std::to_string(c.y - 8) +
                          " sleep 0.2 click --repeat 2 --delay 80 1");
    }
};

TEST_F(NavigationBarGuiTest, OnItsDefaultPlaceItFollowsTheFramedWindow) {
    std::string text = "\xEF\xBB\xBF";
    for (int i = 0; i < 400; ++i)
        text += "第" + std::to_string(i) + "行。吾輩は猫である。名前はまだ無い。\r\n";
    std::ofstream(dir_ / "cat.txt", std::ios::binary) << text;
    viewer::MainWindowState& s = Start({(dir_ / "cat.txt").string()});
    ASSERT_NE(Bar(), 0u);
    ExpectOnItsPlace("start");

    // Moved by Alt+drag: the bar goes with the client area.
    const ScreenRect before = Framed();
    test_support::Xdo("mousemove " + std::to_string(before.x + 400) + " " + std::to_string(before.y + 400) +
                      " keydown alt sleep 0.1 mousedown 1 sleep 0.2 mousemove_relative -- 60 40 sleep 0.2"
                      " mousemove_relative -- 60 50 sleep 0.3 mouseup 1 keyup alt");
    ExpectOnItsPlace("moved");
    EXPECT_EQ(Framed().x, before.x + 120) << "the window was moved";

    // Maximised and restored from the title bar.
    DoubleClickTitleBar();
    ExpectOnItsPlace("maximised");
    EXPECT_TRUE(ui::IsZoomed(window_));
    DoubleClickTitleBar();
    ExpectOnItsPlace("restored");
    EXPECT_FALSE(ui::IsZoomed(window_));
    EXPECT_EQ(Framed().x, before.x + 120) << "back where it was moved to";

    // A click on the pages brings the window forward: the bar stays above it.
    test_support::ClickOn(Framed().x + 200, Framed().y + 300);
    Pump(800ms);
    EXPECT_TRUE(test_support::StackedAbove(Bar(), window_)) << "after a click on the pages";

    // 表示 › 全画面表示: over the full-screen page as a full-screen start places it, and back.
    ASSERT_TRUE(Choose({"表示(&V)", "全画面表示(&Z)"}));
    for (int i = 0; i < 50 && !s.app->fullScreenFlag; ++i)
        Pump(100ms);
    ASSERT_TRUE(s.app->fullScreenFlag);
    test_support::Xdo("mousemove 300 500");
    ExpectOnItsPlace("full_screen", true);
    // The pointer at the top edge shows the menu bar; its 全画面表示 leaves full screen.
    for (int i = 0; i < 10 && !ui::GetMenu(window_); ++i) {
        test_support::Xdo("mousemove 300 300 sleep 0.3 mousemove " + std::to_string(300 + i) + " 3");
        Pump(500ms);
    }
    ASSERT_NE(ui::GetMenu(window_), 0u);
    ASSERT_TRUE(Choose({"表示(&V)", "全画面表示(&Z)"}));
    for (int i = 0; i < 50 && s.app->fullScreenFlag; ++i)
        Pump(100ms);
    ASSERT_FALSE(s.app->fullScreenFlag);
    ExpectOnItsPlace("full_screen_left");
    EXPECT_EQ(Framed().x, before.x + 120) << "the window as it was";
}

} // namespace
