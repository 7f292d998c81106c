/*
 * Entry points of the integer-pixel line renderer: the device context is wrapped in a surface, the
 * walk template is instantiated for the GDI number model, and the pen from its Run goes back to
 * the caller unchanged.
 */
#include "render/line_walk_gdi.h"

#include "render/line_walk_template.h"

namespace render {

void ClearMarkRects(compose::MarkRange& range) {
    range.firstRect = {};
    range.rects.reset();
}


GdiNumberModel::Number GdiNumberModel::Convert(const settings::ScaleContext& sc, double length, bool inches,
                                               bool xAxis) {
    if (inches) return xAxis ? settings::InchesToPixelsX(sc, length) : settings::InchesToPixelsY(sc, length);
    return xAxis ? settings::CentimetersToPixelsX(sc, length) : settings::CentimetersToPixelsY(sc, length);
}

// A given factor other than 0 wins; otherwise each zoom level adds a quarter, so level 2 gives
// 1.5.
double LineZoomFactor(const settings::ScaleContext& sc, double given) {
    return given != 0 ? given : 1 + 0.25 * sc.zoomLevel;
}

int32_t DrawDisplayLine(const LineDrawRequest& request, LineSurface& surface) {
    // An incomplete request draws nothing and returns 0, which a caller cannot tell from an
    // ordinary line end.
    if (!request.line || !request.scale || !request.settings || !request.carried) return 0;
    walk::LineWalk<GdiNumberModel> walk(request, surface);
    return walk.Run();
}

int32_t DrawDisplayLineGdi(platform::gfx::HDC dc, const LineDrawRequest& request) {
    GdiSurface surface(dc);
    return DrawDisplayLine(request, surface);
}

} // namespace render
