// Image decoding: PNG, JPEG, BMP and GIF files into premultiplied BGRA pixels (Cairo ARGB32 order: one
// 32-bit 0xAARRGGBB value per pixel, colour already multiplied by alpha). The format is taken from the
// file's first bytes, not its name. A GIF gives every frame as stored: its own size and position on the
// logical screen and its raw control data (delay in 1/100 s, disposal, transparency); composing frames
// is the caller's work. Bad input never crashes: a clear ImageResult, nothing partial handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::image {

enum class ImageFormat : uint8_t { Unknown, Png, Jpeg, Bmp, Gif };

enum class ImageResult : uint8_t {
    Ok,
    NotFound,      // no such file, or it cannot be opened
    ReadError,     // the file could not be read
    UnknownFormat, // not one of the four formats
    Corrupt,       // the data is truncated or invalid
    TooLarge,      // the dimensions exceed the limit
    OutOfMemory,
};

// Leaves the elements of a resize uninitialised: every decoder writes each pixel of a frame it hands out,
// so zero-filling the buffer first only costs a pass over fresh memory.
template <class T> struct UninitialisedAllocator : std::allocator<T> {
    template <class U> struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using PixelBuffer = std::vector<uint32_t, UninitialisedAllocator<uint32_t>>;

struct ImageFrame {
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0; // position on the logical screen (GIF; 0 otherwise)
    int32_t top = 0;
    uint16_t delay = 0;       // GIF graphic control delay, 1/100 s, as stored (0 when absent)
    uint8_t disposal = 0;     // GIF disposal method as stored (0 when absent)
    bool hasControl = false;  // a GIF graphic control extension preceded the frame
    bool transparent = false; // the control extension names a transparent colour
    uint8_t transparentIndex = 0;
    PixelBuffer pixels; // width × height premultiplied BGRA, rows top to bottom
};

struct DecodedImage {
    ImageFormat format = ImageFormat::Unknown;
    int32_t logicalWidth = 0; // GIF logical screen; the image size for the other formats
    int32_t logicalHeight = 0;
    uint8_t backgroundIndex = 0; // GIF logical screen background colour index
    std::vector<ImageFrame> frames;
};

struct DecodeLimits {
    int64_t maxPixels = int64_t{1} << 27; // per frame (and for the GIF logical screen)
    int32_t maxFrames = 10000;
    // All frames of one GIF together: a small file can hold frames of billions of pixels. The frames
    // before the one that passes it are kept.
    int64_t maxTotalPixels = int64_t{1} << 26;
};

ImageFormat SniffImageFormat(const uint8_t* data, size_t size);
ImageResult DecodeImageMemory(const uint8_t* data, size_t size, DecodedImage* out,
                              const DecodeLimits& limits = {});
// Only the first frame (the others of a GIF are not read).
ImageResult DecodeFirstFrameMemory(const uint8_t* data, size_t size, DecodedImage* out,
                                   const DecodeLimits& limits = {});
ImageResult DecodeImageFile(const std::string& utf8Path, DecodedImage* out, const DecodeLimits& limits = {});
// Decodes only the first frame (cheaper for GIFs that are drawn still).
ImageResult DecodeFirstFrameFile(const std::string& utf8Path, DecodedImage* out,
                                 const DecodeLimits& limits = {});

// Premultiplies one straight-alpha colour into the stored pixel form.
constexpr uint32_t PremultiplyArgb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    auto mul = [](uint32_t c, uint32_t alpha) { return (c * alpha + 127) / 255; };
    return (uint32_t{a} << 24) | (mul(r, a) << 16) | (mul(g, a) << 8) | mul(b, a);
}

} // namespace platform::image
