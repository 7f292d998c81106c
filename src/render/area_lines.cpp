/*
 * Draws the linked display lines of a text area through a line surface. The area's stored layout
 * and the page's request are merged into one line request, which is reused for the whole list with
 * only its line pointer changing. Carried values and the image record are shared through pointers,
 * so the lines have to be drawn in list order. A separate flag marks drawing done ahead of the
 * reader and is copied into each request.
 */
#include "render/area_lines.h"

#include "settings/scale_context.h"

namespace render {

namespace {
bool lookAhead = false; // the window's thread alone draws
} // namespace

// Keeps the earlier state, so when one of these objects is nested in another, the end of the inner
// one leaves the mode on.
LookAheadDrawing::LookAheadDrawing() : before_(lookAhead) {
    lookAhead = true;
}
LookAheadDrawing::~LookAheadDrawing() {
    lookAhead = before_;
}
bool InLookAheadDrawing() {
    return lookAhead;
}

platform::Rect ScaledAreaRect(const AreaLines& area, const AreaDrawRequest& request) {
    const platform::Rect& s = area.rect;
    // Zoom x alone decides: at 0 the stored rectangle is returned, and zoom y and both shifts are
    // ignored.
    if (request.zoomX == 0) return s;
    const platform::Point o = request.origin;
    platform::Rect r{};
    // With origin 10, left 30, zoom 1.5 and shift 5 this gives 10 + 30 - 5 = 35. The cast cuts
    // toward zero.
    r.left = o.x + static_cast<int32_t>((s.left - o.x) * request.zoomX) - request.shiftX;
    // Scaled from the stored width, not from the stored right side, so equal widths stay equal
    // wherever the area lies.
    r.right = r.left + static_cast<int32_t>((s.right - s.left) * request.zoomX);
    r.top = o.y + static_cast<int32_t>((s.top - o.y) * request.zoomY) - request.shiftY;
    r.bottom = r.top + static_cast<int32_t>((s.bottom - s.top) * request.zoomY);
    return r;
}

int32_t AreaBlockWidth(const AreaLines& area, const AreaDrawRequest& request) {
    return GdiNumberModel::Convert(*request.scale, area.blockWidth, request.unitMode != 0,
                                   request.axisFlag == 1);
}

// The result points at carried and image, so both must outlive its use. The request's scale must
// not be null.
LineDrawRequest AreaLineRequest(const AreaLines& area, const AreaDrawRequest& request, CarriedValues& carried,
                                ImageRecord& image) {
    LineDrawRequest line;
    line.area = ScaledAreaRect(area, request);
    line.scale = request.scale;
    line.unitMode = request.unitMode;
    line.origin = request.origin;
    line.clip = request.clip;
    line.currentRange = request.currentRange;
    line.settings = request.settings;
    line.carried = &carried;
    line.ruledStart = area.ruledStart;
    line.ruledEnd = area.ruledEnd;
    line.documentPath = request.documentPath;
    line.zoomX = request.zoomX;
    line.zoomY = request.zoomY;
    line.imageOut = &image;
    line.blockWidth = AreaBlockWidth(area, request);
    line.lookAhead = lookAhead;
    return line;
}

void DrawAreaLines(const AreaLines& area, const AreaDrawRequest& request, LineSurface& surface) {
    if (!request.scale || !request.settings) return;
    CarriedValues carried = area.carried;
    ImageRecord image{};
    LineDrawRequest line = AreaLineRequest(area, request, carried, image);
    for (compose::DisplayLine* l = area.firstLine; l; l = l->next.get()) {
        line.line = l;
        DrawDisplayLine(line, surface);
    }
}

void DrawAreaLinesGdi(platform::gfx::HDC dc, const AreaLines& area, const AreaDrawRequest& request) {
    GdiSurface surface(dc);
    DrawAreaLines(area, request, surface);
}

} // namespace render
