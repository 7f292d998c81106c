// The Direct2D line renderer: the line walk over the FlowLayouts of the run's font sets, drawing on the
// page view's render target with its one brush.
//
// Other names: the page painter's description gives this call an animation-timer flag and a flag result;
// here the AnimationTable (render/animation_slots.h) carries the timer state and the result is the pen.
#pragma once

#include <cstdint>

#include "fonts/font_set.h"
#include "render/font_choice.h"
#include "render/line_surface_d2d.h"
#include "render/line_walk.h"
#include "render/warichu.h"

namespace render {

// The number model of the Direct2D renderer and the fonts it selects: the FlowLayout of each GDI font
// of the font choice.
// Device pixels as 32-bit floats, converted without rounding; truncated toward zero only where an
// integer is stored or handed on; letter spacing added whole, with no carry.
struct D2DNumberModel {
    using Number = float;
    static Number Convert(const settings::ScaleContext& sc, double length, bool inches, bool xAxis);
    static Number Truncate(double v) { return static_cast<Number>(static_cast<int32_t>(v)); }
    using Font = fonts::FlowLayout*;
    static Font FontOf(const fonts::FontSet& set, const FontChoice& choice);
    static bool HasVariant(const fonts::FontSet& set, int variant);

    static constexpr bool kFloat = true;
    static Number Whole(double v) { return static_cast<Number>(v); }
    static Number Spacing(double s, double&) { return static_cast<Number>(s); }
    static constexpr double kMarkLeading = 0.68;
    static constexpr double kRubyLeading = 0.6;
    static constexpr double kLeftLeading = 0.8;
    static constexpr Number kFarBefore = -9999999.0f;
    static Number UprightHeight(const fonts::FontSet& set) { return set.dwUprightHeight; }
    static Number UprightSmallHeight(const fonts::FontSet& set) { return set.dwUprightSmallHeight; }
    static Number PieceHeight(const fonts::FontSet& set, const FontChoice& c) { return UprightPieceHeightD2D(set, c); }
    static double SmallLift(const RowAcross& row) { return SmallRunLiftD2D(row); }
    static float SideLinePen(double, double) { return 1.0f; }
    static float RulePen(double, double zoom) { return static_cast<float>(zoom); }
};

using D2DLineSurface = BasicLineSurface<D2DNumberModel::Number, fonts::FlowLayout*>;

// Arguments 1 to 22 are the request (as for the GDI renderer), 23 to 30 the context. Returns the pen
// where a nested call meets its stop run, else 0. The context's three counted references are released
// on every way out, the early ones included.
float DrawDisplayLineD2D(const LineDrawRequest& request, D2DLineContext context);

// The same walk on any surface of the model (tests record what it draws).
float DrawDisplayLineD2D(const LineDrawRequest& request, D2DLineSurface& surface);

// Test hook: the next call finds its work buffers unavailable, as when memory runs out.
void FailNextLineBuffersForTest();

} // namespace render
