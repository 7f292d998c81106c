/*
 * Tests how a displayed line is mapped to selection ranges, rectangles and page hints. LineFixture
 * builds a line from source text and run lengths; PiecesGdi then records where the drawing walk
 * places each piece, and the tests derive their drag points and expected positions from that
 * record. Select runs the selection mode, while the range mode requests are built inside their
 * tests. Results are read from the line's own range list, so most cases build a fresh fixture.
 */
#include "geometry/line_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "compose/selection_range.h"
#include "render/gated_surface.h"
#include "support/line_fixture.h"

namespace geometry {
namespace {

using platform::Point;
using platform::Rect;
using render::testing::LineFixture;
using render::testing::RunSpec;
using render::testing::Count;

constexpr uint16_t kLineEnd = 0x8, kMarkup = 0x40, kTab = 0x10;

// A copy of one placed piece. The advances go into a vector because the walk hands over only a
// pointer and a count.
template <class Number> struct Seen {
    bool across, lineEnd;
    int first, count;
    Number along;
    std::vector<Number> advances;
    Rect piece, line;
};

// Records what the walk places, measured on the fixture's recording surface with nothing drawn.
template <class Number> struct PieceLog final : render::PieceSink {
    std::vector<Seen<Number>> pieces;
    void Piece(const render::PlacedPiece<Number>& p) override {
        pieces.push_back({p.across, p.lineEnd, p.first, p.count, p.along,
                          std::vector<Number>(p.advances, p.advances + p.count), p.piece, p.line});
    }
};

std::vector<Seen<int32_t>> PiecesGdi(LineFixture& f) {
    PieceLog<int32_t> log;
    // Works on a copy of the request, so the log and the carried values, both local, do not stay
    // behind in the fixture.
    render::LineDrawRequest r = f.request;
    r.pieces = &log;
    render::CarriedValues carried{};
    r.carried = &carried;
    render::GatedSurface closed(f.surface);
    closed.SetOpen(false);
    render::DrawDisplayLine(r, closed);
    return log.pieces;
}

// Gives the line's ranges as (start, length) pairs in list order, so one comparison checks their
// number, order and extent, and a line without ranges equals an empty list.
std::vector<std::pair<int, int>> Ranges(const compose::DisplayLine& line) {
    std::vector<std::pair<int, int>> out;
    for (const compose::SelectionRange* r = line.selectionRanges.get(); r; r = r->next.get())
        out.emplace_back(r->start, r->length);
    return out;
}

struct Pass {
    const char* name;
    bool d2d;
};
// Tests that loop over these run the same expectations against both surfaces.
constexpr Pass kPasses[] = {{"gdi", false}, {"d2d", true}};

// Maps a drag from anchor to current onto the line. The ranges are left in f.line; the returned
// pointer is non-null when the selection goes on into the next line. The request points at the
// parameters and at a local, which is enough as it is not used after the call.
compose::SelectionRange* Select(LineFixture& f, bool d2d, Point anchor, Point current) {
    GeometryRequest r;
    r.draw = f.request;
    render::CarriedValues carried{};
    r.draw.carried = &carried;
    r.mode = kSelectionMode;
    r.anchor = &anchor;
    r.current = &current;
    return d2d ? MapLineGeometry(f.line, r, f.surfaceD2D) : MapLineGeometry(f.line, r, f.surface);
}

// Takes the line rectangle from the first piece, or an empty one when the walk places nothing.
// Drag points are set relative to it, so the tests need not know the line's height.
Rect BandOf(LineFixture& f) {
    const auto pieces = PiecesGdi(f);
    return pieces.empty() ? Rect{} : pieces.front().line;
}

TEST(GeometryPass, DragsOverOneHorizontalLine) {
    struct Case {
        const char* name;
        int16_t lineFlags;
        bool fromMiddle;
        std::vector<std::pair<int, int>> ranges;
        bool continues;
    };
    // The source has five units, three characters and the two of the line break, so {0, 5} is the
    // whole line. The first two cases differ only in the paragraph flag, which decides whether a
    // pointer comes back.
    const Case cases[] = {
        {"above to below, paragraph goes on", compose::kLineNotParagraphEnd, false, {{0, 5}}, true},
        {"above to below, paragraph ends", 0, false, {{0, 5}}, false},
        // From between the first two characters' midpoints: the rest, line break included.
        {"middle to below", 0, true, {{1, 4}}, false},
    };
    for (const Pass& pass : kPasses)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(pass.name) + ": " + c.name);
            LineFixture f(u"あいう\r\n", {{3}, {2, kLineEnd}});
            f.line.lineFlags = c.lineFlags;
            const Rect band = BandOf(f);
            const int mid = (band.top + band.bottom) / 2;
            // The range mode test below finds the second character at 16 to 32, so its middle is
            // 24. An anchor at 20 is short of that, and the range starts at unit 1 with the four
            // units left.
            const Point anchor = c.fromMiddle ? Point{20, mid} : Point{30, band.top - 20};
            const compose::SelectionRange* result = Select(f, pass.d2d, anchor, {30, band.bottom + 50});
            EXPECT_EQ(Ranges(f.line), c.ranges);
            EXPECT_EQ(result != nullptr, c.continues);
        }
}

TEST(GeometryPass, AVerticalColumnFromRightToLeftIsWhole) {
    for (const Pass& pass : kPasses) {
        SCOPED_TRACE(pass.name);
        LineFixture f(u"あいう\r\n", {{3}, {2, kLineEnd}}, true);
        const Rect band = BandOf(f);
        // Both points are at the same height, so only the crossing from right of the column to
        // left of it can select the whole column.
        Select(f, pass.d2d, {band.right + 30, 40}, {band.left - 30, 40});
        EXPECT_EQ(Ranges(f.line), (std::vector<std::pair<int, int>>{{0, 5}}));
        // Within the column from just before the second character's middle down past the end.
        const auto pieces = PiecesGdi(f);
        ASSERT_FALSE(pieces.empty());
        // Start of the column plus the first advance is where the second character begins; half
        // its own advance less 2 stops just short of its middle. With a start of 0 and advances of
        // 16 that is 0 + 16 + 8 - 2 = 22.
        const int y = pieces[0].along + pieces[0].advances[0] + pieces[0].advances[1] / 2 - 2;
        Select(f, pass.d2d, {(band.left + band.right) / 2, y}, {(band.left + band.right) / 2, 900});
        // Only the new range is listed, so the second drag has replaced the {0, 5} of the first.
        EXPECT_EQ(Ranges(f.line), (std::vector<std::pair<int, int>>{{1, 4}}));
    }
}

TEST(GeometryPass, NotesAloneOnALineGiveTheLineEndNoRange) {
    const std::u16string note = u"［＃ここから太字］";
    struct Case {
        const char* name;
        std::u16string source;
        std::vector<RunSpec> runs;
        std::vector<std::pair<int, int>> ranges;
    };
    // Both lines are crossed completely by the drag. The line break gets its range {0, 2} only
    // when it is the whole source line; after a run of markup alone it gets none.
    const Case cases[] = {
        {"a note only", note + u"\r\n", {{static_cast<int>(note.size()), kMarkup}, {2, kLineEnd}}, {}},
        {"an empty source line", u"\r\n", {{2, kLineEnd}}, {{0, 2}}},
    };
    for (const Pass& pass : kPasses)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(pass.name) + ": " + c.name);
            LineFixture f(c.source, c.runs);
            const Rect band = BandOf(f);
            Select(f, pass.d2d, {10, band.top - 30}, {10, band.bottom + 30});
            EXPECT_EQ(Ranges(f.line), c.ranges);
        }
}

TEST(GeometryPass, ATabNarrowerThanItsCellTakesItsExtent) {
    LineFixture f(u"あ\tい\r\n", {{1}, {1, kTab}, {1}, {2, kLineEnd}});
    // The extent is set on the second run, the tab, after the fixture is built. Were the cell
    // width used instead, the advance would be 10 and the next piece would start 10 further on.
    f.line.firstRun->next->space = 5; // the tab cell (0.1 inch) is 10 pixels
    const auto pieces = PiecesGdi(f);
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces[1].first, 1);
    EXPECT_EQ(pieces[1].advances, std::vector<int32_t>{5});
    EXPECT_EQ(pieces[2].along, pieces[1].along + 5) << "the pen moves on by the extent";
    // A wanted range over the tab yields the whole tab run.
    compose::SelectionRange* wanted = compose::AddSelectionRange(f.line, 1, 1, nullptr, 0);
    GeometryRequest r;
    r.draw = f.request;
    render::CarriedValues carried{};
    r.draw.carried = &carried;
    r.mode = kRangeMode;
    r.wantedRange = wanted;
    Rect out{};
    // Hints run from 0 to 2, so -1 shows a hint that was not written.
    int16_t hy = -1, hx = -1;
    r.outRect = &out;
    r.hintY = &hy;
    r.hintX = &hx;
    r.pageRect = {0, 0, 600, 400};
    MapLineGeometry(f.line, r, f.surface);
    EXPECT_EQ(out.left, pieces[1].along);
    EXPECT_EQ(out.right - out.left, 5);
    // The tab lies near the page's top left corner, in the first third on both axes.
    EXPECT_EQ(hy, 0);
    EXPECT_EQ(hx, 0);
}

TEST(GeometryPass, AWantedRangeOverTwoRunsYieldsItsPartInTheFirst) {
    for (const Pass& pass : kPasses) {
        SCOPED_TRACE(pass.name);
        LineFixture f(u"あいうえ\r\n", {{2}, {2}, {2, kLineEnd}});
        // Units 1 and 2 are い, the end of the first run, and う, the start of the second. The
        // rectangle covers one character, 16 to 32; joining both runs would have reached further
        // right.
        compose::SelectionRange* wanted = compose::AddSelectionRange(f.line, 1, 2, nullptr, 0);
        GeometryRequest r;
        r.draw = f.request;
        render::CarriedValues carried{};
        r.draw.carried = &carried;
        r.mode = kRangeMode;
        r.wantedRange = wanted;
        Rect out{};
        r.outRect = &out;
        if (pass.d2d) MapLineGeometry(f.line, r, f.surfaceD2D);
        else MapLineGeometry(f.line, r, f.surface);
        EXPECT_EQ(out.left, 16);
        EXPECT_EQ(out.right, 32) << "only い of the first run";
        ASSERT_NE(f.line.selectionRanges, nullptr) << "range mode keeps the line's ranges";
        // The wanted range is itself an entry of the line's list, so clearing the list, as
        // selection mode does, would leave the caller's pointer dangling.
        EXPECT_EQ(f.line.selectionRanges.get(), wanted);
    }
}

TEST(GeometryPass, RangeHintsSplitThePageInThirds) {
    const Rect page{0, 0, 300, 300};
    struct Case {
        int32_t top;
        int16_t hint;
    };
    // The thirds end at 100 and 200, and each limit still belongs to the third before it: 100
    // gives 0, 101 gives 1. A position outside the page gives 2 on either side, so -1 and 301
    // agree.
    const Case cases[] = {{0, 0}, {100, 0}, {101, 1}, {200, 1}, {201, 2}, {-1, 2}, {301, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        int16_t y = -1, x = -1;
        // The rectangle reaches 5 past its corner, yet 100 still gives 0: the left and top edges
        // decide, not the far ones.
        RangeHints(page, {0, 0}, Rect{c.top, c.top, c.top + 5, c.top + 5}, y, x);
        EXPECT_EQ(y, c.hint);
        EXPECT_EQ(x, c.hint);
    }
}

// The hints are taken in the line's frame: the page is moved by the origin on each axis by its own
// coordinate. A page wider than it is tall, with an origin apart on the two axes, tells them apart.
TEST(GeometryPass, RangeHintsMoveEachAxisByItsOwnOrigin) {
    const Rect page{0, 0, 900, 300};
    const Point origin{300, -60}; // across: -300..600, thirds at 0 and 300; down: 60..360, at 160 and 260
    struct Case {
        int32_t at;
        int16_t hintX, hintY;
    };
    // At 60 the expected hints are 1 across (1 to 300) and 0 down (60 to 160). With the two
    // origins swapped the page would span 60 to 960 across and -300 to 0 down, giving 0 and 2, so
    // the row fails.
    const Case cases[] = {{-301, 2, 2}, {-300, 0, 2}, {0, 0, 2},   {1, 1, 2},   {59, 1, 2},  {60, 1, 0},
                          {160, 1, 0},  {161, 1, 1},  {260, 1, 1}, {261, 1, 2}, {300, 1, 2}, {301, 2, 2},
                          {600, 2, 2},  {601, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        int16_t y = -1, x = -1;
        RangeHints(page, origin, Rect{c.at, c.at, c.at + 5, c.at + 5}, y, x);
        EXPECT_EQ(x, c.hintX);
        EXPECT_EQ(y, c.hintY);
    }
}

TEST(GeometryPass, ThePassFollowsThePaintersChoice) {
    struct Case {
        const char* version;
        bool dwriteFlag, vertical, scrapbook, dwrite;
    };
    // In the 6.1 rows DirectWrite needs the flag, horizontal text and no scrapbook, all together.
    // In the 6.3 and 10.0 rows either the flag or the scrapbook is enough, whatever the direction.
    const Case cases[] = {
        {"6.1", true, true, false, false},   {"6.1", true, false, false, true},
        {"6.1", false, false, false, false}, {"6.1", true, false, true, false},
        {"6.3", false, true, true, true},    {"10.0", false, false, true, true},
        {"10.0", true, true, false, true},   {"10.0", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.vertical ? " vertical" : " horizontal") +
                     (c.scrapbook ? " scrapbook" : ""));
        // Set anew for each case, so the choice has to follow the variable at every call.
        setenv("REKTA_WINVER", c.version, 1);
        EXPECT_EQ(GeometryUsesDWrite(c.dwriteFlag, c.vertical, c.scrapbook), c.dwrite);
    }
    // Keeps the last case's version from reaching later tests in the same process.
    unsetenv("REKTA_WINVER");
}

TEST(GeometryPass, NoAnchorOnlyClearsAndNoFontSetLeavesTheSelection) {
    LineFixture f(u"あい\r\n", {{2}, {2, kLineEnd}});
    compose::AddSelectionRange(f.line, 0, 1, nullptr, 0);
    GeometryRequest r;
    r.draw = f.request;
    r.mode = kSelectionMode;
    // No anchor is set, so the pass drops the existing range and has nothing to put in its place.
    EXPECT_EQ(MapLineGeometry(f.line, r, f.surface), nullptr);
    EXPECT_EQ(f.line.selectionRanges, nullptr);
    // The first call emptied the list, so a range is added again to show that the second call
    // leaves it alone.
    compose::AddSelectionRange(f.line, 0, 1, nullptr, 0);
    // Without a font set the pass gives up before it clears, even though both drag points are now
    // given.
    f.line.firstRun->fontSet = nullptr;
    const Point a{0, 0}, b{500, 500};
    r.anchor = &a;
    r.current = &b;
    EXPECT_EQ(MapLineGeometry(f.line, r, f.surface), nullptr);
    EXPECT_NE(f.line.selectionRanges, nullptr);
}

// The pass measures with the renderer's walk: every piece it tests starts where a text of the same
// line was drawn.
TEST(GeometryPass, PiecesStartWhereTheRendererDrewThem) {
    struct Case {
        const char* name;
        std::u16string source;
        std::vector<RunSpec> runs;
        bool vertical;
    };
    const std::u16string ruby = u"《かん》";
    const Case cases[] = {
        {"plain runs", u"あいうえ\r\n", {{2}, {2}, {2, kLineEnd}}, false},
        {"ruby", u"漢" + ruby + u"字\r\n", {{1}, {Count(ruby), kMarkup}, {1}, {2, kLineEnd}}, true},
        {"vertical plain", u"あいう\r\n", {{3}, {2, kLineEnd}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(c.source, c.runs, c.vertical);
        f.Draw();
        // Start positions along the direction of the text, y in a vertical line and x in a
        // horizontal one, to match the pieces' along.
        std::vector<int32_t> drawn;
        for (const auto& t : f.surface.texts)
            drawn.push_back(c.vertical ? t.y : t.x);
        for (const auto& p : PiecesGdi(f)) {
            if (p.lineEnd) continue;
            // The check goes one way: a piece must match some drawn text, but a drawn text without
            // a piece, as ruby may be, is no failure.
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), p.along), drawn.end()) << "piece at " << p.first;
        }
    }
}

} // namespace
} // namespace geometry
