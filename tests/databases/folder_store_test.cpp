/*
 * Tests the folder database: creating and upgrading its tables, matching the shown document with
 * registered folders and files, saving the reading position, and locking between processes. Start
 * sets up the tables, Register adds a folder with its files by plain SQL, and Show makes a path
 * the opened document and syncs the manager with it. The outcome is read from the manager's
 * fields, from the database, and from the messages the recording window received. A test that
 * registers folders has to call Start first, or there are no tables to insert into.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "databases/folder_store.h"
#include "tool_window_fixture.h"
#include "platform/ui/window.h"

namespace {

namespace ui = platform::ui;
using namespace databases;
using favorites_test::SqliteCommand;

// The folders window is the fixture's recording window, which takes down what the store sends it.
class FolderStoreTest : public favorites_test::ToolWindowFixture {
protected:
    void SetUp() override {
        ToolWindowFixture::SetUp();
        folderDb_ = base_ / "Folder.db";
        CreateFolderManager(f_);
        f_.appSettings = app_.get();
        f_.documentFile = doc_.get();
        f_.databasePath = platform::Utf8ToUtf16(folderDb_.string());
        f_.dialog = main_;
    }
    void TearDown() override {
        f_.dialog = 0; // the fixture's window, which it destroys itself
        DestroyFolderManager(f_);
        ToolWindowFixture::TearDown();
    }
    // A failed open returns at once, with nothing to close. After a successful one the database is
    // closed even if ensuring the group fails, and that step's code is returned.
    int Start() {
        int rc = OpenFolderDatabase(f_, 0, f_.databasePath);
        if (rc != 0) return rc;
        rc = EnsureDefaultFolderGroup(f_, 0);
        CloseFolderDatabase(f_);
        return rc;
    }
    std::vector<std::string> Q(const std::string& sql) { return SqliteCommand(folderDb_, sql); }
    void ExecFolder(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(folderDb_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // The files are bare names, tied to the folder through rootPath. They start with buffSize 1
    // and both positions 0, so a later position update is easy to tell from the initial values.
    void Register(const std::string& folder, std::initializer_list<const char*> files) {
        ExecFolder("INSERT INTO folderTable VALUES ('" + folder + "', 20261201, 100000, '題', '著', 1, 1)");
        for (const char* f : files)
            ExecFolder("INSERT INTO folderSubTable (path, rootPath, title, updateCount, charSelect, buffSize, "
                       "buffPositionA, buffPositionB) VALUES ('" + std::string(f) + "', '" + folder +
                       "', 't', 1, 1, 1, 0, 0)");
    }
    // The path has to be set first, since the sync receives only the numbers and takes the
    // document from the settings. 900, 100 and 200 are the buffSize, buffPositionA and
    // buffPositionB that a position update later writes.
    void Show(const std::u16string& path) {
        settings::SetOpenedFilePath(*app_, path);
        SyncFoldersWithDocument(f_, 0, 900, 100, 200);
    }
    std::filesystem::path folderDb_;
    FolderManager f_;
};

TEST_F(FolderStoreTest, FirstStartCreatesTheTablesAndLaterStartsAcceptTheExistingGroup) {
    ASSERT_EQ(Start(), 0);
    // SQLite itself adds sqlite_sequence for AUTOINCREMENT columns, so it is left out. Ordering by
    // rowid lists the tables in the order they were created.
    EXPECT_EQ(Q("SELECT name FROM sqlite_master WHERE type='table' AND name<>'sqlite_sequence' ORDER BY rowid"),
              (std::vector<std::string>{"folderTable", "folderSubTable", "groupTable"}));
    EXPECT_EQ(Q("SELECT * FROM groupTable"), (std::vector<std::string>{"1|デフォルト"}));
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(Q("SELECT * FROM groupTable"), (std::vector<std::string>{"1|デフォルト"}));
    EXPECT_EQ(Boxes(), "");
}

TEST_F(FolderStoreTest, OlderFileGainsTheGroupColumn) {
    // This table has no groupId. Start must add the column and put the rows already there into
    // group 1, without losing any.
    ExecFolder("CREATE TABLE folderTable (path TEXT PRIMARY KEY NOT NULL,lastDate INTEGER,lastTime INTEGER,title "
               "TEXT,author TEXT,updateCount INTEGER); INSERT INTO folderTable VALUES ('/w/a', 1, 1, 't', 'a', 1); "
               "INSERT INTO folderTable VALUES ('/w/b', 1, 1, 't', 'a', 1)");
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(Q("SELECT path, groupId FROM folderTable ORDER BY path"),
              (std::vector<std::string>{"/w/a|1", "/w/b|1"}));
    ExecFolder("INSERT INTO folderSubTable (path, rootPath, title, updateCount, charSelect, buffSize, buffPositionA, "
               "buffPositionB) VALUES ('01.txt', '/w/a', 't', 1, 1, 1, 0, 0)");
    Show(u"/w/a/01.txt");
    EXPECT_TRUE(f_.fileFound);
    EXPECT_EQ(Boxes(), "");
}

TEST_F(FolderStoreTest, ImportedDocumentsNeverTouchTheDatabase) {
    // Values left over from an earlier document, which the sync has to clear even though it looks
    // nothing up.
    f_.folder = u"/w/a";
    f_.title = u"前の題";
    for (const char16_t* path : {u"https://example.com/a/1.html", u"/w/a/page.html", u"/w/a/book.epub"}) {
        SCOPED_TRACE(platform::Utf16ToUtf8(path));
        Show(path);
        EXPECT_TRUE(f_.folder.empty() && f_.fileName.empty() && f_.title.empty() && f_.author.empty());
        EXPECT_FALSE(f_.folderFound || f_.fileFound);
    }
    // SetUp only names the database path and Start is not called here, so the file could appear
    // only if one of the three paths led to the database.
    EXPECT_FALSE(std::filesystem::exists(folderDb_));
}

TEST_F(FolderStoreTest, RegisteredFolderAndItsFiles) {
    ASSERT_EQ(Start(), 0);
    Register("/w/a", {"01.txt", "02.txt"});
    Show(u"/w/a/02.txt");
    EXPECT_TRUE(f_.folderFound);
    EXPECT_TRUE(f_.fileFound);
    EXPECT_EQ(f_.title, u"題");
    // The update works on the database the manager has open, so it is opened and closed around the
    // call.
    ASSERT_EQ(OpenFolderDatabase(f_, 0, f_.databasePath), 0);
    EXPECT_EQ(UpdateFolderFilePosition(f_, 0), 0);
    CloseFolderDatabase(f_);
    // Only the row of the shown document, 02.txt, takes the new numbers; 01.txt keeps 1, 0 and 0
    // from its registration.
    EXPECT_EQ(Q("SELECT path, buffSize, buffPositionA, buffPositionB FROM folderSubTable ORDER BY id"),
              (std::vector<std::string>{"01.txt|1|0|0", "02.txt|900|100|200"}));

    // A file added after the registration: the folder is known, the file not, the list is refreshed.
    Received().clear();
    Show(u"/w/a/03.txt");
    EXPECT_TRUE(f_.folderFound);
    EXPECT_FALSE(f_.fileFound);
    EXPECT_NE(std::find(Received().begin(), Received().end(), kRefreshFileListMessage), Received().end());

    // A path without a folder: the whole path is the name.
    Show(u"03.txt");
    EXPECT_EQ(f_.folder, u"");
    EXPECT_EQ(f_.fileName, u"03.txt");
    EXPECT_FALSE(f_.folderFound);

    // The trim's lookup.
    ASSERT_EQ(OpenFolderDatabase(f_, 0, f_.databasePath), 0);
    // The lookup runs on a statement that the caller prepares in lookupStmt, so the database must
    // be open and the statement ready before the first call. The same statement then serves both
    // lookups.
    ASSERT_EQ(sqlite3_prepare16(f_.db, kRegisteredFileQuery, -1, &f_.lookupStmt, nullptr), SQLITE_OK);
    bool found = false;
    EXPECT_EQ(IsFileInRegisteredFolder(f_, 0, u"/w/a/01.txt", found), 0);
    EXPECT_TRUE(found);
    // found is still true from the lookup before, so this also shows that a miss sets it to false.
    // The file name is the same as before; only the folder differs.
    EXPECT_EQ(IsFileInRegisteredFolder(f_, 0, u"/w/b/01.txt", found), 0);
    EXPECT_FALSE(found);
    CloseFolderDatabase(f_);
}

// A registered file in another folder rebuilds the file list, unless the folders window opened it: the
// window already lists that folder, and its selection stays.
TEST_F(FolderStoreTest, AFileOpenedFromTheWindowKeepsItsListWhileAnotherFolderRebuildsIt) {
    ASSERT_EQ(Start(), 0);
    Register("/w/a", {"01.txt"});
    Register("/w/b", {"01.txt"});
    auto refreshed = [&] {
        return std::find(Received().begin(), Received().end(), kRefreshFileListMessage) != Received().end();
    };
    Show(u"/w/a/01.txt");
    Received().clear();
    // The flag works once: the sync skips the refresh and resets it, so the next change of folder,
    // back to /w/a, rebuilds the list again.
    f_.openedFromDialog = true;
    Show(u"/w/b/01.txt");
    EXPECT_TRUE(f_.fileFound);
    EXPECT_FALSE(refreshed());
    EXPECT_FALSE(f_.openedFromDialog);
    Received().clear();
    Show(u"/w/a/01.txt");
    EXPECT_TRUE(f_.fileFound);
    EXPECT_TRUE(refreshed());
}

// Another process holding the folders' mutex: the position update waits until it lets go.
TEST_F(FolderStoreTest, PositionUpdateWaitsForAnotherProcess) {
    ASSERT_EQ(Start(), 0);
    Register("/w/a", {"01.txt"});
    Show(u"/w/a/01.txt");
    const std::u16string path = f_.databasePath;
    // The child uses a manager of its own and keeps the database open, and with it the mutex,
    // until a command arrives. It is forked before the update thread exists, because a fork copies
    // only the calling thread.
    ipc_test::Child holder = ipc_test::Fork([&](int report, int commands) {
        FolderManager other;
        CreateFolderManager(other);
        if (OpenFolderDatabase(other, 0, path) != 0) return 1;
        ipc_test::Report(report, "held");
        ipc_test::ReadCommand(commands);
        CloseFolderDatabase(other);
        return 0;
    });
    // Waiting for this line makes sure the other process has the mutex before the update starts;
    // otherwise the update could get there first.
    ASSERT_EQ(holder.ReadLine(), "held");
    std::atomic<bool> done{false};
    std::thread update([&] {
        if (OpenFolderDatabase(f_, 0, path) == 0) {
            UpdateFolderFilePosition(f_, 0);
            CloseFolderDatabase(f_);
        }
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Does not stop the test on failure: returning here would destroy a thread that is still
    // joinable, which ends the whole program.
    EXPECT_FALSE(done);
    holder.Send("go");
    update.join();
    EXPECT_EQ(holder.Wait(), 0);
    // Read after the join, when the update has finished; the values come from the Show call before
    // the fork.
    EXPECT_EQ(Q("SELECT buffSize, buffPositionA FROM folderSubTable"), (std::vector<std::string>{"900|100"}));
}

} // namespace
