/*
 * Checks the arithmetic behind page numbers, bookmark marks and running heads by calling free
 * functions with fixed rectangles and page values. Number text, placement codes and odd or even
 * sides are tested apart, and no call depends on an earlier one. A placement comes back as a point
 * plus alignment flags, so the expected x and y are the anchor for that alignment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pageview/page_numbers.h"
#include "platform/gfx/gdi.h"

namespace pageview {
namespace {

namespace gfx = platform::gfx;

TEST(PageNumberText, GroupsDigitsAndSkipsCovers) {
    struct Case {
        int32_t m, cover;
        bool total;
        int32_t count;
        std::u16string expected;
    };
    // Covers are taken off both numbers: 3 with 2 covers gives 1, and a count of 1236 gives 1,234.
    // At or below the cover count the text is empty.
    const std::vector<Case> cases = {
        {1000, 0, false, 0, u"1,000"},
        {999, 0, false, 0, u"999"},
        {1, 2, false, 0, u""},
        {2, 2, false, 0, u""},
        {3, 2, false, 0, u"1"},
        {3, 2, true, 1236, u"1 / 1,234"},
        {2000002, 2, false, 0, u"2,000,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m);
        EXPECT_EQ(PageNumberText(c.m, c.cover, c.total, c.count), c.expected);
    }
}

TEST(PlacePageNumber, CodesAndParity) {
    const platform::Rect frame{100, 50, 500, 650};
    const PlacedText centre = PlacePageNumber(0, frame, 31, 19, 9, 1);
    // Half the frame width, 200, less half of 31 rounded down to 15, gives 285.
    EXPECT_EQ(centre.x, 100 + 200 - 15);
    EXPECT_EQ(centre.y, 659);
    EXPECT_EQ(centre.align, gfx::TA_LEFT | gfx::TA_TOP);
    // Code 6 changes sides with parity: 500 + 19 = 519 for odd 3, 100 - 19 = 81 for even 4.
    const PlacedText odd = PlacePageNumber(6, frame, 31, 19, 9, 3);
    EXPECT_EQ(odd.x, 519);
    EXPECT_EQ(odd.y, 41);
    EXPECT_EQ(odd.align, gfx::TA_RIGHT | gfx::TA_BOTTOM);
    const PlacedText even = PlacePageNumber(6, frame, 31, 19, 9, 4);
    EXPECT_EQ(even.x, 81);
    EXPECT_EQ(even.align, gfx::TA_LEFT | gfx::TA_BOTTOM);
    EXPECT_FALSE(PlacePageNumber(9, frame, 31, 19, 9, 1).valid);

    const platform::Rect page{0, 0, 600, 700};
    const PlacedText mark = PlaceBookmarkMark(6, page, 3);
    EXPECT_EQ(mark.x, 600);
    EXPECT_EQ(mark.y, 700);
    EXPECT_EQ(PlaceBookmarkMark(6, page, 4).x, 0);
}

TEST(RunningHeadPlaces, ByPrintModeAndParity) {
    // Standard print mode on A4, vertical writing: heading top left on even m, title top right on odd m.
    EXPECT_EQ(RunningHeadPlaces(0, 0, true, 4).heading, 1);
    EXPECT_EQ(RunningHeadPlaces(0, 0, true, 4).title, 0);
    EXPECT_EQ(RunningHeadPlaces(0, 0, true, 5).heading, 0);
    EXPECT_EQ(RunningHeadPlaces(0, 0, true, 5).title, 2);
    EXPECT_EQ(RunningHeadPlaces(0, 6, false, 5).title, 4);
    EXPECT_EQ(RunningHeadPlaces(2, 0, false, 5).heading, 2);
    EXPECT_EQ(RunningHeadPlaces(7, 0, false, 5).heading, 0);
    const PlacedText head = PlaceRunningHead(2, platform::Rect{100, 50, 500, 650}, 19, 9);
    // The gap of 19 is measured inward here, 500 - 19 = 481, where a page number went outward to
    // 519.
    EXPECT_EQ(head.x, 481);
    EXPECT_EQ(head.y, 41);
    EXPECT_EQ(head.align, gfx::TA_RIGHT | gfx::TA_BOTTOM);
}

} // namespace
} // namespace pageview
