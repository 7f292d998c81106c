// The GDI line renderer: the line walk (line_walk_class.h and its parts) over integer device pixels with
// conversions rounded half away from zero, drawing on a device context or any LineSurface.
#pragma once

#include <cstdint>

#include "render/font_choice.h"
#include "render/line_surface.h"
#include "render/line_walk.h"

namespace render {

// Integer model of the GDI renderer: device pixels as 32-bit integers, conversions rounded half away
// from zero.
struct GdiNumberModel {
    using Number = int32_t;
    static Number Convert(const settings::ScaleContext& sc, double length, bool inches, bool xAxis);
    static Number Truncate(double v) { return static_cast<Number>(v); }
    using Font = fonts::GdiFontHandle;
    static Font FontOf(const fonts::FontSet& set, const FontChoice& choice) { return FontOfChoice(set, choice); }
    static bool HasVariant(const fonts::FontSet& set, int variant) { return set.gdiFonts[variant] != nullptr; }
};

// Draws the line; returns 0 at the line end, or the pen position where a nested call meets its stop run.
int32_t DrawDisplayLine(const LineDrawRequest& request, LineSurface& surface);

// The same on a GDI device context.
int32_t DrawDisplayLineGdi(platform::gfx::HDC dc, const LineDrawRequest& request);

} // namespace render
