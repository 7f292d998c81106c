// Opening and switching documents through the real window (GTK under a virtual display): the open
// dialog with its strip, reopen with an encoding, the archive's next and previous file, the file
// information, the recent files, drops with several windows, the clipboard, the navigation bar and the
// other programs, whose stand-ins (scripts at the configured and sibling paths) record their arguments.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../settings/support/zip_maker.h"
#include "../support/desktop_input.h"
#include "../support/file_chooser.h"
#include "../support/framed_geometry.h"
#include "compose/display_line.h"
#include "pageview/page_frame.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/ipc/process.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/dialog_window.h"
#include "support/gui_helpers.h"
#include "support/stacking.h"
#include "support/viewer_fixture.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/open_dialogs.h"
#include "viewer/private_messages.h"
#include "viewer/view_layout.h"
#include "viewer/viewer_main.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using Clock = std::chrono::steady_clock;

namespace {

bool Screenshot(const std::string& name) {
    if (!fs::exists("/usr/bin/import")) return false;
    const fs::path out = fs::path(REKTA_TEST_BIN) / name;
    auto p = platform::StartProcess(
        {u"/usr/bin/import", u"-window", u"root", platform::Utf8ToUtf16(out.string())});
    return p && p->Wait(20000) == platform::WaitResult::kSignaled && fs::exists(out);
}

using testviewer::Script;

std::string LongText(const std::string& title, int lines) {
    std::string t = "\xEF\xBB\xBF" + title + "\r\n\r\n";
    for (int i = 3; i <= lines; ++i)
        t += "第" + std::to_string(i) + "行。雪の停車場に汽車が着いた。国境の長いトンネルを抜けた。\r\n";
    return t;
}

using test_support::FindFileChooser;

class DocumentSwitchGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
        if (!wm_.Start()) GTEST_SKIP() << "no xdotool or openbox (scripts/deps.sh installs them)";
        platform::ClearRecordedMessageBoxes();
        viewer::ResetCommandKeyTable();
        for (const char* name : {"RektaViewer", "kibGrep", "青空ヴェンダロア", "editor", "speaker"}) {
            const fs::path p = dir.path() / name;
            // One append a start: programs started side by side never interleave their records.
            std::ofstream(p) << "#!/bin/sh\nr=$(for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo --)\n"
                                "printf '%s\\n' \"$r\" >> \"$0.args\"\n";
            fs::permissions(p, fs::perms::owner_all);
        }
        dir.WriteFile("a.txt", LongText("話Ａ", 500));
        dir.WriteFile("b.txt", LongText("話Ｂ", 500));
    }
    void TearDown() override {
        if (window && ui::IsWindow(window)) ui::SendMessage(window, ui::WM_CLOSE, 0, 0);
        Pump(std::chrono::milliseconds(200));
        viewer::DiscardMainWindowState();
        viewer::ClearCurrentAccelerators();
        viewer::ResetCommandKeyTable();
    }
    void Ini(const std::string& other, bool directWrite = false) {
        dir.WriteFile(
            "RektaViewer.ini",
            testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\nWindowSizeX=900\r\nWindowSizeY=700\r\n"
                                  "[Font]\r\nDWriteFlag=" +
                                  std::string(directWrite ? "1" : "0") +
                                  "\r\n"
                                  "[OtherSetting]\r\n" +
                                  other + "\r\n"));
    }
    void Open(const std::vector<std::string>& args) {
        dir.UseCommandLine(args);
        platform::SetCurrentDirectory(platform::Utf8ToUtf16(dir.path().string()));
        window = viewer::StartViewerWindow(slots);
        ASSERT_NE(window, 0u);
        Pump(std::chrono::milliseconds(1500));
    }
    template <class F> bool PumpUntil(F done, std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (done()) return true;
            ui::WaitMessage(20);
            ui::Message m;
            while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
                if (ui::TranslateAccelerator(window, viewer::CurrentAcceleratorTable(), &m)) continue;
                if (slots[2] && ui::IsDialogMessage(slots[2], &m)) continue;
                ui::TranslateMessage(&m);
                ui::DispatchMessage(&m);
            }
        }
        return done();
    }
    void Pump(std::chrono::milliseconds t) {
        PumpUntil([] { return false; }, t);
    }
    void During(Script& script, const std::function<void()>& start) {
        script.Start(250);
        start();
        PumpUntil([&] { return script.Done(); }, std::chrono::milliseconds(60000));
        Pump(std::chrono::milliseconds(500));
        EXPECT_TRUE(script.Done()) << "stopped at step " << script.next;
    }
    std::u16string Title() { return ui::GetWindowText(window); }
    bool TitleStarts(const std::u16string& t) { return Title().rfind(t, 0) == 0; }
    std::string File(const std::string& n) const { return (dir.path() / n).string(); }
    std::u16string File16(const std::string& n) const { return platform::Utf8ToUtf16(File(n)); }
    viewer::MainWindowState& S() { return *viewer::CurrentMainWindow(); }
    int TopPage() {
        viewer::TakeTopPosition(S());
        return S().view.topPage;
    }
    // Page Down pressed `times` times.
    void PageOn(int times) {
        Key("--delay 120 --repeat " + std::to_string(times) + " Next");
        Pump(std::chrono::milliseconds(600));
    }
    std::vector<std::vector<std::string>> Starts(const std::string& program, size_t atLeast = 1) {
        std::vector<std::vector<std::string>> starts;
        for (int wait = 0; wait < 300; ++wait) {
            starts.clear();
            std::ifstream in(dir.path() / (program + ".args"));
            std::vector<std::string> cur;
            for (std::string l; std::getline(in, l);) {
                if (l == "--") {
                    starts.push_back(cur);
                    cur.clear();
                } else {
                    cur.push_back(l);
                }
            }
            if (starts.size() >= atLeast) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return starts;
    }
    // Keys on the keyboard (xdotool's names).
    void Key(const std::string& keys) { test_support::Xdo("key " + keys); }
    // The item of the menu bar at this path, chosen with the pointer; the command runs in the next pump.
    bool Choose(std::initializer_list<std::string_view> path) {
        return test_support::ChooseFromMenu(window, path, [this](std::chrono::milliseconds t) { Pump(t); });
    }
    // A menu item's text as its label shows it (without the key after the tab).
    static std::string Label(ui::MenuHandle menu, uint32_t id) {
        const std::u16string text = ui::GetMenuString(menu, id, ui::MF_BYCOMMAND);
        return platform::Utf16ToUtf8(text.substr(0, text.find(u'\t')));
    }
    test_support::WindowManager wm_;
    testviewer::ProgramFolder dir;
    viewer::ModelessSlots slots{};
    ui::WindowHandle window = 0;
};

TEST_F(DocumentSwitchGuiTest, AnExitAllWhileTheOpenDialogIsShownCancelsIt) {
    Ini("SingleWindow=1");
    Open({File("a.txt")});
    ASSERT_TRUE(TitleStarts(u"話Ａ"));
    // Every viewer window told to close while Ctrl+O's chooser is up: the chooser goes, then the window.
    bool cancelled = false;
    Script exitAll;
    exitAll.steps = {
        [&] { return FindFileChooser() != nullptr; },
        [&] {
            ui::PostMessage(window, ui::WM_CLOSE, 0, viewer::kCloseAll);
            return true;
        },
        [&] { return cancelled = FindFileChooser() == nullptr; },
    };
    During(exitAll, [&] { Key("ctrl+o"); });
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(PumpUntil([&] { return !ui::IsWindow(window); }, std::chrono::milliseconds(3000)));
}

// Links clicked with the pointer: a link within the document scrolls to its place; an address goes to
// the shell's "open", which here hands it to a stand-in program registered as the https handler.
TEST_F(DocumentSwitchGuiTest, ALinkClickedScrollsOrGoesToTheShell) {
    if (!fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "no xdotool";
    const fs::path apps = dir.path() / "xdg" / "applications", config = dir.path() / "xdg-config";
    fs::create_directories(apps);
    fs::create_directories(config);
    const fs::path recorder = dir.path() / "browser";
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.args\"\n";
    fs::permissions(recorder, fs::perms::owner_all);
    std::ofstream(apps / "rekta-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Browser\nExec=" << recorder.string()
        << " %u\nMimeType=x-scheme-handler/https;\n";
    std::ofstream(config / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=rekta-browser.desktop\n";
    setenv("XDG_DATA_HOME", (dir.path() / "xdg").c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    std::string text =
        "\xEF\xBB\xBF［＃a href=0#end］終わりへ［＃a href終わり］\r\nhttps://www.example.org/rekta\r\n";
    for (int i = 3; i <= 300; ++i)
        text += "第" + std::to_string(i) + "行。雪の停車場に汽車が着いた。\r\n";
    dir.WriteFile("links.txt", text);
    Ini("SingleWindow=1");
    Open({File("links.txt")});
    ASSERT_TRUE(PumpUntil([&] { return S().pageView->laidOut; }, std::chrono::milliseconds(3000)));
    ui::UpdateWindow(window);
    Pump(std::chrono::milliseconds(300));
    // The two links of the first page, where they were drawn.
    std::vector<platform::Rect> links;
    for (const pageview::TextArea* a = S().pageView->firstPage->firstArea.get(); a; a = a->next.get())
        for (const compose::DisplayLine* l = a->firstLine.get(); l; l = l->next.get())
            for (const compose::MarkRange* m = l->markRanges.get(); m; m = m->next.get())
                if (m->firstRect.Width() > 0) links.push_back(m->firstRect);
    ASSERT_GE(links.size(), 2u);
    auto click = [&](const platform::Rect& r) {
        platform::Point p{(r.left + r.right) / 2 - S().view.position.x,
                          (r.top + r.bottom) / 2 - S().view.position.y};
        ui::ClientToScreen(window, &p);
        std::system(
            ("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " sleep 0.2 click 1")
                .c_str());
        Pump(std::chrono::milliseconds(800));
    };
    const platform::Rect address = links[1];
    EXPECT_EQ(TopPage(), 1);
    click(links[0]);
    EXPECT_GT(TopPage(), 3) << "the link to the end scrolls there";
    EXPECT_TRUE(Screenshot("document_link_clicked.png"));
    Key("Home");
    Pump(std::chrono::milliseconds(500));
    ASSERT_EQ(TopPage(), 1);
    click(address);
    std::string opened;
    for (int i = 0; i < 100 && opened.empty(); ++i) {
        std::ifstream in(recorder.string() + ".args");
        std::getline(in, opened);
        if (opened.empty()) Pump(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(opened, "https://www.example.org/rekta");
    EXPECT_EQ(TopPage(), 1);
}

TEST_F(DocumentSwitchGuiTest, TheOpenDialogItsStripReopenAndTheFileInformation) {
    Ini("SingleWindow=1");
    // 雪国 in Shift_JIS and in EUC-JP.
    dir.WriteFile("sjis.txt", "\x90\xE1\x8D\x91\r\n\r\n\x96\x7B\x95\xB6\x82\xC5\x82\xB7\x81\x42\r\n");
    dir.WriteFile("euc.txt", "\xC0\xE3\xB9\xF1\r\n\r\n\xCB\xDC\xCA\xB8\xA4\xC7\xA4\xB9\xA1\xA3\r\n");
    Open({});

    // Ctrl+O: the chooser with the strip below it; Shift_JIS and the INI file's settings chosen from the
    // strip's lists, then the file's path typed into the chooser's location (Ctrl+L) and Enter.
    Script open;
    const auto strip = [] { return viewer::OpenDialogStrip(); };
    open.steps = {
        [&] {
            GtkWidget* chooser = FindFileChooser();
            return chooser && gtk_window_is_active(GTK_WINDOW(chooser)) && strip() != 0;
        },
        testviewer::Ticks(2),
        test_support::ComboEntryStep(strip, viewer::kEncodingList, 1),
        testviewer::Ticks(2),
        test_support::ComboEntryStep(strip, viewer::kStyleList, 1),
        testviewer::Ticks(2),
        [&] { return test_support::XdoTool("key ctrl+l"); },
        testviewer::Ticks(2),
        // Typed key by key while the chooser runs, as its location field completes on each key.
        [&] { return test_support::TypeTextMeanwhile(File("sjis.txt")); },
        [&, n = 0]() mutable {
            return test_support::ChooserTypedText(FindFileChooser()) == File("sjis.txt") || ++n > 40;
        },
        [&] {
            EXPECT_TRUE(Screenshot("document_open_dialog.png"));
            return true;
        },
        [&] { return test_support::XdoTool("key Return"); },
    };
    During(open, [&] { Key("ctrl+o"); });
    ASSERT_TRUE(PumpUntil([&] { return TitleStarts(u"雪国"); }, std::chrono::milliseconds(5000)))
        << platform::Utf16ToUtf8(Title());
    EXPECT_EQ(S().documentFile->reader.charSelect, 1);
    EXPECT_EQ(S().documentFile->styleKind, 1);

    // 開き直す(&H) › 日本語（EUC-JP）: a text in EUC-JP read as Shift_JIS first, then again as EUC-JP.
    ASSERT_TRUE(Choose({"ファイル(&F)", "開き直す(&H)", Label(S().reopenMenu, 43002)}));
    Pump(std::chrono::milliseconds(800));
    ui::PostDroppedFiles(window, {File16("euc.txt")});
    Pump(std::chrono::milliseconds(800));
    ASSERT_TRUE(Choose({"ファイル(&F)", "開き直す(&H)", Label(S().reopenMenu, 43003)}));
    Pump(std::chrono::milliseconds(800));
    EXPECT_TRUE(TitleStarts(u"雪国")) << platform::Utf16ToUtf8(Title());
    EXPECT_EQ(S().documentFile->reader.charSelect, 2);

    // ファイル情報(&I)…: the path, the bytes, the encoding and the scores.
    ui::WindowHandle info = 0;
    std::vector<std::u16string> shown;
    Script facts;
    facts.steps = {
        [&] { return (info = settings::CurrentDialogWindow()) != 0; },
        testviewer::Ticks(3),
        [&] {
            for (int32_t id : {40024, 40027, 40029, 40031, 40052})
                shown.push_back(ui::GetDlgItemText(info, id));
            EXPECT_TRUE(Screenshot("document_file_info.png"));
            return true;
        },
        [&] { return test_support::ClickControl(info, ui::IDOK); },
    };
    During(facts, [&] { EXPECT_TRUE(Choose({"ファイル(&F)", "ファイル情報(&I)…"})); });
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0], File16("euc.txt"));
    EXPECT_EQ(shown[1], u"20");
    EXPECT_EQ(shown[2], u"日本語（EUC-JP）");
    EXPECT_EQ(shown[3].find(u'.'), shown[3].size() - 4) << platform::Utf16ToUtf8(shown[3]);
    EXPECT_TRUE(shown[4] == u"無判定" || shown[4] == u"改行有り" || shown[4] == u"改行無し");
}

// The open dialog opens on the file-type filter last chosen in it, and the INI file keeps it: all files
// picked from the chooser's list with the pointer and a file opened with the INI file's settings (which
// are read again, the filter chosen aside), then the texts picked back and the window's settings kept.
TEST_F(DocumentSwitchGuiTest, TheOpenDialogOpensOnTheFilterLastChosenInIt) {
    Ini("SingleWindow=1");
    dir.WriteFile("sjis.txt", "\x90\xE1\x8D\x91\r\n\r\n\x96\x7B\x95\xB6\x82\xC5\x82\xB7\x81\x42\r\n");
    Open({});
    const std::string texts = "テキスト/ZIPファイル(*.txt,*.zip)", all = "すべてのファイル(*.*)";
    const struct {
        const std::string& shownFirst;
        const std::string& chosen; // the second in the list, which starts with the one shown first
        int kept;
        int style; // 0 the window's settings, 1 the INI file's
    } rounds[] = {{texts, all, 2, 1}, {all, texts, 1, 0}};
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.chosen);
        std::string first;
        Script open;
        open.steps = {
            [&] {
                GtkWidget* chooser = FindFileChooser();
                return chooser && gtk_window_is_active(GTK_WINDOW(chooser)) &&
                       test_support::ChooserFilterList(chooser, all) != nullptr;
            },
            testviewer::Ticks(2),
            [&] {
                first = test_support::ChooserFilterName(FindFileChooser());
                return true;
            },
            test_support::GtkComboEntryStep(
                [&] { return test_support::ChooserFilterList(FindFileChooser(), all); },
                [&] { return test_support::ChooserFilterName(FindFileChooser()) == r.chosen; }, 1),
            testviewer::Ticks(2),
            test_support::ComboEntryStep([] { return viewer::OpenDialogStrip(); }, viewer::kStyleList,
                                         r.style),
            testviewer::Ticks(2),
            [&] {
                if (r.kept == 2) {
                    EXPECT_TRUE(Screenshot("document_open_filter_all.png"));
                }
                return true;
            },
            [&] { return test_support::XdoTool("key ctrl+l"); },
            testviewer::Ticks(2),
            [&] { return test_support::TypeTextMeanwhile(File("sjis.txt")); },
            [&, n = 0]() mutable {
                return test_support::ChooserTypedText(FindFileChooser()) == File("sjis.txt") || ++n > 40;
            },
            [&] { return test_support::XdoTool("key Return"); },
        };
        During(open, [&] { Key("ctrl+o"); });
        EXPECT_EQ(first, r.shownFirst);
        const int kept = r.kept;
        EXPECT_TRUE(PumpUntil(
            [&] {
                return !FindFileChooser() && TitleStarts(u"雪国") &&
                       platform::GetPrivateProfileInt(u"OtherSetting", u"FilterIndex", 0, dir.IniPath()) ==
                           kept;
            },
            std::chrono::milliseconds(5000)))
            << platform::Utf16ToUtf8(Title());
        EXPECT_EQ(S().app->sharedSettings.FilterIndex, r.kept);
        EXPECT_EQ(S().documentFile->styleKind, r.style == 1 ? 1 : 2);
    }
}

// Both painters: a document laid out again must page as its first layout did.
class DocumentSwitchPaintersGuiTest : public DocumentSwitchGuiTest,
                                      public ::testing::WithParamInterface<bool> {
protected:
    std::string Shot(const std::string& name) const { return name + (GetParam() ? "_d2d.png" : "_gdi.png"); }
};

TEST_P(DocumentSwitchPaintersGuiTest, AnArchiveRecentFilesTheClipboardAndTheNavigationBar) {
    Ini("SingleWindow=1\r\nNavigationBar=1", GetParam());
    ASSERT_TRUE(testzip::MakeZip(File("three.zip"), {{"x1.txt", LongText("一の巻", 400)},
                                                     {"x2.txt", LongText("二の巻", 400)},
                                                     {"x3.txt", LongText("三の巻", 400)}}));
    Open({File("three.zip")});
    ASSERT_TRUE(TitleStarts(u"一の巻")) << platform::Utf16ToUtf8(Title());
    PageOn(2);
    const int firstPage = TopPage();
    // 次のファイル(&F), 前のファイル(&B): each text at its page.
    ASSERT_TRUE(Choose({"編集(&E)", "移動(&J)", "次のファイル(&F)"}));
    Pump(std::chrono::milliseconds(800));
    ASSERT_TRUE(TitleStarts(u"二の巻"));
    PageOn(3);
    const int secondPage = TopPage();
    ASSERT_TRUE(Choose({"編集(&E)", "移動(&J)", "前のファイル(&B)"}));
    Pump(std::chrono::milliseconds(800));
    ASSERT_TRUE(TitleStarts(u"一の巻"));
    EXPECT_EQ(TopPage(), firstPage);
    ASSERT_TRUE(Choose({"編集(&E)", "移動(&J)", "次のファイル(&F)"}));
    Pump(std::chrono::milliseconds(800));
    EXPECT_EQ(TopPage(), secondPage);

    // A recent-files entry: the first text of the archive at its stored page.
    viewer::MainWindowState& s = S();
    ui::SendMessage(window, viewer::kRebuildRecentFilesMenuMessage, 0, 0);
    int k = -1;
    for (int i = 0; i < 10; ++i)
        if (s.recentFiles[static_cast<size_t>(i)].path.ends_with(u"/x1.txt")) k = i;
    ASSERT_GE(k, 0);
    ASSERT_TRUE(Choose({"ファイル(&F)", "最近使ったファイル(&F)", Label(s.recentMenu, 44001 + k)}));
    Pump(std::chrono::milliseconds(800));
    ASSERT_TRUE(TitleStarts(u"一の巻"));
    EXPECT_EQ(TopPage(), firstPage);

    // The navigation bar: shown, with its tooltips; ← goes back to the second text at its page.
    const ui::WindowHandle bar = slots[2];
    ASSERT_NE(bar, 0u);
    EXPECT_TRUE(ui::IsWindowVisible(bar));
    // No place stored: on the client area's top edge (below the title and menu bars), centred over the
    // pages, above the window, once the window manager has framed the window and the bar followed it (as
    // the X server reports both).
    auto barAgrees = [&] {
        const auto placed = test_support::XWindowOnScreen(test_support::XidOf(bar));
        const auto client = test_support::FramedClientOnScreen(window);
        if (!placed || !client) return false;
        const auto [x, y] =
            test_support::DefaultBarPlace(*client, ui::GetSystemMetrics(ui::SM_CXVSCROLL), placed->width);
        return placed->x == x && placed->y == y;
    };
    EXPECT_TRUE(PumpUntil(barAgrees, std::chrono::milliseconds(5000)));
    platform::Rect client{}, placed{};
    ui::GetClientRectWithBars(window, &client);
    platform::Point origin{0, 0};
    ui::ClientToScreen(window, &origin);
    ui::GetWindowRect(bar, &placed);
    EXPECT_EQ(placed.top, origin.y);
    EXPECT_EQ(placed.left,
              origin.x + (client.Width() - ui::GetSystemMetrics(ui::SM_CXVSCROLL)) / 2 - placed.Width() / 2);
    EXPECT_GT(testviewer::StackingIndex(bar), testviewer::StackingIndex(window));
    const ui::WindowHandle back = ui::GetDlgItem(bar, 40439);
    EXPECT_EQ(ui::GetWindowText(back), u"←");
    EXPECT_EQ(ui::GetWindowText(ui::GetDlgItem(bar, 40441)), u"↻");
    platform::Rect r{};
    ui::GetWindowRect(back, &r);
    std::system(
        ("xdotool mousemove " + std::to_string(r.left + 8) + " " + std::to_string(r.top + 8)).c_str());
    Pump(std::chrono::milliseconds(1500));
    EXPECT_TRUE(Screenshot(Shot("document_navigation_bar")));
    ASSERT_TRUE(ui::IsWindowEnabled(back));
    ASSERT_TRUE(test_support::ClickControl(bar, 40439));
    Pump(std::chrono::milliseconds(800));
    EXPECT_TRUE(TitleStarts(u"二の巻")) << platform::Utf16ToUtf8(Title());
    EXPECT_EQ(TopPage(), secondPage);

    // Dragged by its body, the bar's place is stored and written.
    ui::GetWindowRect(bar, &r);
    const int32_t oldX = s.app->sharedSettings.NavigationBarPosX;
    std::system(
        ("xdotool mousemove " + std::to_string(r.left + 1) + " " + std::to_string(r.top + 1) +
         " mousedown 1 sleep 0.5 mousemove_relative -- -100 60 sleep 0.3 mousemove_relative -- -100 60"
         " sleep 0.5 mouseup 1 &")
            .c_str());
    Pump(std::chrono::milliseconds(2000));
    ASSERT_TRUE(PumpUntil([&] { return s.app->sharedSettings.NavigationBarPosX != oldX; },
                          std::chrono::milliseconds(4000)));
    platform::Rect moved{};
    ui::GetWindowRect(bar, &moved);
    EXPECT_LT(moved.left, r.left - 100);
    const std::u16string ini(settings::Text(s.app->iniPath));
    EXPECT_EQ(platform::GetPrivateProfileInt(u"OtherSetting", u"NavigationBarPosX", 0, ini), moved.left);
    EXPECT_EQ(platform::GetPrivateProfileInt(u"OtherSetting", u"NavigationBarPosY", 0, ini), moved.top);
    Pump(std::chrono::milliseconds(500));
    EXPECT_TRUE(ui::IsWindowVisible(bar));
    // The window activated itself after the move: its bar stays above it.
    EXPECT_GT(testviewer::StackingIndex(bar), testviewer::StackingIndex(window));
    EXPECT_TRUE(Screenshot(Shot("document_navigation_bar_moved")));

    // クリップボードから開く(&L) after text was copied: the text as "*Clipboard1".
    ASSERT_TRUE(platform::OpenClipboard(window));
    platform::EmptyClipboard();
    platform::SetClipboardText(u"吾輩は猫である。名前はまだ無い。");
    platform::CloseClipboard();
    ASSERT_TRUE(PumpUntil([&] { return viewer::CommandRowEnabled(40414); }, std::chrono::milliseconds(3000)));
    ASSERT_TRUE(Choose({"ファイル(&F)", "クリップボードから開く(&L)"}));
    Pump(std::chrono::milliseconds(1000));
    EXPECT_EQ(settings::Text(s.app->documentPath), u"*Clipboard1");
    EXPECT_TRUE(s.pageView->laidOut);
    EXPECT_TRUE(Screenshot(Shot("document_clipboard")));
}

INSTANTIATE_TEST_SUITE_P(Painters, DocumentSwitchPaintersGuiTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Direct2D" : "Gdi";
                         });

TEST_F(DocumentSwitchGuiTest, DropsWithSeveralWindowsAndTheOtherPrograms) {
    Ini("SingleWindow=0\r\nVendalore=1\r\nId1=editor\r\nProgramPath1=" + File("editor") +
        "\r\nParam1=-Y=%l %f\r\nZparam1=-R\r\nId2=second\r\nProgramPath2=" + File("editor") +
        "\r\nParam2=/l %l %f\r\nId3=third\r\nProgramPath3=" + File("editor") +
        "\r\nParam3=%f\r\nId6=speak\r\n"
        "ProgramPath6=" +
        File("speaker") + "\r\nParam6=%v\r\nId7=speak2\r\nProgramPath7=" + File("speaker") +
        "\r\nParam7=--file %v");
    Open({});
    // Two texts dropped: the first opens here, a second viewer starts for the other.
    ui::PostDroppedFiles(window, {File16("a.txt"), File16("b.txt")});
    ASSERT_TRUE(PumpUntil([&] { return TitleStarts(u"話Ａ"); }, std::chrono::milliseconds(5000)));
    auto viewers = Starts("RektaViewer");
    ASSERT_EQ(viewers.size(), 1u);
    EXPECT_EQ(viewers[0], (std::vector<std::string>{File("b.txt"), File("b.txt"),
                                                    "-0-" + std::to_string(S().app->windowNumber) + "-"}));

    // 外部プログラム(&X): items 1 to 3, 6 and 7 are there and start with their arguments.
    const ui::MenuHandle external = S().externalMenu;
    for (uint32_t id : {46001u, 46002u, 46003u, 46006u, 46007u})
        EXPECT_NE(ui::GetMenuString(external, id, ui::MF_BYCOMMAND), u"") << id;
    for (uint32_t id : {46001u, 46002u, 46003u}) {
        EXPECT_TRUE(Choose({"編集(&E)", "外部プログラム(&X)", Label(external, id)})) << id;
        Pump(std::chrono::milliseconds(300));
    }
    // The programs run side by side (they are not waited for): their records come in any order.
    auto editors = Starts("editor", 3);
    std::sort(editors.begin(), editors.end());
    std::vector<std::vector<std::string>> expected{
        {"-Y=1", File("a.txt")}, {"/l", "1", File("a.txt")}, {File("a.txt")}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(editors, expected);
    for (uint32_t id : {46006u, 46007u}) {
        EXPECT_TRUE(Choose({"編集(&E)", "外部プログラム(&X)", Label(external, id)})) << id;
        Pump(std::chrono::milliseconds(300));
    }
    const std::string voice = (dir.path() / "RektaViewerVoiceIF.txt").string();
    auto speakers = Starts("speaker", 2);
    std::sort(speakers.begin(), speakers.end());
    EXPECT_EQ(speakers, (std::vector<std::vector<std::string>>{{"--file", voice}, {voice}}));
    EXPECT_TRUE(fs::file_size(voice) > 0);
    // Grep(&G), インデックス(&X), 本棚(&B).
    for (uint32_t id : {40538u, 41201u, 41202u}) {
        EXPECT_TRUE(Choose({"ウィンドウ(&W)", Label(S().windowMenu, id)})) << id;
        Pump(std::chrono::milliseconds(300));
    }
    EXPECT_EQ(Starts("kibGrep").size(), 1u);
    auto catalogue = Starts("青空ヴェンダロア", 2);
    ASSERT_EQ(catalogue.size(), 2u);
    EXPECT_EQ(catalogue[0], std::vector<std::string>{"-895"});
    EXPECT_EQ(catalogue[1], std::vector<std::string>{"-896"});
    ui::MenuHandle bar = ui::GetMenu(window);
    EXPECT_EQ(ui::GetMenuString(bar, 41201, ui::MF_BYCOMMAND).rfind(u"インデックス(&X)", 0), 0u);
    Pump(std::chrono::milliseconds(300));
    EXPECT_TRUE(Screenshot("document_programs.png"));
}

} // namespace
