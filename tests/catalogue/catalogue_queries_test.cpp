// The list queries over a small catalogue of our own, in the index and the bookshelf window, and the
// list model's layout of their rows.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <sstream>
#include <tuple>

#include "catalogue/bookshelf_table.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_queries.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "support/catalogue_fixture.h"

using namespace catalogue;
using cattest::ProgramFolder;
using cattest::Work;

namespace {

// Five works by three authors, chosen so that each filter divides them: 11 alone is in old kana,
// 20 alone has a translator, 12 has a plain 913 beside the K codes of 10 and 11, and 山 stands both
// in author 1's surname and in the title of work 30. The surnames sort かわかみ, もり, やまた, so lists run
// through authors 2, 3, 1.
std::vector<Work> Works() {
    std::vector<Work> works;
    auto add = [&](int product, int author, const char* s, const char* g, const char* ss, const char* gs,
                   const char* title, const char* titleSort, const char* kana, const char* role, const char* code,
                   const char* date) {
        Work w;
        w.productId = product;
        w.authorId = author;
        w.surname = s;
        w.given = g;
        w.surnameSort = ss;
        w.givenSort = gs;
        w.title = title;
        w.titleSort = titleSort;
        w.kanaType = kana;
        w.role = role;
        w.category = code;
        w.published = date;
        works.push_back(w);
    };
    add(10, 1, "山田", "一郎", "やまた", "いちろう", "春", "はる", "新字新仮名", "著者", "NDC K913", "2001-01-01");
    add(11, 1, "山田", "一郎", "やまた", "いちろう", "夏", "なつ", "旧字旧仮名", "著者", "NDC K914 K913", "2001-01-02");
    add(12, 1, "山田", "一郎", "やまた", "いちろう", "秋", "あき", "新字新仮名", "著者", "NDC 913", "2001-01-03");
    add(20, 2, "川上", "花子", "かわかみ", "はなこ", "海", "うみ", "新字新仮名", "翻訳者", "NDC 933", "2001-01-04");
    add(30, 3, "森", "太郎", "もり", "たろう", "山の歌", "やまのうた", "新字新仮名", "著者", "NDC K916 000",
        "2001-01-05");
    return works;
}

// The folder is declared before the data, so it is destroyed after it and outlives the window data
// that works on its files.
struct Catalogue {
    ProgramFolder folder;
    std::unique_ptr<CatalogueWindowData> data;
    // Mode 895 is the index window, 896 the bookshelf.
    explicit Catalogue(int mode = 895, const std::vector<Work>& works = Works()) {
        data = cattest::MakeWindowData(folder, mode);
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_EQ(cattest::BuildCatalogue(*data, cattest::CatalogueCsv(works)), 0);
        // The layout checks count in these heights: a closed author is 10 high, an opened one 20,
        // and scroll positions allow for the header's 20.
        data->model.lineHeight = 10;
        data->model.headerHeight = 20;
    }
    // Runs a query with the catalogue open; the product ids in list order.
    template <typename Fn> std::vector<uint32_t> Run(Fn fn) {
        CatalogueListModel& m = data->model;
        EXPECT_EQ(OpenCatalogueDatabase(m, 0), 0);
        CatalogueSession session(m);
        // The result code is kept and not checked, since some tests expect a failure. The rows
        // stay in the model after the run, and tests go on to read firstRow, lastRow and rowIndex.
        last = fn(m);
        std::vector<uint32_t> ids;
        for (CatalogueRow* r = m.firstRow; r; r = r->next)
            ids.push_back(r->productId);
        return ids;
    }
    int last = 0;
};

using Ids = std::vector<uint32_t>;

} // namespace

TEST(CatalogueQueries, SearchListCasesAndOrder) {
    Catalogue cat;
    CatalogueQueryState& q = cat.data->query;
    // Select 0 searches the authors' names and 1 the titles; type 0 takes any role, 1 authors, 2
    // translators. The expected cases come in pairs, the even one for new kana only and the odd
    // one after it for any: 山 by author is case 4 with newKana and 5 without, and only the second
    // lists work 11.
    struct Case {
        std::u16string text;
        int16_t select;
        int16_t type;
        uint8_t newKana;
        int expectedCase;
        Ids ids;
    } cases[] = {
        {u"", 0, 0, 0, 1, {20, 30, 12, 11, 10}}, // by authorNameSort2, authorId, productNameSort2
        {u"", 0, 0, 1, 0, {20, 30, 12, 10}},
        {u"", 0, 2, 0, 3, {20}},
        {u"", 0, 1, 1, 2, {30, 12, 10}},
        {u"やま", 0, 0, 0, 9, {12, 11, 10}},
        {u"山", 0, 0, 0, 5, {12, 11, 10}},
        {u"山", 0, 1, 1, 6, {12, 10}},
        {u"かわ", 0, 2, 0, 11, {20}},
        {u"やま", 1, 0, 0, 15, {30}},
        {u"山", 1, 0, 0, 13, {30}},
        {u"", 1, 0, 0, 1, {20, 30, 12, 11, 10}},
        {u"山", 0, 0, 1, 4, {12, 10}},
        {u"山", 0, 1, 0, 7, {12, 11, 10}},
        {u"やま", 0, 0, 1, 8, {12, 10}},
        {u"かわ", 0, 2, 1, 10, {20}},
        {u"山", 1, 0, 1, 12, {30}},
        {u"やま", 1, 0, 1, 14, {30}},
        {u"", 1, 0, 1, 0, {20, 30, 12, 10}},
    };
    // The bookshelf form of every case, with every work on the shelf, lists the same works.
    Catalogue shelf(896);
    ASSERT_NO_FATAL_FAILURE(cattest::ShelveWorks(shelf.data->model, {10u, 11u, 12u, 20u, 30u}, u"d"));
    for (const Case& c : cases) {
        q.queryString = c.text;
        q.querySelect = c.select;
        q.queryAuthorType = c.type;
        q.queryNewKana = c.newKana;
        std::u16string pattern;
        // The result tells kana from other text and so helps to pick the case: with all else equal
        // やま goes to 9 and 山 to 5. An empty pattern leaves nothing to search for, and select 1
        // then gets the same case as select 0.
        int folded = FoldKanaForSearch(c.text, pattern);
        EXPECT_EQ(CatalogueListCase(q, -1, folded, !pattern.empty()), c.expectedCase) << platform::Utf16ToUtf8(c.text);
        EXPECT_EQ(cat.Run([&](CatalogueListModel& m) { return QueryCatalogueList(m, 0, q, -1, true); }), c.ids)
            << platform::Utf16ToUtf8(c.text) << " case " << c.expectedCase;
        EXPECT_EQ(q.categoryQuery, 0);
        CatalogueQueryState& sq = shelf.data->query;
        sq = q;
        EXPECT_EQ(shelf.Run([&](CatalogueListModel& m) { return QueryCatalogueList(m, 0, sq, -1, true); }), c.ids)
            << "bookshelf case " << c.expectedCase;
    }
    // An author id in place of -1 overrides the search: the state still holds the last case, new
    // kana only, and yet work 11 in old kana is listed.
    EXPECT_EQ(shelf.Run([&](CatalogueListModel& m) { return QueryCatalogueList(m, 0, shelf.data->query, 1, true); }),
              (Ids{12, 11, 10}));
    // The list of one author has a case of its own, after the search cases 0 to 15.
    EXPECT_EQ(CatalogueListCase(q, 5, 0, false), 16);
    EXPECT_EQ(cat.Run([&](CatalogueListModel& m) { return QueryCatalogueList(m, 0, q, 1, true); }), (Ids{12, 11, 10}));
    EXPECT_EQ(q.authorId, 1);
}

// With the reset flag set, the length of the search text decides whether authors start open: the
// two characters of やま leave author 1 closed, the three of やまた open it.
TEST(CatalogueQueries, ResetFlagOpensLongSearchesOnly) {
    Catalogue cat;
    CatalogueQueryState& q = cat.data->query;
    CatalogueListModel& m = cat.data->model;
    q.queryString = u"やま";
    cat.Run([&](CatalogueListModel& mm) { return QueryCatalogueList(mm, 0, q, -1, true); });
    ASSERT_NE(m.firstRow, nullptr);
    EXPECT_EQ(m.firstRow->expanded, 0);
    EXPECT_EQ(m.rowIndex.size(), 1u); // one author, closed: one line
    EXPECT_EQ(m.firstRow->bottom - m.firstRow->top, 10);
    // The further works of a closed author get no line; they lie at the author's own position.
    EXPECT_EQ(m.lastRow->top, m.firstRow->top);
    q.queryString = u"やまた";
    cat.Run([&](CatalogueListModel& mm) { return QueryCatalogueList(mm, 0, q, -1, true); });
    EXPECT_EQ(m.firstRow->expanded, 1);
    EXPECT_EQ(m.firstRow->bottom - m.firstRow->top, 20); // author line and its first work
    // One line for the author together with work 12, then one each for 11 and 10.
    EXPECT_EQ(m.rowIndex.size(), 3u);
    EXPECT_EQ(m.lastRow->stripe, 3);
    EXPECT_TRUE(IsAuthorExpanded(m, 1));
}

TEST(CatalogueQueries, CategoriesNewWorksAndRanking) {
    Catalogue cat;
    CatalogueQueryState& q = cat.data->query;
    std::u16string pattern;
    BuildCategoryPattern(3, 91, pattern);
    EXPECT_EQ(pattern, u"K91%");
    q.categoryParm = pattern;
    // Work 11 has K914 and K913: listed once.
    EXPECT_EQ(cat.Run([&](CatalogueListModel& m) { return QueryCatalogueByCategory(m, 0, q, true); }),
              (Ids{30, 11, 10}));
    EXPECT_EQ(q.categoryQuery, 1);
    // The first argument sets the form: odd ones put a K in front, and 0 and 1 stand for one
    // digit, 2 and 3 for two, 4 and 5 for three. The number is filled up with zeros to that width,
    // so (5, 7) gives K007% and (2, 5) gives 05%.
    const std::pair<std::pair<int, int>, std::u16string> patterns[] = {
        {{0, 9}, u"9%"}, {{3, 91}, u"K91%"}, {{4, 913}, u"913%"}, {{5, 7}, u"K007%"}, {{1, 9}, u"K9%"}, {{2, 5}, u"05%"}};
    for (const auto& [args, expected] : patterns) {
        BuildCategoryPattern(args.first, args.second, pattern);
        EXPECT_EQ(pattern, expected);
    }
    // A pattern without its percent sign is refused, with one message box and a result other than
    // 0. The boxes are cleared first so that the count is of this call alone.
    q.categoryParm = u"K9";
    platform::ClearRecordedMessageBoxes();
    cat.Run([&](CatalogueListModel& m) { return QueryCatalogueByCategory(m, 0, q, true); });
    EXPECT_NE(cat.last, 0);
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_NE(platform::RecordedMessageBoxes()[0].text.find(u"Place=5619"), std::u16string::npos);

    // New works: today and later only, newest first.
    cat.data->context.settings.newProductDay = 0;
    {
        CatalogueListModel& m = cat.data->model;
        ASSERT_EQ(OpenCatalogueDatabase(m, 0), 0);
        CatalogueSession session(m);
        std::string today = platform::Utf16ToUtf8(NewWorksSince(0));
        char* err = nullptr;
        std::string sql = "UPDATE indexTable SET updDate='" + today + "' WHERE productId IN (10, 20);"
                          "UPDATE indexTable SET updDate='2999-01-01' WHERE productId = 30;";
        ASSERT_EQ(sqlite3_exec(m.database, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK);
    }
    // Works 11 and 12 keep their dates of 2001 and drop out. Work 30 is the newest; 20 and 10
    // share today's date, and the order of their authors puts 20 first.
    EXPECT_EQ(cat.Run([&](CatalogueListModel& m) { return QueryNewWorks(m, 0, q, true); }), (Ids{30, 20, 10}));
    EXPECT_EQ(q.categoryQuery, 2);

    // Work 999 is not in the catalogue: it gives no row but keeps its place, so 10 is ranked 3 and
    // not 2. The array is static and stays valid until the table is emptied below.
    static const uint32_t ranking[] = {20, 999, 10};
    SetAccessRankingTable(ranking);
    LoadAccessRanking(cat.data->model);
    EXPECT_EQ(cat.Run([&](CatalogueListModel& m) { return QueryAccessRanking(m, 0, q); }), (Ids{20, 10}));
    EXPECT_EQ(cat.data->model.firstRow->rank, 1);
    EXPECT_EQ(cat.data->model.lastRow->rank, 3);
    // The ranking table belongs to no single catalogue, so it is emptied again for the tests that
    // follow.
    SetAccessRankingTable({});
    EXPECT_TRUE(AccessRankingTable().empty());
}

TEST(CatalogueQueries, CountsAndAuthorRange) {
    Catalogue cat;
    int32_t count = -1;
    cat.Run([&](CatalogueListModel& m) {
        EXPECT_EQ(LoadCategoryFlags(m, 0), 0);
        return QueryAuthorIdRange(m, 0, 1, count);
    });
    EXPECT_EQ(count, 3);
    // A code counts by its three digits in sections, by the first two in divisions and by the
    // first in classes, under children if it has a K and under general if not. Work 11's K914 and
    // K913 are two sections but one division, which is why division 91 comes to three and not
    // four.
    const CategoryCountTables& t = CategoryCounts();
    EXPECT_EQ(t.sections[913].children, 2); // works 10 and 11
    EXPECT_EQ(t.sections[913].general, 1);  // work 12
    EXPECT_EQ(t.divisions[91].children, 3); // 10, 11 (once), 30
    EXPECT_EQ(t.classes[9].general, 1);     // 12 (20 has a translator only)
    // Code 000, the first of all, counts as any other: work 30.
    EXPECT_EQ(t.sections[0].general, 1);
    EXPECT_EQ(t.divisions[0].general, 1);
    EXPECT_EQ(t.classes[0].general, 1);
    EXPECT_EQ(t.classes[0].children, 0);
}

// A work's codes count once in each section, division and class they reach: a second code of a class
// the work already has still counts in its own division.
TEST(CatalogueQueries, EachCodeCountsInTheDivisionItOpens) {
    std::vector<Work> works = Works();
    // Only work 10 is left, so the counts below come from the one category text set next.
    works.resize(1);
    works[0].category = "NDC 913 926 914";
    Catalogue cat(895, works);
    cat.Run([&](CatalogueListModel& m) { return LoadCategoryFlags(m, 0); });
    EXPECT_EQ(cat.last, 0);
    const CategoryCountTables& t = CategoryCounts();
    for (int section : {913, 926, 914})
        EXPECT_EQ(t.sections[section].general, 1) << section;
    EXPECT_EQ(t.divisions[91].general, 1); // 913 and 914 once
    EXPECT_EQ(t.divisions[92].general, 1);
    EXPECT_EQ(t.classes[9].general, 1);
}

TEST(CatalogueQueries, BookshelfListsOnlyShelvedWorks) {
    Catalogue cat(896);
    CatalogueListModel& m = cat.data->model;
    ASSERT_EQ(OpenBookshelfTable(m, 0), 0);
    {
        CatalogueSession session(m);
        ASSERT_EQ(BeginCatalogueTransaction(m, 0), 0);
        // 101 is SQLITE_DONE, the result of an insert that has run to its end; 0 would not mean
        // success here.
        EXPECT_EQ(InsertBook(m, 0, 11, u"/d/山田一郎/x.zip", u"2020"), 101);
        EXPECT_EQ(InsertBook(m, 0, 20, u"/d/川上花子/y.zip", u"2020"), 101);
        // The books are committed while the session is still open; the runs below open the
        // catalogue anew and must find them.
        ASSERT_EQ(CommitCatalogueTransaction(m, 0), 0);
    }
    CatalogueQueryState& q = cat.data->query;
    EXPECT_EQ(cat.Run([&](CatalogueListModel& mm) { return QueryCatalogueList(mm, 0, q, -1, true); }), (Ids{20, 11}));
    q.queryNewKana = 1;
    EXPECT_EQ(cat.Run([&](CatalogueListModel& mm) { return QueryCatalogueList(mm, 0, q, -1, true); }), (Ids{20}));
    q.categoryParm = u"K91%";
    // queryNewKana is still 1, yet work 11 in old kana is listed: the list by category does not
    // apply it.
    EXPECT_EQ(cat.Run([&](CatalogueListModel& mm) { return QueryCatalogueByCategory(mm, 0, q, true); }), (Ids{11}));
    int32_t count = 0;
    cat.Run([&](CatalogueListModel& mm) { return QueryAuthorIdRange(mm, 0, 1, count); });
    EXPECT_EQ(count, 1);
}

// The list's texts are those SQLite gives as UTF-16 whatever the value's type and the file's encoding (a
// file made in UTF-8 by another program, values that are no text).
TEST(CatalogueQueries, ListTextsOfEveryValueTypeAndFileEncoding) {
    // One value for each of SQLite's storage classes, besides the empty text and a text with a
    // zero character inside, which a read up to the terminator would cut short.
    const char* values[] = {"NULL", "''", "'あいう'", "42", "1.5", "X'41004200'", "'a' || char(0) || 'b'"};
    for (const char* encoding : {"UTF-16le", "UTF-8"}) {
        ProgramFolder folder;
        auto data = cattest::MakeWindowData(folder);
        const std::string path = platform::Utf16ToUtf8(data->context.catalogueDatabasePath);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // SQLite fixes a file's text encoding when the database is first written. Making and
        // dropping a table forces that write, so the encoding is settled before the catalogue's
        // own tables are added.
        const std::string made =
            std::string("PRAGMA encoding='") + encoding + "'; CREATE TABLE x(a); DROP TABLE x;";
        ASSERT_EQ(sqlite3_exec(db, made.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        CatalogueListModel& m = data->model;
        // Opening gives the prepared file its indexTable. It is closed again at once, and the rows
        // go in through a plain connection.
        ASSERT_EQ(OpenCatalogueDatabase(m, 0), 0);
        CloseCatalogueDatabase(m);
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        std::vector<std::u16string> expected;
        // The author's number goes into the sort key, k1 to k7, which keeps the list in the order
        // of the values. An eighth and ninth value would still fit, but k10 would sort before k2.
        int author = 1;
        for (const char* v : values) {
            // One author each, in list order; the value in every text column the list reads.
            std::string sql =
                "INSERT INTO indexTable (id, productId, authorId, authorType, authorNameSort2, productName, "
                "productNameKana, productNameSub, productNameSubR, kanaType, authorNameS, authorNameF, "
                "authorNameSR, authorNameFR, zipUrl, htmlUrl, categoryCode, copyRight, copyRightA, updDate, "
                "txtUpdDate) VALUES (" +
                std::to_string(author * 10000000LL + 10) + ", 1, " + std::to_string(author) + ", 1, 'k" +
                std::to_string(author) + "'";
            // Sixteen copies, one for each column from productName to txtUpdDate; with the five
            // values before them they must fill the 21 columns named above.
            for (int i = 0; i < 16; ++i)
                sql += std::string(", ") + v;
            sql += ")";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
            // What SQLite's UTF-16 read of the stored value gives.
            sqlite3_stmt* s = nullptr;
            const std::string read =
                "SELECT productName FROM indexTable WHERE authorId = " + std::to_string(author);
            ASSERT_EQ(sqlite3_prepare_v2(db, read.c_str(), -1, &s, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
            // The text is asked for before its size, because the conversion to UTF-16 settles the
            // byte count. Half of that is the length in characters, given explicitly so that an
            // inner zero does not end the string. NULL comes as a null pointer and is expected as
            // an empty text. The copy is made before finalize, which ends the buffer's life.
            const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(s, 0));
            expected.push_back(p ? std::u16string(p, sqlite3_column_bytes16(s, 0) / 2) : std::u16string());
            sqlite3_finalize(s);
            ++author;
        }
        sqlite3_close(db);
        EXPECT_EQ(expected[2], u"あいう");
        EXPECT_EQ(expected[3], u"42");
        EXPECT_EQ(expected[6], std::u16string(u"a\0b", 3));
        ASSERT_EQ(OpenCatalogueDatabase(m, 0), 0);
        CatalogueSession session(m);
        ASSERT_EQ(QueryCatalogueList(m, 0, data->query, -1, true), 0);
        const CatalogueRow* r = m.firstRow;
        for (size_t i = 0; i < std::size(values); ++i) {
            ASSERT_NE(r, nullptr);
            for (const std::u16string* t :
                 {&r->productName, &r->productNameKana, &r->productNameSub, &r->productNameSubR, &r->kanaType,
                  &r->authorNameS, &r->authorNameF, &r->authorNameSR, &r->authorNameFR, &r->zipUrl,
                  &r->htmlUrl, &r->categoryCode, &r->copyRight, &r->copyRightA, &r->updDate, &r->txtUpdDate})
                EXPECT_EQ(*t, expected[i]) << encoding << " " << values[i];
            r = r->next;
        }
        EXPECT_EQ(r, nullptr);
    }
}

TEST(CatalogueQueries, IntegrityCheckStopsTheList) {
    Catalogue cat;
    static const uint32_t works[] = {12};
    SetIntegrityCheckWorks(works);
    platform::ClearRecordedMessageBoxes();
    CatalogueQueryState& q = cat.data->query;
    cat.Run([&](CatalogueListModel& m) { return QueryCatalogueList(m, 0, q, -1, true); });
    // Undone at once, ahead of the ASSERT that may leave the test early, because the setting is
    // not tied to this catalogue and would stop later lists too.
    SetIntegrityCheckWorks({});
    EXPECT_EQ(cat.last, 1);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"データベースが改変された可能性があるので、プログラムを終了します。");
}

// The whole index's list and a long list of new works, long enough to be read in slices on several
// connections, come out as the one statement lists them: every row, its values and its layout, in order
// (rows whose order keys are all equal as the statement orders them), also a second time, when the rows
// of the first are reused, and with the authors' lines opened or closed by the list before.
TEST(CatalogueQueries, ALongListReadInSlicesIsTheOneStatementsList) {
    ProgramFolder folder;
    auto data = cattest::MakeWindowData(folder);
    std::vector<Work> works;
    // Two rows for each of 10500 products, an author at even i and a translator at odd. The factor
    // 7919 scatters the author ids over 1 to 3001, so rows do not arrive in list order. Where an
    // odd i ends in 1 the translator takes the author's id: row 11 reckons with 10 and gets 1165,
    // as row 10 did.
    for (int i = 0; i < 21000; ++i) {
        Work w;
        w.productId = 1 + i / 2;
        w.authorId = 1 + (i * 7919) % 3001;
        w.role = i % 2 ? "翻訳者" : "著者";
        // Some works' two rows are of one person: all their order keys are equal.
        if (i % 2 && i % 5 == 1) w.authorId = 1 + ((i - 1) * 7919) % 3001;
        // At most 100 surname keys for 3001 authors, and 17 title keys below, make many ties, so
        // the later keys of the order matter too.
        w.surnameSort = std::string(w.authorId % 3 ? "や" : "か") + std::to_string(w.authorId % 50);
        w.titleSort = "た" + std::to_string(w.productId % 17);
        w.title = "題" + std::to_string(i);
        w.subtitleKana = w.productId % 4 ? "" : "ふ";
        w.published =
            "20" + std::to_string(10 + w.productId % 15) + "-0" + std::to_string(1 + w.productId % 9) + "-11";
        works.push_back(w);
    }
    ASSERT_EQ(cattest::BuildCatalogue(*data, cattest::CatalogueCsv(works)), 0);
    CatalogueListModel& m = data->model;
    m.lineHeight = 10;
    m.headerHeight = 20;
    CatalogueQueryState& q = data->query;
    using Row = std::tuple<int64_t, uint32_t, int32_t, int16_t, std::u16string, std::u16string,
                           std::u16string, std::u16string, int32_t, int32_t, int32_t, uint8_t, uint8_t>;
    // Values are copied out because the next query reuses the rows; kept pointers would compare
    // the new list with itself. For the same reason the line index is taken with row ids.
    auto rows = [&](const std::function<int()>& query) {
        EXPECT_EQ(OpenCatalogueDatabase(m, 0), 0);
        CatalogueSession session(m);
        EXPECT_EQ(query(), 0);
        std::vector<Row> out;
        for (const CatalogueRow* r = m.firstRow; r; r = r->next)
            out.emplace_back(r->rowId, r->productId, r->authorId, r->authorType, r->productName,
                             r->authorNameS, r->productNameSubR, r->updDate, r->top, r->bottom, r->stripe,
                             r->authorRow, r->expanded);
        std::vector<std::pair<int32_t, int64_t>> index;
        for (const auto& [bottom, r] : m.rowIndex)
            index.emplace_back(bottom, r->rowId);
        return std::make_pair(out, index);
    };
    // The ids as the one statement of the list gives them.
    const std::string columns =
        "SELECT id, productId, authorId, authorType, productName, productNameKana, productNameSub, "
        "productNameSubR, kanaType, authorNameS, authorNameF, authorNameSR, authorNameFR, zipUrl, htmlUrl, "
        "categoryCode, copyRight, copyRightA, updDate, txtUpdDate FROM indexTable";
    // The id is the first column selected, so it is the part of each output line before the first
    // bar, whatever the other columns hold.
    auto statementIds = [&](const std::string& rest) {
        std::vector<int64_t> ids;
        std::istringstream lines(cattest::Sqlite(data->context.catalogueDatabasePath, columns + rest));
        for (std::string line; std::getline(lines, line);)
            ids.push_back(std::stoll(line.substr(0, line.find('|'))));
        return ids;
    };
    auto idsOf = [](const std::vector<Row>& list) {
        std::vector<int64_t> ids;
        for (const Row& r : list)
            ids.push_back(std::get<0>(r));
        return ids;
    };
    const std::string order =
        " ORDER BY authorNameSort2 ASC, authorId ASC, productNameSort2 ASC, productNameSubR ASC";
    auto list = [&](bool newKana, bool reset) {
        q.queryString.clear();
        q.queryNewKana = newKana ? 1 : 0;
        return rows([&] { return QueryCatalogueList(m, 0, q, -1, reset); });
    };
    // Every work is 新字新仮名: the new-kana list holds the same rows, read by one statement.
    const auto once = list(true, true);
    ASSERT_EQ(once.first.size(), works.size());
    // Comparing inside EXPECT_TRUE keeps a failure short, where EXPECT_EQ would print from both
    // long lists.
    EXPECT_TRUE(idsOf(once.first) == statementIds(order));
    EXPECT_TRUE(list(false, true) == once);
    EXPECT_TRUE(list(false, true) == once);
    q.querySelect = 1; // every author open
    const auto open = list(true, true);
    EXPECT_TRUE(list(false, true) == open);
    q.querySelect = 0;
    // Select is back at 0 and nothing is reset, so the open and closed flags left by the lists
    // above decide the layout, and both ways of reading must follow them alike.
    const auto byFlags = list(true, false);
    EXPECT_TRUE(list(false, false) == byFlags);

    // 10950 days, about thirty years, to reach back beyond the works' dates, which begin in 2010.
    data->context.settings.newProductDay = 365 * 30;
    const std::string since = platform::Utf16ToUtf8(NewWorksSince(data->context.settings.newProductDay));
    for (bool expand : {true, false}) {
        const auto fresh = rows([&] { return QueryNewWorks(m, 0, q, expand); });
        EXPECT_GT(fresh.first.size(), 5000u);
        // Dropping nine characters takes " ORDER BY" off the front, so the usual keys follow
        // updDate and settle works of the same day.
        EXPECT_TRUE(idsOf(fresh.first) == statementIds(" WHERE updDate >= '" + since +
                                                       "' ORDER BY updDate DESC," + order.substr(9)))
            << expand;
    }
}

TEST(CatalogueListModelTest, AuthorsOpenCloseAndChecks) {
    Catalogue cat;
    CatalogueQueryState& q = cat.data->query;
    CatalogueListModel& m = cat.data->model;
    cat.Run([&](CatalogueListModel& mm) { return QueryCatalogueList(mm, 0, q, -1, true); });
    // Three closed authors: one line each.
    ASSERT_EQ(m.rowIndex.size(), 3u);
    // The flag is set first and shows in the lines once they are laid out again.
    SetAuthorExpanded(m, 1, true);
    RelayoutByExpandState(m);
    // Author 1 (third): its first work shares the author's row, the others follow one line each.
    CatalogueRow* author = m.rowIndex[2].second;
    EXPECT_EQ(author->authorId, 1);
    EXPECT_EQ(author->bottom - author->top, 20);
    // Three author lines and two more for works 11 and 10; work 12 stays within the author's row.
    EXPECT_EQ(m.rowIndex.size(), 5u);
    EXPECT_EQ(m.lastRow->top, author->bottom + 10);

    // Scrolled into the middle of the opened author: it stays at the top.
    ShowAllWorks(m, 0, std::array<int32_t, 2>{0, 0}.data());
    // Allowing for the header of 20, the view begins 5 below the author's row, half way down the
    // line of work 11, with the author's own line already scrolled out. Once the works are closed
    // that line is gone, and the scroll has to move to the author it belonged to.
    int32_t scroll[2] = {0, author->bottom - 20 + 5};
    ShowAuthorsOnly(m, 0, scroll);
    EXPECT_EQ(scroll[1], author->top - 20);
    EXPECT_FALSE(IsAuthorExpanded(m, 1));

    // Without a zip address work 10 cannot be checked, while its author's mark is set all the
    // same.
    m.lastRow->zipUrl.clear();
    CheckAllRows(m);
    EXPECT_EQ(m.lastRow->workChecked, 0);
    EXPECT_EQ(m.lastRow->authorChecked, 1);
    EXPECT_EQ(m.firstRow->workChecked, 1);
    UncheckAllRows(m);
    EXPECT_EQ(m.firstRow->workChecked, 0);
    // Any author id has its own flag.
    SetAuthorExpanded(m, 1234567, true);
    SetAuthorExpanded(m, -5, true);
    EXPECT_TRUE(IsAuthorExpanded(m, 1234567));
    EXPECT_TRUE(IsAuthorExpanded(m, -5));
    // An id whose flag was never set reads as closed.
    EXPECT_FALSE(IsAuthorExpanded(m, 20000));
}
