// Size steps of a font set for the annotations that set text N steps larger or smaller (step i = N - 1):
// the size arithmetic and the builders of one step of one family. Steps are made the first time a line
// needs them and live until the next full build, which makes again every step that existed.
// Products are formed in double precision; DirectWrite sizes are kept as f32.
#pragma once

#include <cstdint>

#include "fonts/font_set.h"

namespace settings {
struct ScaleContext;
}

namespace fonts {

inline constexpr int kSizeSteps = kFontStepCount;

// Minus points x dpi / 72, rounded half away from zero: 10.5 pt at 96 dpi gives -14, at 120 dpi -18.
int32_t GdiHeightForPoints(double points, double dpiY);
// H x rate / 100 truncated toward zero (MainRate3 of -14 at 60 % is -8).
int32_t RatedGdiHeight(int32_t height, double rate);
// H x (1 + 0.1 (i + 1)) truncated toward zero.
int32_t LargerStepHeight(int32_t height, int step);
// H x (1 - 0.1 (i + 1)) truncated; when that is 0, H x 0.05 truncated; when that is 0 too, -1.
int32_t SmallerStepHeight(int32_t height, int step);

// The DirectWrite base size S in DIPs: points x 96 x conversion dpi / 72 / device dpi (both vertical).
float DWriteBaseSize(double points, const settings::ScaleContext& sc);
// S x rate / 100 as f32.
float RatedDWriteSize(float size, double rate);
// S x (1 + 0.1 (i + 1)) as f32.
float LargerStepSize(float size, int step);
// S x max(0.05, 1 - 0.1 (i + 1)) as f32.
float SmallerStepSize(float size, int step);

// GDI builders: the step font of one family from the set's logFont (whose height is H). A slot that
// holds a font already has it deleted first. The upright builders read the new font's metrics through
// the device context into their height table.
void BuildGdiMainStepFont(FontSet& set, FontStepFamily family, int16_t step); // LargerMain, SmallerMain
void BuildGdiLargerExtraFont(FontSet& set, int16_t step);
void BuildGdiSmallerExtraFont(FontSet& set, int16_t step);
void BuildGdiLargerAltFont(FontSet& set, int16_t step);
void BuildGdiSmallerAltFont(FontSet& set, int16_t step);
void BuildGdiLargerExtraBoldFont(FontSet& set, int16_t step);
void BuildGdiSmallerExtraBoldFont(FontSet& set, int16_t step);
void BuildGdiLargerHorizontalFont(FontSet& set, platform::gfx::HDC dc, int16_t step);
void BuildGdiSmallerHorizontalFont(FontSet& set, platform::gfx::HDC dc, int16_t step);
void BuildGdiLargerHorizontalBoldFont(FontSet& set, platform::gfx::HDC dc, int16_t step);
void BuildGdiSmallerHorizontalBoldFont(FontSet& set, platform::gfx::HDC dc, int16_t step);
// The GDI builder of any family (the main families included).
void BuildGdiStepFont(FontSet& set, FontStepFamily family, platform::gfx::HDC dc, int16_t step);

// DirectWrite builders: the step triple of one family, replacing (and releasing) what the step held.
// The upright builders make horizontal formats, also in a vertical set, and store the layout's height in
// device pixels into their table.
HRESULT BuildDWriteLargerMainFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc);
HRESULT BuildDWriteSmallerMainFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc);
HRESULT BuildDWriteLargerAltFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc);
HRESULT BuildDWriteSmallerAltFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc);
HRESULT BuildDWriteLargerExtraFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc);
HRESULT BuildDWriteSmallerExtraFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc);
HRESULT BuildDWriteLargerExtraBoldFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc);
HRESULT BuildDWriteSmallerExtraBoldFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc);
HRESULT BuildDWriteLargerHorizontalFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc,
                                          float pixelsPerDip);
HRESULT BuildDWriteSmallerHorizontalFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc,
                                           float pixelsPerDip);
HRESULT BuildDWriteLargerHorizontalBoldFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc,
                                              float pixelsPerDip);
HRESULT BuildDWriteSmallerHorizontalBoldFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc,
                                               float pixelsPerDip);
// The DirectWrite builder of any family.
HRESULT BuildDWriteStepFormat(FontSet& set, FontStepFamily family, int16_t step,
                              const settings::ScaleContext& sc, float pixelsPerDip);

} // namespace fonts
