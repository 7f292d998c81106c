// The texts around a page's text areas: the page number (with the total when asked), where it and the
// bookmark mark stand, and which running head and title a page shows.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/geometry.h"

namespace pageview {

// Digits of n grouped by three with commas: 1234 -> "1,234".
std::u16string GroupedDigits(int64_t n);

// The number shown on the page at 1-based place m; empty for cover pages (m - coverPages < 1).
// withTotal appends " / " and the count of numbered pages.
std::u16string PageNumberText(int32_t m, int32_t coverPages, bool withTotal, int32_t pageCount);

// A point and the GDI text alignment it is drawn with.
struct PlacedText {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t align = 0; // TA_LEFT / TA_RIGHT with TA_TOP / TA_BOTTOM
    bool valid = false;
};

// frame: the text-area frame; width: the text's extent; h, v: the outward shifts in pixels.
PlacedText PlacePageNumber(int16_t code, const platform::Rect& frame, int32_t width, int32_t h, int32_t v,
                           int32_t m);
// The bookmark mark stands at a corner of the page rectangle, on the edge opposite the number.
PlacedText PlaceBookmarkMark(int16_t code, const platform::Rect& page, int32_t m);

// Running heads: place 1 left above, 2 right above, 3 left below, 4 right below; x, y the inward and
// outward shifts in pixels.
PlacedText PlaceRunningHead(int place, const platform::Rect& frame, int32_t x, int32_t y);

struct HeadPlaces {
    int heading = 0; // 0 none, 1 left, 2 right (above)
    int title = 0;   // 0 none, 1-4 as PlaceRunningHead
};
// Which places a page's heading and title take, from the print mode, paper, writing and parity of m.
HeadPlaces RunningHeadPlaces(int16_t printMode, int16_t pageSizeSel, bool vertical, int32_t m);

} // namespace pageview
