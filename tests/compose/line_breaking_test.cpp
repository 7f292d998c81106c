// Fitting, word wrap and kinsoku on cells of fixed advances (10 px unless said otherwise).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compose/kinsoku.h"
#include "compose/line_fitting.h"
#include "compose/paragraph_format.h"
#include "support/compose_harness.h"
#include "support/fixed_measure.h"

namespace compose {
namespace {

namespace F = CharCellFlags;

struct Fit : ::testing::Test {
    testing::TestFontSet fonts;
    testing::FixedMeasure measure;
    settings::WindowSettings ws = testing::TestSettings();
    settings::ScaleContext sc{};
    ParagraphFormat pf{};
    DisplayLine line;
    TabStopList tabs;
    std::unique_ptr<WorkBuffer> buf = std::make_unique<WorkBuffer>();
    std::unique_ptr<CellArray> cells = std::make_unique<CellArray>();
    int16_t n = 0;
    uint32_t layoutState = 3, rangeState = 0;
    uint16_t carried = 0;
    int16_t paragraphFlags = 0, boxMin = 32767, boxMax = -32768;

    Fit() {
        settings::ConstructScaleContext(sc);
        settings::SetConversionDpi(sc, 100, 100); // one inch is 100 px
        InitParagraphFormat(pf);
        line.paragraphFormat = &pf;
        ws.Wordwrap = 1;
        ws.KinsokuCheck = 1;
        ws.Oikomigumi = 0;
    }
    void Text(std::u16string_view text) {
        n = 0;
        for (char16_t u : text) {
            (*buf)[n] = u;
            CharCell& c = (*cells)[n];
            c = CharCell{};
            c.flags = u == u'\t' ? F::Tab : F::Body;
            c.fontKey = fonts::KeyOf(fonts.set);
            c.advance = static_cast<float>(measure.WidthOf(u));
            ++n;
        }
    }
    // Fits into a line of px pixels; returns the text of each row, split at the break flags.
    std::u16string Rows(int px) {
        ConvertParagraphMetrics(line, tabs, *cells, 1, sc, px / 100.0, fonts.list);
        FitLineCells(line, measure, *buf, n, *cells, tabs, fonts.list, sc, 1, 10, 10, px / 100.0, ws,
                     FitState{layoutState, rangeState, carried, paragraphFlags, boxMin, boxMax}, 1.0f);
        std::u16string out;
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (*cells)[i].row != (*cells)[i - 1].row) out += u'|';
            out += (*buf)[i];
        }
        return out;
    }
    CharCell& operator[](int i) { return (*cells)[i]; }
};

TEST_F(Fit, RightCentreAndDecimalTabStops) {
    struct Case {
        uint8_t kind;
        std::u16string_view text;
        float tab;
    } cases[] = {{2, u"abcd\t12", 40}, {3, u"abcd\t12", 50}, {4, u"abcd\t1.5", 50}};
    for (const Case& c : cases) {
        pf.tabStopCount = 1;
        pf.tabStopKind[0] = c.kind;
        pf.tabStopPosition[0] = 1.0; // inches: 100 px
        pf.indentUnit = pf.tabUnit = UnitInches;
        Text(c.text);
        Rows(300);
        EXPECT_EQ((*this)[4].advance, c.tab) << int(c.kind);
    }
}

// A tab stands on the first stop past the pen: a pen exactly on a stop goes on to the next one.
TEST_F(Fit, ATabGoesToTheFirstStopPastThePen) {
    struct Case {
        std::u16string_view text;
        float tab;
    } cases[] = {{u"abcdefghi\tx", 10}, {u"abcdefghij\tx", 100}, {u"abcdefghijk\tx", 90}};
    pf.tabStopCount = 2;
    pf.tabStopKind[0] = pf.tabStopKind[1] = 1;
    pf.tabStopPosition[0] = 1.0; // inches: 100 px
    pf.tabStopPosition[1] = 2.0;
    pf.indentUnit = pf.tabUnit = UnitInches;
    for (const Case& c : cases) {
        Text(c.text);
        EXPECT_EQ(Rows(300), c.text);
        const int tab = static_cast<int>(c.text.find(u'\t'));
        EXPECT_EQ((*this)[tab].advance, c.tab) << tab;
    }
}

TEST_F(Fit, ConvertParagraphMetricsClampsAStoredTabCount) {
    pf.tabStopCount = 900;
    pf.tabWidth = 0;
    Text(u"a");
    ConvertParagraphMetrics(line, tabs, *cells, 1, sc, 3.0, fonts.list);
    EXPECT_EQ(tabs.count, kMaxTabStops);
    pf.tabStopCount = -5;
    ConvertParagraphMetrics(line, tabs, *cells, 1, sc, 3.0, fonts.list);
    EXPECT_EQ(tabs.count, 0);
}

TEST_F(Fit, IndentInCharactersBecomesInches) {
    pf.indentUnit = UnitCharacters;
    pf.firstLineIndent = 2;
    Text(u"a");
    ConvertParagraphMetrics(line, tabs, *cells, 1, sc, 3.0, fonts.list);
    EXPECT_DOUBLE_EQ(pf.lineFirstLineIndent, 0.2);
}

// The paragraph's indents narrow the rows: the first-line indent the first row, the following indent
// every later one, the end indent all of them.
TEST_F(Fit, ParagraphIndentsNarrowTheRows) {
    struct Case {
        double first, following, end;
        std::vector<size_t> rows; // characters in each row
    } cases[] = {
        {0, 0, 0, {10, 10}},     {0, 0, 0.3, {7, 7, 6}},        {0.2, 0, 0, {8, 10, 2}},
        {0, 0.2, 0, {10, 8, 2}}, {0.2, 0.1, 0.3, {5, 6, 6, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " " << c.following << " " << c.end);
        pf.indentUnit = UnitInches;
        pf.firstLineIndent = c.first;
        pf.followingIndent = c.following;
        pf.endIndent = c.end;
        Text(std::u16string(20, u'漢'));
        const std::u16string rows = Rows(100);
        std::vector<size_t> counts{0};
        for (char16_t u : rows) {
            if (u == u'|')
                counts.push_back(0);
            else
                ++counts.back();
        }
        EXPECT_EQ(counts, c.rows);
    }
}

TEST_F(Fit, RubyBaseMovesToTheNextRowWhole) {
    ws.Wordwrap = 0;
    Text(u"ああ漢字《かんじ》");
    for (int i = 4; i < n; ++i) {
        (*this)[i].flags = F::Hidden;
        (*this)[i].advance = 0;
    }
    (*this)[8].flags |= F::GroupEnd;
    EXPECT_EQ(Rows(35), u"ああ|漢字《かんじ》");
    EXPECT_TRUE((*this)[1].flags & F::BreakAfter);
    EXPECT_EQ((*this)[1].slack, 5 + 10);
    EXPECT_FALSE((*this)[2].flags & F::BreakAfter);
    EXPECT_EQ((*this)[2].slack, 0);
    // A base opened by a hidden ｜ takes the ｜ along to the next row.
    Text(u"ああ｜漢字《かんじ》");
    for (int i = 2; i < n; ++i) {
        if (i == 3 || i == 4) continue;
        (*this)[i].flags = F::Hidden;
        (*this)[i].advance = 0;
    }
    (*this)[9].flags |= F::GroupEnd;
    EXPECT_EQ(Rows(35), u"ああ|｜漢字《かんじ》");
    EXPECT_TRUE((*this)[1].flags & F::BreakAfter);
    EXPECT_FALSE((*this)[2].flags & F::BreakAfter);
}

// A cell is visible when its advance is not 0, a negative one too (letter spacing below the width): an
// overflowing first cell keeps only the invisible cells after it on its row.
TEST_F(Fit, AnOverflowingFirstCellKeepsOnlyInvisibleCellsWithIt) {
    ws.Wordwrap = 0;
    for (int width : {0, -2, 2}) {
        SCOPED_TRACE(width);
        measure.widths = {{u'漢', 50}, {u'a', width}};
        Text(u"漢ab");
        EXPECT_EQ(Rows(30), width == 0 ? u"漢a|b" : u"漢|ab");
    }
}

// Characters that fill the line to its last pixel stay on the row; one pixel less and the last moves down.
TEST_F(Fit, ARowItsCharactersFillExactlyKeepsThem) {
    struct Case {
        int wordwrap;
        std::u16string_view text;
        int px;
        std::u16string_view rows;
    } cases[] = {
        {1, u"漢字漢字漢", 40, u"漢字漢字|漢"}, {1, u"漢字漢字漢", 39, u"漢字漢|字漢"},
        {1, u"漢字漢字漢", 50, u"漢字漢字漢"},  {0, u"漢字漢字漢", 40, u"漢字漢字|漢"},
        {0, u"漢字漢字漢", 39, u"漢字漢|字漢"}, {1, u"漢字漢字", 40, u"漢字漢字"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Describe(c.text) + " in " + std::to_string(c.px) + " px");
        ws.Wordwrap = static_cast<uint8_t>(c.wordwrap);
        Text(c.text);
        EXPECT_EQ(Rows(c.px), c.rows);
    }
}

TEST_F(Fit, HangingPunctuationStaysOnTheRow) {
    Text(u"漢字漢、字");
    EXPECT_EQ(Rows(35), u"漢字漢、|字");
    EXPECT_TRUE((*this)[3].flags & F::BreakAfter);
    EXPECT_EQ((*this)[3].slack, 0);
    ws.Oikomigumi = 1;
    Text(u"漢字漢、字");
    Rows(35);
    EXPECT_EQ((*this)[3].slack, -5);
}

// The row the break ends keeps the room the moved cells leave as its slack.
TEST_F(Fit, ProhibitionsMoveTheBreakBackAtMostFourCells) {
    Text(u"漢字ッッッッッ");
    EXPECT_EQ(Rows(65), u"漢字ッッッッ|ッ");
    EXPECT_TRUE((*this)[5].flags & F::BreakAfter);
    EXPECT_EQ((*this)[5].slack, 5);
    Text(u"漢字ッッ");
    EXPECT_EQ(Rows(35), u"漢|字ッッ");
    EXPECT_TRUE((*this)[0].flags & F::BreakAfter);
    EXPECT_EQ((*this)[0].slack, 25);
}

// Where the break is forbidden with three cells or fewer between it and the overflow, it moves back
// before them; with four it gives up and the row breaks at the overflow. Both the cell that cannot begin
// a row and the one that cannot end it count.
TEST_F(Fit, AForbiddenBreakMovesBackOverThreeCellsButNotFour) {
    struct Case {
        std::u16string_view text;
        int px;
        std::u16string_view rows;
        int breakAfter;
        int slack;
    } cases[] = {
        {u"漢字漢字ッッッッ", 75, u"漢字漢|字ッッッッ", 2, 45},
        {u"漢字漢字ッッッッッ", 85, u"漢字漢字ッッッッ|ッ", 7, 5},
        {u"漢字漢「「「「字", 75, u"漢字漢|「「「「字", 2, 45},
        {u"漢字漢「「「「「字", 85, u"漢字漢「「「「「|字", 7, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Describe(c.text) + " in " + std::to_string(c.px) + " px");
        Text(c.text);
        EXPECT_EQ(Rows(c.px), c.rows);
        EXPECT_TRUE((*this)[c.breakAfter].flags & F::BreakAfter);
        EXPECT_EQ((*this)[c.breakAfter].slack, c.slack);
    }
}

TEST_F(Fit, LatinBreaksAtTheSpaceWhichHangs) {
    Text(u"hello world");
    EXPECT_EQ(Rows(85), u"hello |world");
    EXPECT_TRUE((*this)[4].flags & F::BreakBeforeSpaces);
    EXPECT_TRUE((*this)[5].flags & F::SpacesEnd);
    Text(u"abc-def");
    EXPECT_EQ(Rows(55), u"abc-|def");
    EXPECT_TRUE((*this)[3].flags & F::BreakAfter);
    // Spaces that run over the line into the paragraph's end hang there: no row of their own. Under an
    // alarm: a fitter that takes the spaces up again never ends.
    Text(u"hello   \r\n");
    alarm(20);
    EXPECT_EQ(Rows(55), u"hello   \r\n");
    alarm(0);
}

TEST_F(Fit, WithoutWordwrapASurrogatePairIsNotSplit) {
    ws.Wordwrap = 0;
    Text(u"漢字\U00020B9F");
    (*this)[2].flags |= F::ClusterStart;
    (*this)[3].flags |= F::ClusterEnd;
    EXPECT_EQ(Rows(35), std::u16string(u"漢字|") + u"\U00020B9F");
}

// Every character of the default lists, at the place of the overflow: no row starts with a KinsokuT
// character nor ends with a KinsokuB one.
// Inside a block box the fitter records the smallest row start and the largest row end (pixels) that the
// box must enclose; outside one it leaves them alone.
TEST_F(Fit, BlockBoxRecordsTheExtentOfItsRows) {
    struct Case {
        uint32_t rangeState;
        int chars;
        int16_t min, max;
        bool updated;
    } cases[] = {
        {RangeState::BlockBox, 7, 0, 70, true},
        {RangeState::BlockBox, 25, 0, 100, true},
        {RangeState::BlockBoxEnds, 7, 0, 70, true},
        {0, 25, 32767, -32768, false},
    };
    for (const Case& c : cases) {
        rangeState = c.rangeState;
        boxMin = 32767;
        boxMax = -32768;
        std::u16string text;
        for (int i = 0; i < c.chars; ++i)
            text += i % 2 ? u'字' : u'漢';
        Text(text + u"\r\n");
        Rows(100);
        EXPECT_EQ(boxMin, c.min) << c.chars;
        EXPECT_EQ(boxMax, c.max) << c.chars;
        EXPECT_EQ((rangeState & RangeState::BoxExtentsUpdated) != 0, c.updated) << c.chars;
    }
}

// The work cells serve every line: what a longer line left past the end of this text never counts, also
// when the last row breaks right at the end (a block raised to the bottom takes the least slack).
TEST_F(Fit, ABoxIgnoresCellsLeftPastTheText) {
    rangeState = RangeState::BlockBox;
    layoutState |= LayoutState::BlockRaise;
    ws.Wordwrap = 0;
    measure.widths = {{u'字', 50}};
    Text(u"ab字");
    (*cells)[n].flags = F::Body | F::BreakAfter;
    (*cells)[n].slack = 7;
    EXPECT_EQ(Rows(30), u"ab|字");
    EXPECT_EQ(boxMin, 0); // the overflowing character's row leaves no room
    EXPECT_EQ(boxMax, 30);
}

// 字詰め: rows end after N characters though the line has room for more; a comma that may hang stays on
// the row it ends, before a closing mark that may not start a row the character in front of it moves
// down with it, and the paragraph end makes no row of its own.
TEST_F(Fit, CharacterCountEndsRowsBeforeTheLineLength) {
    struct Case {
        std::u16string_view text;
        std::u16string_view rows;
    } cases[] = {
        {u"漢字漢字漢字漢字漢字漢字\r", u"漢字漢字漢|字漢字漢字|漢字\r"},
        {u"漢字漢字漢、字漢字漢字\r", u"漢字漢字漢、|字漢字漢字\r"},
        {u"漢字漢字漢」字漢字漢字\r", u"漢字漢字|漢」字漢字|漢字\r"},
        {u"漢字漢字漢\r", u"漢字漢字漢\r"},
    };
    ws.Aozora = 1;
    for (const Case& c : cases) {
        layoutState = 3 | (5u << LayoutState::LineLengthShift);
        Text(c.text);
        EXPECT_EQ(Rows(200), c.rows) << testing::Describe(c.text);
    }
}

// A row that would end between the two halves of "……" or "――" ends before the pair, with word wrap
// and kinsoku, with plain cutting and with a character count; a run that begins the row cannot move.
TEST_F(Fit, LeaderPairsAreNeverSplit) {
    struct Case {
        int wordwrap, count; // count: characters per row (0: the line length decides)
        std::u16string_view text, rows;
        int px = 45;
    } cases[] = {
        {1, 0, u"漢字漢……字", u"漢字漢|……字"},
        {1, 0, u"漢字漢――字", u"漢字漢|――字"},
        {1, 0, u"漢字漢——字", u"漢字漢|——字"},
        {1, 0, u"漢字漢―—字", u"漢字漢|―—字"}, // the two dashes are one run
        {1, 0, u"漢字……………字", u"漢字|……………|字", 55},
        {1, 0, u"漢字漢「……字", u"漢字漢|「……字", 55}, // and the bracket before it stays with it
        {1, 0, u"……………", u"………|……", 35},             // a run longer than the row
        {1, 0, u"漢字漢…―字", u"漢字漢…|―字"},            // different leaders may part
        {0, 0, u"漢字漢……字", u"漢字漢|……字"},
        {0, 0, u"漢字漢――字", u"漢字漢|――字"},
        {1, 5, u"漢字漢字……漢字漢字\r", u"漢字漢字|……漢字漢|字\r", 200},
        {1, 5, u"漢字漢字――漢字漢字\r", u"漢字漢字|――漢字漢|字\r", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Describe(c.text));
        ws.Wordwrap = static_cast<uint8_t>(c.wordwrap);
        ws.Aozora = c.count ? 1 : 0;
        layoutState = 3 | (static_cast<uint32_t>(c.count) << LayoutState::LineLengthShift);
        Text(c.text);
        EXPECT_EQ(Rows(c.px), c.rows);
    }
}

TEST_F(Fit, DefaultKinsokuListsHoldAtEveryOverflow) {
    ws.Aozora = 0; // 《 and ［ are plain characters here
    auto check = [&](std::u16string_view list, bool head) {
        for (char16_t u : list) {
            if (!u) break;
            std::u16string text =
                head ? std::u16string(u"漢字漢字") + u + u"字漢" : std::u16string(u"漢字漢") + u + u"字漢";
            Text(text);
            Rows(45);
            for (int i = 1; i < n; ++i) {
                if ((*this)[i].row == (*this)[i - 1].row) continue;
                EXPECT_FALSE(InKinsokuList(ws.KinsokuT, (*buf)[i]))
                    << "row starts with " << testing::Describe(std::u16string(1, (*buf)[i]));
                EXPECT_FALSE(InKinsokuList(ws.KinsokuB, (*buf)[i - 1]))
                    << "row ends with " << testing::Describe(std::u16string(1, (*buf)[i - 1]));
            }
        }
    };
    check(ws.KinsokuT, true);
    check(ws.KinsokuH, true);
    check(ws.KinsokuB, false);
}

} // namespace
} // namespace compose

namespace compose {
namespace {

// A tab width of a tiny fraction of a pixel once took LPos ÷ width steps to pass the indent's stop; it is
// the default width of four characters now, and the steps start past the indent. Run under an alarm, so
// that a loop that never ends fails the test instead of hanging it.
// A one-line raise holds for every composition of its source line: the note raises the first piece by
// N characters and leaves N + 1 in the carried word's high byte, which raises a later piece, composed
// without the note, by as much.
TEST_F(Fit, ACarriedRaiseRaisesALaterPieceAsTheNoteDid) {
    for (int n : {0, 2}) {
        SCOPED_TRACE(n);
        carried = 0;
        Text(u"］漢字漢"); // the note's closing cell, then the text
        (*this)[0].flags = F::Hidden | F::LineRaise;
        (*this)[0].advance = 0;
        (*this)[0].value = static_cast<uint16_t>(n);
        Rows(100);
        EXPECT_EQ(carried, (n + 1) << 8);
        EXPECT_EQ((*this)[3].slack, 100 - 30 - 10 * n);
        Text(u"漢字漢");
        Rows(100);
        EXPECT_EQ((*this)[2].slack, 100 - 30 - 10 * n);
    }
}

TEST_F(Fit, TabWidthBelowAPixelTakesTheDefaultWidth) {
    struct Case {
        double tabWidth; // inches
        double lpos;     // inches
        double lineLength;
        std::vector<double> stops;
    } cases[] = {
        {1e-300, 5.0, 6.9, {5.0, 5.2, 5.6, 6.0, 6.4, 6.8, 7.2}},
        {0.001, 5.0, 5.9, {5.0, 5.2, 5.6, 6.0}},
        {0.5, 5.0, 5.9, {5.0, 5.5, 6.0}},
        // Far past the start the steps still begin at the last stop.
        {0.01, 600.0, 600.045, {600.0, 600.01, 600.02, 600.03, 600.04, 600.05}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabWidth);
        pf.indentUnit = pf.tabUnit = UnitInches;
        pf.followingIndent = c.lpos;
        pf.tabWidth = c.tabWidth;
        Text(u"a\tb");
        alarm(20); // a loop that never ends stops the test program here
        ConvertParagraphMetrics(line, tabs, *cells, 1, sc, c.lineLength, fonts.list);
        alarm(0);
        ASSERT_EQ(tabs.count, static_cast<int16_t>(c.stops.size()));
        for (size_t k = 0; k < c.stops.size(); ++k)
            EXPECT_NEAR(tabs.position[k], c.stops[k], 1e-6) << k;
    }
}

} // namespace
} // namespace compose
