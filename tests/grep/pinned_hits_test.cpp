// Every hit row of a table of searches over one folder, pinned as a digest of the whole list: a change in
// which files are read, how they are decoded and laid out, what is matched or how a row is stored shows
// as a changed value.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/text_digest.h"
#include "grep/run_driver.h"
#include "support/grep_fixtures.h"
#include "support/run_driver_fixture.h"
#include "text/encoding.h"

namespace {

using namespace grep;
using grep::testing::RunDriverFixture;
using grep::testing::ShiftJis;
using grep::testing::TempFolder;
using grep::testing::Utf16Le;
using grep::testing::WriteBytes;
using rekta::testing::DigestText;
using rekta::testing::PrintPinnedValues;
using rekta::testing::TextDigest;

// A text with the notation of the reader: a title and author, the explanation block, ruby, headings,
// notes known and unknown, a gaiji note, an accent section, letters of both cases and widths, a line
// long enough to wrap many times and enough lines for several pages.
std::u16string NotatedText() {
    // 猫 gives 18 rows in this text: the title, the heading, the ruby line, the line with the
    // emphasis note, the long line, the line naming the source book and 12 of the 90 numbered
    // lines.
    std::u16string t = u"猫の記録\r\n山田一郎\r\n\r\n"
                       u"-------------------------------------------------------\r\n"
                       u"【テキスト中に現れる記号について】\r\n《》：ルビ\r\n"
                       u"-------------------------------------------------------\r\n"
                       u"［＃５字下げ］第一章　黒猫［＃「第一章　黒猫」は大見出し］\r\n"
                       u"　吾輩は｜猫《ねこ》である。名前はまだ無い。Cat と cat と CAT と cat's。\r\n"
                       u"　※［＃「口＋世」、U+546D］の字と〔e'te'〕の夏、ｃａｔ と Ｃａｔ。\r\n"
                       u"　傍点の猫［＃「猫」に傍点］と、知らない注記［＃ここに猫の挿絵］。\r\n";
    // The line is 1404 units long before its CR LF. 字字猫 occurs in it at offsets 699 and 1401, so
    // the search across the wraps gives one row with two ranges.
    t += u"猫" + std::u16string(700, u'字') + u"猫" + std::u16string(700, u'字') + u"字猫\r\n";
    for (int i = 1; i <= 90; ++i) {
        t += u"第" + platform::ToU16(i) + u"行、犬と";
        t += i % 7 == 0 ? u"concat の猫" : i % 5 == 0 ? u"ねこ" : u"鳥";
        t += u"が鳴く。\r\n";
    }
    t += u"\r\n底本：「猫の本」猫書房\r\n";
    return t;
}

// Runs the search driver over one folder that both tests share and sums the result list up as two
// counts and a digest. The folder is filled once, before the first test, and the tests only search
// it, so a case cannot change what a later one finds.
class PinnedHits : public RunDriverFixture {
protected:
    static void SetUpTestSuite() {
        tree_ = new TempFolder;
        WriteBytes(tree_->File("a_sjis.txt"), ShiftJis(NotatedText()));
        // UTF-8 without a byte-order mark: found by the detection.
        WriteBytes(tree_->File("b_utf8.txt"),
                   platform::Utf16ToUtf8(u"Cats and cat\r\n作者不詳\r\n\r\ncat concat cat's bobcat CAT\r\n"
                                         u"ねこ ネコ ﾈｺ 猫、猫猫\r\n2024 0012 ab猫\r\n"));
        // Most lines have a number at column 1, a word at 6 and a last field at 10, which the
        // column conditions aim at. The line with 12ab has no valid number in its first four
        // columns.
        WriteBytes(tree_->File("sub/c_utf16.txt"),
                   Utf16Le(u"記録\r\n\r\n\r\n0012 abc 猫田\r\n0345 abd 猫山\r\n9999 xyz 犬田\r\n"
                           u"12ab cat 猫\r\n0100 abc 猫猫\r\n"));
        WriteBytes(tree_->File("sub/deep/d.txt"), ShiftJis(u"深い\r\n\r\n\r\n深い猫\r\ncat\r\n"));
        // Its type keeps this file out of the *.txt cases; the ones that ask for *.dat find it.
        WriteBytes(tree_->File("e.dat"), ShiftJis(u"猫 cat\r\n"));
        // The pattern *.txt takes this name too, since file types are matched without regard to
        // case.
        WriteBytes(tree_->File("F.TXT"), ShiftJis(u"大文字\r\n\r\n\r\n大文字の猫\r\n"));
        // A last line without its line break: the words at the text's very end.
        WriteBytes(tree_->File("g_tail.txt"), ShiftJis(u"末尾\r\n\r\n\r\n猫 cat cats\r\nbobcat cat"));
        // cat is found in the last word but is no whole word there, since the s runs on to the end
        // of the text.
        WriteBytes(tree_->File("h_tail.txt"), ShiftJis(u"末尾二\r\n\r\n\r\nthe cats"));
    }
    static void TearDownTestSuite() {
        delete tree_;
        tree_ = nullptr;
    }

    void SetUp() override {
        RunDriverFixture::SetUp();
        // The digest takes the rows in the order of the list, so the files are searched without
        // several threads. This comes after the base SetUp, which can then no longer change it.
        settings.own.MultiThread = 0;
    }

    // What one run left in the list. The counts and the digest are compared; shown is printed when
    // the digest differs, so that the changed row can be found.
    struct Outcome {
        uint64_t digest = 0;
        int rows = 0, ranges = 0;
        std::string shown; // every row as text
    };

    // Walks the list once and feeds each row's file, title, author, numbers, whole line and ranges
    // to the digest, building a readable line for it on the way. An empty list adds nothing, so
    // the cases without rows all pin the same value.
    Outcome Rows() {
        Outcome out;
        TextDigest d;
        // The temporary folder's own path is cut off, so that the digest does not depend on where
        // the folder was made: with the root /tmp/x/ the file /tmp/x/sub/deep/d.txt goes in as
        // sub/deep/d.txt.
        const std::u16string root = tree_->U16File("");
        for (const HitRecord* r = list.first; r; r = r->next) {
            const HitFile& f = FileOf(list, *r);
            const std::u16string path =
                f.path.substr(0, root.size()) == root ? f.path.substr(root.size()) : f.path;
            const std::u16string line = LineTextOf(list, *r);
            d.Add(path);
            d.Add(f.title);
            d.Add(f.author);
            d.Add(static_cast<uint64_t>(r->number));
            d.Add(static_cast<uint64_t>(r->lineNumber));
            d.Add(line);
            std::string marks;
            for (const MatchRange& m : MatchesOf(list, *r)) {
                // The start goes into the high 32 bits and the length into the low 32, so {699, 3}
                // and {3, 699} add different values.
                d.Add(static_cast<uint64_t>(m.start) << 32 | static_cast<uint32_t>(m.length));
                marks += " " + std::to_string(m.start) + "+" + std::to_string(m.length);
                ++out.ranges;
            }
            ++out.rows;
            // The shown text is cut at 40 units and its line breaks become spaces, which keeps a
            // row on one line of output. The digest has already taken the whole line.
            std::u16string head = line.substr(0, std::min<size_t>(line.size(), 40));
            std::replace_if(
                head.begin(), head.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
            out.shown += "  #" + std::to_string(r->number) + " " + platform::Utf16ToUtf8(path) + " [" +
                         platform::Utf16ToUtf8(f.title) + "/" + platform::Utf16ToUtf8(f.author) + "] line " +
                         std::to_string(r->lineNumber) + " len " + std::to_string(line.size()) + ":" + marks +
                         " | " + platform::Utf16ToUtf8(head) + "\n";
        }
        out.digest = d.value();
        return out;
    }

    // Static, because SetUpTestSuite runs before a fixture object exists and both tests use the
    // same folder.
    static TempFolder* tree_;
};

TempFolder* PinnedHits::tree_ = nullptr;

// The counts tell a lost or added hit from other changes; a range that only moved, or a title that
// was read differently, shows in the digest alone.
struct Pinned {
    int rows, ranges;
    uint64_t digest;
};

// got is taken as auto because Outcome is a protected member of PinnedHits and cannot be named
// here. The values are checked with EXPECT, so a case that differs does not keep the later ones
// from running.
void Check(const char* name, const Pinned& want, const auto& got) {
    // The braces are printed in the form of a Pinned initializer, such as {27, 34, ...}, ready for
    // the case tables.
    if (PrintPinnedValues())
        std::printf("PINNED %s {%d, %d, %s},\n", name, got.rows, got.ranges, DigestText(got.digest).c_str());
    EXPECT_EQ(got.rows, want.rows) << name;
    EXPECT_EQ(got.ranges, want.ranges) << name;
    EXPECT_EQ(got.digest, want.digest)
        << name << ": the rows now (new digest " << DigestText(got.digest) << "):\n"
        << got.shown;
}

// The field is a fixed array. It is zeroed first, so that a shorter value leaves nothing of a
// longer one behind it. The text must not be longer than the field.
void SetText(auto& field, std::u16string_view text) {
    std::fill(field.begin(), field.end(), u'\0');
    std::copy(text.begin(), text.end(), field.begin());
}

// The pinned values were taken from the program as it stands, with the rows' lines, ranges, titles and
// files checked by eye; an intended change updates them: run with REKTA_PRINT_PINNED=1 to print each
// case's new values.
TEST_F(PinnedHits, FileSearchRowsForEachWordAndOption) {
    // Zero is the plain run: case folded, notation, gaiji and accents resolved, unknown notes
    // shown and subfolders searched. A bit is set where a case departs from that, and bits can be
    // joined, as in kWord | kCase.
    enum : uint16_t {
        kWord = 1,
        kCase = 2,
        kRegex = 4,
        kKeepNotation = 8,
        kGaijiAsNote = 16,
        kAccentAsWritten = 32,
        kHideUnknownNotes = 64,
        kTopFolderOnly = 128,
        kFixedShiftJis = 256,
    };
    struct Case {
        const char* name;
        std::u16string needle;
        uint16_t options;
        std::u16string types;
        Pinned want;
    };
    // The counts follow from the files. For 猫, a_sjis gives 18 rows with 22 ranges, b_utf8 2 with
    // 4, c_utf16 4 with 5, and d, F.TXT and g_tail one row of one range each: 27 and 34. Top
    // folder only loses c and d and keeps 22 and 28. Fixed Shift_JIS loses the UTF-8 and UTF-16
    // files instead and keeps 21 and 25. ねこ gives 17 rows with the ruby taken off and 18 with the
    // notation kept, where 《ねこ》 is text too.
    const Case cases[] = {
        {"kanji", u"猫", 0, u"*.txt", {27, 34, 0xf56347e41b25bbebull}},
        {"kanji with the notation kept", u"猫", kKeepNotation, u"*.txt", {27, 36, 0xd017d5ade47d12eeull}},
        {"kanji with unknown notes hidden",
         u"猫",
         kHideUnknownNotes,
         u"*.txt",
         {27, 33, 0xa10e3a37f1e5f4b9ull}},
        {"ruby reading", u"ねこ", 0, u"*.txt", {17, 17, 0x04fe47ba132ccb35ull}},
        {"ruby reading with the notation kept",
         u"ねこ",
         kKeepNotation,
         u"*.txt",
         {18, 18, 0xbfb1e8d907cdc676ull}},
        {"letters folded", u"cat", 0, u"*.txt", {20, 30, 0xf07a73711632ec5bull}},
        {"letters with case kept", u"cat", kCase, u"*.txt", {20, 26, 0x40ecd37df4b0eb8bull}},
        {"whole words", u"cat", kWord, u"*.txt", {7, 11, 0x17832e4da97ccbb9ull}},
        {"whole words with case kept", u"CAT", kWord | kCase, u"*.txt", {2, 2, 0x55b58417c9f673d3ull}},
        {"full-width letters folded", u"ｃａｔ", 0, u"*.txt", {1, 2, 0x17a2b3497697e076ull}},
        {"full-width letters with case kept", u"Ｃａｔ", kCase, u"*.txt", {1, 1, 0x82a086ff67a85faeull}},
        {"kana of the other kind", u"ネコ", 0, u"*.txt", {1, 1, 0x80d563ad30ad3735ull}},
        {"gaiji resolved", u"呭の字", 0, u"*.txt", {1, 1, 0x824b4784cb0428beull}},
        {"gaiji left as a note", u"呭の字", kGaijiAsNote, u"*.txt", {0, 0, 0xcbf29ce484222325ull}},
        {"the text around a gaiji left as a note",
         u"の字と",
         kGaijiAsNote,
         u"*.txt",
         {1, 1, 0xe1bc7f1461308267ull}},
        {"accent resolved", u"été", 0, u"*.txt", {1, 1, 0x02609763722d367aull}},
        {"accent left as written", u"été", kAccentAsWritten, u"*.txt", {0, 0, 0xcbf29ce484222325ull}},
        {"accent notation", u"e'te'", kAccentAsWritten, u"*.txt", {1, 1, 0xb8c0342ac5f9fa92ull}},
        {"across the long line's wraps", u"字字猫", 0, u"*.txt", {1, 2, 0xa72d5ecc28b55e47ull}},
        {"heading text", u"第一章", 0, u"*.txt", {1, 1, 0x0605bf1b7c83702dull}},
        {"regex folded", u"c[a-z]*t", kRegex, u"*.txt", {20, 30, 0x1966661330b0e65bull}},
        {"regex with case kept", u"C[a-z]*t", kCase | kRegex, u"*.txt", {2, 2, 0x3379f3c554af157eull}},
        {"regex anchored at line starts", u"^第[0-9]+行", kRegex, u"*.txt", {90, 90, 0x0096a28b284607a7ull}},
        {"regex at line ends", u"猫$", kRegex, u"*.txt", {8, 8, 0xb3adac4608b5b90eull}},
        {"regex with notation kept",
         u"《[^》]+》",
         kRegex | kKeepNotation,
         u"*.txt",
         {1, 1, 0x93407fc7cfbfca61ull}},
        {"top folder only", u"猫", kTopFolderOnly, u"*.txt", {22, 28, 0x0cd87382c7fd6900ull}},
        {"another file type", u"猫", 0, u"*.dat", {1, 1, 0x05118489e1ec131aull}},
        {"two file types", u"cat", 0, u"*.dat b*", {3, 8, 0x06ecbea2b98791e4ull}},
        {"fixed Shift_JIS", u"猫", kFixedShiftJis, u"*.txt", {21, 25, 0x09f8c97506e1b781ull}},
        {"no hit", u"鶏", 0, u"*.txt", {0, 0, 0xcbf29ce484222325ull}},
    };
    // Each case writes every option, on or off, so none carries over from the case before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.searchMode = kFileSearchMode;
        state.searchText = c.needle;
        state.WordUnit = (c.options & kWord) != 0;
        state.Uppercase = (c.options & kCase) != 0;
        state.RegularExpression = (c.options & kRegex) != 0;
        SearchModeState& mode = state.modes[0];
        mode.folder = tree_->U16File("");
        // The path of the empty name ends in a separator, and the folder is stored without it.
        mode.folder.pop_back();
        // From here the bits are inverted: the settings say what to resolve, show or search, the
        // bits what not to. A case with kGaijiAsNote sets Gaiji to 0.
        mode.Aozora = (c.options & kKeepNotation) == 0;
        mode.Gaiji = (c.options & kGaijiAsNote) == 0;
        mode.Accent = (c.options & kAccentAsWritten) == 0;
        mode.IgnoredNote = (c.options & kHideUnknownNotes) == 0;
        mode.Subfolder = (c.options & kTopFolderOnly) == 0;
        mode.encoding =
            (c.options & kFixedShiftJis) ? text::EncodingToCharSelect(text::kEncodingShiftJis) : 0;
        mode.patterns = {};
        ASSERT_TRUE(BuildFileTypePatterns(c.types, mode.patterns));
        // The run has to reach its end before Rows walks the list that it fills.
        RunToEnd(driver);
        Check(c.name, c.want, Rows());
    }
}

TEST_F(PinnedHits, ColumnSearchRowsForEachCondition) {
    // One column condition. Columns count from 1, and length is the width of the field. Operators
    // 0 to 5 stand for equal, not equal, greater, at least, below and at most. A regular
    // expression carries 0 for length and op, which its branch below does not read.
    struct Condition {
        char kind; // r regex, n number, t text
        int32_t column, length;
        std::u16string value;
        int16_t op;
    };
    // With aozora at 1 the notation is resolved before columns are counted, so a column can fall
    // on another character: ｜猫《 stands at column 5 of the ruby line only while aozora is 0.
    struct Case {
        const char* name;
        std::vector<Condition> conditions;
        uint8_t aozora = 1;
        Pinned want{};
    };
    // The numbers are read from the first four columns: 0345, 9999 and 0100 in c_utf16 and 2024 in
    // b_utf8 are at least 100, 0012 is below, and 12ab is no number and fits neither. "Below 100"
    // and "equal to 12" find the same row and share a digest. "Not equal" gives 105 rows at column
    // 6 but 2 at column 30, since a line that ends before the column is no hit. Joined conditions
    // must all hold and each adds its range, so "number and text" has 1 row and 2 ranges.
    const Case cases[] = {
        {"number at least", {{'n', 1, 4, u"100", 3}}, 1, {4, 4, 0x27d9243c549874aaull}},
        {"number below", {{'n', 1, 4, u"100", 4}}, 1, {1, 1, 0x3fa383b75e9e4cdfull}},
        {"number equal", {{'n', 1, 4, u"12", 0}}, 1, {1, 1, 0x3fa383b75e9e4cdfull}},
        {"text equal", {{'t', 6, 3, u"abc", 0}}, 1, {2, 2, 0x7b459a98b470375dull}},
        {"text not equal", {{'t', 6, 3, u"abc", 1}}, 1, {105, 105, 0xc7572148e2de9b16ull}},
        {"text greater", {{'t', 6, 3, u"abc", 2}}, 1, {102, 102, 0x3d1579f997a4d9b2ull}},
        {"text at most", {{'t', 6, 3, u"abd", 5}}, 1, {6, 6, 0x835ebd20b2e6afbbull}},
        {"regex at its column", {{'r', 10, 0, u"猫.", 0}}, 1, {4, 4, 0x4877d80d229cb02cull}},
        {"regex at the line start", {{'r', 1, 0, u"[0-9]+", 0}}, 1, {6, 6, 0xd442624f3a9c0babull}},
        {"number and text",
         {{'n', 1, 4, u"300", 2}, {'t', 6, 3, u"abd", 0}},
         1,
         {1, 2, 0x5d60fe4e244481f0ull}},
        {"regex and text",
         {{'r', 10, 0, u"猫+", 0}, {'t', 6, 3, u"abc", 0}},
         1,
         {2, 4, 0x6b1e53b4db6a1d8eull}},
        {"a column past short lines", {{'t', 30, 2, u"ab", 1}}, 1, {2, 2, 0xaa480c0c6111fc0bull}},
        {"regex over the notation kept", {{'r', 5, 0, u"｜猫《", 0}}, 0, {1, 1, 0xfa2fc6dbe14e2124ull}},
        {"regex where the notation was", {{'r', 5, 0, u"｜猫《", 0}}, 1, {0, 0, 0xcbf29ce484222325ull}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.searchMode = kColumnSearchMode;
        state.searchText.clear();
        state.columns = {};
        // Each kind has its own slots, filled from the first on. The conditions were all reset
        // just above, so a slot that gets none stays off.
        size_t regex = 0, number = 0, text = 0;
        for (const Condition& k : c.conditions) {
            if (k.kind == 'r') {
                auto& r = state.columns.regex[regex++];
                r.Enabled = 1;
                r.Column = k.column;
                SetText(r.RegexPattern, k.value);
            } else if (k.kind == 'n') {
                auto& r = state.columns.number[number++];
                r.Enabled = 1;
                r.Column = k.column;
                r.Length = k.length;
                r.Operator = k.op;
                SetText(r.Value, k.value);
            } else {
                auto& r = state.columns.text[text++];
                r.Enabled = 1;
                r.Column = k.column;
                r.Length = k.length;
                r.Operator = k.op;
                SetText(r.Value, k.value);
            }
        }
        // The column search reads the second entry of modes, the file search the first. Of the
        // notation options only Aozora is set here; the others stay as the fixture left them.
        SearchModeState& mode = state.modes[1];
        mode.folder = tree_->U16File("");
        mode.folder.pop_back();
        mode.Aozora = c.aozora;
        mode.patterns = {};
        ASSERT_TRUE(BuildFileTypePatterns(u"*.txt", mode.patterns));
        RunToEnd(driver);
        Check(c.name, c.want, Rows());
    }
}

} // namespace
