// The headings and bookmarks dialog: its rows, the row map, renaming, sorting and deleting bookmarks
// (tables of slot states), and the dialog in a viewer window (without a display): filled after the
// layout, jumps, auto close, the delete refusal, its place and the options it reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pageview/page_view.h"
#include "platform/base/strings.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/headings_dialog.h"
#include "support/viewer_fixture.h"
#include "viewer/headings_dialog.h"
#include "viewer/main_window.h"

using namespace viewer;
namespace ui = platform::ui;
using namespace resources;

namespace {

BookmarkSlots Slots(std::initializer_list<std::tuple<int, int32_t, const char16_t*>> used) {
    BookmarkSlots slots{};
    for (auto& s : slots)
        s.position = -1;
    for (const auto& [index, position, name] : used) {
        slots[size_t(index)].position = position;
        std::u16string_view n(name);
        std::copy(n.begin(), n.end(), slots[size_t(index)].name.begin());
    }
    return slots;
}

std::vector<int32_t> Positions(const BookmarkSlots& slots) {
    std::vector<int32_t> out;
    for (const auto& s : slots)
        out.push_back(s.position);
    return out;
}

TEST(HeadingsDialogRows, TextsOfRowsAndPages) {
    const BookmarkSlots slots = Slots({{1, 300, u""}, {4, 100, u""}});
    EXPECT_EQ(BookmarkRowName(slots[1], 1), u"しおり 2");
    EXPECT_EQ(BookmarkRowName(slots[4], 4), u"しおり 5");
    const BookmarkRowMap map = MakeBookmarkRowMap(slots);
    EXPECT_EQ((std::vector<int16_t>(map.begin(), map.end())),
              (std::vector<int16_t>{1, 4, -1, -1, -1, -1, -1, -1, -1, -1}));
    struct Case {
        int32_t page;
        const char16_t* text;
    };
    for (const Case c : {Case{7, u"7"}, Case{1234, u"1,234"}, Case{100000, u"100,000"}, Case{-1, u"-1"}})
        EXPECT_EQ(HeadingPageText(c.page), c.text) << c.page;
    EXPECT_EQ(HeadingLevelText(1), u"大");
    EXPECT_EQ(HeadingLevelText(2), u"中");
    EXPECT_EQ(HeadingLevelText(3), u"小");
}

TEST(HeadingsDialogRows, RenameKeepsThirtyOneUnits) {
    BookmarkSlots slots = Slots({{3, 10, u"古い"}});
    const BookmarkRowMap map = MakeBookmarkRowMap(slots);
    const std::u16string forty(40, u'栞');
    EXPECT_TRUE(RenameBookmarkRow(slots, map, 0, forty));
    EXPECT_EQ(std::u16string(slots[3].name.data()), std::u16string(31, u'栞'));
    EXPECT_EQ(slots[3].name[31], u'\0');
    EXPECT_FALSE(RenameBookmarkRow(slots, map, 1, u"x")); // a row without a slot
}

// Name sorts reverse when repeated; unnamed bookmarks order by position; free slots stay last.
TEST(HeadingsDialogRows, SortingKeepsFreeSlotsLast) {
    struct Case {
        int column;
        bool descending;
        std::vector<int32_t> positions;
    };
    const Case cases[] = {
        // An empty name sorts before "あ"; the unnamed ones follow the direction by position.
        {0, false, {10, 20, 30, 40, -1, -1, -1, -1, -1, -1}},
        {0, true, {40, 30, 20, 10, -1, -1, -1, -1, -1, -1}},
        {1, false, {10, 20, 30, 40, -1, -1, -1, -1, -1, -1}},
        {1, true, {40, 30, 20, 10, -1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        BookmarkSlots slots = Slots({{0, 30, u""}, {2, 40, u"あ"}, {5, 10, u""}, {9, 20, u""}});
        SortBookmarkSlots(slots, c.column, c.descending);
        EXPECT_EQ(Positions(slots), c.positions) << c.column << c.descending;
    }
    // Two names: ascending then descending reverses them.
    BookmarkSlots named = Slots({{0, 5, u"い"}, {1, 6, u"あ"}, {2, 7, u"う"}});
    SortBookmarkSlots(named, 0, false);
    EXPECT_EQ(Positions(named), (std::vector<int32_t>{6, 5, 7, -1, -1, -1, -1, -1, -1, -1}));
    SortBookmarkSlots(named, 0, true);
    EXPECT_EQ(Positions(named), (std::vector<int32_t>{7, 5, 6, -1, -1, -1, -1, -1, -1, -1}));
}

TEST(HeadingsDialogRows, DeletingRowsCompactsTheMap) {
    struct Case {
        std::vector<int> rows;
        std::vector<int16_t> map;
        bool named;
    };
    const Case cases[] = {
        {{0, 1}, {7, -1, -1, -1, -1, -1, -1, -1, -1, -1}, false},
        {{2}, {2, 4, -1, -1, -1, -1, -1, -1, -1, -1}, true},
        {{1, 5}, {2, 7, -1, -1, -1, -1, -1, -1, -1, -1}, false}, // a row without a slot is passed over
    };
    for (const Case& c : cases) {
        BookmarkSlots slots = Slots({{2, 1, u""}, {4, 2, u""}, {7, 3, u"名前"}});
        BookmarkRowMap map = MakeBookmarkRowMap(slots);
        EXPECT_EQ(DeleteBookmarkRows(slots, map, c.rows), c.named);
        EXPECT_EQ(std::vector<int16_t>(map.begin(), map.end()), c.map);
    }
}

class HeadingsDialogWindow : public testviewer::ViewerWindowTest {
protected:
    MainWindowState& Open(const std::string& ini = "") {
        dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n" + ini));
        std::string text = "\xEF\xBB\xBF雪の物語\r\n水木 遥\r\n\r\n第一章［＃「第一章」は大見出し］\r\n";
        for (int i = 0; i < 30; ++i)
            text += "雪の降る駅で、長い手紙を読み返していた。\r\n";
        text += "第二節［＃「第二節」は中見出し］\r\n";
        for (int i = 0; i < 30; ++i)
            text += "灯台の光が遠くに見える。\r\n";
        dir.WriteFile("story.txt", text);
        EXPECT_NE(Start({(dir.path() / "story.txt").string()}), 0u);
        Pump();
        return *CurrentMainWindow();
    }
    static std::u16string Cell(ui::WindowHandle list, int row, int column) {
        return databases::ListCell(list, row, column);
    }
};

// After the layout the dialog lists the headings with their levels and pages; a double click jumps to
// a heading and hides the dialog only with auto close on.
TEST_F(HeadingsDialogWindow, ListsTheHeadingsAndJumpsToThem) {
    for (const bool autoClose : {false, true}) {
        MainWindowState& s = Open(autoClose ? "BookMarkAutoClose=1\r\n" : "");
        ASSERT_TRUE(s.headings && s.headings->dialog);
        HeadingsDialogState& h = *s.headings;
        EXPECT_EQ(slots[1], h.dialog);
        EXPECT_FALSE(ui::IsWindowVisible(h.dialog)); // made hidden
        ASSERT_EQ(databases::ListRowCount(h.headingList), 2);
        EXPECT_EQ(Cell(h.headingList, 0, 0), u"大");
        EXPECT_EQ(Cell(h.headingList, 0, 1), u"第一章");
        EXPECT_EQ(Cell(h.headingList, 1, 0), u"中");
        EXPECT_EQ(Cell(h.headingList, 1, 2), HeadingPageText(s.pageView->headingPages[1]));
        ui::SendMessage(window, ui::WM_COMMAND, 40334, 0);
        EXPECT_TRUE(ui::IsWindowVisible(h.dialog));
        ui::UserListViewClick(h.headingList, 1, true);
        Pump();
        EXPECT_EQ(ui::IsWindowVisible(h.dialog), !autoClose);
        EXPECT_EQ(s.pageView->currentPageNumber - s.pageView->coverPages, s.pageView->headingPages[1]);
        TearDown();
        SetUp();
    }
}

// Bookmarks added by the command appear in the dialog; "削除(&D)" without a bookmark row refuses, and
// with two rows selected frees both slots.
TEST_F(HeadingsDialogWindow, BookmarksAreListedAndDeleted) {
    MainWindowState& s = Open();
    HeadingsDialogState& h = *s.headings;
    s.pageView->bookmarks[1].position = 5;
    s.pageView->bookmarks[4].position = 50;
    s.pageView->bookmarks[6].position = 90;
    ui::SendMessage(window, ui::WM_COMMAND, 40074, 0); // adds the view's place and refreshes the list
    Pump();
    ASSERT_GE(databases::ListRowCount(h.bookmarkList), 3);
    EXPECT_EQ(Cell(h.bookmarkList, 0, 0), u"しおり 2");
    EXPECT_EQ(Cell(h.bookmarkList, 1, 0), u"しおり 5");
    platform::ClearRecordedMessageBoxes();
    ui::UserClick(ui::GetDlgItem(h.dialog, kBookmarksDelete));
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"しおりが選択されていません");
    const int rowsBefore = databases::ListRowCount(h.bookmarkList);
    databases::SelectListRow(h.bookmarkList, 0, true);
    databases::SelectListRow(h.bookmarkList, 1, true);
    h.activeList = h.bookmarkList;
    ui::UserClick(ui::GetDlgItem(h.dialog, kBookmarksDelete));
    EXPECT_EQ(databases::ListRowCount(h.bookmarkList), rowsBefore - 2);
    EXPECT_EQ(s.pageView->bookmarks[1].position, -1);
    EXPECT_EQ(s.pageView->bookmarks[4].position, -1);
    EXPECT_EQ(h.rowMap[size_t(rowsBefore - 2)], -1);
}

// The saved place -9999 puts the dialog at its template's place moved by half the saved growth; the end
// of a move writes the four geometry keys; an option box writes its key.
TEST_F(HeadingsDialogWindow, PlaceSizeAndOptionsAreKept) {
    MainWindowState& s = Open("AdjustBookmarkDlgPosX=-9999\r\nAdjustBookmarkDlgPosY=-9999\r\n"
                              "AdjustBookmarkDlgX=200\r\nAdjustBookmarkDlgY=100\r\n");
    HeadingsDialogState& h = *s.headings;
    platform::Rect r{};
    ui::GetWindowRect(h.dialog, &r);
    EXPECT_EQ(r.right - r.left, h.minSize.cx + 200);
    EXPECT_EQ(r.bottom - r.top, h.minSize.cy + 100);
    EXPECT_EQ(r.left, h.defaultPlace.x);
    EXPECT_EQ(r.top, h.defaultPlace.y);
    ui::MoveWindow(h.dialog, 30, 40, h.minSize.cx + 50, h.minSize.cy + 20, false);
    ui::SendMessage(h.dialog, ui::WM_EXITSIZEMOVE, 0, 0);
    const std::u16string ini = dir.IniPath();
    EXPECT_EQ(platform::GetPrivateProfileString(u"Setting", u"AdjustBookmarkDlgPosX", u"", ini), u"30");
    EXPECT_EQ(platform::GetPrivateProfileString(u"Setting", u"AdjustBookmarkDlgPosY", u"", ini), u"40");
    EXPECT_EQ(platform::GetPrivateProfileString(u"Setting", u"AdjustBookmarkDlgX", u"", ini), u"50");
    EXPECT_EQ(platform::GetPrivateProfileString(u"Setting", u"AdjustBookmarkDlgY", u"", ini), u"20");
    ui::UserClick(ui::GetDlgItem(h.dialog, kHeadingsTrace));
    EXPECT_EQ(s.app->sharedSettings.BookMarkHeadingTrace, 1);
    EXPECT_EQ(platform::GetPrivateProfileString(u"Setting", u"BookMarkHeadingTrace", u"", ini), u"1");
}

// Either saved coordinate below -5000 means the dialog was never placed: it goes to its default place.
TEST_F(HeadingsDialogWindow, AnUnplacedCoordinateSendsTheDialogToItsDefaultPlace) {
    struct Case {
        int x, y;
        bool atDefault;
    };
    for (const Case c : {Case{-9999, 40, true}, Case{30, -9999, true}, Case{-5001, 40, true},
                         Case{-5000, -5000, false}, Case{30, 40, false}}) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        MainWindowState& s = Open("AdjustBookmarkDlgPosX=" + std::to_string(c.x) +
                                  "\r\nAdjustBookmarkDlgPosY=" + std::to_string(c.y) + "\r\n");
        ASSERT_TRUE(s.headings && s.headings->dialog);
        HeadingsDialogState& h = *s.headings;
        platform::Rect r{};
        ui::GetWindowRect(h.dialog, &r);
        EXPECT_EQ(r.left, c.atDefault ? h.defaultPlace.x : c.x);
        EXPECT_EQ(r.top, c.atDefault ? h.defaultPlace.y : c.y);
        TearDown();
        SetUp();
    }
}

} // namespace
