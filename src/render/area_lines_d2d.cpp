#include "render/area_lines_d2d.h"

namespace render {

void DrawAreaLinesD2D(const AreaLines& area, const AreaDrawRequest& request, const D2DLineTarget& target) {
    if (!request.scale || !request.settings || !target.renderTarget || !target.brush) return;
    AreaDrawRequest unshifted = request;
    unshifted.shiftX = unshifted.shiftY = 0;
    const platform::Rect rect = ScaledAreaRect(area, unshifted);
    (void)rect;
    // The Direct2D line renderer draws each line here once it is part of the walk.
}

} // namespace render
