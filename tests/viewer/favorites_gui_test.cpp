// The favourites window and the access-history dialog on a display, through the window's commands and
// the dialogs' buttons: 40448 shows the favourites window beside the viewer; the shown text is registered,
// listed with its percentage, which follows a page turn; the group editor adds and renames a group, and
// deleting it with a favourite in it asks "グループチェック"; the favourite goes with "削除(&D)"; 40302 lists
// the history, sorts by "回数", deletes one entry and opens another.
// Screenshots go to REKTA_TEST_BIN/favorites_gui_*.png.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "../support/list_label_edit.h"
#include "databases/access_history.h"
#include "databases/favorites_store.h"
#include "databases/tool_window_support.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/base/system_time.h"
#include "platform/ipc/window_handles.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "resources/favorite_dialogs.h"
#include "settings/instance_map.h"
#include "support/gui_helpers.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace resources;
using databases::ListCell;
using databases::ListRowCount;

namespace {

using testviewer::PumpFor;

constexpr auto& Screenshot = test_support::ScreenshotNamed;
constexpr auto& FindTopLevel = test_support::FindVisibleTopLevel;
using testviewer::Cell;
using testviewer::Script;
using testviewer::Ticks;

// The program folder of a test: the INI file, a long text "yuki.txt", a short "other.txt" and the
// program beside them (so that a started viewer reads the same files); every box answered OK.
void WriteProgramFolder(const testviewer::ProgramFolder& dir, bool singleWindow) {
    dir.WriteFile("RektaViewer.ini",
                  testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\nWindowSizeX=640\r\nWindowSizeY=560\r\n"
                                        "RulerTop=0\r\nRulerLeft=0\r\n[Page]\r\nPageSizeSel=7\r\nPageWay=0\r\n"
                                        "PageSizeX=12.0\r\nPageSizeY=9.0\r\n[OtherSetting]\r\nSingleWindow=" +
                                        std::string(singleWindow ? "1" : "0") + "\r\n"));
    std::string text = "\xEF\xBB\xBF" "雪の物語\r\n水木遥\r\n";
    for (int i = 0; i < 300; ++i)
        text += "第" + std::to_string(i) + "段　雪は静かに駅の屋根へ降りつもった。\r\n";
    dir.WriteFile("yuki.txt", text);
    dir.WriteFile("other.txt", "\xEF\xBB\xBF" "別の話\r\n短い本文。\r\n");
    fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", dir.path() / "RektaViewer");
    platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
}

// Shows the favourites window (40448, unless the shared flag already shows it) beside the viewer.
void ShowBeside(ui::WindowHandle w, ui::WindowHandle fav) {
    if (!ui::IsWindowVisible(fav)) ui::PostMessage(w, ui::WM_COMMAND, 40448, 0);
    PumpFor(w, std::chrono::milliseconds(800));
    ui::Rect main{}, box{};
    ui::GetWindowRect(w, &main);
    ui::GetWindowRect(fav, &box);
    ui::MoveWindow(fav, main.right + 4, main.top, box.right - box.left, box.bottom - box.top, true);
    PumpFor(w, std::chrono::milliseconds(400));
}

// Types the title and author and clicks "登録(&R)".
void Register(ui::WindowHandle w, ui::WindowHandle fav) {
    ui::SetDlgItemText(fav, kFavoriteTitleEdit, u"雪の物語");
    ui::SetDlgItemText(fav, kFavoriteAuthorEdit, u"水木遥");
    ui::UserClick(ui::GetDlgItem(fav, kFavoriteRegister));
    PumpFor(w, std::chrono::milliseconds(600));
}

void PageOn(ui::WindowHandle w, int pages) {
    for (int i = 0; i < pages; ++i)
        ui::PostMessage(w, ui::WM_COMMAND, 40224, 0);
    PumpFor(w, std::chrono::milliseconds(1500));
}

TEST(FavoritesGuiTest, RegisterFollowGroupsDeleteAndHistory) {
    if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
    testviewer::ProgramFolder dir;
    WriteProgramFolder(dir, true);
    dir.UseCommandLine({(dir.path() / "yuki.txt").string()});
    viewer::ModelessSlots slots{};
    ui::WindowHandle w = viewer::StartViewerWindow(slots);
    ASSERT_NE(w, 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    PumpFor(w, std::chrono::milliseconds(2000));
    ASSERT_TRUE(s.favorites);
    const ui::WindowHandle fav = s.favorites->dialog;
    ASSERT_EQ(slots[3], fav);
    ASSERT_FALSE(ui::IsWindowVisible(fav));

    // 40448 shows the window beside the viewer, with the shown text's title.
    ShowBeside(w, fav);
    ASSERT_TRUE(ui::IsWindowVisible(fav));
    EXPECT_EQ(ui::GetDlgItemText(fav, kFavoriteUrlEdit), platform::Utf8ToUtf16((dir.path() / "yuki.txt").string()));
    Register(w, fav);
    const ui::WindowHandle list = ui::GetDlgItem(fav, kFavoriteList);
    ASSERT_EQ(ListRowCount(list), 1);
    EXPECT_EQ(Cell(list, 0, 0), "雪の物語");
    EXPECT_EQ(Cell(list, 0, 1), "0%");
    ASSERT_TRUE(Screenshot("favorites_gui_registered.png")) << "no screenshot tool";

    // Paging on: the percentage follows.
    PageOn(w, 8);
    const std::string paged = Cell(list, 0, 1);
    EXPECT_NE(paged, "0%");
    EXPECT_NE(paged, "100%");
    ASSERT_TRUE(Screenshot("favorites_gui_paged.png"));

    // The group editor: a new group, renamed in place; the favourite moved into it; deleting the group
    // asks what to do with it and "デフォルトに変更" takes it back to group 1.
    // The rename is done by hand: a slow second click on the new row's label, the name typed, Enter.
    bool asked = false, editorOpened = false;
    std::string renamed;
    const auto groupList = [] { return ui::GetDlgItem(FindTopLevel(u"グループ編集"), kGroupList); };
    Script groups;
    groups.steps = {[&] {
                        const ui::WindowHandle g = FindTopLevel(u"グループ編集");
                        if (!g) return false;
                        ui::UserType(ui::GetDlgItem(g, kGroupNameEdit), u"れんさい");
                        ui::UserClick(ui::GetDlgItem(g, kGroupRegister));
                        return true;
                    },
                    Ticks(3)};
    for (auto& step : test_support::RenameInPlace(groupList, 1, "serial", editorOpened))
        groups.steps.push_back(std::move(step));
    groups.steps.insert(groups.steps.end(), {[&] {
                                                 renamed = Cell(groupList(), 1, 0);
                                                 return true;
                                             },
                                             Ticks(2), [&] { return Screenshot("favorites_gui_groups.png"); },
                                             [&] {
                                                 const ui::WindowHandle g = FindTopLevel(u"グループ編集");
                                                 ui::UserClick(ui::GetDlgItem(g, ui::IDCANCEL));
                                                 return true;
                                             }});
    groups.Start();
    ui::UserClick(ui::GetDlgItem(fav, kFavoriteGroupEdit));
    PumpFor(w, std::chrono::milliseconds(300));
    EXPECT_TRUE(groups.Done());
    EXPECT_TRUE(editorOpened) << "the slow second click opened the label's editor";
    EXPECT_EQ(renamed, "serial");
    EXPECT_EQ(ui::SendDlgItemMessage(fav, kFavoriteRegisterGroup, ui::CB_GETCOUNT, 0, 0), 2);
    ui::UserSelect(ui::GetDlgItem(fav, kFavoriteRegisterGroup), 1);
    ui::UserClick(ui::GetDlgItem(fav, kFavoriteRegister));
    PumpFor(w, std::chrono::milliseconds(400));
    EXPECT_EQ(Cell(list, 0, 3), "serial");
    Script check({[&] {
                        const ui::WindowHandle g = FindTopLevel(u"グループ編集");
                        if (!g) return false;
                        ui::UserListViewCheck(ui::GetDlgItem(g, kGroupList), 1, true);
                        ui::PostMessage(g, ui::WM_COMMAND, kGroupDelete, 0);
                        return true;
                    },
                    [&] {
                        if (!FindTopLevel(u"グループチェック")) return false;
                        asked = true;
                        return true;
                    },
                    Ticks(5), [&] { return Screenshot("favorites_gui_group_check.png"); },
                    [&] {
                        ui::UserClick(ui::GetDlgItem(FindTopLevel(u"グループチェック"), kGroupMoveToDefault));
                        return true;
                    },
                    [&] {
                        const ui::WindowHandle g = FindTopLevel(u"グループ編集");
                        if (!g) return false;
                        ui::UserClick(ui::GetDlgItem(g, ui::IDCANCEL));
                        return true;
                    }});
    check.Start();
    ui::UserClick(ui::GetDlgItem(fav, kFavoriteGroupEdit));
    PumpFor(w, std::chrono::milliseconds(300));
    EXPECT_TRUE(asked);
    EXPECT_EQ(Cell(list, 0, 3), "デフォルト");

    // "削除(&D)" on the ticked favourite.
    ui::UserListViewCheck(list, 0, true);
    ui::UserClick(ui::GetDlgItem(fav, kFavoriteDelete));
    PumpFor(w, std::chrono::milliseconds(300));
    EXPECT_EQ(ListRowCount(list), 0);

    // 40302: the history lists both texts, sorted by "回数"; the other one is deleted, this one opened.
    // The history as two earlier readings left it: this text read twice, the other one once.
    {
        databases::HistoryStore store;
        databases::CreateHistoryStore(store);
        const std::u16string db(settings::Text(s.app->historyDbPath));
        ASSERT_EQ(databases::OpenHistoryDatabase(store, 0, db), 0);
        for (const char* name : {"yuki.txt", "other.txt"}) {
            databases::HistoryEntry e;
            e.key = e.openPath = platform::Utf8ToUtf16((dir.path() / name).string());
            e.title = platform::Utf8ToUtf16(name);
            e.openTime = platform::GetLocalTime();
            e.settings = s.app->windowSettings;
            ASSERT_EQ(databases::InsertHistoryEntry(store, 0, e), 0);
            if (std::string(name) == "yuki.txt") {
                ASSERT_EQ(databases::UpdateHistoryEntry(store, 0, e, 1), 0);
            }
        }
        databases::CloseHistoryDatabase(store);
        databases::DestroyHistoryStore(store);
    }
    int rows = -1;
    std::string firstAfterSort;
    Script history({[&] {
                        const ui::WindowHandle h = FindTopLevel(u"アクセス履歴");
                        if (!h) return false;
                        const ui::WindowHandle l = ui::GetDlgItem(h, kHistoryList);
                        rows = ListRowCount(l);
                        ui::UserListViewColumnClick(l, 3);
                        firstAfterSort = Cell(l, 0, 3);
                        return true;
                    },
                    Ticks(5), [&] { return Screenshot("favorites_gui_history.png"); },
                    [&] {
                        const ui::WindowHandle h = FindTopLevel(u"アクセス履歴");
                        const ui::WindowHandle l = ui::GetDlgItem(h, kHistoryList);
                        for (int r = 0; r < ListRowCount(l); ++r)
                            if (Cell(l, r, 6).find("other.txt") != std::string::npos) ui::UserListViewCheck(l, r, true);
                        ui::UserClick(ui::GetDlgItem(h, kHistoryDelete));
                        rows = ListRowCount(l);
                        ui::UserListViewClick(l, 0, true);
                        return true;
                    },
                    [&] {
                        // Whatever happened above, the dialog does not stay up.
                        if (const ui::WindowHandle h = FindTopLevel(u"アクセス履歴"))
                            ui::UserClick(ui::GetDlgItem(h, ui::IDCANCEL));
                        return true;
                    }});
    history.Start();
    ui::PostMessage(w, ui::WM_COMMAND, 40302, 0);
    PumpFor(w, std::chrono::milliseconds(3000));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(firstAfterSort, "2");
    EXPECT_FALSE(FindTopLevel(u"アクセス履歴"));
    EXPECT_EQ(fs::path(platform::Utf16ToUtf8(settings::Text(s.app->documentPath))).filename(), "yuki.txt");

    ui::SendMessage(w, ui::WM_CLOSE, 0, 0);
    EXPECT_FALSE(ui::IsWindow(w));
    viewer::DiscardMainWindowState();
    platform::SetMessageBoxBackend({});
}

// With SingleWindow off a favourite opens in a viewer of its own: the text read 8 pages on is registered
// and the window closed; the next session shows the other text, and "開く(&O)" on the ticked favourite
// starts a second viewer process on it, at the page where reading stopped (its close stores the place
// it showed), while this window keeps its text.
TEST(FavoritesGuiTest, OpensAFavouriteInASecondViewerAtItsPage) {
    if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
    testviewer::ProgramFolder dir;
    WriteProgramFolder(dir, false);
    const std::u16string yuki = platform::Utf8ToUtf16((dir.path() / "yuki.txt").string());
    dir.UseCommandLine({(dir.path() / "yuki.txt").string()});
    viewer::ModelessSlots slots{};
    ui::WindowHandle w = viewer::StartViewerWindow(slots);
    ASSERT_NE(w, 0u);
    PumpFor(w, std::chrono::milliseconds(2000));
    ShowBeside(w, viewer::CurrentMainWindow()->favorites->dialog);
    Register(w, viewer::CurrentMainWindow()->favorites->dialog);
    PageOn(w, 8);
    const int32_t top = pageview::StoredPosition(viewer::CurrentMainWindow()->view.topPosition);
    ASSERT_GT(top, 0);
    ui::SendMessage(w, ui::WM_CLOSE, 0, 0);
    ASSERT_FALSE(ui::IsWindow(w));
    viewer::DiscardMainWindowState();
    ASSERT_EQ(testviewer::StoredReadingPosition(yuki), top);

    dir.UseCommandLine({(dir.path() / "other.txt").string()});
    w = viewer::StartViewerWindow(slots);
    ASSERT_NE(w, 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    PumpFor(w, std::chrono::milliseconds(2000));
    const ui::WindowHandle fav = s.favorites->dialog;
    ShowBeside(w, fav);
    const ui::WindowHandle list = ui::GetDlgItem(fav, kFavoriteList);
    ASSERT_EQ(ListRowCount(list), 1);
    EXPECT_EQ(Cell(list, 0, 0), "雪の物語");
    EXPECT_NE(Cell(list, 0, 1), "0%");
    ui::UserListViewCheck(list, 0, true);
    ui::UserClick(ui::GetDlgItem(fav, kFavoriteOpen));

    // The second viewer registers with the favourite's text.
    ui::WindowHandle second = 0;
    for (int wait = 0; wait < 300 && !second; ++wait) {
        PumpFor(w, std::chrono::milliseconds(100));
        settings::RegistryAccess reg(*s.app, false, 1, 2);
        if (!reg.Ok()) continue;
        for (const settings::InstanceSlot& slot : reg.Map().slots)
            if (slot.window != 0 && slot.window != w && platform::IsWindowAlive(slot.window) &&
                settings::Text(slot.path) == yuki)
                second = slot.window;
    }
    ASSERT_NE(second, 0u);
    EXPECT_NE(ui::HandleProcess(second), ui::HandleProcess(w));
    PumpFor(w, std::chrono::milliseconds(4000)); // its pages laid out and painted
    // Its favourites window (shown by the shared flag) goes, so that the picture shows its page.
    ASSERT_TRUE(platform::PostMessageToWindow(second, ui::WM_COMMAND, 40448, 0));
    PumpFor(w, std::chrono::milliseconds(1500));
    ASSERT_TRUE(Screenshot("favorites_gui_second_viewer.png"));
    EXPECT_FALSE(databases::IsListRowChecked(list, 0));
    EXPECT_EQ(fs::path(platform::Utf16ToUtf8(settings::Text(s.app->documentPath))).filename(), "other.txt");

    ASSERT_TRUE(platform::SendNotifyMessageToWindow(second, ui::WM_CLOSE, 0, 0));
    for (int wait = 0; wait < 300 && platform::IsWindowAlive(second); ++wait)
        PumpFor(w, std::chrono::milliseconds(100));
    ASSERT_FALSE(platform::IsWindowAlive(second));
    EXPECT_EQ(testviewer::StoredReadingPosition(yuki), top);

    ui::SendMessage(w, ui::WM_CLOSE, 0, 0);
    viewer::DiscardMainWindowState();
    platform::SetMessageBoxBackend({});
}

} // namespace
