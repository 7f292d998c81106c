// The texts around a page's text areas: the page number (with the total when asked), where it and the
// bookmark mark stand, and which running head and title a page shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/geometry.h"
#include "platform/gfx/gdi.h"

namespace settings {
struct ScaleContext;
struct WindowSettings;
} // namespace settings

namespace pageview {

struct PageView;
struct PageFrame;
struct PageFormat;

// Digits of n grouped by three with commas: 1234 -> "1,234".
std::u16string GroupedDigits(int64_t n);

// The number shown on the page at 1-based place m; empty for cover pages (m - coverPages < 1).
// withTotal appends " / " and the count of numbered pages.
std::u16string PageNumberText(int32_t m, int32_t coverPages, bool withTotal, int32_t pageCount);

// A point and the GDI text alignment it is drawn with: whole pixels for GDI, fractional for Direct2D.
template <class N> struct Placed {
    N x = 0;
    N y = 0;
    uint32_t align = 0; // TA_LEFT / TA_RIGHT with TA_TOP / TA_BOTTOM
    bool valid = false;
};
using PlacedText = Placed<int32_t>;
using PlacedTextF = Placed<float>;

// frame: the text-area frame; width: the text's extent; h, v: the outward shifts in pixels. The centring
// halves are truncated for GDI and exact for Direct2D.
PlacedText PlacePageNumber(int16_t code, const platform::Rect& frame, int32_t width, int32_t h, int32_t v,
                           int32_t m);
PlacedTextF PlacePageNumber(int16_t code, const platform::Rect& frame, float width, int32_t h, int32_t v,
                            int32_t m);
// The bookmark mark stands at a corner of the page rectangle, on the edge opposite the number.
PlacedText PlaceBookmarkMark(int16_t code, const platform::Rect& page, int32_t m);

// Running heads: place 1 left above, 2 right above, 3 left below, 4 right below; x, y the inward and
// outward shifts in pixels (rounded for GDI, not for Direct2D).
PlacedText PlaceRunningHead(int place, const platform::Rect& frame, int32_t x, int32_t y);
PlacedTextF PlaceRunningHead(int place, const platform::Rect& frame, float x, float y);

struct HeadPlaces {
    int heading = 0; // 0 none, 1 left, 2 right (above)
    int title = 0;   // 0 none, 1-4 as PlaceRunningHead
};
// Which places a page's heading and title take, from the print mode, paper, writing and parity of m.
HeadPlaces RunningHeadPlaces(int16_t printMode, int16_t pageSizeSel, bool vertical, int32_t m);

// ---- Drawing with GDI ----

// Draws one text with a font, colour and alignment, then puts font and alignment back.
void DrawPlacedText(platform::gfx::HDC dc, platform::gfx::HFONT font, platform::gfx::COLORREF colour,
                    const PlacedText& at, const std::u16string& text);

// The margin-swap code of the page at 1-based place m (kSwapNone, kSwapLeftRight, kSwapTopBottom).
int MarginSwapCodeOfPage(const PageFormat& format, int32_t m);

// The page's four margins in pixels (left, top, right, bottom in the Rect's fields), with the no-room
// margins and the even-page swap applied.
platform::Rect PageMarginPixels(const PageFormat& format, const settings::ScaleContext& scale, int32_t m);

// The text-area frame of a page: the page rectangle less the margins.
platform::Rect TextAreaFrame(const platform::Rect& page, const platform::Rect& margins);

// Logical font of page numbers and running heads: em height size x resolution / 72 pixels, horizontal.
platform::LogFontW PageTextLogFont(std::u16string_view face, double points,
                                   const settings::ScaleContext& scale, int32_t weight, uint8_t quality);

// Replace the view's page-number font and running-head font (quality: the settings' choice 0 to 5).
void CreatePageNumberFont(PageView& view, std::u16string_view face, double points);
void CreateRunningHeadFont(PageView& view, std::u16string_view face, double points, int16_t quality,
                           uint8_t bold);

// Draws the number of the page at place m; nothing for a cover page or an unknown position code.
// page: the page rectangle as drawn; margins: PageMarginPixels.
void DrawPageNumberGdi(PageView& view, platform::gfx::HDC dc, int16_t code, double adjustX, double adjustY,
                       const platform::Rect& page, const platform::Rect& margins, int32_t m,
                       const settings::WindowSettings& snapshot);

// Whether a bookmark names the page at place m.
bool PageHasBookmark(const PageView& view, int32_t m);
// Draws the bookmark mark in red at the page's corner.
void DrawBookmarkMarkGdi(PageView& view, platform::gfx::HDC dc, int16_t code, const platform::Rect& page,
                         int32_t m);

// Draws the page's running head and title (in the scrapbook window the scrap title) with the
// running-head font; x, y: the inward and outward shifts in pixels.
void DrawRunningHeadsGdi(PageView& view, platform::gfx::HDC dc, const PageFrame& page,
                         const platform::Rect& frame, int32_t m, int32_t x, int32_t y,
                         const settings::WindowSettings& snapshot, bool scrapbook);

} // namespace pageview
