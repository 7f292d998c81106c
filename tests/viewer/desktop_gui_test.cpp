// The viewer as a person uses it under a window manager (openbox), with real input only (xdotool through
// XTest): started maximised on a long text that shows the progress dialog, it sits idle without passing
// the focus around and the first Page Down turns the page; Alt+F, F10 and the arrows work its menus; with
// MouseButtonFunction a right click shows the context menu whose 次画面 turns the page; files dragged from
// another program open; full screen covers the screen, its top edge shows the menu bar, and leaving it
// through that bar gives back the window's place, frame, pages and reading place while its INI keys stay as
// they were.
// Screenshots: REKTA_TEST_BIN/desktop_*.png.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "../settings/support/zip_maker.h"
#include "../support/desktop_input.h"
#include "../support/file_bytes.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/ipc/process.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "support/gui_helpers.h"
#include "support/viewer_fixture.h"
#include "text/progress_holder.h"
#include "viewer/main_window.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

using test_support::Xdo;

using test_support::ReadAll;

// The label of a menu item (its box holds the label and the key text).
std::string ItemLabel(GtkWidget* item) {
    std::string out;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
    if (child && GTK_IS_CONTAINER(child)) {
        GList* kids = gtk_container_get_children(GTK_CONTAINER(child));
        for (GList* k = kids; k; k = k->next)
            if (GTK_IS_LABEL(k->data)) out += gtk_label_get_text(GTK_LABEL(k->data));
        g_list_free(kids);
    }
    return out;
}

// The menu on screen that holds an item whose label begins with text, or null.
GtkWidget* ShownMenuWith(const std::string& text, GtkWidget** itemOut = nullptr) {
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l && !found; l = l->next) {
        if (!gtk_widget_get_mapped(GTK_WIDGET(l->data))) continue;
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
        if (!child || !GTK_IS_MENU(child)) continue;
        GList* items = gtk_container_get_children(GTK_CONTAINER(child));
        for (GList* i = items; i && !found; i = i->next)
            if (GTK_IS_MENU_ITEM(i->data) && ItemLabel(GTK_WIDGET(i->data)).rfind(text, 0) == 0) {
                found = child;
                if (itemOut) *itemOut = GTK_WIDGET(i->data);
            }
        g_list_free(items);
    }
    g_list_free(all);
    return found;
}

// The middle of a shown widget on the screen.
platform::Point ScreenMiddle(GtkWidget* w) {
    int ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(w), &ox, &oy);
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    if (!gtk_widget_get_has_window(w)) {
        ox += a.x;
        oy += a.y;
    }
    return {ox + a.width / 2, oy + a.height / 2};
}

// The 1.3 MB text: the fixture's body again and again under one title.
std::string LongText() {
    const std::string body = ReadAll(fs::path(REKTA_FIXTURES) / "viewer" / "snowy_station.txt");
    std::string out;
    while (out.size() < 1300 * 1024)
        out += body;
    return out;
}

class DesktopGuiTest : public testviewer::ViewerWindowTest {
protected:
    void SetUp() override {
        if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
        if (!test_support::HaveRealInput())
            GTEST_SKIP() << "no window manager or xdotool (scripts/deps.sh installs them)";
        ViewerWindowTest::SetUp();
        wm_.emplace();
        ASSERT_TRUE(wm_->Start());
    }
    void TearDown() override {
        ViewerWindowTest::TearDown();
        wm_.reset();
    }
    void Ini(const std::string& setting, const std::string& other = "") {
        dir.WriteFile("RektaViewer.ini",
                      testviewer::Utf16File("[Font]\r\nFaceNameMain=@Noto Serif CJK JP\r\n[Setting]\r\n" +
                                            setting + "\r\n[OtherSetting]\r\n" + other + "\r\n"));
    }
    void Pump(std::chrono::milliseconds t) { testviewer::PumpFor(window, t); }
    viewer::MainWindowState& S() { return *viewer::CurrentMainWindow(); }
    int TopPage() {
        viewer::TakeTopPosition(S());
        return S().view.topPage;
    }
    bool Shot(const std::string& name) {
        return testviewer::Screenshot(fs::path(REKTA_TEST_BIN) / ("desktop_" + name + ".png"));
    }
    platform::Point ClientMiddle() {
        platform::Rect c{};
        ui::GetClientRect(window, &c);
        platform::Point p{c.Width() / 2, c.Height() / 2};
        ui::ClientToScreen(window, &p);
        return p;
    }
    std::string File(const std::string& name) const { return (dir.path() / name).string(); }
    std::vector<int64_t> PageStarts() {
        std::vector<int64_t> v;
        for (const pageview::PageFrame* f = S().pageView->firstPage; f; f = f->next)
            v.push_back(pageview::PagePosition(*f));
        return v;
    }
    // Runs the window until no layout runs or waits, and a moment more.
    void PumpUntilLaidOut() {
        const auto end = std::chrono::steady_clock::now() + 60s;
        auto idle = [&] {
            return !S().app->busyFlag && S().paginating == 0 && !S().sizePending && S().pageView->laidOut;
        };
        while (std::chrono::steady_clock::now() < end && !idle())
            Pump(100ms);
        Pump(700ms);
    }
    std::optional<test_support::WindowManager> wm_;
};

TEST_F(DesktopGuiTest, MaximisedOnALongTextItSitsIdleAndTheFirstPageDownTurnsThePage) {
    Ini("WindowMax=1", "NavigationBar=1");
    dir.WriteFile("long.txt", LongText());
    ASSERT_NE(Start({File("long.txt")}), 0u);
    // The layout showed the progress dialog (its bar was read back while it was on screen).
    const text::ProgressHolder& progress = *S().progress;
    for (int i = 0; i < 300 && (S().app->busyFlag || progress.shown); ++i)
        Pump(50ms);
    EXPECT_NE(std::find(progress.captions.begin(), progress.captions.end(), u"ページ作成中"),
              progress.captions.end());
    EXPECT_NE(std::find_if(progress.shownPositions.begin(), progress.shownPositions.end(),
                           [](int p) { return p >= 0; }),
              progress.shownPositions.end())
        << "the long text showed the progress dialog";
    EXPECT_FALSE(progress.shown);
    Pump(1500ms);
    ASSERT_TRUE(ui::IsZoomed(window));
    const ui::WindowHandle bar = slots[2];
    ASSERT_NE(bar, 0u);
    EXPECT_TRUE(ui::IsWindowVisible(bar));
    const ui::ActivationCounts before = ui::GetActivationCounts(window);
    Pump(2000ms);
    const ui::ActivationCounts after = ui::GetActivationCounts(window);
    EXPECT_LE(after.focusChanges - before.focusChanges, 1u) << "the focus stays put while idle";
    EXPECT_EQ(after.activationRequests, before.activationRequests) << "nothing asks to be activated";
    EXPECT_EQ(ui::GetForegroundWindow(), window);
    const int page = TopPage();
    Xdo("key Next");
    Pump(800ms);
    EXPECT_GT(TopPage(), page) << "the first Page Down, without a click, turned the page";
    EXPECT_TRUE(Shot("idle_page_down"));
}

TEST_F(DesktopGuiTest, MenusOpenFromTheKeyboard) {
    Ini("WindowMax=0\r\nWindowPositionX=60\r\nWindowPositionY=40\r\nWindowSizeX=900\r\nWindowSizeY=700");
    dir.WriteFile("story.txt", ReadAll(fs::path(REKTA_FIXTURES) / "viewer" / "snowy_station.txt"));
    ASSERT_NE(Start({File("story.txt")}), 0u);
    Pump(2500ms);
    // Alt+F drops ファイル down, Escape closes it.
    Xdo("key alt+f");
    Pump(700ms);
    EXPECT_NE(ShownMenuWith("開く"), nullptr) << "Alt+F opened the File menu";
    EXPECT_TRUE(Shot("menu_alt_f"));
    Xdo("key Escape Escape");
    Pump(500ms);
    EXPECT_EQ(ShownMenuWith("開く"), nullptr);
    // F10 then Right reach 編集; Down and Enter choose its first item.
    Xdo("key F10");
    Pump(500ms);
    Xdo("key Right Down");
    Pump(700ms);
    EXPECT_NE(ShownMenuWith("コピー"), nullptr) << "F10 and Right reached the second menu";
    EXPECT_TRUE(Shot("menu_f10_right"));
    Xdo("key Escape Escape Escape");
    Pump(500ms);
    // In 表示, the letter of 全画面表示(&Z) chooses it: the window goes full screen and back the same way.
    Xdo("key alt+v");
    Pump(600ms);
    Xdo("key z");
    Pump(1500ms);
    EXPECT_TRUE(S().app->fullScreenFlag) << "Alt+V then Z ran 全画面表示";
    Pump(1500ms);
    // The pointer comes up to the top edge (again, should the layout for the new size have come between).
    for (int i = 0; i < 4 && !ui::GetMenu(window); ++i) {
        Xdo("mousemove 400 300 sleep 0.3 mousemove " + std::to_string(400 + i) + " 5");
        Pump(800ms);
    }
    EXPECT_NE(ui::GetMenu(window), 0u) << "the top edge shows the menu bar";
    Xdo("key alt+v");
    Pump(600ms);
    Xdo("key z");
    Pump(1500ms);
    EXPECT_FALSE(S().app->fullScreenFlag);
    EXPECT_TRUE(Shot("menu_after_full_screen"));
    // Alt+F, Down, Enter: 閉じる closes the window.
    Xdo("key alt+f");
    Pump(600ms);
    Xdo("key Down Return");
    Pump(1500ms);
    EXPECT_FALSE(ui::IsWindow(window)) << "Alt+F, Down, Enter ran 閉じる";
}

// 拡大 is Ctrl with the key table's 187: the ;+ key of a Japanese keyboard (setxkbmap jp on this display),
// =+ on a US one; Ctrl+0 resets, Ctrl+- zooms out. Alt alone then Down walks ファイル, not the page.
TEST_F(DesktopGuiTest, ZoomKeysOnJapaneseAndUsKeyboardsAndAltAloneEntersTheMenus) {
    if (!fs::exists("/usr/bin/setxkbmap")) GTEST_SKIP() << "no setxkbmap";
    Ini("WindowMax=0\r\nWindowPositionX=60\r\nWindowPositionY=40\r\nWindowSizeX=900\r\nWindowSizeY=700");
    dir.WriteFile("story.txt", ReadAll(fs::path(REKTA_FIXTURES) / "viewer" / "snowy_station.txt"));
    ASSERT_NE(Start({File("story.txt")}), 0u);
    Pump(2500ms);
    struct Layout {
        const char* name;
        guint base, shifted; // the pair of the key the layout's zoom key is recognised by
        const char* zoomIn;
    };
    for (const Layout& l : {Layout{"jp", GDK_KEY_semicolon, GDK_KEY_plus, "ctrl+semicolon"},
                            Layout{"us", GDK_KEY_equal, GDK_KEY_plus, "ctrl+equal"}}) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(test_support::UseKeyboardLayout(l.name, l.base, l.shifted, [&] { Pump(50ms); }));
        ASSERT_EQ(S().scale->zoomLevel, 0);
        Xdo(std::string("key ") + l.zoomIn);
        Pump(1000ms);
        EXPECT_EQ(S().scale->zoomLevel, 1) << l.zoomIn << " zoomed in";
        Xdo(std::string("key ") + l.zoomIn);
        Pump(1000ms);
        EXPECT_EQ(S().scale->zoomLevel, 2);
        if (std::string(l.name) == "jp") { EXPECT_TRUE(Shot("zoom_jis_key")); }
        Xdo("key ctrl+minus");
        Pump(1000ms);
        EXPECT_EQ(S().scale->zoomLevel, 1) << "Ctrl+- zoomed out";
        Xdo("key ctrl+0");
        Pump(1000ms);
        EXPECT_EQ(S().scale->zoomLevel, 0) << "Ctrl+0 reset";
    }
    std::system("setxkbmap us");
    // Alt alone, then Down: ファイル is walked and the page stays.
    const int page = TopPage();
    Xdo("key alt");
    Pump(700ms);
    Xdo("key Down");
    Pump(700ms);
    EXPECT_NE(ShownMenuWith("開く"), nullptr) << "Alt alone and Down opened ファイル";
    EXPECT_TRUE(Shot("menu_alt_alone"));
    Xdo("key alt");
    Pump(700ms);
    EXPECT_EQ(ShownMenuWith("開く"), nullptr) << "Alt again left the menus";
    EXPECT_EQ(TopPage(), page);
}

TEST_F(DesktopGuiTest, RightClickShowsTheContextMenuWhose次画面TurnsThePage) {
    Ini("WindowMax=0\r\nWindowPositionX=60\r\nWindowPositionY=40\r\nWindowSizeX=900\r\nWindowSizeY=700",
        "MouseButtonFunction=1");
    dir.WriteFile("long.txt", LongText().substr(0, 60000));
    ASSERT_NE(Start({File("long.txt")}), 0u);
    Pump(2500ms);
    const platform::Point at = ClientMiddle();
    // Each item by its label: 次画面 turns a page, キャンセル and Escape change nothing.
    struct Case {
        const char* item; // null: Escape
        int pages;
    };
    for (const Case c : {Case{"キャンセル", 0}, Case{"次画面", 1}, Case{nullptr, 0}, Case{"次画面", 1}}) {
        SCOPED_TRACE(c.item ? c.item : "Escape");
        static const char* s_item;
        static bool s_seen;
        static platform::Point s_menuAt;
        s_item = c.item;
        s_seen = false;
        g_timeout_add(
            800,
            [](gpointer) -> gboolean {
                GtkWidget* item = nullptr;
                GtkWidget* menu = ShownMenuWith("次画面", &item);
                s_seen = menu != nullptr;
                if (menu) {
                    int x = 0, y = 0;
                    gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(menu)), &x, &y);
                    s_menuAt = {x, y};
                }
                if (s_item && std::string(s_item) == "次画面")
                    testviewer::Screenshot(fs::path(REKTA_TEST_BIN) / "desktop_context_menu.png");
                if (!menu || !s_item) {
                    std::system("xdotool key Escape");
                    return FALSE;
                }
                ShownMenuWith(s_item, &item);
                const platform::Point p = ScreenMiddle(item);
                std::system(("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) +
                             " sleep 0.2 click 1")
                                .c_str());
                return FALSE;
            },
            nullptr);
        const int page = TopPage();
        Xdo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " sleep 0.2 click 3");
        Pump(2500ms);
        EXPECT_TRUE(s_seen) << "the context menu showed";
        EXPECT_LE(std::abs(s_menuAt.x - at.x), 4) << "at the pointer";
        EXPECT_LE(std::abs(s_menuAt.y - at.y), 4);
        EXPECT_EQ(TopPage() > page, c.pages > 0);
    }
}

TEST_F(DesktopGuiTest, FilesDroppedFromAnotherProgramOpen) {
    const fs::path source = fs::path(REKTA_TEST_BIN) / "uri_drag_source";
    ASSERT_TRUE(fs::exists(source)) << "the drag source of the platform tests is built with the tests";
    Ini("WindowMax=0\r\nWindowPositionX=0\r\nWindowPositionY=0\r\nWindowSizeX=760\r\nWindowSizeY=700",
        "SingleWindow=1");
    dir.WriteFile("first.txt", testviewer::Utf16File("はじめの本\r\n\r\n　一枚目の本文。\r\n"));
    dir.WriteFile("second.txt", testviewer::Utf16File("二冊目の本\r\n\r\n　二冊目の本文。\r\n"));
    dir.WriteFile("third.txt", testviewer::Utf16File("三冊目の本\r\n\r\n　三冊目の本文。\r\n"));
    dir.WriteFile("notes.bin", "\x01\x02");
    ASSERT_TRUE(testzip::MakeZip(File("pair.zip"), {{"z1.txt", "zip one\r\n"}, {"z2.txt", "zip two\r\n"}}));
    ASSERT_NE(Start({File("first.txt")}), 0u);
    Pump(2000ms);
    struct Case {
        std::vector<std::string> files;
        std::string title; // the title the window then shows
        int listed;        // files kept to step through
    };
    const Case cases[] = {
        {{"second.txt"}, "二冊目の本", 1},
        {{"pair.zip"}, "zip one", 2},
        {{"notes.bin", "third.txt", "first.txt"}, "三冊目の本", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::string cmd = source.string() + " 900 100";
        for (const std::string& f : c.files)
            cmd += " '" + File(f) + "'";
        FILE* helper = ::popen(cmd.c_str(), "r");
        ASSERT_NE(helper, nullptr);
        char line[64] = {};
        ASSERT_NE(std::fgets(line, sizeof line, helper), nullptr);
        Pump(800ms);
        const platform::Point target = ClientMiddle();
        std::string drag = "mousemove 980 150 sleep 0.3 mousedown 1 sleep 0.2";
        for (int i = 1; i <= 8; ++i)
            drag += " mousemove " + std::to_string(980 + (target.x - 980) * i / 8) + " " +
                    std::to_string(150 + (target.y - 150) * i / 8) + " sleep 0.1";
        std::thread mover([drag] { std::system(("xdotool " + drag + " sleep 0.4 mouseup 1").c_str()); });
        Pump(3500ms);
        mover.join();
        Pump(1500ms);
        if (c.listed == 2 && c.files.size() == 1) {
            EXPECT_TRUE(Shot("dropped_zip"));
        }
        ::pclose(helper);
        const std::string title = platform::Utf16ToUtf8(ui::GetWindowText(window));
        EXPECT_EQ(title.rfind(c.title, 0), 0u) << title;
        EXPECT_EQ(S().archiveCount, c.listed);
    }
}

TEST_F(DesktopGuiTest, FullScreenAndBackThroughTheTopEdgeMenuBar) {
    Ini("WindowMax=0\r\nWindowPositionX=80\r\nWindowPositionY=60\r\nWindowSizeX=820\r\nWindowSizeY=640");
    // Long enough that the window manager's answers come while a layout runs.
    dir.WriteFile("long.txt", LongText());
    ASSERT_NE(Start({File("long.txt")}), 0u);
    PumpUntilLaidOut();
    Xdo("key Next Next");
    Pump(1200ms);
    const int page = TopPage();
    ASSERT_GT(page, 1);
    const int64_t place = S().view.topPosition;
    const std::vector<int64_t> pages = PageStarts();
    platform::Rect before{};
    ui::GetWindowRect(window, &before);
    auto windowKeys = [&] {
        std::vector<int32_t> v;
        for (const char16_t* k :
             {u"WindowPositionX", u"WindowPositionY", u"WindowSizeX", u"WindowSizeY", u"WindowMax"})
            v.push_back(platform::GetPrivateProfileInt(u"Setting", k, -12345, dir.IniPath()));
        return v;
    };
    const std::vector<int32_t> keysBefore = windowKeys();
    ASSERT_EQ(keysBefore[0], 80);
    GtkWidget* top = ui::gtk::Of(window)->toplevel;

    // On: 表示 → 全画面表示 with the pointer.
    auto choose = [&] {
        GtkWidget* bar = ui::gtk::Of(window)->menuBar;
        ASSERT_TRUE(bar && gtk_widget_get_mapped(bar)) << "the menu bar is shown";
        GtkWidget* view = nullptr;
        GList* kids = gtk_container_get_children(GTK_CONTAINER(bar));
        for (GList* k = kids; k; k = k->next)
            if (ItemLabel(GTK_WIDGET(k->data)).rfind("表示", 0) == 0) view = GTK_WIDGET(k->data);
        g_list_free(kids);
        ASSERT_NE(view, nullptr);
        platform::Point p = ScreenMiddle(view);
        Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " sleep 0.2 click 1");
        Pump(800ms);
        GtkWidget* item = nullptr;
        ASSERT_NE(ShownMenuWith("全画面表示", &item), nullptr);
        ShownMenuWith("全画面表示", &item);
        p = ScreenMiddle(item);
        Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " sleep 0.2 click 1");
        PumpUntilLaidOut();
    };
    choose();
    ASSERT_TRUE(S().app->fullScreenFlag);
    Xdo("mousemove 600 400");
    Pump(800ms);
    GdkWindow* gdk = gtk_widget_get_window(top);
    EXPECT_TRUE(gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
    EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(top)));
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    const platform::Rect screen{0, 0, ui::GetSystemMetrics(ui::SM_CXSCREEN),
                                ui::GetSystemMetrics(ui::SM_CYSCREEN)};
    EXPECT_EQ(frame.x, screen.left);
    EXPECT_EQ(frame.y, screen.top);
    EXPECT_EQ(frame.width, screen.Width());
    EXPECT_EQ(frame.height, screen.Height());
    EXPECT_EQ(ui::GetMenu(window), 0u) << "no menu bar away from the top edge";
    EXPECT_EQ(S().layoutClient.Width(), screen.Width()) << "the pages are laid out for the whole screen";
    EXPECT_EQ(S().layoutClient.Height(), screen.Height());
    EXPECT_EQ(S().view.topPosition, place) << "the same text at the top in full screen";
    EXPECT_TRUE(Shot("full_screen"));
    // The top edge shows the menu bar (left of the navigation bar, which sits at the top edge's middle).
    for (int i = 0; i < 4 && !ui::GetMenu(window); ++i) {
        Xdo("mousemove 300 300 sleep 0.3 mousemove " + std::to_string(300 + i) + " 5");
        Pump(800ms);
    }
    EXPECT_NE(ui::GetMenu(window), 0u) << "the menu bar at the top edge";
    EXPECT_TRUE(Shot("full_screen_menu_bar"));
    choose();
    ASSERT_FALSE(S().app->fullScreenFlag);
    Pump(1000ms);
    EXPECT_FALSE(gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
    EXPECT_TRUE(gtk_window_get_decorated(GTK_WINDOW(top)));
    platform::Rect after{};
    ui::GetWindowRect(window, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.Width(), before.Width());
    EXPECT_EQ(after.Height(), before.Height());
    EXPECT_EQ(TopPage(), page) << "back at the reading place";
    EXPECT_EQ(S().view.topPosition, place);
    EXPECT_EQ(PageStarts(), pages) << "the pages the window had";
    EXPECT_NE(ui::GetMenu(window), 0u);
    EXPECT_EQ(windowKeys(), keysBefore) << "the window keys are as they were";
    EXPECT_TRUE(Shot("full_screen_back"));
}

} // namespace
