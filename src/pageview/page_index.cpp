/*
 * Lays the view's chain of pages out in rows and answers questions about the result. PlaceFirst
 * sets the first page and starts the index over; AppendPage then derives a page's place from its
 * predecessor's rectangle, so pages must be placed in chain order. Both write to the view's shared
 * scale context and keep layoutExtent, pageIndex and pageCount in step with the rectangles. The
 * row-step functions get a starting page from FindPageAtPosition, walk the chain until one is in
 * view and turn the tops of rows into scroll distances.
 */
#include "pageview/page_index.h"

#include <algorithm>

#include "pageview/page_format.h"
#include "pageview/page_numbers.h"
#include "pageview/page_view.h"
#include "pageview/text_area_layout.h"
#include "settings/scale_context.h"

namespace pageview {

namespace {

// Rectangles are 32-bit; a surface of two million pages can pass that, so sums saturate instead of wrapping.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

struct PageSize {
    int32_t width, height;
};

// Sets the context to the page's format (scale 1.0 and, unless kept, the format's resolution) and
// converts the page's effective paper size.
PageSize PreparePageSize(PageView& view, const PageFrame& page, bool takeFormatDpi) {
    settings::ScaleContext& s = *view.scale;
    s.scaleX = s.scaleY = 1.0;
    const PageFormat& f = *page.format;
    // The resolution goes into the context before the two conversions below, which work from it.
    if (takeFormatDpi) settings::SetConversionDpi(s, f.dpiX, f.dpiY);
    return {LengthToPixelsX(s, f.PageUnit, GetEffectivePageWidth(f)),
            LengthToPixelsY(s, f.PageUnit, GetEffectivePageHeight(f))};
}

// With option 0 a hidden vertical scroll bar still costs its width: a right edge of 1000 and a bar
// of 17 leave 983. A shown bar or a nonzero option leaves 1000.
int32_t AvailableWidth(const PageView& view, uint8_t option) {
    int32_t right = GetPageArea(view).right;
    if (!option && !view.vScrollBarShown) right -= view.vScrollBarWidth;
    return right;
}

// Right edge of the first page of a vertical-writing row: as far right as whole pages fit.
int32_t RowStartRight(const PageView& view, int32_t width, int32_t gapX, int32_t available) {
    int64_t r = static_cast<int64_t>(GetPageArea(view).left) + width;
    // With left 0, width 300, gap 10 and 1000 available, r goes 300, 610, 920 and stops, as 1230
    // would not fit. The second condition ends the loop when a zero or negative step would never
    // advance r. A page wider than the space keeps left + width.
    while (r + gapX + width <= available && width + gapX > 0)
        r += width + gapX;
    return Clamp32(r);
}

// The sums are taken in 64 bits and each edge is clamped on its own, so a page far down the
// surface sticks at the limit.
void SetRect(PageFrame& page, int64_t left, int64_t top, int32_t width, int32_t height) {
    page.left = Clamp32(left);
    page.top = Clamp32(top);
    page.right = Clamp32(left + width);
    page.bottom = Clamp32(top + height);
}

void StartIndex(PageView& view, PageFrame& first) {
    view.pageIndex.clear();
    // Clearing keeps the storage and reserve never shrinks it, so the memory of a long earlier
    // index is given back here.
    view.pageIndex.shrink_to_fit();
    view.pageIndex.reserve(kPageIndexFirstCapacity);
    // The entry takes the page's bottom, so the rectangle must be set before this call.
    view.pageIndex.push_back({first.bottom, &first});
    view.pageCount = 1;
}

void AddIndexEntry(PageView& view, PageFrame& page) {
    if (PageIndexFull(view)) return; // the page keeps its place but is not indexed
    // Once the first capacity is used up, the full maximum is reserved in one step, so later
    // entries cause no further reallocation.
    if (view.pageIndex.size() == kPageIndexFirstCapacity) view.pageIndex.reserve(kPageIndexMaxPages);
    view.pageIndex.push_back({page.bottom, &page});
    view.pageCount = static_cast<int32_t>(view.pageIndex.size());
}

// The page being appended is the view's page pageCount + 1 (its parity is what counts).
int MarginSwapCode(const PageView& view, const PageFormat& f) {
    // With one page indexed this gives 2, an even page whose margins may swap; with two it gives
    // 1. It has to run before AddIndexEntry raises the count.
    return MarginSwapCodeOfPage(f, view.pageCount % 2 + 1);
}

void PlaceFirst(PageView& view, bool vertical, uint8_t option, bool takeFormatDpi) {
    PageFrame* page = view.firstPage;
    if (!page || !page->format) return;
    PageSize size = PreparePageSize(view, *page, takeFormatDpi);
    PageArea area = GetPageArea(view);
    int64_t left = area.left;
    if (vertical) {
        int32_t gapX = GetPageGapPixels(view).x;
        // RowStartRight gives the right edge of the row's first page; taking off the width turns
        // it into the left edge SetRect expects.
        left = static_cast<int64_t>(RowStartRight(view, size.width, gapX, AvailableWidth(view, option))) -
               size.width;
    }
    SetRect(*page, left, area.top, size.width, size.height);
    StartIndex(view, *page);
    // Assigned rather than maximised: the extent starts afresh here and AppendPage only widens it.
    view.layoutExtent = page->right;
    LayoutPageAreas(*page, *view.scale, kSwapNone);
    view.pagesPlaced = 1;
}

// Bottom of the row that ends with q.
int32_t RowBottom(const PageFrame& q) {
    int32_t bottom = q.bottom;
    // Pages belong to one row when their tops are equal. Bottoms of 500 and 620 in a row give 620,
    // so the next row clears the tallest page.
    for (const PageFrame* p = q.prev; p && p->top == q.top; p = p->prev)
        bottom = std::max(bottom, p->bottom);
    return bottom;
}

void AppendPage(PageView& view, bool vertical, uint8_t option) {
    PageFrame* page = view.currentPage;
    if (!page || !page->prev || !page->format) return;
    const PageFrame& q = *page->prev;
    view.scale->scaleX = view.scale->scaleY = 1.0;
    int32_t rowBottom = RowBottom(q);
    PageSize size = PreparePageSize(view, *page, true);
    // Read after PreparePageSize, because the gap is converted with the resolution that call has
    // just set.
    platform::Point gap = GetPageGapPixels(view);
    int32_t available = AvailableWidth(view, option);
    PageArea area = GetPageArea(view);
    int64_t left, top;
    if (!vertical) {
        // With q ending at 620, a gap of 10 and a width of 300, the page would end at 930 and
        // joins a row 1000 wide at left 630. A different writing direction starts a new row even
        // when there is room.
        bool joins = static_cast<int64_t>(q.right) + gap.x + size.width <= available && q.format &&
                     q.format->writingDirection == page->format->writingDirection;
        left = joins ? static_cast<int64_t>(q.right) + gap.x : area.left;
        top = joins ? q.top : static_cast<int64_t>(rowBottom) + gap.y;
    } else {
        // No width test is needed for equal pages: RowStartRight chose the edge so that whole
        // pages reach exactly back to the area's left. Right edges 920, 610 and 300 with width 300
        // put the third page at left 0, and the next one opens a new row. Formats are compared by
        // address, not by content.
        bool joins = q.left > area.left && q.format == page->format;
        int64_t right =
            joins ? static_cast<int64_t>(q.left) - gap.x : RowStartRight(view, size.width, gap.x, available);
        top = joins ? q.top : static_cast<int64_t>(rowBottom) + gap.y;
        left = right - size.width;
    }
    SetRect(*page, left, top, size.width, size.height);
    view.layoutExtent = std::max(view.layoutExtent, page->right);
    LayoutPageAreas(*page, *view.scale, MarginSwapCode(view, *page->format));
    AddIndexEntry(view, *page);
}

// Uses currentPage as the cursor AppendPage reads, and puts the caller's page back at the end.
// Later pages without a format are passed over, keeping their old rectangle and getting no index
// entry; a first page without one leaves everything as it was.
void Reposition(PageView& view, uint8_t option, bool takeFormatDpi) {
    PageFrame* kept = view.currentPage;
    PageFrame* first = view.firstPage;
    if (!first || !first->format) return;
    view.currentPage = first;
    PlaceFirst(view, first->format->writingDirection == 1, option, takeFormatDpi);
    for (PageFrame* p = first->next; p; p = p->next) {
        view.currentPage = p;
        if (p->format) AppendPage(view, p->format->writingDirection == 1, option);
    }
    view.currentPage = kept;
}

} // namespace

PageArea GetPageArea(const PageView& v) {
    return {v.viewRect.left + v.pageAreaOffsetX, v.viewRect.top + v.pageAreaOffsetY,
            v.viewRect.right - v.pageAreaInsetRight, v.viewRect.bottom - v.pageAreaInsetBottom};
}

platform::Point GetPageGapPixels(const PageView& view) {
    const settings::ScaleContext& s = *view.scale;
    // Zero stays 0 and every other stored unit is treated as 1.
    int16_t unit = view.pageGapUnit == 0 ? 0 : 1;
    return {LengthToPixelsX(s, unit, view.pageGapX), LengthToPixelsY(s, unit, view.pageGapY)};
}

void PlaceFirstPageHorizontal(PageView& view) {
    PlaceFirst(view, false, 0, true);
}
void PlaceFirstPageVertical(PageView& view, uint8_t option) {
    PlaceFirst(view, true, option, true);
}
void AppendPageHorizontal(PageView& view, uint8_t option) {
    AppendPage(view, false, option);
}
void AppendPageVertical(PageView& view, uint8_t option) {
    AppendPage(view, true, option);
}

// PlaceFirst works on view.firstPage, so a current page without a predecessor is expected to be
// that page.
void PlaceCurrentPage(PageView& view, uint8_t option) {
    PageFrame* page = view.currentPage;
    if (!page || !page->format) return;
    bool vertical = page->format->writingDirection == 1;
    if (!page->prev) {
        PlaceFirst(view, vertical, option, true);
    } else {
        AppendPage(view, vertical, option);
    }
}

bool PageIndexFull(const PageView& view) {
    return view.pageIndex.size() >= kPageIndexMaxPages;
}

void RepositionPages(PageView& view) {
    Reposition(view, 0, true);
}
void RepositionPagesForZoom(PageView& view, uint8_t option) {
    Reposition(view, option, false);
}

PageFrame* FindPageAtPosition(const PageView& view, platform::Point position, platform::Point scroll,
                              int32_t& pageNumber) {
    const auto& index = view.pageIndex;
    pageNumber = 0;
    if (index.empty()) return nullptr;
    const int64_t y = position.y, s = scroll.y;
    auto bottomAt = [&](int64_t m) { return index[static_cast<size_t>(m)].bottom - s; };
    int64_t low = 0, high = static_cast<int64_t>(index.size()) - 1, m = 0;
    // The halving relies on bottoms that do not fall along the index. It ends with m on one side
    // or the other of the boundary, which the next loop settles.
    while (low <= high) {
        m = (low + high) / 2;
        if (y < bottomAt(m)) {
            high = m - 1;
        } else {
            low = m + 1;
        }
    }
    // Bottoms 500, 500, 1010, 1010 with y 700 and no scroll leave m at 2; this loop steps back to
    // 1 and the next one to 0, the start of that row. The result is thus a place to walk forward
    // from, not necessarily the page under the point.
    while (m > 0 && y <= bottomAt(m))
        --m;
    while (m > 0 && index[static_cast<size_t>(m - 1)].bottom == index[static_cast<size_t>(m)].bottom)
        --m;
    pageNumber = static_cast<int32_t>(m + 1);
    return index[static_cast<size_t>(m)].page;
}

bool IsPageVisible(const PageView& view, const PageFrame& page, platform::Point scroll) {
    PageArea a = GetPageArea(view);
    int64_t top = static_cast<int64_t>(page.top) - scroll.y;
    // The added pixel and the >= below count a page that just touches the area: a scrolled bottom
    // of 99 against an area top of 100 is visible.
    int64_t v1 = std::min<int64_t>(a.bottom, static_cast<int64_t>(page.bottom) - scroll.y + 1);
    int64_t v2 = std::max<int64_t>(a.top, top);
    int64_t h1 = std::min<int64_t>(a.right, static_cast<int64_t>(page.right) - scroll.x + 1);
    int64_t h2 = std::max<int64_t>(a.left, static_cast<int64_t>(page.left) - scroll.x);
    // An overlap that is only the point at the origin would pass the >= tests, so it is ruled out
    // first.
    if (v1 == 0 && v2 == 0 && h1 == 0 && h2 == 0) return false;
    return v1 >= v2 && h1 >= h2;
}

namespace {

// The first page at or after the top of the view that is visible or lies below the page area.
const PageFrame* FirstPageInView(const PageView& view, platform::Point scroll) {
    PageArea a = GetPageArea(view);
    int32_t number = 0;
    const PageFrame* p = FindPageAtPosition(view, {a.left, a.top}, scroll, number);
    for (; p; p = p->next) {
        // A page below the area also ends the walk, so a view that falls in the gap between rows
        // still yields the next row.
        if (IsPageVisible(view, *p, scroll) || static_cast<int64_t>(p->top) - scroll.y >= a.bottom) return p;
    }
    return nullptr;
}

} // namespace

int32_t GetNextPageScroll(const PageView& view, platform::Point scroll) {
    const PageFrame* p = FirstPageInView(view, scroll);
    if (!p) return 0;
    for (const PageFrame* n = p->next; n; n = n->next) {
        // The first page with another top opens the next row. A top of 1020, a scroll of 300 and
        // an area top of 20 give 700, and scrolling to 1000 puts that row at 20.
        if (n->top != p->top) return Clamp32(static_cast<int64_t>(n->top) - scroll.y - GetPageArea(view).top);
    }
    return 0;
}

int32_t GetPrevPageScroll(const PageView& view, platform::Point scroll) {
    const PageFrame* p = FirstPageInView(view, scroll);
    if (!p) return 0;
    int64_t areaTop = GetPageArea(view).top;
    int64_t top = static_cast<int64_t>(p->top) - scroll.y;
    // A row already cut off at the top is brought back first: a page top of 500, a scroll of 700
    // and an area top of 20 give 220, hence a scroll of 480. Only a row at or below the area's top
    // moves on to the previous page.
    if (top < areaTop) return Clamp32(areaTop - top);
    if (p->prev) return Clamp32(areaTop + scroll.y - p->prev->top);
    return 0;
}

} // namespace pageview
