/*
 * Checks how trimming the access history to a row limit treats favourites and the files of
 * registered folders. The fixture fills a history database with rows of rising date and time and
 * adds favourites. The tests then run TrimAccessHistory with a limit of 300 and count by plain SQL
 * what is left. With protection on, kept rows come on top of the limit, so the expected totals are
 * 300 plus the protected rows. The last test wraps the real keep scope to start a reader process
 * in the middle of a trim.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include <chrono>
#include <thread>

#include "databases/access_history.h"
#include "databases/folder_store.h"
#include "databases/history_keep.h"
#include "favorites_fixture.h"
#include "platform/ipc/process.h"

namespace {

using namespace databases;
using favorites_test::FavoritesFixture;
using favorites_test::SqliteCommand;

// 350 history rows, one a minute, the oldest first; every 10th of the oldest 200 is a favourite (20).
class FavoritesTrimTest : public FavoritesFixture {
protected:
    // The store is opened and closed once first because the rows are then inserted by plain SQL,
    // which needs logTable to exist. Group 1 is ensured before the favourites that are put into
    // it.
    void SetUp() override {
        FavoritesFixture::SetUp();
        history_ = base_ / "RektaViewer.db";
        CreateHistoryStore(store_);
        ASSERT_EQ(OpenHistoryDatabase(store_, 0, HistoryPath()), 0);
        CloseHistoryDatabase(store_);
        std::string sql = "BEGIN;";
        // Date and time together rise with i: row 59 is 20261201 105900 and row 60 is 20261202
        // 100000. The tests rely on this when they pick the oldest rows by time.
        for (int i = 0; i < 350; ++i)
            sql += "INSERT INTO logTable (path, lastDate, lastTime, openPath, count) VALUES ('/w/" + std::to_string(i) +
                   ".txt', " + std::to_string(20261201 + i / 60) + ", " + std::to_string(100000 + (i % 60) * 100) +
                   ", 'x', 1);";
        sql += "COMMIT;";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(history_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        ASSERT_EQ(WithDatabase([&] { return EnsureDefaultFavoriteGroup(m_, 0); }), 0);
        for (int i = 0; i < 200; i += 10)
            AddFavorite("/w/" + std::to_string(i) + ".txt", 1);
    }
    void TearDown() override {
        DestroyHistoryStore(store_);
        FavoritesFixture::TearDown();
    }
    std::u16string HistoryPath() const { return platform::Utf8ToUtf16(history_.string()); }
    // Passing "1" counts the whole table. A query that returns no row gives -1, which cannot be
    // mistaken for a count of 0.
    int Count(const std::string& where) {
        auto rows = SqliteCommand(history_, "SELECT count(*) FROM logTable WHERE " + where);
        return rows.empty() ? -1 : std::stoi(rows[0]);
    }
    std::filesystem::path history_;
    HistoryStore store_;
};

TEST_F(FavoritesTrimTest, FavoritesStayAndAreNotCounted) {
    auto keep = MakeRegisteredKeepScope(m_, nullptr, 0);
    ASSERT_EQ(TrimAccessHistory(store_, 0, HistoryPath(), 300, true, keep.get()), 0);
    // The 300 newest of the 330 others and the 20 favourites.
    EXPECT_EQ(Count("1"), 320);
    std::string favorites;
    for (int i = 0; i < 200; i += 10)
        favorites += (favorites.empty() ? "'/w/" : ",'/w/") + std::to_string(i) + ".txt'";
    EXPECT_EQ(Count("path IN (" + favorites + ")"), 20) << "every favourite stays";
    // Of the 50 oldest: their 5 favourites and the 15 newest of the others.
    EXPECT_EQ(Count("lastDate * 1000000 + lastTime < 20261201105000"), 20);
    // Rows 0 to 33 hold 4 favourites (0, 10, 20, 30) and 30 others, exactly the 330 - 300 that
    // have to go. Row 34 is the oldest other row to stay.
    EXPECT_EQ(Count("lastDate * 1000000 + lastTime < 20261201103400 AND path NOT IN (" + favorites + ")"), 0);
    EXPECT_EQ(SqliteCommand(history_, "SELECT count(*) FROM bkDescTable"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Boxes(), "");
}

// With the folders' file asked as well, a favourite outside every registered folder still stays, and a
// registered folder's file stays though it is no favourite.
TEST_F(FavoritesTrimTest, FavoritesAndFilesOfRegisteredFoldersStay) {
    const std::filesystem::path folderDb = base_ / "Folder.db";
    FolderManager folders;
    CreateFolderManager(folders);
    folders.databasePath = platform::Utf8ToUtf16(folderDb.string());
    ASSERT_EQ(OpenFolderDatabase(folders, 0, folders.databasePath), 0);
    ASSERT_EQ(EnsureDefaultFolderGroup(folders, 0), 0);
    CloseFolderDatabase(folders);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folderDb.c_str(), &db), SQLITE_OK);
    // The file is stored by its bare name with the folder in rootPath, so '5.txt' under '/w' has
    // to protect the history path '/w/5.txt'.
    const char* registered = "INSERT INTO folderTable VALUES ('/w', 20261201, 100000, '題', '著', 1, 1);"
                             "INSERT INTO folderSubTable (path, rootPath, title, updateCount, charSelect, "
                             "buffSize, buffPositionA, buffPositionB) VALUES ('5.txt', '/w', 't', 1, 1, 1, 0, 0);";
    ASSERT_EQ(sqlite3_exec(db, registered, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    auto keep = MakeRegisteredKeepScope(m_, &folders, 0);
    ASSERT_EQ(TrimAccessHistory(store_, 0, HistoryPath(), 300, true, keep.get()), 0);
    // The scope was made with a pointer to the folder manager, so it is released before the
    // manager is destroyed.
    keep.reset();
    DestroyFolderManager(folders);
    // The 300 newest of the 329 others, the 20 favourites and the registered file.
    EXPECT_EQ(Count("1"), 321);
    EXPECT_EQ(Count("path IN ('/w/0.txt', '/w/10.txt', '/w/100.txt', '/w/190.txt')"), 4);
    EXPECT_EQ(Count("path = '/w/5.txt'"), 1);
    // Row 6 is among the 29 dropped: rows 0 to 33 less 4 favourites and the registered row 5.
    EXPECT_EQ(Count("path = '/w/6.txt'"), 0);
    EXPECT_EQ(Boxes(), "");
}

TEST_F(FavoritesTrimTest, WithoutProtectionTheNewestStayAndFavoritesAreNotOpened) {
    std::filesystem::remove(file_);
    ASSERT_EQ(TrimAccessHistory(store_, 0, HistoryPath(), 300, false, nullptr), 0);
    EXPECT_EQ(Count("1"), 300);
    // Dropping 350 - 300 rows takes rows 0 to 49, the favourites among them included; row 50, at
    // 105000, is the oldest left.
    EXPECT_EQ(Count("lastDate * 1000000 + lastTime < 20261201105000"), 0);
    EXPECT_FALSE(std::filesystem::exists(file_)); // Favorite.db was never opened
}

// The trim holds the history mutex with the favourites one inside it: another process reading the history
// meanwhile waits until both are released.
TEST_F(FavoritesTrimTest, AnotherProcessWaitsForTheTrim) {
    // Hands its calls on to the real scope. The first Keep also starts the reader, because by then
    // the trim is under way; a filled reader_ stops later rows from starting another.
    class Watching : public HistoryKeepScope {
    public:
        Watching(FavoritesManager& m, std::u16string history) : inner_(MakeRegisteredKeepScope(m, nullptr, 0)), history_(std::move(history)) {}
        int Open() override { return inner_->Open(); }
        int Keep(std::u16string_view path, bool& keep) override {
            if (!reader_) {
                int out[2];
                if (pipe2(out, O_CLOEXEC) != 0) return 1;
                reader_ = platform::StartProcess({u"" REKTA_TEST_BIN "/history_reader", history_, u"/w/349.txt"},
                                                 platform::ProcessStdio{-1, out[1], -1});
                // Once the parent's copy of the write end is closed, a read meets end of file when
                // the reader exits instead of waiting for ever.
                close(out[1]);
                lines_ = ipc_test::Child{-1, out[0], -1};
                waiting = lines_.ReadLine();
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                // A timeout of 0 only polls. The reader has already reported "waiting", so still
                // running 400 ms later means it is held up.
                blocked = reader_ && reader_->Wait(0) == platform::WaitResult::kTimeout;
            }
            return inner_->Keep(path, keep);
        }
        void Close() override { inner_->Close(); }
        // Meant for after the trim, when the reader can go on and print its result.
        std::string Finish() {
            std::string line = lines_.ReadLine();
            if (reader_) reader_->Wait(60000);
            close(lines_.out);
            return line;
        }
        std::string waiting;
        bool blocked = false;

    private:
        std::unique_ptr<HistoryKeepScope> inner_;
        std::u16string history_;
        std::optional<platform::Process> reader_;
        ipc_test::Child lines_{};
    } watching(m_, HistoryPath());
    ASSERT_EQ(TrimAccessHistory(store_, 0, HistoryPath(), 300, true, &watching), 0);
    EXPECT_EQ(watching.waiting, "waiting");
    EXPECT_TRUE(watching.blocked);
    // The expected prefix is 19 characters long, up to the blank after rows=1, so the rest of the
    // line is not compared.
    EXPECT_EQ(watching.Finish().substr(0, 19), "loaded rc=0 rows=1 ");
}

} // namespace
