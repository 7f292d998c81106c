// Text-area layouts: where the one to four text areas of a page lie, by the format's column pattern and
// writing direction. Each coordinate converts one sum of lengths, so rounding never accumulates, and the
// last column or row always ends at the opposite margin.
#pragma once

#include <cstdint>

namespace settings {
struct ScaleContext;
}

namespace pageview {

struct PageFrame;
using settings::ScaleContext;

// A length in the given unit (0 centimetres, else inches) as pixels of one axis.
int32_t LengthToPixelsX(const ScaleContext& s, int16_t unit, double length);
int32_t LengthToPixelsY(const ScaleContext& s, int16_t unit, double length);

// Margin-swap codes of an even page.
inline constexpr int kSwapNone = 0;
inline constexpr int kSwapLeftRight = 1;
inline constexpr int kSwapTopBottom = 2;

void LayoutSingleArea(PageFrame& page, const ScaleContext& s, int swap);
void LayoutTwoColumnsHorizontalText(PageFrame& page, const ScaleContext& s, int swap);
void LayoutTwoColumnsVerticalText(PageFrame& page, const ScaleContext& s, int swap);
void LayoutThreeColumnsHorizontalText(PageFrame& page, const ScaleContext& s, int swap);
void LayoutThreeColumnsVerticalText(PageFrame& page, const ScaleContext& s, int swap);
void LayoutTwoRows(PageFrame& page, const ScaleContext& s, int swap);
void LayoutThreeRows(PageFrame& page, const ScaleContext& s, int swap);
void LayoutGridDownFirstHorizontalText(PageFrame& page, const ScaleContext& s, int swap);
void LayoutGridDownFirstVerticalText(PageFrame& page, const ScaleContext& s, int swap);
void LayoutGridAcrossFirstHorizontalText(PageFrame& page, const ScaleContext& s, int swap);
void LayoutGridAcrossFirstVerticalText(PageFrame& page, const ScaleContext& s, int swap);

// Picks the layout by the page format's Pattern and writing direction; a Pattern above 6 lays out nothing.
void LayoutPageAreas(PageFrame& page, const ScaleContext& s, int swap);

} // namespace pageview
