/*
 * Drives the load, save and delete calls of the font fallback store against a real SQLite file in
 * a per-test folder. The fixture builds the path and the store, and the tests check each call by
 * its return code, its row count and the message boxes recorded on the way. Query reads the same
 * file over a connection of its own, so the state on disk is judged without the store's help.
 * Sample and ExpectSame supply and compare the entries that make the round trip. The last test
 * leaves the single process and lets forked children write at the same time.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../platform/ipc_test_util.h"
#include "databases/font_fallback_store.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"

namespace {

using namespace databases;
namespace fs = std::filesystem;

class FontFallbackStoreTest : public ipc_test::RuntimeFolderTest {
protected:
    void SetUp() override {
        // The base has to run first because the path is built from its base_.
        RuntimeFolderTest::SetUp();
        path_ = platform::Utf8ToUtf16((base_ / "FontFallback.db").string());
        CreateFontFallbackStore(store_);
        // The tests count boxes exactly, so one left by an earlier test would make them fail.
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        DestroyFontFallbackStore(store_);
        RuntimeFolderTest::TearDown();
    }
    // Runs one query straight on the file and returns the first column of the first row as text.
    std::string Query(const char* sql) {
        sqlite3* db = nullptr;
        std::string result;
        if (sqlite3_open((base_ / "FontFallback.db").c_str(), &db) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            // A statement that doesn't compile or yields no row leaves the result empty, so an
            // expected "0" also proves that the table exists.
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(st, 0);
                // SQLite returns a null pointer for an SQL NULL, which becomes the word NULL here
                // and so stays distinct from an empty text.
                result = text ? reinterpret_cast<const char*>(text) : "NULL";
            }
            // The statement goes before the connection: sqlite3_close refuses to close while a
            // statement is still open. Finalizing a null statement does nothing.
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return result;
    }
    // Builds an entry whose start values and face names shift with the salt, so two samples can't
    // be mistaken for each other. With salt 1, slot 0 starts at 1 with face 面1 and slot 4 starts
    // at 0x401 with face 面5.
    static FontFallbackEntry Sample(int salt) {
        FontFallbackEntry e;
        e.validFrom00 = salt;
        e.validTo00 = 0x2FFFF;
        for (int k = 0; k < 9; ++k) {
            e.slots[k].validFrom = 0x100 * k + salt;
            e.slots[k].validTo = 0x10FFFF - k;
            // Slots 2, 5 and 8 get no face, so empty names take part in the round trips too.
            if (k % 3 != 2) platform::CopyToFixed(e.slots[k].fallbackFont, u"面" + platform::ToU16(k + salt));
        }
        return e;
    }
    static void ExpectSame(const FontFallbackEntry& a, const FontFallbackEntry& b) {
        EXPECT_EQ(a.validFrom00, b.validFrom00);
        EXPECT_EQ(a.validTo00, b.validTo00);
        for (int k = 0; k < 9; ++k) {
            EXPECT_EQ(a.slots[k].validFrom, b.slots[k].validFrom) << k;
            EXPECT_EQ(a.slots[k].validTo, b.slots[k].validTo) << k;
            EXPECT_EQ(platform::FixedView(a.slots[k].fallbackFont),
                      platform::FixedView(b.slots[k].fallbackFont))
                << k;
        }
    }
    std::u16string path_;
    FontFallbackStore store_;
};

TEST_F(FontFallbackStoreTest, FreshFileGetsTheTableAndMissingRowLeavesOutputs) {
    // Both outputs start with recognisable values: the entry must keep them, while the -1 must be
    // replaced by 0.
    FontFallbackEntry entry = Sample(7);
    int rows = -1;
    EXPECT_EQ(LoadFontFallbackEntry(store_, 0, path_, u"IPAmjMincho", entry, rows), 0);
    EXPECT_EQ(rows, 0);
    ExpectSame(entry, Sample(7));
    EXPECT_TRUE(fs::exists(base_ / "FontFallback.db"));
    EXPECT_EQ(Query("SELECT count(*) FROM fontFallbackTable"), "0");
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

TEST_F(FontFallbackStoreTest, SaveInsertsThenUpdatesAndLoadReadsBackWithOrWithoutAtSign) {
    int count = -1;
    EXPECT_EQ(SaveFontFallbackEntry(store_, 0, path_, u"游明朝", Sample(1), count), 0);
    // The count tells which way the save went: 0 means no row was there and one was inserted, 1
    // means the existing row was updated.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(SaveFontFallbackEntry(store_, 0, path_, u"游明朝", Sample(2), count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Query("SELECT count(*) FROM fontFallbackTable"), "1");
    // Empty faces are empty texts, not NULL.
    EXPECT_EQ(Query("SELECT typeof(fallbackFont03) FROM fontFallbackTable"), "text");
    for (const char16_t* key : {u"游明朝", u"@游明朝"}) {
        FontFallbackEntry entry;
        int rows = 0;
        EXPECT_EQ(LoadFontFallbackEntry(store_, 0, path_, key, entry, rows), 0);
        EXPECT_EQ(rows, 1);
        ExpectSame(entry, Sample(2));
    }
    EXPECT_EQ(DeleteFontFallbackEntry(store_, 0, path_, u"游明朝"), 0);
    // Deleting a key that has no row is a success, not an error.
    EXPECT_EQ(DeleteFontFallbackEntry(store_, 0, path_, u"never stored"), 0);
    EXPECT_EQ(Query("SELECT count(*) FROM fontFallbackTable"), "0");
}

// Keys and faces are bound, never spliced into the statements.
TEST_F(FontFallbackStoreTest, QuotesInNamesAreData) {
    int count = 0;
    ASSERT_EQ(SaveFontFallbackEntry(store_, 0, path_, u"A", Sample(1), count), 0);
    // Spliced into a WHERE clause, this key would match every row and find the one stored under A,
    // so 0 rows shows it was compared as plain text.
    const char16_t* hostile = u"x' OR '1'='1";
    FontFallbackEntry entry;
    int rows = 0;
    EXPECT_EQ(LoadFontFallbackEntry(store_, 0, path_, hostile, entry, rows), 0);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(DeleteFontFallbackEntry(store_, 0, path_, u"A' OR 1=1; --"), 0);
    EXPECT_EQ(Query("SELECT count(*) FROM fontFallbackTable"), "1");
    FontFallbackEntry odd = Sample(3);
    platform::CopyToFixed(odd.slots[0].fallbackFont, u"'); DROP TABLE fontFallbackTable; --");
    ASSERT_EQ(SaveFontFallbackEntry(store_, 0, path_, hostile, odd, count), 0);
    EXPECT_EQ(LoadFontFallbackEntry(store_, 0, path_, hostile, entry, rows), 0);
    EXPECT_EQ(rows, 1);
    ExpectSame(entry, odd);
    EXPECT_EQ(Query("SELECT count(*) FROM fontFallbackTable"), "2");
}

TEST_F(FontFallbackStoreTest, OverlongFaceFromTheFileIsCutToItsBuffer) {
    int count = 0;
    ASSERT_EQ(SaveFontFallbackEntry(store_, 0, path_, u"K", Sample(1), count), 0);
    // The UPDATE has no WHERE because the table holds one row. SQLite makes all changes of a
    // RETURNING statement before it hands out the first row, so Query's single step is enough.
    Query("UPDATE fontFallbackTable SET fallbackFont01 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789' RETURNING 1");
    FontFallbackEntry entry;
    int rows = 0;
    ASSERT_EQ(LoadFontFallbackEntry(store_, 0, path_, u"K", entry, rows), 0);
    // Of the 36 characters written, 31 come back: the 26 letters and the digits 0 to 4.
    EXPECT_EQ(platform::FixedView(entry.slots[0].fallbackFont), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
}

TEST_F(FontFallbackStoreTest, FailuresReturnTheirCodeAndShowTheirBox) {
    // Not a database: the table creation fails with SQLite's own text at 13002.
    { std::ofstream(base_ / "FontFallback.db") << std::string(4096, 'x'); }
    FontFallbackEntry entry = Sample(4);
    // The row count must drop from 5 to 0 even when the load fails, while the entry stays as it
    // was.
    int rows = 5;
    EXPECT_EQ(LoadFontFallbackEntry(store_, 0, path_, u"K", entry, rows), SQLITE_NOTADB);
    EXPECT_EQ(rows, 0);
    ExpectSame(entry, Sample(4));
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_NE(platform::RecordedMessageBoxes()[0].text.find(u"Place=13002 LastCode=26"),
              std::u16string::npos);

    // No usable runtime folder: no mutex, 9999.
    platform::ClearRecordedMessageBoxes();
    // Destroying the store makes the next save obtain its mutex anew, under the folder mode set
    // below.
    DestroyFontFallbackStore(store_);
    chmod((base_ / "rekta").c_str(), 0755);
    int count = 0;
    EXPECT_EQ(SaveFontFallbackEntry(store_, 0, path_, u"K", Sample(1), count), kMutexFailure);
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_NE(platform::RecordedMessageBoxes()[0].text.find(u"ミューテックスオープンエラー Place=13001"),
              std::u16string::npos);
}

// Several processes writing at once all succeed: the mutex keeps them off each other's transactions.
TEST_F(FontFallbackStoreTest, ConcurrentWritersFromSeveralProcesses) {
    constexpr int kChildren = 4, kRows = 25;
    std::vector<pid_t> children;
    for (int c = 0; c < kChildren; ++c) {
        pid_t pid = fork();
        if (pid == 0) {
            // Each child works through a store of its own rather than the fixture's store_
            // inherited over the fork.
            FontFallbackStore store;
            CreateFontFallbackStore(store);
            int failures = 0;
            for (int r = 0; r < kRows; ++r) {
                int count = 0;
                // A child's number times 100 plus the row keeps the keys apart, for example F207
                // for child 2 and row 7, as long as kRows stays at 100 or less.
                failures += SaveFontFallbackEntry(store, 0, path_, u"F" + platform::ToU16(c * 100 + r),
                                                  Sample(r), count) != 0;
            }
            DestroyFontFallbackStore(store);
            // _exit ends the child here, without running the parent's teardown or exit handlers a
            // second time. At most 25 failures fit in the exit status.
            _exit(failures);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(Query("SELECT count(*) FROM fontFallbackTable"), std::to_string(kChildren * kRows));
}

} // namespace
