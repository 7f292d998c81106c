// The serial-file folders window on a display under a window manager, by a person's pointer and keys:
// 連番ファイル管理 shows it; "..." chooses a folder of five numbered texts (its path typed into the chooser),
// "登録(&R)" registers it; the third file opens from the list, paging past its end goes on with
// the fourth, "前のファイル(&B)" goes back; "グループ編集" adds a group, and deleting it with the folder in
// it asks "グループチェック" ("デフォルトに変更"); "削除(&D)" deletes the folder. Screenshots go to
// REKTA_TEST_BIN/folders_gui_*.png.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "../support/desktop_input.h"
#include "../support/file_chooser.h"
#include "../support/list_label_edit.h"
#include "databases/folder_store.h"
#include "databases/tool_window_support.h"
#include "platform/base/strings.h"
#include "platform/base/tick_count.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "resources/folder_dialogs.h"
#include "support/gui_helpers.h"
#include "support/stacking.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"
#include "viewer/mouse_input.h"
#include "viewer/viewer_main.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace resources;
using databases::ListCell;
using databases::ListRowCount;

namespace {

using test_support::ClickControl;
using test_support::TypeInto;
using testviewer::Cell;
using testviewer::Placed;
using testviewer::PumpFor;
using testviewer::Script;
using testviewer::Ticks;

constexpr auto& Screenshot = test_support::ScreenshotNamed;

constexpr auto& FindTopLevel = test_support::FindVisibleTopLevel;

constexpr auto& FindFolderChooser = test_support::FindFileChooser;

std::string Episode(int n) {
    std::string t = "\xEF\xBB\xBF"
                    "第" +
                    std::to_string(n) + "話　雪の駅\r\n水木遥\r\n\r\n";
    for (int i = 0; i < 60; ++i)
        t += "第" + std::to_string(n) + "話の" + std::to_string(i) +
             "段　雪は静かに駅の屋根へ降りつもった。\r\n";
    return t;
}

TEST(FoldersGuiTest, RegisterReadOnThroughTheSeriesGroupsAndDelete) {
    if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
    test_support::WindowManager wm;
    if (!wm.Start()) GTEST_SKIP() << "no xdotool or openbox (scripts/deps.sh installs them)";
    testviewer::ProgramFolder dir;
    dir.WriteFile(
        "RektaViewer.ini",
        testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\nWindowSizeX=640\r\nWindowSizeY=560\r\n"
                              "RulerTop=0\r\nRulerLeft=0\r\n[Page]\r\nPageSizeSel=7\r\nPageWay=0\r\n"
                              "PageSizeX=12.0\r\nPageSizeY=9.0\r\n[OtherSetting]\r\nSingleWindow=1\r\n"
                              "NextPrevFunction=1\r\n"));
    const fs::path series = dir.path() / "連載";
    fs::create_directories(series);
    for (int n = 1; n <= 5; ++n)
        dir.WriteFile("連載/第0" + std::to_string(n) + "話.txt", Episode(n));
    dir.UseCommandLine({(series / "第01話.txt").string()});
    fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", dir.path() / "RektaViewer");
    platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
    viewer::ModelessSlots slots{};
    ui::WindowHandle w = viewer::StartViewerWindow(slots);
    ASSERT_NE(w, 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    PumpFor(w, std::chrono::milliseconds(2000));
    ASSERT_TRUE(s.folders);
    const ui::WindowHandle win = s.folders->dialog;
    ASSERT_NE(win, 0u);
    ASSERT_EQ(slots[4], win);
    ASSERT_FALSE(ui::IsWindowVisible(win));
    auto shownFile = [&] {
        return fs::path(platform::Utf16ToUtf8(settings::Text(s.app->documentPath))).filename();
    };

    // 連番ファイル管理 shows the window, with the document's folder; it is dragged beside the viewer.
    ASSERT_TRUE(testviewer::ChooseFromMenu(w, {"表示(&V)", "連番ファイル管理(&R)"}));
    PumpFor(w, std::chrono::milliseconds(800));
    ASSERT_TRUE(ui::IsWindowVisible(win));
    ui::Rect main{};
    ui::GetWindowRect(w, &main);
    testviewer::DragWindowTo(win, main.right + 4, main.top, w);
    EXPECT_EQ(ui::GetDlgItemText(win, kFolderPathEdit), platform::Utf8ToUtf16(series.string()));

    // "...": the series' folder typed into the chooser's location (Ctrl+L) with Enter, then its button;
    // the files listed by their serial number.
    Script choose;
    int tries = 0;
    choose.steps = {
        [&] {
            GtkWidget* chooser = FindFolderChooser();
            return chooser && gtk_window_is_active(GTK_WINDOW(chooser));
        },
        // Out of the recent files (where nothing can be chosen) to the home folder with Alt+Home, then
        // the location with Ctrl+L.
        Ticks(3), [&] { return test_support::XdoTool("key alt+Home"); }, Ticks(3),
        [&] { return test_support::XdoTool("key ctrl+l"); }, Ticks(3),
        // Typed key by key while the chooser runs, as its location field completes on each
        // key; Enter goes into the folder.
        [&] { return test_support::TypeTextMeanwhile(series.string()); },
        // The field completes a folder's name with its "/". On a busy desktop a key can be lost (the
        // chooser's completion takes the Unicode entry's first key): the field is then typed again whole,
        // as a person would.
        [&, n = 0, typings = 1]() mutable {
            if (test_support::ChooserTypedText(FindFolderChooser()).starts_with(series.string())) return true;
            if (++n < 30) return false;
            if (typings++ == 3) return true;
            n = 0;
            return !(test_support::XdoTool("key ctrl+a") && test_support::TypeTextMeanwhile(series.string()));
        },
        Ticks(2),
        [&] {
            Screenshot("folders_gui_chooser_typed.png");
            return test_support::XdoTool("key Return");
        },
        Ticks(4),
        [&] {
            // Enter went into the folder (or chose it, and the chooser is gone).
            if (!FindFolderChooser()) return true;
            GtkWidget* accept =
                gtk_dialog_get_widget_for_response(GTK_DIALOG(FindFolderChooser()), GTK_RESPONSE_ACCEPT);
            if (accept && gtk_widget_is_sensitive(accept)) return test_support::ClickWidget(accept);
            // A chooser that never took the path is left, so that the test ends.
            if (++tries < 30) return false;
            ADD_FAILURE() << "the chooser did not take the typed folder: "
                          << test_support::ChooserTypedText(FindFolderChooser());
            Screenshot("folders_gui_chooser_left.png");
            gtk_dialog_response(GTK_DIALOG(FindFolderChooser()), GTK_RESPONSE_CANCEL);
            return true;
        }};
    choose.Start();
    ASSERT_TRUE(ClickControl(win, kFolderBrowse));
    PumpFor(w, std::chrono::milliseconds(1000));
    for (int wait = 0; wait < 40 && !choose.Done(); ++wait)
        PumpFor(w, std::chrono::milliseconds(100));
    EXPECT_TRUE(choose.Done());
    const ui::WindowHandle folders = ui::GetDlgItem(win, kFolderList),
                           files = ui::GetDlgItem(win, kFolderFileList);
    ASSERT_EQ(ListRowCount(files), 5);
    EXPECT_EQ(Cell(files, 0, 0), "1");
    EXPECT_EQ(Cell(files, 4, 1), "第05話.txt");

    EXPECT_TRUE(TypeInto(win, kFolderTitleEdit, "雪の連載"));
    EXPECT_TRUE(TypeInto(win, kFolderAuthorEdit, "水木遥"));
    PumpFor(w, std::chrono::milliseconds(300));
    EXPECT_TRUE(ClickControl(win, kFolderRegister));
    PumpFor(w, std::chrono::milliseconds(800));
    ASSERT_EQ(ListRowCount(folders), 1);
    EXPECT_EQ(Cell(folders, 0, 0), "雪の連載");
    ASSERT_EQ(ListRowCount(files), 5);
    EXPECT_EQ(Cell(files, 2, 3), "第3話　雪の駅");
    EXPECT_EQ(s.folders->fileItem, 0);
    ASSERT_TRUE(Screenshot("folders_gui_registered.png")) << "no screenshot tool";

    // The third file from the list; paging past its end goes on with the fourth.
    EXPECT_TRUE(test_support::DoubleClickListRow(files, 2));
    PumpFor(w, std::chrono::milliseconds(1500));
    ASSERT_EQ(shownFile(), "第03話.txt");
    EXPECT_EQ(s.folders->fileItem, 2);
    EXPECT_TRUE(testviewer::ClickMenuBarEnd(w));
    for (int i = 0; i < 40 && shownFile() == "第03話.txt"; ++i) {
        test_support::Xdo("key Next");
        PumpFor(w, std::chrono::milliseconds(250));
    }
    PumpFor(w, std::chrono::milliseconds(1000));
    EXPECT_EQ(shownFile(), "第04話.txt");
    EXPECT_EQ(s.folders->fileItem, 3);
    EXPECT_EQ(Cell(files, 2, 2), "100%");
    ASSERT_TRUE(Screenshot("folders_gui_next_file.png"));

    // "前のファイル(&B)" goes back.
    ASSERT_TRUE(testviewer::ChooseFromMenu(w, {"編集(&E)", "移動(&J)", "前のファイル(&B)"}));
    PumpFor(w, std::chrono::milliseconds(1500));
    EXPECT_EQ(shownFile(), "第03話.txt");
    EXPECT_EQ(s.folders->fileItem, 2);

    // "グループ編集": a new group; the folder registered into it.
    Script groups;
    groups.steps = {
        Placed(u"グループ編集"),
        [&] { return TypeInto(FindTopLevel(u"グループ編集"), kFolderGroupNameEdit, "短編集"); }, Ticks(2),
        [&] { return ClickControl(FindTopLevel(u"グループ編集"), kFolderGroupRegister); }, Ticks(3)};
    // Renamed by hand: a slow second click on the new row's label, the name typed, Enter.
    bool editorOpened = false;
    std::string renamed;
    const auto groupList = [] { return ui::GetDlgItem(FindTopLevel(u"グループ編集"), kFolderGroupList); };
    for (auto& step : test_support::RenameInPlace(groupList, 1, "tales", editorOpened))
        groups.steps.push_back(std::move(step));
    groups.steps.insert(groups.steps.end(),
                        {[&] {
                             renamed = Cell(groupList(), 1, 0);
                             return true;
                         },
                         Ticks(2), [&] { return Screenshot("folders_gui_groups.png"); },
                         [&] { return ClickControl(FindTopLevel(u"グループ編集"), ui::IDCANCEL); }});
    groups.Start();
    ASSERT_TRUE(ClickControl(win, kFolderGroupEdit));
    PumpFor(w, std::chrono::milliseconds(1000));
    EXPECT_TRUE(groups.Done());
    EXPECT_TRUE(editorOpened) << "the slow second click opened the label's editor";
    EXPECT_EQ(renamed, "tales");
    ASSERT_EQ(ui::SendDlgItemMessage(win, kFolderRegisterGroup, ui::CB_GETCOUNT, 0, 0), 2);
    EXPECT_TRUE(testviewer::ChooseComboEntry(win, kFolderRegisterGroup, 1, w));
    EXPECT_TRUE(ClickControl(win, kFolderRegister));
    PumpFor(w, std::chrono::milliseconds(800));
    ASSERT_EQ(ListRowCount(folders), 1);
    EXPECT_EQ(Cell(folders, 0, 2), "tales");

    // Deleting the group with the folder in it asks what becomes of the folder.
    bool asked = false;
    Script remove;
    remove.steps = {
        Placed(u"グループ編集"),
        testviewer::TickListRowStep(groupList, 1),
        Ticks(2),
        [&] { return ClickControl(FindTopLevel(u"グループ編集"), kFolderGroupDelete); },
        [&] { return asked = FindTopLevel(u"グループチェック") != 0; },
        Ticks(4),
        [&] { return Screenshot("folders_gui_group_check.png"); },
        [&] { return ClickControl(FindTopLevel(u"グループチェック"), kFolderGroupMoveToDefault); },
        [&] {
            const ui::WindowHandle g = FindTopLevel(u"グループ編集");
            return g && !FindTopLevel(u"グループチェック") && ClickControl(g, ui::IDCANCEL);
        }};
    remove.Start();
    ASSERT_TRUE(ClickControl(win, kFolderGroupEdit));
    PumpFor(w, std::chrono::milliseconds(1000));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(remove.Done());
    ASSERT_EQ(ListRowCount(folders), 1);
    EXPECT_EQ(Cell(folders, 0, 2), "デフォルト");

    // "削除(&D)" on the ticked folder: the folder and its files' list go.
    EXPECT_TRUE(testviewer::TickListRow(folders, 0, w));
    EXPECT_TRUE(ClickControl(win, kFolderDelete));
    PumpFor(w, std::chrono::milliseconds(600));
    EXPECT_EQ(ListRowCount(folders), 0);
    EXPECT_EQ(ListRowCount(files), 0);
    ASSERT_TRUE(Screenshot("folders_gui_deleted.png"));

    ui::SendMessage(w, ui::WM_CLOSE, 0, 0);
    EXPECT_FALSE(ui::IsWindow(w));
    viewer::DiscardMainWindowState();
    platform::SetMessageBoxBackend({});
}

// Shown at the start, the tool windows stand above the viewer that owns them; each records its
// activation changes for the viewer's click guard, and the mouse moving over one brings back the cursor
// the viewer hid while the mouse rested on its pages.
TEST(FoldersGuiTest, ToolWindowsShownAtTheStartStandAboveTheViewer) {
    if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
    testviewer::ProgramFolder dir;
    dir.WriteFile("RektaViewer.ini",
                  testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\nWindowSizeX=640\r\nWindowSizeY=560\r\n"
                                        "[OtherSetting]\r\nSingleWindow=1\r\nNavigationBar=1\r\nFolder=1\r\n"
                                        "Favorite=1\r\nHideMouseCursor=1\r\n"));
    dir.WriteFile("第01話.txt", Episode(1));
    dir.UseCommandLine({(dir.path() / "第01話.txt").string()});
    viewer::ModelessSlots slots{};
    const ui::WindowHandle w = viewer::StartViewerWindow(slots);
    ASSERT_NE(w, 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    PumpFor(w, std::chrono::milliseconds(2000));
    const ui::WindowHandle folders = slots[4], favorites = slots[3], bar = slots[2];
    for (const ui::WindowHandle tool : {bar, favorites, folders}) {
        ASSERT_NE(tool, 0u);
        EXPECT_TRUE(ui::IsWindowVisible(tool));
        EXPECT_GT(testviewer::StackingIndex(tool), testviewer::StackingIndex(w));
    }
    // Side by side, so that the shot shows each of them.
    ui::Rect main{}, box{};
    ui::GetWindowRect(w, &main);
    ui::GetWindowRect(folders, &box);
    ui::MoveWindow(folders, main.right + 4, main.top, box.Width(), box.Height(), true);
    ui::GetWindowRect(favorites, &box);
    ui::MoveWindow(favorites, main.left + 20, main.bottom - 120, box.Width(), box.Height(), true);
    PumpFor(w, std::chrono::milliseconds(500));
    EXPECT_TRUE(Screenshot("folders_gui_tool_windows_at_start.png"));

    // Activation changes reach the viewer's record of each window (read at once: without a window
    // manager the display's focus events may bring the viewer back to the front later).
    // From the viewer (the folders window may have become active when it was shown).
    ui::SetForegroundWindow(w);
    const uint32_t before = platform::GetTickCount();
    ui::SetForegroundWindow(folders);
    EXPECT_EQ(s.mouse.toolWindows[4].window, folders);
    EXPECT_TRUE(s.mouse.toolWindows[4].active);
    EXPECT_GE(s.mouse.toolWindows[4].tick, before);
    ui::SetForegroundWindow(favorites);
    EXPECT_FALSE(s.mouse.toolWindows[4].active);
    EXPECT_EQ(s.mouse.toolWindows[3].window, favorites);
    EXPECT_TRUE(s.mouse.toolWindows[3].active);
    ui::SetForegroundWindow(bar);
    EXPECT_FALSE(s.mouse.toolWindows[3].active);
    EXPECT_TRUE(s.mouse.toolWindows[2].active);
    ui::SetForegroundWindow(w);
    EXPECT_FALSE(s.mouse.toolWindows[2].active);
    PumpFor(w, std::chrono::milliseconds(200));

    // The cursor hidden by the viewer's timer while the mouse is over the folders window comes back with
    // the next move there, over the window's body and over its list alike.
    auto moveTo = [](int x, int y) {
        std::system(("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)).c_str());
    };
    ui::GetWindowRect(folders, &box);
    for (const int y : {box.top + 3, box.top + box.Height() / 2}) {
        moveTo(box.left + box.Width() / 2, y);
        PumpFor(w, std::chrono::milliseconds(300));
        ui::SendMessage(w, ui::WM_TIMER, viewer::kHideCursorTimer, 0);
        ASSERT_FALSE(s.mouse.cursorShown);
        moveTo(box.left + box.Width() / 2 + 6, y + 2);
        PumpFor(w, std::chrono::milliseconds(300));
        EXPECT_TRUE(s.mouse.cursorShown) << y;
    }

    ui::SendMessage(w, ui::WM_CLOSE, 0, 0);
    viewer::DiscardMainWindowState();
}

} // namespace
