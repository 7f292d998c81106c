// The walk of one display line: source re-read, character fixes, run dispatch, font choice, pen advance,
// row change and line end. It is written once over a number model and a surface, so that the GDI
// renderer (integers, rounded conversions) and, later, the Direct2D renderer and the geometry passes
// place every run the same way.
#pragma once

#include <cstdint>

#include "compose/display_line.h"
#include "platform/base/geometry.h"
#include "render/line_surface.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"

namespace render {

// The values handed from line to line of one text area.
struct CarriedValues {
    int32_t blockIndent = 0;    // BlockIndentState
    uint32_t rangeState = 0;    // RangeAnnotationState
    int16_t nextLineShift = 0;  // NextLineShift
    int16_t blockPlacement = 0; // BlockPlacement
};

struct LineDrawRequest {
    const compose::DisplayLine* line = nullptr;
    platform::Rect area{};
    const settings::ScaleContext* scale = nullptr;
    int32_t unitMode = 1; // nonzero inches, zero centimetres
    platform::Point origin{};
    platform::Rect clip{};
    const compose::SelectionRange* currentRange = nullptr;
    const settings::WindowSettings* settings = nullptr;
    CarriedValues* carried = nullptr;
    int32_t level = 0;
    const compose::TextRun* startRun = nullptr;
    const compose::TextRun* stopRun = nullptr;
    double zoomX = 0;
    double zoomY = 0;
};

// Integer model of the GDI renderer: device pixels as 32-bit integers, conversions rounded half away
// from zero.
struct GdiNumberModel {
    using Number = int32_t;
    static Number Convert(const settings::ScaleContext& sc, double length, bool inches, bool xAxis);
    static Number Truncate(double v) { return static_cast<Number>(v); }
};

// Draws the line; returns 0 at the line end, or the pen position where a nested call meets its stop run.
int32_t DrawDisplayLine(const LineDrawRequest& request, LineSurface& surface);

// Zoom factor of a call: the given one, or 1 + 0.25 x the zoom step when it is 0.
double LineZoomFactor(const settings::ScaleContext& sc, double given);

} // namespace render
