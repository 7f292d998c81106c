// The catalogue CSV's records mapped to rows, pinned for a table of records with edge fields: quoted
// fields with commas and doubled quotes, a quote left open, empty fields, too few and too many fields,
// odd dates and numbers, roles, the copyright texts, several classification codes, marks the sort keys
// drop or fold. Each record is built alone under the header; its row holds the build's answer and every
// column of the indexTable and categoryTable rows it made, with their digest, so a slip in splitting,
// in the column map or in any field's mapping changes that record's row.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../support/pinned_rows.h"
#include "../support/text_digest.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/csv_index.h"
#include "platform/base/strings.h"
#include "support/catalogue_fixture.h"

using namespace catalogue;
using cattest::ProgramFolder;
using rekta::testing::DigestText;
using rekta::testing::ExpectPinnedRow;
using rekta::testing::PrintPinnedValues;
using rekta::testing::TextDigest;

namespace {

// The header's 31 names and a plain record under it, field by field.
std::string Header() {
    // With no works given, the CSV's first line is the header. The cut leaves its "\r\n" out, so
    // the test has to put one back between the header and the record.
    const std::string csv = cattest::CatalogueCsv({});
    return csv.substr(0, csv.find("\r\n"));
}

std::vector<std::string> BaseFields() {
    return {"1001",
            "坊っちゃん",
            "ぼっちゃん",
            "ほつちやん",
            "",
            "",
            "",
            "",
            "NDC 913",
            "新字新仮名",
            "なし",
            "2020-01-01",
            "2020-01-03",
            "https://example.invalid/card.html",
            "35",
            "夏目",
            "漱石",
            "なつめ",
            "そうせき",
            "なつめ",
            "そうせき",
            "Natsume",
            "Soseki",
            "著者",
            "1867-02-09",
            "1916-12-09",
            "なし",
            "底本",
            "https://example.invalid/cards/1_ruby_1.zip",
            "2020-01-02",
            "https://example.invalid/cards/1.html"};
}

// Nothing is quoted or escaped here: a field holding a comma must bring its own quotes, which is
// how the cases write broken quoting on purpose.
std::string Join(const std::vector<std::string>& fields) {
    std::string out;
    // The comma goes before each field but the first, so empty fields keep their column: {"a", "",
    // "b"} gives "a,,b".
    for (size_t i = 0; i < fields.size(); ++i)
        out += (i ? "," : "") + fields[i];
    return out;
}

// A record: the base with its fields changed by edit, or a line of its own.
struct RecordCase {
    // The name ties the record to its row in kPinned, so the two must be spelt alike. It also goes
    // unescaped into the printed row, so it should hold no quotes.
    const char* name;
    // Makes the record's text without a line end; the test adds "\r\n" after it.
    std::function<std::string()> line;
};

// The edit is captured by value because the returned function runs long after this parameter is
// gone: kRecords is filled at start-up, its lines are made inside the test.
std::function<std::string()> Edited(std::function<void(std::vector<std::string>&)> edit) {
    return [edit] {
        // Each call starts from a new base, so one case's edit can't reach another.
        std::vector<std::string> f = BaseFields();
        edit(f);
        return Join(f);
    };
}

// Each case changes as little as it can from "plain", so a differing column in its pinned row
// points to the field that was edited. Adding a case here needs a row of the same name in kPinned.
const RecordCase kRecords[] = {
    {"plain", Edited([](auto&) {})},
    {"quoted title with a comma", Edited([](auto& f) { f[1] = "\"吾輩は,猫である\""; })},
    {"doubled quotes in a title", Edited([](auto& f) { f[1] = "\"a\"\"b\"\"c\""; })},
    {"a quote left open runs to the line end", Edited([](auto& f) { f[1] = "\"開いた,まま"; })},
    {"quotes in the middle of a field", Edited([](auto& f) { f[1] = "前\"中\"後"; })},
    {"a quoted empty field", Edited([](auto& f) { f[4] = "\"\""; })},
    {"subtitle and its reading", Edited([](auto& f) {
         // The subtitle and its reading land in the two columns after the title's reading, which
         // are empty in the plain row.
         f[4] = "上巻";
         f[5] = "じょうかん";
     })},
    {"empty title and names", Edited([](auto& f) { f[1] = f[15] = f[16] = ""; })},
    {"empty ids", Edited([](auto& f) { f[0] = f[14] = ""; })},
    {"ids with spaces and signs", Edited([](auto& f) {
         // The leading space and zeros fall away and the id reads as 42; with the "+7" below as 7,
         // the row's id is 7 * 10000000 + 42 * 10 + 1 = 70000421.
         f[0] = " 0042";
         f[14] = "+7";
     })},
    {"ids that are not numbers", Edited([](auto& f) {
         // The digits before the first other character count, so "12a" gives 12. The "x" below has
         // none and gives 0, which makes the row id 0 + 12 * 10 + 1 = 121.
         f[0] = "12a";
         f[14] = "x";
     })},
    {"the largest ids", Edited([](auto& f) {
         // Six nines in both ids give the row id 9999999999991 and the category id 9999990913.
         // Both are past 32 bits, so a narrower integer anywhere on the way would change this row.
         f[0] = "999999";
         f[14] = "999999";
     })},
    {"too few fields",
     [] {
         std::vector<std::string> f = BaseFields();
         // Keeps fields 0 to 19, so the second sort reading, the role and both urls are missing.
         // The row is still made: the joined reading is "なつめ" alone, the role is 0, the urls are
         // empty and no category row follows.
         f.resize(20);
         return Join(f);
     }},
    {"too many fields", [] { return Join(BaseFields()) + ",余分,もう一つ"; }},
    {"odd dates", Edited([](auto& f) {
         // The dates are carried over as text with no check of their form, so this one and the one
         // in field 29 appear in the row exactly as written.
         f[11] = "2020/1/1";
         // Field 12 has no column in either table: its plain value, 2020-01-03, appears in no row,
         // and emptying it leaves no trace.
         f[12] = "";
         f[29] = "99999-99-99";
     })},
    {"translator", Edited([](auto& f) { f[23] = "翻訳者"; })},
    {"editor", Edited([](auto& f) { f[23] = "編者"; })},
    {"a reviser", Edited([](auto& f) { f[23] = "校訂者"; })},
    {"another role", Edited([](auto& f) { f[23] = "その他"; })},
    {"an unknown role", Edited([](auto& f) { f[23] = "監修者"; })},
    {"a role with a space", Edited([](auto& f) { f[23] = "著者 "; })},
    {"copyrights in force", Edited([](auto& f) { f[10] = f[26] = "あり"; })},
    {"old kana", Edited([](auto& f) { f[9] = "旧字旧仮名"; })},
    {"an unknown kana type", Edited([](auto& f) { f[9] = "その他"; })},
    {"three classification codes", Edited([](auto& f) { f[8] = "NDC 913 K914 291"; })},
    {"no classification", Edited([](auto& f) { f[8] = ""; })},
    {"marks the sort keys drop", Edited([](auto& f) {
         // The title's sort key comes out as "ABC上〈下〉": the corner brackets, the middle dot and
         // the round brackets go, the full-width letters become plain capitals, while the angle
         // brackets stay. The title column itself keeps the text unchanged.
         f[1] = "「ａｂ・ｃ」（上）〈下〉";
         // Joined with the next field, the name's sort key is "ミヒヤエル＝エンテ": the middle dot goes,
         // the small ャ becomes full size and デ loses its voicing mark, but the full-width equals
         // sign stays.
         f[15] = "ミ・ヒャエル";
         f[16] = "＝エンデ";
         f[19] = "みひ・やえる";
         // The full-width space and the hyphen are dropped, so with the field above the joined
         // reading is "みひやえるえんて".
         f[20] = "えん　て-";
     })},
    {"kana the sort keys fold", Edited([](auto& f) { f[1] = "ヴァイオリンとぱぴぷ澤龍"; })},
    {"no urls", Edited([](auto& f) { f[28] = f[30] = ""; })},
    {"a record ending with a comma", [] { return Join(BaseFields()) + ","; }},
};

using Pinned = rekta::testing::PinnedRow;

// The index row's id is the author id * 10000000 + the work id * 10 + the role: 35, 1001 and 1
// give 350010011. A category row's id is the work id * 10000 + the code, with 1000 more for a K
// code: 913 gives 10010913, K914 gives 10011914. Category rows appear only where the role is 1, so
// the translator, editor and other roles have none. Equal digests are intended: a quoted empty
// field, extra fields and a trailing comma all give the plain row, and "著者 " with its space gives
// the same row as an unknown role.
const Pinned kPinned[] = {
    {"plain", 0x4b20f364c8af6ed1ull,
     "rc 0"
     " | "
     "350010011|1001|35|1|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/"
     "cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| 10010913|350010011|1001|1|1|913;"},
    {"quoted title with a comma", 0x36040850ebad6b84ull,
     "rc 0"
     " | "
     "350010011|1001|35|1|吾輩は,猫である|ぼっちゃん|||吾輩は,猫てある|ほつちやん|新字新仮名|漱石|夏目|"
     "そうせき|なつめ|夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://"
     "example.invalid/cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| 10010913|350010011|1001|1|1|913;"},
    {"doubled quotes in a title", 0xa2029ad5543a0621ull,
     "rc 0"
     " | "
     "350010011|1001|35|1|a\"\"b\"\"c|ぼっちゃん|||A\"\"B\"\"C|ほつちやん|新字新仮名|漱石|夏目|そうせき|"
     "なつめ|夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://"
     "example.invalid/cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| 10010913|350010011|1001|1|1|913;"},
    {"a quote left open runs to the line end", 0xc2184010ba03f223ull,
     "rc 0"
     " | 10010|1001|0|0|開いた,まま,ぼっちゃん,ほつちやん,,,,,NDC "
     "913,新字新仮名,なし,2020-01-01,2020-01-03,https://example.invalid/"
     "card.html,35,夏目,漱石,なつめ,そうせき,なつめ,そうせき,Natsume,Soseki,著者,1867-02-09,1916-12-09,なし,"
     "底本,https://example.invalid/cards/1_ruby_1.zip,2020-01-02,https://example.invalid/cards/"
     "1.htm||||開いた,まま,ほつちやん,ほつちやん,,,,,NDC913,新字新仮名,なし,20200101,20200103,HTTPS://"
     "EXAMPLE.INVALID/"
     "CARD.HTML,35,夏目,漱石,なつめ,そうせき,なつめ,そうせき,NATSUME,SOSEKI,著者,18670209,19161209,なし,底本,"
     "HTTPS://EXAMPLE.INVALID/CARDS/1_RUBY_1.ZIP,20200102,HTTPS://EXAMPLE.INVALID/CARDS/"
     "1.HTM|||||||||||||||5|;| "},
    {"quotes in the middle of a field", 0x695e2e7a416ada0dull,
     "rc 0"
     " | "
     "350010011|1001|35|1|前\"中\"後|ぼっちゃん|||前\"中\"後|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/"
     "cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| 10010913|350010011|1001|1|1|913;"},
    {"a quoted empty field", 0x4b20f364c8af6ed1ull,
     "rc 0"
     " | "
     "350010011|1001|35|1|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/"
     "cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| 10010913|350010011|1001|1|1|913;"},
    {"subtitle and its reading", 0xa83e2ef4b54e39b3ull,
     "rc 0"
     " | "
     "350010011|1001|35|1|坊っちゃん|ぼっちゃん|上巻|じょうかん|坊つちやん|ほつちやん|新字新仮名|漱石|夏目|"
     "そうせき|なつめ|夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://"
     "example.invalid/cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| 10010913|350010011|1001|1|1|913;"},
    {"empty title and names", 0x940600d60db58075ull,
     "rc 0"
     " | "
     "350010011|1001|35|1||ぼっちゃん||||ほつちやん|新字新仮名|||そうせき|なつめ||なつめそうせき|なし|なし|"
     "https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/cards/1.html|NDC "
     "913|2020-01-01|1|2020-01-02;| 10010913|350010011|1001|1|1|913;"},
    {"empty ids", 0x16d564181eefb697ull,
     "rc 0"
     " | "
     "1|0|0|1|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|夏目漱石|"
     "なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/cards/"
     "1.html|NDC 913|2020-01-01|1|2020-01-02;| 913|1|0|1|1|913;"},
    {"ids with spaces and signs", 0xdb0799b279b3ec08ull,
     "rc 0"
     " | "
     "70000421|42|7|1|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/"
     "cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| 420913|70000421|42|1|1|913;"},
    {"ids that are not numbers", 0x121ecfec8286af9aull,
     "rc 0"
     " | "
     "121|12|0|1|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|夏目漱石|"
     "なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/cards/"
     "1.html|NDC 913|2020-01-01|1|2020-01-02;| 120913|121|12|1|1|913;"},
    {"the largest ids", 0xfdb789e72482669full,
     "rc 0"
     " | "
     "9999999999991|999999|999999|1|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|"
     "そうせき|なつめ|夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://"
     "example.invalid/cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| "
     "9999990913|9999999999991|999999|1|1|913;"},
    {"too few fields", 0xbf6b1049d4055525ull,
     "rc 0"
     " | "
     "350010010|1001|35|0|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめ|なし||||NDC 913|2020-01-01|1|;| "},
    {"too many fields", 0x4b20f364c8af6ed1ull,
     "rc 0"
     " | "
     "350010011|1001|35|1|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/"
     "cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| 10010913|350010011|1001|1|1|913;"},
    {"odd dates", 0x932a141bbb7f74afull,
     "rc 0"
     " | "
     "350010011|1001|35|1|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/"
     "cards/1.html|NDC 913|2020/1/1|1|99999-99-99;| 10010913|350010011|1001|1|1|913;"},
    {"translator", 0xb2694584425c2edbull,
     "rc 0"
     " | "
     "350010012|1001|35|2|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/"
     "cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| "},
    {"editor", 0x2e740d696ddc1ec7ull,
     "rc 0"
     " | "
     "350010013|1001|35|3|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/"
     "cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| "},
    {"a reviser", 0xca6dd0ed708f25e3ull,
     "rc 0"
     " | "
     "350010014|1001|35|4|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/"
     "cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| "},
    {"another role", 0x5f785f647dcd212full,
     "rc 0"
     " | "
     "350010015|1001|35|5|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/"
     "cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| "},
    {"an unknown role", 0xbac5ff4542490f23ull,
     "rc 0"
     " | "
     "350010010|1001|35|0|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/"
     "cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| "},
    {"a role with a space", 0xbac5ff4542490f23ull,
     "rc 0"
     " | "
     "350010010|1001|35|0|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/"
     "cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| "},
    {"copyrights in force", 0xfbb372386d0673a1ull,
     "rc 0"
     " | "
     "350010011|1001|35|1|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|あり|あり|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/"
     "cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| 10010913|350010011|1001|1|1|913;"},
    {"old kana", 0x10d75c1f9695ee22ull,
     "rc 0"
     " | "
     "350010011|1001|35|1|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|旧字旧仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/"
     "cards/1.html|NDC 913|2020-01-01|4|2020-01-02;| 10010913|350010011|1001|1|1|913;"},
    {"an unknown kana type", 0x796d8e657a782f27ull,
     "rc 0"
     " | "
     "350010011|1001|35|1|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|その他|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/"
     "cards/1.html|NDC 913|2020-01-01|5|2020-01-02;| 10010913|350010011|1001|1|1|913;"},
    {"three classification codes", 0x859ef05fb0066332ull,
     "rc 0"
     " | "
     "350010011|1001|35|1|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/"
     "cards/1.html|NDC 913 K914 291|2020-01-01|1|2020-01-02;| "
     "10010291|350010011|1001|1|1|291;10010913|350010011|1001|1|1|913;10011914|350010011|1001|1|1|K914;"},
    {"no classification", 0x41560f5772f495e7ull,
     "rc 0"
     " | "
     "350010011|1001|35|1|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/"
     "cards/1.html||2020-01-01|1|2020-01-02;| "},
    {"marks the sort keys drop", 0x675a53314ffe37baull,
     "rc 0"
     " | "
     "350010011|1001|35|1|「ａｂ・ｃ」（上）〈下〉|ぼっちゃん|||ABC上〈下〉|ほつちやん|新字新仮名|＝エンデ|"
     "ミ・ヒャエル|そうせき|なつめ|ミヒヤエル＝エンテ|みひやえるえんて|なし|なし|https://example.invalid/"
     "cards/1_ruby_1.zip|https://example.invalid/cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| "
     "10010913|350010011|1001|1|1|913;"},
    {"kana the sort keys fold", 0x3c7da5f0e4e862dcull,
     "rc 0"
     " | "
     "350010011|1001|35|1|ヴァイオリンとぱぴぷ澤龍|ぼっちゃん|||ヴアイオリンとはひふ沢竜|ほつちやん|"
     "新字新仮名|漱石|夏目|そうせき|なつめ|夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/"
     "1_ruby_1.zip|https://example.invalid/cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| "
     "10010913|350010011|1001|1|1|913;"},
    {"no urls", 0x4d27c91906d79a74ull,
     "rc 0"
     " | "
     "350010011|1001|35|1|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|なし|なし|||NDC 913|2020-01-01|1|2020-01-02;| "
     "10010913|350010011|1001|1|1|913;"},
    {"a record ending with a comma", 0x4b20f364c8af6ed1ull,
     "rc 0"
     " | "
     "350010011|1001|35|1|坊っちゃん|ぼっちゃん|||坊つちやん|ほつちやん|新字新仮名|漱石|夏目|そうせき|なつめ|"
     "夏目漱石|なつめそうせき|なし|なし|https://example.invalid/cards/1_ruby_1.zip|https://example.invalid/"
     "cards/1.html|NDC 913|2020-01-01|1|2020-01-02;| 10010913|350010011|1001|1|1|913;"},
};

// Every record goes through the whole build and is read back from the database file with SQL, so
// the pinned text shows what was stored and not what the parser held in memory.
TEST(CsvRowsPinned, EachRecordMapsToItsPinnedRows) {
    // One failing record doesn't hide the others: the loop goes on, and the trace names the record
    // concerned.
    for (const RecordCase& k : kRecords) {
        SCOPED_TRACE(k.name);
        // A new folder for each record keeps the rows of one build out of the next. It is declared
        // before the window data, so it is destroyed after it.
        ProgramFolder folder;
        auto data = cattest::MakeWindowData(folder);
        // The build's answer is kept and not asserted, since it is part of the pinned text: a
        // failing build shows as a changed "rc" beside whatever rows it left.
        const int rc = cattest::BuildCatalogue(*data, Header() + "\r\n" + k.line() + "\r\n");
        // A reference into the window data, valid only while data lives.
        const std::u16string& db = data->context.catalogueDatabasePath;
        // The ORDER BY clauses fix the order of the rows, which SQL otherwise leaves open. With
        // three codes the category rows come out by id, 10010291, 10010913, 10011914, and not in
        // the order of the record, 913, K914, 291.
        std::string figure = "rc " + std::to_string(rc) + " | " +
                             cattest::Sqlite(db, "SELECT * FROM indexTable ORDER BY id") + "| " +
                             cattest::Sqlite(db, "SELECT * FROM categoryTable ORDER BY 1, 2, 3");
        // Line ends become ';' so that the figure fits on one line. This has to come before the
        // digest, which is taken over the text with the semicolons.
        for (char& c : figure)
            if (c == '\n') c = ';';
        // A copy with its double quotes escaped, so that it can stand inside a C++ string literal:
        // a""b is shown as a\"\"b. Only the printed row uses it.
        std::string shown;
        for (char c : figure)
            shown += c == '"' ? std::string("\\\"") : std::string(1, c);
        // The digest is of the unescaped figure, the same text the compiler makes of the pinned
        // literal.
        const uint64_t digest = TextDigest::Of(figure);
        // The row is written in the form of a kPinned entry, so a row changed on purpose can be
        // pasted into the table; the literals there are only wrapped over more lines.
        std::string row =
            "    {\"" + std::string(k.name) + "\", " + DigestText(digest) + ",\n     \"" + shown + "\"},";
        // Figure and digest go in together: the digest tells that something differs, the figure
        // which column.
        ExpectPinnedRow(kPinned, k.name, figure, digest, row);
    }
}

} // namespace
