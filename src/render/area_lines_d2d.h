// Drawing the display lines of one text area on a Direct2D render target: the Direct2D twin of
// DrawAreaLinesGdi, handing the line renderer the view's DirectWrite and Direct2D objects.
#pragma once

#include "platform/base/handles.h"
#include "platform/dwrite/d2d.h"
#include "platform/dwrite/dwrite.h"
#include "render/animation_slots.h"
#include "render/area_lines.h"

namespace platform::image {
struct IWICImagingFactory;
}

namespace render {

// Borrowed for one paint; the renderer takes no reference it keeps.
struct D2DLineTarget {
    platform::dwrite::IDWriteFactory* dwriteFactory = nullptr;
    platform::dwrite::IDWriteRenderingParams* renderingParams = nullptr;
    platform::dwrite::ID2D1Factory* d2dFactory = nullptr;
    platform::dwrite::ID2D1RenderTarget* renderTarget = nullptr;
    platform::dwrite::ID2D1SolidColorBrush* brush = nullptr;
    platform::image::IWICImagingFactory* wicFactory = nullptr;
    float pixelsPerDip = 1.0f;
    AnimationTable* animations = nullptr;  // slots the renderer fills and marks drawn
    platform::WindowHandle mainWindow = 0; // owns the animation timer
};

// The line rectangle is the area rectangle, or (zoom x nonzero) scaled about the origin without the
// sheet offsets; each line hands its carried values to the next.
void DrawAreaLinesD2D(const AreaLines& area, const AreaDrawRequest& request, const D2DLineTarget& target);

} // namespace render
