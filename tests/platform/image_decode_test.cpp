// Image decoding: GIF frames as stored with their control data, premultiplied PNG pixels, BMP and JPEG,
// the imaging factory's metadata names, and bad input.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/strings.h"
#include "platform/dwrite/d2d.h"
#include "platform/image/image_decode.h"
#include "platform/image/image_file.h"
#include "platform/image/wic.h"

namespace {

using namespace platform;
using namespace platform::image;

// One frame for MakeGif to write. The rectangle is in logical screen coordinates, the delay is in
// GIF units of 1/100 second, and every pixel gets the same palette index, so checking a frame's
// first pixel is enough to identify it.
struct GifFrameSpec {
    int left, top, width, height;
    int delay, disposal, transparent; // transparent: colour index or -1
    int color;                        // palette index filling the frame
};

// Output callback for giflib. UserData is the first argument given to EGifOpen, here the vector
// that collects the file. giflib compares the returned count with the count it asked for, so n
// reports a complete write.
int WriteBytes(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

// A GIF of a 10 × 8 logical screen with a four-colour palette (black, red, green, blue).
std::vector<uint8_t> MakeGif(const std::vector<GifFrameSpec>& frames) {
    std::vector<uint8_t> bytes;
    int err = 0;
    // The encoder keeps the address of bytes and appends to it on each write, so the vector must
    // outlive the encoder.
    GifFileType* gif = EGifOpen(&bytes, WriteBytes, &err);
    GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    // Selects the GIF89a signature, the version that defines graphics control extensions. It has
    // to come before the screen descriptor call, which writes the signature.
    EGifSetGifVersion(gif, true);
    // The arguments after the size are 2 bits of colour resolution and background index 0. giflib
    // copies the map, so the one made above is still this function's to free.
    EGifPutScreenDesc(gif, 10, 8, 2, 0, map);
    for (const GifFrameSpec& f : frames) {
        GraphicsControlBlock gcb{};
        gcb.DelayTime = f.delay;
        gcb.DisposalMode = f.disposal;
        // -1 is giflib's value for no transparent colour, and it leaves the transparency flag
        // clear in the packed extension. Index 0 is a real transparent colour, so the two must
        // stay distinct.
        gcb.TransparentColor = f.transparent;
        GifByteType ext[4];
        size_t n = EGifGCBToExtension(&gcb, ext);
        // A control extension applies to the image that follows it, so it goes out before the
        // image descriptor.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
        // Not interlaced, and with no local colour map, so the frame's indices refer to the global
        // four-colour palette.
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr);
        std::vector<GifPixelType> line(f.width, static_cast<GifPixelType>(f.color));
        for (int y = 0; y < f.height; ++y)
            EGifPutLine(gif, line.data(), f.width);
    }
    // Closing writes the trailer byte and frees the encoder. The vector holds a complete GIF only
    // after this call.
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return bytes;
}

// Writes the bytes under the test temp directory and returns the path, which the caller removes.
// Using a name again replaces the old content, and the kept-picture test relies on that to change
// a file in place.
std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = testing::TempDir() + "/" + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // anyone opens the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

// Encodes w × h pixels of four bytes each, red, green, blue, alpha, with the colour not multiplied
// by alpha. The vector must hold w × h × 4 bytes, since libpng reads that many without knowing its
// length.
std::vector<uint8_t> MakePng(int w, int h, const std::vector<uint8_t>& rgba) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = w;
    img.height = h;
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer, libpng only computes the size needed. The row stride of 0 means tightly
    // packed rows.
    png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr);
    // The second call sets size to the bytes really written, so the vector is cut to that.
    out.resize(size);
    return out;
}

// A w × h JPEG whose pixels are red 200.
std::vector<uint8_t> MakeJpeg(int w, int h) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager must be in place before the compressor is created, because creation can
    // already report errors through it. The standard one ends the process on a fatal error, so no
    // failure is returned here.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Starting from a null pointer and size 0 makes libjpeg allocate the output buffer itself and
    // grow it as needed.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so in_color_space is set first. Quality is
    // set after, as this call would reset it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    // One RGB row serves for the whole picture. Only the first byte of each triple becomes 200;
    // green and blue stay 0.
    std::vector<uint8_t> row(w * 3, 0);
    for (int x = 0; x < w; ++x)
        row[x * 3] = 200;
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    // Finishing flushes the last data and sets out and size to their final values, so both are
    // read only after it.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    // The buffer came from malloc inside libjpeg, and destroying the compressor does not release
    // it.
    free(out);
    return bytes;
}

TEST(ImageDecode, GifFramesComeAsStoredWithTheirControlData) {
    // Three different rectangles, delays and disposals, so a swapped or composed frame shows up.
    // The first fills the screen in red, the second uses index 0 as both its fill and its
    // transparent colour, and the third is blue with no delay.
    auto bytes = MakeGif({{0, 0, 10, 8, 10, 1, -1, 1}, {2, 3, 4, 2, 20, 2, 0, 0}, {5, 1, 3, 5, 0, 3, -1, 3}});
    DecodedImage img;
    ASSERT_EQ(DecodeImageMemory(bytes.data(), bytes.size(), &img), ImageResult::Ok);
    EXPECT_EQ(img.format, ImageFormat::Gif);
    EXPECT_EQ(img.logicalWidth, 10);
    EXPECT_EQ(img.logicalHeight, 8);
    ASSERT_EQ(img.frames.size(), 3u);
    // Expected pixels are 0xAARRGGBB. The transparent index gives 0 in all four channels, not
    // black with zero alpha left to the caller to interpret.
    struct Want {
        int left, top, width, height, delay, disposal;
        bool transparent;
        uint32_t pixel;
    } want[] = {{0, 0, 10, 8, 10, 1, false, 0xFFFF0000u},
                {2, 3, 4, 2, 20, 2, true, 0u},
                {5, 1, 3, 5, 0, 3, false, 0xFF0000FFu}};
    for (int i = 0; i < 3; ++i) {
        const ImageFrame& f = img.frames[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(f.left, want[i].left);
        EXPECT_EQ(f.top, want[i].top);
        EXPECT_EQ(f.width, want[i].width);
        EXPECT_EQ(f.height, want[i].height);
        EXPECT_EQ(f.delay, want[i].delay);
        EXPECT_EQ(f.disposal, want[i].disposal);
        EXPECT_EQ(f.transparent, want[i].transparent);
        // Each frame has only its own rectangle, 4 × 2 = 8 pixels for the second, and not the 80
        // of the screen. The assertion also guards the read of the first pixel below.
        ASSERT_EQ(f.pixels.size(), size_t(f.width * f.height));
        EXPECT_EQ(f.pixels[0], want[i].pixel);
    }

    // The same through the imaging factory's decoder and its metadata names.
    std::string path = WriteTemp("three_frames.gif", bytes);
    ComPtr<IWICImagingFactory> factory;
    ASSERT_EQ(CreateImagingFactory(factory.Put()), S_OK);
    ComPtr<IWICBitmapDecoder> decoder;
    // Widening byte by byte gives correct UTF-16 only for an ASCII path.
    std::u16string upath(path.begin(), path.end());
    ASSERT_EQ(factory->CreateDecoderFromFilename(upath.c_str(), nullptr, GENERIC_READ,
                                                 WICDecodeMetadataCacheOnLoad, decoder.Put()),
              S_OK);
    Guid container;
    decoder->GetContainerFormat(&container);
    EXPECT_TRUE(container == GUID_ContainerFormatGif);
    uint32_t count = 0;
    decoder->GetFrameCount(&count);
    EXPECT_EQ(count, 3u);
    // Screen properties are asked of the decoder, while the control and descriptor properties
    // further down are asked of a single frame.
    ComPtr<IWICMetadataQueryReader> screen;
    ASSERT_EQ(decoder->GetMetadataQueryReader(screen.Put()), S_OK);
    PropVariant v;
    ASSERT_EQ(screen->GetMetadataByName(u"/logscrdesc/Width", &v), S_OK);
    EXPECT_EQ(v.vt, VT_UI2);
    EXPECT_EQ(v.uiVal, 10);
    ComPtr<IWICBitmapFrameDecode> frame;
    // Frame indices start at 0, so this is the second frame: 4 × 2 at (2, 3), with delay 20 and
    // disposal 2.
    ASSERT_EQ(decoder->GetFrame(1, frame.Put()), S_OK);
    ComPtr<IWICMetadataQueryReader> meta;
    frame->GetMetadataQueryReader(meta.Put());
    // Name, variant type and value of each property. The type is checked as well because it
    // decides which member of the variant holds the value. The delay stays as stored, 20 and not
    // 200 milliseconds.
    struct Prop {
        const char16_t* name;
        uint16_t vt;
        uint32_t value;
    } props[] = {{u"/grctlext/Delay", VT_UI2, 20},
                 {u"/grctlext/Disposal", VT_UI1, 2},
                 {u"/imgdesc/Left", VT_UI2, 2},
                 {u"/imgdesc/Top", VT_UI2, 3},
                 {u"/grctlext/TransparentColorIndex", VT_UI1, 0}};
    for (const Prop& p : props) {
        PropVariant pv;
        ASSERT_EQ(meta->GetMetadataByName(p.name, &pv), S_OK);
        EXPECT_EQ(pv.vt, p.vt);
        // 16-bit values are read from uiVal and 8-bit ones from bVal, following the expected type.
        EXPECT_EQ(p.vt == VT_UI2 ? pv.uiVal : pv.bVal, p.value);
        PropVariantClear(&pv);
    }
    EXPECT_EQ(meta->GetMetadataByName(u"/no/such", &v), WINCODEC_ERR_PROPERTYNOTFOUND);
    uint32_t w = 0, h = 0;
    frame->GetSize(&w, &h);
    EXPECT_EQ(w, 4u);
    // 4 × 2 pixels of 4 bytes make 32 bytes with a stride of 16. The second copy below offers only
    // 4 bytes and must be refused.
    std::vector<uint8_t> px(w * h * 4);
    ComPtr<IWICFormatConverter> conv;
    factory->CreateFormatConverter(conv.Put());
    ASSERT_EQ(conv->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                               1.0, WICBitmapPaletteTypeMedianCut),
              S_OK);
    ASSERT_EQ(conv->CopyPixels(nullptr, w * 4, uint32_t(px.size()), px.data()), S_OK);
    // Bytes run blue, green, red, alpha in this format, so index 3 is the alpha of the first
    // pixel.
    EXPECT_EQ(px[3], 0); // frame 2 is drawn in its transparent colour index
    EXPECT_EQ(conv->CopyPixels(nullptr, w * 4, 4, px.data()), E_INVALIDARG); // buffer too small
    std::remove(path.c_str());
}

TEST(ImageDecode, HalfTransparentPngPixelIsPremultiplied) {
    // Two pixels, half-transparent red and opaque blue. The opaque one must come out unchanged by
    // the multiplication.
    auto png = MakePng(2, 1, {255, 0, 0, 128, 0, 0, 255, 255});
    DecodedImage img;
    ASSERT_EQ(DecodeImageMemory(png.data(), png.size(), &img), ImageResult::Ok);
    ASSERT_EQ(img.frames.size(), 1u);
    EXPECT_EQ(img.frames[0].pixels[0], 0x80800000u); // alpha 128, red 255 × 128 / 255
    EXPECT_EQ(img.frames[0].pixels[1], 0xFF0000FFu);
}

// The BMP has 14 + 40 = 54 header bytes, then two rows of 2 × 3 = 6 bytes, each padded to 8, which
// makes 70 in all. Pixel bytes are stored blue, green, red.
TEST(ImageDecode, BmpAndJpeg) {
    // 2 × 2, 24 bits, bottom-up: bottom row blue, white; top row red, green.
    std::vector<uint8_t> bmp = {'B', 'M', 70, 0,   0,   0,   0, 0, 0, 0, 54,  0, 0,   0, 40, 0, 0,  0,
                                2,   0,   0,  0,   2,   0,   0, 0, 1, 0, 24,  0, 0,   0, 0,  0, 16, 0,
                                0,   0,   0,  0,   0,   0,   0, 0, 0, 0, 0,   0, 0,   0, 0,  0, 0,  0,
                                255, 0,   0,  255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0,  0};
    DecodedImage img;
    ASSERT_EQ(DecodeImageMemory(bmp.data(), bmp.size(), &img), ImageResult::Ok);
    EXPECT_EQ(img.format, ImageFormat::Bmp);
    // The rows come out top first although the file stores the bottom one first, and each pixel
    // gets alpha 255, which 24-bit data lacks.
    EXPECT_EQ(img.frames[0].pixels,
              (PixelBuffer{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}));

    const std::vector<uint8_t> jpeg = MakeJpeg(16, 8);
    // The same DecodedImage is used again, so the checks below also need the second decode to
    // replace the BMP's frame.
    ASSERT_EQ(DecodeImageMemory(jpeg.data(), jpeg.size(), &img), ImageResult::Ok);
    EXPECT_EQ(img.format, ImageFormat::Jpeg);
    EXPECT_EQ(img.frames[0].width, 16);
    // JPEG is lossy and converts colours on the way, so red and blue are compared within 8 levels.
    // Alpha has no such loss and must be exact.
    uint32_t p = img.frames[0].pixels[5];
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(int((p >> 16) & 0xFF), 200, 8);
    EXPECT_NEAR(int(p & 0xFF), 0, 8);
}

// 32-bit bitfield BMPs of each info header size, their masks in an order of their own (red in the low
// byte): a 40-byte header has the masks after it, the larger ones inside it.
TEST(ImageDecode, BitfieldBmpMasksForEachHeaderSize) {
    for (const uint32_t headerSize : {40u, 52u, 56u, 108u, 124u}) {
        SCOPED_TRACE(headerSize);
        std::vector<uint8_t> bmp;
        // Appends a value in little-endian order, the byte order of BMP fields.
        auto put32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bmp.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        // Pixels start after the 14-byte file header, the info header and, for 40 bytes only, the
        // 12 bytes of masks behind it. Sizes 40 and 52 both give 66, and 124 gives 138.
        const uint32_t pixelsAt = 14 + headerSize + (headerSize == 40 ? 12 : 0);
        bmp = {'B', 'M'};
        put32(pixelsAt + 8);
        put32(0);
        put32(pixelsAt);
        put32(headerSize);
        put32(2); // 2 × 1
        put32(1);
        put32(1 | 32 << 16); // one plane, 32 bits
        put32(3);            // bitfields
        put32(8);
        // Resolution and colour counts, which complete the first 40 bytes of the info header. The
        // masks therefore land at offset 54 for every header size.
        for (int i = 0; i < 4; ++i)
            put32(0);
        put32(0x000000FF); // red, green, blue masks
        put32(0x0000FF00);
        put32(0x00FF0000);
        // Zero-fills the rest of the larger headers. With 40 or 52 bytes the file is already 66
        // long and nothing is added; from 56 on, the alpha mask is among the zeros.
        bmp.resize(pixelsAt, 0); // no alpha mask
        put32(0x000000FF);       // red, then blue
        put32(0x00FF0000);
        DecodedImage img;
        ASSERT_EQ(DecodeImageMemory(bmp.data(), bmp.size(), &img), ImageResult::Ok);
        ASSERT_EQ(img.frames.size(), 1u);
        // Low byte 0xFF decodes as red because the masks say so. With a zero alpha mask the pixels
        // are opaque, even though their top byte is 0.
        EXPECT_EQ(img.frames[0].pixels, (PixelBuffer{0xFFFF0000u, 0xFF0000FFu}));
    }
}

TEST(ImageDecode, BadInputGivesAClearResult) {
    auto gif = MakeGif({{0, 0, 10, 8, 10, 0, -1, 1}, {0, 0, 10, 8, 10, 0, -1, 2}});
    auto png = MakePng(1, 1, {1, 2, 3, 4});
    std::vector<uint8_t> hugeGif = gif;
    // Bytes 6 to 9 hold the screen width and height, two bytes each, right after the six-byte
    // signature.
    hugeGif[6] = hugeGif[7] = hugeGif[8] = hugeGif[9] = 0xFF; // 65535 × 65535 logical screen
    std::vector<uint8_t> bmpHuge = {'B', 'M', 0, 0,    0,    0, 0, 0,    0,    0, 54, 0, 0, 0,  40,
                                    0,   0,   0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0,  1, 0, 24, 0};
    // The header claims 65535 × 65535 pixels and no pixel data follows. The expected result is
    // TooLarge, not Corrupt, so the size limit must be applied before the missing data is noticed.
    bmpHuge.resize(54, 0);
    // Claims 4 × 4 pixels at 24 bits, which takes 4 rows of 12 = 48 bytes, but only three bytes
    // follow the 54 of headers.
    std::vector<uint8_t> bmpShort = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0,  54, 0, 0, 0, 40, 0, 0, 0, 4,
                                     0,   0,   0, 4, 0, 0, 0, 1, 0, 24, 0,  0, 0, 0, 0,  0, 0, 0, 0,
                                     0,   0,   0, 0, 0, 0, 0, 0, 0, 0,  0,  0, 0, 0, 0,  0, 1, 2, 3};
    std::vector<uint8_t> bmpRle = bmpShort;
    bmpRle[30] = 1; // run-length compression
    // The cuts fall at chosen places: 12 bytes of PNG are the signature and a chunk length, 8
    // bytes of GIF end after the screen width, and dropping 20 from the PNG removes the 12-byte
    // end chunk and 8 bytes before it.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        ImageResult result;
    } cases[] = {
        {"empty", {}, ImageResult::UnknownFormat},
        {"text", {'h', 'e', 'l', 'l', 'o', '!', '!', '!'}, ImageResult::UnknownFormat},
        {"png header only", std::vector<uint8_t>(png.begin(), png.begin() + 12), ImageResult::Corrupt},
        {"png truncated", std::vector<uint8_t>(png.begin(), png.end() - 20), ImageResult::Corrupt},
        {"gif header only", std::vector<uint8_t>(gif.begin(), gif.begin() + 8), ImageResult::Corrupt},
        {"gif huge screen", hugeGif, ImageResult::TooLarge},
        {"bmp huge", bmpHuge, ImageResult::TooLarge},
        {"bmp short pixels", bmpShort, ImageResult::Corrupt},
        {"bmp run-length", bmpRle, ImageResult::UnknownFormat},
        {"jpeg marker only", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0}, ImageResult::Corrupt},
    };
    for (const Case& c : cases) {
        DecodedImage img;
        EXPECT_EQ(DecodeImageMemory(c.bytes.data(), c.bytes.size(), &img), c.result) << c.name;
        // A failed decode leaves no partial frames for a caller to draw by mistake.
        EXPECT_TRUE(img.frames.empty()) << c.name;
    }
    // A GIF cut inside its second frame keeps the frames read before the damage.
    DecodedImage img;
    // The three bytes dropped are the last data byte, the zero that ends the data blocks and the
    // trailer. The second frame is thus incomplete, yet the result is Ok with one frame.
    std::vector<uint8_t> cut(gif.begin(), gif.end() - 3); // into the last frame's data
    EXPECT_EQ(DecodeImageMemory(cut.data(), cut.size(), &img), ImageResult::Ok);
    EXPECT_EQ(img.frames.size(), 1u);
    DecodeLimits tight;
    // The 10 × 8 screen has 80 pixels, over the limit of 50. The same bytes are within the default
    // limits.
    tight.maxPixels = 50;
    EXPECT_EQ(DecodeImageMemory(gif.data(), gif.size(), &img, tight), ImageResult::TooLarge);

    ComPtr<IWICImagingFactory> factory;
    CreateImagingFactory(factory.Put());
    ComPtr<IWICBitmapDecoder> decoder;
    EXPECT_EQ(factory->CreateDecoderFromFilename(u"/nonexistent/a.gif", nullptr, GENERIC_READ,
                                                 WICDecodeMetadataCacheOnLoad, decoder.Put()),
              E_FILE_NOT_FOUND);
    // The file exists but breaks off early, so the factory must answer with a bad image, not with
    // the missing-file code above.
    std::string path = WriteTemp("bad.png", std::vector<uint8_t>(png.begin(), png.begin() + 12));
    std::u16string upath(path.begin(), path.end());
    EXPECT_EQ(factory->CreateDecoderFromFilename(upath.c_str(), nullptr, GENERIC_READ,
                                                 WICDecodeMetadataCacheOnLoad, decoder.Put()),
              WINCODEC_ERR_BADIMAGE);
    EXPECT_FALSE(decoder);
    std::remove(path.c_str());
}

// The size a layout reserves comes from the header and is the size the decoder gives.
TEST(ImageSize, HeadersGiveTheDecodedSize) {
    std::vector<uint8_t> bmp = {
        'B', 'M', 70, 0, 0, 0, 0, 0,    0,    0,    54,   0, 0, 0,  40,
        0,   0,   0,  3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 24, 0}; // 3 × 2 top-down
    // A row of 3 pixels takes 9 bytes, padded to 12. The stored height is -2, which means two rows
    // with the top one first, and the reported height must be the positive 2.
    bmp.resize(54 + 2 * 12, 0);
    std::vector<uint8_t> jpeg = MakeJpeg(33, 17);
    // An application segment and stray bytes before the frame header are passed over as the decoder does.
    std::vector<uint8_t> jpegApp = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x06, 'E', 'x', 'i', 'f', 0x00, 0x00};
    // The segment's length of 6 counts its own two bytes and the four letters, so the two zeros
    // after it belong to no segment. The start marker is already in jpegApp, so the JPEG's own two
    // bytes are skipped.
    jpegApp.insert(jpegApp.end(), jpeg.begin() + 2, jpeg.end());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int width, height;
    } cases[] = {
        {"png", MakePng(7, 3, std::vector<uint8_t>(7 * 3 * 4, 9)), 7, 3},
        {"gif: the logical screen", MakeGif({{2, 1, 4, 3, 10, 0, -1, 1}}), 10, 8},
        {"jpeg", jpeg, 33, 17},
        {"jpeg after a segment", jpegApp, 33, 17},
        {"bmp", bmp, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t w = 0, h = 0;
        ASSERT_EQ(ReadImageSize(c.bytes.data(), c.bytes.size(), &w, &h), ImageResult::Ok);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        DecodedImage img;
        ASSERT_EQ(DecodeImageMemory(c.bytes.data(), c.bytes.size(), &img), ImageResult::Ok);
        // Both readers must agree, or a picture would not fit the space reserved for it. For the
        // GIF that is 10 × 8, although its only frame is 4 × 3.
        EXPECT_EQ(img.logicalWidth, w);
        EXPECT_EQ(img.logicalHeight, h);
        // A file is sized by reading its header only.
        const std::string path = WriteTemp("size.img", c.bytes);
        // Cleared so that the values from the memory read cannot pass for the file's.
        w = h = 0;
        EXPECT_EQ(ReadImageFileSize(path, &w, &h), ImageResult::Ok);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        std::remove(path.c_str());
    }
    // The PNG cut at 20 bytes has its width but not its height. The JPEG cases reach a scan before
    // any frame header, or claim a 32767-byte segment. A GIF screen of width 0 counts as TooLarge,
    // the result also used for oversized ones.
    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
        ImageResult result;
    } bad[] = {
        {"png cut in its header", std::vector<uint8_t>(cases[0].bytes.begin(), cases[0].bytes.begin() + 20),
         ImageResult::Corrupt},
        {"jpeg without a frame header", {0xFF, 0xD8, 0xFF, 0xDA, 0, 2}, ImageResult::Corrupt},
        {"jpeg segment past the end", {0xFF, 0xD8, 0xFF, 0xE0, 0x7F, 0xFF}, ImageResult::Corrupt},
        {"gif screen of no size", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 5, 0}, ImageResult::TooLarge},
        {"not a picture", {'t', 'e', 'x', 't'}, ImageResult::UnknownFormat},
    };
    for (const Bad& b : bad) {
        // Starting from -1 shows that a failure sets both sizes to 0 and does not leave them
        // untouched.
        int32_t w = -1, h = -1;
        EXPECT_EQ(ReadImageSize(b.bytes.data(), b.bytes.size(), &w, &h), b.result) << b.what;
        EXPECT_EQ(w, 0) << b.what;
        EXPECT_EQ(h, 0) << b.what;
    }
}

// A picture drawn again from the same unchanged file is the one decoded before; a changed file is read
// again.
TEST(ImageSize, DecodedPicturesAreKeptWhileTheFileStaysTheSame) {
    // Kept pictures outlive a single test, so each test starts and ends with none.
    ForgetKeptImages();
    const std::string path = WriteTemp("kept.png", MakePng(2, 2, std::vector<uint8_t>(16, 7)));
    ImageResult r;
    auto first = DecodeImageFileKept(path, &r);
    ASSERT_EQ(r, ImageResult::Ok);
    auto again = DecodeImageFileKept(path, &r);
    // Equal addresses show that the second call returned the same picture and did not decode an
    // equal one.
    EXPECT_EQ(first.get(), again.get());
    // Same path, new content of another width. The next call must notice the change and not return
    // the 2 × 2 picture.
    WriteTemp("kept.png", MakePng(3, 2, std::vector<uint8_t>(24, 7)));
    auto changed = DecodeImageFileKept(path, &r);
    ASSERT_EQ(r, ImageResult::Ok);
    EXPECT_NE(changed.get(), first.get());
    EXPECT_EQ(changed->logicalWidth, 3);
    // The path exists but is a device that never ends, so reading it to the end would hang. The
    // call must turn it down as NotFound and return null.
    EXPECT_EQ(DecodeImageFileKept("/dev/zero", &r), nullptr);
    EXPECT_EQ(r, ImageResult::NotFound);
    std::remove(path.c_str());

    // A GIF asked for its first frame only is read no further; a picture kept whole serves both asks.
    ForgetKeptImages();
    const std::string gif =
        WriteTemp("kept.gif", MakeGif({{0, 0, 10, 8, 10, 0, -1, 1}, {0, 0, 10, 8, 10, 0, -1, 2}}));
    // The last argument asks for the first frame only. This runs before the whole decode on
    // purpose: a picture kept with one frame must not answer the later request for all of them.
    auto still = DecodeImageFileKept(gif, &r, {}, true);
    ASSERT_EQ(r, ImageResult::Ok);
    EXPECT_EQ(still->frames.size(), 1u);
    auto whole = DecodeImageFileKept(gif, &r);
    ASSERT_EQ(r, ImageResult::Ok);
    EXPECT_EQ(whole->frames.size(), 2u);
    // The whole picture now answers a first-frame request too, so such a caller can receive more
    // than one frame.
    EXPECT_EQ(DecodeImageFileKept(gif, &r, {}, true).get(), whole.get());
    std::remove(gif.c_str());
    ForgetKeptImages();
}

// A bitmap made from a kept picture draws from the picture's own pixels; a write into that bitmap goes to
// a copy of its own and never reaches the picture or the bitmaps made from it later.
TEST(ImageSize, BitmapsOfAKeptPictureNeverWriteIntoIt) {
    namespace dw = platform::dwrite;
    ForgetKeptImages();
    const std::string path = WriteTemp(
        "shared.png", MakePng(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}));
    ComPtr<dw::ID2D1Factory> d2d;
    ComPtr<dw::ID2D1BitmapRenderTarget> target;
    ComPtr<IWICImagingFactory> imaging;
    ASSERT_EQ(
        dw::D2D1CreateFactory(dw::D2D1_FACTORY_TYPE_SINGLE_THREADED, dw::ID2D1Factory::kIid, d2d.PutVoid()),
        S_OK);
    dw::D2D1_RENDER_TARGET_PROPERTIES props;
    // Wide enough for two 2 × 2 bitmaps side by side, so each can be drawn and read back without
    // covering the other.
    ASSERT_EQ(d2d->CreateBitmapRenderTarget(&props, {4, 2}, target.Put()), S_OK);
    ASSERT_EQ(CreateImagingFactory(imaging.Put()), S_OK);
    // Runs the full path from file to decoder, frame, converter and bitmap on each call. It
    // returns a value, which rules out the ASSERT macros, so a failed step gives a null bitmap
    // that the callers check.
    auto bitmapOfPicture = [&] {
        ComPtr<IWICBitmapDecoder> decoder;
        ComPtr<IWICBitmapFrameDecode> frame;
        ComPtr<IWICFormatConverter> converter;
        ComPtr<dw::ID2D1Bitmap> bitmap;
        EXPECT_EQ(imaging->CreateDecoderFromFilename(Utf8ToUtf16(path).c_str(), nullptr, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnLoad, decoder.Put()),
                  S_OK);
        if (!decoder || decoder->GetFrame(0, frame.Put()) != S_OK ||
            imaging->CreateFormatConverter(converter.Put()) != S_OK)
            return bitmap;
        converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                              1.0, WICBitmapPaletteTypeMedianCut);
        EXPECT_EQ(target->CreateBitmapFromWicBitmap(converter.Get(), nullptr, bitmap.Put()), S_OK);
        return bitmap;
    };
    // Draws the bitmap at its own size with its left edge at the given x and returns the target's
    // pixel there in the top row, which is the bitmap's top left pixel. Nearest-neighbour sampling
    // keeps neighbouring colours from mixing in.
    auto drawnAt = [&](dw::ID2D1Bitmap* bitmap, float left) {
        const dw::D2D1_RECT_F dest{left, 0, left + 2, 2};
        target->BeginDraw();
        target->DrawBitmap(bitmap, &dest, 1.0f, dw::D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
        target->EndDraw();
        cairo_surface_t* s = dw::GetRenderTargetSurface(target.Get());
        // Cairo may hold back drawing, so the surface is flushed before its memory is read
        // directly.
        cairo_surface_flush(s);
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s))[static_cast<int>(left)];
    };
    ComPtr<dw::ID2D1Bitmap> written = bitmapOfPicture();
    ASSERT_TRUE(written);
    const uint32_t black[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    // A null rectangle covers the whole bitmap, and the pitch of 8 is two pixels of 4 bytes.
    ASSERT_EQ(written->CopyFromMemory(nullptr, black, 8), S_OK);
    EXPECT_EQ(drawnAt(written.Get(), 0), 0xFF000000u) << "the write holds in the bitmap written";
    // Made after the write, from the same unchanged file. If the black pixels had reached the
    // shared ones, this bitmap would show black and not red.
    ComPtr<dw::ID2D1Bitmap> later = bitmapOfPicture();
    ASSERT_TRUE(later);
    EXPECT_EQ(drawnAt(later.Get(), 2), 0xFFFF0000u) << "the picture is as decoded";
    ImageResult r;
    // Checks the picture itself as well, without a bitmap or render target between.
    EXPECT_EQ(DecodeImageFileKept(path, &r)->frames[0].pixels[0], 0xFFFF0000u);
    written.Reset();
    later.Reset();
    std::remove(path.c_str());
    ForgetKeptImages();
}

} // namespace
