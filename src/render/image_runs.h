// Image notes at draw time: where an inline image goes and how far it moves the pen, and the pieces of
// a caption written under an image in vertical writing. The back ends draw the picture itself
// (image_draw_gdi.h, image_draw_d2d.h); the walk keeps the record of the last image, so that captions
// find it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/geometry.h"

namespace render {

// The resolved path of the image an image note names; false when it names none (no "（" or "(" before
// the extension, another extension, or no "入る" before its last unit). A name that may not be read
// gives true with an empty path.
bool ImageNotePath(const char16_t* text, int count, const char16_t* documentPath, std::u16string& path);

// The walk's line values in its number model: whole pixels for GDI, floats for Direct2D (floatModel).
struct ImageLineValues {
    bool vertical = false;
    bool floatModel = false; // halves in single precision across a horizontal line, truncates left and top
    platform::Rect area{};
    platform::Point origin{};
    double pen = 0;
    double topEdge = 0, ascentEdge = 0, descentEdge = 0, lowerEdge = 0;
    bool hasText = false;   // a run other than an image or markup gave the row its extent
    double position = 0;    // of the line across the area
    double zoom = 1;
};

struct ImagePlace {
    platform::Rect rect{}; // left, top, left + width, top + height
    int32_t along = 0;     // how far the pen moves
};

// Fits a width x height image to the run's extent across the line and places it (all in pixels). Sizes
// that would leave the 32-bit range are held at its end.
ImagePlace PlaceImage(const ImageLineValues& l, int32_t width, int32_t height, int32_t extent);

// One image run as the walk hands it to a back end.
struct PictureRun {
    std::u16string path;   // empty: the name may not be read
    int64_t key = -1;      // the run's source position (text::MakeWidePosition), for animation slots
    ImageLineValues line;
    int32_t extent = 0;    // across the line, before the zoom
    bool lookAhead = false; // an off-screen drawing ahead of the reader: place only, decode nothing
};

// The size of the picture as its header gives it (0 x 0 when it cannot be read) and its place; what a
// surface that draws no pictures, or a look-ahead drawing, does.
ImagePlace PlacePictureFromHeader(const PictureRun& run);

// Lengths of the pieces a caption is cut into so that each fits width (at least one unit each).
std::vector<int> CaptionPieces(const int32_t* advances, int count, int32_t width);

} // namespace render
