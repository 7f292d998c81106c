/*
 * Draws an area's lines on a Direct2D target with the request building shared with the GDI path,
 * one reused request for the whole list.
 */
#include "render/area_lines_d2d.h"

#include "render/line_walk_d2d.h"

namespace render {

void DrawAreaLinesD2D(const AreaLines& area, const AreaDrawRequest& request, const D2DLineContext& context) {
    // Checked first because AreaLineRequest dereferences the scale.
    if (!request.scale || !request.settings || !context.renderTarget || !context.brush) return;
    AreaDrawRequest unshifted = request;
    // Zeroed in a copy, so the caller's request keeps its shifts.
    unshifted.shiftX = unshifted.shiftY = 0;
    CarriedValues carried = area.carried;
    ImageRecord image{};
    LineDrawRequest line = AreaLineRequest(area, unshifted, carried, image);
    for (compose::DisplayLine* l = area.firstLine; l; l = l->next.get()) {
        line.line = l;
        DrawDisplayLineD2D(line, context); // a copy: the call releases the references it was given
    }
}

} // namespace render
