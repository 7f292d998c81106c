// Text-area layouts: where the one to four text areas of a page lie, by the format's column pattern and
// writing direction. Each coordinate converts one sum of lengths, so rounding never accumulates, and the
// last column or row always ends at the opposite margin.
#pragma once

#include <cstdint>

namespace pageview {

struct PageFrame;

// The resolution part of the window's unit context that page geometry reads.
struct PixelScale {
    double dpiX = 96.0, dpiY = 96.0;
    double scaleX = 1.0, scaleY = 1.0;
    double cmPerInch = 2.54;
};

// Rounds half away from zero (2.5 -> 3, -2.5 -> -3), never by the processor's rounding mode.
int32_t RoundHalfAway(double v);
// A length in the given unit (0 centimetres, else inches) as pixels of one axis.
int32_t LengthToPixelsX(const PixelScale& s, int16_t unit, double length);
int32_t LengthToPixelsY(const PixelScale& s, int16_t unit, double length);

// Margin-swap codes of an even page.
inline constexpr int kSwapNone = 0;
inline constexpr int kSwapLeftRight = 1;
inline constexpr int kSwapTopBottom = 2;

void LayoutSingleArea(PageFrame& page, const PixelScale& s, int swap);
void LayoutTwoColumnsHorizontalText(PageFrame& page, const PixelScale& s, int swap);
void LayoutTwoColumnsVerticalText(PageFrame& page, const PixelScale& s, int swap);
void LayoutThreeColumnsHorizontalText(PageFrame& page, const PixelScale& s, int swap);
void LayoutThreeColumnsVerticalText(PageFrame& page, const PixelScale& s, int swap);
void LayoutTwoRows(PageFrame& page, const PixelScale& s, int swap);
void LayoutThreeRows(PageFrame& page, const PixelScale& s, int swap);
void LayoutGridDownFirstHorizontalText(PageFrame& page, const PixelScale& s, int swap);
void LayoutGridDownFirstVerticalText(PageFrame& page, const PixelScale& s, int swap);
void LayoutGridAcrossFirstHorizontalText(PageFrame& page, const PixelScale& s, int swap);
void LayoutGridAcrossFirstVerticalText(PageFrame& page, const PixelScale& s, int swap);

// Picks the layout by the page format's Pattern and writing direction; a Pattern above 6 lays out nothing.
void LayoutPageAreas(PageFrame& page, const PixelScale& s, int swap);

} // namespace pageview
