/*
 * Tests the functions that work out emphasis marks and line shapes directly, without a surface.
 * Marks go into a buffer supplied by the caller, while wavy lines, side lines and boxes come back
 * as points or segments in pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/decorations.h"

namespace render {
namespace {

TEST(EmphasisGlyphForKind, MarksAndCombiningMarks) {
    const std::u16string text = u"かか\u3099み";
    std::u16string marks(4, u'?');
    // The combining mark at index 2 gets a space, so the output stays as long as the text.
    ASSERT_TRUE(EmphasisGlyphForKind(text.data(), marks.data(), 0, 4));
    EXPECT_EQ(marks, u"﹅﹅ ﹅");
    ASSERT_TRUE(EmphasisGlyphForKind(text.data(), marks.data(), 12, 4));
    EXPECT_EQ(marks[0], u'○');
    ASSERT_TRUE(EmphasisGlyphForKind(text.data(), marks.data(), 17, 4)); // the last kind
    EXPECT_EQ(marks, u"×× ×");
    // Kinds run from 0 to 17. Outside that range the function returns false before writing, which
    // the question marks prove.
    std::u16string untouched(4, u'?');
    EXPECT_FALSE(EmphasisGlyphForKind(text.data(), untouched.data(), 18, 4));
    EXPECT_FALSE(EmphasisGlyphForKind(text.data(), untouched.data(), -1, 4));
    EXPECT_EQ(untouched, u"????");
}

TEST(WavyLinePoints, SwingAndPeriodFollowZoom) {
    struct Case {
        double zoom;
        int swing, period;
    };
    for (const Case c : {Case{1, 2, 9}, Case{2, 4, 18}}) {
        SCOPED_TRACE(c.zoom);
        // A length of 100 gives 101 points, as both ends count.
        const auto points = WavyLinePoints(1.0, c.zoom, 0, 0, 100, 0);
        ASSERT_EQ(points.size(), 101u);
        EXPECT_EQ(points.back().x, 100);
        int lo = 0, hi = 0;
        for (const auto& p : points) {
            lo = std::min(lo, p.y);
            hi = std::max(hi, p.y);
        }
        // Truncated swings stay within the amplitude and come within a pixel of it.
        EXPECT_LE(hi, c.swing);
        EXPECT_GE(lo, -c.swing);
        // Truncation towards zero can cost the peak up to a pixel: at zoom 1 a height just under 2
        // becomes 1.
        EXPECT_GE(std::max(hi, -lo), c.swing - 1);
        EXPECT_EQ(points[0].y, points[c.period].y);
    }
}

TEST(WavyLinePoints, DegenerateInputsEnd) {
    EXPECT_TRUE(WavyLinePoints(0, 1, 0, 0, 50, 0).empty());
    EXPECT_TRUE(WavyLinePoints(1, -1, 0, 0, 50, 0).empty());
    // The end lies before the start, 50 back to 0, so there is nothing to step along. The line
    // after it runs down y instead, from 0 to 30.
    EXPECT_TRUE(WavyLinePoints(1, 1, 50, 0, 0, 0).empty());
    EXPECT_EQ(WavyLinePoints(1, 1, 0, 0, 0, 30).size(), 31u);
}

TEST(SideLineGeometry, DoubleAndStrikeThrough) {
    const platform::Rect band{0, 10, 200, 40};
    const SideLine twice = SideLineGeometry(false, 1.0, 1.0, 1, band, 5, 50, 0);
    ASSERT_EQ(twice.straight.size(), 2u);
    EXPECT_EQ(twice.straight[0], (Segment{{5, 40}, {55, 40}}));
    EXPECT_EQ(twice.straight[1], (Segment{{5, 42}, {55, 42}}));
    const SideLine strike = SideLineGeometry(false, 1.0, 1.0, 10, band, 5, 50, 7);
    // Halfway between the band's edges: (10 + 40) / 2 = 25.
    EXPECT_EQ(strike.straight[0], (Segment{{5, 25}, {55, 25}})) << "the adjust does not move it";
    const SideLine wave = SideLineGeometry(true, 1.0, 1.0, 4, band, 0, 20, 0);
    // Code 4 fills only the wavy points, so a caller has to look at both lists.
    EXPECT_TRUE(wave.straight.empty());
    EXPECT_EQ(wave.wavy.size(), 21u);
    const auto box = BoxSegments(false, band, 5, 50, 0);
    EXPECT_EQ(box[0], (Segment{{5, 40}, {55, 40}}));
    // The upper side lies four pixels above the band: 10 - 4 = 6.
    EXPECT_EQ(box[1], (Segment{{5, 6}, {55, 6}}));
}

} // namespace
} // namespace render
