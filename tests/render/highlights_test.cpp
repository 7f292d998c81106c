/*
 * Checks the geometry of highlighted ranges, first as bare rectangle arithmetic and then through
 * whole painted lines. The first tests call the range functions directly with a run, its advances
 * and a band, in both directions and with whole or float coordinates. The later ones build a line
 * in a fixture, hang selection or link ranges on it, paint it, and read back the fills, text
 * pieces and colours the recording surface collected. Ranges count characters of the line, so one
 * range may cover parts of several runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "render/highlights.h"
#include "support/line_fixture.h"

namespace render {
namespace {

using testing::LineFixture;

// The run begins at 100 along the line and holds characters 10 to 13, so its character edges are
// 100, 110, 130, 160 and 200. A range of 11 with length 2 covers characters 11 and 12, which gives
// 110 to 160. A range wholly outside collapses to an empty rectangle at the nearer end of the run.
TEST(RangeRect, ClippedToTheRun) {
    struct Case {
        const char* name;
        int start, length;
        int from, to; // along the line
    };
    const int32_t advances[] = {10, 20, 30, 40};
    const platform::Rect band{0, 5, 999, 25};
    const std::vector<Case> cases = {
        {"inside", 11, 2, 110, 160},
        {"starts before the run", 8, 4, 100, 130},
        {"ends after the run", 12, 10, 130, 200},
        {"covers the run", 0, 99, 100, 200},
        {"after the run", 20, 3, 200, 200},
        {"before the run", 2, 3, 100, 100},
        {"empty", 11, 0, 110, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::Rect h = RangeRectGdiH(100, 10, 4, c.start, c.length, band, advances);
        EXPECT_EQ(h.left, c.from);
        EXPECT_EQ(h.right, c.to);
        EXPECT_EQ(h.top, 5);
        EXPECT_EQ(h.bottom, 25);
        // The vertical form swaps the axes: the range now sets top and bottom, and the band gives
        // left and right, 0 and 999.
        const platform::Rect v = RangeRectGdiV(100, 10, 4, c.start, c.length, band, advances);
        EXPECT_EQ(v.top, c.from);
        EXPECT_EQ(v.bottom, c.to);
        EXPECT_EQ(v.left, 0);
        EXPECT_EQ(v.right, 999);
    }
}

// The edges are summed as floats and cut to whole pixels only for the rectangle, while the return
// value keeps the fraction. Rounding each advance first would drift: 10 + 20 + 30 from 100 ends at
// 160, not at 161.
TEST(RangeRectD2D, FloatSumsWithTruncatedEdges) {
    struct Case {
        const char* name;
        int start, length;
        int from, to;
        float end;
    };
    const float advances[] = {10.4f, 20.4f, 30.4f};
    const platform::Rect band{0, 5, 999, 25};
    // The run starts at 100.5: 110.9, 131.3, 161.7.
    const std::vector<Case> cases = {
        {"second character", 11, 1, 110, 131, 131.3f},
        {"clipped at both ends", 8, 99, 100, 161, 161.7f},
        {"empty", 12, 0, 131, 131, 131.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Rect h{}, v{};
        EXPECT_NEAR(RangeRectD2DH(100.5f, 10, 3, c.start, c.length, band, advances, h), c.end, 1e-3);
        EXPECT_EQ(h.left, c.from);
        EXPECT_EQ(h.right, c.to);
        EXPECT_EQ(h.top, 5);
        EXPECT_NEAR(RangeRectD2DV(100.5f, 10, 3, c.start, c.length, band, advances, v), c.end, 1e-3);
        EXPECT_EQ(v.top, c.from);
        EXPECT_EQ(v.bottom, c.to);
        EXPECT_EQ(v.right, 999);
    }
}

// Puts a new range into the link, which owns it and frees whatever it held before. The returned
// pointer is not owning; its next member is the link to pass for the following range, and it is
// valid as long as the chain is.
compose::SelectionRange* Add(std::unique_ptr<compose::SelectionRange>& link, int start, int length) {
    link = std::make_unique<compose::SelectionRange>();
    link->start = static_cast<int16_t>(start);
    link->length = static_cast<int16_t>(length);
    return link.get();
}

// Runs of 2 and 3 characters, 16 pixels each; the band runs from 0 to 19 down the line.
TEST(DrawDisplayLine, SelectionsAreFilledBehindEachRun) {
    LineFixture f(u"あいうえお", {{2}, {3}});
    f.settings.NormalColor.Select = {1, 2, 3};
    f.settings.NormalColor.SelectHighlight = {9, 9, 9};
    compose::SelectionRange* a = Add(f.line.selectionRanges, 1, 2); // across the two runs
    compose::SelectionRange* b = Add(a->next, 3, 1);
    compose::SelectionRange* c = Add(b->next, 4, 1);
    c->head = a; // a further range of the selection that a heads
    f.request.currentRange = a;
    f.Draw();
    struct Expected {
        int left, right;
        bool current;
    };
    // Range a covers characters 1 and 2, which lie in different runs, so it gives two fills, 16 to
    // 32 and 32 to 48. Range c takes the current colour through its head, while b, which has no
    // head, keeps the plain one.
    const std::vector<Expected> expected = {{16, 32, true}, {32, 48, true}, {48, 64, false}, {64, 80, true}};
    // The count is asserted before the loop, which indexes the fills by the expected entries.
    ASSERT_EQ(f.surface.fills.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.surface.fills[i].rect.left, expected[i].left);
        EXPECT_EQ(f.surface.fills[i].rect.right, expected[i].right);
        EXPECT_EQ(f.surface.fills[i].rect.top, 0);
        EXPECT_EQ(f.surface.fills[i].rect.bottom, 19);
        EXPECT_EQ(f.surface.fills[i].colour,
                  expected[i].current ? platform::gfx::RGB(9, 9, 9) : platform::gfx::RGB(1, 2, 3));
        EXPECT_FALSE(f.surface.fills[i].blend);
    }
}

TEST(DrawDisplayLine, TabHighlightIsOneAverageCharacterWide) {
    LineFixture f(u"\t字", {{1, 0x10}, {1}});
    // The tab advances the line by 50, but its highlight is only 10 wide, so the two fills do not
    // touch: 0.1 inch at 96 dpi is 9.6, and the next fill starts at 50.
    f.line.firstRun->space = 50;
    Add(f.line.selectionRanges, 0, 2);
    f.Draw();
    ASSERT_EQ(f.surface.fills.size(), 2u);
    EXPECT_EQ(f.surface.fills[0].rect.right - f.surface.fills[0].rect.left, 10) << "0.1 inch at 96 dpi";
    EXPECT_EQ(f.surface.fills[1].rect.left, 50) << "the text after the tab's own advance";
}

} // namespace
} // namespace render

namespace render {
namespace {

TEST(DrawDisplayLine, LinkPiecesAreColouredAndRecorded) {
    testing::LineFixture f(u"前リンク後次", {{5}, {1}});
    f.settings.NormalColor.Hyperlink = {0, 0, 255};
    f.request.origin = {0, 100};
    f.request.clip = {0, -100, 600, 400};
    auto& link = f.line.markRanges;
    link = std::make_unique<compose::MarkRange>();
    link->kind = compose::kMarkLink | 0x10; // hovered
    link->start = 1;
    link->length = 3;
    f.line.position = 0;
    f.Draw();
    // The link covers characters 1 to 3 of the first run, which is therefore drawn in three
    // pieces, split at 16 and 64. The last character is a piece of its own because it belongs to
    // the second run.
    ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"前", u"リンク", u"後", u"次"}));
    EXPECT_EQ(f.surface.textColours[1], platform::gfx::RGB(0, 0, 255));
    // The text after the link must return to the colour used before it.
    EXPECT_EQ(f.surface.textColours[2], f.surface.textColours[0]);
    EXPECT_EQ(f.surface.texts[1].x, 16);
    EXPECT_EQ(f.surface.texts[2].x, 64);
    // Recorded in page coordinates: the band plus the origin.
    EXPECT_EQ(link->firstRect.left, 16);
    EXPECT_EQ(link->firstRect.right, 64);
    EXPECT_EQ(link->firstRect.top, 0);
    EXPECT_EQ(link->firstRect.bottom, 19);
    EXPECT_EQ(link->rects, nullptr);
    EXPECT_EQ(f.surface.segmentCalls.size(), 1u) << "underlined while hovered";
    f.Draw();
    EXPECT_EQ(link->firstRect.left, 16) << "a second paint records the same rectangle afresh";
    EXPECT_EQ(link->rects, nullptr);
}

} // namespace
} // namespace render
