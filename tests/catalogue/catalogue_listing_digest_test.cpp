// The catalogue built from an archive of our own, the way the update builds it (unpacked, read, indexed),
// with every stored row and every list the window can show pinned whole: each search case, the author
// list, each classification level, the new works, the ranking, the category counts and the layouts, in the
// index and the bookshelf window. A change anywhere in reading, folding, storing, querying or laying out
// changes a listing.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../settings/support/zip_maker.h"
#include "../support/listing_digest.h"
#include "catalogue/bookshelf_table.h"
#include "catalogue/catalogue_archive.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_queries.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "support/catalogue_fixture.h"

using namespace catalogue;
using cattest::ProgramFolder;
using test_support::PinnedListings;

namespace {

// The archive and database helpers take UTF-16 paths while std::filesystem's string() gives a
// narrow string, so paths pass through here before they reach the unzip step.
std::u16string U(const std::string& s) {
    return platform::Utf8ToUtf16(s);
}

// Thirty-two column names in the order in which Line writes its values; both generated texts begin
// with this row. Three of the names are quoted, so quotes are met before the first record. A
// column added here needs a value at the same place in Line and in the format string of LongCsv.
constexpr const char* kHeader =
    "\"作品ID\",作品名,\"作品名読み\",ソート用読み,副題,副題読み,原題,初出,分類番号,文字遣い種別,"
    "作品著作権フラグ,"
    "公開日,最終更新日,図書カードURL,人物ID,姓,名,姓読み,名読み,姓読みソート用,名読みソート用,姓ローマ字,"
    "名ローマ字,"
    "役割フラグ,生年月日,没年月日,人物著作権フラグ,底本名1,底本出版社名1,テキストファイルURL,"
    "テキストファイル最終更新日,\"XHTML/HTMLファイルURL\"\r\n";

// One record: the columns the reader reads as they stand in the file (quotes and all), the others filled in
// (the first edition's field holds a quoted comma, so a comma taken for a separator there shifts the rest).
struct Record {
    // Written raw, so a record can carry a quoted, space-padded number such as "  1013" where the
    // others have six plain digits.
    const char* id;
    const char* title;
    const char* titleKana;
    // The sort form of the reading, with voiced and small kana made plain: がっこう is かつこう here. The
    // two forms differ on purpose, so a listing shows which of them was stored or searched.
    const char* titleSort;
    const char* sub;
    const char* subKana;
    // The whole classification text: a prefix and one or more codes, some with a K in front. The
    // fixture also has a code given twice, a four-digit one, a two-digit one and an empty text.
    const char* category;
    const char* kana;
    const char* copyright;
    const char* published;
    // Person and role differ between the rows of one work: 001004 has an author and a translator,
    // so it takes two records with the same id.
    const char* person;
    const char* surname;
    const char* given;
    const char* surnameKana;
    const char* givenKana;
    // The reading searches depend on this form: the text やまた finds the rows of 山田, whose plain
    // reading is やまだ.
    const char* surnameSort;
    const char* givenSort;
    const char* role;
    const char* personCopyright;
    const char* zip;
    const char* textDate;
    const char* html;
    // The line ending can be changed for a single record; 001010 ends in a bare line feed while
    // the others end in CR LF, so both kinds occur in one file.
    const char* end = "\r\n";
};

// Joins one record in the column order of kHeader. Nothing is quoted or escaped here: a title with
// a comma must bring its own quotes, as 001002 does with "秋, 冬", or the columns after it would
// shift.
std::string Line(const Record& r) {
    std::string s;
    // Thirty-one values, each followed by a comma; the thirty-second, the HTML address, is added
    // after the loop so that the line has no trailing comma. The fixed values stand in columns for
    // which Record has no field.
    for (const char* f : {r.id,
                          r.title,
                          r.titleKana,
                          r.titleSort,
                          r.sub,
                          r.subKana,
                          "",
                          "\"初出誌、1920年, 春号\"",
                          r.category,
                          r.kana,
                          r.copyright,
                          r.published,
                          "2020-01-03",
                          "https://example.invalid/cards/card.html",
                          r.person,
                          r.surname,
                          r.given,
                          r.surnameKana,
                          r.givenKana,
                          r.surnameSort,
                          r.givenSort,
                          "Sei",
                          "Mei",
                          r.role,
                          "1900-01-01",
                          "1950-01-01",
                          r.personCopyright,
                          "底本",
                          "\"出版社, 東京\"",
                          r.zip,
                          r.textDate})
        (s += f) += ',';
    return s + r.html + r.end;
}

// Dates from 2099 on stay within any count of days back from today; those of 1999 and 2000 stay out of a
// short one.
std::string FixtureCsv() {
    // Must stay alive as long as the records, since 001013 keeps only a pointer to its characters.
    // Its 1500 letters are by far the longest field of the fixture.
    const std::string longSub(1500, 'x');
    // Nineteen records of fourteen works, and the pinned indexTable has nineteen rows too: neither
    // the repeated works, nor the padded id and signed person number of 001013, nor the missing
    // person of 001014 makes a row drop out or merge with another.
    const Record records[] = {
        {"001001",     "春の海",
         "はるのうみ", "はるのうみ",
         "",           "",
         "NDC 913",    "新字新仮名",
         "なし",       "2099-03-01",
         "000101",     "山田",
         "一郎",       "やまだ",
         "いちろう",   "やまた",
         "いちろう",   "著者",
         "なし",       "https://example.invalid/cards/101/files/1001_ruby.zip",
         "2020-02-01", ""},
        {"001002",
         "\"秋, 冬\"",
         "あき、ふゆ",
         "あきふゆ",
         "",
         "",
         "\"NDC K913 913 933 K914\"",
         "旧字旧仮名",
         "なし",
         "1999-01-01",
         "000101",
         "山田",
         "一郎",
         "やまだ",
         "いちろう",
         "やまた",
         "いちろう",
         "著者",
         "なし",
         "",
         "",
         "https://example.invalid/cards/101/files/1002.html"},
        {"001003",
         "\"He said \"\"hi\"\"\"",
         "ひーせっどはい",
         "ひせつとはい",
         "",
         "",
         "NDC 933 K933 934",
         "新字旧仮名",
         "なし",
         "2099-03-01",
         "000102",
         "山田",
         "花子",
         "やまだ",
         "はなこ",
         "やまた",
         "はなこ",
         "著者",
         "なし",
         "https://example.invalid/cards/102/files/1003_txt.zip",
         "2020-02-03",
         ""},
        {"001004",
         "「吾輩」・猫",
         "わがはいねこ",
         "わかはいねこ",
         "",
         "",
         "NDC 913 914 K914",
         "旧字新仮名",
         "なし",
         "2099-02-15",
         "000103",
         "澤村",
         "龍之介",
         "さわむら",
         "りゅうのすけ",
         "さわむら",
         "りゆうのすけ",
         "著者",
         "なし",
         "https://example.invalid/cards/103/files/1004.zip",
         "2020-02-04",
         ""},
        {"001004",
         "「吾輩」・猫",
         "わがはいねこ",
         "わかはいねこ",
         "",
         "",
         "NDC 913 914 K914",
         "旧字新仮名",
         "なし",
         "2099-02-15",
         "000104",
         "スミス",
         "ジョン",
         "すみす",
         "じょん",
         "すみす",
         "しよん",
         "翻訳者",
         "なし",
         "https://example.invalid/cards/103/files/1004.zip",
         "2020-02-04",
         ""},
        {"001005", "ＡＢＣ１２３", "えーびーしー", "えびし",     "",   "",       "",     "",
         "なし",   "2000-05-05",   "000106",       "Ａｌｉｃｅ", "Ｂ", "ありす", "びー", "ありす",
         "ひ",     "著者",         "なし",         "",           "",   ""},
        {"001006",
         "一二三の歌",
         "ひふみのうた",
         "ひふみのうた",
         "",
         "",
         "NDC 9133 913",
         "その他",
         "なし",
         "2099-01-01",
         "000107",
         "一二三",
         "",
         "ひふみ",
         "",
         "ひふみ",
         "",
         "著者",
         "なし",
         "https://example.invalid/cards/107/files/1006.zip",
         "2020-02-06",
         ""},
        {"001007",   "地図",       "ちず",   "ちす", "",     "",         "NDC 290",  "新字新仮名",
         "なし",     "1999-12-31", "000108", "川上", "三郎", "かわかみ", "さぶろう", "かわかみ",
         "さふろう", "編者",       "なし",   "",     "",     ""},
        {"001007", "地図",       "ちず",   "ちす", "",     "",     "NDC 290", "新字新仮名",
         "なし",   "1999-12-31", "000109", "谷",   "四郎", "たに", "しろう",  "たに",
         "しろう", "校訂者",     "なし",   "",     "",     ""},
        {"001007", "地図",       "ちず",   "ちす", "",     "",     "NDC 290", "新字新仮名",
         "なし",   "1999-12-31", "000110", "谷",   "五郎", "たに", "ごろう",  "たに",
         "ころう", "その他",     "なし",   "",     "",     ""},
        {"001007",   "地図",       "ちず",   "ちす", "",     "",     "NDC 290",  "新字新仮名",
         "なし",     "1999-12-31", "000111", "谷",   "六郎", "たに", "ろくろう", "たに",
         "ろくろう", "監修者",     "なし",   "",     "",     ""},
        {"001008",
         "がっこう",
         "がっこう",
         "かつこう",
         "",
         "",
         "NDC K726 913 K726",
         "新字新仮名",
         "なし",
         "2099-03-01",
         "000105",
         "森",
         "",
         "もり",
         "",
         "もり",
         "",
         "著者",
         "なし",
         "",
         "",
         ""},
        {"001009",     "物語",     "ものがたり", "ものかたり", "第一部",
         "だいいちぶ", "NDC 913",  "新字新仮名", "なし",       "2099-03-01",
         "000101",     "山田",     "一郎",       "やまだ",     "いちろう",
         "やまた",     "いちろう", "著者",       "なし",       "",
         "",           ""},
        {"001010",   "物語",       "ものがたり", "ものかたり", "第二部", "だいにぶ", "NDC 913",  "新字新仮名",
         "なし",     "2099-03-01", "000101",     "山田",       "一郎",   "やまだ",   "いちろう", "やまた",
         "いちろう", "著者",       "なし",       "",           "",       "",         "\n"},
        {"001011", "共著",       "きょうちょ", "きようちよ", "",     "",       "NDC 159", "新字新仮名",
         "なし",   "2099-02-15", "000102",     "山田",       "花子", "やまだ", "はなこ",  "やまた",
         "はなこ", "著者",       "なし",       "",           "",     ""},
        {"001011",
         "共著",
         "きょうちょ",
         "きようちよ",
         "",
         "",
         "NDC 159",
         "新字新仮名",
         "なし",
         "2099-02-15",
         "000103",
         "澤村",
         "龍之介",
         "さわむら",
         "りゅうのすけ",
         "さわむら",
         "りゆうのすけ",
         "著者",
         "なし",
         "",
         "",
         ""},
        {"001012", "ヴィオラ",   "ゔぃおら", "ういおら", "",     "",       "NDC 762", "新字新仮名",
         "あり",   "2099-03-02", "999999",   "ゔぁん",   "ゑい", "ゔぁん", "ゑい",    "うあん",
         "えい",   "著者",       "あり",     "",         "",     ""},
        {"\"  1013\"",
         "長い副題",
         "ながいふくだい",
         "なかいふくたい",
         longSub.c_str(),
         "",
         "NDC 913",
         "新字新仮名",
         "なし",
         "2099-01-01",
         "+112",
         "東",
         "西",
         "ひがし",
         "にし",
         "ひかし",
         "にし",
         "著者",
         "なし",
         "",
         "",
         ""},
        {"001014", "\"\"", "", "", "\"\"", "", "NDC 91", "新字新仮名", "なし", "", "",
         "",       "",     "", "", "",     "", "",       "",           "",     "", ""},
    };
    // The header comes first and the records follow in the order of the array, which is not the
    // order of any one list: persons, dates and readings are mixed, so sorting in the queries has
    // something to do.
    std::string csv = kHeader;
    for (const Record& r : records) {
        csv += Line(r);
        // The std::string makes this a comparison of characters; two const char pointers would be
        // compared by address.
        if (r.person == std::string("000111")) csv += "\r\n"; // a blank line between two records: no row
    }
    return csv;
}

// A long catalogue: the whole list and the new works read in slices, the file read in parts.
std::string LongCsv() {
    std::string csv = kHeader;
    // A fixed start value gives the same series of draws in each run, which the pinned values rely
    // on.
    uint32_t seed = 7;
    auto next = [&] {
        // Unsigned arithmetic wraps by definition, so the product may overflow. The shift and mask
        // keep fifteen of the upper bits, giving 0 to 32767, because the low bits of such a
        // generator repeat after short cycles.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    const char* kana[] = {"あ", "い", "か", "さ", "た", "な", "は", "ま", "や", "ら"};
    // 著者 stands twice so that about half of the rows are authors and a quarter each translators
    // and editors.
    const char* roles[] = {"著者", "著者", "翻訳者", "編者"};
    const char* kinds[] = {"新字新仮名", "旧字旧仮名", "新字旧仮名"};
    // Rows 0 and 1 are both work 50000. Row 0 gives person 1; row 1 gives 1 + (7919 + 2503) % 3000
    // = 1423. The two persons of any work lie 1422 apart modulo 3000, so they never coincide.
    for (int i = 0; i < 20500; ++i) {
        // The two rows of a work name two persons: the key is person, work and role.
        const int product = 50000 + i / 2, person = 1 + (i * 7919 + i % 2 * 2503) % 3000;
        // Three kana taken from the digits: person 1 with work 50000 reads いああ. Many rows
        // therefore share a reading, and the lists have to order equal readings in a steady way.
        std::string reading = std::string(kana[person % 10]) + kana[(person / 10) % 10] + kana[product % 10];
        // snprintf would cut a longer row short and lose its line ending, joining it to the next
        // one. A reading is nine bytes in UTF-8 and is used four times, so the rows stay well
        // below this size; check it again when widening a column.
        char row[640];
        std::snprintf(
            row, sizeof row,
            "%d,題%d,%s,%s,,,,,NDC %03u,%s,なし,%s-%02u-%02u,2020-01-03,u,%d,姓%d,名,%s,め,%s,め,S,M,%s,"
            "1900-01-01,1950-01-01,なし,底本,社,z%d.zip,2020-02-02,\r\n",
            product, product, reading.c_str(), reading.c_str(), next() % 1000, kinds[next() % 3],
            next() % 3 == 0 ? "2099" : "1999", 1 + next() % 12, 1 + next() % 28, person, person,
            reading.c_str(), reading.c_str(), roles[next() % 4], product);
        csv += row;
    }
    return csv;
}

// The catalogue of a program folder of its own, built from the text as an archive, as the update does.
struct Catalogue {
    // Declared before data, so it is destroyed after it: the window data goes while its folder
    // object still exists.
    ProgramFolder folder;
    std::unique_ptr<CatalogueWindowData> data;

    // Runs the whole chain from text to indexed database. The checks are of the EXPECT kind
    // because a fatal assertion returns from its function, which a constructor does not allow; a
    // failure is recorded and the test goes on to its listings.
    explicit Catalogue(const std::string& csv) {
        data = cattest::MakeWindowData(folder);
        const auto zip = folder.Path() / "catalogue.zip";
        EXPECT_TRUE(testzip::MakeZip(zip.string(), {{"list_person_all_extended_utf8.csv", csv}}));
        std::vector<std::u16string> files;
        EXPECT_EQ(UnzipCatalogueToTemp(U(zip.string()), files), 1);
        // Without an unpacked file there is no files[0] to read, so the build stops here and the
        // failed check above tells why.
        if (files.empty()) return;
        EXPECT_EQ(ReadCatalogueTextFile(*data->document, files[0], 64, data->context, &data->progress), 0);
        CatalogueListModel& m = data->model;
        // From here each step runs only if the one before it returned 0, and rc keeps the first
        // failure until the check at the end. Tables are made first, then the insert statements,
        // then the rows, then the commit.
        int rc = RecreateIndexTables(m, 0);
        if (rc == 0) rc = PrepareIndexInserts(m, 0);
        if (rc == 0) rc = BuildIndexTables(data->records, 0, m, *data->store);
        if (rc == 0) rc = CommitCatalogueTransaction(m, 0);
        // The three statements are finalized and the database closed whether or not a step failed.
        // Finalizing comes before closing since SQLite does not close a connection that still has
        // prepared statements.
        FinalizeCatalogueStatement(m, 0);
        FinalizeCategoryInsert(m, 0);
        FinalizeCategoryLookup(m, 0);
        // The product index is made after the commit, outside the transaction that wrote the rows,
        // and only if the rows were written.
        if (rc == 0) rc = CreateProductIndex(m, 0);
        // Closed here because CheckLists opens the database again for each list and TableRows
        // reads it through a connection of its own.
        CloseCatalogueDatabase(m);
        EXPECT_EQ(rc, 0);
    }
};

// Turns the list held by the model into text: the return code on the first line, then a line for
// each row in chain order. An empty list is therefore one line, and nineteen rows make twenty.
// Order, layout numbers and texts all count, so moving a row by one pixel changes the listing as
// much as a wrong title does.
std::string Listed(const CatalogueListModel& m, int rc) {
    std::string out = "rc=" + std::to_string(rc) + "\n";
    for (const CatalogueRow* r = m.firstRow; r; r = r->next) {
        // Room for twenty characters of row id, eleven for each of the ten other numbers, the
        // separators and the closing zero: 141 in all.
        char head[160];
        std::snprintf(head, sizeof head, "%lld %u %d %d %d-%d %d %d %d %d %d",
                      static_cast<long long>(r->rowId), r->productId, r->authorId, r->authorType, r->top,
                      r->bottom, r->authorRow, r->expanded, r->stripe, r->pageCount, r->rank);
        out += head;
        for (const std::u16string* t :
             {&r->productName, &r->productNameKana, &r->productNameSub, &r->productNameSubR, &r->kanaType,
              &r->authorNameS, &r->authorNameF, &r->authorNameSR, &r->authorNameFR, &r->zipUrl, &r->htmlUrl,
              &r->categoryCode, &r->copyRight, &r->copyRightA, &r->updDate, &r->txtUpdDate})
            out += "|" + platform::Utf16ToUtf8(*t);
        out += "\n";
    }
    return out;
}

// Every row of a table in key order, NULL told apart from an empty text.
std::string TableRows(const std::u16string& database, const char* sql) {
    std::string out;
    sqlite3* db = nullptr;
    sqlite3_stmt* s = nullptr;
    // Read-only and without the create flag, so a missing database fails here and is not silently
    // made as an empty file.
    EXPECT_EQ(sqlite3_open_v2(platform::Utf16ToUtf8(database).c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sql;
    // If preparing failed, s is still null and the loop is skipped; the result is then an empty
    // text, which fails its pinned row as well.
    while (s && sqlite3_step(s) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            if (i) out += '|';
            const auto* t = sqlite3_column_text(s, i);
            // SQLite gives a null pointer as the text of a NULL value, so the type decides first
            // and the pointer is used only for the other types.
            out += sqlite3_column_type(s, i) == SQLITE_NULL ? "NULL" : reinterpret_cast<const char*>(t);
        }
        out += '\n';
    }
    // Finalizing a null statement does nothing, and the connection is closed even when opening
    // failed, since SQLite may hand out a handle in that case too.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// Prints the counts reached through CategoryCounts, which takes no window or model. Call it after
// the "category counts" list has run, as CheckWindowLists does last, or it shows what was there
// before.
std::string CategoryCountListing() {
    std::string out;
    const CategoryCountTables& t = CategoryCounts();
    auto add = [&](const char* level, int i, const CategoryCount& c) {
        // Entries with both counts at zero are left out, so of 1110 entries only the used ones
        // appear; a count that wrongly becomes nonzero adds a line.
        if (c.general || c.children)
            out += std::string(level) + std::to_string(i) + " " + std::to_string(c.general) + " " +
                   std::to_string(c.children) + "\n";
    };
    for (int i = 0; i < 10; ++i)
        add("class ", i, t.classes[i]);
    for (int i = 0; i < 100; ++i)
        add("division ", i, t.divisions[i]);
    for (int i = 0; i < 1000; ++i)
        add("section ", i, t.sections[i]);
    return out;
}

// Runs each named list with the catalogue open and checks it against its pinned row.
void CheckLists(CatalogueWindowData& d,
                const std::vector<std::pair<std::string, std::function<int()>>>& lists,
                test_support::PinnedListings& pinned) {
    // The database is opened anew for each list, but the model is the same throughout, so what one
    // list leaves in it, such as opened authors, meets the next one.
    for (const auto& [name, run] : lists) {
        CatalogueListModel& m = d.model;
        // A fatal failure here leaves only this function: the remaining lists are skipped while
        // the calling test goes on.
        ASSERT_EQ(OpenCatalogueDatabase(m, 0), 0);
        // Kept in scope until the listing has been made, so the rows are read while the session
        // still exists.
        CatalogueSession session(m);
        const int rc = run();
        pinned.Check(name, Listed(m, rc));
    }
}

struct Search {
    // Also the key of the pinned row: a renamed case must be renamed in the tables of both window
    // tests.
    const char* name;
    std::u16string text;
    // With select 0 the text is looked up among persons, with 1 among titles. Type 0 takes every
    // role; 1 to 5 are authors, translators, editors, revisers and others.
    int16_t select, type;
    // At 1 only works in 新字新仮名 are listed: thirteen of the nineteen fixture rows have that kind,
    // and "all new kana" pins thirteen rows and the code line.
    uint8_t newKana;
};

// Every case the search list tells apart, with texts that reach each fold: hiragana (small and voiced
// kana, ゔ), katakana, kanji and the kanji the keys fold, full-width letters and digits, kanji numerals,
// dropped marks, a LIKE wildcard typed, a text of marks alone, and texts of two and of three units.
const Search kSearches[] = {
    {"all", u"", 0, 0, 0},
    {"all new kana", u"", 0, 0, 1},
    {"authors", u"", 0, 1, 0},
    {"translators", u"", 0, 2, 0},
    {"editors", u"", 0, 3, 0},
    {"revisers", u"", 0, 4, 0},
    {"others", u"", 0, 5, 0},
    {"authors new kana", u"", 0, 1, 1},
    {"titles all", u"", 1, 0, 0},
    {"titles all new kana", u"", 1, 0, 1},
    {"reading two", u"やま", 0, 0, 0},
    {"reading three", u"やまた", 0, 0, 0},
    {"reading spaced", u"やまた　は", 0, 0, 0},
    {"reading voiced small", u"さわむらりゅ", 0, 0, 0},
    {"reading vu", u"ゔぁ", 0, 0, 0},
    {"reading new kana", u"やま", 0, 0, 1},
    {"reading translator", u"すみ", 0, 2, 0},
    {"reading author new kana", u"さわ", 0, 1, 1},
    {"name kanji", u"山田", 0, 0, 0},
    {"name folded kanji", u"澤", 0, 0, 0},
    {"name plain kanji", u"沢村竜", 0, 0, 0},
    {"name katakana", u"スミス", 0, 0, 0},
    {"name full width", u"ａｌ", 0, 0, 0},
    {"name numerals", u"一二", 0, 0, 0},
    {"name digits", u"１２３", 0, 0, 0},
    {"name new kana", u"山", 0, 0, 1},
    {"name author type", u"谷", 0, 4, 0},
    {"name author type new kana", u"山", 0, 1, 1},
    {"name wildcard", u"%", 0, 0, 0},
    {"marks alone", u"・「」", 0, 0, 0},
    {"title reading", u"もの", 1, 0, 0},
    {"title reading small", u"がっ", 1, 0, 0},
    {"title reading vu", u"ゔぃ", 1, 0, 0},
    {"title reading new kana", u"もの", 1, 0, 1},
    {"title kanji", u"物語", 1, 0, 0},
    {"title marks dropped", u"「吾輩」", 1, 0, 0},
    {"title letters", u"he", 1, 0, 0},
    {"title full width", u"ａｂｃ１", 1, 0, 0},
    {"title kanji new kana", u"共", 1, 0, 1},
};

// Every list of the window, checked in turn.
void CheckWindowLists(CatalogueWindowData& d, PinnedListings& pinned) {
    CatalogueListModel& m = d.model;
    CatalogueQueryState& q = d.query;
    std::vector<std::pair<std::string, std::function<int()>>> lists;
    for (const Search& s : kSearches)
        lists.emplace_back(s.name, [&, s] {
            // Starts from a fresh query state, so no filter of the case before is left in place.
            q = CatalogueQueryState{};
            q.queryString = s.text;
            q.querySelect = s.select;
            q.queryAuthorType = s.type;
            q.queryNewKana = s.newKana;
            return QueryCatalogueList(m, 0, q, -1, true);
        });
    // Three authors of the fixture and 4242, whom no record names: that list is the code line
    // alone. In the other lists -1 stands in this place and no single author is asked for.
    for (int32_t author : {101, 103, 999999, 4242})
        lists.emplace_back("author " + std::to_string(author), [&, author] {
            q = CatalogueQueryState{};
            return QueryCatalogueList(m, 0, q, author, true);
        });
    // Opened authors are kept from the list before: a second list without reset shows them open.
    lists.emplace_back("by open authors", [&] {
        q = CatalogueQueryState{};
        // Cleared first, so that exactly 101 and 108 are open whatever ran before; the last
        // argument is false because a reset would close them again.
        m.expandedAuthors.clear();
        SetAuthorExpanded(m, 101, true);
        SetAuthorExpanded(m, 108, true);
        return QueryCatalogueList(m, 0, q, -1, false);
    });
    lists.emplace_back("all works shown", [&] {
        q = CatalogueQueryState{};
        const int rc = QueryCatalogueList(m, 0, q, -1, true);
        // The scroll position goes in and out through the second element. Added to a thousand
        // times the return code, it lands on the listing's first line: a code of 0 and a position
        // of 35 read rc=35.
        int32_t scroll[2] = {0, 35};
        ShowAllWorks(m, 0, scroll);
        return rc * 1000 + scroll[1];
    });
    lists.emplace_back("authors only shown", [&] {
        q = CatalogueQueryState{};
        q.querySelect = 1;
        const int rc = QueryCatalogueList(m, 0, q, -1, true);
        int32_t scroll[2] = {0, 95};
        // Hiding the works takes no row out of the chain: the pinned count is twenty lines, as for
        // "all", and the difference lies in the numbers of the rows.
        ShowAuthorsOnly(m, 0, scroll);
        return rc * 1000 + scroll[1];
    });
    // Each level of the classification tree as its nodes build their patterns, opened and not.
    const struct {
        int level, index;
        bool expand;
    } categories[] = {{0, 9, true},   {0, 9, false},  {1, 9, true},    {2, 91, true},  {2, 91, false},
                      {3, 91, true},  {4, 913, true}, {4, 913, false}, {5, 913, true}, {5, 914, true},
                      {0, 7, true},   {3, 72, true},  {5, 726, true},  {4, 290, true}, {4, 159, true},
                      {4, 762, true}, {4, 933, true}, {4, 0, true},    {1, 0, true}};
    for (const auto& c : categories) {
        std::u16string pattern;
        BuildCategoryPattern(c.level, c.index, pattern);
        // The name is built from the pattern, so a change in how patterns are made shows up as a
        // name without a pinned row.
        lists.emplace_back("category " + platform::Utf16ToUtf8(pattern) + (c.expand ? " open" : ""),
                           [&, pattern, c] {
                               q = CatalogueQueryState{};
                               // Authors opened by an earlier list would otherwise appear open in
                               // the variant that asks for closed ones.
                               m.expandedAuthors.clear();
                               q.categoryParm = pattern;
                               return QueryCatalogueByCategory(m, 0, q, c.expand);
                           });
    }
    // Thirty days reach only the works dated 2099, twelve rows. 100000 days, some 273 years, add
    // the six rows of 001002, 001005 and 001007, making eighteen; 001014 has no date and is in
    // neither.
    for (int32_t days : {30, 100000})
        for (bool expand : {true, false})
            lists.emplace_back("new works " + std::to_string(days) + (expand ? " open" : ""),
                               [&, days, expand] {
                                   q = CatalogueQueryState{};
                                   m.expandedAuthors.clear();
                                   // Set inside the function, just before the query, because the
                                   // setting belongs to the window and is shared by the four
                                   // variants.
                                   d.context.settings.newProductDay = days;
                                   return QueryNewWorks(m, 0, q, expand);
                               });
    lists.emplace_back("ranking", [&] {
        q = CatalogueQueryState{};
        return QueryAccessRanking(m, 0, q);
    });
    lists.emplace_back("category counts", [&] {
        const int rc = LoadCategoryFlags(m, 0);
        // The rows of the list before are freed, so this listing is its return code alone; the
        // counts themselves are checked by the test afterwards through CategoryCountListing.
        FreeCatalogueRows(m);
        return rc;
    });
    CheckLists(d, lists, pinned);
}

// In order of rank, which differs from the order of the ids. No record has 4242, so it adds no
// row: the others bring 1, 2, 1 and 4 rows, the eight that "ranking" pins after its code line.
// These four works are on the shelf too, and both windows pin the same value.
constexpr uint32_t kRanking[] = {1012, 1004, 4242, 1001, 1007};
constexpr uint32_t kIntegrity[] = {1012};

class CatalogueListings : public ::testing::Test {
protected:
    // The two tables are set through free functions and not through a window, so they are in place
    // before a test builds its catalogue. Message boxes recorded earlier are dropped, so that the
    // tests can expect none at their end.
    void SetUp() override {
        SetAccessRankingTable(kRanking);
        SetIntegrityCheckWorks(kIntegrity);
        platform::ClearRecordedMessageBoxes();
    }
    // Empties both tables so that nothing set here reaches a test that runs later in the same
    // process.
    void TearDown() override {
        SetAccessRankingTable({});
        SetIntegrityCheckWorks({});
    }
    // Page counts of a few rows, as the page-count database gives them.
    static void CountPages(CatalogueListModel& m) {
        LoadAccessRanking(m);
        // Keyed by person, work and role, so the translator's row of 1004 gets a count while its
        // author's row gets none. In the long catalogue, whose works begin at 50000, no row has
        // these keys.
        m.pageCounts[IndexRowId(101, 1001, 1)] = 12;
        m.pageCounts[IndexRowId(104, 1004, 2)] = 345;
        m.pageCounts[IndexRowId(999999, 1012, 1)] = 1;
        // Small round heights keep the top and bottom numbers easy to check by eye; changing
        // either one changes the pinned listings.
        m.lineHeight = 10;
        m.headerHeight = 20;
    }
};

// The values were taken from the program as it stands, the readable parts checked by eye; an intended
// change updates them: run with REKTA_PRINT_PINNED=1 to print the tables' new rows.
TEST_F(CatalogueListings, StoredRowsAndEveryListOfTheIndexWindow) {
    // Each row holds a name, the number of lines and a hash of the text. The number helps to judge
    // a change: if it stays, rows were altered or reordered; if it differs, some came or went.
    // Rows with 1 line and one shared hash are lists that found nothing.
    PinnedListings pinned({
        {"indexTable", 19, 0x12baccba6c38edb4ull},
        {"categoryTable", 18, 0x3e0dd090b4f8dc55ull},
        {"all", 20, 0x16d8e1ee9fb5a1beull},
        {"all new kana", 14, 0xc470deb7f8b639fbull},
        {"authors", 14, 0x4b641b6d2b3efe06ull},
        {"translators", 2, 0x1290aa1b4ba11e97ull},
        {"editors", 2, 0x30a86dad84bd3c79ull},
        {"revisers", 2, 0xb8588712569703bcull},
        {"others", 2, 0x478849d356d1c29cull},
        {"authors new kana", 9, 0xea0361c5a3bf60b7ull},
        {"titles all", 20, 0x872f793b3d2f4058ull},
        {"titles all new kana", 14, 0xe2ebd9bdca9f46acull},
        {"reading two", 7, 0x5f032aad822d49f1ull},
        {"reading three", 7, 0x8cd7f9440f0c1471ull},
        {"reading spaced", 3, 0x8523257d2492a219ull},
        {"reading voiced small", 3, 0x897646b006996dbcull},
        {"reading vu", 2, 0x993a8303528c64a7ull},
        {"reading new kana", 5, 0xa71925339f4943f6ull},
        {"reading translator", 2, 0x1290aa1b4ba11e97ull},
        {"reading author new kana", 2, 0x4d84bee17c289e6cull},
        {"name kanji", 7, 0x5f032aad822d49f1ull},
        {"name folded kanji", 3, 0x963fc8c4f9cd936aull},
        {"name plain kanji", 3, 0x897646b006996dbcull},
        {"name katakana", 2, 0x12e47f4590da2523ull},
        {"name full width", 2, 0x104b5de5ac3bce4full},
        {"name numerals", 2, 0x8618fbd98a87fd26ull},
        {"name digits", 2, 0x449c77b4aee8a366ull},
        {"name new kana", 5, 0xa71925339f4943f6ull},
        {"name author type", 2, 0xb8588712569703bcull},
        {"name author type new kana", 5, 0xa71925339f4943f6ull},
        {"name wildcard", 19, 0x788fbca72e5e581aull},
        {"marks alone", 20, 0x872f793b3d2f4058ull},
        {"title reading", 3, 0x9e090a9e7ed6111full},
        {"title reading small", 2, 0x097c048bcf1b0b1bull},
        {"title reading vu", 2, 0x0fe8a9ea49c5bc73ull},
        {"title reading new kana", 3, 0x9e090a9e7ed6111full},
        {"title kanji", 3, 0x9e090a9e7ed6111full},
        {"title marks dropped", 3, 0xe601bce61521182bull},
        {"title letters", 2, 0x070658697be3e233ull},
        {"title full width", 2, 0x3635a14892005007ull},
        {"title kanji new kana", 3, 0x8009e37e361835ceull},
        {"author 101", 5, 0x0dbae1029f5822e4ull},
        {"author 103", 3, 0x897646b006996dbcull},
        {"author 999999", 2, 0x0fe8a9ea49c5bc73ull},
        {"author 4242", 1, 0x108f4e2459ff2bb7ull},
        {"by open authors", 20, 0xfdf31083d71791acull},
        {"all works shown", 20, 0x9439298a8a4c0844ull},
        {"authors only shown", 20, 0xc322069b430f9d4cull},
        {"category 9% open", 9, 0x20c94cb147c69580ull},
        {"category 9%", 9, 0x19bcb34238499e32ull},
        {"category K9% open", 4, 0x55080a85cea4f193ull},
        {"category 91% open", 8, 0x2cf2e72c78e944acull},
        {"category 91%", 8, 0x4e830069ddc46758ull},
        {"category K91% open", 3, 0x0273ffc5fb89cdabull},
        {"category 913% open", 8, 0x2cf2e72c78e944acull},
        {"category 913%", 8, 0x4e830069ddc46758ull},
        {"category K913% open", 2, 0x3700a8e8556a6e57ull},
        {"category K914% open", 3, 0x0273ffc5fb89cdabull},
        {"category 7% open", 2, 0x0fe8a9ea49c5bc73ull},
        {"category K72% open", 2, 0x097c048bcf1b0b1bull},
        {"category K726% open", 2, 0x097c048bcf1b0b1bull},
        {"category 290% open", 1, 0x108f4e2459ff2bb7ull},
        {"category 159% open", 2, 0xddabd7b5212689c7ull},
        {"category 762% open", 2, 0x0fe8a9ea49c5bc73ull},
        {"category 933% open", 3, 0x29799e2994d402edull},
        {"category 000% open", 1, 0x108f4e2459ff2bb7ull},
        {"category K0% open", 1, 0x108f4e2459ff2bb7ull},
        {"new works 30 open", 13, 0xd59860f657ce4f4eull},
        {"new works 30", 13, 0x48365a362b7349d4ull},
        {"new works 100000 open", 19, 0x1d703174cf25b2fdull},
        {"new works 100000", 19, 0x161db1ee1987d0f1ull},
        {"ranking", 9, 0x2b9d1fa7699b0edcull},
        {"category counts", 1, 0x108f4e2459ff2bb7ull},
        {"category counts table", 15, 0x6be2ef2155f158e6ull},
    });
    Catalogue cat(FixtureCsv());
    const std::u16string& db = cat.data->context.catalogueDatabasePath;
    // The stored tables are checked before any list runs. If these fail, look at reading, folding
    // and storing first, as the lists below are built on them.
    pinned.Check("indexTable", TableRows(db, "SELECT * FROM indexTable ORDER BY id"));
    pinned.Check("categoryTable", TableRows(db, "SELECT * FROM categoryTable ORDER BY catId"));
    CountPages(cat.data->model);
    CheckWindowLists(*cat.data, pinned);
    // Must follow CheckWindowLists, whose last list loads the counts that are printed here.
    pinned.Check("category counts table", CategoryCountListing());
    // An error that the code reports to the user by a message box would be caught here even if the
    // listings came out right.
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

// The same lists over the works on the shelf.
TEST_F(CatalogueListings, EveryListOfTheBookshelfWindow) {
    PinnedListings pinned({
        {"all", 10, 0x8ba6ca3351f2ca9full},
        {"all new kana", 7, 0xb0487a7220778515ull},
        {"authors", 5, 0xd90729148eb87d61ull},
        {"translators", 2, 0x1290aa1b4ba11e97ull},
        {"editors", 2, 0x30a86dad84bd3c79ull},
        {"revisers", 2, 0xb8588712569703bcull},
        {"others", 2, 0x478849d356d1c29cull},
        {"authors new kana", 3, 0x7945031acf8dc96eull},
        {"titles all", 10, 0xef1f4e2f67298c82ull},
        {"titles all new kana", 7, 0xce91afd3aef259caull},
        {"reading two", 3, 0x68051131eec3a1a2ull},
        {"reading three", 3, 0x6cf024f0ad816a1full},
        {"reading spaced", 2, 0x070658697be3e233ull},
        {"reading voiced small", 2, 0x7879c171f5047845ull},
        {"reading vu", 2, 0x993a8303528c64a7ull},
        {"reading new kana", 2, 0x305cae7e762ec17dull},
        {"reading translator", 2, 0x1290aa1b4ba11e97ull},
        {"reading author new kana", 1, 0x108f4e2459ff2bb7ull},
        {"name kanji", 3, 0x68051131eec3a1a2ull},
        {"name folded kanji", 2, 0xa69373989f7de7a5ull},
        {"name plain kanji", 2, 0x7879c171f5047845ull},
        {"name katakana", 2, 0x12e47f4590da2523ull},
        {"name full width", 1, 0x108f4e2459ff2bb7ull},
        {"name numerals", 1, 0x108f4e2459ff2bb7ull},
        {"name digits", 1, 0x108f4e2459ff2bb7ull},
        {"name new kana", 2, 0x305cae7e762ec17dull},
        {"name author type", 2, 0xb8588712569703bcull},
        {"name author type new kana", 2, 0x305cae7e762ec17dull},
        {"name wildcard", 10, 0x8ba6ca3351f2ca9full},
        {"marks alone", 10, 0xef1f4e2f67298c82ull},
        {"title reading", 1, 0x108f4e2459ff2bb7ull},
        {"title reading small", 1, 0x108f4e2459ff2bb7ull},
        {"title reading vu", 2, 0x0fe8a9ea49c5bc73ull},
        {"title reading new kana", 1, 0x108f4e2459ff2bb7ull},
        {"title kanji", 1, 0x108f4e2459ff2bb7ull},
        {"title marks dropped", 3, 0xe601bce61521182bull},
        {"title letters", 2, 0x070658697be3e233ull},
        {"title full width", 1, 0x108f4e2459ff2bb7ull},
        {"title kanji new kana", 1, 0x108f4e2459ff2bb7ull},
        {"author 101", 2, 0x7fa2dbe0677ec045ull},
        {"author 103", 2, 0x7879c171f5047845ull},
        {"author 999999", 2, 0x0fe8a9ea49c5bc73ull},
        {"author 4242", 1, 0x108f4e2459ff2bb7ull},
        {"by open authors", 10, 0xef1b9317d1ca9232ull},
        {"all works shown", 10, 0xb5d7a7fceddaa316ull},
        {"authors only shown", 10, 0x5440a938e8ebea39ull},
        {"category 9% open", 4, 0x057e87b8d82ea8f9ull},
        {"category 9%", 4, 0xa27ea61039a09328ull},
        {"category K9% open", 3, 0x08d2a795f7dc521full},
        {"category 91% open", 3, 0x933f5ccffabe9a29ull},
        {"category 91%", 3, 0xd9446fca0cb50db4ull},
        {"category K91% open", 2, 0x7879c171f5047845ull},
        {"category 913% open", 3, 0x933f5ccffabe9a29ull},
        {"category 913%", 3, 0xd9446fca0cb50db4ull},
        {"category K913% open", 1, 0x108f4e2459ff2bb7ull},
        {"category K914% open", 2, 0x7879c171f5047845ull},
        {"category 7% open", 2, 0x0fe8a9ea49c5bc73ull},
        {"category K72% open", 1, 0x108f4e2459ff2bb7ull},
        {"category K726% open", 1, 0x108f4e2459ff2bb7ull},
        {"category 290% open", 1, 0x108f4e2459ff2bb7ull},
        {"category 159% open", 1, 0x108f4e2459ff2bb7ull},
        {"category 762% open", 2, 0x0fe8a9ea49c5bc73ull},
        {"category 933% open", 2, 0x070658697be3e233ull},
        {"category 000% open", 1, 0x108f4e2459ff2bb7ull},
        {"category K0% open", 1, 0x108f4e2459ff2bb7ull},
        {"new works 30 open", 6, 0xaacfcfe22288faa0ull},
        {"new works 30", 6, 0x6b642755afbc5f17ull},
        {"new works 100000 open", 10, 0xe028090165a30bf4ull},
        {"new works 100000", 10, 0x36d3b58a62489defull},
        {"ranking", 9, 0x2b9d1fa7699b0edcull},
        {"category counts", 1, 0x108f4e2459ff2bb7ull},
        {"category counts table", 10, 0x032231e2cbfeadc7ull},
    });
    // Built first because the shelf window works in the same folder; being declared first, it is
    // also destroyed last.
    Catalogue cat(FixtureCsv());
    auto shelf = cattest::MakeWindowData(cat.folder, 896);
    CatalogueListModel& m = shelf->model;
    // These five works have 1, 1, 2, 4 and 1 rows, so "all" pins nine rows and the code line. A
    // fatal failure inside the helper returns only from the helper; the wrapper ends the test as
    // well, so that no list runs over a half-filled shelf.
    ASSERT_NO_FATAL_FAILURE(cattest::ShelveWorks(m, {1001u, 1003u, 1004u, 1007u, 1012u}, u"2020-02-01"));
    CountPages(m);
    CheckWindowLists(*shelf, pinned);
    pinned.Check("category counts table", CategoryCountListing());
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

// A catalogue long enough that its file is read in parts, built in several parts, and the whole list and
// the new works read in slices on several threads.
TEST_F(CatalogueListings, LongListsReadInSlices) {
    // The counts follow from the generator: 20500 rows, one line more in "all" for the return
    // code, and 6745 new works, near the third of the rows that LongCsv dates to 2099.
    PinnedListings pinned({
        {"indexTable", 20500, 0x05a1757e9f93b13bull},
        {"categoryTable", 10345, 0x1e80e9528bc16a6cull},
        {"all", 20501, 0x5854e4cce515a4c6ull},
        {"new works", 6746, 0x38684b10cc74f7d3ull},
    });
    Catalogue cat(LongCsv());
    CatalogueWindowData& d = *cat.data;
    CatalogueListModel& m = d.model;
    CatalogueQueryState& q = d.query;
    const std::u16string& db = d.context.catalogueDatabasePath;
    pinned.Check("indexTable", TableRows(db, "SELECT * FROM indexTable ORDER BY id"));
    pinned.Check("categoryTable", TableRows(db, "SELECT * FROM categoryTable ORDER BY catId"));
    CountPages(m);
    // Two lists are enough here, since the search cases are covered on the small fixture. Neither
    // changes q, so both use the query state the window data came with.
    CheckLists(d,
               {{"all", [&] { return QueryCatalogueList(m, 0, q, -1, true); }},
                {"new works",
                 [&] {
                     d.context.settings.newProductDay = 30;
                     return QueryNewWorks(m, 0, q, false);
                 }}},
               pinned);
}

} // namespace
