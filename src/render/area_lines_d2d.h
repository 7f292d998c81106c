// Drawing the display lines of one text area on a Direct2D render target: the Direct2D twin of
// DrawAreaLinesGdi, one DrawDisplayLineD2D call per line, the carried values handed from line to line.
#pragma once

#include "render/area_lines.h"
#include "render/line_surface_d2d.h"

namespace render {

// The line rectangle is the area rectangle, or (zoom x nonzero) scaled about the origin without the
// sheet offsets. Each line call takes its own references on the context's factory, target and brush.
void DrawAreaLinesD2D(const AreaLines& area, const AreaDrawRequest& request, const D2DLineContext& context);

} // namespace render
