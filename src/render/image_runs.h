// Image notes at draw time: where an inline image goes and how far it moves the pen, and the pieces of
// a caption written under an image in vertical writing. The picture itself is not drawn yet: the run
// takes its place and the record of the last image is kept, so that captions find it.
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

struct ImageLineValues {
    bool vertical = false;
    platform::Rect area{};
    platform::Point origin{};
    int32_t pen = 0;
    int32_t topEdge = 0, ascentEdge = 0, descentEdge = 0, lowerEdge = 0;
    bool hasText = false;   // a run other than an image or markup gave the row its extent
    double position = 0;    // of the line across the area
    double zoom = 1;
};

struct ImagePlace {
    platform::Rect rect{}; // left, top, left + width, top + height
    int32_t along = 0;     // how far the pen moves
};

// Fits a width x height image to the run's extent across the line and places it (all in pixels).
ImagePlace PlaceImage(const ImageLineValues& l, int32_t width, int32_t height, int32_t extent);

// Lengths of the pieces a caption is cut into so that each fits width (at least one unit each).
std::vector<int> CaptionPieces(const int32_t* advances, int count, int32_t width);

} // namespace render
