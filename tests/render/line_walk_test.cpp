/*
 * Draws one composed line through a fixture and checks the text, font and segment calls that reach
 * its surface. The fixture takes a source string, runs given as lengths with flags, and a switch
 * for vertical writing. The carried state works both ways: it helps place the line about to be
 * drawn, and the walk leaves its updates there. Settings, line and carried state must therefore be
 * filled in before Draw.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compose/paragraph_format.h"
#include "support/line_fixture.h"

namespace render {
namespace {

using testing::LineFixture;
using testing::RunSpec;

// With a font 16 wide, the advances carry extras of 1, 2, 1, 2, which is 6 over four characters or
// 1.5 each. The half left over from one character passes to the next; rounding each alone would
// give equal advances.
TEST(DrawDisplayLine, LetterSpacingCarryAtZoomStepTwo) {
    LineFixture f(u"あいうえ", {{4}});
    f.set->Spacing = 1;
    f.scale.zoomLevel = 2;
    f.Draw();
    ASSERT_EQ(f.surface.texts.size(), 1u);
    EXPECT_EQ(f.surface.texts[0].advances, (std::vector<int32_t>{17, 18, 17, 18}));
}

// The font index is one below the number in the note: three steps gives 2, ten steps gives 9. The
// note's own run, flagged 0x40, changes the font without being drawn, so one text call remains.
TEST(DrawDisplayLine, SizeNotesChooseStepFonts) {
    struct Case {
        const char* name;
        std::u16string note;
        int step; // -1: main font
    };
    const std::vector<Case> cases = {
        {"three steps", u"［＃３段階大きな文字］", 2},
        {"ten steps", u"［＃１０段階大きな文字］", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(c.note + u"字", {{static_cast<int>(c.note.size()), 0x40}, {1}});
        f.Draw();
        ASSERT_EQ(f.surface.texts.size(), 1u);
        EXPECT_EQ(f.surface.texts[0].font,
                  f.set->gdiStepFonts[fonts::LargerMain * fonts::kFontStepCount + c.step]);
    }
    const std::u16string larger = u"［＃３段階大きな文字］";
    const std::u16string end = u"［＃ここで大きな文字終わり］";
    // The end note closes the size before the last run is reached, so 小 must come out in the base
    // font.
    LineFixture f(larger + u"大" + end + u"小",
                  {{static_cast<int>(larger.size()), 0x40}, {1}, {static_cast<int>(end.size()), 0x40}, {1}});
    f.Draw();
    ASSERT_EQ(f.surface.texts.size(), 2u);
    EXPECT_EQ(f.surface.texts[1].font, f.set->gdiFonts[fonts::Base]);
    EXPECT_EQ(f.surface.font(), f.set->gdiFonts[fonts::Base]) << "the main font is back at the end";
}

TEST(DrawDisplayLine, RomanNumeralRun) {
    LineFixture f(u"１", {{1, 0x14}});
    f.Draw();
    EXPECT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"Ⅰ"}));
}

// A line end with nothing before it still gets its mark; a preceding note is what suppresses it.
// With Aozora off the bracketed note is ordinary text, so the same source and runs give a mark
// again.
TEST(DrawDisplayLine, LineEndMarkOnlyAfterVisibleRunsInAnnotationMode) {
    struct Case {
        const char* name;
        bool aozora;
        bool notesFirst;
        size_t marks;
    };
    const std::vector<Case> cases = {
        {"line end alone", true, false, 1},
        {"notes then line end", true, true, 0},
        {"notes then line end, annotation off", false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string note = u"［＃改ページ］";
        std::vector<RunSpec> runs;
        if (c.notesFirst) runs.push_back({static_cast<int>(note.size()), 0x40});
        runs.push_back({1, 0x8});
        LineFixture f((c.notesFirst ? note : u"") + u"\n", runs);
        f.settings.Aozora = c.aozora;
        f.settings.Return = 1;
        f.Draw();
        EXPECT_EQ(f.surface.segmentCalls.size(), c.marks);
    }
}

TEST(DrawDisplayLine, MidLineBoldLastsToTheSourceLineEnd) {
    const std::u16string bold = u"［＃太字］";
    // 前 is drawn before the note is read and keeps the base font. The last run, flagged 0x8,
    // covers the newline.
    LineFixture f(u"前" + bold + u"後\n", {{1}, {static_cast<int>(bold.size()), 0x40}, {1}, {1, 0x8}});
    f.Draw();
    ASSERT_EQ(f.surface.texts.size(), 2u);
    EXPECT_EQ(f.surface.texts[0].font, f.set->gdiFonts[fonts::Base]);
    EXPECT_EQ(f.surface.texts[1].font, f.set->gdiFonts[fonts::Sub]);
    EXPECT_EQ(f.carried.rangeState, 0u) << "the line end closes the bold";
}

TEST(DrawDisplayLine, RunPastTheSourceEndStopsTheWalk) {
    // The second run would start at column 1 of a one-character source and claim 40 characters.
    // The walk must end there and still put the base font back.
    LineFixture f(u"短", {{1}, {40}});
    EXPECT_EQ(f.Draw(), 0);
    EXPECT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"短"}));
    EXPECT_EQ(f.surface.font(), f.set->gdiFonts[fonts::Base]);
}

TEST(DrawDisplayLine, NoFontSetDrawsNothing) {
    LineFixture f(u"字", {{1}});
    f.line.firstRun->fontSet = nullptr;
    EXPECT_EQ(f.Draw(), 0);
    EXPECT_TRUE(f.surface.texts.empty());
}

} // namespace
} // namespace render

namespace render {
namespace {

TEST(DrawDisplayLine, WhereTheLineStarts) {
    struct Case {
        const char* name;
        int16_t alignment;
        // A value of 2 means two cells, 2 * 16 = 32 pixels; 0x100 asks for the end of the row
        // instead.
        int16_t nextLineShift;
        int32_t blockIndent;
        int16_t placement;
        bool continuation;
        int x; // of the text; "あ" is 16 wide, the row's free space 40
    };
    // Packed as flag 0x8, the first-line indent from bit 8 and the wrapped-line indent from bit
    // 13. At 16 pixels a cell they give 48 and 16.
    const int32_t indented = 0x8 | (3 << 8) | (1 << 13); // first line 3 cells, wrapped lines 1
    // End alignment adds the 40 free pixels in full, centring adds half, and raising by one cell
    // leaves 40 - 16 = 24. A push to the end adds to the block indent, whereas a shift in cells
    // replaces it.
    const std::vector<Case> cases = {
        {"plain", 0, 0, 0, 0, false, 0},
        {"centred", 1, 0, 0, 0, false, 20},
        {"end-aligned", 2, 0, 0, 0, false, 40},
        {"justified keeps the start", 3, 0, 0, 0, false, 0},
        {"carried shift of two cells", 0, 2, 0, 0, false, 32},
        {"carried shift replaces the block indent", 0, 2, indented, 0, false, 32},
        {"pushed to the end", 0, 0x100, 0, 0, false, 40},
        {"pushed to the end after the block indent", 0, 0x100, indented, 0, false, 48 + 40},
        {"pushed, but centred paragraphs stay centred", 1, 0x100, 0, 0, false, 20},
        {"block indent, first line", 0, 0, indented, 0, false, 48},
        {"block indent, wrapped line", 0, 0, indented, 0, true, 16},
        {"bottom-aligned, raised one cell", 0, 0, 0x4, 1, false, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(u"字\n", {{1}, {1, 0x8}});
        // The row's free space is stored on its last run, here the line end, not on the text run.
        f.line.firstRun->next->space = 40;
        // The line holds a plain pointer to this local, so it has to live until Draw returns.
        compose::ParagraphFormat format;
        format.alignment = c.alignment;
        f.line.paragraphFormat = &format;
        if (c.continuation) f.line.lineFlags = compose::kLineContinuesParagraph;
        f.carried.nextLineShift = c.nextLineShift;
        f.carried.blockIndent = c.blockIndent;
        f.carried.blockPlacement = c.placement;
        f.Draw();
        ASSERT_EQ(f.surface.texts.size(), 1u);
        EXPECT_EQ(f.surface.texts[0].x, c.x);
        EXPECT_EQ(f.carried.nextLineShift, 0) << "the first line drawn consumes the shift";
    }
}

TEST(DrawDisplayLine, BaselineAcrossTheArea) {
    struct Case {
        const char* name;
        bool vertical;
        double position;
        int16_t placement;
        // Centring shifts by half of what the block leaves free: (600 - 400) / 2 = 100 pixels. A
        // block of 700 exceeds the area and is not shifted.
        int32_t blockWidth;
        int across; // y of horizontal text, x of vertical text
    };
    // Ascent 0.15 in, descent 0.05 in at 96 dpi: 14.4 and 4.8 pixels.
    const std::vector<Case> cases = {
        {"first horizontal line: its ascent", false, 0, 0, 0, 14},
        {"later horizontal line: position + ascent", false, 0.5, 0, 0, 62},
        {"vertical, from the right edge", true, 0, 0, 0, 600 - 14},
        {"vertical block centred across the area", true, 0, 0x4000, 400, 600 - 14 - 100},
        {"a wider block is not centred", true, 0, 0x4000, 700, 600 - 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(u"字", {{1}}, c.vertical);
        f.line.position = c.position;
        f.carried.blockPlacement = c.placement;
        f.request.blockWidth = c.blockWidth;
        f.Draw();
        ASSERT_EQ(f.surface.texts.size(), 1u);
        EXPECT_EQ(c.vertical ? f.surface.texts[0].x : f.surface.texts[0].y, c.across);
    }
}

// Passing over a line that is out of view must not lose its notes, because a range opened there
// has to stay in the carried state.
TEST(DrawDisplayLine, LineOutsideTheClipStillReadsItsNotes) {
    const std::u16string bold = u"［＃ここから太字］";
    LineFixture f(bold + u"字", {{static_cast<int>(bold.size()), 0x40}, {1}});
    f.line.position = 10; // far below the area
    f.Draw();
    EXPECT_TRUE(f.surface.texts.empty());
    EXPECT_EQ(f.carried.rangeState & compose::RangeState::Bold, compose::RangeState::Bold);

    // With link ranges the line is walked in full, and their old rectangles are cleared.
    f.carried = {};
    auto& link = f.line.markRanges;
    link = std::make_unique<compose::MarkRange>();
    link->kind = compose::kMarkLink;
    link->firstRect = {1, 2, 3, 4};
    link->rects = std::make_unique<compose::MarkRect>();
    link->next = std::make_unique<compose::MarkRange>();
    link->next->kind = compose::kMarkAnchor;
    link->next->firstRect = {5, 6, 7, 8};
    f.Draw();
    // The first Draw added no text, so this call comes from the second. The line is still at
    // position 10; having a link is what gets it drawn.
    EXPECT_EQ(f.surface.texts.size(), 1u);
    EXPECT_EQ(link->firstRect.right, 0);
    EXPECT_EQ(link->rects, nullptr);
    EXPECT_EQ(link->next->firstRect.right, 7) << "anchors keep theirs";
}

TEST(DrawDisplayLine, SecondRowGoesBelowTheFirst) {
    // The runs differ only in their fourth value, -1 then 0. Two rows are expected, not 下 beside 上
    // at x 16.
    LineFixture f(u"上下", {{1, 0, 0, -1}, {1, 0, 0, 0}});
    f.Draw();
    ASSERT_EQ(f.surface.texts.size(), 2u);
    EXPECT_EQ(f.surface.texts[0].x, 0);
    EXPECT_EQ(f.surface.texts[1].x, 0) << "the pen returns to the row start";
    // descent 0.05 + next ascent 0.15 inch below: 0.35 inch from the top = 33.6 px
    EXPECT_EQ(f.surface.texts[1].y, 34);
}

TEST(DrawDisplayLine, DashLineBlockHidesItsNotes) {
    const std::u16string dashes = u"-------------------------------------------------------";
    const std::u16string bold = u"［＃ここから太字］";
    const std::vector<testing::RunSpec> runs = {{static_cast<int>(dashes.size()), 0x40},
                                                {static_cast<int>(bold.size()), 0x40},
                                                {static_cast<int>(dashes.size()), 0x40},
                                                {static_cast<int>(bold.size()), 0x40}};
    // The text contains the closing dash line, but the runs stop after the note, so the walk ends
    // while the block is open.
    LineFixture inside(dashes + bold + dashes, {runs[0], runs[1]});
    inside.Draw();
    EXPECT_EQ(inside.carried.rangeState, 0u) << "notes between the dash lines are not read";
    // The low two bits track the block: 2 after the first dash line, 3 once the second has closed
    // it and notes are read again.
    EXPECT_EQ(inside.carried.blockIndent & 0x3, 2);
    LineFixture after(dashes + bold + dashes + bold, runs);
    after.Draw();
    EXPECT_EQ(after.carried.blockIndent & 0x3, 3);
    EXPECT_EQ(after.carried.rangeState, compose::RangeState::Bold);
}

} // namespace
} // namespace render
