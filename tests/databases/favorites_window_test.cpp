/*
 * Drives the favourites window and its group editor through simulated clicks, edits and
 * selections, and checks the result in three places: the list on screen, the manager's fields and
 * the rows in the database. A test usually opens the window, puts favourites straight into the
 * database, sends the refresh message so that the list shows them, and then acts. Messages to the
 * main window and message boxes are recorded and pile up, so tests clear them before a step whose
 * own output matters. The group tests add modal dialogs, where a callback plays the user.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "databases/favorite_group_dialogs.h"
#include "databases/favorites_window.h"
#include "databases/tool_window_support.h"
#include "tool_window_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "resources/favorite_dialogs.h"
#include "resources/viewer_resources.h"
#include "settings/dialog_window.h"

namespace {

namespace ui = platform::ui;
using namespace databases;
using namespace resources;
using favorites_test::FavoritesWindowFixture;

// Open has to run before List, Links or any click, since they look controls up in d_, which it
// fills from the manager. A failed assertion inside Open leaves only Open, not the test that
// called it.
class FavoritesWindowTest : public FavoritesWindowFixture {
protected:
    void Open() {
        ASSERT_TRUE(ShowFavoritesWindow(m_, main_, 1.0, 1.0, &slot_));
        d_ = m_.dialog;
        ASSERT_EQ(slot_, d_);
    }
    ui::WindowHandle List() const { return ui::GetDlgItem(d_, kFavoriteList); }
    ui::WindowHandle Links() const { return ui::GetDlgItem(d_, kFavoriteLinkList); }
};

TEST_F(FavoritesWindowTest, RegisteringTwiceUpdatesTheRowAndAsksForTheLinks) {
    Open();
    Shown(u"/w/a.txt");
    ui::SetDlgItemText(d_, kFavoriteTitleEdit, u"最初の題");
    ui::SetDlgItemText(d_, kFavoriteAuthorEdit, u"著者");
    Click(kFavoriteRegister);
    // A first registration starts all three counters at 1 and stores the reading position of the
    // shown document along with the texts.
    EXPECT_EQ(Query("SELECT path, groupId, openPath, title, author, keyCount, referCount, updateCount, buffSize, "
                    "buffPositionA, buffPositionB FROM favoriteTable"),
              (std::vector<std::string>{"/w/a.txt|1|/w/a.txt|最初の題|著者|1|1|1|" +
                                        std::to_string(m_.buffSize) + "|10|20"}));
    EXPECT_TRUE(m_.isFavorite);
    EXPECT_EQ(Column(List(), 0), (std::vector<std::string>{"最初の題"}));
    EXPECT_EQ(m_.favoriteRow, 0);
    EXPECT_TRUE(Sent(kRefreshFavoriteLinksMessage));

    // The first registration already sent the links message; without clearing, the check below
    // would pass even if the second one sent nothing.
    Received().clear();
    ui::SetDlgItemText(d_, kFavoriteTitleEdit, u"直した題");
    Click(kFavoriteRegister);
    // The second registration finds the row by its path and raises updateCount alone, from 1 to 2,
    // while keyCount and referCount stay at 1. The manager's generation follows updateCount.
    EXPECT_EQ(Query("SELECT title, updateCount, keyCount, referCount FROM favoriteTable"),
              (std::vector<std::string>{"直した題|2|1|1"}));
    EXPECT_EQ(m_.generation, 2);
    EXPECT_TRUE(Sent(kRefreshFavoriteLinksMessage));
}

TEST_F(FavoritesWindowTest, RegisterRefusesWhatCannotBeRegistered) {
    Open();
    // Each case lacks just one thing, so the box that appears tells which check refused: no path,
    // a clipboard document, or no title.
    struct Case {
        const char16_t* path;
        const char16_t* title;
        const char* box;
    } cases[] = {{u"", u"題", "URLがありません"},
                 {u"*Clipboard1", u"題", "クリップボードは登録できません"},
                 {u"/w/a.txt", u"", "タイトルを指定してください"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        // Boxes() returns everything recorded so far, and the comparison below expects the text of
        // this case alone.
        platform::ClearRecordedMessageBoxes();
        Shown(c.path);
        ui::SetDlgItemText(d_, kFavoriteTitleEdit, c.title);
        Click(kFavoriteRegister);
        EXPECT_EQ(Boxes(), std::string(c.box) + "\n");
    }
    EXPECT_EQ(Query("SELECT count(*) FROM favoriteTable"), (std::vector<std::string>{"0"}));
}

// A write the file refuses is reported and never taken for a registration.
TEST_F(FavoritesWindowTest, FailedWriteIsNoRegistration) {
    Open();
    // json() raises an error on malformed text only when it is evaluated, so the insert prepares
    // normally and fails at the step. As the trigger runs before the insert, no row is written.
    Exec("CREATE TRIGGER broken BEFORE INSERT ON favoriteTable BEGIN SELECT json('x{'); END");
    Shown(u"/w/a.txt");
    ui::SetDlgItemText(d_, kFavoriteTitleEdit, u"題");
    Click(kFavoriteRegister);
    EXPECT_NE(Boxes().find("SQLite3 step error Place=11253"), std::string::npos) << Boxes();
    EXPECT_FALSE(m_.isFavorite);
    EXPECT_FALSE(Sent(kRefreshFavoriteLinksMessage));
    EXPECT_EQ(ListRowCount(List()), 0);
}

// The document shown is /w/a.txt, but the row clicked belongs to another favourite. Registering
// while browsing must change that row's title and leave its updateCount at 3, where registering
// the shown document again would have raised it.
TEST_F(FavoritesWindowTest, BrowsedFavoriteIsUpdatedWithoutANewGeneration) {
    Open();
    AddFavorite("/w/other.txt", 1, 3, "他の本");
    ui::SendMessage(d_, kRefreshFavoriteListMessage, 0, 0);
    Shown(u"/w/a.txt");
    ASSERT_EQ(ListRowCount(List()), 1);
    ui::UserListViewClick(List(), 0, false);
    // A single click takes effect when the click timer fires; the test delivers the timer message
    // itself instead of waiting.
    ui::SendMessage(d_, ui::WM_TIMER, kFavoriteClickTimer, 0);
    ASSERT_TRUE(m_.browsing);
    EXPECT_EQ(ui::GetDlgItemText(d_, kFavoriteTitleEdit), u"他の本");
    Received().clear();
    ui::SetDlgItemText(d_, kFavoriteTitleEdit, u"他の本・改");
    Click(kFavoriteRegister);
    EXPECT_EQ(Query("SELECT title, updateCount FROM favoriteTable"), (std::vector<std::string>{"他の本・改|3"}));
    EXPECT_FALSE(Sent(kRefreshFavoriteLinksMessage));
}

TEST_F(FavoritesWindowTest, ListShowsPercentGroupAndDisplayGroupFilter) {
    Open();
    Exec("INSERT INTO groupTable VALUES (2, '連載')");
    AddFavorite("/w/a.txt", 1, 1, "読了", 1, 1);
    AddFavorite("/w/b.txt", 7, 1, "迷子"); // a group that does not exist
    // The percentage is buffPositionB out of buffSize, and -1 stands for the end: /w/a.txt gives
    // 100%, /w/b.txt 50 / 200 = 25%. buffPositionA plays no part, as 5 / 200 would give 2%.
    Exec("UPDATE favoriteTable SET buffPositionB = -1 WHERE path = '/w/a.txt'");
    Exec("UPDATE favoriteTable SET buffSize = 200, buffPositionA = 5, buffPositionB = 50 WHERE path = '/w/b.txt'");
    ui::SendMessage(d_, kReloadFavoriteGroupsMessage, 0, 0);
    ui::SendMessage(d_, kRefreshFavoriteListMessage, 0, 0);
    EXPECT_EQ(Column(List(), 1), (std::vector<std::string>{"100%", "25%"}));
    // Group 7 has no row in groupTable, so its favourite is shown under the default group's name
    // instead of a blank.
    EXPECT_EQ(Column(List(), 3), (std::vector<std::string>{"デフォルト", "デフォルト"}));

    // The first click on "既読" puts 100% first (descending), the second the other way.
    ui::UserListViewColumnClick(List(), 1);
    EXPECT_EQ(Column(List(), 1), (std::vector<std::string>{"100%", "25%"}));
    ui::UserListViewColumnClick(List(), 1);
    EXPECT_EQ(Column(List(), 1), (std::vector<std::string>{"25%", "100%"}));

    // A display group without the current favourite: no row, no links.
    Shown(u"/w/a.txt");
    // The same group sits at position 2 in this box and at position 1 in the registration box
    // below, so a position in one must not be used in the other.
    ui::UserSelect(ui::GetDlgItem(d_, kFavoriteDisplayGroup), 2); // 連載
    EXPECT_EQ(m_.displayGroupId, 2);
    EXPECT_EQ(ListRowCount(List()), 0);
    // With its row filtered out, the current favourite has no place in the list, and favoriteRow
    // says so with -1.
    EXPECT_EQ(m_.favoriteRow, -1);
    EXPECT_EQ(ListRowCount(Links()), 0);
    EXPECT_TRUE(Sent(kSaveFavoriteGroupStateMessage));

    // A choice in the registration box is the group the next registration goes to.
    Received().clear();
    ui::UserSelect(ui::GetDlgItem(d_, kFavoriteRegisterGroup), 1); // 連載
    EXPECT_EQ(m_.registerGroupId, 2);
    // The two choices are independent: picking a registration group leaves the display filter as
    // it was, but either one asks for the group state to be saved.
    EXPECT_EQ(m_.displayGroupId, 2);
    EXPECT_TRUE(Sent(kSaveFavoriteGroupStateMessage));
}

TEST_F(FavoritesWindowTest, DeleteAndOpenNeedATick) {
    Open();
    AddFavorite("/w/a.txt", 1);
    AddLink("https://e.com/1", "/w/a.txt", 1, 1, 0, 0);
    ui::SendMessage(d_, kRefreshFavoriteListMessage, 0, 0);
    // Nothing is ticked yet, so both buttons only report and the favourite is still there for the
    // second half of the test.
    Click(kFavoriteDelete);
    Click(kFavoriteOpen);
    EXPECT_EQ(Boxes(), "削除対象がチェックされていません\n開く対象が選択されていません\n");
    ui::UserListViewCheck(List(), 0, true);
    Click(kFavoriteDelete);
    EXPECT_EQ(Query("SELECT count(*) FROM favoriteTable"), (std::vector<std::string>{"0"}));
    // The link belongs to the deleted favourite and has to go with it, or it would remain without
    // an owner.
    EXPECT_EQ(Query("SELECT count(*) FROM favoriteSubTable"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(ListRowCount(List()), 0);
}

TEST_F(FavoritesWindowTest, OpeningHereOrInANewViewer) {
    // Only this favourite has a real file behind it; /w/gone.txt is never created, which is what
    // the second double click needs.
    const auto file = base_ / "本.txt";
    { std::ofstream(file) << "text"; }
    const std::string path = file.string();
    Open();
    AddFavorite(path, 1, 1, "本");
    AddFavorite("/w/gone.txt", 1, 1, "消えた本");
    ui::SendMessage(d_, kRefreshFavoriteListMessage, 0, 0);
    ASSERT_EQ(ListRowCount(List()), 2);
    // Single-window mode: a double click asks the main window to open it here.
    ui::UserListViewClick(List(), 0, true);
    // The window does not open the document itself: it leaves the path in requestPath and sends a
    // message to the main window.
    EXPECT_TRUE(Sent(kOpenFavoriteMessage));
    EXPECT_EQ(platform::Utf16ToUtf8(m_.requestPath), path);
    // A file that is gone is reported with its title.
    ui::UserListViewClick(List(), 1, true);
    EXPECT_EQ(Boxes(), "消えた本はファイルが存在しません。移動されたか削除された可能性があります\n");
    // Without it, and a document shown, a new viewer takes it and the tick goes.
    m_.singleWindow = false;
    Shown(u"/w/shown.txt");
    // Drops the open message of the double click above, so the last check speaks for the button
    // alone.
    Received().clear();
    ui::UserListViewCheck(List(), 0, true);
    Click(kFavoriteOpen);
    // An assertion that stops the test, since the next line reads started_[0].
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(platform::Utf16ToUtf8(started_[0].document), path);
    EXPECT_FALSE(IsListRowChecked(List(), 0));
    EXPECT_FALSE(Sent(kOpenFavoriteMessage));
}

TEST_F(FavoritesWindowTest, PercentFollowsThePageChange) {
    Open();
    AddFavorite("/w/a.txt", 1);
    Shown(u"/w/a.txt", -1, 0, 0);
    ui::SendMessage(d_, kRefreshFavoriteListMessage, 0, 0);
    ASSERT_EQ(m_.favoriteRow, 0);
    // The position is changed in the manager only, not in the database, so the new percentage must
    // come from these fields: 400 / 1000 = 40%.
    m_.buffSize = 1000;
    m_.buffPositionA = 100;
    m_.buffPositionB = 400;
    ui::SendMessage(d_, kUpdateFavoritePercentMessage, 0, 0);
    EXPECT_EQ(Column(List(), 1), (std::vector<std::string>{"40%"}));
    m_.buffPositionB = -1;
    ui::SendMessage(d_, kUpdateFavoritePercentMessage, 0, 0);
    EXPECT_EQ(Column(List(), 1), (std::vector<std::string>{"100%"}));
}

// A list order the INI file holds outside the three orders (hand-edited) lists by the first one.
TEST_F(FavoritesWindowTest, StoredOrderOutOfRangeListsByTheFirstOrder) {
    // 3 is the first value past the valid orders 0 to 2, -1 lies just below them, and 1000 is far
    // outside.
    for (int32_t stored : {3, -1, 1000}) {
        SCOPED_TRACE(stored);
        // Set before Open, because the window takes its starting order from the settings.
        app_->favoriteGroups[2] = stored;
        Open();
        AddFavorite("/w/few.txt", 1, 1, "少ない", 1);
        // Added second but opened 5 times against 1, so it leads the list only if the order by
        // count is really applied.
        AddFavorite("/w/many.txt", 1, 1, "多い", 5);
        ui::SendMessage(d_, kRefreshFavoriteListMessage, 0, 0);
        EXPECT_EQ(m_.displayOrder, 0);
        EXPECT_EQ(ui::SendDlgItemMessage(d_, kFavoriteOrder, ui::CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(Column(List(), 0), (std::vector<std::string>{"多い", "少ない"})); // most opened first
        // Empties the table and closes down the manager so that the next value meets a newly
        // opened window and just its own two rows.
        Exec("DELETE FROM favoriteTable");
        DestroyFavoritesManager(m_);
    }
}

// Each order the box offers, with two favourites added on the same day at different times: within the
// day the earlier one comes first oldest first and last newest first; the most opened leads the first.
TEST_F(FavoritesWindowTest, EachOrderSortsByTheTimeWithinADay) {
    Open();
    //          path           group, updates, title, opened, referred, date, time
    AddFavorite("/w/morning.txt", 1, 1, "朝", 1, 1, 20261201, 80000);
    AddFavorite("/w/night.txt", 1, 1, "夜", 1, 1, 20261201, 220000);
    // Its time, 70000, is the earliest of all four but its date is later than two of them. Sorting
    // by time alone would put it in the wrong place, so the date has to be compared first.
    AddFavorite("/w/next.txt", 1, 1, "翌日", 1, 1, 20261202, 70000);
    AddFavorite("/w/often.txt", 1, 1, "人気", 5, 1, 20261203, 120000);
    // The order number is both the position in the box and the value expected in displayOrder. In
    // order 0 the three favourites opened once are tied, and they follow the one opened 5 times
    // from oldest to newest.
    const struct {
        int order;
        const char* name;
        std::vector<std::string> titles;
    } cases[] = {
        {0, "アクセス回数順", {"人気", "朝", "夜", "翌日"}},
        {1, "新しい順", {"人気", "翌日", "夜", "朝"}},
        {2, "古い順", {"朝", "夜", "翌日", "人気"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::UserSelect(ui::GetDlgItem(d_, kFavoriteOrder), c.order);
        EXPECT_EQ(m_.displayOrder, c.order);
        EXPECT_EQ(Column(List(), 0), c.titles);
    }
}

// "戻す" ends browsing: "登録(&R)" takes the default style from it and the focus.
TEST_F(FavoritesWindowTest, BackGivesTheDefaultAndFocusToRegister) {
    Open();
    AddFavorite("/w/other.txt", 1, 3, "他の本");
    ui::SendMessage(d_, kRefreshFavoriteListMessage, 0, 0);
    Shown(u"/w/a.txt");
    ui::UserListViewClick(List(), 0, false);
    ui::SendMessage(d_, ui::WM_TIMER, kFavoriteClickTimer, 0);
    ASSERT_TRUE(m_.browsing);
    const auto isDefault = [&](int32_t id) {
        return (ui::GetWindowLongPtr(ui::GetDlgItem(d_, id), ui::GWL_STYLE) & ui::BS_DEFPUSHBUTTON) != 0;
    };
    // Puts the default style on the back button by hand, so that the checks after the click see it
    // move and not merely stay where it was.
    settings::SetDefaultButtonStyle(ui::GetDlgItem(d_, kFavoriteBack), true);
    settings::SetDefaultButtonStyle(ui::GetDlgItem(d_, kFavoriteRegister), false);
    Click(kFavoriteBack);
    EXPECT_FALSE(m_.browsing);
    EXPECT_TRUE(isDefault(kFavoriteRegister));
    EXPECT_FALSE(isDefault(kFavoriteBack));
    EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(d_, kFavoriteRegister));
}

// The group dialogs, driven as a user would: each modal dialog acts through the driver.
class FavoriteGroupsTest : public FavoritesWindowTest {
protected:
    // Runs dialog 1092 with `act` and dialog 1093 answering `answer` (0: never expected).
    void EditGroups(const std::function<void(ui::WindowHandle)>& act, int32_t answer = 0) {
        // The class name is needed in this call: the method here hides the base class's method of
        // the same name, and a plain call would look only at this one.
        ToolWindowFixture::EditGroups(kFavoriteGroupEdit, kGroupMoveToDefault, act, answer);
    }
};

TEST_F(FavoriteGroupsTest, GroupOneStaysAndRenamingWritesOnlyChanges) {
    Open();
    // The steps run in the order a user would take them. Deleting group 1 and registering an empty
    // name each bring a box; the new group gets number 2 and so appears in row 1. Emptying its
    // label is dropped without a box and the old name stays, and entering the same name again
    // changes nothing.
    EditGroups([&](ui::WindowHandle g) {
        ui::WindowHandle list = ui::GetDlgItem(g, kGroupList);
        ui::UserListViewCheck(list, 0, true);
        ui::UserClick(ui::GetDlgItem(g, kGroupDelete));
        ui::SetDlgItemText(g, kGroupNameEdit, u"");
        ui::UserClick(ui::GetDlgItem(g, kGroupRegister));
        ui::SetDlgItemText(g, kGroupNameEdit, u"連載");
        ui::UserClick(ui::GetDlgItem(g, kGroupRegister));
        ui::UserListViewEditLabel(list, 1, u"");
        ui::UserListViewEditLabel(list, 1, u"連載");
        ui::UserListViewEditLabel(list, 0, u"基本");
    });
    EXPECT_EQ(Boxes(), "識別番号が１番のグループは削除できません\nグループ名を指定してください\n");
    EXPECT_EQ(Query("SELECT * FROM groupTable ORDER BY groupId"), (std::vector<std::string>{"1|基本", "2|連載"}));
}

// Each row of the group editor shows its own group's name and number, and a rename of a row (the first,
// a middle one and the last) is stored under that row's group alone; every group gets a name unlike the
// others'.
TEST_F(FavoriteGroupsTest, EachRowShowsAndRenamesItsOwnGroup) {
    Open();
    Exec("INSERT INTO groupTable VALUES (2, '長編'); INSERT INTO groupTable VALUES (3, '短編'); "
         "INSERT INTO groupTable VALUES (4, '随筆')");
    // A null opened means the initial name is not compared, and a null renamed means the row is
    // left alone. Each row needs at least one of the two, because the expected name is taken from
    // them.
    const struct {
        const char16_t *id, *opened, *renamed;
    } rows[] = {
        {u"1", nullptr, u"全部"}, {u"2", u"長編", nullptr}, {u"3", u"短編", u"掌編"}, {u"4", u"随筆", u"日記"},
    };
    std::vector<std::pair<std::u16string, std::u16string>> shown;
    EditGroups([&](ui::WindowHandle g) {
        ui::WindowHandle list = ui::GetDlgItem(g, kGroupList);
        // The cells are copied before any rename, so they show what the editor loaded; column 1 is
        // the number and column 0 the name.
        for (int r = 0; r < databases::ListRowCount(list); ++r)
            shown.emplace_back(databases::ListCell(list, r, 1), databases::ListCell(list, r, 0));
        // Rows are looked up by group number, so a rename reaches its group wherever the list
        // places it.
        for (const auto& row : rows)
            if (row.renamed) ui::UserListViewEditLabel(list, RowOf(list, row.id), row.renamed);
    });
    // The loop below indexes shown by the positions of rows, so the sizes must match before it
    // starts.
    ASSERT_EQ(shown.size(), std::size(rows));
    std::vector<std::string> stored;
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(platform::Utf16ToUtf8(rows[i].id));
        EXPECT_EQ(shown[i].first, rows[i].id);
        if (rows[i].opened) {
            EXPECT_EQ(shown[i].second, rows[i].opened);
        }
        // The new name wins where there is one, which gives 1|全部, 2|長編, 3|掌編 and 4|日記. Comparing
        // the whole table also shows that no rename spilled into another group.
        const char16_t* name = rows[i].renamed ? rows[i].renamed : rows[i].opened;
        stored.push_back(platform::Utf16ToUtf8(rows[i].id) + "|" + platform::Utf16ToUtf8(name));
    }
    EXPECT_EQ(Query("SELECT * FROM groupTable ORDER BY groupId"), stored);
}

TEST_F(FavoriteGroupsTest, DeletingAGroupWithFavorites) {
    // Moving keeps the favourite and its link and only changes the group from 2 to 1; deleting
    // takes both away. Cancelling calls the whole deletion off, so even the empty group 3, which
    // needs no question, stays.
    struct Case {
        int32_t answer;
        const char* groups;
        const char* favorites;
        int links;
    } cases[] = {
        {kGroupMoveToDefault, "1", "/w/a.txt|1,/w/b.txt|1", 1},
        {kGroupDeleteFavorites, "1", "/w/b.txt|1", 0},
        {ui::IDCANCEL, "1,2,3", "/w/a.txt|2,/w/b.txt|1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Every case starts from nothing: the tables are dropped and the manager is made anew, so
        // that Open has to create them again before the inserts below.
        Exec("DROP TABLE IF EXISTS favoriteTable; DROP TABLE IF EXISTS favoriteSubTable; DROP TABLE IF EXISTS "
             "groupTable");
        DestroyFavoritesManager(m_);
        CreateFavoritesManager(m_);
        Open();
        Exec("INSERT INTO groupTable VALUES (2, '連載'); INSERT INTO groupTable VALUES (3, '空')");
        AddFavorite("/w/a.txt", 2);
        AddFavorite("/w/b.txt", 1);
        AddLink("https://e.com/1", "/w/a.txt", 1, 1, 0, 0);
        // The count of questions runs on across cases, so it is set back to expect exactly one per
        // case.
        asked_ = 0;
        // Groups 3 (empty) and 2 (one favourite) both ticked: 1093 is asked once, for group 2.
        EditGroups(
            [&](ui::WindowHandle g) {
                ui::WindowHandle list = ui::GetDlgItem(g, kGroupList);
                ui::UserListViewCheck(list, RowOf(list, u"3"), true);
                ui::UserListViewCheck(list, RowOf(list, u"2"), true);
                ui::UserClick(ui::GetDlgItem(g, kGroupDelete));
            },
            c.answer);
        EXPECT_EQ(asked_, 1);
        // Both results are joined with commas to match the table of cases; a favourite appears as
        // path|groupId, for example /w/a.txt|1.
        std::string groups, favorites;
        for (const std::string& r : Query("SELECT groupId FROM groupTable ORDER BY groupId"))
            groups += (groups.empty() ? "" : ",") + r;
        for (const std::string& r : Query("SELECT path, groupId FROM favoriteTable ORDER BY path"))
            favorites += (favorites.empty() ? "" : ",") + r;
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(favorites, c.favorites);
        EXPECT_EQ(Query("SELECT count(*) FROM favoriteSubTable"), (std::vector<std::string>{std::to_string(c.links)}));
    }
}

} // namespace
