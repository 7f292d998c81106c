/*
 * Pins the exact points of the tab and return marks for a given position and size, so a changed
 * offset or segment order shows.
 */
#include <gtest/gtest.h>

#include "render/line_marks.h"

namespace render {
namespace {

TEST(LineMarks, TabArrowHorizontal) {
    const auto s = TabMarkSegments(false, 100, 50, 20, 18);
    EXPECT_EQ(s[0], (Segment{{103, 46}, {112, 46}}));
    EXPECT_EQ(s[1], (Segment{{112, 46}, {106, 44}}));
    EXPECT_EQ(s[2], (Segment{{112, 46}, {106, 48}}));
}

// Horizontally the stroke runs down, then left; vertically it runs left, then up.
TEST(LineMarks, ReturnArrowBothDirections) {
    const auto h = ReturnMarkSegments(false, 0, 0, 20, 18);
    EXPECT_EQ(h[0], (Segment{{12, -10}, {12, -4}}));
    EXPECT_EQ(h[1], (Segment{{12, -4}, {3, -4}}));
    const auto v = ReturnMarkSegments(true, 0, 0, 20, 18);
    EXPECT_EQ(v[0], (Segment{{10, 12}, {5, 12}}));
    EXPECT_EQ(v[1], (Segment{{5, 12}, {5, 3}}));
    EXPECT_EQ(v[3], (Segment{{5, 3}, {8, 6}}));
}

} // namespace
} // namespace render
