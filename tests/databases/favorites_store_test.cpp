/*
 * Checks the favourites store against a real SQLite file, comparing both the manager's fields and
 * the rows written. Most tests begin with Start, which has to come first because the seeding
 * helpers insert into tables it creates. Rows are then seeded, ShowDocument sets the current
 * document, Sync loads its state into the manager, and a store operation writes that state back.
 * The percent test at the end needs no database and calls the text functions directly.
 */
#include <gtest/gtest.h>

#include "databases/favorites_store.h"
#include "platform/ui/message_box.h"
#include "settings/app_settings.h"
#include "favorites_fixture.h"
#include "text/text_position.h"

namespace {

using namespace databases;
using favorites_test::FavoritesFixture;

class FavoritesStoreTest : public FavoritesFixture {
protected:
    // One whole program start: open, make sure of the default group, close. Tests repeat it to act
    // out a second launch on the same file.
    int Start() {
        return WithDatabase([&] { return EnsureDefaultFavoriteGroup(m_, 0); });
    }
    // top and end are the positions that a later store writes as buffPositionA and buffPositionB;
    // an end of -1 means the end of the text is in view. Called outside WithDatabase, unlike the
    // store operations.
    void Sync(int32_t top, int32_t end, int32_t selector = -1, std::vector<std::u16string> candidates = {}) {
        SyncFavoritesWithDocument(m_, 0, top, end, selector, candidates);
    }
    // Writes what the last Sync left in m_, so a Sync has to come before it.
    int StoreProgress() {
        return WithDatabase([&] { return UpdateFavoriteProgress(m_, 0); });
    }
};

// sqlite_master keeps the text of each CREATE statement, so even a change of spacing or column
// order fails here. sqlite_sequence is left out because SQLite adds it by itself for
// AUTOINCREMENT, and ordering by rowid gives the order of creation.
TEST_F(FavoritesStoreTest, FirstStartCreatesTheTablesAndGroupOneOnlyOnce) {
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(Query("SELECT sql FROM sqlite_master WHERE type='table' AND name<>'sqlite_sequence' ORDER BY rowid"),
              (std::vector<std::string>{
                  "CREATE TABLE favoriteTable (path TEXT PRIMARY KEY NOT NULL,groupId INTEGER,lastDate "
                  "INTEGER,lastTime INTEGER,openPath TEXT NOT NULL,title TEXT,author TEXT,keyCount "
                  "INTEGER,referCount INTEGER,updateCount INTEGER,charSelect INTEGER,buffSize "
                  "INTEGER,buffPositionA INTEGER,buffPositionB INTEGER)",
                  "CREATE TABLE favoriteSubTable (id INTEGER PRIMARY KEY AUTOINCREMENT,path TEXT NOT "
                  "NULL,rootPath TEXT NOT NULL,title TEXT,updateCount INTEGER,charSelect INTEGER,buffSize "
                  "INTEGER,buffPositionA INTEGER,buffPositionB INTEGER)",
                  "CREATE TABLE groupTable (groupId INTEGER PRIMARY KEY AUTOINCREMENT,groupDesc TEXT)"}));
    EXPECT_EQ(Query("SELECT * FROM groupTable"), (std::vector<std::string>{"1|デフォルト"}));
    // Group 1 already exists now: the second start must succeed, add no row and show no message
    // box.
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(Query("SELECT * FROM groupTable"), (std::vector<std::string>{"1|デフォルト"}));
    EXPECT_EQ(Boxes(), "");
}

// The second start's failing insert counts as "already there" only when it failed on the key; any other
// failure of the step is reported.
TEST_F(FavoritesStoreTest, GroupOneInsertAcceptsOnlyTheExistingRow) {
    ASSERT_EQ(Start(), 0);
    // With the row gone, an existing key cannot be the reason for the failure that follows.
    Exec("DELETE FROM groupTable");
    // json() raises an error on malformed text, so the insert fails with something other than a
    // key conflict.
    Exec("CREATE TRIGGER broken BEFORE INSERT ON groupTable BEGIN SELECT json('x{'); END");
    EXPECT_NE(Start(), 0);
    EXPECT_NE(Boxes().find("SQLite3 step error Place=11311"), std::string::npos) << Boxes();
    // Nothing is left held: the next opening gets the mutex at once.
    EXPECT_EQ(WithDatabase([] { return 0; }), 0);
}

// keyCount is written as -1 only when the end is in view and the site code is not 0. With code 0,
// or with an end of 2048, it goes from 5 to 6 like referCount. The two positions are written
// exactly as Sync received them.
TEST_F(FavoritesStoreTest, ProgressStoreWritesKeyCountByTheEndRule) {
    ASSERT_EQ(Start(), 0);
    struct Case {
        const char* name;
        int32_t siteCode, end;
        const char* expected; // keyCount|referCount|buffPositionA|buffPositionB
    } cases[] = {
        {"text with its end in view", -1, -1, "-1|6|3|-1"},
        {"book with its end in view", 0, -1, "6|6|3|-1"},
        {"web page of a site, end in view", 2, -1, "-1|6|3|-1"},
        {"text in the middle", -1, 2048, "6|6|3|2048"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case seeds the same path, which is the primary key, so the previous row has to go
        // first.
        Exec("DELETE FROM favoriteTable");
        AddFavorite("/w/a.txt", 1, 1, "題", 5, 5);
        ShowDocument(u"/w/a.txt", {u"一行目\r\n", u"二行目"}, c.siteCode);
        Sync(3, c.end);
        EXPECT_TRUE(m_.isFavorite);
        // Sync only loads the count; the rise to 6 belongs to the store.
        EXPECT_EQ(m_.referCount, 5);
        ASSERT_EQ(StoreProgress(), 0);
        EXPECT_EQ(Query("SELECT keyCount, referCount, buffPositionA, buffPositionB FROM favoriteTable"),
                  (std::vector<std::string>{c.expected}));
    }
}

// Seeded at 1, the count goes to 2 with the first store after a Sync. The second store has no new
// Sync before it and leaves 2; another Sync and store give 3.
TEST_F(FavoritesStoreTest, ReferCountRisesOnlyAcrossALayout) {
    ASSERT_EQ(Start(), 0);
    AddFavorite("/w/a.txt", 1, 1, "題", 1, 1);
    ShowDocument(u"/w/a.txt", {u"本文"});
    Sync(0, 100);
    ASSERT_EQ(StoreProgress(), 0);
    ASSERT_EQ(StoreProgress(), 0);
    EXPECT_EQ(Query("SELECT referCount FROM favoriteTable"), (std::vector<std::string>{"2"}));
    Sync(0, 100);
    ASSERT_EQ(StoreProgress(), 0);
    EXPECT_EQ(Query("SELECT referCount FROM favoriteTable"), (std::vector<std::string>{"3"}));
}

// The root address is a favourite and 1.html a link row below it. A link entry sets both flags and
// fills rootPath, and the #part2 fragment does not prevent the match. 2.html lies under the same
// root but has no row, so a shared prefix is not enough.
TEST_F(FavoritesStoreTest, DocumentIsFoundAsFavoriteOrLinkEntry) {
    ASSERT_EQ(Start(), 0);
    AddFavorite("https://example.com/work/", 1, 2, "目次");
    AddLink("https://example.com/work/1.html", "https://example.com/work/", 2, 1, 0, 0);
    struct Case {
        const char16_t* path;
        bool favorite, link;
        const char* root;
    } cases[] = {
        {u"https://example.com/work/", true, false, ""},
        {u"https://example.com/work/1.html#part2", true, true, "https://example.com/work/"},
        {u"https://example.com/work/2.html", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.path));
        ShowDocument(c.path, {u"本文"}, 2);
        Sync(0, 10);
        EXPECT_EQ(m_.isFavorite, c.favorite);
        EXPECT_EQ(m_.isLinkEntry, c.link);
        EXPECT_EQ(platform::Utf16ToUtf8(m_.rootPath), c.root);
        EXPECT_EQ(m_.openPath, c.path); // an address opens from itself
    }
    // A link entry's position store reaches every row of its target.
    ShowDocument(u"https://example.com/work/1.html#part2", {u"本文"}, 2);
    Sync(7, -1);
    // The link row was seeded with 0|0, so 7|-1 can only come from this store, although the shown
    // address carries a fragment that the row lacks.
    ASSERT_EQ(WithDatabase([&] { return UpdateFavoriteLinkPosition(m_, 0); }), 0);
    EXPECT_EQ(Query("SELECT buffPositionA, buffPositionB FROM favoriteSubTable"),
              (std::vector<std::string>{"7|-1"}));
}

TEST_F(FavoritesStoreTest, SyncTakesSizeTitleAndAuthorOfTheShownDocument) {
    ASSERT_EQ(Start(), 0);
    ShowDocument(u"/w/none.txt", {});
    Sync(0, -1);
    EXPECT_EQ(m_.buffSize, 0);
    EXPECT_FALSE(m_.isFavorite);

    ShowDocument(u"/w/b.txt", {u"一\r\n", u"二行目です"});
    Sync(0, -1);
    EXPECT_EQ(m_.buffSize, text::MakeTextPosition(0, 1, 5));
    EXPECT_EQ(m_.title, u"b.txt"); // the file name while Aozora and Title are off

    app_->windowSettings.Aozora = app_->windowSettings.Title = 1;
    text::SetPathText(doc_->paths[text::kPathTitle], u"見出しの題（作者）");
    // Selector 0 takes the author from the first candidate, while the title keeps its bracketed
    // part.
    Sync(0, -1, 0, {u"候補の作者"});
    EXPECT_EQ(m_.title, u"見出しの題（作者）");
    EXPECT_EQ(m_.author, u"候補の作者");

    // -3 keeps what the previous document had, until a favourite's row replaces it.
    ShowDocument(u"/w/c.txt", {u"三"});
    text::SetPathText(doc_->paths[text::kPathTitle], u"別の題");
    Sync(0, -1, -3);
    EXPECT_EQ(m_.title, u"見出しの題（作者）");
    EXPECT_EQ(m_.author, u"候補の作者");
    // The row's title now wins over the kept one, and the author becomes the fixed one that
    // AddFavorite inserts.
    AddFavorite("/w/c.txt", 1, 1, "登録した題");
    Sync(0, -1, -3);
    EXPECT_EQ(m_.title, u"登録した題");
    EXPECT_EQ(m_.author, u"著");
}

// Texts read back that do not fit their buffer are cut to 511 units.
TEST_F(FavoritesStoreTest, LongStoredTitleIsCut) {
    ASSERT_EQ(Start(), 0);
    AddFavorite("/w/a.txt", 1, 1, std::string(600, 'x'));
    ShowDocument(u"/w/a.txt", {u"本文"});
    Sync(0, 1);
    EXPECT_EQ(m_.title, std::u16string(511, u'x'));
}

// The usual value is end × 100 / size rounded down: 50 of 200 gives 25%, 30 of 1000 gives 3%. An
// end of -1 gives 100%, and a top of 0 gives 0% even with end at 50 of 100. A full 100 of 100 is
// written 00%. The list and view texts differ only for a size of -1: 100% in the list, 0% in the
// view.
TEST(FavoritePercent, TextsAndSortValues) {
    struct Case {
        int32_t size, top, end;
        const char16_t* list;
        const char16_t* view;
    } cases[] = {
        {100, 10, -1, u"100%", u"100%"}, {100, 0, 50, u"0%", u"0%"},   {200, 5, 50, u"25%", u"25%"},
        {-1, 5, 50, u"100%", u"0%"},   {100, 5, 100, u"00%", u"00%"}, {0, 0, 0, u"0%", u"0%"},
        // Positions past 21,000 store lines: end × 100 passes 32 bits.
        {text::MakeTextPosition(30, 0, 0), 1, text::MakeTextPosition(15, 0, 0), u"50%", u"50%"},
        {1000, 7, 30, u"3%", u"3%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(FavoritePercentText(c.size, c.top, c.end), c.list);
        EXPECT_EQ(FavoriteViewPercentText(c.size, c.top, c.end), c.view);
    }
    // Turns the text back into a number, so that 3% sorts below 25% where comparing the strings
    // would put it above.
    EXPECT_EQ(FavoritePercentValue(u"0%"), 0);
    EXPECT_EQ(FavoritePercentValue(u"100%"), 100);
    EXPECT_EQ(FavoritePercentValue(u"25%"), 25);
    EXPECT_EQ(FavoritePercentValue(u"3%"), 3);
}

} // namespace
