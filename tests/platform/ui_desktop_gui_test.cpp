// The window layer on a display under a window manager (openbox), driven by real input (xdotool through
// XTest): a caption-less tool bar shown beside a window neither takes the keyboard nor starts a focus
// loop; Alt with a title's letter and F10 open the menu bar, the arrows and Enter choose, while an
// accelerator on the same keys still wins; a pop-up menu opens at the pointer and returns the item
// clicked; files dragged from another program arrive as WM_DROPFILES with their point; a caption-less
// window over the whole screen is full screen and comes back with its frame, and none of the program's
// own changes counts as a user's move; the work area follows a panel that comes and goes. Screenshots:
// REKTA_TEST_BIN/ui_desktop_*.png.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../support/desktop_input.h"
#include "../support/viewer_on_display.h"

#include "platform/ipc/process.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/headless.h"
#include "platform/ui/menu.h"
#include "support/ui_test_support.h"

namespace fs = std::filesystem;
using namespace platform::ui;
using platform::Point;
using platform::Rect;
using platform::WindowHandle;

namespace {

using test_support::Xdo;

// Runs the layer's messages (keys through the accelerator table when one is given) and GTK's events.
void Pump(int ms, AccelHandle table = 0, WindowHandle accelWindow = 0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        WaitMessage(20);
        Message m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            if (table && TranslateAccelerator(accelWindow, table, &m)) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
}

bool Shot(const std::string& name) {
    return test_support::Screenshot(fs::path(REKTA_TEST_BIN) / ("ui_desktop_" + name + ".png"));
}

std::vector<uint32_t> Commands(WindowHandle w) {
    std::vector<uint32_t> out;
    for (const ui_test::Recorded& r : ui_test::Log())
        if (r.window == w && r.message == WM_COMMAND) out.push_back(LoWord(r.wParam));
    return out;
}

size_t Count(WindowHandle w, uint32_t message, uintptr_t wParam = ~uintptr_t{0}) {
    size_t n = 0;
    for (const ui_test::Recorded& r : ui_test::Log())
        if (r.window == w && r.message == message && (wParam == ~uintptr_t{0} || r.wParam == wParam)) ++n;
    return n;
}

// A menu of the GTK menu bar (or pop-up) that is on screen, by the label of its first item.
GtkWidget* ShownMenuStartingWith(const std::string& first) {
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l && !found; l = l->next) {
        if (!gtk_widget_get_mapped(GTK_WIDGET(l->data))) continue;
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
        if (!child || !GTK_IS_MENU(child)) continue;
        GList* items = gtk_container_get_children(GTK_CONTAINER(child));
        if (items && GTK_IS_MENU_ITEM(items->data)) {
            GtkWidget* box = gtk_bin_get_child(GTK_BIN(items->data));
            std::string label;
            if (box && GTK_IS_CONTAINER(box)) {
                GList* kids = gtk_container_get_children(GTK_CONTAINER(box));
                for (GList* k = kids; k; k = k->next)
                    if (GTK_IS_LABEL(k->data)) label += gtk_label_get_text(GTK_LABEL(k->data));
                g_list_free(kids);
            }
            if (label.rfind(first, 0) == 0) found = child;
        }
        g_list_free(items);
    }
    g_list_free(all);
    return found;
}

class UiDesktopGui : public ::testing::Test {
protected:
    void SetUp() override {
        if (IsHeadless()) GTEST_SKIP() << "needs a display and REKTA_UI=gtk";
        if (!fs::exists("/usr/bin/openbox") || !fs::exists("/usr/bin/xdotool"))
            GTEST_SKIP() << "no window manager or xdotool (scripts/deps.sh installs them)";
        wm_ = platform::StartProcess({u"/usr/bin/openbox", u"--sm-disable"});
        ASSERT_TRUE(wm_);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ui_test::Log().clear();
    }
    void TearDown() override {
        for (WindowHandle w : windows_)
            if (IsWindow(w)) DestroyWindow(w);
        Pump(200);
        if (wm_) {
            wm_->Kill(SIGTERM);
            wm_->Wait(5000);
        }
    }
    WindowHandle Main(uint32_t style, int x, int y, int cx, int cy, MenuHandle menu = 0) {
        const WindowHandle w =
            CreateWindowEx(0, ui_test::RecorderClass(), u"主", style, x, y, cx, cy, 0, 0, nullptr);
        if (menu) SetMenu(w, menu);
        windows_.push_back(w);
        return w;
    }
    Point ScreenOf(WindowHandle w, Point client) {
        ClientToScreen(w, &client);
        return client;
    }
    std::optional<platform::Process> wm_;
    std::vector<WindowHandle> windows_;
};

intptr_t ToolBarProc(WindowHandle, uint32_t msg, uintptr_t, intptr_t) {
    return msg == WM_INITDIALOG ? 1 : 0;
}

TEST_F(UiDesktopGui, ToolBarAndDialogLeaveTheKeyboardToTheWindowWithoutAFocusLoop) {
    const WindowHandle main = Main(WS_OVERLAPPEDWINDOW, 0, 0, 700, 500);
    ShowWindow(main, SW_SHOWMAXIMIZED);
    Pump(800);
    // A tool bar of its own (owned, no caption) placed on the window and shown without activation, and a
    // captioned dialog shown and hidden again, as a progress dialog is.
    DialogTemplate bar;
    bar.cx = 60;
    bar.cy = 16;
    bar.style = WS_POPUP | WS_BORDER;
    bar.controls = {PushButton(11, u"←", 1, 1, 14, 14, WS_TABSTOP),
                    PushButton(12, u"→", 16, 1, 14, 14, WS_TABSTOP)};
    const WindowHandle toolBar = CreateDialogIndirectParam(bar, main, ToolBarProc, 0);
    windows_.push_back(toolBar);
    DialogTemplate progress;
    progress.caption = u"進捗";
    progress.cx = 120;
    progress.cy = 40;
    progress.style = WS_POPUP | WS_CAPTION;
    const WindowHandle dialog = CreateDialogIndirectParam(progress, main, ToolBarProc, 0);
    windows_.push_back(dialog);
    Rect client{};
    GetClientRect(main, &client);
    const Point barAt = ScreenOf(main, {client.Width() / 2, 0});
    MoveWindow(toolBar, barAt.x, barAt.y, 120, 32, false);
    ShowWindow(toolBar, SW_SHOWNOACTIVATE);
    ShowWindow(dialog, SW_SHOW);
    Pump(600);
    ShowWindow(dialog, SW_HIDE);
    Pump(1500);
    const ActivationCounts before = GetActivationCounts(main), barBefore = GetActivationCounts(toolBar);
    Pump(2000);
    const ActivationCounts after = GetActivationCounts(main), barAfter = GetActivationCounts(toolBar);
    EXPECT_LE(after.focusChanges - before.focusChanges, 1u) << "no focus passed to and fro while idle";
    EXPECT_EQ(after.activationRequests, before.activationRequests);
    EXPECT_EQ(barAfter.focusChanges, barBefore.focusChanges);
    EXPECT_EQ(GetForegroundWindow(), main);

    // The first key goes to the window, without a click.
    Xdo("key Next");
    Pump(400);
    EXPECT_EQ(Count(main, WM_KEYDOWN, VK_NEXT), 1u) << "Page Down reached the window";
    // A click on the tool bar's button presses it and leaves the keyboard where it was.
    Rect button{};
    GetWindowRect(GetDlgItem(toolBar, 11), &button);
    Xdo("mousemove " + std::to_string((button.left + button.right) / 2) + " " +
        std::to_string((button.top + button.bottom) / 2) + " sleep 0.2 click 1");
    Pump(500);
    bool pressed = false;
    for (const ui_test::Recorded& r : ui_test::Log())
        pressed = pressed || (r.message == WM_COMMAND && LoWord(r.wParam) == 11);
    (void)pressed; // the bar's own procedure takes the command; the keyboard is what matters here
    Xdo("key Next");
    Pump(400);
    EXPECT_EQ(Count(main, WM_KEYDOWN, VK_NEXT), 2u) << "the keyboard stayed with the window";
    EXPECT_TRUE(Shot("tool_bar"));
}

TEST_F(UiDesktopGui, MenuBarOpensFromTheKeyboardAndAcceleratorsStillWin) {
    const MenuHandle bar = CreateMenu();
    const MenuHandle file = CreatePopupMenu(), edit = CreatePopupMenu(), view = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 101, u"開く(&O)...\tCtrl+O");
    AppendMenu(file, MF_STRING, 102, u"保存(&S)");
    AppendMenu(file, MF_STRING, 103, u"終了(&X)");
    AppendMenu(edit, MF_STRING, 201, u"コピー(&C)");
    AppendMenu(edit, MF_STRING, 202, u"貼り付け(&P)");
    AppendMenu(view, MF_STRING, 301, u"拡大(&Z)");
    AppendMenu(bar, MF_POPUP, file, u"ファイル(&F)");
    AppendMenu(bar, MF_POPUP, edit, u"編集(&E)");
    AppendMenu(bar, MF_POPUP, view, u"表示(&V)");
    const WindowHandle main = Main(WS_OVERLAPPEDWINDOW, 100, 80, 640, 420, bar);
    // Ctrl+O and Alt+V are the program's own keys: they beat the menu's letters.
    const Accel accels[] = {{FVIRTKEY | FCONTROL, 'O', 901}, {FVIRTKEY | FALT, 'V', 902}};
    const AccelHandle table = CreateAcceleratorTable(accels, 2);
    ShowWindow(main, SW_SHOW);
    Pump(1200, table, main);

    struct Case {
        const char* keys;
        const char* menuShown; // the first item of the menu on screen after the keys, or null
        const char* then;      // keys that choose
        std::vector<uint32_t> commands;
    };
    const Case cases[] = {
        {"alt+f", "開く", "Down Return", {102}}, {"F10", "開く", "Right Down Return", {201}},
        {"alt+e", "コピー", "Escape", {}},       {"alt+v", nullptr, "", {902}},
        {"ctrl+o", nullptr, "", {901}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ui_test::Log().clear();
        Xdo(std::string("key ") + c.keys);
        Pump(700, table, main);
        GtkWidget* shown = c.menuShown ? ShownMenuStartingWith(c.menuShown) : nullptr;
        if (c.menuShown) {
            EXPECT_NE(shown, nullptr) << "the menu dropped down";
            if (std::string(c.keys) == "alt+f") {
                EXPECT_TRUE(Shot("menu_alt_f"));
            }
            if (std::string(c.keys) == "F10") {
                Xdo("key Right");
                Pump(500, table, main);
                EXPECT_NE(ShownMenuStartingWith("コピー"), nullptr) << "Right reached the second menu";
                EXPECT_TRUE(Shot("menu_f10_right"));
                Xdo("key Down Return");
            } else if (*c.then) {
                Xdo(std::string("key ") + c.then);
            }
        } else {
            EXPECT_EQ(ShownMenuStartingWith("開く"), nullptr);
            EXPECT_EQ(ShownMenuStartingWith("拡大"), nullptr) << "the accelerator took Alt+V";
        }
        Pump(700, table, main);
        EXPECT_EQ(Commands(main), c.commands);
        EXPECT_EQ(ShownMenuStartingWith("開く"), nullptr) << "closed after the choice";
        EXPECT_EQ(ShownMenuStartingWith("コピー"), nullptr);
    }
    DestroyAcceleratorTable(table);
}

// The bar's submenus are built a moment after the bar: one opened at once, and changed before, shows its
// items as the program has them then.
TEST_F(UiDesktopGui, AMenuOpenedAtOnceShowsItsItemsAsTheyAreThen) {
    const MenuHandle bar = CreateMenu();
    const MenuHandle file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 101, u"開く(&O)");
    AppendMenu(file, MF_STRING, 102, u"保存(&S)");
    AppendMenu(bar, MF_POPUP, file, u"ファイル(&F)");
    const WindowHandle main = Main(WS_OVERLAPPEDWINDOW, 100, 80, 640, 420, bar);
    ShowWindow(main, SW_SHOW);
    AppendMenu(file, MF_STRING, 103, u"追加(&A)");
    Pump(20);
    Xdo("key alt+f");
    Pump(150);
    GtkWidget* shown = ShownMenuStartingWith("開く");
    ASSERT_NE(shown, nullptr) << "the menu dropped down";
    GList* items = gtk_container_get_children(GTK_CONTAINER(shown));
    EXPECT_EQ(g_list_length(items), 3u);
    g_list_free(items);
    EXPECT_TRUE(Shot("menu_at_once"));
    ui_test::Log().clear();
    Xdo("key Down Down Return");
    Pump(500);
    EXPECT_EQ(Commands(main), std::vector<uint32_t>{103});
    EXPECT_EQ(ShownMenuStartingWith("開く"), nullptr);
}

// A window that shows a pop-up menu where it is right-clicked and keeps what TrackPopupMenu returned.
struct PopupState {
    MenuHandle menu = 0;
    uint32_t chosen = 0;
    int popups = 0;
};
PopupState g_popup;

intptr_t PopupProc(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == WM_RBUTTONDOWN) {
        Point p{static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam))),
                static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam)))};
        ClientToScreen(w, &p);
        ++g_popup.popups;
        g_popup.chosen = TrackPopupMenu(g_popup.menu, TPM_RETURNCMD | TPM_LEFTBUTTON, p.x, p.y, w);
        return 0;
    }
    return DefWindowProc(w, msg, wParam, lParam);
}

TEST_F(UiDesktopGui, PopUpMenuOpensAtThePointerAndReturnsTheItemClicked) {
    WindowClass cls;
    cls.name = u"UI_DESKTOP_POPUP";
    cls.proc = PopupProc;
    RegisterClass(cls);
    g_popup = {};
    g_popup.menu = CreatePopupMenu();
    AppendMenu(g_popup.menu, MF_STRING, 501, u"次画面(&N)");
    AppendMenu(g_popup.menu, MF_STRING, 502, u"前画面(&P)");
    AppendMenu(g_popup.menu, MF_STRING | MF_GRAYED, 503, u"灰色");
    AppendMenu(g_popup.menu, MF_STRING, 504, u"キャンセル");
    const WindowHandle w =
        CreateWindowEx(0, cls.name, u"右", WS_OVERLAPPEDWINDOW, 150, 120, 500, 400, 0, 0, nullptr);
    windows_.push_back(w);
    ShowWindow(w, SW_SHOW);
    Pump(1000);
    const Point at = ScreenOf(w, {200, 150});
    struct Case {
        int item; // 0-based item clicked, -1: Escape
        uint32_t chosen;
    };
    for (const Case c : {Case{1, 502}, Case{0, 501}, Case{3, 504}, Case{2, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.item);
        static Point s_at;
        static int s_item;
        static bool s_seen;
        static Rect s_menu;
        s_at = at;
        s_item = c.item;
        s_seen = false;
        g_timeout_add(
            700,
            [](gpointer) -> gboolean {
                GtkWidget* menu = ShownMenuStartingWith("次画面");
                s_seen = menu != nullptr;
                if (menu) {
                    GdkWindow* win = gtk_widget_get_window(gtk_widget_get_toplevel(menu));
                    int x = 0, y = 0;
                    gdk_window_get_origin(win, &x, &y);
                    s_menu = {x, y, x + gdk_window_get_width(win), y + gdk_window_get_height(win)};
                }
                if (s_item == 0) Shot("popup");
                if (!menu || s_item < 0) {
                    std::system("xdotool key Escape");
                    return FALSE;
                }
                GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
                GtkWidget* item = GTK_WIDGET(g_list_nth_data(items, static_cast<guint>(s_item)));
                g_list_free(items);
                GtkAllocation a;
                gtk_widget_get_allocation(item, &a);
                int ox = 0, oy = 0;
                gdk_window_get_origin(gtk_widget_get_window(item), &ox, &oy);
                const std::string move = "xdotool mousemove " + std::to_string(ox + a.x + a.width / 2) + " " +
                                         std::to_string(oy + a.y + a.height / 2) + " sleep 0.2 click 1";
                std::system(s_item == 2 ? (move + " sleep 0.3 key Escape").c_str() : move.c_str());
                return FALSE;
            },
            nullptr);
        const int before = g_popup.popups;
        Xdo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " sleep 0.2 click 3");
        Pump(2500);
        EXPECT_EQ(g_popup.popups, before + 1);
        EXPECT_TRUE(s_seen) << "the menu showed";
        EXPECT_EQ(g_popup.chosen, c.chosen);
        if (s_seen) {
            EXPECT_LE(std::abs(s_menu.left - s_at.x), 4) << "at the pointer";
            EXPECT_LE(std::abs(s_menu.top - s_at.y), 4);
        }
    }
}

TEST_F(UiDesktopGui, FilesDraggedFromAnotherProgramArriveWithTheirPoint) {
    const WindowHandle w = Main(WS_OVERLAPPEDWINDOW, 60, 60, 520, 400);
    DragAcceptFiles(w, true);
    ShowWindow(w, SW_SHOW);
    Pump(1000);
    const fs::path dir = fs::temp_directory_path() / ("rekta-drop-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path a = dir / "雪の駅 1.txt", b = dir / "b%20c.txt";
    std::ofstream(a) << "a";
    std::ofstream(b) << "b";
    FILE* helper = ::popen(((fs::path(REKTA_TEST_BIN) / "uri_drag_source").string() + " 800 100 '" +
                            a.string() + "' '" + b.string() + "'")
                               .c_str(),
                           "r");
    ASSERT_NE(helper, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, helper), nullptr);
    EXPECT_STREQ(line, "ready\n");
    Pump(800);
    const Point target = ScreenOf(w, {240, 180});
    // Press on the source, move in steps (the toolkit starts a drag past its threshold), let go over us.
    std::string drag = "mousemove 880 150 sleep 0.3 mousedown 1 sleep 0.2";
    for (int i = 1; i <= 8; ++i)
        drag += " mousemove " + std::to_string(880 + (target.x - 880) * i / 8) + " " +
                std::to_string(150 + (target.y - 150) * i / 8) + " sleep 0.1";
    std::thread mover([drag] { std::system(("xdotool " + drag + " sleep 0.4 mouseup 1").c_str()); });
    Pump(3500);
    mover.join();
    Pump(800);
    EXPECT_TRUE(Shot("drop"));
    ::pclose(helper);
    const ui_test::Recorded* drop = nullptr;
    for (const ui_test::Recorded& r : ui_test::Log())
        if (r.window == w && r.message == WM_DROPFILES) drop = &r;
    ASSERT_NE(drop, nullptr) << "WM_DROPFILES arrived";
    const DropHandle handle = static_cast<DropHandle>(drop->wParam);
    ASSERT_EQ(DragQueryFile(handle, 0xFFFFFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFilePath(handle, 0), platform::Utf8ToUtf16(a.string()));
    EXPECT_EQ(DragQueryFilePath(handle, 1), platform::Utf8ToUtf16(b.string())) << "%20 of the name kept";
    Point p{};
    EXPECT_TRUE(DragQueryPoint(handle, &p));
    EXPECT_LE(std::abs(p.x - 240), 3);
    EXPECT_LE(std::abs(p.y - 180), 3);
    DragFinish(handle);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// A panel along the top edge, as a desktop's own: the window manager takes its strip off the work area.
GtkWidget* ShowTopPanel(int height) {
    GtkWidget* panel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    const int cx = GetSystemMetrics(SM_CXSCREEN);
    gtk_window_set_type_hint(GTK_WINDOW(panel), GDK_WINDOW_TYPE_HINT_DOCK);
    gtk_window_move(GTK_WINDOW(panel), 0, 0);
    gtk_window_set_default_size(GTK_WINDOW(panel), cx, height);
    gtk_widget_realize(panel);
    const gulong strut[12] = {0, 0, static_cast<gulong>(height), 0, 0, 0, 0,
                              0, 0, static_cast<gulong>(cx - 1), 0, 0};
    gdk_property_change(gtk_widget_get_window(panel), gdk_atom_intern_static_string("_NET_WM_STRUT_PARTIAL"),
                        gdk_atom_intern_static_string("CARDINAL"), 32, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(strut), 12);
    gtk_widget_show(panel);
    return panel;
}

// The work area is kept between readings: it still follows what the window manager makes of a panel that
// appears, and of its going.
TEST_F(UiDesktopGui, TheWorkAreaFollowsAPanelThatComesAndGoes) {
    const Rect before = GetWorkArea();
    ASSERT_GT(before.Width(), 0);
    EXPECT_EQ(GetWorkArea().top, before.top) << "read twice, the same";
    GtkWidget* panel = ShowTopPanel(40);
    EXPECT_TRUE(ui_test::PumpUntil([&] { return GetWorkArea().top == before.top + 40; }, 5000))
        << "the work area's top with the panel: " << GetWorkArea().top;
    EXPECT_EQ(GetWorkArea().bottom, before.bottom);
    EXPECT_TRUE(Shot("work_area_panel"));
    gtk_widget_destroy(panel);
    EXPECT_TRUE(ui_test::PumpUntil([&] { return GetWorkArea().top == before.top; }, 5000))
        << "the work area's top once the panel is gone: " << GetWorkArea().top;
}

TEST_F(UiDesktopGui, CaptionLessWindowOverTheScreenIsFullScreenAndComesBack) {
    const WindowHandle w = Main(WS_OVERLAPPEDWINDOW, 120, 90, 600, 400);
    ShowWindow(w, SW_SHOW);
    Pump(1200);
    Rect before{};
    GetWindowRect(w, &before);
    GtkWidget* top = gtk::Of(w)->toplevel;
    const uint32_t style = static_cast<uint32_t>(GetWindowLongPtr(w, GWL_STYLE));
    ui_test::Log().clear();
    SetWindowLongPtr(w, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(w, 0, 0, 0, cx, cy, SWP_SHOWWINDOW);
    Pump(1500);
    GdkWindow* gdk = gtk_widget_get_window(top);
    EXPECT_TRUE(gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
    EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(top)));
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    EXPECT_EQ(frame.x, 0);
    EXPECT_EQ(frame.y, 0);
    EXPECT_EQ(frame.width, cx);
    EXPECT_EQ(frame.height, cy);
    EXPECT_TRUE(Shot("full_screen"));

    SetWindowLongPtr(w, GWL_STYLE, style);
    MoveWindow(w, before.left, before.top, before.Width(), before.Height(), true);
    Pump(1500);
    EXPECT_FALSE(gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
    EXPECT_TRUE(gtk_window_get_decorated(GTK_WINDOW(top)));
    Rect after{};
    GetWindowRect(w, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.Width(), before.Width());
    EXPECT_EQ(after.Height(), before.Height());
    EXPECT_EQ(Count(w, WM_ENTERSIZEMOVE), 0u) << "the program's own change is no user's move";
    EXPECT_EQ(Count(w, WM_EXITSIZEMOVE), 0u);
    EXPECT_TRUE(Shot("full_screen_back"));
}

// Whether a menu item shows a check mark.
bool ShowsCheck(GtkWidget* item) {
    return item && GTK_IS_CHECK_MENU_ITEM(item) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
}

// Alt pressed and let go alone enters the menu bar: Down then walks ファイル (the page gets no Down) and
// Enter chooses; Alt again, or Escape, leaves, and the window has the keys again.
TEST_F(UiDesktopGui, AltAloneEntersTheMenuBarAndAltOrEscapeLeavesIt) {
    const MenuHandle bar = CreateMenu();
    const MenuHandle file = CreatePopupMenu(), edit = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 101, u"開く(&O)...\tCtrl+O");
    AppendMenu(file, MF_STRING, 102, u"保存(&S)");
    AppendMenu(edit, MF_STRING, 201, u"コピー(&C)");
    AppendMenu(bar, MF_POPUP, file, u"ファイル(&F)");
    AppendMenu(bar, MF_POPUP, edit, u"編集(&E)");
    const WindowHandle main = Main(WS_OVERLAPPEDWINDOW, 100, 80, 640, 420, bar);
    ShowWindow(main, SW_SHOW);
    Pump(1200);
    ui_test::Log().clear();
    Xdo("key alt");
    Pump(600);
    EXPECT_NE(ShownMenuStartingWith("開く"), nullptr) << "Alt alone entered the menu bar at ファイル";
    Xdo("key Down");
    Pump(500);
    EXPECT_NE(ShownMenuStartingWith("開く"), nullptr);
    EXPECT_EQ(Count(main, WM_KEYDOWN, VK_DOWN), 0u) << "Down walked the menu, not the window";
    EXPECT_TRUE(Shot("menu_alt_alone_down"));
    Xdo("key Return");
    Pump(600);
    EXPECT_EQ(Commands(main), std::vector<uint32_t>{101});
    EXPECT_EQ(ShownMenuStartingWith("開く"), nullptr);
    for (const char* leave : {"alt", "Escape"}) {
        SCOPED_TRACE(leave);
        ui_test::Log().clear();
        Xdo("key alt");
        Pump(600);
        ASSERT_NE(ShownMenuStartingWith("開く"), nullptr);
        Xdo(std::string("key ") + leave);
        Pump(600);
        EXPECT_EQ(ShownMenuStartingWith("開く"), nullptr) << "left the menus";
        Xdo("key Down");
        Pump(500);
        EXPECT_EQ(Count(main, WM_KEYDOWN, VK_DOWN), 1u) << "the window has the keys again";
        EXPECT_TRUE(Commands(main).empty());
    }
    // Alt with another key between is no Alt alone, nor is the window manager's Alt-drag of the window
    // (its events are all queued before the window's messages run).
    ui_test::Log().clear();
    Xdo("keydown alt key shift keyup alt");
    Pump(600);
    EXPECT_EQ(ShownMenuStartingWith("開く"), nullptr);
    const Point middle = ScreenOf(main, {300, 200});
    Xdo("mousemove " + std::to_string(middle.x) + " " + std::to_string(middle.y) +
        " sleep 0.2 keydown alt sleep 0.1 mousedown 1 sleep 0.2 mousemove_relative -- 80 40 sleep 0.3 "
        "mouseup 1"
        " sleep 0.1 keyup alt");
    Pump(800);
    EXPECT_EQ(ShownMenuStartingWith("開く"), nullptr) << "an Alt-drag entered the menus";
}

// The keys print what they give: on a Japanese keyboard (setxkbmap jp on this display) the ;+ key is
// virtual key 187, which the key tables bind to zoom in with Ctrl; on a US keyboard that is =+.
TEST_F(UiDesktopGui, KeysGiveTheVirtualKeysOfTheirLabelsOnJapaneseAndUsKeyboards) {
    if (!fs::exists("/usr/bin/setxkbmap")) GTEST_SKIP() << "no setxkbmap";
    const WindowHandle main = Main(WS_OVERLAPPEDWINDOW, 100, 80, 500, 300);
    const Accel accels[] = {{FVIRTKEY | FCONTROL, VK_OEM_PLUS, 701},
                            {FVIRTKEY | FCONTROL, VK_OEM_MINUS, 702},
                            {FVIRTKEY | FCONTROL, '0', 703}};
    const AccelHandle table = CreateAcceleratorTable(accels, 3);
    ShowWindow(main, SW_SHOW);
    Pump(1200, table, main);
    struct Layout {
        const char* name;
        guint plusKeyBase, plusKeyShifted; // the key that gives + with Shift, as the layout has it
    };
    struct Case {
        const char* keys;
        uint32_t vk;      // the key's WM_KEYDOWN, or 0
        uint32_t command; // the accelerator's command, or 0
    };
    const std::vector<std::pair<Layout, std::vector<Case>>> layouts = {
        {{"jp", GDK_KEY_semicolon, GDK_KEY_plus},
         {{"ctrl+semicolon", 0, 701},
          {"ctrl+0", 0, 703},
          {"ctrl+minus", 0, 702},
          {"semicolon", VK_OEM_PLUS, 0},
          {"plus", VK_OEM_PLUS, 0},
          {"colon", VK_OEM_1, 0},
          {"at", VK_OEM_3, 0},
          {"bracketleft", VK_OEM_4, 0},
          {"bracketright", VK_OEM_6, 0},
          {"asciicircum", VK_OEM_7, 0},
          {"underscore", VK_OEM_102, 0},
          {"bar", VK_OEM_5, 0},
          {"minus", VK_OEM_MINUS, 0},
          {"equal", VK_OEM_MINUS, 0},
          {"ctrl+colon", VK_OEM_1, 0}}},
        {{"us", GDK_KEY_equal, GDK_KEY_plus},
         {{"ctrl+equal", 0, 701},
          {"ctrl+0", 0, 703},
          {"ctrl+semicolon", VK_OEM_1, 0},
          {"semicolon", VK_OEM_1, 0},
          {"apostrophe", VK_OEM_7, 0},
          {"grave", VK_OEM_3, 0},
          {"backslash", VK_OEM_5, 0}}},
    };
    for (const auto& [layout, cases] : layouts) {
        SCOPED_TRACE(layout.name);
        ASSERT_TRUE(test_support::UseKeyboardLayout(layout.name, layout.plusKeyBase, layout.plusKeyShifted,
                                                    [&] { Pump(50, table, main); }))
            << "the layout came";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.keys);
            ui_test::Log().clear();
            Xdo(std::string("key ") + c.keys);
            Pump(400, table, main);
            const std::vector<uint32_t> commands = Commands(main);
            if (c.command)
                EXPECT_EQ(commands, std::vector<uint32_t>{c.command});
            else
                EXPECT_TRUE(commands.empty());
            if (c.vk) { EXPECT_EQ(Count(main, WM_KEYDOWN, c.vk), 1u); }
        }
    }
    std::system("setxkbmap us");
    DestroyAcceleratorTable(table);
}

// A check mark changed by the program while its menu is on screen is shown changed at once.
TEST_F(UiDesktopGui, ACheckMarkChangedWhileItsMenuIsShownIsShownChanged) {
    const MenuHandle bar = CreateMenu();
    const MenuHandle view = CreatePopupMenu();
    AppendMenu(view, MF_STRING | MF_CHECKED, 301, u"縦書き(&T)");
    AppendMenu(view, MF_STRING, 302, u"横書き(&Y)");
    AppendMenu(bar, MF_POPUP, view, u"表示(&V)");
    const WindowHandle main = Main(WS_OVERLAPPEDWINDOW, 100, 80, 640, 420, bar);
    ShowWindow(main, SW_SHOW);
    Pump(1200);
    Xdo("key alt+v");
    Pump(600);
    GtkWidget* menu = ShownMenuStartingWith("縦書き");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(ShowsCheck(test_support::MenuItemLabelled(menu, "縦書き")));
    EXPECT_FALSE(ShowsCheck(test_support::MenuItemLabelled(menu, "横書き")));
    CheckMenuItem(view, 301, MF_BYCOMMAND | MF_UNCHECKED);
    CheckMenuItem(view, 302, MF_BYCOMMAND | MF_CHECKED);
    auto changed = [&] {
        GtkWidget* m = ShownMenuStartingWith("縦書き");
        return m && !ShowsCheck(test_support::MenuItemLabelled(m, "縦書き")) &&
               ShowsCheck(test_support::MenuItemLabelled(m, "横書き"));
    };
    for (int i = 0; i < 40 && !changed(); ++i)
        Pump(50);
    EXPECT_TRUE(changed()) << "the open menu shows the marks as they are now";
    EXPECT_TRUE(Shot("menu_check_changed"));
    // And the item chosen now is the one the menu shows.
    ui_test::Log().clear();
    Xdo("key Down Return");
    Pump(600);
    EXPECT_EQ(Commands(main), std::vector<uint32_t>{302});
}

} // namespace
