#include "text/note_helpers.h"

#include <gtest/gtest.h>

#include "text/gaiji_tables.h"

namespace text {
namespace {

TEST(StripAnnotations, Cases) {
    struct Case {
        std::u16string_view in;
        bool keep;
        std::u16string_view out;
    } cases[] = {
        {u"漢字《かんじ》を｜読む《よむ》", false, u"漢字を読む"},
        {u"《》：ルビ、頗《すこぶ》る", false, u"《》：ルビ、頗る"}, // empty brackets are text
        {u"※［＃「めへん＋匡」、第3水準1-88-81］", false, u"眶"},    // description wins over the plane
        {u"※［＃「ＡＢ」］", true, u"※［＃「ＡＢ」］"},
        {u"※［＃「ＡＢ」］", false, u"※"},
        {u"※［＃「目＋匡」、第3水準1-88-81］の", false, u"眶の"},
        {u"※［＃「ＡＢ」、第3水準1-14-1］", false, u"俱"},
        {u"※［＃「ＡＢ」、第4水準2-1-2］", false, u"丂"},
        {u"※［＃「ＡＢ」、U+20B9F、123-4］", false, u"\U00020B9F"},
        {u"※［＃「一／ぼう」、U+4E05］", false, u"万\U000E0102"},
        {u"※［＃「井に濁点」］", false, u"井\u3099"},
        {u"※［＃始め角括弧、1-1-46］", false, u"［"}, // from the JIS mapping, not the dictionary's "["
        {u"※［＃縦線、1-1-35］※［＃米印、1-2-8］", false, u"｜※"},
        {u"本文［＃「本文」に傍点］です", false, u"本文です"},
        {u"ε［＃「ＡＢ」、U+3042］", false, u"あ"},
        {u"※［＃「ＡＢ」", false, u"※"}, // unterminated note
        {u"a［＃b［c］d］e", false, u"ae"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripAnnotations(c.in, c.keep), c.out) << std::string(c.in.begin(), c.in.end()).size();
        char16_t buffer[64];
        uint16_t n = StripAnnotations(c.in.data(), static_cast<int16_t>(c.in.size()), buffer, c.keep);
        EXPECT_LE(n, c.in.size());
        EXPECT_EQ(std::u16string_view(buffer, n), c.out);
    }
}

TEST(GaijiTables, ListedRowsResolve) {
    struct Row {
        std::u16string_view description, replacement;
    } rows[] = {
        {u"「めへん＋匡」", u"眶"},
        {u"「虫へん＋車」", u"蛼"},
        {u"感嘆疑問符", u"⁉"},
        {u"始め二重山括弧", u"《"},
        {u"終わり二重山括弧", u"》"},
        {u"始めきっこう（亀甲）括弧", u"〔"},
        {u"「一／ぼう」", u"万\U000E0102"},
        {u"「广＋敝」", u"⿸广敝"},
        {u"感嘆符三つ", u"!!!"},
        {u"「井に濁点」", u"井\u3099"},
        {u"丸ヤ", u"㋳"},
        {u"SCHWA小文字", u"ə"},
    };
    for (const Row& r : rows) {
        std::u16string note = std::u16string(r.description) + u"］";
        int index = FindGaijiDescription(note);
        ASSERT_GE(index, 0);
        EXPECT_EQ(GaijiReplacement(index), r.replacement);
    }
    EXPECT_GT(GaijiRowCount(), 8000);
    // The minus signs compare equal: the dictionary writes "「尓－小」".
    EXPECT_EQ(FindGaijiDescription(u"「尓−小」、第4水準2-1-1］"), FindGaijiDescription(u"「尓－小」］"));
    EXPECT_EQ(FindGaijiDescription(u"「尓－小」の］"), -1);
}

// Each description gives the entry's own character: its JIS X 0213 cell, else its Unicode code. The
// dictionary's <characters> beside them are components or private-use stand-ins (帰, 坪, U+10182F below).
TEST(GaijiTables, DictionaryEntriesGiveTheirOwnCode) {
    struct Case {
        std::u16string_view description, replacement; // empty replacement: no row
    } cases[] = {
        {u"「にんべん＋曳」", u"\U00020210"},     // U+20210, not 帰
        {u"「土へん＋顏のへん」", u"\U00021391"}, // U+21391, not 坪
        {u"「にんべん＋玄」", u"伭"},             // U+4F2D, not a private-use character
        {u"「目＋蚌のつくり」", u"盽"},
        {u"「尓－小」", u"\U00020089"},         // 第4水準2-1-1
        {u"「朽のつくり」", u"丂"},             // 第4水準2-1-2
        {u"感嘆符二つ", u"‼"},                  // 1-8-75
        {u"始め二重山括弧引用記号", u"«"},      // 1-9-8, given only in the note's words
        {u"濁点付き平仮名え", u"え\u3099"},     // no code: the kana and the combining mark
        {u"無気記号と曲アクセント付きΗ", u"Ἦ"}, // U+1F2E, not the typed "\H"
        {u"四角H大文字", u"\U0001F137"},
        {u"「目＋來」", u"睞"}, // U+775E; the entry of 2-82-2 is written so too, but is 䀹
        {u"「目＋夾」", u"䀹"}, // 第4水準2-82-2
        {u"「勹＜一」", u""}, // neither a cell nor a code
        {u"「一／力」", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        const int row = FindGaijiDescription(std::u16string(c.description) + u"］");
        if (c.replacement.empty()) {
            EXPECT_EQ(row, -1);
            // The note stays what it was: its ※ and, kept, the note itself.
            const std::u16string in = u"※［＃" + std::u16string(c.description) + u"、ページ数-行数］";
            EXPECT_EQ(StripAnnotations(in, true), in);
            EXPECT_EQ(StripAnnotations(in, false), u"※");
            continue;
        }
        ASSERT_GE(row, 0);
        EXPECT_EQ(GaijiReplacement(row), c.replacement);
    }
    for (int row = 0; row < GaijiRowCount(); ++row) {
        for (char16_t u : GaijiReplacement(row)) {
            EXPECT_FALSE(u >= 0xE000 && u <= 0xF8FF) << "row " << row; // basic private use
            EXPECT_FALSE(u >= 0xDB80 && u <= 0xDBFF) << "row " << row; // planes 15 and 16
        }
    }
}

bool IsSmallKana(char16_t c) {
    return std::u16string_view(u"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ").find(c) !=
               std::u16string_view::npos ||
           (c >= 0x31F0 && c <= 0x31FF);
}

// A small kana that has no code of its own has an empty replacement and stands for its name's last
// character; giving the full-size kana instead would show it at full size.
TEST(GaijiTables, SmallKanaWithoutACodeStandAsTheNamesLastCharacter) {
    struct Case {
        std::u16string_view note, replacement, stripped;
    } cases[] = {
        {u"※［＃小書き平仮名た、ページ数-行数］", u"", u"た"},
        {u"※［＃小書き平仮名ん］", u"", u"ん"},
        {u"※［＃濁点付き小書き平仮名つ、ページ数-行数］", u"", u"つ"},
        {u"※［＃小書き片仮名ガ、ページ数-行数］", u"", u"ガ"},
        {u"※［＃小書き片仮名ヲ、ページ数-行数］", u"", u"ヲ"},
        {u"※［＃小書き平仮名か、1-4-85］", u"ゕ", u"ゕ"}, // rows with a code keep it
        {u"※［＃小書き片仮名ク、1-6-78］", u"ㇰ", u"ㇰ"},
        {u"※［＃半濁点付き小書き片仮名フ、1-6-88］", u"ㇷ\u309A", u"ㇷ\u309A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        const int row = FindGaijiDescription(c.note.substr(3));
        ASSERT_GE(row, 0);
        EXPECT_EQ(GaijiReplacement(row), c.replacement);
        const std::u16string in = u"前" + std::u16string(c.note) + u"後";
        const std::u16string out = u"前" + std::u16string(c.stripped) + u"後";
        EXPECT_EQ(StripAnnotations(in), out);
        char16_t buffer[64];
        const uint16_t n = StripAnnotations(in.data(), static_cast<int16_t>(in.size()), buffer, false);
        EXPECT_EQ(std::u16string_view(buffer, n), out);
    }
    // Over the whole table: an empty replacement is only ever a small kana's, with a kana to show, and no
    // small-kana row gives a full-size character.
    for (int row = 0; row < GaijiRowCount(); ++row) {
        const std::u16string_view d = GaijiDescription(row), r = GaijiReplacement(row);
        if (d.find(u"小書き") == std::u16string_view::npos) {
            EXPECT_FALSE(r.empty()) << row;
            continue;
        }
        SCOPED_TRACE(row);
        ASSERT_FALSE(d.empty());
        if (r.empty()) {
            EXPECT_TRUE(d.back() >= 0x3041 && d.back() <= 0x30FA) << "last unit " << int(d.back());
        } else {
            EXPECT_TRUE(IsSmallKana(r[0])) << "replacement " << int(r[0]);
        }
    }
}

TEST(ParseJisPlaneNote, Cases) {
    struct Case {
        std::u16string_view note;
        int found, plane, rowIndex, cell;
    } cases[] = {
        {u"［＃「ＡＢ」、第3水準1-14-1］", 1, 3, 0, 1},
        {u"［＃「ＡＢ」、第4水準2-94-86］", 1, 4, 25, 86},
        {u"［＃「ＡＢ」、第３水準1-47-52］", 1, 3, 2, 52},
        {u"［＃「ＡＢ」、第3水準1-16-1］", 0, 0, 0, 0},   // row 16 not listed
        {u"［＃「ＡＢ」、第3水準1-14-95］", 1, 3, 0, 95}, // a row's cells are 0 to 95
        {u"［＃「ＡＢ」、第3水準1-14-96］", 0, 0, 0, 0},
        {u"［＃「ＡＢ」、第3水準2-12-5］", 1, 4, 5, 5},
        {u"［＃「ＡＢ」、第3水準1-14-1", 0, 0, 0, 0},     // cell not followed by 、 or ］
        {u"［＃「ＡＢ」］［第3水準1-14-1］", 0, 0, 0, 0}, // outside the first bracket
    };
    for (const Case& c : cases) {
        int16_t plane = -1, row = -1, cell = -1;
        EXPECT_EQ(ParseJisPlaneNote(c.note.data(), int(c.note.size()), &plane, &row, &cell), c.found);
        EXPECT_EQ(plane, c.plane);
        if (c.found) {
            EXPECT_EQ(row, c.rowIndex);
            EXPECT_EQ(cell, c.cell);
        }
    }
    EXPECT_EQ(JisPlaneCell(3, 2, 52), u"\U00020B9F");
    EXPECT_EQ(JisPlaneCell(3, 0, 95), u"\u3000");
}

TEST(ParseUnicodeNote, Cases) {
    struct Case {
        std::u16string_view note;
        int found;
        uint16_t first, second;
    } cases[] = {
        {u"［＃「ＡＢ」、U+20B9F、1-2］", 1, 0xD842, 0xDF9F},
        {u"［＃「ＡＢ」、U+20B9F12］", 0, 0, 0},
        {u"［＃「ＡＢ」、U+4e05］", 1, 0x4E05, 0},
        {u"［＃UCS-3042］", 1, 0x3042, 0},
        {u"［＃unicode3042］", 1, 0x3042, 0},
        {u"［＃U-0FFFF］", 1, 0xFFFF, 0}, // five digits, BMP value: one unit
        {u"［＃U+］", 0, 0, 0},
    };
    for (const Case& c : cases) {
        uint16_t units[2] = {7, 7};
        EXPECT_EQ(ParseUnicodeNote(c.note.data(), int(c.note.size()), units), c.found);
        if (c.found) {
            EXPECT_EQ(units[0], c.first);
            EXPECT_EQ(units[1], c.second);
        }
    }
}

TEST(ApplyCombiningSequence, Cases) {
    char16_t e[] = u"e'";
    EXPECT_EQ(ApplyCombiningSequence(e, 1), 1);
    EXPECT_EQ(std::u16string_view(e, 2), u"é\u200B");
    char16_t ae[] = u"xae&";
    EXPECT_EQ(ApplyCombiningSequence(ae, 3), 1);
    EXPECT_EQ(std::u16string_view(ae, 4), u"xæ\u200B\u200B");
    char16_t dashes[] = u"--";
    EXPECT_EQ(ApplyCombiningSequence(dashes, 1), 0);
    char16_t lone[] = u"'";
    EXPECT_EQ(ApplyCombiningSequence(lone, 0), 0);
}

TEST(SmallNoteHelpers, DigitsDashesPaths) {
    EXPECT_EQ(DigitToIndex(u'１'), 0);
    EXPECT_EQ(DigitToIndex(u'九'), 8);
    EXPECT_EQ(DigitToIndex(u'5'), 4);
    EXPECT_EQ(DigitToIndex(u'0'), 9);
    EXPECT_EQ(ClassifyDashLine(u"----------\r\n", 11), 2);
    EXPECT_EQ(ClassifyDashLine(u"-----\r\n", 6), 1);
    EXPECT_EQ(ClassifyDashLine(u"-----x----\r\n", 11), 1);
    char16_t out[512];
    JoinWithDirectoryOf(u"/a/b.txt", u"c.png", out);
    EXPECT_EQ(std::u16string_view(out), u"/a/c.png");
    JoinWithDirectoryOf(u"b.txt", u"c.png", out);
    EXPECT_EQ(std::u16string_view(out), u"c.png");
    std::u16string longPath(600, u'x');
    JoinWithDirectoryOf(longPath.c_str(), u"c.png", out);
    EXPECT_EQ(std::u16string_view(out).size(), 5u);
}

TEST(ResolveTeihonNote, QuotesAndResolves) {
    std::u16string_view in = u"※［＃「めへん＋匡」、第3水準1-88-81］《ルビ》［＃傍点］";
    char16_t out[128];
    int n = ResolveTeihonNote(in.data(), int(in.size()), out, true);
    EXPECT_EQ(std::u16string_view(out, n), u"底本では「眶《ルビ》［＃傍点］」");
    n = ResolveTeihonNote(u"ア", 1, out, false);
    EXPECT_EQ(std::u16string_view(out, n), u"底本ではア");
}

} // namespace
} // namespace text
