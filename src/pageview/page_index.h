// Placement of pages on the view's one scrolling surface and the page index that maps a height to a page.
// Pages fill rows across the page area and rows stack downwards: horizontal writing fills a row from the
// left, vertical writing from the right. Positions are view pixels before scrolling.
#pragma once

#include <cstdint>

#include "platform/base/geometry.h"

namespace pageview {

struct PageView;
struct PageFrame;

// The page area of the view: the client rectangle less the rulers' offset and the reserved insets.
struct PageArea {
    int32_t left, top, right, bottom;
};
PageArea GetPageArea(const PageView& view);

// The gap between neighbouring pages in pixels (horizontal, vertical).
platform::Point GetPageGapPixels(const PageView& view);

// Start a new index with the first page of the chain and place it.
void PlaceFirstPageHorizontal(PageView& view);
void PlaceFirstPageVertical(PageView& view, uint8_t vScrollBarOption);
// Place the current page after its previous page and add its index entry; nothing without a previous page.
void AppendPageHorizontal(PageView& view, uint8_t vScrollBarOption);
void AppendPageVertical(PageView& view, uint8_t vScrollBarOption);
// Places the current page by its format's writing direction (first page or appended).
void PlaceCurrentPage(PageView& view, uint8_t vScrollBarOption);
// True when the index has no room for another page.
bool PageIndexFull(const PageView& view);

// Recompute every page rectangle and the index after a change of resolution (from each format's own
// resolution) or of zoom and font size (keeping the context's resolution).
void RepositionPages(PageView& view);
void RepositionPagesForZoom(PageView& view, uint8_t vScrollBarOption);

// The first page of the last run of pages whose bottom lies above the position's height (or the first
// page); pageNumber gets its 1-based place. Null when no page is indexed.
PageFrame* FindPageAtPosition(const PageView& view, platform::Point position, platform::Point scroll,
                              int32_t& pageNumber);
// Whether the page, scrolled by scroll, shows in the page area.
bool IsPageVisible(const PageView& view, const PageFrame& page, platform::Point scroll);

// Distance the vertical scroll must grow to bring the next row to the top of the page area (0 at the end),
// or shrink to bring the current row's top, else the previous row, there.
int32_t GetNextPageScroll(const PageView& view, platform::Point scroll);
int32_t GetPrevPageScroll(const PageView& view, platform::Point scroll);

} // namespace pageview
