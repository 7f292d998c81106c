// Fitting the main font to the column: the size at which NumOfDigits characters of the width of "あ"
// fill a line and NumOfLines lines fill the extent across them. The set's metrics must have been taken
// (MeasureGdiGlyphWidths). A digit or line count of 0 or less counts as its default (33, 16), and a
// search gives up after 1,000 steps with the size it reached.
#pragma once

#include <cstdint>

#include "fonts/font_set.h"

namespace settings {
struct ScaleContext;
}

namespace fonts {

inline constexpr int16_t kDefaultNumOfDigits = 33;
inline constexpr int16_t kDefaultNumOfLines = 16;
inline constexpr int kMaxFitSteps = 1000;

// The GDI height (negative device pixels) to build with; the current height when the set already fits.
// unit: the page unit of the extent (0 centimetres, 1 inches).
int32_t FitGdiFontToColumn(FontSet& set, platform::gfx::HDC dc, const settings::ScaleContext& sc,
                           int16_t unit, int32_t lineLength, double extent, int16_t numOfDigits,
                           int16_t numOfLines);
// The point size to build with; FontSizeMain when it already fits, -1.0 when a layout cannot be made.
double FitDWriteFontToColumn(FontSet& set, const settings::ScaleContext& sc, int16_t unit, float lineLength,
                             double extent, int16_t numOfDigits, int16_t numOfLines, float pixelsPerDip);

} // namespace fonts
