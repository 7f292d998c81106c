// Size arithmetic of a font set: the GDI height of a point size, the rated variants and the ten larger
// and ten smaller size steps of the annotations for N steps larger or smaller text (step i = N - 1).
// Products are formed in double precision; DirectWrite sizes are kept as f32.
#pragma once

#include <cstdint>

namespace settings {
struct ScaleContext;
}

namespace fonts {

inline constexpr int kSizeSteps = 10;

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

} // namespace fonts
