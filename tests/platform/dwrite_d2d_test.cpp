// Direct2D: bitmap and compatible render targets, clear under aliased clips, brush opacity, bitmap copies
// and drawing, EndDraw errors, and glyph runs (vertical, colour bitmap, plain).
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/dwrite/d2d.h"

namespace {

using namespace platform;
using namespace platform::dwrite;

// Sets the reported system version for a scope. The destructor removes the variable and does not
// bring an earlier value back, so when an inner WinVer ends, an outer one has no effect any more.
struct WinVer {
    explicit WinVer(const char* v) { setenv("REKTA_WINVER", v, 1); }
    ~WinVer() { unsetenv("REKTA_WINVER"); }
};

// A white canvas with a black brush. The constructor leaves the target between BeginDraw and
// EndDraw, so a test can draw at once and closes the drawing itself. The default properties give
// 96 DPI, where one DIP is one pixel, so drawing coordinates and Pixel coordinates agree until a
// test changes the DPI or the transform.
struct Scene {
    ComPtr<ID2D1Factory> factory;
    ComPtr<ID2D1BitmapRenderTarget> target;
    ComPtr<ID2D1SolidColorBrush> brush;
    Scene(uint32_t w, uint32_t h) {
        EXPECT_EQ(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, ID2D1Factory::kIid, factory.PutVoid()),
                  S_OK);
        D2D1_RENDER_TARGET_PROPERTIES props;
        EXPECT_EQ(factory->CreateBitmapRenderTarget(&props, {w, h}, target.Put()), S_OK);
        target->CreateSolidColorBrush(ColorF(0, 0, 0), brush.Put());
        target->BeginDraw();
        D2D1_COLOR_F white = ColorF(1, 1, 1);
        target->Clear(&white);
    }
    // Reads the cairo image directly, so the surface is flushed first to bring pending drawing
    // into memory. The stride counts bytes, which is why the row offset is added before the cast
    // to 32-bit pixels. The result is 0xAARRGGBB; x and y must lie inside the target, as nothing
    // checks them.
    uint32_t Pixel(int x, int y) {
        cairo_surface_t* s = GetRenderTargetSurface(target.Get());
        cairo_surface_flush(s);
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                           y * cairo_image_surface_get_stride(s))[x];
    }
    // Ink: pixels clearly darker than white, and whether any of them is coloured.
    struct Ink {
        // The bounds start inside out so that the first ink pixel sets all four through min and
        // max. Right and bottom are exclusive. When count is 0 the bounds mean nothing, so tests
        // check the count before using them.
        int count = 0, left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
        bool colored = false;
    };
    // Takes a half-open rectangle in pixels: x1 and y1 are not read, so neighbouring areas can
    // share an edge without counting a pixel twice.
    Ink InkIn(int x0, int y0, int x1, int y1) {
        Ink ink;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                uint32_t p = Pixel(x, y);
                int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                // White sums to 765. A faint edge pixel of 220 per channel (660) is dropped, while
                // a mid grey of 128 (384) counts as ink.
                if (r + g + b > 600) continue;
                ++ink.count;
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x + 1);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y + 1);
                // Greys have equal channels and a spread of 0, so antialiased black never counts
                // as coloured; pure red has a spread of 255.
                ink.colored |= std::max({r, g, b}) - std::min({r, g, b}) > 60;
            }
        return ink;
    }
};

TEST(D2DTarget, ClearClipOpacityAndCopies) {
    Scene s(40, 20);
    // Rounding takes 10.2 to 10 and 20.7 to 21, so columns 10 to 20 and rows 5 to 14 turn red.
    D2D1_RECT_F clip = RectF(10.2f, 5, 20.7f, 15);
    s.target->PushAxisAlignedClip(&clip, D2D1_ANTIALIAS_MODE_ALIASED);
    D2D1_COLOR_F red = ColorF(1, 0, 0);
    // Clear respects the clip on the stack; without that the whole canvas would be red and the two
    // white checks below would fail.
    s.target->Clear(&red);
    s.target->PopAxisAlignedClip();
    EXPECT_EQ(s.Pixel(10, 5), 0xFFFF0000u);
    EXPECT_EQ(s.Pixel(20, 14), 0xFFFF0000u);
    EXPECT_EQ(s.Pixel(21, 14), 0xFFFFFFFFu); // the aliased clip rounds to whole pixels
    EXPECT_EQ(s.Pixel(9, 5), 0xFFFFFFFFu);

    // A half-opaque black fill over white.
    s.brush->SetOpacity(0.5f);
    D2D1_RECT_F r = RectF(25, 0, 30, 5);
    s.target->FillRectangle(&r, s.brush.Get());
    s.brush->SetOpacity(1.0f);
    // Half of 255 is 127.5, so the check allows either rounding.
    EXPECT_NEAR(int(s.Pixel(27, 2) & 0xFF), 128, 1);

    // The picture copied into a bitmap and drawn back elsewhere at twice the size.
    ComPtr<ID2D1Bitmap> copy;
    D2D1_BITMAP_PROPERTIES props{{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED}, 96, 96};
    ASSERT_EQ(s.target->CreateBitmap({10, 10}, nullptr, 0, &props, copy.Put()), S_OK);
    // Left, top, right, bottom: exactly the red block, 10 by 10 like the bitmap that receives it.
    D2D1_RECT_U src{10, 5, 20, 15};
    ASSERT_EQ(copy->CopyFromRenderTarget(nullptr, s.target.Get(), &src), S_OK);
    // The right edge 41 lies one pixel past the 40-pixel target. Such a rectangle is refused as a
    // whole, not trimmed.
    D2D1_RECT_U tooBig{0, 0, 41, 20};
    EXPECT_EQ(copy->CopyFromRenderTarget(nullptr, s.target.Get(), &tooBig), E_INVALIDARG);
    // The 10 by 10 copy lands in a 5 by 5 square at the origin. Nearest-neighbour sampling blends
    // nothing, so the pixel can be compared with exact red.
    D2D1_RECT_F dest = RectF(0, 0, 5, 5);
    s.target->DrawBitmap(copy.Get(), &dest, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
    EXPECT_EQ(s.Pixel(2, 2), 0xFFFF0000u);
    EXPECT_EQ(s.target->EndDraw(), S_OK);

    // Unbalanced clips are reported at the end of drawing.
    s.target->BeginDraw();
    s.target->PushAxisAlignedClip(&clip, D2D1_ANTIALIAS_MODE_ALIASED);
    EXPECT_EQ(s.target->EndDraw(), D2DERR_WRONG_STATE);
    EXPECT_EQ(s.target->EndDraw(), D2DERR_WRONG_STATE); // no BeginDraw
}

TEST(D2DTarget, CompatibleTargetsAndDpi) {
    Scene s(100, 50);
    // 100 pixels at 192 DPI are 100 × 96 / 192 = 50 DIPs.
    s.target->SetDpi(192, 192);
    D2D1_SIZE_F size = s.target->GetSize();
    EXPECT_EQ(size.width, 50.0f); // DIPs at 192 DPI
    ComPtr<ID2D1BitmapRenderTarget> compat;
    // With both sizes given, the new target's DPI follows from their ratio, 30 × 96 / 30 = 96, and
    // not from the parent's 192.
    D2D1_SIZE_F want{30.0f, 20.0f};
    D2D1_SIZE_U pixels{30, 20};
    ASSERT_EQ(s.target->CreateCompatibleRenderTarget(
                  &want, &pixels, nullptr, D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE, compat.Put()),
              S_OK);
    EXPECT_EQ(compat->GetPixelSize().width, 30u);
    float dx = 0, dy = 0;
    compat->GetDpi(&dx, &dy);
    EXPECT_EQ(dx, 96.0f);
    ComPtr<ID2D1Bitmap> bitmap;
    ASSERT_EQ(compat->GetBitmap(bitmap.Put()), S_OK);
    EXPECT_EQ(bitmap->GetPixelSize().height, 20u);
    D2D1_SIZE_U huge{100000, 10};
    ComPtr<ID2D1Bitmap> none;
    // An oversized bitmap fails with an error and leaves the output pointer empty.
    EXPECT_EQ(s.target->CreateBitmap(huge, nullptr, 0, nullptr, none.Put()), E_INVALIDARG);
    EXPECT_FALSE(none);
    s.target->EndDraw();
}

// The two resolutions of a target are kept apart: its size in DIPs, its drawing and a compatible target
// asked for in DIPs all follow each axis's own; a resolution of 0 stands for 96.
TEST(D2DTarget, EachAxisKeepsItsOwnResolution) {
    ComPtr<ID2D1Factory> factory;
    ASSERT_EQ(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, ID2D1Factory::kIid, factory.PutVoid()), S_OK);
    // The first pair is the resolution asked for, the second the one the target must report.
    struct Case {
        float dpiX, dpiY, x, y;
    } cases[] = {{192, 96, 192, 96}, {96, 192, 96, 192}, {0, 144, 96, 144}, {288, 0, 288, 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpiX << " x " << c.dpiY);
        D2D1_RENDER_TARGET_PROPERTIES props;
        props.dpiX = c.dpiX;
        props.dpiY = c.dpiY;
        ComPtr<ID2D1BitmapRenderTarget> target;
        ASSERT_EQ(factory->CreateBitmapRenderTarget(&props, {96, 48}, target.Put()), S_OK);
        float x = 0, y = 0;
        target->GetDpi(&x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        const D2D1_SIZE_F size = target->GetSize();
        // At 192 DPI the 96 pixels are 48 DIPs wide, and at 288 they are 32.
        EXPECT_FLOAT_EQ(size.width, 96 * 96 / c.x);
        EXPECT_FLOAT_EQ(size.height, 48 * 96 / c.y);

        // A square of 10 DIPs covers 10 × dpi / 96 pixels on each axis.
        ComPtr<ID2D1SolidColorBrush> black;
        target->CreateSolidColorBrush(ColorF(0, 0, 0), black.Put());
        target->BeginDraw();
        D2D1_COLOR_F white = ColorF(1, 1, 1);
        target->Clear(&white);
        D2D1_RECT_F square = RectF(0, 0, 10, 10);
        target->FillRectangle(&square, black.Get());
        EXPECT_EQ(target->EndDraw(), S_OK);
        cairo_surface_t* s = GetRenderTargetSurface(target.Get());
        cairo_surface_flush(s);
        // The square starts at the origin, so the furthest dark pixel plus one is its size in
        // pixels on that axis.
        int right = 0, bottom = 0;
        for (int py = 0; py < 48; ++py)
            for (int px = 0; px < 96; ++px)
                if ((reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                                 py * cairo_image_surface_get_stride(s))[px] & 0xFF) < 128) {
                    right = std::max(right, px + 1);
                    bottom = std::max(bottom, py + 1);
                }
        // 10 DIPs give 20 pixels at 192 DPI, 15 at 144 and 30 at 288. The table's resolutions all
        // give whole pixels, so the cast drops nothing.
        EXPECT_EQ(right, static_cast<int>(10 * c.x / 96));
        EXPECT_EQ(bottom, static_cast<int>(10 * c.y / 96));

        ComPtr<ID2D1BitmapRenderTarget> compat;
        // Without a pixel size it is worked out from the DIPs and the parent's resolution: at 192
        // x 96, 20 x 10 DIPs become 40 x 10 pixels.
        D2D1_SIZE_F want{20.0f, 10.0f};
        ASSERT_EQ(target->CreateCompatibleRenderTarget(&want, nullptr, nullptr,
                                                       D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE, compat.Put()),
                  S_OK);
        EXPECT_EQ(compat->GetPixelSize().width, static_cast<uint32_t>(20 * c.x / 96));
        EXPECT_EQ(compat->GetPixelSize().height, static_cast<uint32_t>(10 * c.y / 96));
        compat->GetDpi(&x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// The hook a test uses to lose the device: the next EndDraw of any target says "recreate", once.
TEST(D2DTarget, ForcedRecreateResultComesOnceFromTheNextEndDraw) {
    Scene s(10, 10);
    // Closes the drawing the Scene constructor began and shows that EndDraw succeeds before the
    // hook is armed.
    EXPECT_EQ(s.target->EndDraw(), S_OK);
    FailNextEndDrawWithRecreateTarget();
    s.target->BeginDraw();
    EXPECT_EQ(s.target->EndDraw(), D2DERR_RECREATE_TARGET);
    // Pins the numeric value as well as the name. HRESULT is signed and this value has its top bit
    // set, hence the cast.
    EXPECT_EQ(static_cast<uint32_t>(D2DERR_RECREATE_TARGET), 0x8899000Cu);
    s.target->BeginDraw();
    EXPECT_EQ(s.target->EndDraw(), S_OK);
}

TEST(D2DTarget, DeviceContext4OnlyOnWindows10) {
    Scene s(4, 4);
    ComPtr<ID2D1DeviceContext4> dc;
    EXPECT_EQ(s.target.As(&dc), S_OK);
    // The version is consulted at each query, so an object made earlier stops offering the newer
    // interface.
    WinVer v("6.3");
    EXPECT_EQ(s.target.As(&dc), E_NOINTERFACE);
    ComPtr<ID2D1Factory2> f2;
    EXPECT_EQ(s.factory.As(&f2), S_OK);
    // Replaces "6.3" while the first WinVer is still alive; both end together with the test.
    WinVer older("6.1");
    EXPECT_EQ(s.factory.As(&f2), E_NOINTERFACE);
}

// Turns a text into glyph ids by plain character lookup, one per code point, without shaping. The
// way leads from family name to collection index, family, regular font and face, so the named
// family has to be installed.
struct Glyphs {
    ComPtr<IDWriteFactory> factory;
    ComPtr<IDWriteFontFace> face;
    std::vector<uint16_t> ids;
    Glyphs(const char16_t* family, std::u16string_view text) {
        DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, IDWriteFactory::kIid,
                            reinterpret_cast<IUnknown**>(factory.Put()));
        ComPtr<IDWriteFontCollection> coll;
        factory->GetSystemFontCollection(coll.Put(), 0);
        uint32_t index;
        BOOL exists;
        coll->FindFamilyName(family, &index, &exists);
        ComPtr<IDWriteFontFamily> fam;
        coll->GetFontFamily(index, fam.Put());
        ComPtr<IDWriteFont> font;
        fam->GetFirstMatchingFont(DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
                                  DWRITE_FONT_STYLE_NORMAL, font.Put());
        font->CreateFontFace(face.Put());
        std::vector<uint32_t> cps;
        for (size_t i = 0; i < text.size(); ++i) {
            char32_t c = text[i];
            // Joins a surrogate pair: D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The bounds check keeps a high surrogate at the very end from reading past the text.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size())
                c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
            cps.push_back(c);
        }
        ids.resize(cps.size());
        face->GetGlyphIndices(cps.data(), uint32_t(cps.size()), ids.data());
    }
    // The run only points at the face and ids held here, so this object must outlive its use. The
    // null advances and offsets leave the spacing to the font's own advances.
    DWRITE_GLYPH_RUN Run(float em, BOOL sideways) const {
        return {face.Get(), em, uint32_t(ids.size()), ids.data(), nullptr, nullptr, sideways, 0};
    }
};

TEST(D2DGlyphs, SidewaysRunUnderTheTurnStacksUprightGlyphsDownward) {
    Scene s(60, 140);
    Glyphs g(u"IPAMincho", u"一一");
    DWRITE_GLYPH_RUN run = g.Run(40.0f, 1);
    // A quarter turn clockwise with the line's centre at x = 30.
    D2D1_MATRIX_3X2_F turn{0, 1, -1, 0, 30, 10};
    // The matrix sends (x, y) to (30 - y, 10 + x): the baseline starts at (30, 10), and the second
    // glyph, 40 units along, starts at row 50. That is why the two areas below are rows 10 to 50
    // and 50 to 90.
    s.target->SetTransform(&turn);
    s.target->DrawGlyphRun({0, 0}, &run, s.brush.Get(), DWRITE_MEASURING_MODE_NATURAL);
    D2D1_MATRIX_3X2_F id = IdentityMatrix();
    s.target->SetTransform(&id);
    // Two horizontal strokes one above the other, centred on the line.
    Scene::Ink first = s.InkIn(0, 10, 60, 50), second = s.InkIn(0, 50, 60, 90);
    ASSERT_GT(first.count, 0);
    ASSERT_GT(second.count, 0);
    EXPECT_GT(first.right - first.left, 3 * (first.bottom - first.top)); // "一" stands upright
    EXPECT_NEAR((first.left + first.right) / 2.0, 30, 3);
    // Ink below row 90 would mean an advance of more than one em.
    EXPECT_EQ(s.InkIn(0, 90, 60, 140).count, 0);
    s.target->EndDraw();
}

TEST(D2DGlyphs, ColourBitmapGlyphsDrawInColourOnlyThroughTheColourPath) {
    Glyphs g(u"Noto Color Emoji", u"😀");
    DWRITE_GLYPH_RUN run = g.Run(40.0f, 0);
    // The same run at the same origin goes to two canvases, so the drawing call is the only
    // difference between the results.
    Scene colour(60, 60), plain(60, 60);
    ComPtr<ID2D1DeviceContext4> dc;
    ASSERT_EQ(colour.target.As(&dc), S_OK);
    dc->DrawColorBitmapGlyphRun(DWRITE_GLYPH_IMAGE_FORMATS_PNG, {5, 45}, &run, DWRITE_MEASURING_MODE_NATURAL,
                                D2D1_COLOR_BITMAP_GLYPH_SNAP_OPTION_DEFAULT);
    plain.target->DrawGlyphRun({5, 45}, &run, plain.brush.Get(), DWRITE_MEASURING_MODE_NATURAL);
    Scene::Ink c = colour.InkIn(0, 0, 60, 60), p = plain.InkIn(0, 0, 60, 60);
    EXPECT_GT(c.count, 100);
    EXPECT_TRUE(c.colored);
    EXPECT_GT(p.count, 100); // the plain path draws the glyph's shape in the brush colour
    // The brush is black, so antialiasing yields only greys.
    EXPECT_FALSE(p.colored);
    colour.target->EndDraw();
    plain.target->EndDraw();
}

} // namespace
