// GDI+ as the renderers use it: start-up and shut-down, images loaded from a file (PNG, JPEG, BMP, GIF;
// first frame), their pixel size, drawing an image stretched into a rectangle, and half-transparent
// rectangle fills, on a graphics object made over a GDI device context. An image that fails to load
// reports its failure and a size of 0 × 0; nothing here throws.
#pragma once

#include <cstdint>

#include "platform/gfx/gdi.h"

namespace platform::gfx {

enum GpStatus : int32_t {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    FileNotFound = 10,
    UnknownImageFormat = 13,
};

enum GpUnit : int32_t {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
};

using ARGB = uint32_t; // 0xAARRGGBB, not premultiplied

struct GpGraphics;
struct GpImage;
struct GpSolidFill;

struct GdiplusStartupInput {
    uint32_t GdiplusVersion = 1;
};
GpStatus GdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(uintptr_t token);

GpStatus GdipCreateFromHDC(HDC dc, GpGraphics** graphics);
GpStatus GdipDeleteGraphics(GpGraphics* graphics);
GpStatus GdipSetPageUnit(GpGraphics* graphics, GpUnit unit);

GpStatus GdipLoadImageFromFile(const char16_t* path, GpImage** image);
GpStatus GdipDisposeImage(GpImage* image);
// Width and height in pixels; 0 for a null image.
GpStatus GdipGetImageWidth(GpImage* image, uint32_t* width);
GpStatus GdipGetImageHeight(GpImage* image, uint32_t* height);
// Draws the whole image stretched into (x, y, width, height), bilinear.
GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, int x, int y, int width, int height);
// A new image of width × height holding the whole image stretched as GdipDrawImageRectI stretches it,
// so that drawing the new one unstretched gives the same pixels. The callback is not used (null).
using GetThumbnailImageAbort = int (*)(void*);
GpStatus GdipGetImageThumbnail(GpImage* image, uint32_t width, uint32_t height, GpImage** thumbnail,
                               GetThumbnailImageAbort callback, void* callbackData);

GpStatus GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
GpStatus GdipDeleteBrush(GpSolidFill* brush);
// Blends the brush colour (with its alpha) over (x, y, width, height).
GpStatus GdipFillRectangleI(GpGraphics* graphics, GpSolidFill* brush, int x, int y, int width, int height);

} // namespace platform::gfx
