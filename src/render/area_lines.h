// Drawing the display lines of one text area in order, each line handing its carried values to the next.
#pragma once

#include <cstdint>

#include "compose/display_line.h"
#include "platform/base/geometry.h"
#include "platform/gfx/gdi.h"
#include "render/line_surface.h"
#include "render/line_walk_gdi.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"

namespace render {

// What the page layout stored with a text area, as the renderer reads it.
struct AreaLines {
    compose::DisplayLine* firstLine = nullptr;
    platform::Rect rect{};    // stored rectangle, view pixels at zoom 1
    double blockWidth = 0;    // width of the centred block of lines, in the unit mode; 0 none
    CarriedValues carried{};  // the state at the area's start; drawing never changes it
    int16_t ruledStart = 0;   // ruled-block sides, pixels at zoom 1
    int16_t ruledEnd = 0;
};

struct AreaDrawRequest {
    const settings::ScaleContext* scale = nullptr;
    int32_t unitMode = 1; // nonzero inches, zero centimetres
    platform::Point origin{};
    platform::Rect clip{};
    const compose::SelectionRange* currentRange = nullptr;
    const settings::WindowSettings* settings = nullptr;
    const char16_t* documentPath = nullptr;
    double zoomX = 0;
    double zoomY = 0;
    int32_t shiftX = 0;
    int32_t shiftY = 0;
    int32_t axisFlag = 0; // 1: the block width is converted on the x axis
};

// The area rectangle as drawn: scaled about the origin by the zoom factors when zoom x is nonzero.
platform::Rect ScaledAreaRect(const AreaLines& area, const AreaDrawRequest& request);

// The stored block width in device pixels.
int32_t AreaBlockWidth(const AreaLines& area, const AreaDrawRequest& request);

// The request of the area's lines (its line still unset), carrying its values in carried and image.
LineDrawRequest AreaLineRequest(const AreaLines& area, const AreaDrawRequest& request, CarriedValues& carried,
                                ImageRecord& image);

// While one lives, lines are drawn ahead of the reader, off screen, to warm the caches: pictures are
// placed by their headers, never decoded or drawn, and no animation slot is taken or swept.
class LookAheadDrawing {
public:
    LookAheadDrawing();
    ~LookAheadDrawing();
    LookAheadDrawing(const LookAheadDrawing&) = delete;
    LookAheadDrawing& operator=(const LookAheadDrawing&) = delete;

private:
    bool before_;
};
bool InLookAheadDrawing();

void DrawAreaLines(const AreaLines& area, const AreaDrawRequest& request, LineSurface& surface);
void DrawAreaLinesGdi(platform::gfx::HDC dc, const AreaLines& area, const AreaDrawRequest& request);

} // namespace render
