// The Direct2D renderer's pictures: still pictures in the rectangle GDI gives them, pictures that do not
// decode drawing nothing, GIFs taking animation slots by their 64-bit keys up to ten and within the
// frames' budget, and a look-ahead that decodes nothing.
#include "render/image_draw_d2d.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../support/picture_files.h"
#include "../support/test_folder.h"
#include "platform/base/strings.h"
#include "platform/gfx/gdi.h"
#include "platform/image/image_file.h"
#include "render/image_draw_gdi.h"
#include "text/text_position.h"

namespace render {
namespace {

namespace dw = platform::dwrite;
namespace img = platform::image;
namespace fs = std::filesystem;
using platform::ComPtr;

// Flushes cairo first so that pending drawing is in memory. The stride is in bytes, so the row
// offset is added to the byte pointer before the cast, and x then counts whole 32-bit pixels. The
// caller keeps x and y inside the surface, as nothing here checks them.
uint32_t PixelAt(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    return reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(s))[x];
}

// A 600 x 400 bitmap target at pixels per DIP 1, cleared to white, with an imaging factory.
class ImageDrawD2D : public ::testing::Test {
protected:
    // Each test starts from the same folder name, so pictures kept from an earlier test under the
    // same path are forgotten first; otherwise they could be drawn in place of a new file.
    // BeginDraw is left open here so that tests can draw at once, and TearDown ends the frame.
    void SetUp() override {
        dir = rekta_test::FreshTestFolder("image_draw_d2d");
        img::ForgetKeptImages();
        ForgetKeptPictures();
        dw::D2D1CreateFactory(dw::D2D1_FACTORY_TYPE_SINGLE_THREADED, dw::ID2D1Factory::kIid,
                              factory.PutVoid());
        dw::D2D1_RENDER_TARGET_PROPERTIES props;
        factory->CreateBitmapRenderTarget(&props, {600, 400}, target.Put());
        img::CreateImagingFactory(imaging.Put());
        // The context is given plain pointers to the fixture's target, imaging factory and table,
        // so those must stay alive for as long as runs are drawn through it.
        context = {target.Get(), imaging.Get(), 1.0f, &table};
        target->BeginDraw();
        const dw::D2D1_COLOR_F white{1, 1, 1, 1};
        target->Clear(&white);
    }
    void TearDown() override {
        target->EndDraw();
        fs::remove_all(dir);
    }
    // A run 50 across in the 600 x 400 area, starting at pen 7. The key identifies a GIF's
    // animation slot, so tests with several GIFs give each run its own, while still pictures can
    // share the default.
    PictureRun Run(const std::string& file, int64_t key = 1) const {
        PictureRun r;
        r.path = platform::Utf8ToUtf16((dir / file).string());
        r.key = key;
        r.extent = 50;
        r.line.vertical = true;
        r.line.floatModel = true;
        r.line.area = {0, 0, 600, 400};
        r.line.pen = 7;
        r.line.ascentEdge = 5;
        r.line.descentEdge = 35;
        r.line.lowerEdge = 40;
        return r;
    }
    // Ends the frame so that the drawing has reached the surface, then opens it again for further
    // draws. It must be called with a frame open, as SetUp leaves it.
    uint32_t At(int x, int y) {
        target->EndDraw();
        const uint32_t p = PixelAt(dw::GetRenderTargetSurface(target.Get()), x, y);
        target->BeginDraw();
        return p;
    }
    // A slot counts as used by its key alone, so one filled in by hand counts as soon as its key
    // is set.
    int SlotsInUse() const {
        int n = 0;
        for (const AnimationSlot& s : table.slots)
            n += s.key != kFreeAnimationSlot;
        return n;
    }
    // The two frames cover the whole picture in neighbouring colours, so a single pixel tells
    // which frame was drawn: color 1 gives red, then green. Calling this again with the same name
    // replaces the file, and the returned name goes straight to Run.
    std::string Gif(const std::string& name, int color) {
        rekta_test::WriteFile(
            (dir / name).string(),
            rekta_test::MakeGif(20, 20,
                                {{0, 0, 20, 20, 10, 0, -1, color}, {0, 0, 20, 20, 10, 0, -1, color + 1}}));
        return name;
    }

    fs::path dir;
    ComPtr<dw::ID2D1Factory> factory;
    ComPtr<dw::ID2D1BitmapRenderTarget> target;
    ComPtr<img::IWICImagingFactory> imaging;
    AnimationTable table;
    D2DPictureContext context;
};

TEST_F(ImageDrawD2D, AStillPictureStandsWhereTheGdiRendererPutsIt) {
    rekta_test::WriteFile((dir / "fig.png").string(), rekta_test::MakePng(200, 100, 0xFF2040C0u));
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        PictureRun run = Run("fig.png");
        run.line.vertical = vertical;
        run.line.hasText = true;
        ImagePlace place;
        ASSERT_TRUE(DrawImageRunD2D(context, run, place));
        // The GDI renderer gets the same run with the float model off. Its left and top may lie
        // one pixel away from Direct2D's, but the width, the height and the length along the line
        // must agree exactly.
        run.line.floatModel = false;
        platform::gfx::UniqueDC dc(platform::gfx::CreateCompatibleDC(nullptr));
        const ImagePlace gdi = DrawImageRunGdi(dc.get(), run);
        EXPECT_NEAR(place.rect.left, gdi.rect.left, 1);
        EXPECT_NEAR(place.rect.top, gdi.rect.top, 1);
        EXPECT_EQ(place.rect.right - place.rect.left, gdi.rect.right - gdi.rect.left);
        EXPECT_EQ(place.rect.bottom - place.rect.top, gdi.rect.bottom - gdi.rect.top);
        EXPECT_EQ(place.along, gdi.along);
        EXPECT_EQ(At(place.rect.left + 2, place.rect.top + 2) & 0xFFFFFF, 0x2040C0u);
    }
    EXPECT_EQ(SlotsInUse(), 0) << "a still picture takes no slot";
}

TEST_F(ImageDrawD2D, APictureThatDoesNotDecodeDrawsNothing) {
    const std::vector<uint8_t> png = rekta_test::MakePng(200, 100);
    // Forty bytes keep the PNG signature (8) and the whole header chunk (25) but break off in what
    // follows, so the size can still be read while the pixels cannot. Such a file must fail like
    // one that is missing.
    rekta_test::WriteFile((dir / "cut.png").string(), std::vector<uint8_t>(png.begin(), png.begin() + 40));
    // Opening a FIFO for reading normally waits for a writer. No writer ever comes here, so a
    // reader that simply opened the file would hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo.gif").c_str(), 0600), 0);
    fs::create_directories(dir / "folder.png");
    for (const char* file : {"missing.png", "cut.png", "fifo.gif", "folder.png"}) {
        SCOPED_TRACE(file);
        ImagePlace place;
        // A value no placement would give, so that a failed draw that still wrote to place is
        // noticed.
        place.along = -5;
        EXPECT_FALSE(DrawImageRunD2D(context, Run(file), place));
        EXPECT_EQ(place.along, -5) << "nothing placed";
    }
    ImagePlace place;
    PictureRun refused = Run("x.png");
    refused.path.clear();
    EXPECT_FALSE(DrawImageRunD2D(context, refused, place));
    // The point lies where a picture 50 across would have stood, so anything drawn by one of the
    // failed runs would show here.
    EXPECT_EQ(At(580, 20), 0xFFFFFFFFu);
    EXPECT_EQ(SlotsInUse(), 0);
}

TEST_F(ImageDrawD2D, AGifTakesASlotAndIsNotReadAgainWhileItLives) {
    Gif("anim.gif", 1);
    ImagePlace place;
    const int64_t key = text::MakeWidePosition(5000, 3, 7); // past what 32 bits hold
    ASSERT_TRUE(DrawImageRunD2D(context, Run("anim.gif", key), place));
    // The lookup uses the full key again. If the upper bits were lost when the slot was stored,
    // the entry would not be found under it.
    const SlotLookup look = FindAnimationSlot(table, key);
    ASSERT_EQ(look.found, 0);
    EXPECT_EQ(table.slots[0].frameCount, 2u);
    EXPECT_EQ(table.timerStarted, 1);
    EXPECT_EQ(At(place.rect.left + 10, place.rect.top + 10) & 0xFFFFFF, 0xFF0000u) << "frame 1 red";
    // Replaced on disk: the slot goes on with the old frames, moved to its second.
    Gif("anim.gif", 4);
    // Moves the animation on by hand, without waiting for a timer. The next draw must show green,
    // the second frame of the old file, although the file on disk now holds other colours.
    table.slots[0].currentFrame = 1;
    ASSERT_TRUE(DrawImageRunD2D(context, Run("anim.gif", key), place));
    EXPECT_EQ(At(place.rect.left + 10, place.rect.top + 10) & 0xFFFFFF, 0x00FF00u) << "old frame 2 green";
    // Freed, the image is read anew.
    FreeAnimationSlot(table.slots[0]);
    ASSERT_TRUE(DrawImageRunD2D(context, Run("anim.gif", key), place));
    // The target is not cleared between the draws, so this pixel was green a moment ago. White
    // therefore means that the new first frame was painted over it, not that nothing was drawn.
    EXPECT_EQ(At(place.rect.left + 10, place.rect.top + 10) & 0xFFFFFF, 0xFFFFFFu) << "new frame 1 white";
}

TEST_F(ImageDrawD2D, ASingleFrameGifTakesASlotAndSetsTheTimer) {
    rekta_test::WriteFile((dir / "one.gif").string(),
                          rekta_test::MakeGif(20, 20, {{0, 0, 20, 20, 10, 0, -1, 2}}));
    ImagePlace place;
    ASSERT_TRUE(DrawImageRunD2D(context, Run("one.gif", 11), place));
    const SlotLookup look = FindAnimationSlot(table, 11);
    ASSERT_GE(look.found, 0);
    // One frame is enough to be treated as an animation: the slot is taken and the timer started
    // just as for a GIF of two frames.
    EXPECT_EQ(table.slots[static_cast<size_t>(look.found)].frames.size(), 1u);
    EXPECT_EQ(table.timerStarted, 1);
}

TEST_F(ImageDrawD2D, TenGifsAnimateAndTheEleventhStaysStill) {
    for (int i = 0; i < 11; ++i) {
        const std::string name = Gif("g" + std::to_string(i) + ".gif", 1 + i % 3);
        // The paragraph-like middle argument changes with i, which gives eleven different keys.
        // With equal keys the GIFs would share a slot and the table would never fill up.
        PictureRun run = Run(name, text::MakeWidePosition(0, i, 0));
        run.line.pen = 25 * i;
        ImagePlace place;
        // The eleventh draw must succeed as well: a full table costs a GIF its animation, not its
        // picture.
        ASSERT_TRUE(DrawImageRunD2D(context, run, place)) << i;
    }
    EXPECT_EQ(SlotsInUse(), 10);
    EXPECT_EQ(FindAnimationSlot(table, text::MakeWidePosition(0, 10, 0)).found, -1);
}

TEST_F(ImageDrawD2D, AGifBeyondTheFramesBudgetIsDrawnStill) {
    // Slot 0 is filled by hand to use up the budget: 8192 x 8192 pixels at 4 bytes each are
    // 268,435,456 bytes. The other slots stay free, so the small GIF is kept out of the table by
    // the budget and not by a lack of slots.
    AnimationSlot& big = table.slots[0];
    big.key = 99;
    big.logicalWidth = big.logicalHeight = 8192; // 256 MiB in one frame
    big.frames.resize(1);
    Gif("anim.gif", 1);
    ImagePlace place;
    ASSERT_TRUE(DrawImageRunD2D(context, Run("anim.gif", 7), place));
    EXPECT_EQ(FindAnimationSlot(table, 7).found, -1);
    EXPECT_EQ(At(place.rect.left + 10, place.rect.top + 10) & 0xFFFFFF, 0xFF0000u) << "its first frame";
}

TEST_F(ImageDrawD2D, ALookAheadPlacesByTheHeaderAndDecodesNothing) {
    Gif("anim.gif", 1);
    PictureRun run = Run("anim.gif", 3);
    run.lookAhead = true;
    ImagePlace place;
    ASSERT_TRUE(DrawImageRunD2D(context, run, place));
    // The 20 x 20 picture is fitted to the extent of 50, so it takes 50 along the line. The size
    // is known although no slot is taken, no timer started and no pixel drawn.
    EXPECT_EQ(place.along, 50);
    EXPECT_EQ(SlotsInUse(), 0);
    EXPECT_EQ(table.timerStarted, 0);
    EXPECT_EQ(At(place.rect.left + 10, place.rect.top + 10), 0xFFFFFFFFu);
    run.path = platform::Utf8ToUtf16((dir / "missing.gif").string());
    // A look-ahead still needs a readable file; without one there is no size to place by.
    EXPECT_FALSE(DrawImageRunD2D(context, run, place));
}

// A PNG of fine stripes and a soft edge of alpha, so that scaling it down mixes neighbouring pixels.
std::vector<uint8_t> StripedPng(int w, int h, uint32_t base) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            // The cells are 3 pixels wide and 2 high and alternate like a chessboard. Scaled down,
            // several of them fall into one pixel, so a different way of scaling shows in the
            // result.
            const bool stripe = (x / 3 + y / 2) % 2 == 0;
            p[0] = stripe ? static_cast<uint8_t>(base >> 16) : static_cast<uint8_t>(x * 255 / w);
            p[1] = stripe ? static_cast<uint8_t>(base >> 8) : static_cast<uint8_t>(y * 255 / h);
            p[2] = static_cast<uint8_t>(base);
            // The alpha climbs from 0 at x = 0 to 228 at x = 19 and is 255 from there on. The
            // colours are not multiplied by it, as PNG stores them plain.
            p[3] = x < 20 ? static_cast<uint8_t>(x * 12) : 255;
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer given, libpng only reports the number of bytes needed. The second call writes
    // them, and the vector is then cut to the size really written.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// A still picture drawn again comes from the copy kept at its drawn size: the pixels are those of the
// whole picture drawn into its place, wherever the place lies, at another size, and after the file changed.
TEST_F(ImageDrawD2D, APictureDrawnAgainHasThePixelsOfTheWholePictureDrawnInItsPlace) {
    const std::string file = (dir / "fig.png").string();
    rekta_test::WriteFile(file, StripedPng(331, 97, 0xFF2040C0u));
    // What the page shows without any kept copy: the decoded picture drawn into the place.
    auto expected = [&](const ImagePlace& place) {
        ComPtr<dw::ID2D1BitmapRenderTarget> other;
        dw::D2D1_RENDER_TARGET_PROPERTIES props;
        factory->CreateBitmapRenderTarget(&props, {600, 400}, other.Put());
        ComPtr<img::IWICBitmapDecoder> decoder;
        ComPtr<img::IWICBitmapFrameDecode> frame;
        ComPtr<img::IWICFormatConverter> converter;
        ComPtr<dw::ID2D1Bitmap> bitmap;
        EXPECT_EQ(imaging->CreateDecoderFromFilename(platform::Utf8ToUtf16(file).c_str(), nullptr,
                                                     img::GENERIC_READ, img::WICDecodeMetadataCacheOnLoad,
                                                     decoder.Put()),
                  platform::S_OK);
        decoder->GetFrame(0, frame.Put());
        imaging->CreateFormatConverter(converter.Put());
        // Direct2D draws from premultiplied pixels, so the PNG's plain alpha has to be converted
        // before a bitmap is made of it.
        converter->Initialize(frame.Get(), img::GUID_WICPixelFormat32bppPBGRA, img::WICBitmapDitherTypeNone,
                              nullptr, 1.0, img::WICBitmapPaletteTypeMedianCut);
        // The bitmap is made by the same target that draws it, since Direct2D bitmaps belong to
        // the target that created them.
        other->CreateBitmapFromWicBitmap(converter.Get(), nullptr, bitmap.Put());
        other->BeginDraw();
        const dw::D2D1_COLOR_F white{1, 1, 1, 1};
        other->Clear(&white);
        const dw::D2D1_RECT_F dest{float(place.rect.left), float(place.rect.top), float(place.rect.right),
                                   float(place.rect.bottom)};
        other->DrawBitmap(bitmap.Get(), &dest, 1.0f, dw::D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
        other->EndDraw();
        return other;
    };
    // Counts the pixels that differ between the page and a fresh drawing of the file. It then
    // clears the page to white and leaves the frame open, so that the next case starts without the
    // picture just compared.
    auto compare = [&](const ImagePlace& place) {
        ComPtr<dw::ID2D1BitmapRenderTarget> other = expected(place);
        cairo_surface_t* want = dw::GetRenderTargetSurface(other.Get());
        target->EndDraw();
        cairo_surface_t* got = dw::GetRenderTargetSurface(target.Get());
        // The kept copy is the picture scaled once and then copied: the scaler's fixed-point rounding may
        // put a channel a step or two off what scaling it straight into the page gives, never more.
        int differing = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 600; ++x) {
                const uint32_t a = PixelAt(got, x, y), b = PixelAt(want, x, y);
                for (int shift = 0; shift < 32; shift += 8)
                    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 2) {
                        // Only the first differing pixel is reported, as a picture gone wrong
                        // could otherwise print a line for thousands of them. The break makes a
                        // pixel count once however many channels are off.
                        if (!differing) ADD_FAILURE() << x << "," << y << " " << std::hex << a << " " << b;
                        ++differing;
                        break;
                    }
            }
        target->BeginDraw();
        const dw::D2D1_COLOR_F white{1, 1, 1, 1};
        target->Clear(&white);
        return differing;
    };
    struct Case {
        const char* what;
        int32_t left, extent;
        uint32_t colour; // non-zero: the file is written anew first
    };
    // The order matters, because each case meets the copies left by those before it: the second
    // can reuse the first's, the fourth needs a new size, the fifth goes back to the old one, and
    // the last must not use any copy of the old file.
    const Case cases[] = {
        {"first draw", 0, 50, 0},
        {"drawn again", 0, 50, 0},
        {"moved", 37, 50, 0},
        {"another size", 37, 80, 0},
        {"the first size again", 0, 50, 0},
        {"the file changed", 0, 50, 0xFF10A030u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.colour) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a new modification time
            rekta_test::WriteFile(file, StripedPng(331, 97, c.colour));
        }
        PictureRun run = Run("fig.png");
        // Both sides move together, so the area keeps its width of 600 and the picture is shifted
        // without being scaled differently.
        run.line.area.left = c.left;
        run.line.area.right = 600 + c.left;
        run.extent = c.extent;
        ImagePlace place;
        ASSERT_TRUE(DrawImageRunD2D(context, run, place));
        // An empty place would compare white with white and pass, so the picture must have a real
        // width first.
        EXPECT_GT(place.rect.right - place.rect.left, 10);
        EXPECT_EQ(compare(place), 0);
    }
    EXPECT_EQ(SlotsInUse(), 0);
}

} // namespace
} // namespace render
