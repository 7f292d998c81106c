// The search program's window on a display: a search through the real dialog, the list it draws, the
// path modes, a click on a hit and the dialogs of the commands a user reaches.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <array>
#include <signal.h>
#include <thread>

#include "../platform/support/window_clicks.h"
#include "../support/desktop_input.h"
#include "../viewer/support/gui_helpers.h"
#include "grep/grep_main.h"
#include "pageview/find_history.h"
#include "platform/regex/regex.h"
#include "platform/ui/controls.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/menu.h"
#include "platform/ui/paint.h"
#include "resources/find_dialogs.h"
#include "resources/grep_resources.h"
#include "resources/key_dialog.h"
#include "support/grep_fixtures.h"
#include "support/grep_window_by_hand.h"
#include "support/grep_window_fixture.h"

namespace grep::testing {
namespace {

namespace ui = platform::ui;
namespace fs = std::filesystem;

constexpr auto& FindDialog = test_support::FindVisibleTopLevel;
using test_support::ClickControl;
using test_support::TypeInto;
using test_support::XdoTool;

bool Xdo(std::vector<std::u16string> args) {
    if (!fs::exists("/usr/bin/xdotool")) return false;
    args.insert(args.begin(), u"/usr/bin/xdotool");
    auto p = platform::StartProcess(args);
    return p && p->Wait(10000) != platform::WaitResult::kTimeout;
}

// The window under openbox, driven by a person's keys and pointer only.
class GrepWindowGui : public GrepWindowByHand {
protected:
    // 検索 clicked, and a moment later 中断 (before a long run ends).
    void StartAndPause() {
        const auto start = test_support::WidgetOnScreen(
            test_support::ControlWidget(G().state->fileDialog, resources::kFsStart));
        const auto pause = test_support::WidgetOnScreen(ui::gtk::Of(G().buttons[0])->widget);
        ASSERT_TRUE(start && pause);
        ASSERT_TRUE(XdoTool("mousemove " + std::to_string(start->MidX()) + " " +
                            std::to_string(start->MidY()) + " sleep 0.15 click 1 sleep 0.5 mousemove " +
                            std::to_string(pause->MidX()) + " " + std::to_string(pause->MidY()) +
                            " sleep 0.1 click 1"));
    }
    // The number of rows once nothing has come for a while.
    int32_t SettledRows() {
        int32_t rows = -1;
        for (int i = 0; i < 20 && rows != G().list->count; ++i) {
            rows = G().list->count;
            Show(std::chrono::milliseconds(300));
        }
        return rows;
    }
    // Chooses the menu item with the pointer and plays the steps while the command's dialog runs, each
    // until it returns true. Steps unfinished after a while fail the test and the dialog is left with
    // Escape.
    void ChooseWithSteps(std::initializer_list<std::string_view> path,
                         std::vector<std::function<bool()>> steps) {
        size_t next = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
        bool failed = false;
        testviewer::Script script({[&] {
            if (std::chrono::steady_clock::now() > deadline) {
                if (!failed) ADD_FAILURE() << "the steps did not finish in time (step " << next << ")";
                failed = true;
                XdoTool("key Escape");
                return false;
            }
            if (next < steps.size() && steps[next]()) ++next;
            return next >= steps.size();
        }});
        script.Start(300);
        ASSERT_TRUE(
            test_support::ChooseFromMenu(window, path, [this](std::chrono::milliseconds t) { Show(t); }));
        for (int i = 0; i < 600 && !script.Done() && !failed; ++i)
            Show(std::chrono::milliseconds(100));
        Show(std::chrono::milliseconds(300));
    }
    // A step that waits for the dialog with this caption and lets the window manager place it.
    std::function<bool()> DialogShown(std::u16string caption, ui::WindowHandle& d) {
        return [this, caption = std::move(caption), &d, seen = 0]() mutable {
            d = FindDialog(caption);
            return d && ++seen > 2;
        };
    }
    // A 900 x 600 window at 40, 30.
    void WriteWindowIni() {
        WriteFile(dir / "kibGrep.ini",
                  Utf16Le(u"[Setting]\r\nWindowMax=0\r\nWindowPositionX=40\r\nWindowPositionY=30\r\n"
                          u"WindowSizeX=900\r\nWindowSizeY=600\r\n"));
    }
    fs::path Shot(const std::string& name) {
        const fs::path out = fs::path(REKTA_TEST_BIN) / name;
        std::error_code ec;
        fs::remove(out, ec);
        testviewer::Screenshot(out);
        return out;
    }
};

TEST_F(GrepWindowGui, ASearchFillsTheListAndEachPathModeShowsItsPart) {
    for (int i = 0; i < 4; ++i)
        WriteFile(dir / "texts" / ("sub" + std::to_string(i)) / ("雪の話" + std::to_string(i) + ".txt"),
                  Utf16Le(u"雪の物語\r\n\r\n　雪の駅まで歩いた。\r\n　夜になると雪がふる。\r\n"));
    WriteFile(dir / "RektaViewer.ini", Utf16Le(u"[OtherSetting]\r\nVendalore=0\r\n"));
    WriteFile(dir / "kibGrep.ini",
              Utf16Le(u"[Setting]\r\nWindowMax=0\r\nWindowPositionX=20\r\nWindowPositionY=20\r\n"
                      u"WindowSizeX=1000\r\nWindowSizeY=700\r\n"));
    ASSERT_NE(Start(), 0u);
    Show(std::chrono::milliseconds(1500));
    EXPECT_TRUE(ui::IsWindowVisible(G().state->fileDialog)) << "the search dialog is in front";
    // It has the keyboard: what is typed first goes into its search text, with no click.
    ASSERT_TRUE(XdoTool("type --delay 20 'yuki'"));
    EXPECT_TRUE(WaitUntil([&] {
        return ui::GetDlgItemText(G().state->fileDialog, resources::kFsText) == u"yuki";
    })) << platform::Utf16ToUtf8(ui::GetDlgItemText(G().state->fileDialog, resources::kFsText));
    Shot("grep_gui_start.png");
    // Enter with the file-type field empty runs nothing: the field takes the keyboard for what is missing.
    const platform::WindowHandle searchDialog = G().state->fileDialog;
    ASSERT_TRUE(TypeInto(searchDialog, resources::kFsText, "雪"));
    // Tab goes from the search text to the folder, the dialog's next stop.
    ASSERT_TRUE(XdoTool("key Tab"));
    Show(std::chrono::milliseconds(300));
    ASSERT_TRUE(XdoTool("type --delay 5 '" + (dir / "texts").string() + "'"));
    Show(std::chrono::milliseconds(300));
    ASSERT_TRUE(XdoTool("key Return"));
    Show(std::chrono::milliseconds(500));
    EXPECT_FALSE(G().runActive);
    EXPECT_EQ(G().list->count, 0);
    ASSERT_TRUE(XdoTool("type --delay 20 '*.txt'"));
    Show(std::chrono::milliseconds(300));
    EXPECT_EQ(ui::GetDlgItemText(searchDialog, resources::kFsFileTypes), u"*.txt");
    EXPECT_EQ(ui::GetDlgItemText(searchDialog, resources::kFsFolder),
              platform::Utf8ToUtf16((dir / "texts").string()));
    // Enter again: 検索, the dialog's default button, runs the search.
    ASSERT_TRUE(XdoTool("key Return"));
    ASSERT_TRUE(WaitUntil([&] { return !G().runActive && G().list->count > 0; }));
    Show();
    EXPECT_EQ(G().list->count, 12) << "the title line and two text lines of each file";
    // The status dialog was left showing the last file searched.
    EXPECT_EQ(ui::GetDlgItemText(G().status.window, resources::kStatusText), u"検索中");
    EXPECT_NE(ui::GetDlgItemText(G().status.window, resources::kStatusPath).find(u"/texts/sub"),
              std::u16string::npos);
    // 自動的にダイアログを閉じる (checked) put the search dialog away.
    EXPECT_FALSE(ui::IsWindowVisible(G().state->fileDialog));
    const ui::Rect rows = ResultListArea(G().view);
    EXPECT_GT(Ink(rows), 500) << "rows are drawn";
    Shot("grep_gui_hits.png");
    for (int mode : {kFullPathButton, kNameOnlyButton, kLastFolderButton}) {
        ASSERT_TRUE(ClickButton(G().buttons[mode - kPauseButton]));
        Show(std::chrono::milliseconds(500));
        EXPECT_EQ(G().pathMode, mode - kFullPathButton);
        Shot("grep_gui_path_mode_" + std::to_string(mode - kFullPathButton) + ".png");
    }

    // A click on a hit with no viewer running starts one with the hit.
    WriteFile(dir / "RektaViewer", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argv.txt\"\n");
    fs::permissions(dir / "RektaViewer", fs::perms::owner_all);
    const HitRecord* second = G().list->first->next;
    ui::Point hit{200, G().view.listRect.top + second->top - G().vertical.applied + 3};
    ui::ClientToScreen(window, &hit);
    ASSERT_TRUE(test_support::ClickOn(hit.x, hit.y));
    ASSERT_TRUE(
        WaitUntil([&] { return fs::exists(dir / "argv.txt") && !ReadFile(dir / "argv.txt").empty(); }));
    EXPECT_NE(ReadFile(dir / "argv.txt").find("雪の話0.txt"), std::string::npos);

    // The export: the save dialog with its four controls, then the count.
    const fs::path out = dir / "hits.txt";
    platform::ClearRecordedMessageBoxes();
    ChooseWithSteps({"ファイル(&F)", "テキストファイルに出力(&W)…"},
                    {testviewer::Ticks(4),
                     [&] {
                         Shot("grep_gui_export_dialog.png");
                         return true;
                     },
                     [&] {
                         // The file chooser's name field has the focus: the path, then Return.
                         return XdoTool("key ctrl+a") && XdoTool("type --delay 5 '" + out.string() + "'") &&
                                XdoTool("key Return");
                     }});
    EXPECT_TRUE(fs::exists(out));
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), u"12 件出力しました。");

    // The settings dialog: a larger font chosen from its size list takes effect in the list.
    const double ascentBefore = G().list->style.ascent;
    ui::WindowHandle d = 0;
    ChooseWithSteps({"設定(&O)", "表示設定(&I)…"},
                    {DialogShown(u"設定", d),
                     [&] {
                         Shot("grep_gui_settings_dialog.png");
                         return ClickControl(d, 40294);
                     },
                     [&] {
                         const auto at =
                             ui::SendDlgItemMessage(d, 40294, ui::CB_FINDSTRINGEXACT, uintptr_t(-1),
                                                    reinterpret_cast<intptr_t>(u"16"));
                         return test_support::ClickOpenComboEntry(d, 40294, static_cast<int>(at));
                     },
                     testviewer::Ticks(2),
                     [&] {
                         EXPECT_EQ(ui::GetDlgItemText(d, 40294), u"16") << "the size clicked in the list";
                         return XdoTool("key Return"); // OK, the default button
                     },
                     [&] { return !FindDialog(u"設定"); }});
    EXPECT_FALSE(FindDialog(u"設定")) << "Enter pressed OK";
    EXPECT_EQ(G().settings->own.FontSizeMain, 16.0) << "the size chosen is kept";
    EXPECT_GT(G().list->style.ascent, ascentBefore);
    Shot("grep_gui_larger_font.png");

    // The colour dialog with its six items, each with a swatch of its colour left of its name; a colour
    // changed through the chooser and Escape leave the colours as they were.
    const GrepOwnSettings& own = G().settings->own;
    const settings::ColorRgb colours[6] = {own.Standard,     own.Header,    own.HeaderBorder,
                                           own.FooterBorder, own.Highlight, own.Border};
    const auto chooserPart = [](const std::string& name) {
        GtkWidget* chooser = test_support::ShownToplevel("色の設定");
        return chooser ? test_support::WidgetOnScreen(test_support::NamedWidget(chooser, name))
                       : std::optional<test_support::ScreenRect>{};
    };
    const auto rgbOf = [](const settings::ColorRgb& c) {
        return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
    };
    // The swatch of an item in a screenshot: a square of the item's height less its margins, at its left.
    const auto swatchShown = [&](const fs::path& shot, int i) {
        const ui::WindowHandle list = ui::GetDlgItem(d, 40374);
        const int height = static_cast<int>(ui::SendMessage(list, ui::LB_GETITEMHEIGHT, 0, 0));
        ui::Point centre{height / 2, i * height + height / 2};
        ui::ClientToScreen(list, &centre);
        return test_support::PngPixel(shot, centre.x, centre.y);
    };
    ChooseWithSteps({"設定(&O)", "色設定(&C)…"},
                    {DialogShown(u"色設定", d), testviewer::Ticks(3),
                     [&] {
                         EXPECT_EQ(ui::SendDlgItemMessage(d, 40374, ui::LB_GETCOUNT, 0, 0), 6);
                         const fs::path shot = Shot("grep_gui_color_dialog.png");
                         for (int i = 0; i < 6; ++i)
                             EXPECT_EQ(swatchShown(shot, i), rgbOf(colours[i])) << "swatch " << i;
                         return true;
                     },
                     // The fifth item clicked: the colour chooser; a basic colour clicked and Enter (OK)
                     // give the item a new colour, and Escape in 色設定 (キャンセル) drops it.
                     [&] { return test_support::ChooseListRow(d, 40374, 4); },
                     [&] { return chooserPart("basic-8").has_value(); }, testviewer::Ticks(3),
                     [&] { return test_support::ClickOn(*chooserPart("basic-8")); }, testviewer::Ticks(3),
                     [&] { return XdoTool("key Return"); },
                     [&] { return !test_support::ShownToplevel("色の設定"); }, testviewer::Ticks(3),
                     [&] {
                         EXPECT_NE(swatchShown(Shot("grep_gui_color_changed.png"), 4), rgbOf(colours[4]))
                             << "Enter in the chooser gave the item its new colour";
                         return XdoTool("key Escape");
                     },
                     [&] { return !FindDialog(u"色設定"); }});
    EXPECT_FALSE(FindDialog(u"色設定")) << "Escape pressed キャンセル";
    const settings::ColorRgb after[6] = {own.Standard,     own.Header,    own.HeaderBorder,
                                         own.FooterBorder, own.Highlight, own.Border};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rgbOf(after[i]), rgbOf(colours[i])) << "nothing changed: colour " << i;

    // The column search dialog: a text condition finds the lines that begin with "雪".
    const int32_t row = resources::kColumnTextFirst;
    ChooseWithSteps({"検索(&S)", "カラム指定検索(&C)…"},
                    {DialogShown(u"カラム指定検索", d), [&] { return ClickControl(d, row); },
                     [&] { return TypeInto(d, row + 1, "2"); }, [&] { return TypeInto(d, row + 2, "1"); },
                     [&] { return TypeInto(d, row + 3, "雪"); },
                     [&] { return TypeInto(d, 40564, (dir / "texts").string()); },
                     [&] { return TypeInto(d, 40563, "*.txt"); }, testviewer::Ticks(2),
                     [&] {
                         EXPECT_EQ(ui::IsDlgButtonChecked(d, row), ui::BST_CHECKED);
                         Shot("grep_gui_column_dialog.png");
                         return ClickControl(d, ui::IDOK);
                     }});
    ASSERT_TRUE(WaitUntil([&] { return !G().runActive; }));
    Show();
    EXPECT_EQ(G().state->searchMode, kColumnSearchMode);
    EXPECT_EQ(G().list->count, 4) << "one text line of each file has 雪 as its second character";
    Shot("grep_gui_column_hits.png");

    // The key-assignment dialog: the middle button for the column search shows in the menu.
    ChooseWithSteps({"設定(&O)", "キー割り当て設定(&K)…"},
                    {DialogShown(u"キー割り当て", d),
                     [&] { return test_support::ChooseListRow(d, resources::kKeyCommandList, 11); },
                     [&] { return ClickControl(d, resources::kKeyMouseMiddle); },
                     [&] { return ClickControl(d, resources::kKeyRegister); }, testviewer::Ticks(2),
                     [&] {
                         Shot("grep_gui_key_dialog.png");
                         return ClickControl(d, ui::IDOK);
                     }});
    EXPECT_EQ(ui::GetMenuString(G().menu, 40231, ui::MF_BYCOMMAND), u"カラム指定検索(&C)…\tmiddleButton");
}

// The commands a person reaches besides the dialogs: Ctrl+F brings the search dialog back, 検索 >
// 検索履歴をクリアする asks and empties the search history, 設定 > 初期設定ファイル書き出し writes the
// display settings, and a style chosen from the strip's list is written down.
TEST_F(GrepWindowGui, CtrlFReopensTheSearchAndTheMenuClearsTheHistoryAndWritesTheSettings) {
    WriteFile(dir / "RektaViewer.log", std::string("\x96\x96\r\x00\n\x00", 6));
    WriteFile(dir / "Style" / "縦書き.syl", "x");
    WriteFile(dir / "Style" / "横書き.syl", "x");
    WriteWindowIni();
    ASSERT_NE(Start(), 0u);
    Show(std::chrono::milliseconds(1500));
    const ui::WindowHandle search = G().state->fileDialog;
    ASSERT_TRUE(ui::IsWindowVisible(search));
    EXPECT_FALSE(pageview::HistoryNewestFirst(G().state->searchHistory).empty());
    EXPECT_GT(ui::SendDlgItemMessage(search, resources::kFsText, ui::CB_GETCOUNT, 0, 0), 0);
    ASSERT_TRUE(ClickControl(search, 2)); // キャンセル
    Show(std::chrono::milliseconds(600));
    ASSERT_FALSE(ui::IsWindowVisible(search));
    ASSERT_TRUE(test_support::ClickTitleBar(window));
    Show(std::chrono::milliseconds(500));
    ASSERT_TRUE(XdoTool("key ctrl+f"));
    Show(std::chrono::milliseconds(800));
    EXPECT_TRUE(ui::IsWindowVisible(search)) << "Ctrl+F brought the search dialog back";
    Shot("grep_gui_ctrl_f.png");
    ASSERT_TRUE(ClickControl(search, 2));
    Show(std::chrono::milliseconds(600));

    platform::SetMessageBoxReply(platform::kIdOk);
    ASSERT_TRUE(test_support::ChooseFromMenu(window, {"検索(&S)", "検索履歴をクリアする(&D)"},
                                             [this](std::chrono::milliseconds t) { Show(t); }));
    Show(std::chrono::milliseconds(800));
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), u"検索履歴をクリアします。\nよろしいですか?");
    EXPECT_EQ(ReadFile(dir / "RektaViewer.log"), "");
    EXPECT_TRUE(pageview::HistoryNewestFirst(G().state->searchHistory).empty());

    auto ini = [&] {
        const std::string bytes = ReadFile(dir / "kibGrep.ini");
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
        return text;
    };
    EXPECT_EQ(ini().find(u"FontSizeMain="), std::u16string::npos) << "not written before";
    ASSERT_TRUE(test_support::ChooseFromMenu(window, {"設定(&O)", "初期設定ファイル書き出し(&V)"},
                                             [this](std::chrono::milliseconds t) { Show(t); }));
    Show(std::chrono::milliseconds(800));
    for (const char16_t* key : {u"FaceNameMain=", u"FontSizeMain=", u"Second=", u"Highlight="})
        EXPECT_NE(ini().find(key), std::u16string::npos) << platform::Utf16ToUtf8(key);

    // The style list: the second style clicked in its open list.
    ASSERT_EQ(ui::SendMessage(G().styleBox, ui::CB_GETCOUNT, 0, 0), 2);
    char16_t second[64] = {};
    ui::SendMessage(G().styleBox, ui::CB_GETLBTEXT, 1, reinterpret_cast<intptr_t>(second));
    // (Its left end: the window's right edge may cut the list off.)
    GtkWidget* styles = ui::gtk::Of(G().styleBox)->widget;
    const auto box = test_support::WidgetOnScreen(styles);
    ASSERT_TRUE(box);
    ASSERT_TRUE(test_support::ClickOn(box->x + 20, box->MidY()));
    Show(std::chrono::milliseconds(700));
    ASSERT_TRUE(test_support::ClickWidget(test_support::OpenComboEntry(styles, 1)));
    Show(std::chrono::milliseconds(700));
    EXPECT_EQ(ui::SendMessage(G().styleBox, ui::CB_GETCURSEL, 0, 0), 1);
    EXPECT_NE(ini().find(u"StyleName=" + std::u16string(second)), std::u16string::npos);
}

// The strip's 中断, 再開 and 中止 clicked during a long run: a paused run finds nothing more until it is
// resumed and then finds everything; an aborted one ends at once, and the user is told each time.
TEST_F(GrepWindowGui, TheStripPausesResumesAndAbortsARun) {
    constexpr int kFiles = 3000;
    for (int i = 0; i < kFiles; ++i)
        WriteFile(dir / "texts" / ("t" + std::to_string(i) + ".txt"),
                  Utf16Le(u"雪の駅\r\n歩いた\r\n雪がふる夜\r\n"));
    WriteWindowIni();
    ASSERT_NE(Start(), 0u);
    Show(std::chrono::milliseconds(1500));
    SearchByHand("雪", "*.txt", false);
    StartAndPause();
    Show(std::chrono::milliseconds(800));
    ASSERT_TRUE(G().runActive) << "the run was still going when 中断 was clicked";
    EXPECT_FALSE(Enabled(0));
    EXPECT_TRUE(Enabled(1));
    EXPECT_TRUE(Enabled(2));
    const int32_t atPause = SettledRows();
    Shot("grep_gui_paused.png");
    EXPECT_LT(atPause, 2 * kFiles);
    EXPECT_TRUE(G().runActive);
    ASSERT_TRUE(ClickButton(G().buttons[1])); // 再開
    ASSERT_TRUE(WaitForRunEnd());
    Show();
    EXPECT_EQ(G().list->count, 2 * kFiles) << "the title and the second text line of each file";
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), u"Grep 完了しました！");

    // Again, and 中止 while paused.
    ASSERT_TRUE(test_support::ClickTitleBar(window));
    Show(std::chrono::milliseconds(500));
    ASSERT_TRUE(XdoTool("key ctrl+f"));
    Show(std::chrono::milliseconds(1000));
    ASSERT_TRUE(ui::IsWindowVisible(G().state->fileDialog));
    StartAndPause();
    Show(std::chrono::milliseconds(800));
    ASSERT_TRUE(G().runActive);
    const int32_t atSecondPause = SettledRows();
    ASSERT_TRUE(ClickButton(G().buttons[2])); // 中止
    ASSERT_TRUE(WaitForRunEnd());
    Show();
    EXPECT_EQ(BoxTexts().back(), u"Grep 中止しました！");
    EXPECT_LT(G().list->count, 2 * kFiles);
    EXPECT_GE(G().list->count, atSecondPause);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Enabled(i)) << i;
}

// A run that holds the list a long while for each file it takes, as a run of a common word over many
// files takes their rows: the rows show on the window while it goes on, and its buttons still answer.
TEST_F(GrepWindowGui, RowsShowWhileARunTakesTheListFileAfterFile) {
    constexpr int kFiles = 30;
    for (int i = 0; i < kFiles; ++i)
        WriteFile(dir / "texts" / ("t" + std::to_string(i) + ".txt"),
                  Utf16Le(u"雪の駅\r\n歩いた\r\n雪がふる夜\r\n"));
    WriteFile(dir / "kibGrep.ini", Utf16Le(u"[Setting]\r\nSecond=0.1\r\nWindowMax=0\r\nWindowPositionX=40\r\n"
                                           u"WindowPositionY=30\r\nWindowSizeX=900\r\nWindowSizeY=600\r\n"));
    ASSERT_NE(Start(), 0u);
    Show(std::chrono::milliseconds(1500));
    // The run takes one file after another at once: every tick of the progress timer comes while it
    // holds the list.
    G().pool->rowsTaken = [] { std::this_thread::sleep_for(std::chrono::milliseconds(60)); };
    SearchByHand("雪", "*.txt");
    int32_t inkWhileRunning = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (inkWhileRunning == 0 && std::chrono::steady_clock::now() < deadline) {
        Show(std::chrono::milliseconds(50));
        if (!G().runActive) break;
        // Rows of the files taken so far, before the last (whose rows the run's own end shows).
        if (G().list->shownCount > 0 && G().list->shownCount < 2 * kFiles)
            inkWhileRunning = Ink(ResultListArea(G().view));
    }
    EXPECT_GT(inkWhileRunning, 200) << "rows were drawn while the run went on";
    Shot("grep_gui_rows_while_running.png");
    // The window answers meanwhile: 中断 is taken at once, 再開 lets the run finish.
    ASSERT_TRUE(G().runActive);
    ASSERT_TRUE(ClickButton(G().buttons[0]));
    ASSERT_TRUE(WaitUntil([&] { return Enabled(1) || !G().runActive; }));
    if (G().runActive) {
        EXPECT_TRUE(G().state->paused);
        ASSERT_TRUE(ClickButton(G().buttons[1]));
    }
    ASSERT_TRUE(WaitForRunEnd());
    G().pool->rowsTaken = nullptr;
    Show();
    EXPECT_EQ(G().list->count, 2 * kFiles);
    EXPECT_EQ(BoxTexts().back(), u"Grep 完了しました！");
}

// The search dialog's check boxes clicked change what a search finds: letters of either case match
// until 大文字と小文字を区別する is checked, and with 正規表現 the text is a pattern.
TEST_F(GrepWindowGui, TheSearchDialogsCheckBoxesChangeWhatIsFound) {
    WriteFile(dir / "texts" / "snow.txt", Utf16Le(u"雪の駅\r\nSnow snow\r\nSNOW\r\nsnowy\r\nS-OW\r\n"));
    WriteWindowIni();
    ASSERT_NE(Start(), 0u);
    Show(std::chrono::milliseconds(1500));
    const ui::WindowHandle d = G().state->fileDialog;
    // The rows a search finds; the dialog is brought back with Ctrl+F for the next one.
    auto rows = [&](const std::string& text, std::initializer_list<int32_t> toggles) {
        if (!ui::IsWindowVisible(d)) {
            EXPECT_TRUE(test_support::ClickTitleBar(window));
            Show(std::chrono::milliseconds(500));
            XdoTool("key ctrl+f");
            Show(std::chrono::milliseconds(900));
        }
        for (int32_t box : toggles) {
            EXPECT_TRUE(ClickControl(d, box)) << box;
            Show(std::chrono::milliseconds(300));
        }
        const size_t boxes = BoxTexts().size(); // each run ends with its box
        SearchByHand(text);
        EXPECT_TRUE(WaitUntil([&] { return BoxTexts().size() > boxes; })) << text;
        Show();
        return G().list->count;
    };
    EXPECT_EQ(ui::IsDlgButtonChecked(d, resources::kFsUppercase), ui::BST_UNCHECKED);
    EXPECT_EQ(ui::IsDlgButtonChecked(d, resources::kFsRegex), ui::BST_UNCHECKED);
    EXPECT_EQ(rows("snow", {}), 3) << "Snow snow, SNOW and snowy";
    EXPECT_EQ(rows("snow", {resources::kFsUppercase}), 2) << "Snow snow and snowy";
    EXPECT_EQ(ui::IsDlgButtonChecked(d, resources::kFsUppercase), ui::BST_CHECKED);
    EXPECT_EQ(rows("S.OW", {resources::kFsRegex}), 2) << "SNOW and S-OW";
    EXPECT_EQ(ui::IsDlgButtonChecked(d, resources::kFsRegex), ui::BST_CHECKED);
    EXPECT_EQ(rows("S.OW", {resources::kFsRegex}), 0) << "S.OW as it stands is in no line";
    Shot("grep_gui_search_options.png");
}

// An expression too complex for the lines of a file, typed and searched by hand: the run ends at once
// with the box titled 正規表現 saying why, not after every line has spent the bound, and not empty.
TEST_F(GrepWindowGui, AnExpressionTooComplexEndsTheRunWithItsMessage) {
    std::u16string text = u"題名\r\n";
    for (int i = 0; i < 40; ++i)
        text += std::u16string(62, u'a') + u"\r\n";
    WriteFile(dir / "texts" / "a.txt", Utf16Le(text));
    WriteWindowIni();
    ASSERT_NE(Start(), 0u);
    Show(std::chrono::milliseconds(1500));
    const ui::WindowHandle d = G().state->fileDialog;
    ASSERT_TRUE(ClickControl(d, resources::kFsRegex));
    Show(std::chrono::milliseconds(300));
    ASSERT_EQ(ui::IsDlgButtonChecked(d, resources::kFsRegex), ui::BST_CHECKED);
    platform::ClearRecordedMessageBoxes();
    SearchByHand("(a*)*b");
    ASSERT_TRUE(WaitUntil([&] { return !G().runActive && !platform::RecordedMessageBoxes().empty(); }));
    Show();
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().title, u"正規表現");
    EXPECT_EQ(boxes.front().text, platform::kTooComplexMessage);
    EXPECT_EQ(G().list->count, 0);
    Shot("grep_gui_regex_too_complex.png");
}

// A border between two column titles dragged with the pointer moves that column and the ones after it.
TEST_F(GrepWindowGui, AColumnBorderDraggedMovesTheColumns) {
    WriteFile(dir / "texts" / "雪.txt", Utf16Le(u"雪の駅\r\n\r\n　雪がふる。\r\n"));
    WriteWindowIni();
    ASSERT_NE(Start(), 0u);
    Show(std::chrono::milliseconds(1500));
    SearchByHand("雪");
    ASSERT_TRUE(WaitUntil([&] { return !G().runActive && G().list->count > 0; }));
    Show(std::chrono::milliseconds(800));
    const auto before = std::to_array(G().list->columnPositions);
    // The border before ファイルパス, in the middle of the header row, dragged 100 pixels to the right.
    ui::Point from{G().view.listRect.left + before[1], G().view.listRect.top + G().list->headerHeight / 2};
    ui::ClientToScreen(window, &from);
    ASSERT_TRUE(XdoTool("mousemove " + std::to_string(from.x) + " " + std::to_string(from.y) +
                        " sleep 0.2 mousedown 1 sleep 0.2 mousemove " + std::to_string(from.x + 50) + " " +
                        std::to_string(from.y) + " sleep 0.2 mousemove " + std::to_string(from.x + 100) +
                        " " + std::to_string(from.y) + " sleep 0.3 mouseup 1"));
    Show(std::chrono::milliseconds(800));
    EXPECT_EQ(G().list->columnPositions[0], before[0]);
    for (int k = 1; k < kColumnCount; ++k)
        EXPECT_NEAR(G().list->columnPositions[k], before[k] + 100, 2) << k;
    EXPECT_FALSE(G().view.dragging) << "the drag ended with the button";
    Shot("grep_gui_column_dragged.png");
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
    GtkWidget* versionItem = nullptr;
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
            // A click on "ヘルプ(H)", the last title of the menu bar.
            wait = 0;
            return test_support::ClickWidget(
                test_support::MenuShellItem(ui::gtk::Of(window)->menuBar, "ヘルプ(H)"));
        },
        [&] {
            versionItem = test_support::ShownMenuItem("バージョン情報");
            return versionItem || ++wait > 20;
        },
        testviewer::Ticks(2),
        [&] {
            Shot("grep_gui_help_menu.png");
            // A click on its second item, バージョン情報.
            wait = 0;
            return test_support::ClickWidget(versionItem);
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
        // Ctrl+Q ends the program (if it does not, the window is closed so that the loop ends).
        [&] { return XdoTool("key ctrl+q"); },
        [&] {
            if (!ui::IsWindow(window)) return true;
            if (++wait < 25) return false;
            ADD_FAILURE() << "Ctrl+Q did not end the program";
            ui::DestroyWindow(window);
            return true;
        },
    });
    script.Start(200);
    RunGrepMessageLoop(window, slots);
    ::setenv("PATH", savedPath.c_str(), 1);
    platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
    // The loop ends with the program: the last step (a check that it ended) is not reached.
    EXPECT_EQ(script.next, script.steps.size() - 1) << "every step up to Ctrl+Q was played";
    EXPECT_FALSE(ui::IsWindow(window)) << "Ctrl+Q ended the program";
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

bool MenuOnScreenWith(const std::string& text) {
    bool found = false;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l && !found; l = l->next) {
        GtkWidget* menu = gtk_bin_get_child(GTK_BIN(l->data));
        if (!menu || !GTK_IS_MENU(menu) || !gtk_widget_get_mapped(GTK_WIDGET(l->data))) continue;
        found = test_support::MenuItemLabelled(menu, text) != nullptr;
    }
    g_list_free(all);
    return found;
}

// Under a window manager, once the search dialog the program opens at start is away and the window
// clicked: the window's menus answer Alt+F and F10 with Right, and Alt+F, Down, Enter ends the program
// through 終了.
TEST_F(GrepWindowGui, UnderAWindowManagerTheMenusAnswerTheKeyboard) {
    std::string ini = "\xFF\xFE";
    for (char c : std::string("[Setting]\r\nWindowMax=0\r\nWindowPositionX=40\r\nWindowPositionY=30\r\n"
                              "WindowSizeX=900\r\nWindowSizeY=600\r\n")) {
        ini.push_back(c);
        ini.push_back('\0');
    }
    WriteFile(dir / "kibGrep.ini", ini);
    Start();
    Show(std::chrono::milliseconds(1500));
    const ui::WindowHandle search = G().state->fileDialog;
    ASSERT_TRUE(search && ui::IsWindowVisible(search)) << "the search dialog opens at start";
    ASSERT_TRUE(ClickControl(search, 2)); // its キャンセル
    Show(std::chrono::milliseconds(600));
    ASSERT_FALSE(ui::IsWindowVisible(search));
    // A click on the (empty) list gives the window the keyboard.
    ui::Point middle{300, 200};
    ui::ClientToScreen(window, &middle);
    ASSERT_TRUE(Xdo({u"mousemove", platform::Utf8ToUtf16(std::to_string(middle.x)),
                     platform::Utf8ToUtf16(std::to_string(middle.y)), u"click", u"1"}));
    Show(std::chrono::milliseconds(800));
    EXPECT_EQ(ui::GetForegroundWindow(), window);
    ASSERT_TRUE(Xdo({u"key", u"alt+f"}));
    Show(std::chrono::milliseconds(700));
    EXPECT_TRUE(MenuOnScreenWith("テキストファイルに出力")) << "Alt+F opened ファイル";
    Shot("grep_menu_alt_f.png");
    ASSERT_TRUE(Xdo({u"key", u"Escape", u"Escape"}));
    Show(std::chrono::milliseconds(600));
    EXPECT_FALSE(MenuOnScreenWith("テキストファイルに出力"));
    ASSERT_TRUE(Xdo({u"key", u"F10"}));
    Show(std::chrono::milliseconds(500));
    ASSERT_TRUE(Xdo({u"key", u"Right", u"Down"}));
    Show(std::chrono::milliseconds(700));
    EXPECT_TRUE(MenuOnScreenWith("カラム指定検索")) << "F10 and Right reached 検索";
    Shot("grep_menu_f10_right.png");
    ASSERT_TRUE(Xdo({u"key", u"Escape", u"Escape", u"Escape"}));
    Show(std::chrono::milliseconds(600));
    EXPECT_FALSE(MenuOnScreenWith("カラム指定検索"));
    ASSERT_TRUE(Xdo({u"key", u"alt+f"}));
    Show(std::chrono::milliseconds(600));
    ASSERT_TRUE(Xdo({u"key", u"Down", u"Return"}));
    Show(std::chrono::milliseconds(1500));
    EXPECT_FALSE(ui::IsWindow(window)) << "終了 ended the program";
}

} // namespace
} // namespace grep::testing
