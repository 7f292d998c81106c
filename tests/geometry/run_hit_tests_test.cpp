#include "geometry/run_hit_tests.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace geometry {
namespace {

using platform::Point;
using platform::Rect;

enum Member { GdiH, GdiV, GdiAcross, DWriteH, DWriteV, DWriteAcross };

// Horizontal pieces stand at x 100-130 of a line band 0-20 high; vertical ones at y 100-130 of a column
// 0-20 wide; a piece across a column is the cell x 100-130, y 0-20 of the column x 95-135.
constexpr Rect kPieceH{100, 0, 130, 20}, kLineH{0, 0, 1000, 20};
constexpr Rect kPieceV{0, 100, 20, 130}, kLineV{0, 0, 20, 1000};
constexpr Rect kCell{100, 0, 130, 20}, kColumn{95, 0, 135, 1000};

struct Case {
    const char* name;
    Member member;
    std::vector<float> advances;
    Point anchor, current;
    std::vector<std::pair<int, int>> ranges; // start, length; the piece's first position is 40
    bool continues;
    bool startAtFirst = false;
};

// A point along a piece, in its band.
Point AtH(int x) { return {x, 10}; }
Point AtV(int y) { return {10, y}; }

SelectionRange* RunCase(const Case& c, compose::DisplayLine& line) {
    const int16_t count = static_cast<int16_t>(c.advances.size());
    std::vector<int32_t> whole(c.advances.begin(), c.advances.end());
    const int32_t* wi = whole.empty() ? nullptr : whole.data();
    const float* fl = c.advances.empty() ? nullptr : c.advances.data();
    switch (c.member) {
    case GdiH: return HitTestRunGdiH(line, 100, 40, count, wi, kPieceH, kLineH, c.anchor, c.current);
    case GdiV: return HitTestRunGdiV(line, 100, 40, count, wi, kPieceV, kLineV, c.anchor, c.current);
    case GdiAcross: return HitTestRunGdiAcross(line, 100, 40, count, wi, kCell, kColumn, c.anchor, c.current);
    case DWriteH:
        return HitTestRunDWriteH(line, 100, 40, count, fl, kPieceH, kLineH, c.anchor, c.current, c.startAtFirst);
    case DWriteV:
        return HitTestRunDWriteV(line, 100, 40, count, fl, kPieceV, kLineV, c.anchor, c.current, c.startAtFirst);
    case DWriteAcross:
        return HitTestRunDWriteAcross(line, 100, 40, count, fl, kCell, kColumn, c.anchor, c.current);
    }
    return nullptr;
}

TEST(RunHitTests, EdgeCasesOverTheSixMembers) {
    const std::vector<float> three{10, 10, 10};
    const std::vector<float> marks{10, 0, 0};
    const Case cases[] = {
        {"equal points add nothing", GdiH, three, AtH(115), AtH(115), {}, false},
        {"equal points add nothing", DWriteV, three, AtV(115), AtV(115), {}, false},
        {"equal points add nothing", GdiAcross, three, AtH(115), AtH(115), {}, false},
        // A point on a midpoint: out as the interval's start, in as its end.
        {"midpoint start and end", GdiH, three, AtH(105), AtH(125), {{41, 2}}, true},
        {"midpoint start and end", GdiV, three, AtV(125), AtV(105), {{41, 2}}, true},
        {"midpoint start and end", DWriteH, three, AtH(105), AtH(115), {{41, 1}}, false},
        {"midpoint start and end", DWriteAcross, three, AtH(105), AtH(115), {{41, 1}}, false},
        // An advance of 7: the integer midpoint is 3 past the start, the float one 3.5.
        {"integer advance 7", GdiH, {7, 7}, AtH(103), AtH(200), {{41, 1}}, true},
        {"float advance 7", DWriteH, {7, 7}, AtH(103), AtH(200), {{40, 2}}, true},
        {"integer advance 7 ends on midpoint", GdiV, {7, 7}, AtV(90), AtV(103), {{40, 1}}, false},
        {"float advance 7 misses midpoint", DWriteV, {7, 7}, AtV(90), AtV(103), {}, false},
        // Units of advance 0 after the first character beyond hi join along the line, not across it.
        {"trailing advance 0", GdiH, marks, AtH(95), AtH(108), {{40, 3}}, true},
        {"trailing advance 0", DWriteV, marks, AtV(95), AtV(108), {{40, 3}}, true},
        {"trailing advance 0", GdiAcross, marks, AtH(100), AtH(108), {{40, 1}}, false},
        {"trailing advance 0", DWriteAcross, marks, AtH(100), AtH(108), {{40, 1}}, false},
        // From before the piece to beyond it: the whole piece, and the selection runs on.
        {"whole piece", GdiH, three, {50, -5}, {50, 30}, {{40, 3}}, true},
        {"whole piece", DWriteH, three, {50, -5}, {50, 30}, {{40, 3}}, true},
        {"whole piece", GdiV, three, {40, 50}, {-5, 50}, {{40, 3}}, true},
        {"whole piece", DWriteV, three, {40, 50}, {-5, 50}, {{40, 3}}, true},
        {"whole piece", GdiAcross, three, {140, 10}, {90, 10}, {{40, 3}}, true},
        {"whole piece", DWriteAcross, three, {115, -10}, {115, 40}, {{40, 3}}, true},
        // Backwards in the band: from the point to the piece's end, or from its start to the point.
        {"in band to below", GdiH, three, AtH(112), {0, 40}, {{41, 2}}, true},
        {"in band to above", GdiH, three, AtH(112), {0, -40}, {{40, 1}}, false},
        {"in column to the left", GdiV, three, AtV(112), {-5, 0}, {{41, 2}}, true},
        {"in column to the right", DWriteV, three, AtV(112), {40, 0}, {{40, 1}}, false},
        {"both after the line", GdiH, three, {50, 30}, {60, 40}, {}, false},
        // The band's edges belong to it.
        {"along the band's bottom edge", GdiH, three, {112, 20}, {200, 20}, {{41, 2}}, true},
        {"along the band's bottom edge", DWriteH, three, {112, 20}, {200, 20}, {{41, 2}}, true},
        {"along the band's top edge", GdiH, three, {112, 0}, {200, 0}, {{41, 2}}, true},
        {"both right of the column", GdiAcross, three, {140, 10}, {150, 500}, {}, false},
        // Inside the cell to a later column: to the cell's end corner.
        {"cell to a later column", GdiAcross, three, AtH(112), {50, 10}, {{41, 2}}, true},
        {"cell to an earlier column", DWriteAcross, three, AtH(112), {150, 10}, {{40, 1}}, false},
        // A joined sequence: the drag starts inside it; with the flag it is taken from its first unit.
        {"inside a joined sequence", DWriteH, {10, 0, 0, 0, 10}, AtH(106), AtH(200), {{44, 1}}, true},
        {"inside a joined sequence, flag", DWriteH, {10, 0, 0, 0, 10}, AtH(106), AtH(200), {{40, 5}}, true,
         true},
        {"inside a joined sequence, flag", DWriteV, {10, 0, 0, 0, 10}, AtV(106), AtV(200), {{40, 5}}, true,
         true},
        {"count 0", GdiH, {}, AtH(50), AtH(200), {}, false},
        {"count 0", DWriteAcross, {}, AtH(50), AtH(200), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " member " + std::to_string(c.member));
        compose::DisplayLine line;
        const SelectionRange* result = RunCase(c, line);
        std::vector<std::pair<int, int>> got;
        for (const SelectionRange* r = line.selectionRanges.get(); r; r = r->next.get())
            got.emplace_back(r->start, r->length);
        EXPECT_EQ(got, c.ranges);
        EXPECT_EQ(result != nullptr, c.continues);
        if (result) {
            EXPECT_EQ(result, line.selectionRanges.get());
            EXPECT_EQ(result->head, nullptr);
        }
    }
}

TEST(RunHitTests, NegativeCountAddsNothing) {
    compose::DisplayLine line;
    const int32_t advances[1] = {10};
    EXPECT_EQ(HitTestRunGdiH(line, 100, 0, -1, advances, kPieceH, kLineH, AtH(50), AtH(200)), nullptr);
    EXPECT_EQ(line.selectionRanges, nullptr);
}

// Consecutive pieces of one drag join into one range, as the pass calls them in order.
TEST(RunHitTests, AdjoiningPiecesMergeIntoOneRange) {
    compose::DisplayLine line;
    const int32_t advances[3] = {10, 10, 10};
    const Rect second{130, 0, 160, 20};
    ASSERT_NE(HitTestRunGdiH(line, 100, 0, 3, advances, kPieceH, kLineH, AtH(95), AtH(145)), nullptr);
    EXPECT_EQ(HitTestRunGdiH(line, 130, 3, 3, advances, second, kLineH, AtH(95), AtH(145)), nullptr);
    ASSERT_NE(line.selectionRanges, nullptr);
    EXPECT_EQ(line.selectionRanges->start, 0);
    EXPECT_EQ(line.selectionRanges->length, 5);
    EXPECT_EQ(line.selectionRanges->next, nullptr);
}

} // namespace
} // namespace geometry
