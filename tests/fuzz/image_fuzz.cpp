// Picture decoding (PNG, JPEG, GIF frames, BMP) under tight limits, and the size a layout reads from the
// header. Holds: a decoded picture keeps within the limits, every frame holds width × height pixels,
// and its logical size is the size its header gives.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "platform/image/image_decode.h"
#include "platform/image/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::image::DecodeLimits limits;
    limits.maxPixels = int64_t{1} << 22;
    limits.maxFrames = 64;
    int32_t w = -1, h = -1;
    const platform::image::ImageResult sized = platform::image::ReadImageSize(data, size, &w, &h, limits);
    FUZZ_CHECK(sized == platform::image::ImageResult::Ok ? w > 0 && h > 0 : w == 0 && h == 0);

    platform::image::DecodedImage image;
    const platform::image::ImageResult r = platform::image::DecodeImageMemory(data, size, &image, limits);
    if (r != platform::image::ImageResult::Ok) {
        FUZZ_CHECK(image.frames.empty());
        return 0;
    }
    FUZZ_CHECK(!image.frames.empty() && static_cast<int32_t>(image.frames.size()) <= limits.maxFrames);
    FUZZ_CHECK(sized == platform::image::ImageResult::Ok);
    FUZZ_CHECK(image.logicalWidth == w && image.logicalHeight == h);
    for (const platform::image::ImageFrame& f : image.frames) {
        FUZZ_CHECK(f.width > 0 && f.height > 0 && int64_t{f.width} * f.height <= limits.maxPixels);
        FUZZ_CHECK(f.pixels.size() == static_cast<size_t>(f.width) * static_cast<size_t>(f.height));
    }
    return 0;
}
