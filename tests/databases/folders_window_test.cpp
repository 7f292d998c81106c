// The folders window 1097 and its registration, driven through its controls and messages with a stand-in
// main window; Folder.db is checked with the sqlite3 command.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "databases/folder_group_dialogs.h"
#include "databases/folder_registration.h"
#include "databases/folders_window.h"
#include "databases/tool_window_support.h"
#include "tool_window_fixture.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "resources/folder_dialogs.h"
#include "settings/ini_settings.h"

namespace {

namespace ui = platform::ui;
namespace fs = std::filesystem;
using namespace databases;
using namespace resources;
using favorites_test::SqliteCommand;

std::vector<std::string> Rows(const std::vector<std::string>& rows) {
    return rows;
}

class FoldersWindowTest : public favorites_test::FoldersWindowFixture {
protected:
    void SetUp() override {
        FoldersWindowFixture::SetUp();
        ui::ClearCommonDialogAnswers();
    }
    void TearDown() override {
        ui::ClearCommonDialogAnswers();
        FoldersWindowFixture::TearDown();
    }
    void Open() {
        ASSERT_TRUE(ShowSerialFoldersWindow(f_, main_, &slot_));
        d_ = f_.dialog;
        ASSERT_EQ(slot_, d_);
    }
    // A folder of texts below the test's folder; each text is its title line and a body line.
    std::string MakeFolder(const std::string& name, const std::vector<std::string>& files) {
        const fs::path dir = base_ / name;
        fs::create_directories(dir);
        for (const std::string& f : files)
            std::ofstream(dir / f, std::ios::binary) << "Title of " << f << "\r\nAuthor\r\nbody\r\n";
        return dir.string();
    }
    // The document shown and the synchronisation of a layout.
    void Shown(const std::string& path, int32_t end = 900, int32_t top = 100, int32_t below = 200) {
        settings::SetOpenedFilePath(*app_, platform::Utf8ToUtf16(path));
        SyncFoldersWithDocument(f_, main_, end, top, below);
    }
    void Choose(const std::string& folder) {
        ui::CommonDialogAnswer a;
        a.ok = true;
        a.path = platform::Utf8ToUtf16(folder);
        ui::QueueCommonDialogAnswer(a);
        Click(kFolderBrowse);
    }
    void Register(const char16_t* title, const char16_t* author = u"作者") {
        ui::SetDlgItemText(d_, kFolderTitleEdit, title);
        ui::SetDlgItemText(d_, kFolderAuthorEdit, author);
        Click(kFolderRegister);
    }
    std::vector<std::string> Q(const std::string& sql) { return SqliteCommand(db_, sql); }
    void ExecFolder(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    ui::WindowHandle Folders() const { return ui::GetDlgItem(d_, kFolderList); }
    ui::WindowHandle Files() const { return ui::GetDlgItem(d_, kFolderFileList); }
};

TEST_F(FoldersWindowTest, ReadPercentage) {
    struct Case {
        int32_t size, top, below;
        const char* shown;
    } cases[] = {
        {1000, 10, -1, "100%"},
        {0, 10, -1, "100%"},
        {1000, 0, 500, "0%"},
        {0, 10, 5, "0%"},
        {1000, 10, 250, "25%"},
        {100, 10, 100, "00%"}, // 100 × 100 / 100 keeps its last two digits
        {100, 10, 150, "50%"},
        // From about 21,000 store lines on B × 100 passes 32 bits: the percentage stays right.
        {2100000000, 10, 2000000000, "95%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(platform::Utf16ToUtf8(FolderPercentText(c.size, c.top, c.below)), c.shown);
    }
}

TEST_F(FoldersWindowTest, ChoosingAFolderListsBySerialNumberAndRegisteringByRow) {
    const std::string dir = MakeFolder(
        "巻", {"第01巻_010.txt", "第01巻_002.txt", "第01巻_001.txt", "readme.md", "第01巻_100005.txt"});
    Open();
    Choose(dir);
    EXPECT_EQ(ui::GetDlgItemText(d_, kFolderPathEdit), platform::Utf8ToUtf16(dir));
    // The serial numbers: the whole number orders, the cell shows at most its last five digits.
    EXPECT_EQ(Column(Files(), 0), Rows({"1", "2", "10", "00005"}));
    EXPECT_EQ(Column(Files(), 1),
              Rows({"第01巻_001.txt", "第01巻_002.txt", "第01巻_010.txt", "第01巻_100005.txt"}));
    EXPECT_EQ(f_.folder, platform::Utf8ToUtf16(dir)); // no document: the chosen folder is the folder
    EXPECT_FALSE(f_.browsing);

    Register(u"全集");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(Q("SELECT path, title, author, updateCount, groupId FROM folderTable"),
              Rows({dir + "|全集|作者|1|1"}));
    EXPECT_EQ(Q("SELECT path, rootPath = '" + dir +
                "', title, updateCount, buffSize, buffPositionA, "
                "buffPositionB FROM folderSubTable ORDER BY id"),
              Rows({"第01巻_001.txt|1|Title of 第01巻_001.txt|1|1|0|0",
                    "第01巻_002.txt|1|Title of 第01巻_002.txt|1|1|0|0",
                    "第01巻_010.txt|1|Title of 第01巻_010.txt|1|1|0|0",
                    "第01巻_100005.txt|1|Title of 第01巻_100005.txt|1|1|0|0"}));
    // Now the list comes from the database: the row numbers, not the serial numbers.
    EXPECT_EQ(Column(Files(), 0), Rows({"1", "2", "3", "4"}));
    EXPECT_EQ(Column(Files(), 2), Rows({"0%", "0%", "0%", "0%"}));
    EXPECT_EQ(Column(Folders(), 0), Rows({"全集"}));
    EXPECT_EQ(Column(Folders(), 2), Rows({"デフォルト"}));
    EXPECT_TRUE(f_.folderFound && f_.fileFound);
    EXPECT_EQ(f_.fileCount, 4);
}

TEST_F(FoldersWindowTest, RegisteringAgainKeepsPositionsOfTheFilesFound) {
    const std::string dir = MakeFolder("話", {"01.txt", "02.txt", "03.txt"});
    Open();
    Shown(dir + "/02.txt");
    Choose(dir);
    Register(u"連載");
    ASSERT_EQ(Q("SELECT count(*) FROM folderSubTable"), Rows({"3"}));
    ExecFolder(
        "UPDATE folderSubTable SET buffSize = 900, buffPositionA = 100, buffPositionB = 200 WHERE path = "
        "'02.txt'; UPDATE folderSubTable SET buffSize = 50, buffPositionB = -1 WHERE path = '03.txt'");
    fs::remove(fs::path(dir) / "01.txt");
    std::ofstream(fs::path(dir) / "04.txt") << "Four\r\n";
    std::ofstream(fs::path(dir) / "00.txt") << "Zero\r\n";
    Register(u"連載・改");
    EXPECT_EQ(Q("SELECT title, updateCount FROM folderTable"), Rows({"連載・改|2"}));
    EXPECT_EQ(Q("SELECT path, title, updateCount, buffSize, buffPositionA, buffPositionB FROM folderSubTable "
                "ORDER BY id"),
              Rows({"00.txt|Zero|2|1|0|0", "02.txt|Title of 02.txt|2|900|100|200",
                    "03.txt|Title of 03.txt|2|50|0|-1", "04.txt|Four|2|1|0|0"}));
    EXPECT_EQ(Column(Files(), 2), Rows({"0%", "22%", "100%", "0%"}));
    // The document's row shows the document's own percentage (its manager's positions).
    EXPECT_EQ(f_.fileItem, 1);
}

TEST_F(FoldersWindowTest, RegistrationRefusals) {
    const std::string own = MakeFolder("own", {"1.txt"}), other = MakeFolder("other", {"1.txt"});
    Open();
    Register(u"題");
    Shown(own + "/1.txt");
    Register(u"");
    Choose(other);
    ASSERT_TRUE(f_.browsing);
    Register(u"");
    EXPECT_EQ(Boxes(), "フォルダーが未指定です\nタイトルーが未指定です\nタイトルが未指定です\n");
    EXPECT_EQ(Q("SELECT count(*) FROM folderTable"), Rows({"0"}));
}

TEST_F(FoldersWindowTest, FoundFlagsFollowWhatWasRegistered) {
    const std::string own = MakeFolder("own", {"1.txt", "2.txt"}), other = MakeFolder("other", {"1.txt"});
    Open();
    Shown(own + "/2.txt");
    Choose(own);
    EXPECT_FALSE(f_.browsing);
    Register(u"自分");
    EXPECT_TRUE(f_.folderFound && f_.fileFound);
    Choose(other);
    ASSERT_TRUE(f_.browsing);
    Register(u"他人");
    EXPECT_FALSE(f_.folderFound || f_.fileFound);
    EXPECT_EQ(Q("SELECT count(*) FROM folderTable"), Rows({"2"}));
    // The next synchronisation finds the document's own folder again.
    Shown(own + "/2.txt");
    EXPECT_TRUE(f_.folderFound && f_.fileFound);
    EXPECT_EQ(Column(Files(), 1), Rows({"1.txt", "2.txt"}));
    EXPECT_EQ(f_.fileItem, 1);
}

TEST_F(FoldersWindowTest, UnreadableFilesRegisterWithoutTitle) {
    const std::string dir = MakeFolder("f", {});
    std::ofstream(fs::path(dir) / "1.txt").close(); // empty
    std::ofstream(fs::path(dir) / "2.txt", std::ios::binary)
        << "\x97\x85\x90\xb6\x96\xe5\r\n\x8a\x48\x90\xec\r\n";
    ASSERT_EQ(::mkfifo((fs::path(dir) / "3.txt").c_str(), 0600), 0); // not a file at all
    Open();
    Choose(dir);
    Register(u"題");
    EXPECT_EQ(Q("SELECT path, title, charSelect FROM folderSubTable ORDER BY id"),
              Rows({"1.txt||0", "2.txt|羅生門|1", "3.txt||0"}));
}

// A write the file refuses is reported, nothing of the registration stays and the lists keep what they
// showed.
TEST_F(FoldersWindowTest, AFailedStepIsNoRegistration) {
    const std::string dir = MakeFolder("f", {"1.txt", "2.txt"});
    Open();
    Choose(dir);
    ExecFolder("CREATE TRIGGER broken BEFORE INSERT ON folderSubTable WHEN NEW.path = '2.txt' BEGIN SELECT "
               "json('x{'); END");
    Register(u"題");
    EXPECT_NE(Boxes().find("SQLite3 step error Place=14047"), std::string::npos) << Boxes();
    EXPECT_EQ(Q("SELECT count(*) FROM folderTable"), Rows({"0"}));
    EXPECT_EQ(Q("SELECT count(*) FROM folderSubTable"), Rows({"0"}));
    EXPECT_FALSE(f_.folderFound || f_.fileFound);
    EXPECT_EQ(ListRowCount(Folders()), 0);
    EXPECT_EQ(Column(Files(), 1), Rows({"1.txt", "2.txt"}));
}

// The title reader pumps messages in the middle of a registration (for big texts): meanwhile the window
// ignores its own input, and a registration never starts inside a long operation of the main window,
// whose busy state it takes for itself.
TEST_F(FoldersWindowTest, RegistrationIsNotReentered) {
    const std::string dir = MakeFolder("f", {"1.txt", "2.txt"}), other = MakeFolder("g", {"1.txt"});
    Open();
    Choose(other);
    Register(u"先");
    ASSERT_EQ(ListRowCount(Folders()), 1);
    ui::UserListViewCheck(Folders(), 0, true);
    Choose(dir);

    f_.registering = true; // as inside RegisterFolder while a head is read
    Click(kFolderDelete);
    Click(kFolderRegister);
    ui::SendMessage(d_, kOpenFolderFileAtMessage, 0, 0);
    ui::UserListViewClick(Files(), 0, true);
    f_.registering = false;
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(Q("SELECT title FROM folderTable"), Rows({"先"}));
    EXPECT_FALSE(Sent(kOpenSerialFileMessage));

    app_->busyFlag = 1; // the main window is laying a document out
    Register(u"後");
    EXPECT_EQ(Q("SELECT title FROM folderTable"), Rows({"先"}));
    app_->busyFlag = 0;
    Register(u"後");
    EXPECT_EQ(app_->busyFlag, 0);
    EXPECT_FALSE(f_.registering);
    EXPECT_EQ(Q("SELECT title, updateCount FROM folderTable ORDER BY title"), Rows({"先|1", "後|1"}));
}

TEST_F(FoldersWindowTest, Deleting) {
    const std::string a = MakeFolder("a", {"1.txt", "2.txt"}), b = MakeFolder("b", {"1.txt"});
    Open();
    Shown(a + "/1.txt");
    Choose(a);
    Register(u"甲");
    Choose(b);
    Register(u"乙");
    Shown(a + "/1.txt");
    ASSERT_EQ(ListRowCount(Files()), 2);
    Click(kFolderDelete);
    EXPECT_EQ(Boxes(), "削除対象がチェックされていません\n");
    EXPECT_EQ(Q("SELECT count(*) FROM folderTable"), Rows({"2"}));

    // The document's folder goes: its files' rows and the file list with it.
    const int32_t row = f_.folderItem;
    ASSERT_GE(row, 0);
    ui::UserListViewCheck(Folders(), row, true);
    Click(kFolderDelete);
    EXPECT_EQ(Q("SELECT title FROM folderTable"), Rows({"乙"}));
    EXPECT_EQ(Q("SELECT count(*) FROM folderSubTable WHERE rootPath = '" + a + "'"), Rows({"0"}));
    EXPECT_EQ(Q("SELECT count(*) FROM folderSubTable"), Rows({"1"}));
    EXPECT_EQ(ListRowCount(Files()), 0);
    EXPECT_EQ(Column(Folders(), 0), Rows({"乙"}));
    EXPECT_EQ(f_.fileCount, 0);
}

TEST_F(FoldersWindowTest, DisplayGroupAndGroupNames) {
    ASSERT_EQ(OpenFolderDatabase(f_, 0, platform::Utf8ToUtf16(db_.string())), 0);
    CloseFolderDatabase(f_);
    ExecFolder("INSERT INTO groupTable VALUES (1, 'デフォルト'); INSERT INTO groupTable VALUES (2, '連載'); "
               "INSERT INTO folderTable VALUES ('/w/a', 20261201, 100000, 'A', 'x', 1, 1); "
               "INSERT INTO folderTable VALUES ('/w/b', 20261202, 100000, 'B', 'x', 1, 2); "
               "INSERT INTO folderTable VALUES ('/w/c', 20261203, 100000, 'C', 'x', 1, 7)");
    Open();
    EXPECT_EQ(Column(Folders(), 0), Rows({"C", "B", "A"}));
    // A folder of a deleted group shows the first group's name.
    EXPECT_EQ(Column(Folders(), 2), Rows({"デフォルト", "連載", "デフォルト"}));
    ui::UserSelect(ui::GetDlgItem(d_, kFolderDisplayGroup), 2); // 連載
    EXPECT_EQ(f_.displayGroupId, 2);
    EXPECT_EQ(Column(Folders(), 0), Rows({"B"}));
    EXPECT_TRUE(Sent(kSaveFolderGroupStateMessage));
    EXPECT_TRUE(Sent(kUpdateFolderPositionMessage));
    // A choice in the registration box is the group the next registration goes to.
    Received().clear();
    ui::UserSelect(ui::GetDlgItem(d_, kFolderRegisterGroup), 1); // 連載
    EXPECT_EQ(f_.registrationGroupId, 2);
    EXPECT_TRUE(Sent(kSaveFolderGroupStateMessage));
    ui::UserSelect(ui::GetDlgItem(d_, kFolderDisplayGroup), 0); // 全て
    ui::UserSelect(ui::GetDlgItem(d_, kFolderOrder), 1);        // 古い順
    EXPECT_EQ(Column(Folders(), 0), Rows({"A", "B", "C"}));
    // A stored order the box does not offer lists newest first.
    f_.displayOrder = 7;
    ui::SendMessage(d_, kRefreshFolderListMessage, 0, 0);
    EXPECT_EQ(Column(Folders(), 0), Rows({"C", "B", "A"}));
}

// A registered folder shown by a click is registered again in its own group: the registration box's
// group is the one for the document's folder.
TEST_F(FoldersWindowTest, ABrowsedFolderIsRegisteredAgainInItsOwnGroup) {
    const std::string other = MakeFolder("other", {"1.txt"});
    ASSERT_EQ(OpenFolderDatabase(f_, 0, platform::Utf8ToUtf16(db_.string())), 0);
    CloseFolderDatabase(f_);
    ExecFolder("INSERT INTO groupTable VALUES (1, 'デフォルト'); INSERT INTO groupTable VALUES (2, '連載'); "
               "INSERT INTO folderTable VALUES ('" +
               other + "', 20261201, 100000, '他', 'x', 1, 2)");
    Open();
    ASSERT_EQ(f_.registrationGroupId, 1);
    ui::UserListViewClick(Folders(), 0, false);
    ui::SendMessage(d_, ui::WM_TIMER, kFolderClickTimer, 0);
    ASSERT_TRUE(f_.browsing);
    EXPECT_EQ(ui::GetDlgItemText(d_, kFolderRegisterGroup), u"連載");
    Register(u"他・改");
    EXPECT_EQ(Q("SELECT title, groupId FROM folderTable"), Rows({"他・改|2"}));
    EXPECT_EQ(f_.registrationGroupId, 1);
}

// The display group box opens on the stored group, after 全て at its head; a stored group that is gone
// opens on 全て and lists every folder.
TEST_F(FoldersWindowTest, TheDisplayGroupBoxOpensOnTheStoredGroup) {
    ASSERT_EQ(OpenFolderDatabase(f_, 0, platform::Utf8ToUtf16(db_.string())), 0);
    CloseFolderDatabase(f_);
    ExecFolder("INSERT INTO groupTable VALUES (1, 'デフォルト'); INSERT INTO groupTable VALUES (2, '連載'); "
               "INSERT INTO folderTable VALUES ('/w/a', 20261201, 100000, 'A', 'x', 1, 1); "
               "INSERT INTO folderTable VALUES ('/w/b', 20261202, 100000, 'B', 'x', 1, 2)");
    struct Case {
        int32_t stored;
        const char16_t* shown;
        std::vector<std::string> folders;
        int32_t kept;
    };
    const Case cases[] = {{2, u"連載", {"B"}, 2}, {1, u"デフォルト", {"A"}, 1}, {7, u"全て", {"B", "A"}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        app_->folderGroups[1] = c.stored;
        Open();
        EXPECT_EQ(ui::GetDlgItemText(d_, kFolderDisplayGroup), c.shown);
        EXPECT_EQ(Column(Folders(), 0), c.folders);
        EXPECT_EQ(f_.displayGroupId, c.kept);
        ui::DestroyWindow(d_);
    }
}

TEST_F(FoldersWindowTest, OpeningHereOrInANewViewer) {
    const std::string dir = MakeFolder("f", {"1.txt", "2.txt", "3.txt"});
    Open();
    Choose(dir);
    Register(u"題");
    f_.singleWindow = false;
    // No document and single-window mode off: "開く(&O)" starts a new viewer, a double click opens here.
    SelectListRow(Files(), 1, true);
    Click(kFolderOpen);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(platform::Utf16ToUtf8(started_[0].document), dir + "/2.txt");
    EXPECT_EQ(started_[0].charSelect, 0);
    EXPECT_FALSE(Sent(kOpenSerialFileMessage));
    ui::UserListViewClick(Files(), 2, true);
    EXPECT_TRUE(Sent(kOpenSerialFileMessage));
    EXPECT_EQ(platform::Utf16ToUtf8(f_.handOverPath), dir + "/3.txt");
    EXPECT_TRUE(f_.openedFromDialog);
    EXPECT_EQ(f_.fileItem, 2);
    // Nothing selected.
    SelectListRow(Files(), 1, false);
    SelectListRow(Files(), 2, false);
    Click(kFolderOpen);
    EXPECT_EQ(Boxes(), "開く対象が選択されていません\n");
    // The main window's step to the next file: the window opens the item it is given.
    Received().clear();
    f_.singleWindow = true;
    ui::SendMessage(d_, kOpenFolderFileAtMessage, 0, 0);
    EXPECT_TRUE(Sent(kOpenSerialFileMessage));
    EXPECT_EQ(platform::Utf16ToUtf8(f_.handOverPath), dir + "/1.txt");
}

// Column 0 orders by each file's whole number: dates stay in order though their last five digits do not.
TEST_F(FoldersWindowTest, FileListSortsNumbersWhole) {
    const std::string dir = MakeFolder("f", {"20200101.txt", "20191231.txt", "20200102.txt"});
    Open();
    Choose(dir);
    EXPECT_EQ(Column(Files(), 1), Rows({"20191231.txt", "20200101.txt", "20200102.txt"}));
    EXPECT_EQ(Column(Files(), 0), Rows({"91231", "00101", "00102"}));
    ui::UserListViewColumnClick(Files(), 0);
    EXPECT_EQ(Column(Files(), 1), Rows({"20200102.txt", "20200101.txt", "20191231.txt"}));
    ui::UserListViewColumnClick(Files(), 0);
    EXPECT_EQ(Column(Files(), 1), Rows({"20191231.txt", "20200101.txt", "20200102.txt"}));
    // The encoding column sorts as text.
    Register(u"日記");
    for (int r = 0; r < 3; ++r)
        SetListCell(Files(), r, 4, r == 0 ? u"4" : r == 1 ? u"11" : u"2");
    ui::UserListViewColumnClick(Files(), 4); // the first click turns the order round
    EXPECT_EQ(Column(Files(), 4), Rows({"4", "2", "11"}));
    ui::UserListViewColumnClick(Files(), 4);
    EXPECT_EQ(Column(Files(), 4), Rows({"11", "2", "4"}));
}

// A notice from a list makes the window read that list's column widths: a change in any column, the
// first as the last, stores the list's adjustments and tells the main window; no change tells nothing.
TEST_F(FoldersWindowTest, AColumnWidthChangedAnywhereIsStored) {
    Open();
    auto notice = [&](ui::WindowHandle list) {
        Received().clear();
        ui::NmListView nm{};
        nm.hdr.from = list;
        nm.hdr.idFrom = static_cast<uintptr_t>(list == Folders() ? kFolderList : kFolderFileList);
        nm.hdr.code = ui::NM_KILLFOCUS;
        ui::SendMessage(d_, ui::WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<intptr_t>(&nm));
        return Sent(kSaveFolderColumnsMessage);
    };
    auto widen = [](ui::WindowHandle list, int32_t column, int32_t by) {
        const int32_t width = ListColumnWidth(list, column);
        ui::SendMessage(list, ui::LVM_SETCOLUMNWIDTH, static_cast<uintptr_t>(column), width + by);
    };
    EXPECT_FALSE(notice(Folders()));
    widen(Folders(), 0, 25);
    EXPECT_TRUE(notice(Folders()));
    EXPECT_EQ(f_.geometry[4], 25);
    EXPECT_FALSE(notice(Folders()));
    widen(Folders(), 3, -10);
    EXPECT_TRUE(notice(Folders()));
    EXPECT_EQ(f_.geometry[4], 25);
    EXPECT_EQ(f_.geometry[7], -10);
    widen(Files(), 1, 8);
    EXPECT_TRUE(notice(Files()));
    EXPECT_EQ(f_.geometry[9], 8);
}

TEST_F(FoldersWindowTest, GeometryIsStoredWithTheCentredPlaceAsUnplaced) {
    Open();
    platform::Rect r{};
    ui::GetWindowRect(d_, &r);
    ui::SendMessage(d_, ui::WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(f_.geometry[0], -9999);
    EXPECT_EQ(f_.geometry[1], -9999);
    EXPECT_TRUE(Sent(kSaveFolderGeometryMessage));
    ui::MoveWindow(d_, r.left + 30, r.top + 20, r.right - r.left + 40, r.bottom - r.top + 24, false);
    ui::SendMessage(d_, ui::WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(f_.geometry[0], r.left + 30);
    EXPECT_EQ(f_.geometry[1], r.top + 20);
    EXPECT_EQ(f_.geometry[2], 40);
    EXPECT_EQ(f_.geometry[3], 24);
    ui::MoveWindow(d_, r.left, r.top, r.right - r.left, r.bottom - r.top, false);
    ui::SendMessage(d_, ui::WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(f_.geometry[0], -9999);
    EXPECT_EQ(f_.geometry[1], -9999);
    EXPECT_EQ(f_.geometry[2], 0);
    EXPECT_EQ(f_.geometry[3], 0);
}

// The stored growth comes back on opening, each axis its own: an unplaced window is centred on its first
// place by half the growth (and still counts as unplaced), a placed one opens where it was left.
TEST_F(FoldersWindowTest, AStoredGrowthComesBackCentred) {
    f_.geometry[2] = 60;
    f_.geometry[3] = 30;
    Open();
    platform::Rect r{};
    ui::GetWindowRect(d_, &r);
    EXPECT_EQ(r.right - r.left, f_.frame.createdWidth + 60);
    EXPECT_EQ(r.bottom - r.top, f_.frame.createdHeight + 30);
    EXPECT_EQ(r.left, f_.frame.centredX);
    EXPECT_EQ(r.top, f_.frame.centredY);
    ui::SendMessage(d_, ui::WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(f_.geometry[0], -9999);
    EXPECT_EQ(f_.geometry[1], -9999);
    EXPECT_EQ(f_.geometry[2], 60);
    EXPECT_EQ(f_.geometry[3], 30);
}

TEST_F(FoldersWindowTest, AStoredPlaceComesBackWithItsGrowth) {
    f_.geometry[0] = 150;
    f_.geometry[1] = 90;
    f_.geometry[2] = 20;
    f_.geometry[3] = 44;
    Open();
    platform::Rect r{};
    ui::GetWindowRect(d_, &r);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 90);
    EXPECT_EQ(r.right - r.left, f_.frame.createdWidth + 20);
    EXPECT_EQ(r.bottom - r.top, f_.frame.createdHeight + 44);
}

// A resize: the edits widen, the two lists share the growth 55 : 45, the buttons keep to the edges; the
// window never gets smaller than its first width and 7/10 of its first height.
TEST_F(FoldersWindowTest, ControlsFollowAResize) {
    Open();
    auto place = [&](int32_t id) {
        platform::Rect r{};
        ui::GetWindowRect(ui::GetDlgItem(d_, id), &r);
        return r;
    };
    const int32_t ids[] = {kFolderTitleEdit, kFolderRegister, kFolderList,  kFolderFileList,
                           kFolderFileLabel, kFolderOpen,     kFolderOrder, kFolderBack};
    std::vector<platform::Rect> before;
    for (int32_t id : ids)
        before.push_back(place(id));
    platform::Rect w{};
    ui::GetWindowRect(d_, &w);
    ui::MoveWindow(d_, w.left, w.top, w.right - w.left + 100, w.bottom - w.top + 50, true);
    struct Case {
        int32_t id;
        int dx, dy, dw, dh;
    } cases[] = {
        {kFolderTitleEdit, 0, 0, 100, 0}, {kFolderRegister, 100, 0, 0, 0}, {kFolderList, 0, 0, 55, 50},
        {kFolderFileList, 55, 0, 45, 50}, {kFolderFileLabel, 55, 0, 0, 0}, {kFolderOpen, 100, 50, 0, 0},
        {kFolderOrder, 0, 50, 0, 0},      {kFolderBack, 0, 0, 0, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.id);
        const platform::Rect a = before[i], b = place(c.id);
        EXPECT_EQ(b.left - a.left, c.dx);
        EXPECT_EQ(b.top - a.top, c.dy);
        EXPECT_EQ((b.right - b.left) - (a.right - a.left), c.dw);
        EXPECT_EQ((b.bottom - b.top) - (a.bottom - a.top), c.dh);
    }
    ui::MinMaxInfo info{};
    ui::SendMessage(d_, ui::WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&info));
    EXPECT_EQ(info.minTrackSize.x, w.right - w.left);
    EXPECT_EQ(info.minTrackSize.y, (w.bottom - w.top) * 7 / 10);
}

// The group dialogs, driven as a user would: each modal dialog acts through the driver.
class FolderGroupsTest : public FoldersWindowTest {
protected:
    // Runs dialog 1098 with `act` and dialog 1099 answering `answer` (0: never expected).
    void EditGroups(const std::function<void(ui::WindowHandle)>& act, int32_t answer = 0) {
        ToolWindowFixture::EditGroups(kFolderGroupEdit, kFolderGroupMoveToDefault, act, answer);
    }
};

TEST_F(FolderGroupsTest, GroupOneStaysNamesNeedTextAndRenamesWriteOnlyChanges) {
    Open();
    EditGroups([&](ui::WindowHandle g) {
        ui::WindowHandle list = ui::GetDlgItem(g, kFolderGroupList);
        ui::SetDlgItemText(g, kFolderGroupNameEdit, u"");
        ui::UserClick(ui::GetDlgItem(g, kFolderGroupRegister));
        ui::SetDlgItemText(g, kFolderGroupNameEdit, u"連載");
        ui::UserClick(ui::GetDlgItem(g, kFolderGroupRegister));
        ui::SetDlgItemText(g, kFolderGroupNameEdit, u"短編");
        ui::UserClick(ui::GetDlgItem(g, kFolderGroupRegister));
        EXPECT_EQ(ui::GetDlgItemText(g, kFolderGroupNameEdit), u"");
        ASSERT_EQ(ListRowCount(list), 3);
        ui::UserListViewEditLabel(list, 1, u"");
        ui::UserListViewEditLabel(list, 1, u"連載");
        ui::UserListViewEditLabel(list, 0, u"基本");
        // Group 1 checked with another: the other goes, group 1 stays.
        ui::UserListViewCheck(list, 0, true);
        ui::UserListViewCheck(list, 2, true);
        ui::UserClick(ui::GetDlgItem(g, kFolderGroupDelete));
        EXPECT_EQ(ListRowCount(list), 2);
    });
    EXPECT_EQ(Boxes(), "グループ名を指定してください\n識別番号が１番のグループは削除できません\n");
    EXPECT_EQ(Q("SELECT * FROM groupTable ORDER BY groupId"), Rows({"1|基本", "2|連載"}));
    // The window's boxes know the groups afterwards.
    EXPECT_EQ(ui::SendDlgItemMessage(d_, kFolderDisplayGroup, ui::CB_GETCOUNT, 0, 0), 3);
}

// Each row of the group editor shows its own group's name and number, and a rename of a row (the first,
// a middle one and the last) is stored under that row's group alone; every group gets a name unlike the
// others'.
TEST_F(FolderGroupsTest, EachRowShowsAndRenamesItsOwnGroup) {
    Open();
    ExecFolder("INSERT INTO groupTable VALUES (2, '長編'); INSERT INTO groupTable VALUES (3, '短編'); "
         "INSERT INTO groupTable VALUES (4, '随筆')");
    const struct {
        const char16_t *id, *opened, *renamed;
    } rows[] = {
        {u"1", nullptr, u"全部"}, {u"2", u"長編", nullptr}, {u"3", u"短編", u"掌編"}, {u"4", u"随筆", u"日記"},
    };
    std::vector<std::pair<std::u16string, std::u16string>> shown;
    EditGroups([&](ui::WindowHandle g) {
        ui::WindowHandle list = ui::GetDlgItem(g, kFolderGroupList);
        for (int r = 0; r < databases::ListRowCount(list); ++r)
            shown.emplace_back(databases::ListCell(list, r, 1), databases::ListCell(list, r, 0));
        for (const auto& row : rows)
            if (row.renamed) ui::UserListViewEditLabel(list, RowOf(list, row.id), row.renamed);
    });
    ASSERT_EQ(shown.size(), std::size(rows));
    std::vector<std::string> stored;
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(platform::Utf16ToUtf8(rows[i].id));
        EXPECT_EQ(shown[i].first, rows[i].id);
        if (rows[i].opened) {
            EXPECT_EQ(shown[i].second, rows[i].opened);
        }
        const char16_t* name = rows[i].renamed ? rows[i].renamed : rows[i].opened;
        stored.push_back(platform::Utf16ToUtf8(rows[i].id) + "|" + platform::Utf16ToUtf8(name));
    }
    EXPECT_EQ(Q("SELECT * FROM groupTable ORDER BY groupId"), stored);
}

TEST_F(FolderGroupsTest, DeletingAGroupWithFolders) {
    struct Case {
        int32_t answer;
        const char* groups;
        const char* folders;
        int files;
    } cases[] = {
        {kFolderGroupMoveToDefault, "1", "/w/a|1,/w/b|1,/w/c|1,/w/d|1", 4},
        {kFolderGroupDeleteFolders, "1", "/w/d|1", 1},
        // Cancelled: every group of the pass stays, also group 3 deleted before the question.
        {ui::IDCANCEL, "1,2,3", "/w/a|2,/w/b|2,/w/c|2,/w/d|1", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        if (f_.dialog) ui::DestroyWindow(f_.dialog);
        f_.dialog = 0;
        fs::remove(db_);
        Open();
        ExecFolder("INSERT INTO groupTable VALUES (2, '連載'); INSERT INTO groupTable VALUES (3, '空')");
        for (const char* p : {"/w/a", "/w/b", "/w/c", "/w/d"}) {
            const std::string group = std::string(p) == "/w/d" ? "1" : "2";
            ExecFolder(
                std::string("INSERT INTO folderTable VALUES ('") + p + "', 1, 1, 't', 'a', 1, " + group +
                "); INSERT INTO folderSubTable (path, rootPath, title, updateCount, charSelect, buffSize, "
                "buffPositionA, buffPositionB) VALUES ('1.txt', '" +
                p + "', 't', 1, 1, 1, 0, 0)");
        }
        asked_ = 0;
        EditGroups(
            [&](ui::WindowHandle g) {
                ui::WindowHandle list = ui::GetDlgItem(g, kFolderGroupList);
                ui::UserListViewCheck(list, RowOf(list, u"3"), true);
                ui::UserListViewCheck(list, RowOf(list, u"2"), true);
                ui::UserClick(ui::GetDlgItem(g, kFolderGroupDelete));
            },
            c.answer);
        EXPECT_EQ(asked_, 1);
        std::string groups, folders;
        for (const std::string& r : Q("SELECT groupId FROM groupTable ORDER BY groupId"))
            groups += (groups.empty() ? "" : ",") + r;
        for (const std::string& r : Q("SELECT path, groupId FROM folderTable ORDER BY path"))
            folders += (folders.empty() ? "" : ",") + r;
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(folders, c.folders);
        EXPECT_EQ(Q("SELECT count(*) FROM folderSubTable"), Rows({std::to_string(c.files)}));
    }
}

// A failing statement of dialog 1099 abandons the whole deletion: the group keeps its folders.
TEST_F(FolderGroupsTest, AFailureInTheQuestionRollsTheDeletionBack) {
    Open();
    ExecFolder(
        "INSERT INTO groupTable VALUES (2, '連載'); INSERT INTO folderTable VALUES ('/w/a', 1, 1, 't', "
        "'a', 1, 2); CREATE TRIGGER broken BEFORE UPDATE ON folderTable BEGIN SELECT json('x{'); END");
    EditGroups(
        [&](ui::WindowHandle g) {
            ui::WindowHandle list = ui::GetDlgItem(g, kFolderGroupList);
            ui::UserListViewCheck(list, RowOf(list, u"2"), true);
            ui::UserClick(ui::GetDlgItem(g, kFolderGroupDelete));
            EXPECT_EQ(ListRowCount(list), 2);
        },
        kFolderGroupMoveToDefault);
    EXPECT_NE(Boxes().find("SQLite3 step error Place=14119"), std::string::npos) << Boxes();
    EXPECT_EQ(Q("SELECT groupId FROM groupTable ORDER BY groupId"), Rows({"1", "2"}));
    EXPECT_EQ(Q("SELECT groupId FROM folderTable"), Rows({"2"}));
}

} // namespace
