// One window size, one layout, one reading place: on a text of more than a megabyte under a window manager,
// with real input only, each way a window reaches a state (full screen on and off, a resize to 800×600 and
// back, maximise and back, the writing direction switched and back, zoom in and out, a web page and back)
// gives the pages of a fresh start in that state and keeps the text at the top of the view; a window that
// starts in full screen comes back to the maximised window or to its stored place, its INI keys unchanged.
// Screenshots: REKTA_TEST_BIN/layout_paths_*.png.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "../support/file_bytes.h"
#include "../support/local_http_server.h"
#include "../support/viewer_on_display.h"

#include "pageview/page_format.h"
#include "pageview/page_index.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "resources/url_dialog.h"
#include "settings/dialog_window.h"
#include "settings/instance_map.h"
#include "settings/style_settings.h"
#include "viewer/main_window.h"
#include "viewer/view_layout.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

using test_support::Xdo;

constexpr char kWindowKeys[] =
    "WindowPositionX=80\r\nWindowPositionY=60\r\nWindowSizeX=1000\r\nWindowSizeY=720\r\n";

// Our own short story again and again, each time under a heading of its own: more than a megabyte.
std::string LongBook() {
    const std::string body = test_support::ReadAll(fs::path(REKTA_FIXTURES) / "viewer" / "snowy_station.txt");
    std::string out;
    for (int i = 1; out.size() < 1100 * 1024; ++i)
        out += "\x91\xe6" + std::to_string(i) + "\x8f\xcd\r\n\r\n" + body; // 第N章 in Shift_JIS
    return out;
}

class LayoutPathsGui : public test_support::ViewerWithInput {
protected:
    std::string IniText() const override { return Ini(std::string("WindowMax=0\r\n") + kWindowKeys); }
    static std::string Ini(const std::string& setting) {
        return "[Font]\r\nFaceNameMain=@Noto Serif CJK JP\r\n[Setting]\r\n" + setting;
    }
    void SetUp() override {
        ViewerWithInput::SetUp();
        if (IsSkipped()) return;
        book_ = (dir_ / "book.txt").string();
        std::ofstream(book_, std::ios::binary) << LongBook();
        ASSERT_GE(fs::file_size(book_), 1024u * 1024u);
    }
    viewer::MainWindowState& S() { return *viewer::CurrentMainWindow(); }

    // Runs the window until the state holds and no layout runs or waits (at most 60 s), then a moment more
    // so that a late layout would be seen.
    bool Await(const std::function<bool()>& state) {
        const auto end = std::chrono::steady_clock::now() + 60s;
        auto quiet = [&] {
            viewer::MainWindowState* s = viewer::CurrentMainWindow();
            return s && s->app && !s->app->busyFlag && s->paginating == 0 && !s->sizePending &&
                   s->pageView->laidOut && state();
        };
        while (std::chrono::steady_clock::now() < end && !quiet())
            Pump(100ms);
        Pump(700ms);
        return quiet();
    }
    // What a reader's place is made of: where each page starts, and the text at the top of the view.
    struct Pages {
        std::vector<int64_t> starts;
        std::vector<std::pair<int32_t, int32_t>> corners; // where the first pages lie in the layout
        int64_t top = -1;
    };
    Pages Now() {
        Pages p;
        for (const pageview::PageFrame* f = S().pageView->firstPage; f; f = f->next)
            p.starts.push_back(pageview::PagePosition(*f));
        for (const pageview::PageFrame* f = S().pageView->firstPage; f && p.corners.size() < 12; f = f->next)
            p.corners.push_back({f->left, f->top});
        viewer::TakeTopPosition(S());
        p.top = S().view.topPosition;
        return p;
    }
    bool Settled() {
        ui::Rect c{};
        ui::GetClientRectWithBars(window_, &c);
        return S().layoutClient.Width() == c.Width() && S().layoutClient.Height() == c.Height();
    }
    // The pages a fresh start lays out with these window keys (the reading history cleared first).
    Pages FreshStart(const std::string& setting) {
        std::ofstream(dir_ / "RektaViewer.ini", std::ios::binary)
            << test_support::Utf16FileBytes(Ini(setting));
        std::error_code ec;
        fs::remove(dir_ / "RektaViewer.db", ec);
        Start({book_});
        EXPECT_TRUE(Await([&] { return Settled(); }));
        Pages p = Now();
        Close();
        return p;
    }
    void Close() {
        ui::SendMessage(window_, ui::WM_CLOSE, 0, 0);
        Pump(300ms);
        viewer::DiscardMainWindowState();
        window_ = 0;
    }
    std::vector<int32_t> WindowKeys() const {
        std::vector<int32_t> v;
        for (const char16_t* k :
             {u"WindowPositionX", u"WindowPositionY", u"WindowSizeX", u"WindowSizeY", u"WindowMax"})
            v.push_back(platform::GetPrivateProfileInt(u"Setting", k, -12345, IniPath()));
        return v;
    }
    bool FullScreen() {
        GdkWindow* gdk = gtk_widget_get_window(ui::gtk::Of(window_)->toplevel);
        return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
    }
    bool Maximised() {
        GdkWindow* gdk = gtk_widget_get_window(ui::gtk::Of(window_)->toplevel);
        return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_MAXIMIZED);
    }
    // In full screen the menu bar shows while the pointer is at the screen's top edge.
    bool TopEdgeMenu() {
        for (int i = 0; i < 6 && !ui::GetMenu(window_); ++i) {
            Xdo("mousemove 200 300 sleep 0.3 mousemove " + std::to_string(200 + i) + " 2");
            Pump(600ms);
        }
        return ui::GetMenu(window_) != 0;
    }
    // The frame's title bar, a little right of its corner.
    void DoubleClickTitleBar() {
        GdkRectangle frame{};
        gdk_window_get_frame_extents(gtk_widget_get_window(ui::gtk::Of(window_)->toplevel), &frame);
        Xdo("mousemove " + std::to_string(frame.x + 200) + " " + std::to_string(frame.y + 8) +
            " sleep 0.2 click --repeat 2 --delay 80 1");
    }
    std::string book_;
};

TEST_F(LayoutPathsGui, EveryWayToAStateGivesTheFreshStartsPagesAndKeepsThePlace) {
    const std::string window = std::string("WindowMax=0\r\n") + kWindowKeys;
    const Pages freshWindow = FreshStart(window);
    const Pages freshFull = FreshStart(window + "FullScreenMode=1\r\n");
    const Pages freshSmall = FreshStart(
        "WindowMax=0\r\nWindowPositionX=80\r\nWindowPositionY=60\r\nWindowSizeX=800\r\nWindowSizeY=600\r\n");
    const Pages freshMax = FreshStart(std::string("WindowMax=1\r\n") + kWindowKeys);
    ASSERT_GT(freshWindow.starts.size(), 100u);
    EXPECT_NE(freshSmall.starts, freshWindow.starts);
    // A spread holds two pages side by side in the window and in full screen alike.
    for (const Pages* p : {&freshWindow, &freshFull, &freshMax}) {
        ASSERT_GE(p->corners.size(), 2u);
        EXPECT_EQ(p->corners[1].second, p->corners[0].second) << "the second page beside the first";
        EXPECT_LT(p->corners[1].first, p->corners[0].first) << "vertical writing: to its left";
    }

    test_support::LocalHttpServer server;
    ASSERT_TRUE(server.Running());
    server.Put("page.html", "<html><head><meta charset=\"utf-8\"><title>網の話</title></head><body>"
                            "<p>網の話の本文です。</p></body></html>");
    std::ofstream(dir_ / "RektaViewer.ini", std::ios::binary) << test_support::Utf16FileBytes(IniText());
    std::error_code ec;
    fs::remove(dir_ / "RektaViewer.db", ec);
    viewer::MainWindowState& s = Start({book_});
    ASSERT_TRUE(Await([&] { return Settled(); }));
    Xdo("key Next sleep 0.2 key Next sleep 0.2 key Next sleep 0.2 key Next sleep 0.2 key Next");
    ASSERT_TRUE(Await([&] { return Now().top > 0; }));
    const Pages start = Now();
    ASSERT_EQ(start.starts, freshWindow.starts);
    const std::vector<int32_t> keys = WindowKeys();

    // Two styles of the window's own settings that differ only in the writing direction.
    for (const auto& [name, direction] : {std::pair{u"横組み", 0}, std::pair{u"縦組み", 1}}) {
        settings::WindowSettings styled = s.app->windowSettings;
        styled.writingDirection = static_cast<int16_t>(direction);
        settings::StyleSettings style{};
        settings::MakeStyleSettings(styled, style);
        uint32_t error = 0;
        ASSERT_EQ(settings::WriteStyleFile(*s.app, name, style, error), 0);
    }
    ui::SendMessage(window_, settings::kStyleListChangedMessage, 0, 0);
    Pump(300ms);

    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<bool()> reached;
        const Pages* fresh; // the fresh start in that state; null: the place only
    };
    const Step steps[] = {
        {"full screen on",
         [&] {
             ASSERT_TRUE(Choose({"表示(&V)", "全画面表示(&Z)"}));
         },
         [&] { return s.app->fullScreenFlag && FullScreen() && Settled(); }, &freshFull},
        {"full screen off",
         [&] {
             ASSERT_TRUE(TopEdgeMenu());
             EXPECT_TRUE(test_support::ScreenshotNamed("layout_paths_top_edge_menu.png"));
             ASSERT_TRUE(Choose({"表示(&V)", "全画面表示(&Z)"}));
         },
         [&] { return !s.app->fullScreenFlag && !FullScreen() && ui::GetMenu(window_) && Settled(); },
         &freshWindow},
        {"resized to 800×600", [&] { Xdo("getactivewindow windowsize 800 600"); },
         [&] { return S().layoutClient.Width() < 820 && Settled(); }, &freshSmall},
        {"resized back", [&] { Xdo("getactivewindow windowsize 1000 720"); },
         [&] { return S().layoutClient.Width() > 900 && Settled(); }, &freshWindow},
        {"maximised", [&] { DoubleClickTitleBar(); }, [&] { return Maximised() && Settled(); }, &freshMax},
        {"maximised and back", [&] { DoubleClickTitleBar(); }, [&] { return !Maximised() && Settled(); },
         &freshWindow},
        {"horizontal",
         [&] {
             ASSERT_TRUE(Choose({"表示(&V)", "スタイル(&S)", "横組み"}));
         },
         [&] { return pageview::GetCurrentEntry(*s.pageFormats)->writingDirection == 0 && Settled(); },
         nullptr},
        {"horizontal and back",
         [&] {
             ASSERT_TRUE(Choose({"表示(&V)", "スタイル(&S)", "縦組み"}));
         },
         [&] { return pageview::GetCurrentEntry(*s.pageFormats)->writingDirection == 1 && Settled(); },
         &freshWindow},
        {"zoomed in", [&] { Xdo("key ctrl+equal"); }, [&] { return s.scale->zoomLevel == 1; }, nullptr},
        {"zoomed in and out", [&] { Xdo("key ctrl+minus"); }, [&] { return s.scale->zoomLevel == 0; },
         &freshWindow},
        {"a web page",
         [&] {
             RunSteps([&, typed = false]() mutable {
                 const ui::WindowHandle d = settings::CurrentDialogWindow();
                 if (!d) return typed;
                 if (!typed)
                     typed = test_support::TypeInto(d, resources::kUrlEdit, server.Url("/files/page.html")) &&
                             test_support::ClickControl(d, ui::IDOK);
                 return false;
             });
             ASSERT_TRUE(Choose({"ファイル(&F)", "URLから開く(&U)…"}));
             PumpSteps(30s);
         },
         [&] { return ui::GetWindowText(window_).rfind(u"網の話", 0) == 0; }, nullptr},
        {"a web page and back",
         [&] {
             ASSERT_TRUE(Choose({"編集(&E)", "移動(&J)", "戻る(&X)"}));
         },
         [&] { return ui::GetWindowText(window_).rfind(u"網の話", 0) != 0 && Settled(); }, &freshWindow},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_TRUE(Await(step.reached));
        if (std::string(step.what) == "a web page") continue;
        const Pages now = Now();
        if (step.fresh) {
            EXPECT_EQ(now.starts, step.fresh->starts) << "the pages of a fresh start";
            EXPECT_EQ(now.corners, step.fresh->corners) << "placed as a fresh start places them";
        }
        EXPECT_EQ(now.top, start.top) << "the text at the top of the view";
        if (std::string(step.what) == "full screen on") {
            EXPECT_TRUE(test_support::ScreenshotNamed("layout_paths_full_screen.png"));
            ASSERT_EQ(WindowKeys(), keys);
        }
    }
    EXPECT_TRUE(test_support::ScreenshotNamed("layout_paths_back.png"));
    EXPECT_EQ(WindowKeys(), keys) << "only the user's own resizes were stored, and they came back";
}

// Started in full screen, the window leaves it for the maximised window or its stored place, and the INI's
// window keys stay as they were.
TEST_F(LayoutPathsGui, AFullScreenStartComesBackToTheStoredWindow) {
    for (const bool max : {true, false}) {
        SCOPED_TRACE(max ? "WindowMax=1" : "WindowMax=0");
        std::ofstream(dir_ / "RektaViewer.ini", std::ios::binary) << test_support::Utf16FileBytes(Ini(
            std::string(max ? "WindowMax=1\r\n" : "WindowMax=0\r\n") + kWindowKeys + "FullScreenMode=1\r\n"));
        // The reading history keeps the display settings a document was left with: none here.
        std::error_code ec;
        fs::remove(dir_ / "RektaViewer.db", ec);
        const std::vector<int32_t> keys = WindowKeys();
        viewer::MainWindowState& s = Start({book_});
        ASSERT_TRUE(Await([&] { return s.app->fullScreenFlag && FullScreen() && Settled(); }));
        ASSERT_TRUE(TopEdgeMenu());
        ASSERT_TRUE(Choose({"表示(&V)", "全画面表示(&Z)"}));
        ASSERT_TRUE(Await([&] { return !s.app->fullScreenFlag && !FullScreen() && Settled(); }));
        EXPECT_EQ(Maximised(), max);
        EXPECT_EQ(ui::IsZoomed(window_), max);
        if (!max) {
            ui::Rect r{};
            ui::GetWindowRect(window_, &r);
            EXPECT_EQ(r.left, 80);
            EXPECT_EQ(r.top, 60);
            EXPECT_EQ(r.Width(), 1000);
            EXPECT_EQ(r.Height(), 720);
        }
        EXPECT_TRUE(test_support::ScreenshotNamed(max ? "layout_paths_full_start_max.png"
                                                      : "layout_paths_full_start_place.png"));
        EXPECT_EQ(WindowKeys(), keys);
        Close();
        EXPECT_EQ(WindowKeys(), keys) << "closing stored the same window";
    }
}

} // namespace
