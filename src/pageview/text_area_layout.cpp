/*
 * Places the text areas of a page in pixels from the lengths of its page format. LayoutPageAreas
 * picks a layout by pattern and writing direction; apart from the single area, each layout only
 * describes a grid and leaves the work to LayoutGrid. Areas already in the page's list are reused
 * in order and missing ones are added, so a page can be laid out again. The single layouts read
 * the page format without a test, so a direct caller must make sure that it is set.
 */
#include "pageview/text_area_layout.h"

#include <utility>

#include "pageview/page_format.h"
#include "pageview/page_frame.h"
#include "settings/scale_context.h"

namespace pageview {

int32_t LengthToPixelsX(const ScaleContext& s, int16_t unit, double length) {
    return unit == 0 ? settings::CentimetersToPixelsX(s, length) : settings::InchesToPixelsX(s, length);
}

int32_t LengthToPixelsY(const ScaleContext& s, int16_t unit, double length) {
    return unit == 0 ? settings::CentimetersToPixelsY(s, length) : settings::InchesToPixelsY(s, length);
}

namespace {

// The shape and reading order of a layout, filled by position in the functions below: columns,
// rows, vertical, downFirst.
struct Grid {
    int columns;
    int rows;
    bool vertical;  // columns counted from the page's right edge
    bool downFirst; // reading order walks a column's rows before the next column
};

void LayoutGrid(PageFrame& page, const ScaleContext& s, int swap, Grid g) {
    const PageFormat& f = *page.format;
    const int16_t u = f.PageUnit;
    // The margins are a local copy, so the swap affects this page only and leaves the shared
    // format as it is.
    PageMargins m = EffectiveMargins(f);
    if (swap == kSwapLeftRight) std::swap(m.left, m.right);
    if (swap == kSwapTopBottom) std::swap(m.top, m.bottom);
    const double we = GetEffectivePageWidth(f), he = GetEffectivePageHeight(f);
    const double aw = f.textAreaWidth, ah = f.textAreaHeight, ix = f.IntervalX, iy = f.IntervalY;
    auto px = [&](double v) { return LengthToPixelsX(s, u, v); };
    auto py = [&](double v) { return LengthToPixelsY(s, u, v); };

    if (!page.firstArea) AddTextArea(page);
    page.currentArea = page.firstArea.get();
    const int count = g.columns * g.rows;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (page.currentArea->next) {
                page.currentArea = page.currentArea->next.get();
            } else {
                // The code below reads currentArea, so this relies on AddTextArea making the new
                // area the current one.
                AddTextArea(page);
            }
        }
        TextArea& a = *page.currentArea;
        // k is the column and j the row of area i. In a grid of 2 by 2, area 1 is column 0, row 1
        // when going down first, and column 1, row 0 when going across. With a single row or
        // column both orders give the same places.
        int k = g.downFirst ? i / g.rows : i % g.columns;
        int j = g.downFirst ? i % g.rows : i / g.columns;
        bool lastColumn = k == g.columns - 1;
        bool lastRow = j == g.rows - 1;

        // A lone column takes its width from textAreaWidth rather than from the opposite margin,
        // and the vertical flag plays no part.
        if (g.columns == 1) {
            a.left = page.left + px(m.left);
            a.right = page.left + px(m.left + aw);
        } else if (!g.vertical) {
            // With a left margin of 2, a width of 8 and an interval of 1, column 0 runs from 2 to
            // 10 and column 1 starts at 11. On a page 21 wide with a right margin of 2, that last
            // column ends at 19.
            a.left = page.left + px(m.left + k * aw + k * ix);
            a.right =
                lastColumn ? page.left + px(we - m.right) : page.left + px(m.left + (k + 1) * aw + k * ix);
        } else {
            // Columns are measured leftwards from the page's right edge: with a right margin of 2,
            // a width of 8 and an interval of 1, column 0 lies 2 to 10 from that edge and column 1
            // starts at 11. The last column's left side is measured from the page's left edge
            // instead, to meet that margin.
            a.right = page.right - px(m.right + k * aw + k * ix);
            a.left = lastColumn ? page.left + px(m.left) : page.right - px(m.right + (k + 1) * aw + k * ix);
        }
        if (g.rows == 1) {
            a.top = page.top + py(m.top);
            a.bottom = page.top + py(m.top + ah);
        } else {
            // Rows count downwards in either writing direction: with a top margin of 2, a height
            // of 12 and an interval of 1, row 1 starts at 15.
            a.top = page.top + py(m.top + j * ah + j * iy);
            a.bottom = lastRow ? page.top + py(he - m.bottom) : page.top + py(m.top + (j + 1) * ah + j * iy);
        }
    }
    // The loop leaves the last area current, so the page is set back to its first.
    page.currentArea = page.firstArea.get();
}

} // namespace

// Unlike the grid, this takes the right and bottom sides from the page size less the margins, so
// textAreaWidth and textAreaHeight are not used.
void LayoutSingleArea(PageFrame& page, const ScaleContext& s, int swap) {
    const PageFormat& f = *page.format;
    PageMargins m = EffectiveMargins(f);
    if (swap == kSwapLeftRight) std::swap(m.left, m.right);
    if (swap == kSwapTopBottom) std::swap(m.top, m.bottom);
    if (!page.firstArea) AddTextArea(page);
    TextArea& a = *page.firstArea;
    a.left = page.left + LengthToPixelsX(s, f.PageUnit, m.left);
    a.top = page.top + LengthToPixelsY(s, f.PageUnit, m.top);
    a.right = page.left + LengthToPixelsX(s, f.PageUnit, GetEffectivePageWidth(f) - m.right);
    a.bottom = page.top + LengthToPixelsY(s, f.PageUnit, GetEffectivePageHeight(f) - m.bottom);
    page.currentArea = page.firstArea.get();
}

void LayoutTwoColumnsHorizontalText(PageFrame& p, const ScaleContext& s, int swap) {
    LayoutGrid(p, s, swap, {2, 1, false, true});
}
void LayoutTwoColumnsVerticalText(PageFrame& p, const ScaleContext& s, int swap) {
    LayoutGrid(p, s, swap, {2, 1, true, true});
}
void LayoutThreeColumnsHorizontalText(PageFrame& p, const ScaleContext& s, int swap) {
    LayoutGrid(p, s, swap, {3, 1, false, true});
}
void LayoutThreeColumnsVerticalText(PageFrame& p, const ScaleContext& s, int swap) {
    LayoutGrid(p, s, swap, {3, 1, true, true});
}
// Serves both writing directions, as a single column ignores the vertical flag.
void LayoutTwoRows(PageFrame& p, const ScaleContext& s, int swap) {
    LayoutGrid(p, s, swap, {1, 2, false, true});
}
void LayoutThreeRows(PageFrame& p, const ScaleContext& s, int swap) {
    LayoutGrid(p, s, swap, {1, 3, false, true});
}
void LayoutGridDownFirstHorizontalText(PageFrame& p, const ScaleContext& s, int swap) {
    LayoutGrid(p, s, swap, {2, 2, false, true});
}
// Reading order: top right, bottom right, top left, bottom left.
void LayoutGridDownFirstVerticalText(PageFrame& p, const ScaleContext& s, int swap) {
    LayoutGrid(p, s, swap, {2, 2, true, true});
}
void LayoutGridAcrossFirstHorizontalText(PageFrame& p, const ScaleContext& s, int swap) {
    LayoutGrid(p, s, swap, {2, 2, false, false});
}
// Reading order: top right, top left, bottom right, bottom left.
void LayoutGridAcrossFirstVerticalText(PageFrame& p, const ScaleContext& s, int swap) {
    LayoutGrid(p, s, swap, {2, 2, true, false});
}

void LayoutPageAreas(PageFrame& page, const ScaleContext& s, int swap) {
    using Layout = void (*)(PageFrame&, const ScaleContext&, int);
    // The position in the table is the Pattern value, so both tables must keep the same order, and
    // their length must match the range test below.
    static constexpr Layout kHorizontal[7] = {LayoutSingleArea,
                                              LayoutTwoColumnsHorizontalText,
                                              LayoutThreeColumnsHorizontalText,
                                              LayoutTwoRows,
                                              LayoutThreeRows,
                                              LayoutGridDownFirstHorizontalText,
                                              LayoutGridAcrossFirstHorizontalText};
    static constexpr Layout kVertical[7] = {
        LayoutSingleArea, LayoutTwoColumnsVerticalText,    LayoutThreeColumnsVerticalText,   LayoutTwoRows,
        LayoutThreeRows,  LayoutGridDownFirstVerticalText, LayoutGridAcrossFirstVerticalText};
    // Without a format, or with a Pattern outside 0 to 6, the page's areas stay as they were.
    if (!page.format) return;
    int16_t pattern = page.format->Pattern;
    if (pattern < 0 || pattern > 6) return;
    (page.format->writingDirection == 1 ? kVertical : kHorizontal)[pattern](page, s, swap);
}

} // namespace pageview
