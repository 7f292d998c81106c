// Runs cut from fitted cells, and the metrics of the rows they make.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "compose/line_metrics.h"
#include "compose/line_runs.h"
#include "compose/paragraph_format.h"
#include "support/fixed_measure.h"

namespace compose {
namespace {

namespace F = CharCellFlags;
namespace St = CharCellStyle;

// Holds one line and the cells it is cut from. Tests add cells in text order and then call Build;
// the line starts with an empty first run already in place, which BuildLineRuns is then given to
// work on.
struct Runs : ::testing::Test {
    testing::TestFontSet fonts;
    std::unique_ptr<CellArray> cells = std::make_unique<CellArray>();
    DisplayLine line;
    int16_t n = 0;
    Runs() { line.firstRun = std::make_unique<TextRun>(); }
    // Appends a cell that uses the fixture's font set and returns it, so that a test can adjust
    // style, slack or key before Build reads them.
    CharCell& Add(uint32_t flags, float advance = 10, int16_t row = 0) {
        CharCell& c = (*cells)[n++];
        c.flags = flags;
        c.advance = advance;
        c.row = row;
        c.fontKey = fonts::KeyOf(fonts.set);
        return c;
    }
    // The returned pointers look into the line's own chain, so they hold only while that chain is
    // neither rebuilt nor trimmed.
    std::vector<const TextRun*> Build() {
        BuildLineRuns(line, n, *cells, fonts.list);
        std::vector<const TextRun*> out;
        for (const TextRun* r = line.firstRun.get(); r; r = r->next.get())
            out.push_back(r);
        return out;
    }
};

// The runs are 30, 30 and 40 wide, and the last character's 10 is left out of the sharing, which
// leaves 90. A run of 30 is due 10 * 30 / 90 = 3.33 and gets 4; the last run takes the rest, 10 -
// 4 - 4 = 2. Sharing over the full 100 would give 3, 3 and 4.
TEST_F(Runs, JustifiedRowSharesItsSlackInProportion) {
    for (int i = 0; i < 3; ++i)
        Add(F::Body | F::Emphasis);
    for (int i = 0; i < 3; ++i)
        Add(F::Body);
    for (int i = 0; i < 4; ++i)
        Add(F::Body | F::Emphasis);
    (*cells)[n - 1].flags |= F::BreakAfter;
    (*cells)[n - 1].slack = 10;
    const auto runs = Build();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0]->space, 4);
    EXPECT_EQ(runs[1]->space, 4);
    EXPECT_EQ(runs[2]->space, 2);
    EXPECT_EQ(runs[0]->flags & 0x80, 0x80);
}

// The last character's advance that the share leaves out is that of the last cell taking room: a cell of
// no width at the row's end changes nothing.
TEST_F(Runs, ACellOfNoWidthAtTheRowEndSharesAsTheCharacterBeforeIt) {
    for (int i = 0; i < 3; ++i)
        Add(F::Body | F::Emphasis);
    for (int i = 0; i < 3; ++i)
        Add(F::Body);
    for (int i = 0; i < 4; ++i)
        Add(F::Body | F::Emphasis);
    // Leaving out this cell's advance of 0 instead of the letter's 10 would share over 100 and
    // give 3, 3 and 4.
    Add(F::Body | F::Emphasis, 0); // a combining mark after the last letter
    (*cells)[n - 1].flags |= F::BreakAfter;
    (*cells)[n - 1].slack = 10;
    const auto runs = Build();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0]->space, 4);
    EXPECT_EQ(runs[1]->space, 4);
    EXPECT_EQ(runs[2]->space, 2);
}

TEST_F(Runs, TabsAndLineEndsMakeRunsOfTheirOwn) {
    // The view stops before the literal's terminating zero; looping over the bare literal would
    // add a cell for it.
    for (char16_t u : std::u16string_view(u"abc\tdef")) {
        CharCell& c = Add(u == u'\t' ? F::Tab : F::Body);
        if (u == u'\t') c.slack = 25;
    }
    Add(0, 0).styleFlags = St::CarriageReturn;
    Add(0, 0).styleFlags = St::LineFeed;
    const auto runs = Build();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0]->count, 3);
    EXPECT_EQ(runs[0]->space, 0);
    // The tab's slack becomes the space of its run, here 25, while the text runs around it get
    // none of it.
    EXPECT_EQ(runs[1]->flags, 0x10);
    EXPECT_EQ(runs[1]->space, 25);
    EXPECT_EQ(runs[2]->count, 3);
    // The carriage return and line feed share one run of two cells, kept apart from the text
    // before it and given level -1.
    EXPECT_EQ(runs[3]->flags, 0x8);
    EXPECT_EQ(runs[3]->count, 2);
    EXPECT_EQ(runs[3]->level, -1);
}

TEST_F(Runs, UnknownFontKeyFallsBackToTheCurrentSet) {
    static int other;
    // The address of a static is a key that no set in the list has.
    Add(F::Body).fontKey = reinterpret_cast<fonts::FontSetKey>(&other);
    const auto runs = Build();
    EXPECT_EQ(runs[0]->fontSet, &fonts.set);
}

TEST_F(Runs, TrimmingDropsAnUnfinishedThirdRow) {
    for (int16_t row = 0; row < 3; ++row) {
        Add(F::Body, 10, row);
        Add(F::Body | F::BreakAfter, 10, row);
    }
    Build();
    TrimUnfinishedRow(line);
    // The two cells of a row are alike and form one run, so counting runs counts rows.
    int rows = 0;
    for (const TextRun* r = line.firstRun.get(); r; r = r->next.get())
        ++rows;
    EXPECT_EQ(rows, 2);
}

// Adds what the metrics need to the cell fixture: a scale of 96 dpi, settings, a paragraph format
// and a text store. The format asks for 0.5 cm before a paragraph, so tests interested in the
// line's height alone mark the line as continuing one.
struct Metrics : Runs {
    settings::ScaleContext sc{};
    settings::WindowSettings ws = testing::TestSettings();
    ParagraphFormat pf{};
    text::TextStore store;
    Metrics() {
        settings::ConstructScaleContext(sc);
        settings::SetConversionDpi(sc, 96, 96);
        InitParagraphFormat(pf);
        pf.spacingMode = 3; // no adjustment
        pf.spacingUnit = UnitCentimetres;
        pf.spaceBefore = 0.5;
        line.paragraphFormat = &pf;
    }
    // The line's text block belongs to the store and is released here, not by the line.
    ~Metrics() override { text::FreeTextBlocks(store); }
    // Loads the text, points the line at its first block and measures the runs already built, so
    // Build must come first and the text should have one unit for each cell. The parameter left is
    // the room still free and area the full extent; advance and next are outputs.
    uint16_t Compute(std::u16string_view text, double left, double area, double& advance,
                     SourcePosition& next, const SearchLayoutOptions* search = nullptr) {
        testing::FillStore(store, text);
        line.textBlock = store.firstBlock;
        auto buffer = std::make_unique<WorkBuffer>();
        uint32_t ls = 0, rs = 0;
        // The result starts as if the line end had been reached, so a cut row has to clear that
        // bit as well as set its own.
        uint16_t carried = 0, result = LineComposeResult::LineEndReached;
        int32_t blocks = 0;
        ComputeLineMetrics(line, *buffer, *cells, sc, 0, next, left, area, advance, result, ls, rs, carried,
                           ws, blocks, search);
        return result;
    }
};

TEST_F(Metrics, SpacingBeforeCountsOnlyOnANewParagraph) {
    Add(F::Body);
    Add(F::Body);
    Build();
    double advance = 0;
    SourcePosition next;
    Compute(u"ab", 10, 10, advance, next);
    // The text takes 0.4 + 0.1 cm and the paragraph spacing 0.5, together 1.0. Once the line
    // continues a paragraph, only the 0.5 of the text is left.
    EXPECT_NEAR(advance, 1.0, 1e-9);
    line.lineFlags = kLineContinuesParagraph;
    Compute(u"ab", 10, 10, advance, next);
    EXPECT_NEAR(advance, 0.5, 1e-9);
}

// Fixed spacing of 1 cm makes the text's 0.4 + 0.1 cm 0.8 + 0.2; the first line of an area goes without
// the room added above it. Measuring a line ahead and composing it agree.
TEST_F(Metrics, TheFirstLineOfAnAreaLeavesOutTheSpacingAboveIt) {
    pf.spacingMode = SpacingFixed;
    pf.spacingValue = 1.0;
    Add(F::Body);
    Add(F::Body);
    Build();
    line.lineFlags = kLineContinuesParagraph;
    // Doubling the parts adds 0.4 above the text. At position 0 that is left out, 1.0 - 0.4 = 0.6;
    // at 1.0 the full height counts.
    for (const auto& [position, expected] : {std::pair{0.0, 0.6}, std::pair{1.0, 1.0}}) {
        SCOPED_TRACE(position);
        line.position = position;
        double advance = 0;
        SourcePosition next;
        Compute(u"ab", 10, 10, advance, next);
        EXPECT_NEAR(advance, expected, 1e-9);
        EXPECT_NEAR(MeasureLineAdvance(line, sc, 0, ws), expected, 1e-9);
    }
}

TEST_F(Metrics, ARowThatNoLongerFitsIsCut) {
    Add(F::Body, 10, 0);
    Add(F::Body | F::BreakAfter, 10, 0);
    Add(F::Body, 10, 1);
    Add(F::Body, 10, 1);
    Build();
    line.lineFlags = kLineContinuesParagraph;
    double advance = 0;
    SourcePosition next;
    // Each row is 0.5 high: the first fits in 0.7, but both would need 1.0. The second is removed
    // and composition resumes at unit 2, its first character.
    const uint16_t result = Compute(u"abcd", 0.7, 10, advance, next);
    EXPECT_TRUE(result & LineComposeResult::RowCut);
    EXPECT_FALSE(result & LineComposeResult::LineEndReached);
    int runs = 0;
    for (const TextRun* r = line.firstRun.get(); r; r = r->next.get())
        ++runs;
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(next.charIndex, 2);
    EXPECT_NEAR(advance, 0.5, 1e-9);
}

// A line exactly as tall as the room left (0.4 + 0.1 cm) still goes on this page; a hair less room sends
// it on.
TEST_F(Metrics, ALineExactlyAsTallAsTheRoomLeftFits) {
    Add(F::Body);
    Add(F::Body);
    Build();
    line.lineFlags = kLineContinuesParagraph;
    line.position = 1.0;
    // Shortening the room by only 1e-9 must change the answer, so the fit test cannot carry a
    // tolerance that wide.
    for (const auto& [left, fits] : {std::pair{0.5, true}, std::pair{0.5 - 1e-9, false}}) {
        SCOPED_TRACE(left);
        double advance = 0;
        SourcePosition next;
        const uint16_t result = Compute(u"ab", left, 10, advance, next);
        EXPECT_EQ((result & LineComposeResult::DoesNotFit) == 0, fits);
        // The advance is reported whether or not the line fits.
        EXPECT_NEAR(advance, 0.5, 1e-9);
    }
}

// The search layout's room above a row takes every run flagged 0x200 (also with 0x10, as bold text is
// flagged there) and is the row's extent itself; the viewer leaves 0x210 runs out and takes a hair less.
TEST_F(Metrics, SearchLayoutTakesTheRoomOfEveryFlaggedRunWhole) {
    Add(F::Body);
    Add(F::Body);
    Build();
    line.lineFlags = kLineContinuesParagraph;
    const SearchLayoutOptions search;
    // Nothing below calls Build again, so the run stays in place and its space and flags can be
    // set by hand between measurements.
    TextRun& run = *line.firstRun;
    run.space = 192; // two inches of room at 96 dpi: 5.08 cm, taller than the text
    const double room = 5.08;
    struct Case {
        uint16_t flags;
        bool viewerTakesRoom;
    } cases[] = {{0x200, true}, {0x210, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        run.flags = c.flags;
        double viewer = 0, searched = 0;
        SourcePosition next;
        Compute(u"ab", 10, 10, viewer, next);
        Compute(u"ab", 10, 10, searched, next, &search);
        EXPECT_GT(searched, room - 1e-6);
        if (c.viewerTakesRoom) {
            // The hair is a float constant. Widened to double it differs from 1e-4 by about
            // 2.5e-12, more than the tolerance here, so the cast from float has to stay.
            EXPECT_NEAR(searched - viewer, static_cast<double>(1e-4f), 1e-12);
        } else {
            // Without the run's room only the text's height counts, far below half of 5.08.
            EXPECT_LT(viewer, room / 2);
        }
        const double advanceViewer = MeasureLineAdvance(line, sc, 0, ws);
        const double advanceSearch = MeasureLineAdvance(line, sc, 0, ws, &search);
        EXPECT_GT(advanceSearch, room - 1e-6);
        if (!c.viewerTakesRoom) { EXPECT_LT(advanceViewer, room / 2); }
    }
}

TEST(LineSpacing, FixedSpacingOverZeroMetricsLeavesThemAsTheyAre) {
    ParagraphFormat pf{};
    InitParagraphFormat(pf);
    pf.spacingMode = SpacingFixed;
    pf.spacingValue = 1.0;
    pf.spacingUnit = UnitCentimetres;
    // Starting from 0 makes a division by the zero sum show: it would leave a value that is not 0
    // in the outputs.
    double a = 0, d = 0, l = 0, added = 0;
    ComputeLineSpacing(pf, 0, 0, 0, 0, a, d, l, added);
    EXPECT_EQ(a + d + l, 0);
    // The gap is scaled with the other parts: 1.0 over 0.3 + 0.1 + 0.1 gives a factor of 2.
    ComputeLineSpacing(pf, 0, 0.3, 0.1, 0.1, a, d, l, added);
    EXPECT_NEAR(a, 0.6, 1e-12);
    EXPECT_NEAR(d, 0.2, 1e-12);
    EXPECT_NEAR(l, 0.2, 1e-12);
}

} // namespace
} // namespace compose
