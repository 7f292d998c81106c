/*
 * Checks how block notes in the text change the values a drawn line hands to the next, and what
 * they do to their own row. The first test calls ApplyBlockNote on text alone. The later ones draw
 * through LineFixture or DrawAreaLines onto a recording surface and compare pixel positions, fonts
 * and rule segments. State passes from line to line in CarriedValues, so the order of the notes
 * decides the result. Every run list has to add up to the text of its line, with the note and the
 * line break as runs of their own.
 */
#include "render/block_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/line_flags.h"
#include "compose/paragraph_format.h"
#include "render/area_lines.h"
#include "support/line_fixture.h"

namespace render {
namespace {

namespace RS = compose::RangeState;
using testing::LineFixture;
using testing::RunSpec;

// Packs both indents into one value: 0x8 marks it as set, the first line's cells start at bit 8
// and the wrapped lines' at bit 13. The first indent thus has five bits, and 32 or more would
// spill into the wrapped one. Indents(2, 2) is 0x8 | 0x200 | 0x4000 = 0x4208. Bits 0 to 2 stay
// free for other state, which the case that adds 2 to the indent relies on.
constexpr int32_t Indents(int first, int wrap) {
    return 0x8 | (first << 8) | (wrap << 13);
}

TEST(BlockNotes, ChangeTheCarriedValues) {
    struct Case {
        const char* name;
        std::u16string note;
        CarriedValues before;
        // In the fourth value the low bits count the cells a block is raised and 0x4000 stands for
        // centring. Raising by 3 turns 0x4000 into 0x4003, while a plain block to the foot
        // replaces an earlier 5 with 0.
        CarriedValues after;
        // The effect concerns the note's own row. A lineIndent of -1 means that no indent is asked
        // for, and endPush is one more than the cells raised: 1 at the foot itself, 3 when raised
        // by two.
        BlockNoteEffect effect;
    };
    // The first-line bit is what asks for the opening rule; a block carried with BlockBox alone
    // gets only its caps. BoxOfIndent, added in some cases, ties the box to the indent, so that
    // the end of the indent closes the box too.
    const uint32_t ruled = RS::BlockBox | RS::BlockBoxFirstLine;
    // HeadingSize sets a heading's size apart from one set by a size note. The end of a heading
    // clears the size only when this bit is there, so a plain Larger range survives it. A large
    // heading also has step 1, stored from bit 28; a middle heading has step 0.
    const uint32_t heading = RS::Larger | RS::HeadingSize;
    const std::vector<Case> cases = {
        {"block indent", u"［＃ここから２字下げ］", {}, {Indents(2, 2), RS::BlockIndentStarts}, {}},
        {"two-digit indent", u"［＃ここから３０字下げ］", {}, {Indents(30, 30), RS::BlockIndentStarts}, {}},
        {"past thirty is no indent", u"［＃ここから３１字下げ］", {}, {}, {}},
        {"first line at the top", u"［＃ここから改行天付き、折り返して３字下げ］", {}, {Indents(0, 3)}, {}},
        {"first and wrapped lines", u"［＃ここから１字下げ、折り返して１２字下げ］", {}, {Indents(1, 12)}, {}},
        {"indent end keeps the dash-line state", u"［＃ここで字下げ終わり］", {Indents(4, 2) | 2}, {2}, {}},
        {"indent end closes the ruled block opened with it", u"［＃ここで字下げ終わり］",
         {Indents(2, 2), ruled | RS::BoxOfIndent}, {0, 0}, {-1, 0, true}},
        {"indent end leaves another ruled block", u"［＃ここで字下げ終わり］", {Indents(2, 2), ruled},
         {0, ruled}, {}},
        {"one-line indent", u"［＃３字下げ］", {}, {}, {3, 0, false}},
        {"one-line indent from the top", u"［＃天から１０字下げ］", {}, {}, {10, 0, false}},
        {"ASCII digits are no indent", u"［＃3字下げ］", {}, {}, {}},
        {"to the foot", u"［＃地付き］", {}, {}, {-1, 1, false}},
        {"raised from the foot", u"［＃地から２字上げ］", {}, {}, {-1, 3, false}},
        {"raised, other wording", u"［＃地より２字上げ］", {}, {}, {-1, 3, false}},
        {"block to the foot", u"［＃ここから地付き］", {0, 0, 0, 5}, {0x4, 0, 0, 0}, {}},
        {"block raised, centring kept", u"［＃ここから地から３字上げ］", {0, 0, 0, 0x4000},
         {0x4, 0, 0, 0x4003}, {}},
        {"raised block ends", u"［＃ここで字上げ終わり］", {0x4, 0, 0, 3}, {}, {}},
        {"centred across the area", u"［＃ページの左右中央］", {}, {0, 0, 0, 0x4000}, {}},
        {"large heading", u"［＃大見出し］", {}, {0, heading | (1u << 28)}, {}},
        {"middle heading", u"［＃同行中見出し］", {}, {0, heading}, {}},
        {"small headings keep the size", u"［＃小見出し］", {}, {}, {}},
        {"a heading inside a size range changes nothing", u"［＃ここから大見出し］",
         {0, RS::Smaller | (1u << 28)}, {0, RS::Smaller | (1u << 28)}, {}},
        {"heading end", u"［＃ここで見出し終わり］", {0, heading | (1u << 28)}, {}, {}},
        {"heading end leaves a size range", u"［＃大見出し終わり］", {0, RS::Larger}, {0, RS::Larger}, {}},
        {"ruled block", u"［＃ここから罫囲み］", {}, {0, ruled}, {}},
        {"ruled block with the indent of its line", u"［＃ここから罫囲み］", {0, RS::BlockIndentStarts},
         {0, RS::BlockIndentStarts | ruled | RS::BoxOfIndent}, {}},
        {"inline box is no block", u"［＃罫囲み］", {}, {}, {}},
        {"box after an indent opens a block", u"［＃罫囲み］", {0, RS::BlockIndentStarts},
         {0, RS::BlockIndentStarts | ruled | RS::BoxOfIndent}, {}},
        {"quoted box is no block", u"［＃「字」は罫囲み］", {}, {}, {}},
        {"ruled block closes", u"［＃ここで罫囲み終わり］", {0, ruled | RS::BoxOfIndent}, {}, {-1, 0, true}},
        {"closing without a block draws nothing", u"［＃罫囲み終わり］", {0, RS::BoxOfIndent}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ApplyBlockNote edits the carried values in place, so it gets a copy of the constant
        // case.
        CarriedValues v = c.before;
        const BlockNoteEffect e = ApplyBlockNote(c.note, v);
        EXPECT_EQ(v.blockIndent, c.after.blockIndent);
        EXPECT_EQ(v.rangeState, c.after.rangeState);
        // Only these three carried fields are compared; a change to another field of CarriedValues
        // would pass unnoticed here.
        EXPECT_EQ(v.blockPlacement, c.after.blockPlacement);
        EXPECT_EQ(e.lineIndent, c.effect.lineIndent);
        EXPECT_EQ(e.endPush, c.effect.endPush);
        EXPECT_EQ(e.closingRule, c.effect.closingRule);
    }
}

RunSpec Markup(const std::u16string& note) {
    // The run spans the whole note in UTF-16 units. The cast is required because size_t to int is
    // a narrowing conversion, which braces do not allow.
    return {static_cast<int>(note.size()), 0x40};
}

// "あ" is 16 wide in the fake font set; the row's free space is 40.
TEST(BlockNotes, MoveTheRowAtOnce) {
    struct Case {
        const char* name;
        std::u16string note;
        int32_t blockIndent;
        int16_t alignment;
        // The expected start of "字". Cells are 16 wide, so two cells give 32. A push to the foot
        // adds the free 40, after a one-cell block indent 16 + 40 = 56. Centring uses half the
        // free space, 20, and the push is not added to it.
        int x;
    };
    const std::vector<Case> cases = {
        {"two cells in", u"［＃２字下げ］", 0, 0, 32},
        {"in place of the block indent", u"［＃２字下げ］", Indents(3, 3), 0, 32},
        {"to the foot", u"［＃地付き］", 0, 0, 40},
        {"to the foot after the block indent", u"［＃地付き］", Indents(1, 1), 0, 16 + 40},
        {"a centred paragraph is not pushed", u"［＃地付き］", 0, compose::AlignCentre, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three runs: the note, the character, and the line break flagged 0x8.
        LineFixture f(c.note + u"字\n", {Markup(c.note), {1}, {1, 0x8}});
        // The free space is put on the line break's run, the third, and has to be there before
        // Draw.
        f.line.firstRun->next->next->space = 40;
        // The line keeps only a pointer to this format, so it has to live until Draw returns.
        compose::ParagraphFormat format;
        format.alignment = c.alignment;
        f.line.paragraphFormat = &format;
        f.carried.blockIndent = c.blockIndent;
        f.Draw();
        ASSERT_EQ(f.surface.texts.size(), 1u);
        EXPECT_EQ(f.surface.texts[0].x, c.x);
    }
}

TEST(BlockNotes, BlockIndentStartsWithTheNextLineAndHeadingsTakeTheirSize) {
    const std::u16string open = u"［＃ここから２字下げ］", close = u"［＃ここで字下げ終わり］";
    const std::u16string large = u"［＃大見出し］", largeEnd = u"［＃大見出し終わり］";
    LineFixture f({open + u"前\n", u"中\n", close + u"\n", large + u"題" + largeEnd + u"後\n"});
    f.AddLine(0, {Markup(open), {1}, {1, 0x8}});
    // Positions are in inches: 0.25 at 96 dpi is 24 pixels further across the area.
    f.AddLine(1, {{1}, {1, 0x8}}).position = 0.25;
    f.AddLine(2, {Markup(close), {1, 0x8}}).position = 0.5;
    f.AddLine(3, {Markup(large), {1}, Markup(largeEnd), {1}, {1, 0x8}}).position = 0.75;
    // DrawAreaLines walks the lines in order and carries the state from one to the next, which is
    // what this test is about; drawing the lines singly would not show it.
    AreaLines area;
    area.firstLine = &f.line;
    area.rect = f.request.area;
    AreaDrawRequest r;
    r.scale = &f.scale;
    r.settings = &f.settings;
    r.clip = area.rect;
    DrawAreaLines(area, r, f.surface);
    // The notes change state but leave no text of their own, so the line holding only the closing
    // note adds nothing to this list.
    ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"前", u"中", u"題", u"後"}));
    EXPECT_EQ(f.surface.texts[0].x, 0) << "the line of the note is not indented";
    EXPECT_EQ(f.surface.texts[1].x, 32);
    EXPECT_EQ(f.surface.texts[2].x, 0) << "the end of the indent holds from the next line";
    // The step fonts lie in one flat table, family by family; a large heading takes step 1 of the
    // larger main family.
    EXPECT_EQ(f.surface.texts[2].font, f.set->gdiStepFonts[fonts::LargerMain * fonts::kFontStepCount + 1]);
    // The heading ends in the middle of its line, so "後" is back in the base font at once, unlike
    // an indent, whose end waits for the next line.
    EXPECT_EQ(f.surface.texts[3].font, f.set->gdiFonts[fonts::Base]);
}

// Ascent 0.15 in and descent 0.05 in at 96 dpi; the block runs from 10 to 200 along the line.
TEST(RuledBlocks, RulesBesideTheFirstAndLastRowsAndCapsOnEveryRow) {
    const std::u16string open = u"［＃ここから罫囲み］", close = u"［＃ここで罫囲み終わり］";
    LineFixture f({open + u"\n", u"一\n", u"二\n", close + u"\n"}, true);
    f.AddLine(0, {Markup(open), {1, 0x8}});
    f.AddLine(1, {{1}, {1, 0x8}}).position = 0.25;
    f.AddLine(2, {{1}, {1, 0x8}}).position = 0.5;
    f.AddLine(3, {Markup(close), {1, 0x8}}).position = 0.75;
    f.settings.NormalColor.Rule = {1, 2, 3};
    AreaLines area;
    area.firstLine = &f.line;
    area.rect = f.request.area;
    // The rules reach half an ascent past both ends: 10 - 7 = 3 and 200 + 7 = 207.
    area.ruledStart = 10;
    area.ruledEnd = 200;
    AreaDrawRequest r;
    r.scale = &f.scale;
    r.settings = &f.settings;
    r.clip = area.rect;
    DrawAreaLines(area, r, f.surface);
    // Rows: top edges 24, 48, 72 px from the right edge; lower edges 43 and 67; half an ascent is 7.
    const std::vector<std::vector<Segment>> expected = {
        {{{576, 3}, {576, 207}}},                           // opening rule beside the first row
        {{{557, 3}, {576, 3}}, {{557, 207}, {576, 207}}},   // caps of the first row
        {{{533, 3}, {552, 3}}, {{533, 207}, {552, 207}}},   // caps of the second
        {{{528, 3}, {528, 207}}},                           // closing rule beside the empty row
    };
    // The order of the calls counts as well as their contents. Across the column, x is 600 less
    // the row's edge: 600 - 24 = 576, 600 - 43 = 557, and 600 - 72 = 528 for the closing rule. The
    // row with the opening note draws nothing; its rule waits for the first row after it.
    EXPECT_EQ(f.surface.segmentCalls, expected);
    for (const PenSpec& pen : f.surface.segmentPens) {
        EXPECT_EQ(pen.colour, platform::gfx::RGB(1, 2, 3));
        EXPECT_EQ(pen.style, platform::gfx::PS_SOLID);
    }
    // The closing note has to clear the box bits, or lines after this area would go on getting
    // caps.
    EXPECT_EQ(area.carried.rangeState, 0u);
}

TEST(RuledBlocks, ClosedOnARowWithTextTheRuleGoesBelowItAndCapsFollow) {
    const std::u16string open = u"［＃ここから罫囲み］", close = u"［＃ここで罫囲み終わり］";
    LineFixture f(open + u"字" + close + u"\n", {Markup(open), {1}, Markup(close), {1, 0x8}});
    // A single line drawn through the fixture takes the block's extent from the request, not from
    // an AreaLines.
    f.request.ruledStart = 10;
    f.request.ruledEnd = 200;
    f.Draw();
    // Horizontal: top edge 0, lower edge 19.
    const std::vector<std::vector<Segment>> expected = {
        {{{3, 0}, {207, 0}}},
        {{{3, 19}, {207, 19}}},
        {{{3, 0}, {3, 19}}, {{207, 0}, {207, 19}}},
    };
    // The closing row has text here, so its rule lies on the lower edge, 19, rather than the upper
    // one. The caps come last and join the two rules from 0 to 19.
    EXPECT_EQ(f.surface.segmentCalls, expected);
    EXPECT_EQ(f.carried.rangeState, 0u);
}

TEST(RuledBlocks, EachRowOfALineInsideABlockGetsItsCaps) {
    LineFixture f(u"上下", {{1, 0, 0, -1}, {1, 0, 0, 0}});
    f.request.ruledStart = 10;
    f.request.ruledEnd = 200;
    // Without the first-line bit the block counts as already opened, so no opening rule is
    // expected, only caps. Both rows are 19 high and their caps meet at 19, which makes the sides
    // continuous.
    f.carried.rangeState = RS::BlockBox;
    f.Draw();
    // Horizontal rows: 0-19 and 19-38 across.
    const std::vector<std::vector<Segment>> expected = {
        {{{3, 0}, {3, 19}}, {{207, 0}, {207, 19}}},
        {{{3, 19}, {3, 38}}, {{207, 19}, {207, 38}}},
    };
    EXPECT_EQ(f.surface.segmentCalls, expected);
    EXPECT_EQ(f.carried.rangeState, RS::BlockBox) << "the block goes on";
}

} // namespace
} // namespace render
