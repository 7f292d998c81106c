// The index build from catalogue CSV text: records, the header's column map, the folds, the row ids and
// the classification rows, checked in the database (also with the sqlite3 command).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <sqlite3.h>

#include "catalogue/bookshelf_table.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/csv_index.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/ui/message_box.h"
#include "support/catalogue_fixture.h"

using namespace catalogue;
using cattest::ProgramFolder;
using cattest::Work;

namespace {

std::u16string U(const std::string& s) {
    return platform::Utf8ToUtf16(s);
}

// Splits the text (one store line) into records; each record as its text entries joined by '|'.
std::vector<std::u16string> Records(cattest::ProgramFolder& folder, const std::u16string& text) {
    auto data = cattest::MakeWindowData(folder);
    // The whole text is one store line, so an entry's start column is also its index in text; with
    // more lines the substr below would cut the wrong place.
    cattest::FillStore(*data, {text});
    std::vector<std::u16string> out;
    CsvPosition pos{data->store->firstBlock, 0, 0};
    CsvRecord record;
    // SplitCsvRecord moves the position on, and a null block after the last record ends the loop.
    while (pos.block) {
        EXPECT_TRUE(SplitCsvRecord(record, pos));
        std::u16string joined;
        for (const CsvFieldEntry& e : record.entries) {
            // The kind carries kCsvAtEnd as an extra bit, which must be masked off before
            // comparing; otherwise a text entry with that bit set would be left out.
            if ((e.kind & ~kCsvAtEnd) != kCsvText) continue;
            // The bar goes in only after earlier text, so empty fields leave no trace: ",,x" gives
            // "x", not "||x".
            if (!joined.empty()) joined += u'|';
            joined += text.substr(e.start.column, e.length);
        }
        out.push_back(joined);
    }
    return out;
}

// The answer has a line for each row, closed by a line feed, with the columns joined by '|'; the
// expected strings below are written in that form.
std::string Query(const std::u16string& db, const std::string& sql) {
    return cattest::Sqlite(db, sql);
}

// The store filled with the lines and built and committed as the update does; the build's result.
int BuildLines(CatalogueWindowData& data, const std::vector<std::u16string>& lines) {
    cattest::FillStore(data, lines);
    CatalogueListModel& m = data.model;
    // The order matters: the tables are recreated first, the inserts are prepared inside a
    // session, and the commit comes last. The first code other than 0 is returned at once, and the
    // session then ends without a commit.
    if (int rc = RecreateIndexTables(m, 0)) return rc;
    CatalogueSession session(m);
    if (int rc = PrepareIndexInserts(m, 0)) return rc;
    if (int rc = BuildIndexTables(data.records, 0, m, *data.store)) return rc;
    return CommitCatalogueTransaction(m, 0);
}

} // namespace

// The expected strings keep their quotes, because the splitter reports where a field's text lies
// and does not unquote it. The outer quotes come off later, in the index build.
TEST(CsvRecords, SplitTable) {
    ProgramFolder folder;
    struct Case {
        std::u16string text;
        std::vector<std::u16string> records;
    } cases[] = {
        {u"a,b\r\nc,d\r\n", {u"a|b", u"c|d"}},             // CR LF at the end: no empty record
        {u"a,b\nc,d", {u"a|b", u"c|d"}},                   // no final line end: the last one still comes
        {u"a,\"b,c\",d\r\n", {u"a|\"b,c\"|d"}},            // a quoted comma stays
        {u"\"x\"\"y\"\"z\"\n", {u"\"x\"\"y\"\"z\""}},      // doubled quotes stay doubled
        {u"\"one\rtwo\",3\r\n", {u"\"one", u"two\",3"}},   // a line end ends the record inside quotes
        {u"a\rb\r", {u"a", u"b"}},                         // lone CRs, the last one at the very end
        {u",,x\n", {u"x"}},                                // empty fields give no text
    };
    for (const Case& c : cases)
        EXPECT_EQ(Records(folder, c.text), c.records) << platform::Utf16ToUtf8(c.text);
}

// A field holds up to 65,535 units, however the store cuts them into lines; one more is too long.
TEST(CsvRecords, AFieldOfTheLongestLengthSplits) {
    ProgramFolder folder;
    for (size_t extra : {0, 1}) {
        SCOPED_TRACE(extra);
        auto data = cattest::MakeWindowData(folder);
        std::vector<std::u16string> store{u"1,"};
        for (int i = 0; i < 65; ++i)
            store.push_back(std::u16string(1000, u'あ'));
        // 65 lines of 1,000 units and this one of 535 make 65,535, the largest value of 16
        // unsigned bits; with extra = 1 the field has 65,536.
        store.push_back(std::u16string(535 + extra, u'あ') + u",x\n");
        cattest::FillStore(*data, store);
        CsvPosition pos{data->store->firstBlock, 0, 0};
        CsvRecord record;
        ASSERT_EQ(SplitCsvRecord(record, pos), extra == 0);
        // After a failed split only the result is checked; the record's entries are not read.
        if (extra) continue;
        int32_t second = 0;
        // Fields are numbered from 1, so the long one is field 2. It is spread over 66 store lines
        // and may come as several text entries, so their lengths are added up.
        for (const CsvFieldEntry& e : record.entries)
            if (e.field == 2 && (e.kind & ~kCsvAtEnd) == kCsvText) second += e.length;
        EXPECT_EQ(second, 65535);
    }
}

TEST(CsvRecords, FoldTable) {
    struct Case {
        std::u16string text;
        std::u16string pattern;
        int result;
    } cases[] = {
        {u"がっこう", u"かつこう%", 0}, {u"Ａｂ", u"AB%", 1}, {u"・", u"", 0}, {u"", u"", 0},
        {u"やま", u"やま%", 0},         {u"山", u"山%", 1},   {u"ヴァ", u"ヴア%", 1},
    };
    // The pattern is the folded text with a closing %, but text that folds away altogether, such
    // as the lone middle dot, gives an empty pattern without it. In these rows the result is 0 for
    // hiragana or nothing left, and 1 for Latin letters, kanji and katakana.
    for (const Case& c : cases) {
        std::u16string pattern;
        EXPECT_EQ(FoldKanaForSearch(c.text, pattern), c.result) << platform::Utf16ToUtf8(c.text);
        EXPECT_EQ(pattern, c.pattern) << platform::Utf16ToUtf8(c.text);
    }
    // Units of each range, its two ends among them.
    const std::pair<char16_t, char16_t> units[] = {
        {u'a', u'A'},   {u'ｚ', u'Z'},  {u'７', u'7'},  {u'〇', u'0'},  {u'九', u'9'},  {u'ぁ', u'あ'},
        {u'ゖ', u'け'}, {u'ぢ', u'ち'}, {u'ぽ', u'ほ'}, {u'ゔ', u'う'}, {u'ゑ', u'え'}, {u'を', u'を'},
        {u'ヵ', u'カ'}, {u'ド', u'ト'}, {u'パ', u'ハ'}, {u'ヸ', u'イ'}, {u'ヺ', u'オ'}, {u'ヷ', u'ワ'},
        {u'ヴ', u'ヴ'}, {u'澤', u'沢'}, {u'龍', u'竜'}, {u'漢', u'漢'}, {u'z', u'Z'},   {u'Ａ', u'A'},
        {u'Ｚ', u'Z'},  {u'ａ', u'A'},  {u'０', u'0'},  {u'９', u'9'},
    };
    // The two kana sets do not fold alike, so one shared offset would break the table: ゔ becomes う
    // while ヴ stays, and ゑ becomes え while を stays. A failure prints the unit's number.
    for (auto [in, out] : units)
        EXPECT_EQ(FoldSortKeyText(in), out) << int(in);
}

TEST(IndexBuild, RowsKeysAndIds) {
    ProgramFolder folder;
    auto data = cattest::MakeWindowData(folder);
    Work a;
    a.productId = 1567;
    a.authorId = 35;
    a.title = "「坊っちゃん」";
    a.surname = "夏目";
    a.given = "漱石";
    Work b = a;
    b.productId = 2;
    // The trailing space counts: this role is not taken as 著者, so the row gets authorType 0
    // instead of 1, and the kana type with its space gives newKana 5.
    b.role = "著者 ";
    b.kanaType = "新字新仮名 ";
    b.title = "\"X,Y\"";
    Work c = a;
    c.productId = 3;
    c.role = "翻訳者";
    c.title = "\"q\"\"r\"\"s\"";
    ASSERT_EQ(cattest::BuildCatalogue(*data, cattest::CatalogueCsv({a, b, c})), 0);
    const std::u16string& db = data->context.catalogueDatabasePath;
    // The id is person * 10,000,000 + work * 10 + authorType: 35, 1567 and 1 give 350015671. In
    // the sort name the brackets are dropped and the small kana become large ones.
    EXPECT_EQ(Query(db, "SELECT id, authorType, productNameSort1, authorNameSort1, authorNameSort2, newKana "
                        "FROM indexTable WHERE productId = 1567"),
              "350015671|1|坊つちやん|夏目漱石|せいめい|1\n");
    EXPECT_EQ(Query(db, "SELECT authorType, newKana, productNameSubR IS NULL, productName FROM indexTable "
                        "WHERE productId = 2"),
              "0|5|1|X,Y\n");
    // Only the outer quotes are removed; the doubled quotes inside stay doubled in the table.
    EXPECT_EQ(Query(db, "SELECT authorType, productName FROM indexTable WHERE productId = 3"), "2|q\"\"r\"\"s\n");
    EXPECT_EQ(Query(db, "SELECT count(*) FROM indexTable"), "3\n");
}

// A blank line holds no work: it makes no row, however it ends and however many follow one another (two
// empty rows would share the key 0 and fail the whole build), and the records around it keep their rows.
TEST(IndexBuild, BlankLinesMakeNoRows) {
    ProgramFolder folder;
    Work a;
    a.productId = 11;
    a.authorId = 5;
    Work b = a;
    b.productId = 12;
    const std::string records = cattest::CatalogueCsv({a, b});
    // The text ends in CR LF at size - 2, so a search from size - 3 passes over that pair and
    // finds the one before b's record; adding 2 steps over it.
    const size_t second = records.rfind("\r\n", records.size() - 3) + 2; // where b's record starts
    for (const char* blank : {"\r\n", "\n", "\r", "\r\n\r\n", "\n\r\n\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(blank)));
        auto data = cattest::MakeWindowData(folder);
        const std::string csv =
            records.substr(0, second) + blank + records.substr(second) + blank; // between and after
        ASSERT_EQ(cattest::BuildCatalogue(*data, csv), 0);
        // Person 5 with works 11 and 12, both of authorType 1, gives 50000000 + 110 + 1 and
        // 50000000 + 120 + 1.
        EXPECT_EQ(Query(data->context.catalogueDatabasePath, "SELECT id FROM indexTable ORDER BY id"),
                  "50000111\n50000121\n");
    }
}

TEST(IndexBuild, QuotedOrBareHeadersReorderedMapAlike) {
    ProgramFolder folder;
    for (bool quoted : {false, true}) {
        auto data = cattest::MakeWindowData(folder);
        auto q = [&](const char* s) { return quoted ? "\"" + std::string(s) + "\"" : std::string(s); };
        // Columns are found by name, not by place: the unknown column 余分 is passed over, and a
        // column missing from the header, like zipUrl, stays NULL. The row's id is 7 * 10,000,000
        // + 9 * 10 + 1 = 70000091.
        std::string csv = q("人物ID") + ",余分," + q("作品名") + "," + q("作品ID") + "," + q("役割フラグ") + "," +
                          q("分類番号") + "\r\n" + "7,x," + q("題") + ",9,著者,NDC 913\r\n";
        ASSERT_EQ(cattest::BuildCatalogue(*data, csv), 0);
        const std::u16string& db = data->context.catalogueDatabasePath;
        EXPECT_EQ(Query(db, "SELECT id, productName, productNameSubR IS NULL, zipUrl IS NULL FROM indexTable"),
                  "70000091|題|1|1\n")
            << quoted;
        EXPECT_EQ(Query(db, "SELECT catId FROM categoryTable"), "90913\n") << quoted;
    }
}

TEST(IndexBuild, ClassificationRows) {
    ProgramFolder folder;
    struct Case {
        const char* code;
        int role; // 1 著者
        const char* rows; // catId|id|nFlag|nnFlag|categoryCode2 lines
    } cases[] = {
        {"NDC 913 926", 1, "15670913|10015671|1|1|913\n15670926|10015671|0|1|926\n"},
        {"NDC 913 914", 1, "15670913|10015671|1|1|913\n15670914|10015671|0|0|914\n"},
        {"NDC 9130 K913", 1, ""},
        {"NDC 913 9140", 1, "15670913|10015671|1|1|913\n"},
        {"NDC 913 K913", 1, "15670913|10015671|1|1|913\n15671913|10015671|1|1|K913\n"},
        {"NDC 913 X14", 1, "15670913|10015671|1|1|913\n"},
        {"913", 1, ""},
        {"", 1, ""},
        {"NDC 913", 2, ""},
    };
    // catId is work * 10,000 + section, with 1,000 more for a K code: 15670913 and 15671913. nFlag
    // marks the work's first row in a class and nnFlag its first in a division: after 913, 926
    // gives 0 and 1, while 914 gives 0 and 0. K codes count separately. A malformed code ends the
    // reading, so the K913 after 9130 makes no row, and a translator's record makes none either.
    for (const Case& c : cases) {
        auto data = cattest::MakeWindowData(folder);
        Work w;
        w.productId = 1567;
        w.authorId = 1;
        w.category = c.code;
        w.role = c.role == 1 ? "著者" : "翻訳者";
        ASSERT_EQ(cattest::BuildCatalogue(*data, cattest::CatalogueCsv({w})), 0);
        EXPECT_EQ(Query(data->context.catalogueDatabasePath,
                        "SELECT catId, id, nFlag, nnFlag, categoryCode2 FROM categoryTable ORDER BY catId"),
                  c.rows)
            << c.code;
    }
}

TEST(IndexBuild, TwoAuthorsShareTheFirstAuthorsRows) {
    // The rows go in by key (person first); the categories still belong to the row the catalogue names
    // first, whichever person's it is.
    struct Case {
        // The persons of the first and second record in catalogue order, which need not be the
        // order of their keys.
        int firstAuthor, secondAuthor;
        const char* secondCategory;
        const char* rows;
    } cases[] = {
        {1, 2, "NDC 913 K913", "15670913|10015671\n15671913|10015671\n"},
        {2, 1, "NDC 913 914", "15670913|20015671\n15670914|10015671\n15671913|20015671\n"},
    };
    // In the second case person 2 is named first. Key 10015671 sorts before 20015671, yet the
    // shared 913 belongs to 20015671; only 914, which the first record lacks, goes to person 1.
    for (const Case& c : cases) {
        ProgramFolder folder;
        auto data = cattest::MakeWindowData(folder);
        Work a;
        a.productId = 1567;
        a.authorId = c.firstAuthor;
        a.category = "NDC 913 K913";
        Work b = a;
        b.authorId = c.secondAuthor;
        b.category = c.secondCategory;
        ASSERT_EQ(cattest::BuildCatalogue(*data, cattest::CatalogueCsv({a, b})), 0);
        EXPECT_EQ(
            Query(data->context.catalogueDatabasePath, "SELECT catId, id FROM categoryTable ORDER BY catId"),
            c.rows)
            << c.firstAuthor;
    }
    // Ids of six digits no longer overflow the classification key.
    EXPECT_EQ(CategoryId(300000, 1, 913), int64_t{3000001913});
}

TEST(IndexBuild, ProgressAboveTwoHundredLines) {
    ProgramFolder folder;
    for (int lines : {200, 201}) {
        auto data = cattest::MakeWindowData(folder);
        // The header is one of the counted store lines, so the two rounds have 199 and 200
        // records.
        std::vector<std::u16string> store{U("作品ID,人物ID,役割フラグ\n")};
        for (int i = 1; i < lines; ++i)
            store.push_back(platform::ToU16(i) + u",1,著者\n");
        ASSERT_EQ(BuildLines(*data, store), 0);
        // The holder keeps what the build reported, so the captions and percentages can be read
        // after it has finished. At 200 lines nothing is reported; at 201 there is one caption,
        // and the last percentage is 99, not 100.
        const auto& captions = data->progress.holder.captions;
        if (lines == 200) {
            EXPECT_TRUE(captions.empty());
        } else {
            ASSERT_EQ(captions.size(), 1u);
            EXPECT_EQ(captions[0], u"インデックステーブル作成中");
            EXPECT_FALSE(data->progress.cancelEnabled);
            EXPECT_FALSE(data->progress.holder.shown);
            EXPECT_EQ(data->progress.holder.percents.back(), 99);
        }
    }
}

TEST(IndexBuild, ACatalogueOfManyBlocksBuildsEveryRecordOnce) {
    // Records cut across store lines and blocks anywhere, with every kind of line end, so that the
    // stretches read apart begin and end everywhere a record can.
    ProgramFolder folder;
    auto data = cattest::MakeWindowData(folder);
    std::u16string text = u"作品ID,作品名,人物ID,役割フラグ,分類番号\r\n";
    const int kRecords = 9000;
    long long products = 0, authors = 0;
    const char16_t* ends[] = {u"\r\n", u"\n", u"\r"};
    for (int i = 1; i <= kRecords; ++i) {
        // Spreads the persons over 1 to 500 in mixed order, so catalogue order and key order
        // differ: works 1, 2 and 3 get persons 38, 75 and 112.
        const int author = i * 37 % 500 + 1;
        products += i;
        authors += author;
        // Each fourth title is quoted and holds a comma and doubled quotes, so a cut can fall
        // inside quotes or between the two quotes of a pair. The line ends take turns by i % 3,
        // which also lets a CR LF be split across two store lines.
        text += platform::ToU16(i) + (i % 4 == 0 ? u",\"題,\"\"名\"\"\"," : u",題,") +
                platform::ToU16(author) + u",著者,NDC 913" + ends[i % 3];
    }
    std::vector<std::u16string> lines;
    for (size_t at = 0, i = 0; at < text.size(); ++i) {
        // The pieces are 1, 3, 5, 2 and 4 units long, over and over, so the cuts drift through the
        // records instead of falling at the same place in each.
        const size_t n = 1 + i * 7 % 5;
        lines.push_back(text.substr(at, n));
        at += n;
    }
    // Guards the premise of the test: with too few store lines the text would not be spread over
    // many blocks.
    ASSERT_GT(lines.size(), 16u * 1024);
    ASSERT_EQ(BuildLines(*data, lines), 0);
    // The count alone would miss one record lost and another read twice; the sums of works and
    // persons would show it. char(34, 34) is a pair of double quotes, and 9000 / 4 = 2250 titles
    // have them.
    EXPECT_EQ(Query(data->context.catalogueDatabasePath,
                    "SELECT count(*), sum(productId), sum(authorId), sum(productName = '題'), "
                    "sum(productName = '題,' || char(34, 34) || '名' || char(34, 34)) FROM indexTable"),
              std::to_string(kRecords) + "|" + std::to_string(products) + "|" + std::to_string(authors) +
                  "|" + std::to_string(kRecords - kRecords / 4) + "|" + std::to_string(kRecords / 4) + "\n");
    // Each record has one section and a work number of its own, so there is one category row for
    // each record.
    EXPECT_EQ(Query(data->context.catalogueDatabasePath, "SELECT count(*) FROM categoryTable"),
              std::to_string(kRecords) + "\n");
    // The progress rises to the end as the rows go in.
    const auto& percents = data->progress.holder.percents;
    // Checked first, because back() on an empty list is undefined.
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 99);
}

TEST(IndexBuild, AFieldTooLongStopsTheBuild) {
    ProgramFolder folder;
    auto data = cattest::MakeWindowData(folder);
    std::vector<std::u16string> store{U("作品ID,作品名\n"), u"1,"};
    std::u16string line(1000, u'あ');
    for (int i = 0; i < 66; ++i)
        store.push_back(line); // 66,000 units in one field
    store.push_back(u"\n");
    cattest::FillStore(*data, store);
    CatalogueListModel& m = data->model;
    // The steps are written out instead of calling BuildLines, so that the code 1 is known to come
    // from BuildIndexTables and not from an earlier step.
    ASSERT_EQ(RecreateIndexTables(m, 0), 0);
    CatalogueSession session(m);
    ASSERT_EQ(PrepareIndexInserts(m, 0), 0);
    // Cleared just before the build, so the single box counted below is the one it raised.
    platform::ClearRecordedMessageBoxes();
    EXPECT_EQ(BuildIndexTables(data->records, 0, m, *data->store), 1);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"バッファオーバーフロー。プログラムを終了します。");
}

TEST(IndexBuild, AFieldAcrossStoreLinesIsGathered) {
    ProgramFolder folder;
    auto data = cattest::MakeWindowData(folder);
    // The quoted title opens in one store line and closes in the next. The two parts must be
    // joined before the outer quotes come off, to give 前後.
    cattest::FillStore(*data, {U("作品ID,作品名,人物ID\n1,\"前"), U("後\",5\n")});
    CatalogueListModel& m = data->model;
    ASSERT_EQ(RecreateIndexTables(m, 0), 0);
    {
        // The inner block closes the session after the commit and before the table is queried.
        CatalogueSession session(m);
        ASSERT_EQ(PrepareIndexInserts(m, 0), 0);
        ASSERT_EQ(BuildIndexTables(data->records, 0, m, *data->store), 0);
        ASSERT_EQ(CommitCatalogueTransaction(m, 0), 0);
    }
    EXPECT_EQ(Query(data->context.catalogueDatabasePath, "SELECT productName, authorId FROM indexTable"),
              "前後|5\n");
}

TEST(IndexBuild, ProductIndexOnceAndIfMissing) {
    ProgramFolder folder;
    auto data = cattest::MakeWindowData(folder);
    ASSERT_EQ(cattest::BuildCatalogue(*data, cattest::CatalogueCsv({Work{}})), 0); // creates productIndex
    CatalogueListModel& m = data->model;
    // Opens the finished catalogue as it stands; RecreateIndexTables would start a new one
    // instead.
    ASSERT_EQ(OpenCatalogueDatabase(m, 0), 0);
    CatalogueSession session(m);
    // EnsureProductIndex accepts an index that is already there, while CreateProductIndex below
    // fails on it and shows one box that names its place.
    EXPECT_EQ(EnsureProductIndex(m, 0), 0);
    platform::ClearRecordedMessageBoxes();
    EXPECT_NE(CreateProductIndex(m, 0), 0);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"Place=5626"), std::u16string::npos);
    // bookTable is there as well, although this test only builds the index and adds no books.
    EXPECT_EQ(Query(data->context.catalogueDatabasePath,
                    "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"),
              "bookTable\ncategoryTable\nindexTable\n");
}

// A rebuild replaces the catalogue whole: the bookshelf comes along, and one that does not commit (or a
// catalogue file that is no database) leaves the catalogue file exactly as it was, with nothing beside it.
TEST(IndexBuild, ARebuildKeepsTheBookshelfAndAFailedOneTheWholeCatalogue) {
    ProgramFolder folder;
    auto data = cattest::MakeWindowData(folder);
    CatalogueListModel& m = data->model;
    const std::u16string& db = data->context.catalogueDatabasePath;
    Work first, second;
    second.productId = 2;
    ASSERT_EQ(cattest::BuildCatalogue(*data, cattest::CatalogueCsv({first})), 0);
    // The bookshelf is filled after the first build, so the rebuild below has rows to carry over.
    ASSERT_EQ(OpenBookshelfTable(m, 0), 0);
    {
        CatalogueSession session(m);
        ASSERT_EQ(BeginCatalogueTransaction(m, 0), 0);
        // 101 is SQLITE_DONE, the result of an insert that ran to its end; 0 would not mean
        // success here.
        ASSERT_EQ(InsertBook(m, 0, 1, u"/書棚/一.zip", u"2020-01-01"), 101);
        ASSERT_EQ(InsertBook(m, 0, 7, u"https://example.invalid/7.html", u"2021-02-03"), 101);
        FinalizeCatalogueStatement(m, 0);
        ASSERT_EQ(CommitCatalogueTransaction(m, 0), 0);
    }
    // typeof shows that the path is still stored as text after the rebuild, which the printed
    // value alone would not tell.
    const std::string shelf =
        "SELECT productId, filePath, txtUpdDate2, typeof(filePath) FROM bookTable ORDER BY 1";
    const std::string books = Query(db, shelf);
    ASSERT_EQ(books, "1|/書棚/一.zip|2020-01-01|text\n7|https://example.invalid/7.html|2021-02-03|text\n");
    // Lists the plain files directly in the program folder, sorted because a directory is read in
    // no fixed order. Comparing lists shows whether a build left a working file behind.
    auto beside = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
            if (e.is_regular_file()) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto files = beside();
    const std::string schema = "SELECT type, name, sql FROM sqlite_master ORDER BY name";

    // The new catalogue holds both works, while the bookshelf rows and the list of files must
    // equal those taken before it.
    ASSERT_EQ(cattest::BuildCatalogue(*data, cattest::CatalogueCsv({first, second})), 0);
    EXPECT_EQ(Query(db, "SELECT productId FROM indexTable ORDER BY 1"), "1\n2\n");
    EXPECT_EQ(Query(db, shelf), books);
    EXPECT_EQ(Query(db, "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY 1"),
              "listOrder\nproductIndex\n");
    EXPECT_EQ(beside(), files);
    // Taken after the good rebuild, as the state that the failed ones below must leave.
    const std::string tables = Query(db, schema);

    // Rows inserted, then the session ends without a commit.
    const std::string before = platform::ReadFileBytes(db).value_or("");
    // A failed read becomes an empty string, so without this check two failed reads would compare
    // as equal.
    ASSERT_FALSE(before.empty());
    // From here the new rows must stay out of the catalogue file until a commit. The session
    // closes at the end of the block without one, and the file is then compared byte for byte.
    ASSERT_EQ(RecreateIndexTables(m, 0), 0);
    {
        CatalogueSession session(m);
        ASSERT_EQ(PrepareIndexInserts(m, 0), 0);
        IndexRowValues v;
        v.productId = 9;
        v.authorId = 9;
        v.authorType = 1;
        ASSERT_EQ(InsertIndexRow(m, 0, v), 0);
    }
    EXPECT_EQ(platform::ReadFileBytes(db).value_or(""), before);
    EXPECT_EQ(Query(db, schema), tables);
    EXPECT_EQ(beside(), files);

    // A build stopped by a cancel.
    cattest::FillStore(*data, {platform::Utf8ToUtf16(cattest::CatalogueCsv({second}))});
    ASSERT_EQ(RecreateIndexTables(m, 0), 0);
    {
        CatalogueSession session(m);
        ASSERT_EQ(PrepareIndexInserts(m, 0), 0);
        // Set before the build starts, so it stops with 9999 instead of a database error. It is
        // cleared afterwards so that the next steps do not see an old request.
        data->context.cancelRequested = 1;
        EXPECT_EQ(BuildIndexTables(data->records, 0, m, *data->store), 9999);
        data->context.cancelRequested = 0;
    }
    EXPECT_EQ(platform::ReadFileBytes(db).value_or(""), before);
    EXPECT_EQ(beside(), files);

    // A catalogue file that is no database fails as its tables' dropping did, and stays.
    const std::string junk(8192, 'x');
    // Overwrites the catalogue with 8,192 letters. RecreateIndexTables itself must then fail,
    // before any session is opened, with one box, and must leave these bytes as they are.
    ASSERT_TRUE(platform::WriteNewFile(db, junk, false));
    platform::ClearRecordedMessageBoxes();
    EXPECT_NE(RecreateIndexTables(m, 0), 0);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"Place=5503"), std::u16string::npos);
    EXPECT_EQ(platform::ReadFileBytes(db).value_or(""), junk);
    EXPECT_EQ(beside(), files);
}

// A rebuild builds its rows in parts on other threads and moves them into the new file; a build on an
// open catalogue inserts them one by one. Both give the same tables, also for works whose persons fall
// into different parts and share category rows, and both fail the same way on a key the catalogue holds
// twice, wherever in it the two rows stand.
TEST(IndexBuild, PartsGiveTheTablesOfOneByOne) {
    std::vector<Work> works;
    for (int i = 0; i < 90; ++i) {
        Work w;
        // Three records in a row share a work, and i * 37 % 41 gives them different persons, so
        // all 90 keys differ. Work 1 gets persons 1, 38 and 34, which lie far apart in key order.
        w.productId = 1 + i / 3;
        w.authorId = 1 + (i * 37) % 41;
        w.role = i % 3 == 1 ? "翻訳者" : "著者";
        // The sections follow i % 4 while the works change every three records, so the records of
        // one work name different sections, some of them shared: the first two of work 1 both have
        // 913 and only the second has K726.
        w.category = i % 4 == 0 ? "NDC 913 K913 914" : i % 4 == 1 ? "NDC K726 913" : "NDC 210";
        w.title = "題" + std::to_string(i);
        w.subtitle = i % 5 == 0 ? "副" : "";
        w.surname = "姓" + std::to_string(w.authorId);
        works.push_back(w);
    }
    const std::string tables[] = {"SELECT * FROM indexTable ORDER BY id",
                                  "SELECT * FROM categoryTable ORDER BY catId"};
    // Opens the catalogue in place instead of recreating it, so RebuildTakesParts is false and the
    // rows go in singly. This way has to begin its own transaction before preparing the inserts;
    // the commit ends it.
    auto oneByOne = [&](CatalogueWindowData& data, const std::string& csv) {
        const std::u16string all = U(csv);
        std::vector<std::u16string> lines;
        for (size_t i = 0; i < all.size(); i += 1000)
            lines.push_back(all.substr(i, 1000));
        cattest::FillStore(data, lines);
        CatalogueListModel& m = data.model;
        if (int rc = OpenCatalogueDatabase(m, 0)) return rc;
        CatalogueSession session(m);
        EXPECT_FALSE(RebuildTakesParts(m));
        if (int rc = BeginCatalogueTransaction(m, 0)) return rc;
        if (int rc = PrepareIndexInserts(m, 0)) return rc;
        if (int rc = BuildIndexTables(data.records, 0, m, *data.store)) return rc;
        return CommitCatalogueTransaction(m, 0);
    };
    {
        // Each way gets a folder of its own, so neither build can see the other's database.
        ProgramFolder inParts, single;
        auto a = cattest::MakeWindowData(inParts), b = cattest::MakeWindowData(single);
        const std::string csv = cattest::CatalogueCsv(works);
        ASSERT_EQ(cattest::BuildCatalogue(*a, csv), 0);
        ASSERT_EQ(oneByOne(*b, csv), 0);
        for (const std::string& t : tables) {
            const std::string rows = Query(a->context.catalogueDatabasePath, t);
            EXPECT_EQ(rows, Query(b->context.catalogueDatabasePath, t)) << t;
            // Two empty tables would also be equal, so a minimum number of rows is asked for as
            // well.
            EXPECT_GT(std::count(rows.begin(), rows.end(), '\n'), 40) << t;
        }
        EXPECT_EQ(Query(a->context.catalogueDatabasePath, "SELECT count(*) FROM indexTable"), "90\n");
    }
    // The doubled record is the first, one near the middle, or the last, so the clash does not
    // depend on where the parts are cut.
    for (size_t twice : {size_t{0}, size_t{44}, size_t{89}}) {
        std::vector<Work> doubled = works;
        doubled.insert(doubled.begin() + static_cast<std::ptrdiff_t>(twice), works[twice]);
        const std::string csv = cattest::CatalogueCsv(doubled);
        ProgramFolder inParts, single;
        auto a = cattest::MakeWindowData(inParts), b = cattest::MakeWindowData(single);
        // Cleared before both builds: box 0 then comes from the build in parts and box 1 from the
        // one by one build, and their texts must match.
        platform::ClearRecordedMessageBoxes();
        EXPECT_EQ(cattest::BuildCatalogue(*a, csv), SQLITE_CONSTRAINT) << twice;
        EXPECT_EQ(oneByOne(*b, csv), SQLITE_CONSTRAINT) << twice;
        auto boxes = platform::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 2u) << twice;
        EXPECT_NE(boxes[0].text.find(u"Place=5540"), std::u16string::npos) << twice;
        EXPECT_EQ(boxes[0].text, boxes[1].text) << twice;
        EXPECT_EQ(a->context.closeRequested, 1) << twice;
        // The failed rebuild leaves no catalogue where there was none.
        EXPECT_FALSE(std::filesystem::exists(platform::Utf16ToUtf8(a->context.catalogueDatabasePath)))
            << twice;
    }
    // Two authors of the first work under one classification: its rows go in once, either way.
    Work first;
    first.productId = 1;
    first.category = "NDC 913 K913";
    Work second = first;
    second.authorId = 2;
    const std::string csv = cattest::CatalogueCsv({first, second});
    ProgramFolder inParts, single;
    auto a = cattest::MakeWindowData(inParts), b = cattest::MakeWindowData(single);
    ASSERT_EQ(cattest::BuildCatalogue(*a, csv), 0);
    ASSERT_EQ(oneByOne(*b, csv), 0);
    // The two ways are compared first, then the keys themselves: work 1 gives 1 * 10,000 + 913 =
    // 10913, and 11913 for K913. The second author adds no rows.
    EXPECT_EQ(Query(b->context.catalogueDatabasePath, tables[1]),
              Query(a->context.catalogueDatabasePath, tables[1]));
    EXPECT_EQ(Query(b->context.catalogueDatabasePath, "SELECT catId FROM categoryTable ORDER BY catId"),
              "10913\n11913\n");
}
