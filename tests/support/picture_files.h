// Pictures the tests make themselves: PNGs of one colour and GIFs of given frames (libpng and giflib
// writers), written to files.
#pragma once

#include <gif_lib.h>
#include <png.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace rekta_test {

// A w x h PNG filled with one straight-alpha colour 0xAARRGGBB.
inline std::vector<uint8_t> MakePng(int w, int h, uint32_t argb = 0xFF2040C0u) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    // The casts keep the low eight bits: 0xFF2040C0 becomes the bytes 20 40 C0 FF, alpha last as
    // PNG_FORMAT_RGBA wants it.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = static_cast<uint8_t>(argb >> 16);
        rgba[i + 1] = static_cast<uint8_t>(argb >> 8);
        rgba[i + 2] = static_cast<uint8_t>(argb);
        rgba[i + 3] = static_cast<uint8_t>(argb >> 24);
    }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer this call only works out the size; the second one writes, and sets size to
    // the bytes used. A row stride of 0 means rows without gaps.
    png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// One frame for MakeGif, placed in pixels of the GIF's screen. Width and height default to 0, so a
// caller has to set them.
struct GifFrameSpec {
    int left = 0, top = 0, width = 0, height = 0;
    int delay = 10;        // 1/100 s; -1 writes no control extension
    int disposal = 0;
    int transparent = -1;  // colour index or -1
    int color = 1;         // palette index filling the frame
};

// The palette of MakeGif: black, red, green, blue, white, yellow, magenta, cyan.
inline constexpr uint32_t kGifPalette[8] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                            0xFFFFFFFFu, 0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};

// Builds the GIF in memory: the screen with its global palette first, then for each frame its
// control extension, if wanted, and its pixels.
inline std::vector<uint8_t> MakeGif(int screenWidth, int screenHeight, const std::vector<GifFrameSpec>& frames) {
    std::vector<uint8_t> bytes;
    int err = 0;
    // giflib hands &bytes back as UserData, so the callback needs no capture; returning n tells it
    // that everything was written.
    GifFileType* gif = EGifOpen(&bytes, [](GifFileType* g, const GifByteType* data, int n) {
        auto* out = static_cast<std::vector<uint8_t>*>(g->UserData);
        out->insert(out->end(), data, data + n);
        return n;
    }, &err);
    GifColorType colors[8];
    for (int i = 0; i < 8; ++i)
        colors[i] = {static_cast<GifByteType>(kGifPalette[i] >> 16), static_cast<GifByteType>(kGifPalette[i] >> 8),
                     static_cast<GifByteType>(kGifPalette[i])};
    ColorMapObject* map = GifMakeMapObject(8, colors);
    // Control extensions belong to GIF89a, and the version goes out with the screen descriptor, so
    // it is set before that.
    EGifSetGifVersion(gif, true);
    // 3 is the colour resolution in bits, for 8 colours. giflib copies the map, which is why ours
    // is freed separately below.
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 3, 0, map);
    for (const GifFrameSpec& f : frames) {
        // The extension applies to the image after it, so it comes first. A delay of -1 drops the
        // frame's disposal and transparent colour too, since they travel in the same block.
        if (f.delay >= 0) {
            GraphicsControlBlock gcb{};
            gcb.DelayTime = f.delay;
            gcb.DisposalMode = f.disposal;
            gcb.TransparentColor = f.transparent;
            GifByteType ext[4];
            const size_t n = EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
        }
        // Not interlaced, so rows go in top to bottom; without a local map the colour is an index
        // into the global palette.
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr);
        std::vector<GifPixelType> line(static_cast<size_t>(f.width), static_cast<GifPixelType>(f.color));
        for (int y = 0; y < f.height; ++y)
            EGifPutLine(gif, line.data(), f.width);
    }
    // Closing writes the trailer and frees gif, so bytes is a whole file only from here on.
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return bytes;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace rekta_test
