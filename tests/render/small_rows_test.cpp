/*
 * Checks text set in two small rows that share one stretch of the line: warichu notes,
 * superscripts with subscripts, and upright pieces or side texts within them. A small run is first
 * classed as upper, lower or neither from the carried range state, its second-row flag 0x400 and
 * the nesting level; that class decides its side, its alignment and the band a selection fills.
 * The second row goes back to where the first began, and later text continues after the longer of
 * the two. The opening note must come before the rows and the closing note after them, since these
 * switch the range state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/line_flags.h"
#include "render/warichu.h"
#include "support/line_fixture.h"

namespace render {
namespace {

namespace gfx = platform::gfx;
namespace RS = compose::RangeState;
using testing::LineFixture;
using testing::RunSpec;

// Run lengths are counted in UTF-16 units, so a character outside the basic plane counts as two.
int Count(const std::u16string& s) {
    return static_cast<int>(s.size());
}

const std::u16string kOpen = u"［＃割り注］", kClose = u"［＃割り注終わり］";

// The fake set at 96 dpi: ascent 14 px, descent 5 px, ascent edge 0, descent edge 19, baseline 14; the
// main font measures 16 a unit, every other font 20.
TEST(DrawDisplayLine, WarichuRowsStandSmallOnBothSidesAndShareTheirPlace) {
    // The upper row's point is the ascent edge and the lower row's the descent edge, each moved
    // outward by the lift and then cut to whole pixels. In vertical writing that is 600 + 2.1 =
    // 602 and 581 - 2.1 = 578; with leading the lift is 0.7, giving 600 and 580. In horizontal
    // writing the same lift gives -2 and 21.
    struct Case {
        const char* name;
        bool vertical;
        double leading; // inches
        int upperCross, lowerCross;
    };
    // Lifted by 0.15 x ascent (2.1 px) without external leading, by 0.05 x ascent (0.7 px) with it.
    const std::vector<Case> cases = {
        {"vertical: first row right of the column, second left", true, 0, 602, 578},
        {"vertical with external leading", true, 0.02, 600, 580},
        {"horizontal: first row above, second below", false, 0, -2, 19 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(u"前" + kOpen + u"淫売婦の鑑札" + kClose + u"後",
                      {{1}, {Count(kOpen), 0x40}, {3}, {3, 0x400}, {Count(kClose), 0x40}, {1}}, c.vertical);
        f.set->leading = c.leading;
        f.Draw();
        ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"前", u"淫売婦", u"の鑑札", u"後"}));
        const auto& t = f.surface.texts;
        // These two swap x and y, so that one set of checks serves both writing directions.
        auto along = [&](int i) { return c.vertical ? t[i].y : t[i].x; };
        auto cross = [&](int i) { return c.vertical ? t[i].x : t[i].y; };
        EXPECT_EQ(t[1].font, f.set->gdiFonts[fonts::MainRate5]);
        EXPECT_EQ(t[2].font, f.set->gdiFonts[fonts::MainRate5]);
        // The first row hangs from its point and the second stands on its own with TA_BOTTOM, so
        // the two grow in the same direction across the line.
        EXPECT_EQ(f.surface.textAligns[1], gfx::TA_LEFT | gfx::TA_TOP);
        EXPECT_EQ(f.surface.textAligns[2], gfx::TA_BOTTOM);
        EXPECT_EQ(cross(1), c.upperCross);
        EXPECT_EQ(cross(2), c.lowerCross);
        EXPECT_EQ(along(1), 16);
        EXPECT_EQ(along(2), 16) << "the second row returns to where the first began";
        EXPECT_EQ(along(3), 16 + 60);
        EXPECT_EQ(f.surface.textAligns[3], gfx::TA_BASELINE);
        // The closing note must clear the bit, because the carried state outlives this line.
        EXPECT_EQ(f.carried.rangeState & RS::Warichu, 0u);
    }
}

// The pen resumes after the longer row, not after the last one drawn. Three and one characters, in
// either order, give 16 + 3 x 20 = 76; a single row of two gives 56.
TEST(DrawDisplayLine, TextAfterAWarichuContinuesAfterItsLongerRow) {
    struct Case {
        const char* name;
        int first, second;
        int after;
    };
    const std::vector<Case> cases = {
        {"longer first row", 3, 1, 16 + 60},
        {"longer second row", 1, 3, 16 + 60},
        {"first row only", 2, 0, 16 + 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RunSpec> runs = {{1}, {Count(kOpen), 0x40}, {c.first}};
        // A warichu without a second row must have no run with 0x400, so none is added for a count
        // of zero.
        if (c.second) runs.push_back({c.second, 0x400});
        runs.push_back({Count(kClose), 0x40});
        runs.push_back({1});
        const std::u16string note(static_cast<size_t>(c.first + c.second), u'注');
        LineFixture f(u"前" + kOpen + note + kClose + u"後", runs, true);
        f.Draw();
        ASSERT_FALSE(f.surface.texts.empty());
        EXPECT_EQ(f.surface.texts.back().text, u"後");
        EXPECT_EQ(f.surface.texts.back().y, c.after);
    }
}

TEST(DrawDisplayLine, WarichuSwitchedOffIsDrawnInFullSize) {
    LineFixture f(u"前" + kOpen + u"淫売婦の鑑札" + kClose + u"後",
                  {{1}, {Count(kOpen), 0x40}, {3}, {3, 0x400}, {Count(kClose), 0x40}, {1}}, true);
    // The notes themselves stay hidden, and their text runs on in the base font on the baseline,
    // 600 - 14 = 586. The second half follows the first at 16 + 3 x 16 = 64.
    f.settings.DisableWarichu = 1;
    f.Draw();
    ASSERT_EQ(f.surface.texts.size(), 4u);
    EXPECT_EQ(f.surface.texts[1].font, f.set->gdiFonts[fonts::Base]);
    EXPECT_EQ(f.surface.texts[1].x, 600 - 14);
    EXPECT_EQ(f.surface.texts[2].y, 16 + 48) << "no return of the pen";
    EXPECT_EQ(f.carried.rangeState & RS::Warichu, 0u);
}

// The 0x400 flag is on the ※ run, which draws nothing, while the note that gives the character
// lacks it. The row has to be passed from one run to the next, or 呭 would stand in the first row
// after 淫. It is drawn at 0 instead, where the second row starts.
TEST(DrawDisplayLine, GaijiMarkerHandsTheSecondRowToItsCharacter) {
    const std::u16string gaiji = u"［＃「口＋世」、U+546D、12-3］";
    LineFixture f(kOpen + u"淫※" + gaiji + kClose,
                  {{Count(kOpen), 0x40}, {1}, {1, 0x402}, {Count(gaiji), 0x40}, {Count(kClose), 0x40}}, true);
    f.Draw();
    ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"淫", u"呭"}));
    EXPECT_EQ(f.surface.textAligns[1], gfx::TA_BOTTOM);
    EXPECT_EQ(f.surface.texts[1].x, 578);
    EXPECT_EQ(f.surface.texts[1].y, 0) << "drawn on the second row";
}

// The character is a surrogate pair, which the fake font measures as 2 x 20 = 40, so its cell
// starts at 602 - 40 = 562 to end at the row's point. The pen moves by the small cell's height,
// 12, and not by the measured width.
TEST(DrawDisplayLine, UprightCharacterInAWarichuRowTakesTheSmallUprightCell) {
    const std::u16string gaiji = u"［＃「土＋口」、U+20B9F］";
    LineFixture f(kOpen + u"※" + gaiji + kClose + u"後",
                  {{Count(kOpen), 0x40}, {1, 0x2}, {Count(gaiji), 0x40}, {Count(kClose), 0x40}, {1}}, true);
    f.set->uprightSmallHeight = 12; // the fake fonts measure the pair 40 wide
    f.Draw();
    ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"\U00020B9F", u"後"}));
    EXPECT_EQ(f.surface.texts[0].font, f.set->gdiFonts[fonts::UprightRate5]);
    EXPECT_EQ(f.surface.textAligns[0], gfx::TA_LEFT | gfx::TA_TOP);
    EXPECT_EQ(f.surface.texts[0].x, 602 - 40) << "the first row's cell ends at the row's point";
    EXPECT_EQ(f.surface.texts[1].y, 12) << "one small upright cell";
}

TEST(DrawDisplayLine, SuperscriptAndSubscriptRunsShareOnlyWithTheOtherKind) {
    const std::u16string sup = u"［＃上付き小文字］", supEnd = u"［＃上付き小文字終わり］";
    const std::u16string sub = u"［＃下付き小文字］", subEnd = u"［＃下付き小文字終わり］";
    for (bool vertical : {false, true}) {
        // After x the superscript takes 16 to 36, and the subscript goes back to 16 because it is
        // of the other kind. The full-size y then runs from 36 to 52 and closes that place, so a
        // starts afresh at 52. The bar splits the superscript into two runs without moving
        // anything back: b follows at 72.
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        // x, then 2 above and 1 below in one place, then 3 above once more after a base marker.
        LineFixture f(u"x" + sup + u"2" + supEnd + sub + u"1" + subEnd + u"y" + sup + u"a｜b" + supEnd,
                      {{1},
                       {Count(sup), 0x40},
                       {1},
                       {Count(supEnd), 0x40},
                       {Count(sub), 0x40},
                       {1},
                       {Count(subEnd), 0x40},
                       {1},
                       {Count(sup), 0x40},
                       {1},
                       {1, 0x40},
                       {1},
                       {Count(supEnd), 0x40}},
                      vertical);
        f.Draw();
        ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"x", u"2", u"1", u"y", u"a", u"b"}));
        const auto& t = f.surface.texts;
        auto along = [&](int i) { return vertical ? t[i].y : t[i].x; };
        auto cross = [&](int i) { return vertical ? t[i].x : t[i].y; };
        EXPECT_EQ(along(1), 16);
        EXPECT_EQ(along(2), 16) << "the subscript begins where the superscript did";
        EXPECT_EQ(along(3), 36) << "the pen moved once";
        EXPECT_EQ(along(4), 52) << "full-size text ended the shared place";
        EXPECT_EQ(along(5), 72) << "small text of one kind follows on";
        EXPECT_EQ(cross(1), vertical ? 600 : 0) << "not lifted like a warichu row";
        EXPECT_EQ(cross(2), vertical ? 600 - 19 : 19);
    }
}

// Small text fills a blended band of its own height, while sized text fills an opaque band around
// the baseline. One step larger is 1.1 times: vertically from 586 - 5.5 to 586 + 15.4, cut to 580
// and 601, and horizontally from 14 - 15.4 to 14 + 5.5, cut to -1 and 19.
TEST(DrawDisplayLine, SmallAndSizedTextHighlightTheirOwnBands) {
    struct Case {
        const char* name;
        bool vertical;
        std::u16string source;
        std::vector<RunSpec> runs;
        int run; // the highlighted text starts at this column
        bool blend;
        int from, to; // the band across the line
    };
    const std::u16string larger = u"［＃ここから１段階大きな文字］";
    const std::vector<Case> cases = {
        // (14 + 5) x 60 % = 11 px inward from the first row's point, outward from the second's.
        {"warichu first row, vertical",
         true,
         kOpen + u"淫の",
         {{Count(kOpen), 0x40}, {1}, {1, 0x400}},
         Count(kOpen),
         true,
         602 - 11,
         602},
        {"warichu second row, vertical",
         true,
         kOpen + u"淫の",
         {{Count(kOpen), 0x40}, {1}, {1, 0x400}},
         Count(kOpen) + 1,
         true,
         578,
         578 + 11},
        {"warichu first row, horizontal",
         false,
         kOpen + u"淫の",
         {{Count(kOpen), 0x40}, {1}, {1, 0x400}},
         Count(kOpen),
         true,
         -2,
         -2 + 11},
        // 1.1 x descent and ascent around the baseline (586 in vertical, 14 in horizontal).
        {"one step larger, vertical",
         true,
         larger + u"大",
         {{Count(larger), 0x40}, {1}},
         Count(larger),
         false,
         580,
         601},
        {"one step larger, horizontal",
         false,
         larger + u"大",
         {{Count(larger), 0x40}, {1}},
         Count(larger),
         false,
         -1,
         19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(c.source, c.runs, c.vertical);
        f.line.selectionRanges = std::make_unique<compose::SelectionRange>();
        // Columns count the opening note too, so each case gives the start of its text after that
        // note.
        f.line.selectionRanges->start = static_cast<int16_t>(c.run);
        f.line.selectionRanges->length = 1;
        f.settings.Font5Rate = 60;
        f.Draw();
        // Exactly one fill is expected, so selecting one row must not light up the other.
        ASSERT_EQ(f.surface.fills.size(), 1u);
        const auto& fill = f.surface.fills[0];
        EXPECT_EQ(fill.blend, c.blend);
        EXPECT_EQ(c.vertical ? fill.rect.left : fill.rect.top, c.from);
        EXPECT_EQ(c.vertical ? fill.rect.right : fill.rect.bottom, c.to);
    }
}

// A first-row side text stands outward from that row's point, at 602 with TA_BOTTOM. Below the
// second row it is set off by the descent and part of the ascent: 578 - 5 + 3.5 gives 576
// vertically, and 21 + 5 - 2.8 gives 23 horizontally. Along the line 淫売 starts at 0 and 鑑, after
// の, at 20.
TEST(DrawDisplayLine, SideTextOverWarichuRowsStandsOnEachRowsOuterSide) {
    struct Case {
        const char* name;
        bool vertical;
        std::u16string note;
        bool secondRow; // the note follows the second row's 鑑, else the first row's 売
        std::u16string drawn;
        uint32_t align;
        int cross, along;
    };
    // The row's point is its cross coordinate (602 or 578 vertical, -2 or 21 horizontal); A 14, D 5. The
    // first-row ruby stands over both ideographs 淫売, the others over 鑑 alone.
    const std::vector<Case> cases = {
        {"ruby, first row, vertical: outward from the row", true, u"《かん》", false, u"かん", gfx::TA_BOTTOM,
         602, 0},
        {"ruby, second row, vertical: x0 - D + 0.25 A", true, u"《かん》", true, u"かん",
         gfx::TA_LEFT | gfx::TA_TOP, 576, 20},
        {"ruby, second row, horizontal: y0 + D - 0.2 A", false, u"《かん》", true, u"かん",
         gfx::TA_LEFT | gfx::TA_TOP, 23, 20},
        {"mama, second row, vertical", true, u"［＃「鑑」はママ］", true, u"ママ", gfx::TA_LEFT | gfx::TA_TOP,
         576, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = Count(c.note);
        // Row one 淫売, row two の鑑, and 札 on the second row after the note.
        std::vector<RunSpec> runs = {{Count(kOpen), 0x40}, {2}};
        std::u16string source = kOpen + u"淫売";
        // The note goes directly after the row it belongs to, since a side text looks back for its
        // base. Its run carries no 0x400, so the row has to come from the text before it.
        if (!c.secondRow) {
            runs.push_back({n, 0x40});
            source += c.note;
        }
        runs.push_back({2, 0x400});
        source += u"の鑑";
        if (c.secondRow) {
            runs.push_back({n, 0x40});
            source += c.note;
        }
        // 札 is a run of its own, so the second row goes on after the note and makes the fourth
        // text.
        runs.push_back({1, 0x400});
        runs.push_back({Count(kClose), 0x40});
        LineFixture f(source + u"札" + kClose, runs, c.vertical);
        f.settings.Rubi = 1;
        f.Draw();
        const auto& t = f.surface.texts;
        ASSERT_EQ(t.size(), 4u);
        // Calls are recorded in source order: after one text for a first-row note, after two for a
        // second-row note.
        const int i = c.secondRow ? 2 : 1;
        EXPECT_EQ(t[i].text, c.drawn);
        EXPECT_EQ(t[i].font, f.set->gdiFonts[fonts::MainRate3]);
        EXPECT_EQ(f.surface.textAligns[i], c.align);
        EXPECT_EQ(c.vertical ? t[i].x : t[i].y, c.cross);
        EXPECT_EQ(c.vertical ? t[i].y : t[i].x, c.along) << "over its base, from that row's own start";
    }
}

// The tests are made in order, and the first that matches wins: superscript or subscript state,
// then the warichu state with its row flag, then the nesting level once the piece has started.
// Only warichu rows and nested pieces are lifted off the line. The flag 0x400 means nothing
// without the warichu state.
TEST(SmallKindOf, FirstMatchOfStateRowAndNestedLevel) {
    struct Case {
        const char* name;
        // Filled by position: range state, run flags, row handed on by a marker, nesting level,
        // and whether the nested piece has started. Reordering the struct's members would silently
        // change these cases.
        SmallRunInput in;
        SmallKind kind;
        bool lifted;
    };
    const std::vector<Case> cases = {
        {"full-size text", {}, SmallKind::None, false},
        {"superscript", {RS::SmallRight}, SmallKind::Upper, false},
        {"subscript", {RS::SmallLeft}, SmallKind::Lower, false},
        {"superscript wins over a warichu second row",
         {RS::SmallRight | RS::Warichu, 0x400},
         SmallKind::Upper,
         false},
        {"warichu first row", {RS::Warichu}, SmallKind::Upper, true},
        {"warichu second row", {RS::Warichu, 0x400}, SmallKind::Lower, true},
        {"second row handed on by a gaiji marker", {RS::Warichu, 0, true}, SmallKind::Lower, true},
        {"box flag outside a warichu", {0, 0x400}, SmallKind::None, false},
        {"nested level 31 after its start", {0, 0, false, 31, true}, SmallKind::Upper, true},
        {"nested level 32 after its start", {0, 0, false, 32, true}, SmallKind::Lower, true},
        {"nested piece before its start", {0, 0, false, 31, false}, SmallKind::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SmallKindOf(c.in), c.kind);
        EXPECT_EQ(SmallKindLifted(c.in), c.lifted);
    }
}

// An opening note gives 1, a closing one -1 and anything else 0. The whole note has to match: one
// space before the closing bracket, or missing brackets, makes it ordinary text.
TEST(WarichuRows, NoteForms) {
    EXPECT_EQ(WarichuRows::NoteKind(u"［＃割り注］"), 1);
    EXPECT_EQ(WarichuRows::NoteKind(u"［＃ここから割り注］"), 1);
    EXPECT_EQ(WarichuRows::NoteKind(u"［＃割り注終わり］"), -1);
    EXPECT_EQ(WarichuRows::NoteKind(u"［＃ここで割り注終わり］"), -1);
    EXPECT_EQ(WarichuRows::NoteKind(u"［＃割り注 ］"), 0);
    EXPECT_EQ(WarichuRows::NoteKind(u"割り注"), 0);
}

} // namespace
} // namespace render

namespace render {
namespace {

// An upright piece in small text stands on its row's side of the column, not across the middle. The
// fake upright font measures 20 a unit, so "12" is 40 wide; the small upright cell is 12 high.
TEST(DrawDisplayLine, UprightPiecesInSmallTextKeepToTheirSide) {
    const std::u16string open = u"［＃割り注］", close = u"［＃割り注終わり］";
    // Each x is the left edge of a piece 40 wide, centred on a cell. The upper cell of 12 lies
    // inward from the ascent edge: 600 - 6 - 20 = 574. The lower one lies inward from the descent
    // edge: 581 + 6 - 20 = 567.
    const int upper = 600 - 0 - 12 / 2 - 40 / 2, lower = 600 - 19 + 12 / 2 - 40 / 2;
    // The whole column is 19 across and its half is cut to 9, so the middle piece starts at 571,
    // between the two.
    const int centred = 600 - 19 / 2 - 40 / 2;
    struct Case {
        const char* name;
        int level; // of the call; 0 a warichu line, -1 plain text
        std::vector<int> x;
    };
    const std::vector<Case> cases = {
        {"warichu rows: the first row's piece right, the second's left", 0, {upper, lower}},
        {"nested piece of the upper kind", 31, {upper}},
        {"nested piece of the lower kind", 32, {lower}},
        {"plain text: centred", -1, {centred}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<testing::LineFixture> f;
        // A warichu case needs a source with both notes. The second pair of digits has the same
        // flags as the first plus 0x400, which puts it in the second row.
        if (c.level == 0) {
            f = std::make_unique<testing::LineFixture>(
                open + u"1234" + close + u"後",
                std::vector<testing::RunSpec>{{static_cast<int>(open.size()), 0x40},
                                              {2, 0xF800},
                                              {2, 0xFC00},
                                              {static_cast<int>(close.size()), 0x40},
                                              {1}},
                true);
        } else {
            f = std::make_unique<testing::LineFixture>(u"12後", std::vector<testing::RunSpec>{{2, 0xF800}, {1}},
                                                       true);
            // The nested cases get their kind from the call's level alone, 31 or 32. Naming the
            // first run as the start makes the whole text count as past the start; for plain text
            // neither field is touched.
            if (c.level > 0) {
                f->request.level = c.level;
                f->request.startRun = f->line.firstRun.get();
            }
        }
        f->set->uprightSmallHeight = 12;
        // With these settings a pair of digits is set upright without any note asking for it.
        f->settings.AutoTate = 1;
        f->settings.AutoTateChars = 2;
        f->Draw();
        // 後 follows the pieces, so there must be more texts than expected positions; stopping here
        // also keeps the loop within the recorded texts.
        ASSERT_GT(f->surface.texts.size(), c.x.size());
        for (size_t i = 0; i < c.x.size(); ++i)
            EXPECT_EQ(f->surface.texts[i].x, c.x[i]) << i;
    }
}

} // namespace
} // namespace render
