// The search program's window on a display: a search through the real dialog, the list it draws, the
// path modes, a click on a hit and the dialogs of the commands a user reaches.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <signal.h>

#include "../viewer/support/gui_helpers.h"
#include "grep/grep_main.h"
#include "platform/ui/controls.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/menu.h"
#include "platform/ui/paint.h"
#include "resources/find_dialogs.h"
#include "resources/grep_resources.h"
#include "resources/key_dialog.h"
#include "support/grep_fixtures.h"
#include "support/grep_window_fixture.h"

namespace grep::testing {
namespace {

namespace ui = platform::ui;
namespace fs = std::filesystem;

// Runs steps one after another from a timer, so that they also run inside a modal dialog's loop.
struct Steps {
    static intptr_t Proc(ui::WindowHandle w, uint32_t msg, uintptr_t wp, intptr_t lp) {
        if (msg == ui::WM_TIMER && !List().empty()) {
            auto step = std::move(List().front());
            List().erase(List().begin());
            step();
            return 0;
        }
        return ui::DefWindowProc(w, msg, wp, lp);
    }
    static std::vector<std::function<void()>>& List() {
        static std::vector<std::function<void()>> list;
        return list;
    }
};

constexpr auto& FindDialog = test_support::FindVisibleTopLevel;

bool Xdo(std::vector<std::u16string> args) {
    if (!fs::exists("/usr/bin/xdotool")) return false;
    args.insert(args.begin(), u"/usr/bin/xdotool");
    auto p = platform::StartProcess(args);
    return p && p->Wait(10000) != platform::WaitResult::kTimeout;
}

class GrepWindowGui : public GrepWindowTest {
protected:
    // Runs the steps every 400 ms while the command runs (its modal dialog included).
    void RunWithSteps(uint32_t command, std::vector<std::function<void()>> steps) {
        static const bool registered = ui::RegisterClass({u"GREP_GUI_STEPS", Steps::Proc});
        (void)registered;
        const ui::WindowHandle timer =
            ui::CreateWindowEx(0, u"GREP_GUI_STEPS", u"", 0, 0, 0, 1, 1, 0, 0, nullptr);
        Steps::List() = std::move(steps);
        ui::SetTimer(timer, 1, 400);
        ui::PostMessage(window, ui::WM_COMMAND, command, 0);
        for (int i = 0; i < 100 && !Steps::List().empty(); ++i)
            Show(std::chrono::milliseconds(100));
        Show(std::chrono::milliseconds(300));
        ui::DestroyWindow(timer);
    }
    void Press(ui::WindowHandle dialog, int32_t id) {
        ui::SendMessage(dialog, ui::WM_COMMAND, uint32_t(id),
                        static_cast<intptr_t>(ui::GetDlgItem(dialog, id)));
    }
    // Boxes are answered at once (and recorded) so that no test waits for a hand on the display.
    platform::WindowHandle Start() {
        GrepWindowTest::Start();
        platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
        return window;
    }
    void Show(std::chrono::milliseconds time = std::chrono::milliseconds(400)) {
        testviewer::PumpFor(window, time);
    }
    fs::path Shot(const std::string& name) {
        const fs::path out = fs::path(REKTA_TEST_BIN) / name;
        std::error_code ec;
        fs::remove(out, ec);
        testviewer::Screenshot(out);
        return out;
    }
    // Ink of the window's picture inside a client rectangle: pixels that are not the background.
    int Ink(const ui::Rect& r, uint32_t background = 0xFFFFFF) {
        cairo_surface_t* s = ui::GetWindowSurface(window);
        if (!s) return 0;
        cairo_surface_flush(s);
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        int n = 0;
        for (int y = std::max(0, r.top); y < std::min(h, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(w, r.right); ++x) {
                const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
                if (p != background) ++n;
            }
        return n;
    }
};

TEST_F(GrepWindowGui, ASearchFillsTheListAndEachPathModeShowsItsPart) {
    for (int i = 0; i < 4; ++i)
        WriteFile(dir / "texts" / ("sub" + std::to_string(i)) / ("雪の話" + std::to_string(i) + ".txt"),
                  Utf16Le(u"雪の物語\r\n\r\n　雪の駅まで歩いた。\r\n　夜になると雪がふる。\r\n"));
    WriteFile(dir / "RektaViewer.ini", Utf16Le(u"[OtherSetting]\r\nVendalore=0\r\n"));
    ASSERT_NE(Start(), 0u);
    Show(std::chrono::milliseconds(1000));
    EXPECT_TRUE(ui::IsWindowVisible(G().state->fileDialog)) << "the search dialog is in front";
    Shot("grep_gui_start.png");
    SearchFor(u"雪");
    ASSERT_TRUE(WaitUntil([&] { return !G().runActive; }));
    Show();
    EXPECT_EQ(G().list->count, 12) << "the title line and two text lines of each file";
    // The status dialog was left showing the last file searched.
    EXPECT_EQ(ui::GetDlgItemText(G().status.window, resources::kStatusText), u"検索中");
    EXPECT_NE(ui::GetDlgItemText(G().status.window, resources::kStatusPath).find(u"/texts/sub"),
              std::u16string::npos);
    const ui::Rect rows = ResultListArea(G().view);
    EXPECT_GT(Ink(rows), 500) << "rows are drawn";
    Shot("grep_gui_hits.png");
    for (int mode : {kFullPathButton, kNameOnlyButton, kLastFolderButton}) {
        ui::SendMessage(window, ui::WM_COMMAND, uint32_t(mode), 0);
        Show(std::chrono::milliseconds(200));
        EXPECT_EQ(G().pathMode, mode - kFullPathButton);
        Shot("grep_gui_path_mode_" + std::to_string(mode - kFullPathButton) + ".png");
    }

    // A click on a hit with no viewer running starts one with the hit.
    WriteFile(dir / "RektaViewer", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argv.txt\"\n");
    fs::permissions(dir / "RektaViewer", fs::perms::owner_all);
    const HitRecord* second = G().list->first->next;
    const int32_t y = G().view.listRect.top + second->top - G().vertical.applied + 3;
    ui::SendMessage(window, ui::WM_LBUTTONDOWN, 1, ui::MakeLParam(200, y));
    ASSERT_TRUE(
        WaitUntil([&] { return fs::exists(dir / "argv.txt") && !ReadFile(dir / "argv.txt").empty(); }));
    EXPECT_NE(ReadFile(dir / "argv.txt").find("雪の話0.txt"), std::string::npos);

    // The export: the save dialog with its four controls, then the count.
    const fs::path out = dir / "hits.txt";
    platform::ClearRecordedMessageBoxes();
    RunWithSteps(40574, {[&] { Shot("grep_gui_export_dialog.png"); },
                         [&] {
                             // The file chooser's name field has the focus: the path, then Return.
                             Xdo({u"key", u"ctrl+a"});
                             Xdo({u"type", u"--delay", u"5", platform::Utf8ToUtf16(out.string())});
                             Xdo({u"key", u"Return"});
                         },
                         [&] {}});
    EXPECT_TRUE(fs::exists(out));
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), u"12 件出力しました。");

    // The settings dialog: a larger font takes effect in the list.
    const double ascentBefore = G().list->style.ascent;
    RunWithSteps(40051, {[&] {
                     const ui::WindowHandle d = FindDialog(u"設定");
                     ASSERT_NE(d, 0u);
                     Shot("grep_gui_settings_dialog.png");
                     ui::SendDlgItemMessage(d, 40294, ui::CB_SETCURSEL, 13, 0); // "16"
                     ui::SendMessage(d, ui::WM_COMMAND, ui::MakeWParam(40294, ui::CBN_SELCHANGE), 0);
                     Press(d, 1);
                 }});
    EXPECT_GT(G().list->style.ascent, ascentBefore);
    Shot("grep_gui_larger_font.png");

    // The colour dialog with its six items (the colour chooser itself is driven headless).
    RunWithSteps(40375, {[&] {
                     const ui::WindowHandle d = FindDialog(u"色設定");
                     ASSERT_NE(d, 0u);
                     EXPECT_EQ(ui::SendDlgItemMessage(d, 40374, ui::LB_GETCOUNT, 0, 0), 6);
                     Shot("grep_gui_color_dialog.png");
                     Press(d, 2);
                 }});

    // The column search dialog: a text condition finds the lines that begin with "雪".
    const std::u16string texts = platform::Utf8ToUtf16((dir / "texts").string());
    RunWithSteps(40231, {[&] {
                             const ui::WindowHandle d = FindDialog(u"カラム指定検索");
                             ASSERT_NE(d, 0u);
                             const int32_t row = resources::kColumnTextFirst;
                             ui::CheckDlgButton(d, row, ui::BST_CHECKED);
                             Press(d, row);
                             Edit(d, row + 1, u"2");
                             Edit(d, row + 2, u"1");
                             Edit(d, row + 3, u"雪");
                             Edit(d, 40564, texts);
                             Edit(d, 40563, u"*.txt");
                             Shot("grep_gui_column_dialog.png");
                             Press(d, 1);
                         },
                         [&] {}});
    ASSERT_TRUE(WaitUntil([&] { return !G().runActive; }));
    Show();
    EXPECT_EQ(G().state->searchMode, kColumnSearchMode);
    EXPECT_EQ(G().list->count, 4) << "one text line of each file has 雪 as its second character";
    Shot("grep_gui_column_hits.png");

    // The key-assignment dialog: the middle button for the column search shows in the menu.
    RunWithSteps(resources::kGrepKeysCommand,
                 {[&] {
                      const ui::WindowHandle d = FindDialog(u"キー割り当て");
                      ASSERT_NE(d, 0u);
                      ui::UserSelect(ui::GetDlgItem(d, resources::kKeyCommandList), 11);
                      ui::UserClick(ui::GetDlgItem(d, resources::kKeyMouseMiddle));
                      ui::UserClick(ui::GetDlgItem(d, resources::kKeyRegister));
                      Shot("grep_gui_key_dialog.png");
                      ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
                  },
                  [&] {}});
    EXPECT_EQ(ui::GetMenuString(G().menu, 40231, ui::MF_BYCOMMAND), u"カラム指定検索(&C)…\tmiddleButton");
}

// Whether a message box with this title is on the display.
bool MessageBoxOnScreen(const char* title) {
    bool shown = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* i = windows; i; i = i->next) {
        GtkWindow* w = GTK_WINDOW(i->data);
        const char* t = gtk_window_get_title(w);
        if (GTK_IS_MESSAGE_DIALOG(w) && t && std::string(t) == title && gtk_widget_get_visible(GTK_WIDGET(w)))
            shown = true;
    }
    g_list_free(windows);
    return shown;
}

// Through the program's own message loop and a person's keys: F1 hands the help page beside the program
// to the desktop's opener (a recording one on the PATH), and ヘルプ > バージョン情報 shows the version box.
TEST_F(GrepWindowGui, F1OpensTheHelpPageAndTheHelpMenuShowsTheVersion) {
    if (test_support::Headless()) GTEST_SKIP();
    platform::SetMessageBoxBackend({}); // the display's own box, which a person closes
    std::filesystem::create_directories(dir / "Help");
    fs::copy_file(fs::path(REKTA_BIN_DIR) / "Help" / "kibGrep.html", dir / "Help" / "kibGrep.html");
    const fs::path opener = dir / "opener" / "xdg-open";
    WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.txt\"\n");
    fs::permissions(opener, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    ::setenv("PATH", (opener.parent_path().string() + ":" + savedPath).c_str(), 1);
    WriteFile(dir / "RektaViewer.ini", Utf16Le(u"[OtherSetting]\r\nVendalore=0\r\n"));
    GrepWindowTest::Start();
    ASSERT_NE(window, 0u);
    bool boxShown = false;
    int wait = 0;
    ui::Point origin{0, 0};
    testviewer::Script script({
        testviewer::Ticks(6),
        // The search dialog comes up in front; a click on its キャンセル closes it.
        [&] {
            const ui::WindowHandle d = G().state->fileDialog;
            if (!ui::IsWindowVisible(d)) return true;
            if (++wait % 5 == 1) {
                ui::Rect r{};
                ui::GetWindowRect(ui::GetDlgItem(d, 2), &r);
                Xdo({u"mousemove", platform::ToU16(static_cast<int64_t>((r.left + r.right) / 2)),
                     platform::ToU16(static_cast<int64_t>((r.top + r.bottom) / 2))});
                Xdo({u"click", u"1"});
            }
            return wait > 50;
        },
        [&] {
            EXPECT_FALSE(ui::IsWindowVisible(G().state->fileDialog));
            wait = 0;
            return true;
        },
        [&] {
            return Xdo({u"key", u"F1"});
        },
        [&] { return fs::exists(opener.string() + ".txt") || ++wait > 40; },
        [&] {
            // A click on "ヘルプ(H)", the last title of the menu bar just above the client area.
            ui::ClientToScreen(window, &origin);
            return Xdo({u"mousemove", platform::ToU16(static_cast<int64_t>(origin.x + 350)),
                        platform::ToU16(static_cast<int64_t>(origin.y - 12))}) &&
                   Xdo({u"click", u"1"});
        },
        testviewer::Ticks(3),
        [&] {
            Shot("grep_gui_help_menu.png");
            // A click on its second item, バージョン情報.
            return Xdo({u"mousemove", platform::ToU16(static_cast<int64_t>(origin.x + 390)),
                        platform::ToU16(static_cast<int64_t>(origin.y + 37))}) &&
                   Xdo({u"click", u"1"});
        },
        [&] {
            boxShown = MessageBoxOnScreen("バージョン情報");
            return boxShown || ++wait > 80;
        },
        testviewer::Ticks(3),
        [&] {
            Shot("grep_gui_version_box.png");
            return Xdo({u"key", u"Return"});
        },
        testviewer::Ticks(3),
        [&] {
            ui::PostMessage(window, ui::WM_CLOSE, 0, 0);
            return true;
        },
    });
    script.Start(200);
    RunGrepMessageLoop(window, slots);
    ::setenv("PATH", savedPath.c_str(), 1);
    platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(ReadFile(opener.string() + ".txt"), (dir / "Help" / "kibGrep.html").string() + "\n");
    EXPECT_TRUE(boxShown);
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(),
              u"kibGrep Version 2.6.19.0 x64\n\nテキストファイルから文字列を探すプログラムです。");
}

} // namespace
} // namespace grep::testing

namespace grep::testing {
namespace {

// The program's loop for a while: its dialogs first, then its accelerators.
void RunLoop(GrepDialogSlots& slots, ui::WindowHandle window, std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        ui::WaitMessage(20);
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            bool done = false;
            for (ui::WindowHandle d : slots)
                if (!done && d && ui::IsWindow(d) && ui::IsDialogMessage(d, &m)) done = true;
            if (done || ui::TranslateAccelerator(window, GrepAcceleratorTable(), &m)) continue;
            ui::TranslateMessage(&m);
            ui::DispatchMessage(&m);
        }
    }
}

bool MenuOnScreenWith(const std::string& text) {
    bool found = false;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l && !found; l = l->next) {
        GtkWidget* menu = gtk_bin_get_child(GTK_BIN(l->data));
        if (!menu || !GTK_IS_MENU(menu) || !gtk_widget_get_mapped(GTK_WIDGET(l->data))) continue;
        GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
        for (GList* i = items; i && !found; i = i->next) {
            GtkWidget* box = GTK_IS_MENU_ITEM(i->data) ? gtk_bin_get_child(GTK_BIN(i->data)) : nullptr;
            if (!box || !GTK_IS_CONTAINER(box)) continue;
            GList* kids = gtk_container_get_children(GTK_CONTAINER(box));
            for (GList* k = kids; k; k = k->next)
                if (GTK_IS_LABEL(k->data) &&
                    std::string(gtk_label_get_text(GTK_LABEL(k->data))).rfind(text, 0) == 0)
                    found = true;
            g_list_free(kids);
        }
        g_list_free(items);
    }
    g_list_free(all);
    return found;
}

// Under a window manager, once the search dialog the program opens at start is away and the window
// clicked: the window's menus answer Alt+F and F10 with Right, and Alt+F, Down, Enter ends the program
// through 終了.
TEST_F(GrepWindowGui, UnderAWindowManagerTheMenusAnswerTheKeyboard) {
    if (!fs::exists("/usr/bin/openbox") || !fs::exists("/usr/bin/xdotool"))
        GTEST_SKIP() << "no openbox or xdotool";
    auto wm = platform::StartProcess({u"/usr/bin/openbox", u"--sm-disable"});
    ASSERT_TRUE(wm);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::string ini = "\xFF\xFE";
    for (char c : std::string("[Setting]\r\nWindowMax=0\r\nWindowPositionX=40\r\nWindowPositionY=30\r\n"
                              "WindowSizeX=900\r\nWindowSizeY=600\r\n")) {
        ini.push_back(c);
        ini.push_back('\0');
    }
    WriteFile(dir / "kibGrep.ini", ini);
    Start();
    RunLoop(slots, window, std::chrono::milliseconds(1500));
    const ui::WindowHandle search = G().state->fileDialog;
    ASSERT_TRUE(search && ui::IsWindowVisible(search)) << "the search dialog opens at start";
    ui::ShowWindow(search, ui::SW_HIDE);
    RunLoop(slots, window, std::chrono::milliseconds(500));
    // A click on the (empty) list gives the window the keyboard.
    ui::Point middle{300, 200};
    ui::ClientToScreen(window, &middle);
    ASSERT_TRUE(Xdo({u"mousemove", platform::Utf8ToUtf16(std::to_string(middle.x)),
                     platform::Utf8ToUtf16(std::to_string(middle.y)), u"click", u"1"}));
    RunLoop(slots, window, std::chrono::milliseconds(800));
    EXPECT_EQ(ui::GetForegroundWindow(), window);
    ASSERT_TRUE(Xdo({u"key", u"alt+f"}));
    RunLoop(slots, window, std::chrono::milliseconds(700));
    EXPECT_TRUE(MenuOnScreenWith("テキストファイルに出力")) << "Alt+F opened ファイル";
    Shot("grep_menu_alt_f.png");
    ASSERT_TRUE(Xdo({u"key", u"Escape", u"Escape"}));
    RunLoop(slots, window, std::chrono::milliseconds(600));
    EXPECT_FALSE(MenuOnScreenWith("テキストファイルに出力"));
    ASSERT_TRUE(Xdo({u"key", u"F10"}));
    RunLoop(slots, window, std::chrono::milliseconds(500));
    ASSERT_TRUE(Xdo({u"key", u"Right", u"Down"}));
    RunLoop(slots, window, std::chrono::milliseconds(700));
    EXPECT_TRUE(MenuOnScreenWith("カラム指定検索")) << "F10 and Right reached 検索";
    Shot("grep_menu_f10_right.png");
    ASSERT_TRUE(Xdo({u"key", u"Escape", u"Escape", u"Escape"}));
    RunLoop(slots, window, std::chrono::milliseconds(600));
    EXPECT_FALSE(MenuOnScreenWith("カラム指定検索"));
    ASSERT_TRUE(Xdo({u"key", u"alt+f"}));
    RunLoop(slots, window, std::chrono::milliseconds(600));
    ASSERT_TRUE(Xdo({u"key", u"Down", u"Return"}));
    RunLoop(slots, window, std::chrono::milliseconds(1500));
    EXPECT_FALSE(ui::IsWindow(window)) << "終了 ended the program";
    wm->Kill(SIGTERM);
    wm->Wait(5000);
}

} // namespace
} // namespace grep::testing
