/*
 * Checks where layout puts a page's text areas, in device pixels. A4 builds a format in
 * centimetres, PageAt a page pointing to it, and Areas reads the areas back in list order, so
 * comparisons cover the reading order as well as the edges. A centimetre is dpi / 2.54 pixels,
 * 37.8 at 96 dpi, and an edge is rounded after its lengths are summed, so widths may differ by a
 * pixel between areas.
 */
#include "pageview/text_area_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "pageview/page_format.h"
#include "pageview/page_frame.h"
#include "settings/scale_context.h"

namespace pageview {
namespace {

struct Rect {
    int32_t left, top, right, bottom;
    bool operator==(const Rect&) const = default;
};

// Lets a failed EXPECT_EQ print the edges in readable form.
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

std::vector<Rect> Areas(const PageFrame& page) {
    std::vector<Rect> out;
    for (const TextArea* a = page.firstArea.get(); a; a = a->next.get())
        out.push_back({a->left, a->top, a->right, a->bottom});
    return out;
}

// The margins leave 19 x 27.7 cm, which two columns share as (19 - 0.5) / 2 = 9.25 cm each. The
// area size is computed last because it depends on the fields above; tests that change a margin
// compute it again.
PageFormat A4(int16_t pattern, int16_t direction = 0) {
    PageFormat f;
    SetPaperSize(f, 21.0, 29.7);
    f.PageMargineLeft = f.PageMargineTop = f.PageMargineRight = f.PageMargineBottom = 1.0;
    f.IntervalX = f.IntervalY = 0.5;
    f.Pattern = pattern;
    f.writingDirection = direction;
    ComputeTextAreaSize(f);
    return f;
}

// The page keeps a pointer to f, so f must outlive it, and later changes to f reach the next
// layout. Vertical writing measures from right; horizontal cases can pass 0.
PageFrame PageAt(PageFormat& f, int32_t left, int32_t top, int32_t right) {
    PageFrame p;
    p.left = left;
    p.top = top;
    p.right = right;
    p.format = &f;
    AddTextArea(p);
    return p;
}

settings::ScaleContext Dpi(double x = 96, double y = 96) {
    settings::ScaleContext s;
    settings::ConstructScaleContext(s);
    settings::SetDeviceDpi(s, x, y);
    return s;
}

// Horizontal columns are measured from the left edge: 10 + 37.8 gives 48, and 9.25 cm more gives
// 397. Vertical ones start at the right edge, 804 - 37.8 = 766, and run left, so their inner edges
// are 417 and 398 instead of 416 and 397.
TEST(TextAreaLayout, TwoColumnsBothDirections) {
    PageFormat h = A4(1, 0);
    PageFrame ph = PageAt(h, 10, 20, 804);
    LayoutPageAreas(ph, Dpi(), kSwapNone);
    EXPECT_EQ(Areas(ph), (std::vector<Rect>{{48, 58, 397, 1105}, {416, 58, 766, 1105}}));
    EXPECT_EQ(ph.currentArea, ph.firstArea.get());
    EXPECT_EQ(ph.lastArea, ph.firstArea->next.get());

    PageFormat v = A4(1, 1);
    PageFrame pv = PageAt(v, 10, 20, 804);
    LayoutPageAreas(pv, Dpi(), kSwapNone);
    EXPECT_EQ(Areas(pv), (std::vector<Rect>{{417, 58, 766, 1105}, {48, 58, 398, 1105}}));
}

// Unequal resolutions reveal a mixed-up axis: 1 cm is 118 pixels across but 236 down. Each row is
// (27.7 - 2 x 0.5) / 3 = 8.9 cm high.
TEST(TextAreaLayout, ThreeRowsUseTheVerticalResolution) {
    PageFormat f = A4(4);
    ASSERT_DOUBLE_EQ(f.textAreaHeight, 8.9);
    PageFrame p = PageAt(f, 0, 0, 0);
    LayoutThreeRows(p, Dpi(300, 600), kSwapNone);
    EXPECT_EQ(Areas(p),
              (std::vector<Rect>{{118, 236, 2362, 2339}, {118, 2457, 2362, 4559}, {118, 4677, 2362, 6780}}));
}

// A swap moves the area without resizing it. The left margin of 2 cm puts the left edge at 76;
// swapped with the right margin of 1 cm it is 38, and the width stays 680.
TEST(TextAreaLayout, SingleAreaMarginSwap) {
    PageFormat f = A4(0);
    f.PageMargineLeft = 2;
    f.PageMargineBottom = 3;
    ComputeTextAreaSize(f);
    struct Case {
        int swap;
        Rect want;
    } cases[] = {{kSwapNone, {76, 38, 756, 1009}},
                 {kSwapLeftRight, {38, 38, 718, 1009}},
                 {kSwapTopBottom, {76, 113, 756, 1085}}};
    for (const Case& c : cases) {
        PageFrame p = PageAt(f, 0, 0, 0);
        LayoutSingleArea(p, Dpi(), c.swap);
        EXPECT_EQ(Areas(p), std::vector<Rect>{c.want}) << "swap " << c.swap;
    }
}

// Margins of 15 + 10 cm exceed the 21 cm width, so the area runs from 0.5 cm (19) to 20.5 cm
// (775). The vertical margins still have room and stay at 1 cm.
TEST(TextAreaLayout, NoRoomUsesHalfCentimetreMargins) {
    PageFormat f = A4(0);
    f.PageMargineLeft = 15;
    f.PageMargineRight = 10;
    ComputeTextAreaSize(f);
    PageFrame p = PageAt(f, 0, 0, 0);
    LayoutSingleArea(p, Dpi(), kSwapNone);
    EXPECT_EQ(Areas(p), (std::vector<Rect>{{19, 38, 775, 1085}}));
}

// Pattern 5 goes down a column before moving to the next; pattern 6 goes across a row first.
// Direction decides which side comes first.
TEST(TextAreaLayout, GridReadingOrders) {
    // Columns counted from the left in horizontal writing, from the right in vertical writing.
    const Rect lt{48, 58, 397, 572}, lb{48, 591, 397, 1105}, rt{416, 58, 766, 572}, rb{416, 591, 766, 1105};
    const Rect vrt{417, 58, 766, 572}, vrb{417, 591, 766, 1105}, vlt{48, 58, 398, 572},
        vlb{48, 591, 398, 1105};
    struct Case {
        int16_t pattern, direction;
        std::vector<Rect> want;
    } cases[] = {
        {5, 0, {lt, lb, rt, rb}},
        {6, 0, {lt, rt, lb, rb}},
        {5, 1, {vrt, vrb, vlt, vlb}},
        {6, 1, {vrt, vlt, vrb, vlb}},
    };
    for (const Case& c : cases) {
        PageFormat f = A4(c.pattern, c.direction);
        PageFrame p = PageAt(f, 10, 20, 804);
        LayoutPageAreas(p, Dpi(), kSwapNone);
        EXPECT_EQ(Areas(p), c.want) << "pattern " << c.pattern << " direction " << c.direction;
        EXPECT_EQ(p.currentArea, p.firstArea.get());
    }
}

// Three columns of 6 cm and two gaps of 0.5 cm fill the 19 cm exactly, so the last column must end
// on the far margin.
TEST(TextAreaLayout, ThreeColumnsEndAtTheOppositeMargin) {
    PageFormat h = A4(2, 0);
    PageFrame ph = PageAt(h, 0, 0, 794);
    LayoutPageAreas(ph, Dpi(), kSwapNone);
    std::vector<Rect> a = Areas(ph);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].left, 38);
    EXPECT_EQ(a[2].right, 756);
    EXPECT_LT(a[0].right, a[1].left);

    PageFormat v = A4(2, 1);
    PageFrame pv = PageAt(v, 0, 0, 794);
    LayoutPageAreas(pv, Dpi(), kSwapNone);
    a = Areas(pv);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].right, 756);
    EXPECT_EQ(a[2].left, 38);
    EXPECT_GT(a[0].left, a[1].right);
}

// Going from two columns to one rewrites the first area and keeps the second in the list. An
// unknown pattern leaves the page's one area at its initial zeros.
TEST(TextAreaLayout, ExtraAreasStayAndUnknownPatternLaysOutNothing) {
    PageFormat f = A4(1);
    PageFrame p = PageAt(f, 0, 0, 0);
    LayoutPageAreas(p, Dpi(), kSwapNone);
    f.Pattern = 0;
    ComputeTextAreaSize(f);
    LayoutPageAreas(p, Dpi(), kSwapNone);
    std::vector<Rect> a = Areas(p);
    ASSERT_EQ(a.size(), 2u);
    // 1 + 9.25 + 0.5 = 10.75 cm, or 406 pixels.
    EXPECT_EQ(a[1].left, 406); // second column of the earlier layout, untouched

    f.Pattern = 7;
    PageFrame q = PageAt(f, 0, 0, 0);
    LayoutPageAreas(q, Dpi(), kSwapNone);
    EXPECT_EQ(Areas(q), (std::vector<Rect>{{0, 0, 0, 0}}));
}

// Lengths are multiplied by the dpi directly: 0.5 x 96 = 48, and the 7 x 9 inch area ends at 48 +
// 672 = 720 and 48 + 864 = 912.
TEST(TextAreaLayout, InchesSkipTheCentimetreDivision) {
    PageFormat f;
    f.PageUnit = 1;
    SetPaperSize(f, 8.0, 10.0);
    f.PageMargineLeft = f.PageMargineTop = f.PageMargineRight = f.PageMargineBottom = 0.5;
    ComputeTextAreaSize(f);
    PageFrame p = PageAt(f, 0, 0, 0);
    LayoutSingleArea(p, Dpi(), kSwapNone);
    EXPECT_EQ(Areas(p), (std::vector<Rect>{{48, 48, 720, 912}}));
}

} // namespace
} // namespace pageview
