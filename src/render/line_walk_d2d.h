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

namespace render {

// The number model of the Direct2D renderer and the fonts it selects: the FlowLayout of each GDI font
// of the font choice.
struct D2DNumberModel {
    using Number = int32_t;
    static Number Convert(const settings::ScaleContext& sc, double length, bool inches, bool xAxis);
    static Number Truncate(double v) { return static_cast<Number>(v); }
    using Font = fonts::FlowLayout*;
    static Font FontOf(const fonts::FontSet& set, const FontChoice& choice);
    static bool HasVariant(const fonts::FontSet& set, int variant);
};

using D2DLineSurface = BasicLineSurface<D2DNumberModel::Number, fonts::FlowLayout*>;

// Arguments 1 to 22 are the request (as for the GDI renderer), 23 to 30 the context. Returns the pen
// where a nested call meets its stop run, else 0. The context's three counted references are released
// on every way out, the early ones included.
float DrawDisplayLineD2D(const LineDrawRequest& request, D2DLineContext context);

// The same walk on any surface of the model (tests record what it draws).
float DrawDisplayLineD2D(const LineDrawRequest& request, D2DLineSurface& surface);

} // namespace render
