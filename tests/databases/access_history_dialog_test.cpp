/*
 * Drives the access history dialog as a user would and checks its list, message boxes, result and
 * database. Tests first write rows and files, then call Run, which shows the dialog modally and
 * hands its window and list to a callback that clicks, ticks and inspects. Attempts to start
 * another viewer are recorded instead of carried out. What the dialog decided is read from result_
 * after Run returns, and what it stored from the database file.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "databases/access_history.h"
#include "databases/access_history_dialog.h"
#include "databases/tool_window_support.h"
#include "history_dialog_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/favorite_dialogs.h"
#include "resources/viewer_resources.h"

namespace {

namespace ui = platform::ui;
using namespace databases;
using namespace resources;

// Adds row and file makers, list readers and a recorder of started viewers to the shared dialog
// fixture. The request and result of a test live in the base class, so a second Run in one test
// works with what the first left there.
class AccessHistoryDialogTest : public history_test::HistoryDialogFixture {
protected:
    void SetUp() override {
        HistoryDialogFixture::SetUp();
        // The callback holds this fixture's address, which is why TearDown replaces it before the
        // fixture goes away.
        SetViewerStarter([this](std::u16string_view, std::u16string_view d, std::u16string_view, int16_t w,
                                int16_t) {
            started_.push_back(platform::Utf16ToUtf8(d));
            EXPECT_EQ(w, 999);
        });
        // The recorded boxes are shared by the process, so leftovers of an earlier test would show
        // up in Boxes().
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        SetViewerStarter({});
        HistoryDialogFixture::TearDown();
    }
    // Writes the entry and its description row, the pair that a deletion has to remove together.
    // The date is the number yyyymmdd and the time hhmmss, by default noon. The texts are pasted
    // into the SQL, so they must not contain a single quote.
    void Row(const std::string& path, const std::string& openPath, const std::string& title, int count, int date,
             int time = 120000) {
        Exec("INSERT INTO logTable (path, lastDate, lastTime, openPath, title, count, charSelect, pageNumber, "
             "buffPosition) VALUES ('" + path + "'," + std::to_string(date) + "," + std::to_string(time) + ",'" +
             openPath + "','" + title + "'," + std::to_string(count) + ",1,3,0)");
        Exec("INSERT INTO bkDescTable (path) VALUES ('" + path + "')");
    }
    // Returns the full path, which the tests use both as the key of a row and as the path to open.
    std::string File(const std::string& name, const std::string& bytes = "本文") {
        const auto p = base_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // Runs the dialog; `act` works on it while it is up (it stays open unless `act` ends it).
    bool Run(const std::function<void(ui::WindowHandle, ui::WindowHandle)>& act) {
        // The driver runs while ShowAccessHistoryDialog is inside its modal loop. Afterwards it
        // presses Cancel, without which a dialog left open by the callback would not end. A
        // callback that ends the dialog itself sets closed_ to its handle first, and the click is
        // then left out.
        ui::SetModalDriver([&](ui::WindowHandle d) {
            act(d, ui::GetDlgItem(d, kHistoryList));
            if (ui::IsWindow(d) && d != closed_) ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
        });
        return ShowAccessHistoryDialog(main_, request_, result_);
    }
    static std::vector<std::string> Column(ui::WindowHandle list, int column) {
        std::vector<std::string> cells;
        for (int r = 0; r < ListRowCount(list); ++r)
            cells.push_back(platform::Utf16ToUtf8(ListCell(list, r, column)));
        return cells;
    }
    // Finds a row by its path in column 6, so a test doesn't depend on the current sort order; -1
    // when the path isn't listed.
    static int RowOf(ui::WindowHandle list, const std::string& path) {
        for (int r = 0; r < ListRowCount(list); ++r)
            if (platform::Utf16ToUtf8(ListCell(list, r, 6)) == path) return r;
        return -1;
    }
    std::string Boxes() {
        std::string all;
        for (const auto& b : platform::RecordedMessageBoxes())
            all += platform::Utf16ToUtf8(b.text) + "\n";
        return all;
    }

    ui::WindowHandle closed_ = 0;
    std::vector<std::string> started_;
};

TEST_F(AccessHistoryDialogTest, EmptyHistoryHasNothingToDeleteOrOpen) {
    // With no row to tick, both buttons only show their message and leave the dialog up, so it
    // ends by Cancel and Run returns false.
    EXPECT_FALSE(Run([](ui::WindowHandle d, ui::WindowHandle list) {
        EXPECT_EQ(ListRowCount(list), 0);
        ui::UserClick(ui::GetDlgItem(d, kHistoryDelete));
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
    }));
    EXPECT_EQ(Boxes(), "削除対象がチェックされていません\n開く対象がチェックされていません\n");
}

TEST_F(AccessHistoryDialogTest, OrdersCellsAndColumnSorts) {
    Row("/w/a.txt", "/w/a.txt", "甲", 999, 20261201);
    Row("/w/b.txt", "/w/b.txt", "乙", 1000, 20261130);
    // The time 90503 has five digits, so the hour needs a leading zero to be shown as 09:05:03.
    Row("/w/c.txt", "/w/c.txt", "丙", 5, 20251231, 90503);
    // Order 2 sorts by count, highest first: 1000, 999, 5. By date the second entry would come
    // after the first.
    request_.order = 2;
    Run([&](ui::WindowHandle d, ui::WindowHandle list) {
        EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"乙", "甲", "丙"}));
        EXPECT_EQ(Column(list, 3), (std::vector<std::string>{"1,000", "999", "5"}));
        EXPECT_EQ(Column(list, 1)[2], "2025/12/31");
        EXPECT_EQ(Column(list, 2)[2], "09:05:03");
        // First click descending, second ascending: 1,000 counts as a thousand, the dates as text.
        ui::UserListViewColumnClick(list, 3);
        ui::UserListViewColumnClick(list, 3);
        // Sorted as text, "1,000" would come before "5"; this order shows that the separator is
        // ignored.
        EXPECT_EQ(Column(list, 3), (std::vector<std::string>{"5", "999", "1,000"}));
        ui::UserListViewColumnClick(list, 1);
        EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"2026/12/01", "2026/11/30", "2025/12/31"}));
        // The button replaces the order chosen by the column click and goes back to the stored
        // dates.
        ui::UserClick(ui::GetDlgItem(d, kHistoryOldest));
        EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"丙", "乙", "甲"}));
    });
}

// Entries of one day stand in the order of their times, in every order the buttons give: newest first
// puts the latest time first, oldest first the earliest, most used breaks a tie in count by the time.
TEST_F(AccessHistoryDialogTest, EntriesOfOneDayAreOrderedByTheirTimes) {
    Row("/w/noon.txt", "/w/noon.txt", "昼", 2, 20261201, 120000);
    Row("/w/morning.txt", "/w/morning.txt", "朝", 2, 20261201, 80000);
    Row("/w/night.txt", "/w/night.txt", "夜", 2, 20261201, 220000);
    // This entry has the latest time of day but the earlier date, so it ends up last unless the
    // date is compared before the time.
    Row("/w/before.txt", "/w/before.txt", "前日", 2, 20261130, 230000);
    Run([&](ui::WindowHandle d, ui::WindowHandle list) {
        EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"夜", "昼", "朝", "前日"}));
        ui::UserClick(ui::GetDlgItem(d, kHistoryOldest));
        EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"前日", "朝", "昼", "夜"}));
        ui::UserClick(ui::GetDlgItem(d, kHistoryMostUsed));
        EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"夜", "昼", "朝", "前日"}));
        ui::UserClick(ui::GetDlgItem(d, kHistoryNewest));
        EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"夜", "昼", "朝", "前日"}));
    });
}

TEST_F(AccessHistoryDialogTest, OpenFailuresNameTheEntry) {
    // Builds the smallest valid ZIP file: a 22-byte end record, 4 bytes of signature and 18 zeros,
    // that lists no entries.
    const std::string zip = File("空.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    Row(zip, zip, "空の書庫", 1, 20261201);
    Row("/w/gone.txt", "/w/gone.txt", "消えた本", 1, 20261130);
    EXPECT_FALSE(Run([&](ui::WindowHandle, ui::WindowHandle list) {
        // A failed opening keeps the dialog up, so the second click still reaches the list and
        // both messages are recorded.
        ui::UserListViewClick(list, RowOf(list, zip), true);
        ui::UserListViewClick(list, RowOf(list, "/w/gone.txt"), true);
    }));
    EXPECT_EQ(Boxes(), "空の書庫はテキストファイルが含まれていません\n"
                       "消えた本はファイルが存在しません。移動されたか削除された可能性があります\n");
}

TEST_F(AccessHistoryDialogTest, SingleWindowOpensTheFirstTickedHere) {
    const std::string a = File("a.txt"), b = File("b.txt");
    Row("https://example.com/p.html", "https://example.com/p.html", "頁", 1, 20261203);
    Row(a, a, "甲", 1, 20261202);
    Row(b, b, "乙", 1, 20261201);
    EXPECT_TRUE(Run([&](ui::WindowHandle d, ui::WindowHandle list) {
        ui::UserListViewCheck(list, RowOf(list, a), true);
        ui::UserListViewCheck(list, RowOf(list, b), true);
        // Must be set before the click, because the click ends the dialog and the driver compares
        // the handle right after the callback.
        closed_ = d;
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
    }));
    // Two rows were ticked, but this window can show one document: the upper row, which is the
    // newer one, wins.
    EXPECT_EQ(platform::Utf16ToUtf8(result_.path), a);
    EXPECT_TRUE(started_.empty());
    // An address needs no file.
    closed_ = 0;
    EXPECT_TRUE(Run([&](ui::WindowHandle d, ui::WindowHandle list) {
        closed_ = d;
        ui::UserListViewClick(list, RowOf(list, "https://example.com/p.html"), true);
    }));
    // Row made no file for this address, so a check for existence would have refused it.
    EXPECT_EQ(result_.path, u"https://example.com/p.html");
}

TEST_F(AccessHistoryDialogTest, WithoutSingleWindowEachTickedStartsAViewer) {
    const std::string a = File("a.txt"), b = File("b.txt");
    Row(a, a, "甲", 1, 20261202);
    Row(b, b, "乙", 1, 20261201);
    // Now each ticked entry goes to the viewer starter, and the dialog has nothing to hand to its
    // caller.
    request_.openHere = false;
    EXPECT_FALSE(Run([&](ui::WindowHandle d, ui::WindowHandle list) {
        ui::UserListViewCheck(list, 0, true);
        ui::UserListViewCheck(list, 1, true);
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
        EXPECT_TRUE(ui::IsWindow(d));
        // The ticks are cleared after the start, so a second OK wouldn't open the same documents
        // again.
        EXPECT_FALSE(IsListRowChecked(list, 0));
        EXPECT_FALSE(IsListRowChecked(list, 1));
    }));
    EXPECT_EQ(started_, (std::vector<std::string>{a, b}));
    // Tells the caller that something was opened, although Run returned false after the Cancel.
    EXPECT_TRUE(result_.opened);
}

// The shown page is stored under its address without the fragment.
TEST_F(AccessHistoryDialogTest, DeletingTheShownEntrySetsCurrentDeleted) {
    Row("https://example.com/p.html", "https://example.com/p.html", "頁", 4, 20261203);
    Row("/w/keep.txt", "/w/keep.txt", "残す", 1, 20261201);
    // Differs from the stored path by its fragment, so a plain comparison of the two would miss
    // that the shown page was deleted.
    request_.currentPath = u"https://example.com/p.html#part2";
    Run([&](ui::WindowHandle d, ui::WindowHandle list) {
        ui::UserListViewCheck(list, RowOf(list, "https://example.com/p.html"), true);
        ui::UserClick(ui::GetDlgItem(d, kHistoryDelete));
        EXPECT_EQ(Column(list, 6), (std::vector<std::string>{"/w/keep.txt"}));
    });
    EXPECT_TRUE(result_.currentDeleted);
    // Reads the file outside the dialog, which proves that the row has left the database and not
    // just the list.
    EXPECT_EQ(favorites_test::SqliteCommand(file_, "SELECT path FROM logTable"),
              (std::vector<std::string>{"/w/keep.txt"}));
    EXPECT_EQ(favorites_test::SqliteCommand(file_, "SELECT path FROM bkDescTable"),
              (std::vector<std::string>{"/w/keep.txt"}));
}

TEST_F(AccessHistoryDialogTest, MovedBackToItsFirstPlaceStoresNoPosition) {
    Run([&](ui::WindowHandle d, ui::WindowHandle) {
        platform::Rect first{};
        ui::GetWindowRect(d, &first);
        ui::MoveWindow(d, first.left + 40, first.top + 30, first.right - first.left + 20, first.bottom - first.top,
                       true);
        // The dialog stores its geometry when a move or resize ends, so the message is sent by
        // hand after the move.
        ui::SendMessage(d, ui::WM_EXITSIZEMOVE, 0, 0);
        ASSERT_EQ(Geometry().size(), 2u);
        // The first value packs left in its low and top in its high 16 bits. The cast to int16_t
        // restores the sign, which the marker -9999 below depends on.
        EXPECT_EQ(static_cast<int16_t>(Geometry()[0] & 0xFFFF), first.left + 40);
        // The second value holds the growth over the first width, 20, and not the width itself.
        EXPECT_EQ(static_cast<int16_t>(Geometry()[1] & 0xFFFF), 20);
        ui::MoveWindow(d, first.left, first.top, first.right - first.left, first.bottom - first.top, true);
        ui::SendMessage(d, ui::WM_EXITSIZEMOVE, 0, 0);
        // Back at the first place and size, both halves carry the marker -9999 instead of
        // coordinates, so no fixed position is kept.
        EXPECT_EQ(static_cast<int16_t>(Geometry()[0] & 0xFFFF), -9999);
        EXPECT_EQ(static_cast<int16_t>(Geometry()[0] >> 16), -9999);
    });
}

} // namespace
