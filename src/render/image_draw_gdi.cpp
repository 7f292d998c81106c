/*
 * Draws a picture run on a GDI device context through GDI+. DrawImageRunGdi places a look-ahead
 * run from its header; otherwise it tries the kept scaled copy, and failing that loads the file,
 * draws it and keeps a copy at the drawn size. GdiSurface::DrawPicture is the line walk's way in.
 */
#include "render/image_draw_gdi.h"

#include <memory>

#include "platform/gfx/gdiplus.h"
#include "render/kept_pictures.h"
#include "render/line_surface.h"

namespace render {

namespace gfx = platform::gfx;

namespace {

using KeptImage = std::shared_ptr<gfx::GpImage>;

KeptPictures<KeptImage>& Kept() {
    static auto* kept = new KeptPictures<KeptImage>;
    return *kept;
}

// The kept picture of the run's file when it is at the size the run draws it: drawn one to one.
bool DrawKeptImage(gfx::GpGraphics* graphics, const PictureRun& run, ImagePlace& place) {
    PictureStamp stamp;
    if (!PictureFileStamp(run.path, stamp)) return false;
    const auto kept = Kept().Find(run.path, stamp);
    if (!kept || !kept->drawn) return false;
    const ImagePlace at = PlaceImage(run.line, kept->width, kept->height, run.extent);
    const int32_t w = at.rect.right - at.rect.left, h = at.rect.bottom - at.rect.top;
    // The kept pixels fit only the size they were scaled to; at another size the caller loads the
    // file again and the place stays unwritten.
    if (w != kept->drawnWidth || h != kept->drawnHeight) return false;
    place = at;
    gfx::GdipDrawImageRectI(graphics, kept->drawn.get(), at.rect.left, at.rect.top, w, h);
    return true;
}

} // namespace

ImagePlace DrawImageRunGdi(gfx::HDC dc, const PictureRun& run) {
    if (run.lookAhead) return PlacePictureFromHeader(run);
    gfx::GpGraphics* graphics = nullptr;
    gfx::GpImage* image = nullptr;
    if (dc) gfx::GdipCreateFromHDC(dc, &graphics);
    if (graphics) gfx::GdipSetPageUnit(graphics, gfx::UnitPixel);
    ImagePlace place;
    if (graphics && !run.path.empty() && DrawKeptImage(graphics, run, place)) {
        gfx::GdipDeleteGraphics(graphics);
        return place;
    }
    if (graphics && !run.path.empty()) gfx::GdipLoadImageFromFile(run.path.c_str(), &image);
    uint32_t width = 0, height = 0;
    if (image) {
        gfx::GdipGetImageWidth(image, &width);
        gfx::GdipGetImageHeight(image, &height);
    }
    // When nothing was loaded, both sizes are still 0 and the place is computed from them.
    place = PlaceImage(run.line, static_cast<int32_t>(width), static_cast<int32_t>(height), run.extent);
    if (graphics && image) {
        const int32_t w = place.rect.right - place.rect.left, h = place.rect.bottom - place.rect.top;
        // Decoding a large picture and scaling it costs far more than a paint: the scaled one is kept.
        gfx::GpImage* scaled = nullptr;
        PictureStamp stamp;
        // The thumbnail call serves as the scaler and returns a separate image of w by h. If a
        // condition fails, the full image is scaled straight onto the page instead.
        if (MayKeepPicture(w, h) && PictureFileStamp(run.path, stamp) &&
            gfx::GdipGetImageThumbnail(image, static_cast<uint32_t>(w), static_cast<uint32_t>(h), &scaled,
                                       nullptr, nullptr) == gfx::Ok &&
            scaled) {
            gfx::GdipDrawImageRectI(graphics, scaled, place.rect.left, place.rect.top, w, h);
            // The store takes over the scaled image, with GdipDisposeImage as its deleter, so it
            // is not disposed of below. The source size goes with it for the layout in
            // DrawKeptImage.
            Kept().Keep({run.path, stamp, static_cast<int32_t>(width), static_cast<int32_t>(height), w, h,
                         KeptImage(scaled, gfx::GdipDisposeImage)});
        } else {
            gfx::GdipDrawImageRectI(graphics, image, place.rect.left, place.rect.top, w, h);
        }
    }
    // Only the full-size image is released here, after its last use as the source of the drawing
    // or the scaling.
    if (image) gfx::GdipDisposeImage(image);
    if (graphics) gfx::GdipDeleteGraphics(graphics);
    return place;
}

void ForgetKeptGdiPictures() {
    Kept().Clear();
}

// Returns true even when no picture could be loaded, so the caller gets the place computed from a
// zero size.
bool GdiSurface::DrawPicture(const PictureRun& run, ImagePlace& place) {
    place = DrawImageRunGdi(dc_, run);
    return true;
}

} // namespace render
