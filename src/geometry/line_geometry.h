// The geometry passes: one display line walked as its renderer walks it, drawing nothing. In selection
// mode every placed piece goes to a run hit test, which rebuilds the line's selection from the drag's two
// points; in range mode the wanted range's rectangle is taken from the first piece that holds it, and
// where it lies on the page is given as two hints. The walk is the renderer's own (render/line_walk_*),
// so a pass and its renderer compute the same positions.
#pragma once

#include <cstdint>

#include "compose/display_line.h"
#include "platform/base/geometry.h"
#include "platform/gfx/gdi.h"
#include "render/area_lines.h"
#include "render/line_surface.h"
#include "render/line_walk.h"
#include "render/line_walk_d2d.h"

namespace geometry {

inline constexpr int16_t kRangeMode = 0;
inline constexpr int16_t kSelectionMode = 1;

// What a pass takes besides the line and its measuring: the renderer's request of the line (area,
// scale, origin, carried values, settings, document path, block width) and the pass's own arguments.
struct GeometryRequest {
    render::LineDrawRequest draw;  // its line and pieces are set by the pass
    platform::Rect pageRect{};     // range mode: the page in view pixels, for the hints
    const compose::SelectionRange* wantedRange = nullptr;
    platform::Rect* outRect = nullptr;
    int16_t* hintY = nullptr;
    int16_t* hintX = nullptr;
    int16_t mode = kSelectionMode;
    const platform::Point* anchor = nullptr; // selection mode, in the band's coordinates
    const platform::Point* current = nullptr;
};

// Selection mode: the last range added when the line's paragraph continues on the next line, else null.
// Range mode: null. The carried values of the request advance past the line.
compose::SelectionRange* MapLineGeometryGdi(compose::DisplayLine& line, platform::gfx::HDC dc,
                                            const GeometryRequest& request);
compose::SelectionRange* MapLineGeometryDWrite(compose::DisplayLine& line, const GeometryRequest& request,
                                               float pixelsPerDip);

// The same over any measuring surface of the model (tests measure with fixed widths).
compose::SelectionRange* MapLineGeometry(compose::DisplayLine& line, const GeometryRequest& request,
                                         render::LineSurface& device);
compose::SelectionRange* MapLineGeometry(compose::DisplayLine& line, const GeometryRequest& request,
                                         render::D2DLineSurface& device);

// What the passes measure with: the GDI pass on dc, the DirectWrite pass on the font sets' layouts at
// pixelsPerDip; a surface given here (tests, benchmarks) takes the place of either.
struct PassDevices {
    platform::gfx::HDC dc = nullptr;
    float pixelsPerDip = 1.0f;
    render::LineSurface* gdiSurface = nullptr;
    render::D2DLineSurface* d2dSurface = nullptr;
};
compose::SelectionRange* MapLineGeometryWith(bool dwrite, compose::DisplayLine& line,
                                             const GeometryRequest& request, const PassDevices& devices);

// Whether the lines of a page go through the DirectWrite pass, as the painter chooses its renderer:
// from Windows 8.1 in the scrapbook window or with DWriteFlag on; before, with DWriteFlag on in horizontal
// writing outside the scrapbook window.
bool GeometryUsesDWrite(bool dwriteFlag, bool verticalWriting, bool scrapbook);

// The two hints of range mode: where rect's top (hintY) and left (hintX) fall in the page's thirds,
// 0 first third, 1 second, 2 last third or outside.
void RangeHints(const platform::Rect& pageRect, platform::Point origin, const platform::Rect& rect,
                int16_t& hintY, int16_t& hintX);

} // namespace geometry
