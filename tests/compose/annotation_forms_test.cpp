// One example of every annotation form the library's texts use and the composer knows: each note is
// recognised (stays hidden, not marked unknown) and has its effect on a target cell, the closing cell or
// the state words.
#include <gtest/gtest.h>

#include "compose/line_flags.h"
#include "support/compose_harness.h"

namespace compose {
namespace {

namespace cf = CharCellFlags;
namespace cs = CharCellStyle;
namespace ls = LayoutState;
namespace rs = RangeState;

// One row of the table: a source line, the state it starts from and what must hold afterwards.
// Rows are filled by position, so a new member belongs at the end, or the existing rows would
// silently shift their values into the wrong fields. Members a row leaves out keep the defaults
// given here.
struct FormCase {
    const char16_t* text;
    // Zero means the row has no target, and the target's flags, style and value are then not
    // looked at.
    char16_t target = 0;       // a body unit (its first occurrence) whose cell is checked
    // These bits must be present, but others may be set too, because the test masks the cell's
    // flags with this value before comparing.
    uint32_t targetFlags = 0;  // set on the target cell
    uint32_t targetStyle = 0;  // set in its styleFlags
    // Zero is a real expectation: the plain 傍点 and 傍線 rows demand value 0. That is why "not
    // checked" needs -1.
    int targetValue = -1;      // its value, when not -1
    // Left at 0, this accepts any closing cell, since masking with 0 gives 0. The backward notes
    // for bold, size and the like use closingStyle, while indents, raises, images and kanbun marks
    // use this field.
    uint32_t closingFlags = 0; // set on the closing cell of the line's last note
    uint32_t closingStyle = 0;
    // Bits in the first must be on after the line and bits in the second must be off. ［＃ここから３字下げ］
    // alone expects BlockIndent set; with ［＃ここで字下げ終わり］ after it, the same bit is expected clear.
    uint32_t layoutSet = 0, layoutClear = 0; // state after the line
    // The same pair for the range state. A range closed on its own line lists its bit as clear,
    // and the style on the target cell shows that the range was open in between.
    uint32_t rangeSet = 0, rangeClear = 0;
    // The superscript and subscript rows turn this off, as they are checked in horizontal writing.
    bool vertical = true;
    // Caption rows start with PictureAbove, as if an earlier line had held a picture, and expect
    // the bit to be gone once the caption has used it.
    uint32_t rangeBefore = 0; // state at the line's start
};

// Kinds of mark are told apart by the cell's value. Emphasis marks run from 0 to 8, with ばつ and ×
// sharing 8, and 白丸傍点 is 3 on the usual side but 12 on the left. Side lines use 0, 1 and 4, and 5
// for the plain line on the left. Rows that give only a text check nothing beyond recognition.
const FormCase kForms[] = {
    // Emphasis marks, backwards.
    {u"甲乙［＃「乙」に傍点］", u'乙', cf::Emphasis, 0, 0},
    {u"甲乙［＃「乙」に白ゴマ傍点］", u'乙', cf::Emphasis, 0, 1},
    {u"甲乙［＃「乙」に丸傍点］", u'乙', cf::Emphasis, 0, 2},
    {u"甲乙［＃「乙」に白丸傍点］", u'乙', cf::Emphasis, 0, 3},
    {u"甲乙［＃「乙」に黒三角傍点］", u'乙', cf::Emphasis, 0, 4},
    {u"甲乙［＃「乙」に白三角傍点］", u'乙', cf::Emphasis, 0, 5},
    {u"甲乙［＃「乙」に二重丸傍点］", u'乙', cf::Emphasis, 0, 6},
    {u"甲乙［＃「乙」に蛇の目傍点］", u'乙', cf::Emphasis, 0, 7},
    {u"甲乙［＃「乙」にばつ傍点］", u'乙', cf::Emphasis, 0, 8},
    {u"甲乙［＃「乙」に×傍点］", u'乙', cf::Emphasis, 0, 8},
    {u"工場［＃「工場」に「×」の傍記］", u'場', cf::Emphasis, 0, 8},
    {u"甲乙［＃「乙」の左に白丸傍点］", u'乙', cf::Emphasis, 0, 12},
    // Emphasis marks, forwards.
    {u"［＃傍点］青［＃傍点終わり］", u'青', cf::Emphasis, 0, 0, 0, 0, 0, ls::EmphasisOpen},
    {u"［＃丸傍点］青［＃丸傍点終わり］", u'青', cf::Emphasis, 0, 2, 0, 0, 0, ls::EmphasisOpen},
    {u"［＃白丸傍点］青［＃白丸傍点終わり］", u'青', cf::Emphasis, 0, 3, 0, 0, 0, ls::EmphasisOpen},
    {u"［＃白三角傍点］青［＃白三角傍点終わり］", u'青', cf::Emphasis, 0, 5, 0, 0, 0, ls::EmphasisOpen},
    {u"［＃二重丸傍点］青［＃二重丸傍点終わり］", u'青', cf::Emphasis, 0, 6, 0, 0, 0, ls::EmphasisOpen},
    // Side lines.
    {u"甲乙［＃「乙」に傍線］", u'乙', cf::SideLine, 0, 0},
    {u"甲乙［＃「乙」に二重傍線］", u'乙', cf::SideLine, 0, 1},
    {u"甲乙［＃「乙」に波線］", u'乙', cf::SideLine, 0, 4},
    {u"甲乙［＃「乙」の左に傍線］", u'乙', cf::SideLine, 0, 5},
    {u"［＃傍線］青［＃傍線終わり］", u'青', cf::SideLine, 0, 0, 0, 0, 0, ls::SideLineOpen},
    {u"［＃二重傍線］青［＃二重傍線終わり］", u'青', cf::SideLine, 0, 1, 0, 0, 0, ls::SideLineOpen},
    {u"［＃左に傍線］青［＃左に傍線終わり］", u'青', cf::SideLine, 0, 5, 0, 0, 0, ls::SideLineOpen},
    // Type face.
    {u"選考［＃「選考」は太字］", u'選', cf::StyledTarget, cs::Bold, -1, 0, cs::BackwardBold},
    {u"選考［＃「選考」はゴシック体］", u'選', cf::StyledTarget, cs::Bold, -1, 0, cs::BackwardBold},
    {u"［＃太字］青［＃太字終わり］", u'青', cf::Body, cs::Bold, -1, 0, 0, 0, 0, 0, rs::Bold},
    {u"［＃ここから太字］青［＃ここで太字終わり］", u'青', cf::Body, cs::Bold, -1, 0, 0, 0, 0, 0, rs::Bold},
    {u"選考［＃「選考」は斜体］", u'選', cf::StyledTarget, cs::Italic, -1, 0, cs::BackwardItalic},
    {u"［＃斜体］青［＃斜体終わり］", u'青', cf::Body, cs::Italic, -1, 0, 0, 0, 0, 0, rs::Italic},
    {u"［＃ここから斜体］青［＃ここで斜体終わり］", u'青', cf::Body, cs::Italic, -1, 0, 0, 0, 0, 0,
     rs::Italic},
    // Size.
    {u"青空［＃「青空」は２段階大きな文字］", u'青', cf::StyledTarget, cs::Larger, -1, 0, cs::BackwardLarger},
    {u"青空［＃「青空」は１段階小さな文字］", u'青', cf::StyledTarget, cs::Smaller, -1, 0,
     cs::BackwardSmaller},
    {u"青空［＃「空」は小書き］", u'空', cf::StyledTarget, cs::Smaller, -1, 0, cs::BackwardSmaller},
    {u"［＃１段階大きな文字］青［＃大きな文字終わり］", u'青', cf::Body, cs::Larger, -1, 0, 0, 0, 0, 0,
     rs::Larger},
    {u"［＃１段階小さな文字］青［＃小さな文字終わり］", u'青', cf::Body, cs::Smaller, -1, 0, 0, 0, 0, 0,
     rs::Smaller},
    {u"［＃ここから２段階大きな文字］青［＃ここで大きな文字終わり］", u'青', cf::Body, cs::Larger, -1, 0, 0,
     0, 0, 0, rs::Larger},
    {u"［＃ここから１段階小さな文字］青［＃ここで小さな文字終わり］", u'青', cf::Body, cs::Smaller, -1, 0, 0,
     0, 0, 0, rs::Smaller},
    // Tate-chu-yoko, horizontal composition, small text, warichu.
    {u"Ｂ29［＃「29」は縦中横］", u'2', cf::TateChuYoko, 0, -1, 0, cs::TcyEnd},
    {u"［＃縦中横］（１）［＃縦中横終わり］", u'（', cf::TateChuYoko, 0, -1, 0, cs::TcyEnd, 0, 0, 0,
     rs::TateChuYoko},
    {u"スハフ［＃「スハフ」は横組み］", u'ス', cf::StyledTarget, 0, -1, 0, cs::Yokogumi},
    {u"［＃横組み］Zen［＃横組み終わり］", u'Z', cf::Body, cs::Yokogumi, -1, 0, 0, 0, 0, 0, rs::Yokogumi},
    {u"［＃ここから横組み］Zen［＃ここで横組み終わり］", u'Z', cf::Body, cs::Yokogumi, -1, 0, 0, 0, 0, 0,
     rs::Yokogumi},
    {u"（５）［＃「（５）」は行右小書き］", u'５', cf::StyledTarget, 0, -1, 0, cs::SmallRight},
    {u"（５）［＃「（５）」は行左小書き］", u'５', cf::StyledTarget, 0, -1, 0, cs::SmallLeft},
    {u"［＃行右小書き］丸［＃行右小書き終わり］", u'丸', cf::Body, cs::SmallRight, -1, 0, 0, 0, 0, 0,
     rs::SmallRight},
    {u"x2［＃「2」は上付き小文字］", u'2', cf::StyledTarget, 0, -1, 0, cs::SmallRight, 0, 0, 0, 0, false},
    {u"H2［＃「2」は下付き小文字］O", u'2', cf::StyledTarget, 0, -1, 0, cs::SmallLeft, 0, 0, 0, 0, false},
    {u"説と［＃割り注］ヒロ［＃割り注終わり］", u'ヒ', cf::Body, cs::Warichu, -1, 0, cs::WarichuEnd, 0, 0, 0,
     rs::Warichu},
    {u"［＃ここから割り注］ヒロ［＃ここで割り注終わり］", u'ヒ', cf::Body, cs::Warichu, -1, 0, cs::WarichuEnd,
     0, 0, 0, rs::Warichu},
    {u"［＃割り注］東［＃改行］西［＃割り注終わり］", u'東', cf::Body, cs::Warichu, -1, 0, cs::WarichuEnd},
    {u"甲［＃改行］", 0, 0, 0, -1, 0, cs::ForcedBreak},
    // Boxes.
    {u"キ劇の［＃「キ劇の」は罫囲み］", u'劇', cf::Boxed},
    {u"［＃罫囲み］探偵［＃罫囲み終わり］", u'探', cf::Boxed, 0, -1, 0, 0, 0, 0, 0, rs::InlineBox},
    {u"［＃ここから罫囲み］", 0, 0, 0, -1, 0, 0, 0, 0, rs::BlockBox},
    {u"［＃ここから罫囲み］甲［＃ここで罫囲み終わり］", 0, 0, 0, -1, 0, 0, 0, 0, 0, rs::BlockBox},
    // Indents, raises, line length.
    {u"［＃３字下げ］灰", 0, 0, 0, -1, cf::LineIndent},
    {u"［＃天から３字下げ］灰", 0, 0, 0, -1, cf::LineIndent},
    {u"［＃ここから３字下げ］", 0, 0, 0, -1, 0, 0, ls::BlockIndent},
    {u"［＃ここから３字下げ］甲［＃ここで字下げ終わり］", 0, 0, 0, -1, 0, 0, 0, ls::BlockIndent},
    {u"［＃ここから２字下げ、折り返して３字下げ］", 0, 0, 0, -1, 0, 0, ls::BlockIndent},
    {u"［＃ここから改行天付き、折り返して１字下げ］", 0, 0, 0, -1, 0, 0, ls::BlockIndent},
    {u"［＃地付き］（この日記終り）", 0, 0, 0, -1, cf::LineRaise},
    {u"［＃地から２字上げ］長谷川", 0, 0, 0, -1, cf::LineRaise},
    {u"［＃地より２字上げ］長谷川", 0, 0, 0, -1, cf::LineRaise},
    {u"［＃ここから地付き］", 0, 0, 0, -1, 0, 0, ls::BlockRaise},
    {u"［＃ここから地付き］甲［＃ここで地付き終わり］", 0, 0, 0, -1, 0, 0, 0, ls::BlockRaise},
    {u"［＃ここから地から１字上げ］甲［＃ここで字上げ終わり］", 0, 0, 0, -1, 0, 0, 0, ls::BlockRaise},
    {u"［＃ここから１０字詰め］", 0, 0, 0, -1, 0, 0, ls::BlockLineLength},
    {u"［＃ここから１０字詰め］甲［＃ここで字詰め終わり］", 0, 0, 0, -1, 0, 0, 0, ls::BlockLineLength},
    {u"［＃ページの左右中央］"},
    // Breaks.
    {u"［＃改丁］", 0, 0, 0, -1, 0, 0, ls::NewLeaf},
    {u"［＃改ページ］", 0, 0, 0, -1, 0, 0, ls::NewPage},
    {u"［＃改頁］", 0, 0, 0, -1, 0, 0, ls::NewPage},
    {u"［＃改見開き］", 0, 0, 0, -1, 0, 0, ls::NewSpread},
    {u"［＃改段］", 0, 0, 0, -1, 0, 0, ls::NewColumn},
    // Headings.
    {u"巻之一［＃「巻之一」は大見出し］", u'巻', cf::StyledTarget, cs::Larger, -1, 0, cs::BackwardLarger},
    {u"第一章［＃「第一章」は中見出し］", u'第', cf::StyledTarget, cs::Larger, -1, 0, cs::BackwardLarger},
    {u"第一節［＃「第一節」は小見出し］"},
    {u"○○［＃「○○」は同行大見出し］", u'○', cf::StyledTarget},
    {u"○○［＃「○○」は同行中見出し］", u'○', cf::StyledTarget},
    {u"○○［＃「○○」は同行小見出し］"},
    {u"［＃大見出し］○○［＃大見出し終わり］", u'○', cf::Body, cs::Larger, -1, 0, 0, 0, 0, 0, rs::HeadingSize},
    {u"［＃中見出し］○○［＃中見出し終わり］", u'○', cf::Body, cs::Larger, -1, 0, 0, 0, 0, 0, rs::HeadingSize},
    {u"［＃小見出し］○○［＃小見出し終わり］"},
    {u"［＃同行大見出し］○○［＃同行大見出し終わり］", 0, 0, 0, -1, 0, 0, 0, 0, 0, rs::HeadingSize},
    {u"［＃同行中見出し］○○［＃同行中見出し終わり］", 0, 0, 0, -1, 0, 0, 0, 0, 0, rs::HeadingSize},
    {u"［＃同行小見出し］○○［＃同行小見出し終わり］"},
    {u"［＃ここから大見出し］", 0, 0, 0, -1, 0, 0, 0, 0, rs::NextHeading1},
    {u"［＃ここから中見出し］", 0, 0, 0, -1, 0, 0, 0, 0, rs::NextHeading2},
    {u"［＃ここから小見出し］", 0, 0, 0, -1, 0, 0, 0, 0, rs::NextHeading3},
    {u"［＃ここから中見出し］［＃ここで中見出し終わり］", 0, 0, 0, -1, 0, 0, 0, 0, 0, rs::NextHeading2},
    // Images and captions.
    {u"［＃コンドル博士の図（fig47728_06.png、横320×縦322）入る］", 0, 0, 0, -1, cf::InlineImage},
    {u"［＃「第一七圖」のキャプション付きの図（fig4990_07.png、横564×縦424）入る］", 0, 0, 0, -1,
     cf::InlineImage},
    {u"［＃「第十面」のキャプション付きの写真（fig1.JPG）入る］", 0, 0, 0, -1, cf::InlineImage},
    {u"［＃式（math.gif）入る］", 0, 0, 0, -1, cf::InlineImage},
    {u"［＃表紙（cover.jpeg）入る］", 0, 0, 0, -1, cf::InlineImage},
    // Captions under a picture of the line before.
    {u"神戸港頭［＃「神戸港頭」はキャプション］", u'神', cf::Hidden, 0, -1, 0, cs::BackwardApplied, 0, 0, 0,
     rs::PictureAbove, true, rs::PictureAbove},
    {u"［＃キャプション］果実［＃キャプション終わり］", u'果', cf::Hidden, 0, -1, 0, 0, 0, 0, 0,
     rs::HideText | rs::PictureAbove, true, rs::PictureAbove},
    {u"［＃ここからキャプション］果実［＃ここでキャプション終わり］", u'果', cf::Hidden, 0, -1, 0, 0, 0, 0, 0,
     rs::HideText | rs::PictureAbove, true, rs::PictureAbove},
    // Kanbun.
    {u"自［＃二］女", 0, 0, 0, -1, cf::KaeriTen},
    {u"所［＃一レ］敬", 0, 0, 0, -1, cf::KaeriTen},
    {u"山城［＃（ノ）］國", 0, 0, 0, -1, cf::Okurigana},
    // End of the body.
    {u"［＃本文終わり］"},
};

TEST(AnnotationForms, EveryKnownFormIsRecognisedWithItsEffect) {
    for (const FormCase& f : kForms) {
        // A new harness for each row keeps state from leaking: rows such as ［＃ここから罫囲み］ leave a
        // block open on purpose, and it would change the rows after them.
        testing::Harness h;
        h.vertical = f.vertical;
        // Has to be set before Line runs, because it is the state the composer starts the line
        // with.
        h.rangeState = f.rangeBefore;
        testing::LineSnapshot line = h.Line(f.text);
        // Adds the row's text to any failure below, as the loop reports the same source lines for
        // every row.
        SCOPED_TRACE(testing::Describe(f.text));
        EXPECT_TRUE(line.NotesRecognised());
        // Rows about block state, page breaks or closing cells name no unit, so there is no cell
        // to look up.
        if (f.target) {
            const CharCell& t = line.Cell(f.target);
            // The whole flag word is streamed in hex on failure, which shows the bits the cell did
            // get and not just the missing ones.
            EXPECT_EQ(t.flags & f.targetFlags, f.targetFlags) << std::hex << t.flags;
            EXPECT_EQ(t.styleFlags & f.targetStyle, f.targetStyle) << std::hex << t.styleFlags;
            // Compared exactly and not as a mask, because the value is a number. 二重丸傍点 must give
            // 6, and 7 would be a different mark.
            if (f.targetValue >= 0) {
                EXPECT_EQ(t.value, f.targetValue);
            }
        }
        // Fetched for every row, so every text in the table needs at least one closed note. When a
        // line has several, the last one counts: for a range that is its end note.
        const CharCell& c = line.LastClosing();
        EXPECT_EQ(c.flags & f.closingFlags, f.closingFlags) << std::hex << c.flags;
        EXPECT_EQ(c.styleFlags & f.closingStyle, f.closingStyle) << std::hex << c.styleFlags;
        // The state is read after the whole line, so a range opened and closed within the line has
        // to appear here as closed.
        EXPECT_EQ(line.layoutState & f.layoutSet, f.layoutSet) << std::hex << line.layoutState;
        // A bit may not be listed in both layoutSet and layoutClear of one row, as no state could
        // then pass.
        EXPECT_EQ(line.layoutState & f.layoutClear, 0u) << std::hex << line.layoutState;
        EXPECT_EQ(line.rangeState & f.rangeSet, f.rangeSet) << std::hex << line.rangeState;
        EXPECT_EQ(line.rangeState & f.rangeClear, 0u) << std::hex << line.rangeState;
    }
}

// The closing cell of a kanbun mark points at the mark's first unit, that of an okurigana note at the
// first unit of its reading: the renderer draws from there up to the closing cell.
TEST(AnnotationForms, KanbunNotesPointAtTheFirstUnitTheyDraw) {
    // The value is an index into the line counted from 0. In 自［＃二］女 the units are 自 0, ［ 1, ＃ 2, 二
    // 3, so 3 is expected. In 山城［＃（ノ）］國 the note opens at 2 and its bracket is at 4, which puts ノ
    // at 5.
    struct Case {
        const char16_t* text;
        uint32_t flag;
        int value;
    } cases[] = {
        {u"自［＃二］女", cf::KaeriTen, 3},        // 二
        {u"所［＃一レ］敬", cf::KaeriTen, 3},      // 一
        {u"山城［＃（ノ）］國", cf::Okurigana, 5}, // ノ
    };
    for (const Case& c : cases) {
        testing::Harness h;
        testing::LineSnapshot line = h.Line(c.text);
        SCOPED_TRACE(testing::Describe(c.text));
        const CharCell& closing = line.LastClosing();
        // The flag is what tells a kanbun mark from an okurigana note, as both keep their start in
        // the same field.
        EXPECT_EQ(closing.flags & c.flag, c.flag) << std::hex << closing.flags;
        // An index one too low would make the drawn text begin with ＃ or the round bracket, so the
        // comparison is exact.
        EXPECT_EQ(closing.value, c.value);
    }
}

} // namespace
} // namespace compose
