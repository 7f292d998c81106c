// The favourites window and the access-history dialog on a display under a window manager, by a person's
// pointer and keys: the menu's お気に入り shows the favourites window beside the viewer; the shown text is
// registered, listed with its percentage, which follows a page turn; the group editor adds and renames a
// group, and deleting it with a favourite in it asks "グループチェック"; the favourite goes with "削除(&D)";
// アクセス履歴 lists the history, sorts by "回数", deletes one entry and opens another. Screenshots go to
// REKTA_TEST_BIN/favorites_gui_*.png.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "../support/desktop_input.h"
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
#include "platform/ui/gtk_internal.h"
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
using test_support::ClickControl;
using test_support::TypeInto;
using testviewer::Cell;
using testviewer::Placed;
using testviewer::Script;
using testviewer::Ticks;

// The program folder of a test: the INI file, a long text "yuki.txt", a short "other.txt" and the
// program beside them (so that a started viewer reads the same files); every box answered OK.
void WriteProgramFolder(const testviewer::ProgramFolder& dir, bool singleWindow) {
    dir.WriteFile(
        "RektaViewer.ini",
        testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\nWindowSizeX=640\r\nWindowSizeY=560\r\n"
                              "RulerTop=0\r\nRulerLeft=0\r\n[Page]\r\nPageSizeSel=7\r\nPageWay=0\r\n"
                              "PageSizeX=12.0\r\nPageSizeY=9.0\r\n[OtherSetting]\r\nSingleWindow=" +
                              std::string(singleWindow ? "1" : "0") + "\r\n"));
    std::string text = "\xEF\xBB\xBF"
                       "雪の物語\r\n水木遥\r\n";
    for (int i = 0; i < 300; ++i)
        text += "第" + std::to_string(i) + "段　雪は静かに駅の屋根へ降りつもった。\r\n";
    dir.WriteFile("yuki.txt", text);
    dir.WriteFile("other.txt", "\xEF\xBB\xBF"
                               "別の話\r\n短い本文。\r\n");
    fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", dir.path() / "RektaViewer");
    platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
}

// Shows the favourites window (表示 > お気に入り, unless the shared flag already shows it) and drags it
// beside the viewer.
void ShowBeside(ui::WindowHandle w, ui::WindowHandle fav) {
    if (!ui::IsWindowVisible(fav)) {
        EXPECT_TRUE(testviewer::ChooseFromMenu(w, {"表示(&V)", "お気に入り(&V)…"}));
    }
    PumpFor(w, std::chrono::milliseconds(800));
    ui::Rect main{};
    ui::GetWindowRect(w, &main);
    testviewer::DragWindowTo(fav, main.right + 4, main.top, w);
}

// Types the title and author and clicks "登録(&R)".
void Register(ui::WindowHandle w, ui::WindowHandle fav) {
    EXPECT_TRUE(TypeInto(fav, kFavoriteTitleEdit, "雪の物語"));
    EXPECT_TRUE(TypeInto(fav, kFavoriteAuthorEdit, "水木遥"));
    PumpFor(w, std::chrono::milliseconds(300));
    EXPECT_TRUE(ClickControl(fav, kFavoriteRegister));
    PumpFor(w, std::chrono::milliseconds(800));
}

// The viewer given the keyboard, then Page Down pressed `pages` times.
void PageOn(ui::WindowHandle w, int pages) {
    EXPECT_TRUE(testviewer::ClickMenuBarEnd(w));
    test_support::Xdo("key --delay 150 --repeat " + std::to_string(pages) + " Next");
    PumpFor(w, std::chrono::milliseconds(1500));
}

// A viewer on "yuki.txt" in a program folder of its own, under openbox.
class FavoritesGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
        if (!wm.Start()) GTEST_SKIP() << "no xdotool or openbox (scripts/deps.sh installs them)";
    }
    // Starts the viewer and lets it show its first pages.
    ui::WindowHandle Open(bool singleWindow) {
        WriteProgramFolder(dir, singleWindow);
        dir.UseCommandLine({(dir.path() / "yuki.txt").string()});
        w = viewer::StartViewerWindow(slots);
        if (w) PumpFor(w, std::chrono::milliseconds(2000));
        return w;
    }
    // A history entry of the text as earlier readings left it (read `times` times, last at `when`).
    void AddHistory(const std::string& name, std::u16string title, platform::SystemTime when, int times) {
        viewer::MainWindowState& s = *viewer::CurrentMainWindow();
        databases::HistoryStore store;
        databases::CreateHistoryStore(store);
        ASSERT_EQ(
            databases::OpenHistoryDatabase(store, 0, std::u16string(settings::Text(s.app->historyDbPath))),
            0);
        databases::HistoryEntry e;
        e.key = e.openPath = platform::Utf8ToUtf16((dir.path() / name).string());
        e.title = std::move(title);
        e.openTime = when;
        e.settings = s.app->windowSettings;
        ASSERT_EQ(databases::InsertHistoryEntry(store, 0, e), 0);
        for (int i = 1; i < times; ++i)
            ASSERT_EQ(databases::UpdateHistoryEntry(store, 0, e, 1), 0);
        databases::CloseHistoryDatabase(store);
        databases::DestroyHistoryStore(store);
    }
    test_support::WindowManager wm;
    testviewer::ProgramFolder dir;
    viewer::ModelessSlots slots{};
    ui::WindowHandle w = 0;
};

TEST_F(FavoritesGuiTest, RegisterFollowGroupsDeleteAndHistory) {
    ASSERT_NE(Open(true), 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    ASSERT_TRUE(s.favorites);
    const ui::WindowHandle fav = s.favorites->dialog;
    ASSERT_EQ(slots[3], fav);
    ASSERT_FALSE(ui::IsWindowVisible(fav));

    // お気に入り shows the window, with the shown text's address; it is dragged beside the viewer.
    ShowBeside(w, fav);
    ASSERT_TRUE(ui::IsWindowVisible(fav));
    EXPECT_EQ(ui::GetDlgItemText(fav, kFavoriteUrlEdit),
              platform::Utf8ToUtf16((dir.path() / "yuki.txt").string()));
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
    groups.steps = {Placed(u"グループ編集"),
                    [&] { return TypeInto(FindTopLevel(u"グループ編集"), kGroupNameEdit, "れんさい"); },
                    Ticks(2), [&] { return ClickControl(FindTopLevel(u"グループ編集"), kGroupRegister); },
                    Ticks(3)};
    for (auto& step : test_support::RenameInPlace(groupList, 1, "serial", editorOpened))
        groups.steps.push_back(std::move(step));
    groups.steps.insert(groups.steps.end(),
                        {[&] {
                             renamed = Cell(groupList(), 1, 0);
                             return true;
                         },
                         Ticks(2), [&] { return Screenshot("favorites_gui_groups.png"); },
                         [&] { return ClickControl(FindTopLevel(u"グループ編集"), ui::IDCANCEL); }});
    groups.Start();
    ASSERT_TRUE(ClickControl(fav, kFavoriteGroupEdit));
    PumpFor(w, std::chrono::milliseconds(1000));
    EXPECT_TRUE(groups.Done());
    EXPECT_TRUE(editorOpened) << "the slow second click opened the label's editor";
    EXPECT_EQ(renamed, "serial");
    EXPECT_EQ(ui::SendDlgItemMessage(fav, kFavoriteRegisterGroup, ui::CB_GETCOUNT, 0, 0), 2);
    EXPECT_TRUE(testviewer::ChooseComboEntry(fav, kFavoriteRegisterGroup, 1, w));
    EXPECT_TRUE(ClickControl(fav, kFavoriteRegister));
    PumpFor(w, std::chrono::milliseconds(800));
    EXPECT_EQ(Cell(list, 0, 3), "serial");
    Script check({Placed(u"グループ編集"), testviewer::TickListRowStep(groupList, 1),
                  Ticks(2), [&] { return ClickControl(FindTopLevel(u"グループ編集"), kGroupDelete); },
                  [&] {
                      if (!FindTopLevel(u"グループチェック")) return false;
                      asked = true;
                      return true;
                  },
                  Ticks(5), [&] { return Screenshot("favorites_gui_group_check.png"); },
                  [&] { return ClickControl(FindTopLevel(u"グループチェック"), kGroupMoveToDefault); },
                  [&] {
                      const ui::WindowHandle g = FindTopLevel(u"グループ編集");
                      return g && !FindTopLevel(u"グループチェック") && ClickControl(g, ui::IDCANCEL);
                  }});
    check.Start();
    ASSERT_TRUE(ClickControl(fav, kFavoriteGroupEdit));
    PumpFor(w, std::chrono::milliseconds(1000));
    EXPECT_TRUE(asked);
    EXPECT_EQ(Cell(list, 0, 3), "デフォルト");

    // "削除(&D)" on the ticked favourite.
    EXPECT_TRUE(testviewer::TickListRow(list, 0, w));
    EXPECT_TRUE(ClickControl(fav, kFavoriteDelete));
    PumpFor(w, std::chrono::milliseconds(600));
    EXPECT_EQ(ListRowCount(list), 0);

    // アクセス履歴: the history lists both texts, sorted by "回数"; the other one is deleted, this one
    // opened. The history as two earlier readings left it: this text read twice, the other one once.
    AddHistory("yuki.txt", u"yuki.txt", platform::GetLocalTime(), 2);
    AddHistory("other.txt", u"other.txt", platform::GetLocalTime(), 1);
    int rows = -1;
    std::string firstAfterSort;
    const auto historyList = [] { return ui::GetDlgItem(FindTopLevel(u"アクセス履歴"), kHistoryList); };
    Script history({Placed(u"アクセス履歴"),
                    [&] {
                        rows = ListRowCount(historyList());
                        return test_support::ClickListHeader(historyList(), 3);
                    },
                    Ticks(3),
                    [&] {
                        firstAfterSort = Cell(historyList(), 0, 3);
                        return true;
                    },
                    Ticks(2), [&] { return Screenshot("favorites_gui_history.png"); },
                    [&, tick = std::function<bool()>()]() mutable {
                        const ui::WindowHandle l = historyList();
                        for (int r = 0; r < ListRowCount(l) && !tick; ++r)
                            if (Cell(l, r, 6).find("other.txt") != std::string::npos)
                                tick = testviewer::TickListRowStep(historyList, r);
                        return tick && tick();
                    },
                    Ticks(2), [&] { return ClickControl(FindTopLevel(u"アクセス履歴"), kHistoryDelete); },
                    Ticks(3),
                    [&] {
                        rows = ListRowCount(historyList());
                        return test_support::DoubleClickListRow(historyList(), 0);
                    },
                    Ticks(6),
                    [&] {
                        // Whatever happened above, the dialog does not stay up.
                        if (const ui::WindowHandle h = FindTopLevel(u"アクセス履歴"))
                            ClickControl(h, ui::IDCANCEL);
                        return true;
                    }});
    history.Start();
    ASSERT_TRUE(testviewer::ChooseFromMenu(w, {"ファイル(&F)", "アクセス履歴(&A)…"}));
    PumpFor(w, std::chrono::milliseconds(3000));
    for (int wait = 0; wait < 40 && !history.Done(); ++wait)
        PumpFor(w, std::chrono::milliseconds(100));
    EXPECT_TRUE(history.Done());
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
TEST_F(FavoritesGuiTest, OpensAFavouriteInASecondViewerAtItsPage) {
    const std::u16string yuki = platform::Utf8ToUtf16((dir.path() / "yuki.txt").string());
    ASSERT_NE(Open(false), 0u);
    ShowBeside(w, viewer::CurrentMainWindow()->favorites->dialog);
    Register(w, viewer::CurrentMainWindow()->favorites->dialog);
    PageOn(w, 8);
    const int32_t top = pageview::StoredPosition(viewer::CurrentMainWindow()->view.topPosition);
    ASSERT_GT(top, 0);
    ASSERT_TRUE(testviewer::ChooseFromMenu(w, {"ファイル(&F)", "閉じる(&C)"}));
    for (int wait = 0; wait < 30 && ui::IsWindow(w); ++wait)
        PumpFor(w, std::chrono::milliseconds(100));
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
    EXPECT_TRUE(testviewer::TickListRow(list, 0, w));
    EXPECT_TRUE(ClickControl(fav, kFavoriteOpen));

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

// The screen's pixels of a rectangle whose three channels are all below 160 (the text's ink with its
// antialiased edges, not the grid's light grey): the leftmost and rightmost such column, or {-1, -1}.
std::pair<int, int> InkColumns(GdkRectangle r) {
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.x, r.y, r.width, r.height);
    if (!shot) return {-1, -1};
    const int n = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* px = gdk_pixbuf_get_pixels(shot);
    int left = -1, right = -1;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const guchar* p = px + y * stride + x * n;
            if (p[0] < 160 && p[1] < 160 && p[2] < 160) {
                if (left < 0 || x < left) left = x;
                right = std::max(right, x);
            }
        }
    g_object_unref(shot);
    return {left, right};
}

// アクセス履歴 shows each entry's date and time whole: the ink drawn in the cells of "日付" and "時刻" is as
// wide as the ink of their texts laid out in the list's font, so no digit is cut off at the column's end.
TEST_F(FavoritesGuiTest, TheHistoryShowsItsDateAndTimeWhole) {
    ASSERT_NE(Open(true), 0u);
    AddHistory("other.txt", u"別の話", {2026, 12, 5, 25, 23, 48, 58, 0}, 1);
    struct Shown {
        std::string text;
        int drawn = -1, laidOut = 0;
    };
    std::vector<Shown> shown;
    const auto historyList = [] { return ui::GetDlgItem(FindTopLevel(u"アクセス履歴"), kHistoryList); };
    Script history(
        {Placed(u"アクセス履歴"), Ticks(2),
         [&] {
             const ui::WindowHandle list = historyList();
             ui::gtk::GtkWin* g = ui::gtk::Of(list);
             if (!g || !g->inner || !GTK_IS_TREE_VIEW(g->inner)) return false;
             GtkTreeView* view = GTK_TREE_VIEW(g->inner);
             int row = -1;
             for (int r = 0; r < ListRowCount(list); ++r)
                 if (Cell(list, r, 0) == "別の話") row = r;
             if (row < 0) return false;
             for (int column : {1, 2}) {
                 Shown one;
                 one.text = Cell(list, row, column);
                 GtkTreeViewColumn* c =
                     gtk_tree_view_get_column(view, test_support::ShownColumnOf(list, column));
                 GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
                 GdkRectangle cell{};
                 gtk_tree_view_get_background_area(view, path, c, &cell);
                 gtk_tree_path_free(path);
                 gint wx = 0, wy = 0, tx = 0, ty = 0, ox = 0, oy = 0;
                 gtk_tree_view_convert_bin_window_to_widget_coords(view, cell.x, cell.y, &wx, &wy);
                 GtkWidget* top = gtk_widget_get_toplevel(g->inner);
                 gtk_widget_translate_coordinates(g->inner, top, wx, wy, &tx, &ty);
                 gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
                 const auto [left, right] = InkColumns({ox + tx, oy + ty, cell.width, cell.height});
                 if (left >= 0) one.drawn = right - left + 1;
                 PangoLayout* layout = gtk_widget_create_pango_layout(g->inner, one.text.c_str());
                 PangoRectangle ink{}, logical{};
                 pango_layout_get_pixel_extents(layout, &ink, &logical);
                 g_object_unref(layout);
                 one.laidOut = ink.width;
                 shown.push_back(one);
             }
             return true;
         },
         [&] { return Screenshot("favorites_gui_history_columns.png"); },
         [&] { return ClickControl(FindTopLevel(u"アクセス履歴"), ui::IDCANCEL); }});
    history.Start();
    ASSERT_TRUE(testviewer::ChooseFromMenu(w, {"ファイル(&F)", "アクセス履歴(&A)…"}));
    PumpFor(w, std::chrono::milliseconds(2000));
    for (int wait = 0; wait < 60 && !history.Done(); ++wait)
        PumpFor(w, std::chrono::milliseconds(100));
    EXPECT_TRUE(history.Done());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "2026/12/25");
    EXPECT_EQ(shown[1].text, "23:48:58");
    for (const Shown& one : shown) {
        SCOPED_TRACE(one.text + ": drawn " + std::to_string(one.drawn) + ", laid out " +
                     std::to_string(one.laidOut));
        EXPECT_GT(one.laidOut, 20);
        // The faintest antialiased edge may stay under the threshold: a pixel at most.
        EXPECT_GE(one.drawn, one.laidOut - 1) << "the text is cut at the column's end";
        EXPECT_LE(one.drawn, one.laidOut + 1);
    }
    EXPECT_FALSE(FindTopLevel(u"アクセス履歴"));
    ui::SendMessage(w, ui::WM_CLOSE, 0, 0);
    viewer::DiscardMainWindowState();
    platform::SetMessageBoxBackend({});
}

} // namespace
