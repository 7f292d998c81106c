// The search program's window without a display: start-up, layout, runs and their control, closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "grep/grep_key_bindings.h"
#include "grep/grep_registry.h"
#include "grep/result_list_view.h"
#include "platform/image/wic.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/paint.h"
#include "platform/ui/pointer.h"
#include "resources/grep_resources.h"
#include "resources/key_dialog.h"
#include "settings/instance_map.h"
#include "support/grep_fixtures.h"
#include "support/grep_window_fixture.h"

namespace grep::testing {
namespace {

namespace ui = platform::ui;
namespace fs = std::filesystem;

class GrepWindow_ : public GrepWindowTest {
protected:
    void MakeTexts(int files = 3) {
        for (int i = 0; i < files; ++i)
            WriteFile(dir / "texts" / ("t" + std::to_string(i) + ".txt"),
                      Utf16Le(u"雪の駅\r\n歩いた\r\n雪がふる夜\r\n"));
        WriteFile(dir / "texts" / "other.htm", Utf16Le(u"雪\r\n"));
    }
    // Export item state: enabled or greyed.
    bool ExportEnabled() {
        return (ui::GetMenuState(G().menu, resources::kGrepExportCommand, 0) & ui::MF_GRAYED) == 0;
    }
};

TEST_F(GrepWindow_, StartsAt800By600MaximisedWithItsTitleFoldersAndMenus) {
    fs::remove_all(dir / "Scrapbook");
    WriteFile(dir / "RektaViewer.ini", Utf16Le(u"[OtherSetting]\r\nVendalore=0\r\n"));
    ASSERT_NE(Start(), 0u);
    EXPECT_EQ(ui::GetWindowText(window), u"001 - kibGrep");
    EXPECT_TRUE(ui::IsZoomed(window));
    for (const char* folder : {"Scrapbook", "Image", "Style"})
        EXPECT_TRUE(fs::is_directory(dir / folder)) << folder;
    EXPECT_TRUE(BoxTexts().empty()) << "a missing key file falls back quietly";
    const ui::MenuHandle bar = ui::GetMenu(window);
    ASSERT_EQ(ui::GetMenuItemCount(bar), 5);
    const std::u16string titles[5] = {u"ファイル(&F)", u"検索(&S)", u"設定(&O)", u"ウィンドウ(&W)",
                                      u"ヘルプ(&H)"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ui::GetMenuString(bar, uint32_t(i), ui::MF_BYPOSITION), titles[i]);
    const ui::MenuHandle windows = ui::GetSubMenu(bar, 3);
    EXPECT_EQ(ui::GetMenuItemID(windows, 0), 41203);
    EXPECT_EQ(ui::GetMenuString(windows, 0, ui::MF_BYPOSITION), u"Grep(&G)");
    EXPECT_TRUE(ui::GetMenuState(windows, 0, ui::MF_BYPOSITION) & ui::MF_CHECKED);
    // The search dialog comes forward at the first size.
    EXPECT_TRUE(ui::IsWindowVisible(G().state->fileDialog));
    // Built-in keys: row 11 is Ctrl+F for 40001.
    const auto& row = GrepCommandKeyTable()[10];
    EXPECT_EQ(row.commandId, 40001);
    EXPECT_EQ(row.fVirt[0], 9);
    EXPECT_EQ(row.key[0], 'F');
}

TEST_F(GrepWindow_, TheWindowMenuOffersTheCatalogueOnlyWhenItIsOn) {
    struct Case {
        const char16_t* vendalore;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {{u"0", {41203, 41000}}, {u"1", {41201, 41202, 41203, 41000}}};
    for (const Case& c : cases) {
        WriteFile(dir / "RektaViewer.ini",
                  Utf16Le(std::u16string(u"[OtherSetting]\r\nVendalore=") + c.vendalore));
        ASSERT_NE(Start(), 0u);
        const ui::MenuHandle windows = ui::GetSubMenu(ui::GetMenu(window), 3);
        std::vector<int32_t> ids;
        for (int i = 0; i < ui::GetMenuItemCount(windows); ++i)
            ids.push_back(ui::GetMenuItemID(windows, i));
        EXPECT_EQ(ids, c.ids);
        ui::DestroyWindow(window);
        Pump();
    }
}

TEST_F(GrepWindow_, ARestoredWindowTakesThePlaceOfItsIniFile) {
    WriteFile(dir / "kibGrep.ini", Utf16Le(u"[Setting]\r\nWindowPositionX=30\r\nWindowPositionY=40\r\n"
                                           u"WindowSizeX=700\r\nWindowSizeY=500\r\nWindowMax=0\r\n"));
    ASSERT_NE(Start(), 0u);
    ui::Rect r{};
    ui::GetWindowRect(window, &r);
    EXPECT_FALSE(ui::IsZoomed(window));
    EXPECT_EQ(r.right - r.left, 700);
    EXPECT_EQ(r.bottom - r.top, 500);
}

TEST_F(GrepWindow_, ButtonsStandOnTheStripInUnitsOfTheDevice) {
    SetGrepDeviceDpiForTests(144);
    ASSERT_NE(Start(), 0u);
    ui::Rect client{};
    ui::GetClientRect(window, &client);
    struct Case {
        int button;
        int32_t left, right;
    };
    const Case cases[] = {{0, 10, 110},  {1, 120, 220}, {2, 230, 330},
                          {3, 430, 630}, {4, 640, 840}, {5, 850, 1140}};
    for (const Case& c : cases) {
        ui::Rect r{};
        ui::GetWindowRect(G().buttons[c.button], &r);
        ui::Point origin{0, 0};
        ui::ClientToScreen(window, &origin);
        EXPECT_EQ(r.left - origin.x, c.left) << c.button;
        EXPECT_EQ(r.right - origin.x, c.right) << c.button;
        EXPECT_EQ(r.top - origin.y, client.bottom - 42) << c.button;
        EXPECT_EQ(r.bottom - r.top, 35) << c.button;
    }
}

TEST_F(GrepWindow_, ARunFillsTheListAndEndsIdle) {
    MakeTexts();
    ASSERT_NE(Start(), 0u);
    EXPECT_TRUE(ExportEnabled());
    SearchFor(u"雪");
    EXPECT_TRUE(G().runActive);
    EXPECT_TRUE(Enabled(0));
    EXPECT_FALSE(Enabled(1));
    EXPECT_TRUE(Enabled(2));
    EXPECT_FALSE(ExportEnabled());
    EXPECT_EQ(G().cursorState, kCursorWait);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(G().list->count, 6) << "two lines of each .txt, the .htm left out";
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Enabled(i));
    EXPECT_TRUE(ExportEnabled());
    EXPECT_EQ(G().cursorState, kCursorArrow);
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), u"Grep 完了しました！");
    // The run was published for the viewers.
    settings::RegistryAccess access(
        settings::RegistryHandles{G().settings->registryMutex, G().settings->registryMapping}, false, 1, 2);
    ASSERT_TRUE(access.Ok());
    EXPECT_EQ(std::u16string(access.Map().findRequest.searchText), u"雪");
    EXPECT_EQ(access.Map().mailboxKind, 0);
}

TEST_F(GrepWindow_, PauseResumeAndAbortSetTheButtonsOfEachState) {
    MakeTexts(30);
    ASSERT_NE(Start(), 0u);
    SearchFor(u"雪");
    // A click on the list opens a hit only while the run is paused: running (resumed) or aborted until its
    // end, the click is refused with the wait cursor.
    std::vector<std::u16string> opened;
    G().view.openHit = [&](std::u16string_view path, int32_t) { opened.emplace_back(path); };
    const intptr_t firstRow =
        ui::MakeLParam(G().view.listRect.left + 20, G().view.listRect.top + G().list->headerHeight + 2);
    struct Step {
        int command;
        bool pause, resume, abort, exportItem;
        int cursor;
        bool clickRefused;
    };
    const Step steps[] = {
        {kPauseButton, false, true, true, true, kCursorArrow, false},
        {kResumeButton, true, false, true, false, kCursorWait, true},
        {kPauseButton, false, true, true, true, kCursorArrow, false},
        {kAbortButton, false, false, false, true, kCursorArrow, true},
    };
    for (const Step& s : steps) {
        ui::SendMessage(window, ui::WM_COMMAND, uint32_t(s.command), 0);
        EXPECT_EQ(Enabled(0), s.pause) << s.command;
        EXPECT_EQ(Enabled(1), s.resume) << s.command;
        EXPECT_EQ(Enabled(2), s.abort) << s.command;
        EXPECT_EQ(ExportEnabled(), s.exportItem) << s.command;
        EXPECT_EQ(G().cursorState, s.cursor) << s.command;
        const size_t before = opened.size();
        ui::SendMessage(window, ui::WM_LBUTTONDOWN, 0, firstRow);
        EXPECT_EQ(G().cursorState == kCursorWait, s.clickRefused) << s.command;
        if (s.clickRefused) {
            EXPECT_EQ(opened.size(), before) << s.command;
        }
    }
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(BoxTexts().back(), u"Grep 中止しました！");
}

TEST_F(GrepWindow_, APausedRunWaitsUntilItIsResumed) {
    MakeTexts(400);
    ASSERT_NE(Start(), 0u);
    SearchFor(u"雪");
    ui::SendMessage(window, ui::WM_COMMAND, kPauseButton, 0);
    // The walk stops at its next entry and stays there: nothing more is found, the run does not end.
    auto settled = [&] {
        for (int i = 0; i < 30; ++i) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return G().list->count;
    };
    const int32_t atPause = settled();
    EXPECT_EQ(settled(), atPause);
    EXPECT_TRUE(G().runActive);
    EXPECT_LT(atPause, 800);
    ui::SendMessage(window, ui::WM_COMMAND, kResumeButton, 0);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(G().list->count, 800);
    EXPECT_EQ(BoxTexts().back(), u"Grep 完了しました！");
}

// A run that holds the list a long while for each file it takes (as a run of a common word takes file
// after file of rows): every progress tick waits for the file being taken and shows the rows so far, so
// rows reach the window long before the run ends.
TEST_F(GrepWindow_, RowsReachTheWindowWhileARunTakesTheListFileAfterFile) {
    MakeTexts(30);
    WriteFile(dir / "kibGrep.ini", Utf16Le(u"[Setting]\r\nSecond=0.1\r\n"));
    ASSERT_NE(Start(), 0u);
    ASSERT_EQ(G().timerMs, 100u);
    // The run takes one file after another at once: every tick comes while it holds the list.
    G().pool->rowsTaken = [] { std::this_thread::sleep_for(std::chrono::milliseconds(60)); };
    SearchFor(u"雪");
    int32_t firstShown = 0; // the rows the window showed first while the run went on
    ASSERT_TRUE(WaitUntil([&] {
        if (G().runActive && firstShown == 0) firstShown = G().list->shownCount;
        return !G().runActive;
    }));
    G().pool->rowsTaken = nullptr;
    EXPECT_GE(firstShown, 2) << "the rows of the first file at least";
    EXPECT_LT(firstShown, 60) << "before the last file (the run's own last repaint comes then)";
    EXPECT_EQ(G().list->count, 60);
    EXPECT_EQ(BoxTexts().back(), u"Grep 完了しました！");
}

TEST_F(GrepWindow_, TheStatusDialogShowsTheLatestReportWithoutTheMasterWaiting) {
    ASSERT_NE(Start(), 0u);
    StatusDialogHolder& holder = G().status;
    // Reports from the master while the window thread is busy elsewhere: one post, whatever their number.
    auto master = [&](std::vector<std::pair<std::u16string, std::u16string>> reports) {
        std::thread([&] {
            for (auto& [text, path] : reports)
                ReportStatus(holder, text, path);
        }).join();
    };
    auto pump = [&] {
        int posts = 0;
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            if (m.message == kSearchStatusPendingMessage) ++posts;
            ui::DispatchMessage(&m);
        }
        return posts;
    };
    master({{u"解凍中", u"/t/a.zip"}, {u"検索中", u"/t/b.txt"}, {u"検索中", u"/t/c.txt"}});
    EXPECT_EQ(pump(), 1);
    EXPECT_EQ(ui::GetDlgItemText(holder.window, resources::kStatusText), u"検索中");
    EXPECT_EQ(ui::GetDlgItemText(holder.window, resources::kStatusPath), u"/t/c.txt");
    // Once shown, the next report posts again.
    master({{u"解凍中", u"/t/d.zip"}});
    EXPECT_EQ(pump(), 1);
    EXPECT_EQ(ui::GetDlgItemText(holder.window, resources::kStatusText), u"解凍中");
    EXPECT_EQ(ui::GetDlgItemText(holder.window, resources::kStatusPath), u"/t/d.zip");
}

TEST_F(GrepWindow_, ACloseDuringARunAbortsItAndClosesAfterItsEnd) {
    MakeTexts(30);
    ASSERT_NE(Start(), 0u);
    SearchFor(u"雪");
    ui::SendMessage(window, ui::WM_COMMAND, kPauseButton, 0);
    ui::SendMessage(window, ui::WM_CLOSE, 0, 0);
    EXPECT_TRUE(ui::IsWindow(window)) << "the window waits for the run";
    ASSERT_TRUE(WaitUntil([&] { return !ui::IsWindow(window); }));
    EXPECT_EQ(BoxTexts().back(), u"Grep 中止しました！");
}

TEST_F(GrepWindow_, AMasterThreadThatCannotStartLeavesTheWindowIdle) {
    MakeTexts();
    ASSERT_NE(Start(), 0u);
    SetGrepRunStartFailure(true);
    SearchFor(u"雪");
    EXPECT_FALSE(G().runActive);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Enabled(i));
    EXPECT_TRUE(ExportEnabled());
    EXPECT_EQ(G().cursorState, kCursorArrow);
    EXPECT_FALSE(G().state->modes[0].running) << "the dialog may start again";
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_NE(BoxTexts().back().find(u"Place="), std::u16string::npos);
}

TEST_F(GrepWindow_, TheFileSearchDialogRefusesUnusableFields) {
    MakeTexts();
    ASSERT_NE(Start(), 0u);
    struct Case {
        std::u16string text, folder, types;
        bool starts;
    };
    const std::u16string texts = platform::Utf8ToUtf16((dir / "texts").string());
    const Case cases[] = {
        {u"雪", texts, u"*.txt \"a b.htm\"", true},
        {u"雪", texts, u"\"*.txt", false},
        {u"雪", texts, u"a\\b.txt", false},
        {u"雪", texts, u"", false},
        {u"雪", u"", u"*.txt", false},
        {u"", texts, u"*.txt", false},
    };
    for (const Case& c : cases) {
        Type(resources::kFsText, c.text);
        Type(resources::kFsFolder, c.folder);
        Type(resources::kFsFileTypes, c.types);
        PressSearch();
        EXPECT_EQ(G().runActive, c.starts) << platform::Utf16ToUtf8(c.types);
        if (G().runActive) {
            ASSERT_TRUE(WaitForRunEnd());
        }
    }
}

// "キー割り当て設定(&K)…" runs the key-assignment dialog on the program's 23 rows: a key moved from
// "検索" to "カラム指定検索" after OK is in the key file (count and records only), the accelerators and
// the Search menu's texts; the file is read back at the next start.
TEST_F(GrepWindow_, ATwoFingerTapPagesUpUnlessTheButtonsDoOtherWork) {
    for (int i = 0; i < 20; ++i)
        WriteFile(dir / "texts" / ("t" + std::to_string(i) + ".txt"),
                  Utf16Le(u"雪の駅\r\n雪の夜\r\n雪がふる\r\n"));
    struct Case {
        const char16_t* buttons;
        bool pagesUp;
    };
    for (const Case& c : {Case{u"0", true}, Case{u"1", false}}) {
        WriteFile(dir / "RektaViewer.ini",
                  Utf16Le(std::u16string(u"[OtherSetting]\r\nMouseButtonFunction=") + c.buttons));
        ASSERT_NE(Start(), 0u);
        SearchFor(u"雪");
        ASSERT_TRUE(WaitForRunEnd());
        ui::UpdateWindow(window);
        ui::SendMessage(window, ui::WM_VSCROLL, ui::SB_BOTTOM, 0);
        const int32_t bottom = G().vertical.pos;
        ASSERT_GT(bottom, 0);
        ui::GestureInfo tap;
        tap.dwID = ui::GID_TWOFINGERTAP;
        ASSERT_TRUE(ui::PostGesture(window, tap));
        Pump();
        EXPECT_EQ(G().vertical.pos < bottom, c.pagesUp) << platform::Utf16ToUtf8(c.buttons);
        EXPECT_TRUE(BoxTexts().size() == 1) << "only the run's end";
        // A gesture record that cannot be read is reported with its place.
        ui::SendMessage(window, ui::WM_GESTURE, ui::GID_TWOFINGERTAP, 123456);
        ASSERT_EQ(BoxTexts().size(), 2u);
        EXPECT_EQ(BoxTexts().back(), u"マウスジェスチャーエラー Place=1002 LastCode=6");
        ui::DestroyWindow(window);
        Pump();
        platform::ClearRecordedMessageBoxes();
    }
}

// The screen and scroll commands move the list their way: from the start a line down and back up, a
// screen down and back; from the end a line up and a screen up; and back to the start.
TEST_F(GrepWindow_, TheScrollCommandsMoveTheListTheirWay) {
    for (int i = 0; i < 60; ++i)
        WriteFile(dir / "texts" / ("t" + std::to_string(i) + ".txt"),
                  Utf16Le(u"雪の駅\r\n雪の夜\r\n雪がふる\r\n"));
    ASSERT_NE(Start(), 0u);
    SearchFor(u"雪");
    ASSERT_TRUE(WaitForRunEnd());
    ui::UpdateWindow(window);
    auto run = [&](uint32_t command) {
        ui::SendMessage(window, ui::WM_COMMAND, command, 0);
        return G().vertical.pos;
    };
    ASSERT_EQ(run(40347), 0);        // 先頭画面
    const int32_t line = run(40229); // 下スクロール
    ASSERT_GT(line, 0);
    EXPECT_EQ(run(40228), 0);          // 上スクロール
    const int32_t screen = run(40224); // 次画面
    EXPECT_GT(screen, line);
    EXPECT_EQ(run(40225), 0);       // 前画面
    const int32_t end = run(40348); // 最終画面
    ASSERT_GT(end, 2 * screen);
    EXPECT_EQ(run(40228), end - line);
    EXPECT_EQ(run(40225), end - line - screen);
    EXPECT_EQ(run(40347), 0);
}

// A row the pointer comes onto repaints the whole list, its left edge and header too: the rows are drawn
// from the window's left edge, so a strip left out there would keep the last row's pixels.
TEST_F(GrepWindow_, APointerOnARowRepaintsTheListFromItsEdges) {
    MakeTexts();
    ASSERT_NE(Start(), 0u);
    SearchFor(u"雪");
    ASSERT_TRUE(WaitForRunEnd());
    ui::UpdateWindow(window);
    ui::Rect dirty{};
    ASSERT_FALSE(ui::GetUpdateRect(window, &dirty));
    const ui::Rect list = G().view.listRect;
    const ui::Rect rows = ResultListArea(G().view);
    ui::SendMessage(window, ui::WM_MOUSEMOVE, 0, ui::MakeLParam(rows.left + 40, rows.top + 4));
    ASSERT_NE(G().list->hovered, nullptr);
    ASSERT_TRUE(ui::GetUpdateRect(window, &dirty));
    EXPECT_LE(dirty.left, list.left);
    EXPECT_LE(dirty.top, list.top);
    EXPECT_GE(dirty.right, list.right);
    EXPECT_GE(dirty.bottom, list.bottom);
}

// Scrolled fully right, the list stays there whenever its ranges are worked out again: at the scroll,
// when the text column widens by a line the scroll brought into view, at a repaint, when the window is
// resized and when the list scrolls down.
TEST_F(GrepWindow_, AListScrolledFullyRightStaysThereWhenItsRangesAreWorkedOutAgain) {
    // Every file has a line far wider than the window, whichever rows the list shows first.
    for (int i = 0; i < 40; ++i)
        WriteFile(dir / "texts" / ("t" + std::to_string(i) + ".txt"),
                  Utf16Le(u"雪の駅\r\n雪" + std::u16string(300, u'あ') + u"\r\n"));
    ASSERT_NE(Start(), 0u);
    ui::ShowWindow(window, ui::SW_RESTORE);
    ui::MoveWindow(window, 0, 0, 700, 500, true);
    SearchFor(u"雪");
    ASSERT_TRUE(WaitForRunEnd());
    ui::UpdateWindow(window);
    ASSERT_TRUE(G().view.vBarShown);
    const GrepScrollState& h = G().horizontal;
    // The text column starts out of view: the scroll draws the long line, which widens the column.
    const int32_t textEnd = G().list->columnPositions[6], before = h.max + 1 - h.page;
    ui::SendMessage(window, ui::WM_HSCROLL, ui::SB_RIGHT, 0);
    ASSERT_GT(G().list->columnPositions[6], textEnd);
    EXPECT_EQ(h.pos, before);
    EXPECT_EQ(h.applied, before);
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"a repaint", [&] { ui::InvalidateRect(window, nullptr, false); }},
        {"a wider window", [&] { ui::MoveWindow(window, 0, 0, 760, 500, true); }},
        {"a lower window", [&] { ui::MoveWindow(window, 0, 0, 760, 420, true); }},
        {"a narrower window", [&] { ui::MoveWindow(window, 0, 0, 720, 420, true); }},
        {"the list scrolled to its end", [&] { ui::SendMessage(window, ui::WM_VSCROLL, ui::SB_BOTTOM, 0); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ui::SendMessage(window, ui::WM_HSCROLL, ui::SB_RIGHT, 0);
        ASSERT_GT(h.max + 1, h.page) << "the text column is wider than the list";
        const int32_t right = h.pos;
        EXPECT_EQ(right, h.max + 1 - h.page) << "the column's end at the list's edge";
        step.run();
        ui::UpdateWindow(window);
        EXPECT_EQ(h.pos, std::min(right, h.max + 1 - h.page));
        EXPECT_EQ(h.applied, h.pos);
        ui::ScrollInfo info;
        info.mask = ui::SIF_ALL;
        ui::GetScrollInfo(G().hBar, ui::SB_CTL, &info);
        EXPECT_EQ(info.pos, h.pos);
    }
}

// Every column's right border, the line text's too, sizes its column: the pointer over it shows the
// sizing cursor, a drag moves it and the columns after it, and the release stores the places.
TEST_F(GrepWindow_, EveryColumnsRightBorderCanBeDragged) {
    WriteFile(dir / "kibGrep.ini",
              Utf16Le(u"[Setting]\r\nPos01=0\r\nPos02=60\r\nPos03=160\r\nPos04=260\r\nPos05=360\r\n"
                      u"Pos06=460\r\nPos07=600\r\n"));
    ASSERT_NE(Start(), 0u);
    ui::UpdateWindow(window);
    ASSERT_EQ(G().list->columnPositions[6], 600);
    const ResultListView& v = G().view;
    const int32_t y = v.listRect.top + G().list->headerHeight / 2;
    int32_t want[kColumnCount] = {0, 60, 160, 260, 360, 460, 600};
    for (int k = kColumnCount - 1; k >= 1; --k) {
        SCOPED_TRACE(k);
        const int32_t x = v.listRect.left + G().list->columnPositions[k] - G().horizontal.applied;
        ui::SendMessage(window, ui::WM_MOUSEMOVE, 0, ui::MakeLParam(x - 30, y));
        EXPECT_EQ(G().cursorState, kCursorArrow) << "inside the column";
        ui::SendMessage(window, ui::WM_MOUSEMOVE, 0, ui::MakeLParam(x, y));
        EXPECT_EQ(G().cursorState, kCursorSizing) << "over its border";
        ui::SendMessage(window, ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, ui::MakeLParam(x, y));
        EXPECT_EQ(G().cursorState, kCursorSizing);
        ui::SendMessage(window, ui::WM_MOUSEMOVE, ui::MK_LBUTTON, ui::MakeLParam(x + 20, y));
        ui::SendMessage(window, ui::WM_LBUTTONUP, 0, ui::MakeLParam(x + 20, y));
        for (int i = k; i < kColumnCount; ++i)
            want[i] += 20;
        EXPECT_EQ(std::vector<int32_t>(G().settings->own.Pos, G().settings->own.Pos + kColumnCount),
                  std::vector<int32_t>(want, want + kColumnCount));
    }
    const std::u16string ini = platform::Utf8ToUtf16((dir / "kibGrep.ini").string());
    EXPECT_EQ(platform::GetPrivateProfileString(u"Setting", u"Pos07", u"", ini), u"720");
    EXPECT_EQ(platform::GetPrivateProfileString(u"Setting", u"Pos02", u"", ini), u"80");
}

TEST_F(GrepWindow_, TextRenderingFollowsTheViewersFontSettings) {
    WriteFile(dir / "RektaViewer.ini", Utf16Le(u"[Font]\r\nRenderingMode=1\r\nGamma=1.8\r\n"));
    ASSERT_NE(Start(), 0u);
    ui::UpdateWindow(window);
    ASSERT_TRUE(G().target);
    ASSERT_TRUE(G().view.params);
    EXPECT_EQ(G().target->GetTextAntialiasMode(), platform::dwrite::D2D1_TEXT_ANTIALIAS_MODE_ALIASED);
    EXPECT_FLOAT_EQ(G().view.params->GetGamma(), 1.8f);
    // The viewer's new settings arrive: 32881 makes the parameters again and applies them.
    G().settings->windowSettings.RenderingMode = 0;
    G().settings->windowSettings.Gamma = 2.2f;
    ui::SendMessage(window, kRecreateTextRenderingMessage, 0, 0);
    EXPECT_EQ(G().target->GetTextAntialiasMode(), platform::dwrite::D2D1_TEXT_ANTIALIAS_MODE_DEFAULT);
    EXPECT_FLOAT_EQ(G().view.params->GetGamma(), 2.2f);
    platform::ComPtr<platform::dwrite::IDWriteRenderingParams> applied;
    G().target->GetTextRenderingParams(applied.Put());
    EXPECT_EQ(applied.Get(), G().view.params.Get());
}

TEST_F(GrepWindow_, WithoutTheImagingFactoryTheWindowClosesDuringItsCreation) {
    platform::image::FailNextImagingFactoryCreation();
    platform::SetCommandLineArgs({Program().string()});
    EXPECT_EQ(StartGrepWindow(slots), 0u);
    Pump();
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), u"CoCreateInstance エラー");
    EXPECT_EQ(platform::RecordedMessageBoxes().back().title, u"kibGrep");
    // Its cell was left: the next start registers and gets a window.
    EXPECT_NE(Start(), 0u);
}

TEST_F(GrepWindow_, TheKeyAssignmentDialogWritesTheProgramsKeyFile) {
    ASSERT_NE(Start(), 0u);
    intptr_t rows = -1;
    bool tilt = true;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        rows = ui::SendDlgItemMessage(d, resources::kKeyCommandList, ui::LB_GETCOUNT, 0, 0);
        tilt = ui::GetDlgItem(d, resources::kKeyTiltLeft) != 0;
        ui::UserSelect(ui::GetDlgItem(d, resources::kKeyCommandList), 10);
        ui::UserSelect(ui::GetDlgItem(d, resources::kKeyAssignedList), 0);
        ui::UserClick(ui::GetDlgItem(d, resources::kKeyRemove));
        ui::UserSelect(ui::GetDlgItem(d, resources::kKeyCommandList), 11);
        ui::UserClick(ui::GetDlgItem(d, resources::kKeyMouseMiddle));
        ui::UserClick(ui::GetDlgItem(d, resources::kKeyRegister));
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
    });
    ui::SendMessage(window, ui::WM_COMMAND, resources::kGrepKeysCommand, 0);
    ui::SetModalDriver(nullptr);
    EXPECT_EQ(rows, 23);
    EXPECT_FALSE(tilt);
    EXPECT_TRUE(BoxTexts().empty());
    const std::string bytes = ReadFile(dir / "kibGrep.kyb");
    // 14 built-in keys less Ctrl+F plus the middle button: a count and 14 records of 6 bytes.
    ASSERT_EQ(bytes.size(), 4u + 14 * 6);
    EXPECT_EQ(bytes[0], 14);
    const auto& accels = GrepAccelerators();
    EXPECT_TRUE(std::none_of(accels.begin(), accels.end(), [](const ui::Accel& a) { return a.key == 'F'; }));
    EXPECT_TRUE(std::any_of(accels.begin(), accels.end(),
                            [](const ui::Accel& a) { return a.cmd == 40231 && a.key == 4; }));
    const std::u16string find = ui::GetMenuString(G().menu, 40001, ui::MF_BYCOMMAND);
    const std::u16string column = ui::GetMenuString(G().menu, 40231, ui::MF_BYCOMMAND);
    EXPECT_EQ(find, u"検索(&F)…\t");
    EXPECT_EQ(column, u"カラム指定検索(&C)…\tmiddleButton");
    // A fresh table reads the file back.
    ResetGrepCommandTable();
    uint32_t error = 0;
    ASSERT_EQ(LoadGrepKeyBindings(platform::Utf8ToUtf16((dir / "kibGrep.ini").string()), error), 0);
    EXPECT_EQ(GrepCommandKeyTable()[11].key[0], 4);
    EXPECT_EQ(GrepCommandKeyTable()[10].key[0], 0);
    ResetGrepCommandTable();
    BuildGrepAcceleratorTable();
}

} // namespace
} // namespace grep::testing
