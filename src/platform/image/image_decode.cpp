/*
 * Turns encoded image bytes into frames of premultiplied 0xAARRGGBB pixels. The file entry points
 * load the bytes first and then share one path with the memory ones: the signature picks a
 * decoder, and the decoder fills the caller's image. Each decoder tests the dimensions against the
 * limits before it allocates the frame's pixels. A failed decode leaves the caller an empty image
 * that still names the recognised format. PNG and JPEG go through their libraries in one pass, GIF
 * is walked record by record, and BMP is parsed here by hand.
 */
#include "platform/image/image_decode.h"

#include "platform/image/image_file.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace platform::image {
namespace {

// Zero and negative sizes count as too large as well. The 65535 bound on each side is tested
// before the multiplication, so the product cannot overflow. With the default of 2^27 pixels,
// 10000 x 10000 passes and 20000 x 10000 does not.
bool TooLarge(int64_t w, int64_t h, const DecodeLimits& limits) {
    return w <= 0 || h <= 0 || w > 65535 || h > 65535 || w * h > limits.maxPixels;
}

// ---- PNG ----------------------------------------------------------------------------------------------

ImageResult DecodePng(const uint8_t* data, size_t size, DecodedImage* out, const DecodeLimits& limits) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    // libpng's simplified API expects a zeroed structure with the version set before the first
    // call.
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) return ImageResult::Corrupt;
    if (TooLarge(img.width, img.height, limits)) {
        png_image_free(&img);
        return ImageResult::TooLarge;
    }
    // Without an alpha channel (or a transparent colour) every pixel comes out opaque: nothing to multiply.
    const bool alpha = img.format & PNG_FORMAT_FLAG_ALPHA;
    // Asks libpng to convert whatever the file holds to 8-bit BGRA. This format has the alpha flag
    // itself, so the file's own flag has to be read beforehand.
    img.format = PNG_FORMAT_BGRA;
    ImageFrame frame;
    frame.width = static_cast<int32_t>(img.width);
    frame.height = static_cast<int32_t>(img.height);
    try {
        frame.pixels.resize(size_t(img.width) * img.height);
    } catch (const std::bad_alloc&) {
        png_image_free(&img);
        return ImageResult::OutOfMemory;
    }
    if (!png_image_finish_read(&img, nullptr, frame.pixels.data(), static_cast<png_int_32>(img.width * 4),
                               nullptr)) {
        png_image_free(&img);
        return ImageResult::Corrupt;
    }
    if (alpha) {
        for (uint32_t& p : frame.pixels) {
            // Little-endian BGRA bytes read as one value are 0xAARRGGBB already; only premultiply.
            uint8_t a = p >> 24;
            // With alpha 128 a channel of 200 becomes (200 * 128 + 127) / 255 = 100. Opaque pixels
            // would come out unchanged and are skipped.
            if (a != 255) p = PremultiplyArgb(a, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    }
    out->logicalWidth = frame.width;
    out->logicalHeight = frame.height;
    out->frames.push_back(std::move(frame));
    return ImageResult::Ok;
}

// ---- JPEG ---------------------------------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg does not expect error_exit to return, and its default handler ends the process. Jumping
// back to the setjmp in DecodeJpeg turns the error into a result instead.
void JpegFail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
// Drops warnings and trace messages, which the default handler may print; data that libjpeg merely
// warns about goes on decoding.
void JpegSilent(j_common_ptr, int) {}

ImageResult DecodeJpeg(const uint8_t* data, size_t size, DecodedImage* out, const DecodeLimits& limits) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegSilent;
    // Declared before the jump point so that a longjmp never skips their construction.
    // Only the pointee changes after setjmp, so the holder stays valid after a longjmp.
    std::unique_ptr<ImageFrame> holder;
    try {
        holder = std::make_unique<ImageFrame>();
    } catch (const std::bad_alloc&) {
        return ImageResult::OutOfMemory;
    }
    ImageFrame& frame = *holder;
    // The direct call returns 0 and goes on; a libjpeg error in the calls below comes back here
    // with 1. The jump buffer has to be filled before jpeg_create_decompress, which can already
    // report an error.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return ImageResult::Corrupt;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // The header alone gives the size, so an oversized picture is turned away before
    // jpeg_start_decompress sets up its working buffers.
    if (TooLarge(cinfo.image_width, cinfo.image_height, limits)) {
        jpeg_destroy_decompress(&cinfo);
        return ImageResult::TooLarge;
    }
    // Four bytes a pixel in the order of the stored 32-bit values lets libjpeg write straight into
    // the frame, without a row buffer in between.
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    frame.width = static_cast<int32_t>(cinfo.output_width);
    frame.height = static_cast<int32_t>(cinfo.output_height);
    frame.pixels.resize(size_t(frame.width) * frame.height);
    // jpeg_read_scanlines advances output_scanline itself, so the row address is worked out anew
    // from it on each turn.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row =
            reinterpret_cast<JSAMPROW>(frame.pixels.data() + size_t(cinfo.output_scanline) * frame.width);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // JPEG carries no alpha: the top byte is forced to 255, and opaque pixels need no
    // premultiplying.
    for (uint32_t& p : frame.pixels)
        p |= 0xFF000000u;
    out->logicalWidth = frame.width;
    out->logicalHeight = frame.height;
    out->frames.push_back(std::move(frame));
    return ImageResult::Ok;
}

// ---- GIF ----------------------------------------------------------------------------------------------

struct GifSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// Input callback for giflib. Near the end it hands over fewer bytes than asked, and 0 once all are
// used, which giflib takes as a read error; a negative request counts as 0.
int GifRead(GifFileType* gif, GifByteType* buf, int n) {
    auto* src = static_cast<GifSource*>(gif->UserData);
    size_t take = std::min(static_cast<size_t>(std::max(n, 0)), src->size - src->pos);
    std::memcpy(buf, src->data + src->pos, take);
    src->pos += take;
    return static_cast<int>(take);
}

// Closes the giflib handle on every way out of DecodeGif, early returns and exceptions included.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        int e;
        if (gif) DGifCloseFile(gif, &e);
    }
};

// Reads the stream record by record and keeps one frame per image, uncomposed. When the data ends
// early or the pixel total runs out, frames already complete are still returned as Ok; without a
// complete frame the result is an error.
ImageResult DecodeGif(const uint8_t* data, size_t size, DecodedImage* out, const DecodeLimits& limits,
                      bool firstOnly) {
    GifSource src{data, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&src, GifRead, &error);
    if (!gif) return ImageResult::Corrupt;
    GifCloser closer{gif};
    if (TooLarge(gif->SWidth, gif->SHeight, limits)) return ImageResult::TooLarge;
    out->logicalWidth = gif->SWidth;
    out->logicalHeight = gif->SHeight;
    out->backgroundIndex = static_cast<uint8_t>(gif->SBackGroundColor);
    GraphicsControlBlock gcb{};
    // Tells a real control block from the zeroed one, whose transparent index 0 would otherwise
    // pass for a chosen colour.
    bool haveGcb = false;
    std::vector<GifPixelType> line;
    int64_t totalPixels = 0;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return out->frames.empty() ? ImageResult::Corrupt : ImageResult::Ok; // keep the frames read
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* ext;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return ImageResult::Corrupt;
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                DGifExtensionToGCB(ext[0], ext + 1, &gcb);
                haveGcb = true;
            }
            // All sub-blocks of an extension have to be consumed, or the next record type would be
            // read from the middle of its data.
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return ImageResult::Corrupt;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return ImageResult::Corrupt;
        const GifImageDesc& d = gif->Image;
        if (TooLarge(d.Width, d.Height, limits)) return ImageResult::TooLarge;
        // Reaching the frame count limit fails the whole decode, unlike the pixel total below,
        // which keeps the frames before it.
        if (static_cast<int>(out->frames.size()) >= limits.maxFrames) return ImageResult::TooLarge;
        // Counted before the frame is allocated. With the default of 2^26 = 67108864, 67 frames of
        // 1000 x 1000 fit and the 68th ends the walk.
        totalPixels += int64_t{d.Width} * d.Height;
        if (totalPixels > limits.maxTotalPixels)
            return out->frames.empty() ? ImageResult::TooLarge : ImageResult::Ok;
        // A frame's own colour map wins over the global one. With neither, the lookup table stays
        // zero and the frame is fully transparent.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        ImageFrame frame;
        frame.width = d.Width;
        frame.height = d.Height;
        frame.left = d.Left;
        frame.top = d.Top;
        frame.hasControl = haveGcb;
        if (haveGcb) {
            frame.delay = static_cast<uint16_t>(gcb.DelayTime);
            frame.disposal = static_cast<uint8_t>(gcb.DisposalMode);
            frame.transparent = gcb.TransparentColor != NO_TRANSPARENT_COLOR;
            frame.transparentIndex = frame.transparent ? static_cast<uint8_t>(gcb.TransparentColor) : 0;
        }
        try {
            // Every row is written before the frame is kept (a frame cut short is dropped).
            frame.pixels.resize(size_t(d.Width) * d.Height);
            line.resize(static_cast<size_t>(d.Width));
        } catch (const std::bad_alloc&) {
            return ImageResult::OutOfMemory;
        }
        // The frame's 256 colours once, so that a row is one lookup a pixel: the transparent index and
        // indices past the map are transparent black.
        uint32_t colours[256] = {};
        const int mapped = map ? std::clamp(map->ColorCount, 0, 256) : 0;
        for (int i = 0; i < mapped; ++i)
            colours[i] = 0xFF000000u | (uint32_t(map->Colors[i].Red) << 16) |
                         (uint32_t(map->Colors[i].Green) << 8) | map->Colors[i].Blue;
        // Has to follow the loop above, which has given this index its map colour. Zero is already
        // the premultiplied form of a transparent pixel.
        if (frame.transparent) colours[frame.transparentIndex] = 0;
        auto putRow = [&](int y) {
            uint32_t* row = frame.pixels.data() + size_t(y) * d.Width;
            for (int x = 0; x < d.Width; ++x)
                row[x] = colours[line[x]];
        };
        bool failed = false;
        if (d.Interlace) {
            // Interlaced rows arrive in four passes. For height 10 they are 0, 8, then 4, then 2,
            // 6, then 1, 3, 5, 7, 9, so each row is filled exactly once.
            static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4 && !failed; ++pass)
                for (int y = kStart[pass]; y < d.Height; y += kStep[pass]) {
                    if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) {
                        failed = true;
                        break;
                    }
                    putRow(y);
                }
        } else {
            for (int y = 0; y < d.Height; ++y) {
                if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) {
                    failed = true;
                    break;
                }
                putRow(y);
            }
        }
        if (failed)
            return out->frames.empty() ? ImageResult::Corrupt
                                       : ImageResult::Ok; // truncated tail: frames so far
        out->frames.push_back(std::move(frame));
        // A control block applies to the next image only; without this reset a later frame lacking
        // one would inherit its delay and transparency.
        haveGcb = false;
        gcb = {};
        if (firstOnly) break;
    }
    return out->frames.empty() ? ImageResult::Corrupt : ImageResult::Ok;
}

// ---- BMP ----------------------------------------------------------------------------------------------

uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Counts the zero bits below the mask's lowest set bit: 0x7C00 gives 10. A zero mask gives 0
// instead of looping forever.
int Shift(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Extracts one masked field and scales it to 0..255. Under mask 0x7C00 the field's maximum is 31,
// so 31 becomes 255 and 16 becomes 16 * 255 / 31 = 131. An absent mask gives 0.
uint8_t Channel(uint32_t v, uint32_t mask) {
    if (!mask) return 0;
    int s = Shift(mask);
    uint32_t m = mask >> s;
    return static_cast<uint8_t>(((v & mask) >> s) * 255 / m);
}

// Parses the headers, then the optional masks and palette, and converts the rows. Just
// uncompressed and bit-field bitmaps are handled.
ImageResult DecodeBmp(const uint8_t* data, size_t size, DecodedImage* out, const DecodeLimits& limits) {
    // 26 bytes are the 14-byte file header and the smallest, 12-byte info header, enough for the
    // fixed reads that follow. Larger headers are tested against the size before their fields are
    // read.
    if (size < 26) return ImageResult::Corrupt;
    uint32_t pixelOffset = Le32(data + 10);
    uint32_t headerSize = Le32(data + 14);
    if (headerSize < 12 || 14 + size_t(headerSize) > size) return ImageResult::Corrupt;
    const uint8_t* h = data + 14;
    int64_t width, height;
    int bits;
    uint32_t compression = 0, colors = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    size_t paletteEntry = 4;
    if (headerSize == 12) {
        width = Le16(h + 4);
        height = static_cast<int16_t>(Le16(h + 6));
        bits = Le16(h + 10);
        // The 12-byte header goes with palette entries of three bytes; the later headers pad them
        // to four.
        paletteEntry = 3;
    } else {
        if (headerSize < 40) return ImageResult::Corrupt;
        width = static_cast<int32_t>(Le32(h + 4));
        height = static_cast<int32_t>(Le32(h + 8));
        bits = Le16(h + 14);
        compression = Le32(h + 16);
        colors = Le32(h + 32);
        if (compression == 3 || compression == 6) {
            // From 52 bytes on, the header contains the masks at its offset 40; after a shorter
            // header they follow directly.
            size_t maskAt = headerSize >= 52 ? 14 + 40 : 14 + headerSize;
            if (maskAt + 12 > size) return ImageResult::Corrupt;
            masks[0] = Le32(data + maskAt);
            masks[1] = Le32(data + maskAt + 4);
            masks[2] = Le32(data + maskAt + 8);
            // A fourth mask that is missing or cut off stays 0, which the pixel loop reads as
            // opaque.
            if (headerSize >= 56 || compression == 6)
                masks[3] = maskAt + 16 <= size ? Le32(data + maskAt + 12) : 0;
        }
    }
    // A negative height marks rows stored top to bottom. The value is 64 bits wide, so negating
    // even the lowest 32-bit number is fine.
    bool topDown = height < 0;
    if (topDown) height = -height;
    if (TooLarge(width, height, limits)) return ImageResult::TooLarge;
    if (!(compression == 0 || compression == 3 || compression == 6))
        return ImageResult::UnknownFormat; // run-length and embedded JPEG/PNG bitmaps
    // The shifts and the division 8 / bits below rely on these depths; a depth of 0 would divide
    // by zero.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return ImageResult::Corrupt;
    // Without stored masks, 16-bit pixels hold five bits a channel and the top bit is ignored.
    if (compression == 0 && bits == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    // The fourth byte of an uncompressed 32-bit pixel is not used as alpha: masks[3] stays 0.
    if (compression == 0 && bits == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        // A colour count of 0 stands for the full palette of the depth, such as 16 entries for 4
        // bits.
        size_t n = colors ? colors : (1u << bits);
        if (n > 256) return ImageResult::Corrupt;
        // With a 40-byte header the three bit-field masks lie between the header and the palette.
        size_t at = 14 + headerSize + (compression == 3 && headerSize == 40 ? 12 : 0);
        for (size_t i = 0; i < n; ++i) {
            // A palette cut short by the end of the data is kept as far as it goes; indices past
            // it are drawn opaque black.
            if (at + (i + 1) * paletteEntry > size) break;
            const uint8_t* e = data + at + i * paletteEntry;
            palette.push_back(0xFF000000u | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0]);
        }
    }
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits take 15 bytes and are stored in
    // (120 + 31) / 32 * 4 = 16.
    size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
    // The offset is tested first so that the subtraction cannot wrap. Once this passes, every row
    // lies inside the data, and the pixel loop needs no bounds test.
    if (pixelOffset > size || stride * size_t(height) > size - pixelOffset) return ImageResult::Corrupt;
    ImageFrame frame;
    frame.width = static_cast<int32_t>(width);
    frame.height = static_cast<int32_t>(height);
    try {
        frame.pixels.resize(size_t(width) * height);
    } catch (const std::bad_alloc&) {
        return ImageResult::OutOfMemory;
    }
    for (int64_t y = 0; y < height; ++y) {
        // The output runs top to bottom while BMP rows normally start at the bottom: for height 3,
        // output row 0 comes from stored row 2.
        const uint8_t* row = data + pixelOffset + stride * size_t(topDown ? y : height - 1 - y);
        uint32_t* dst = frame.pixels.data() + size_t(y) * width;
        for (int64_t x = 0; x < width; ++x) {
            uint32_t px;
            if (bits <= 8) {
                int perByte = 8 / bits;
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                int idx = (row[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & ((1 << bits) - 1);
                px = idx < static_cast<int>(palette.size()) ? palette[idx] : 0xFF000000u;
            } else if (bits == 24) {
                const uint8_t* p = row + x * 3;
                px = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
            } else {
                uint32_t v = bits == 16 ? Le16(row + x * 2) : Le32(row + x * 4);
                uint8_t a = masks[3] ? Channel(v, masks[3]) : 255;
                px = PremultiplyArgb(a, Channel(v, masks[0]), Channel(v, masks[1]), Channel(v, masks[2]));
            }
            dst[x] = px;
        }
    }
    out->logicalWidth = frame.width;
    out->logicalHeight = frame.height;
    out->frames.push_back(std::move(frame));
    return ImageResult::Ok;
}

// Common path of the memory and file entry points. The caller's image is emptied before anything
// else, so no earlier content survives; a null out is reported as Corrupt. firstOnly matters for
// GIF alone, as the other decoders produce a single frame.
ImageResult Decode(const uint8_t* data, size_t size, DecodedImage* out, const DecodeLimits& limits,
                   bool firstOnly) {
    if (!out) return ImageResult::Corrupt;
    *out = DecodedImage{};
    out->format = SniffImageFormat(data, size);
    ImageResult r;
    try {
        switch (out->format) {
        case ImageFormat::Png:
            r = DecodePng(data, size, out, limits);
            break;
        case ImageFormat::Jpeg:
            r = DecodeJpeg(data, size, out, limits);
            break;
        case ImageFormat::Bmp:
            r = DecodeBmp(data, size, out, limits);
            break;
        case ImageFormat::Gif:
            r = DecodeGif(data, size, out, limits, firstOnly);
            break;
        default:
            r = ImageResult::UnknownFormat;
        }
    } catch (const std::bad_alloc&) {
        r = ImageResult::OutOfMemory;
    }
    // Frames collected before a failure are dropped; the format is saved across the reset so that
    // the caller still learns what the data was.
    if (r != ImageResult::Ok) {
        ImageFormat f = out->format;
        *out = DecodedImage{};
        out->format = f;
    }
    return r;
}

} // namespace

// Compares only the leading bytes, each after a length test, so a match does not vouch for the
// rest. The signatures differ in their first byte, which makes the order of the tests irrelevant.
ImageFormat SniffImageFormat(const uint8_t* data, size_t size) {
    if (!data) return ImageFormat::Unknown;
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return ImageFormat::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::Jpeg;
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return ImageFormat::Gif;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ImageFormat::Bmp;
    return ImageFormat::Unknown;
}

ImageResult DecodeImageMemory(const uint8_t* data, size_t size, DecodedImage* out,
                              const DecodeLimits& limits) {
    return Decode(data, size, out, limits, false);
}

ImageResult DecodeFirstFrameMemory(const uint8_t* data, size_t size, DecodedImage* out,
                                   const DecodeLimits& limits) {
    return Decode(data, size, out, limits, true);
}

namespace {

// Loads the whole file and decodes from that buffer, which lives until Decode returns. If reading
// fails, the caller's image is emptied here, since Decode is not reached.
ImageResult DecodeFile(const std::string& utf8Path, DecodedImage* out, const DecodeLimits& limits,
                       bool firstOnly) {
    std::vector<uint8_t> bytes;
    if (ImageResult r = ReadImageFile(utf8Path, &bytes); r != ImageResult::Ok) {
        if (out) *out = DecodedImage{};
        return r;
    }
    return Decode(bytes.data(), bytes.size(), out, limits, firstOnly);
}

} // namespace

ImageResult DecodeImageFile(const std::string& utf8Path, DecodedImage* out, const DecodeLimits& limits) {
    return DecodeFile(utf8Path, out, limits, false);
}

// The file is still read whole; the saving is in a GIF's later frames, which are not decoded.
ImageResult DecodeFirstFrameFile(const std::string& utf8Path, DecodedImage* out, const DecodeLimits& limits) {
    return DecodeFile(utf8Path, out, limits, true);
}

} // namespace platform::image
