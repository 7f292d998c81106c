/*
 * Carries out a small set of GDI+ calls on cairo. A graphics object only points to a device
 * context and draws through its cairo context, so the device context must outlive it. An image
 * owns a cairo surface, made either by decoding a file or by scaling another image down or up.
 * Objects come from the create, load and thumbnail calls and are freed by the matching delete or
 * dispose call. Failures come back as status codes.
 */
#include "platform/gfx/gdiplus.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "platform/base/strings.h"
#include "platform/gfx/gdi_internal.h"
#include "platform/image/image_decode.h"
#include "platform/image/image_file.h"

namespace platform::gfx {

struct GpGraphics {
    HDC dc;
    GpUnit unit = UnitDisplay;
};

struct GpImage {
    // One reference owned by the image and given up in the destructor; NewImage is where it is
    // filled.
    cairo_surface_t* surface = nullptr;
    ~GpImage() {
        if (surface) cairo_surface_destroy(surface);
    }
};

struct GpSolidFill {
    ARGB color;
};

GpStatus GdiplusStartup(uintptr_t* token, const GdiplusStartupInput*, void*) {
    // Startup sets up no state, so any fixed token will do and shutdown has nothing to undo.
    if (token) *token = 1;
    return Ok;
}

void GdiplusShutdown(uintptr_t) {}

GpStatus GdipCreateFromHDC(HDC dc, GpGraphics** graphics) {
    if (!dc || !graphics) return InvalidParameter;
    *graphics = new (std::nothrow) GpGraphics{dc};
    return *graphics ? Ok : OutOfMemory;
}

GpStatus GdipDeleteGraphics(GpGraphics* graphics) {
    // Deleting null does nothing, but null is still reported as an invalid parameter.
    delete graphics;
    return graphics ? Ok : InvalidParameter;
}

GpStatus GdipSetPageUnit(GpGraphics* graphics, GpUnit unit) {
    if (!graphics) return InvalidParameter;
    graphics->unit = unit;
    return Ok;
}

namespace {

// Takes over the caller's reference to the surface in both outcomes: the image holds it, or it is
// destroyed when memory runs out. The caller must not destroy it afterwards.
GpStatus NewImage(cairo_surface_t* s, GpImage** image) {
    *image = new (std::nothrow) GpImage;
    if (!*image) {
        cairo_surface_destroy(s);
        return OutOfMemory;
    }
    (*image)->surface = s;
    return Ok;
}

} // namespace

// Decodes the file and wraps its first frame as an image of the logical screen's size. The output
// is null on every failure after the argument check.
GpStatus GdipLoadImageFromFile(const char16_t* path, GpImage** image) {
    if (!path || !image) return InvalidParameter;
    *image = nullptr;
    // Through the picture reader: only a regular file under its cap, and a picture decoded before for an
    // unchanged file is not decoded again. Only the first frame of a GIF is drawn, so only it is read.
    image::ImageResult result = image::ImageResult::NotFound;
    const std::shared_ptr<const image::DecodedImage> decoded =
        image::DecodeImageFileKept(Utf16ToUtf8(path), &result, {}, true);
    switch (result) {
    case image::ImageResult::Ok:
        break;
    case image::ImageResult::NotFound:
    case image::ImageResult::ReadError:
        // A file that exists but can't be read is reported the same way as one that is missing.
        return FileNotFound;
    case image::ImageResult::UnknownFormat:
        return UnknownImageFormat;
    case image::ImageResult::OutOfMemory:
        return OutOfMemory;
    default:
        return GenericError;
    }
    if (!decoded || decoded->frames.empty()) return GenericError;
    const image::ImageFrame& f = decoded->frames[0];
    // A GIF's first frame stands at its place on the logical screen.
    const int w = decoded->logicalWidth, h = decoded->logicalHeight;
    // Images are only read from: one that fills its screen is drawn from the kept pixels themselves.
    cairo_surface_t* s = f.left == 0 && f.top == 0 && f.width == w && f.height == h
                             ? image::SharedFrameSurface(decoded, 0)
                             : nullptr;
    // Without a shared surface, the frame is copied into a new one below.
    if (s) return NewImage(s, image);
    // A new image surface starts fully transparent, which is what remains around a frame smaller
    // than the screen.
    s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return OutOfMemory;
    }
    // Cairo requires a flush before its pixels are touched directly and a mark as dirty
    // afterwards.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < f.height; ++y) {
        const int ty = y + f.top;
        if (ty < 0 || ty >= h) continue;
        // Cuts the row to the screen. On a screen 100 wide, a frame 50 wide at left -10 copies
        // columns 10 to 49; at left 80 it copies columns 0 to 19.
        const int from = std::max(0, -f.left), to = std::min(f.width, w - f.left);
        // A frame wholly beside the screen gives an empty or negative span, which would become a
        // huge size in the copy.
        if (to > from)
            std::memcpy(reinterpret_cast<uint32_t*>(data + size_t(ty) * stride) + f.left + from,
                        f.pixels.data() + size_t(y) * f.width + from, size_t(to - from) * 4);
    }
    cairo_surface_mark_dirty(s);
    return NewImage(s, image);
}

GpStatus GdipDisposeImage(GpImage* image) {
    delete image;
    return image ? Ok : InvalidParameter;
}

GpStatus GdipGetImageWidth(GpImage* image, uint32_t* width) {
    if (!width) return InvalidParameter;
    *width = image ? static_cast<uint32_t>(cairo_image_surface_get_width(image->surface)) : 0;
    return image ? Ok : InvalidParameter;
}

GpStatus GdipGetImageHeight(GpImage* image, uint32_t* height) {
    if (!height) return InvalidParameter;
    *height = image ? static_cast<uint32_t>(cairo_image_surface_get_height(image->surface)) : 0;
    return image ? Ok : InvalidParameter;
}

GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, int x, int y, int width, int height) {
    if (!graphics || !image) return InvalidParameter;
    // An empty or negative size draws nothing and counts as success; the image is not mirrored.
    if (width <= 0 || height <= 0) return Ok;
    int iw = cairo_image_surface_get_width(image->surface),
        ih = cairo_image_surface_get_height(image->surface);
    cairo_t* cr = graphics->dc->Cr();
    // The device context's own clip and transform hold for what is drawn after the image.
    cairo_save(cr);
    // The clip is needed because the padded pattern below has no edge and the paint would cover
    // the whole context.
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    // Width and height scale separately: an image of 200 by 100 drawn into 100 by 100 uses 0.5 and
    // 1.
    cairo_scale(cr, double(width) / iw, double(height) / ih);
    cairo_set_source_surface(cr, image->surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    // Repeats the edge pixels outwards, so that smoothing at the border doesn't mix in
    // transparency.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
    return Ok;
}

// The thumbnail is stretched to exactly the given size, without keeping proportions. It has its
// own pixels, so the source may be disposed of first.
GpStatus GdipGetImageThumbnail(GpImage* image, uint32_t width, uint32_t height, GpImage** thumbnail,
                               GetThumbnailImageAbort, void*) {
    // Sizes above INT32_MAX would turn negative in the casts below.
    if (!image || !thumbnail || width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX)
        return InvalidParameter;
    *thumbnail = nullptr;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return OutOfMemory;
    }
    const int iw = cairo_image_surface_get_width(image->surface),
              ih = cairo_image_surface_get_height(image->surface);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, double(w) / iw, double(h) / ih);
    cairo_set_source_surface(cr, image->surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    // Replaces the target's pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    // Drops only the context's hold on the surface; our own reference goes on to NewImage.
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return NewImage(s, thumbnail);
}

GpStatus GdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
    if (!brush) return InvalidParameter;
    *brush = new (std::nothrow) GpSolidFill{color};
    return *brush ? Ok : OutOfMemory;
}

GpStatus GdipDeleteBrush(GpSolidFill* brush) {
    delete brush;
    return brush ? Ok : InvalidParameter;
}

GpStatus GdipFillRectangleI(GpGraphics* graphics, GpSolidFill* brush, int x, int y, int width, int height) {
    if (!graphics || !brush) return InvalidParameter;
    cairo_t* cr = graphics->dc->Cr();
    ARGB c = brush->color;
    // The bytes from the top are alpha, red, green and blue: 0x80FF0000 gives red 1.0 with alpha
    // 128/255, about half. The colour stays set as the context's source afterwards, so later
    // drawing must set its own, as ExtTextOutW does.
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                          (c >> 24) / 255.0);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    return Ok;
}

} // namespace platform::gfx
