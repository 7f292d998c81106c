// The GDI line renderer: the line walk (line_walk_class.h and its parts) over integer device pixels with
// conversions rounded half away from zero, drawing on a device context or any LineSurface.
#pragma once

#include <cstdint>

#include "render/font_choice.h"
#include "render/line_surface.h"
#include "render/run_advances.h"
#include "render/warichu.h"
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

    static constexpr bool kFloat = false;
    // Where the GDI renderer truncates and the Direct2D renderer keeps the float.
    static Number Whole(double v) { return static_cast<Number>(v); }
    // Letter spacing added to one advance: the whole part, with the fraction carried.
    static Number Spacing(double s, double& carry) { return SpacingWithCarry(s, carry); }
    static constexpr double kMarkLeading = 0.7;  // emphasis marks of kinds 0-8, vertical writing
    static constexpr double kRubyLeading = 0.7;  // side texts on the ruby side, vertical writing
    static constexpr double kLeftLeading = 0.9;  // side texts on the left side, vertical writing
    static constexpr Number kFarBefore = INT32_MIN; // ends of the previous side texts at a row start
    static Number UprightHeight(const fonts::FontSet& set) { return set.uprightHeight; }
    static Number UprightSmallHeight(const fonts::FontSet& set) { return set.uprightSmallHeight; }
    static Number PieceHeight(const fonts::FontSet& set, const FontChoice& c) { return UprightPieceHeight(set, c); }
    static double SmallLift(const RowAcross& row) { return SmallRunLiftGdi(row); }
    // Pen widths of side lines, and of boxes and ruled-block rules.
    static float SideLinePen(double ratio, double zoom) { return static_cast<float>(Truncate(ratio * zoom)); }
    static float RulePen(double ratio, double zoom) { return static_cast<float>(Truncate(ratio * zoom)); }
};

// Draws the line; returns 0 at the line end, or the pen position where a nested call meets its stop run.
int32_t DrawDisplayLine(const LineDrawRequest& request, LineSurface& surface);

// The same on a GDI device context.
int32_t DrawDisplayLineGdi(platform::gfx::HDC dc, const LineDrawRequest& request);

} // namespace render
