#include "render/image_draw_gdi.h"

#include "platform/gfx/gdiplus.h"
#include "render/line_surface.h"

namespace render {

namespace gfx = platform::gfx;

ImagePlace DrawImageRunGdi(gfx::HDC dc, const PictureRun& run) {
    if (run.lookAhead) return PlacePictureFromHeader(run);
    gfx::GpGraphics* graphics = nullptr;
    gfx::GpImage* image = nullptr;
    if (dc) gfx::GdipCreateFromHDC(dc, &graphics);
    if (graphics && !run.path.empty()) gfx::GdipLoadImageFromFile(run.path.c_str(), &image);
    uint32_t width = 0, height = 0;
    if (image) {
        gfx::GdipGetImageWidth(image, &width);
        gfx::GdipGetImageHeight(image, &height);
    }
    const ImagePlace place =
        PlaceImage(run.line, static_cast<int32_t>(width), static_cast<int32_t>(height), run.extent);
    if (graphics && image) {
        gfx::GdipSetPageUnit(graphics, gfx::UnitPixel);
        gfx::GdipDrawImageRectI(graphics, image, place.rect.left, place.rect.top,
                                place.rect.right - place.rect.left, place.rect.bottom - place.rect.top);
    }
    if (image) gfx::GdipDisposeImage(image);
    if (graphics) gfx::GdipDeleteGraphics(graphics);
    return place;
}

bool GdiSurface::DrawPicture(const PictureRun& run, ImagePlace& place) {
    place = DrawImageRunGdi(dc_, run);
    return true;
}

} // namespace render
