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

// The last image drawn in vertical writing, under which a caption is written; one per area painting.
struct ImageRecord {
    int16_t kind = 0; // 0 none; 1 drawn by the current run; 2 drawn earlier, a caption may follow
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t captionX = 0, captionY = 0;
};

struct LineDrawRequest {
    compose::DisplayLine* line = nullptr; // its link ranges record where they were drawn
    platform::Rect area{};
    const settings::ScaleContext* scale = nullptr;
    int32_t unitMode = 1; // nonzero inches, zero centimetres
    platform::Point origin{};
    platform::Rect clip{};
    const compose::SelectionRange* currentRange = nullptr;
    const settings::WindowSettings* settings = nullptr;
    CarriedValues* carried = nullptr;
    int16_t ruledStart = 0; // the area's ruled-block sides, pixels at zoom 1
    int16_t ruledEnd = 0;
    const char16_t* documentPath = nullptr;
    int32_t level = 0;
    const compose::TextRun* startRun = nullptr;
    const compose::TextRun* stopRun = nullptr;
    double zoomX = 0;
    double zoomY = 0;
    ImageRecord* imageOut = nullptr;
    int32_t blockWidth = 0; // device pixels; read only when the placement centres the block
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

// The same on a GDI device context.
int32_t DrawDisplayLineGdi(platform::gfx::HDC dc, const LineDrawRequest& request);

// Empties the drawn rectangles of a link range before a paint records them anew.
void ClearMarkRects(compose::MarkRange& range);

// Zoom factor of a call: the given one, or 1 + 0.25 x the zoom step when it is 0.
double LineZoomFactor(const settings::ScaleContext& sc, double given);

} // namespace render
