/*
 * Draws through the Direct2D back end and looks at what arrives: pixels on a bitmap target, glyph
 * runs caught by a recording target, or the layouts selected on a wrapping surface. Lines come
 * from LineFixture and fonts from FontSetFixture, and the tests point each run's fontSet at one of
 * those sets before drawing. On the bitmap target a test calls BeginDraw, clears to white and
 * draws; InkBox and Ink then take whatever is not white as drawn.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "../fonts/support/font_set_fixture.h"
#include "compose/measure_cells.h"
#include "render/font_choice.h"
#include "render/line_walk_d2d.h"
#include "support/line_fixture.h"
#include "support/primitive_target.h"

namespace render {
namespace {

namespace d2d = platform::dwrite;
using testing::LineFixture;

// Release returns the count left after it, so adding a reference and dropping it again reads the
// current count without changing it.
uint32_t RefCount(platform::IUnknown* p) {
    p->AddRef();
    return p->Release();
}

// A bitmap render target with its factory and brush, and the counted references a line call takes.
struct Target {
    platform::ComPtr<d2d::ID2D1Factory> factory;
    platform::ComPtr<d2d::ID2D1BitmapRenderTarget> target = fonts::testing::MakeRenderTarget();
    platform::ComPtr<d2d::ID2D1SolidColorBrush> brush;
    platform::ComPtr<d2d::IDWriteFactory> dwrite = fonts::testing::MakeFactory();
    // The brush is made by the render target, which its member initializer has already set up when
    // this body runs.
    Target() {
        d2d::D2D1CreateFactory(d2d::D2D1_FACTORY_TYPE_SINGLE_THREADED, d2d::ID2D1Factory::kIid, factory.PutVoid());
        target->CreateSolidColorBrush(d2d::ColorF(0, 0, 0), brush.Put());
    }
    D2DLineContext Context() const {
        D2DLineContext c;
        c.dwriteFactory = dwrite.Get();
        c.d2dFactory = factory;
        c.renderTarget = platform::ComPtr<d2d::ID2D1RenderTarget>(target.Get(), true);
        c.brush = brush;
        return c;
    }
    // The bounds of the pixels that are not white.
    platform::Rect InkBox() {
        cairo_surface_t* s = d2d::GetRenderTargetSurface(target.Get());
        // Pending cairo drawing has to reach the image data before the pixels are read.
        cairo_surface_flush(s);
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        // Starts inside out, so the first inked pixel sets all four sides. right and bottom are
        // exclusive: a lone pixel at (5, 7) gives 5, 7, 6, 8. A blank target leaves left greater
        // than right.
        platform::Rect box{w, h, 0, 0};
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                                y * cairo_image_surface_get_stride(s));
            for (int x = 0; x < w; ++x) {
                // The top byte is masked off; red, green and blue alone decide.
                if ((row[x] & 0xFFFFFF) == 0xFFFFFF) continue;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
        return box;
    }
    // Pixels that are not white.
    int Ink() {
        cairo_surface_t* s = d2d::GetRenderTargetSurface(target.Get());
        cairo_surface_flush(s);
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        int ink = 0;
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                                y * cairo_image_surface_get_stride(s));
            for (int x = 0; x < w; ++x)
                if ((row[x] & 0xFFFFFF) != 0xFFFFFF) ++ink;
        }
        return ink;
    }
};

// The table takes four ways through the call: no font set, the end of the line, a nested call that
// ends at its stop run, and failed work buffers. The reference counts have to be back where they
// were after each.
TEST(DrawDisplayLineD2D, ReleasesItsThreeReferencesOnEveryWayOut) {
    const std::u16string sup = u"［＃「漢字」は上付き小文字］";
    struct Case {
        const char* name;
        std::u16string source;
        std::vector<testing::RunSpec> runs;
        bool fontSet;
        bool failBuffers;
    };
    const std::vector<Case> cases = {
        {"no font set", u"あ", {{1}}, false, false},
        {"line end", u"あ", {{1}}, true, false},
        {"a nested call meets its stop run", u"前｜漢字《かんじ》" + sup + u"後",
         {{1}, {1, 0x40}, {2, 0x4}, {5, 0x40}, {testing::Count(sup), 0x40}, {1}}, true, false},
        {"no work buffers", u"あ", {{1}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(c.source, c.runs);
        fonts::testing::FontSetFixture fonts;
        fonts::FontSet& set = fonts.Add(fonts::testing::kFixedFace, true);
        for (compose::TextRun* r = f.line.firstRun.get(); r; r = r->next.get())
            r->fontSet = c.fontSet ? &set : nullptr;
        Target t;
        // Counted before a context exists. The context passed to the draw is a temporary that is
        // gone by the end of its statement, so a higher count afterwards means the call kept a
        // reference.
        const uint32_t before[3] = {RefCount(t.factory.Get()), RefCount(t.target.Get()), RefCount(t.brush.Get())};
        if (c.failBuffers) FailNextLineBuffersForTest();
        t.target->BeginDraw();
        const d2d::D2D1_COLOR_F white = d2d::ColorF(1, 1, 1);
        t.target->Clear(&white);
        EXPECT_EQ(DrawDisplayLineD2D(f.request, t.Context()), 0.0f);
        t.target->EndDraw();
        EXPECT_EQ(RefCount(t.factory.Get()), before[0]);
        EXPECT_EQ(RefCount(t.target.Get()), before[1]);
        EXPECT_EQ(RefCount(t.brush.Get()), before[2]);
        // The target was cleared to white, so a call that gave up before its first text leaves no
        // ink at all.
        if (!c.fontSet || c.failBuffers) { EXPECT_EQ(t.Ink(), 0) << "nothing drawn"; }
    }
}

// Halving and letter spacing reach the glyph run: the layout's glyph advances are forced to the walk's.
TEST(DrawDisplayLineD2D, GlyphAdvancesFollowTheWalk) {
    // The fixture face gives 14 to each character. Spacing 2 makes that 16; the first of two
    // commas is halved to 7 and the second stays at 14. Kerning is on in all three cases, and あい
    // is not changed by it.
    struct Case {
        const char* name;
        std::u16string text;
        int spacing;
        std::vector<float> glyphs; // DIPs at pixels per DIP 1
    };
    const std::vector<Case> cases = {
        {"as shaped", u"あい", 0, {14, 14}},
        {"spacing added to each", u"あい", 2, {16, 16}},
        {"the first of two commas halved", u"、、", 0, {7, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(c.text, {{testing::Count(c.text)}});
        fonts::testing::FontSetFixture fonts;
        fonts::FontSet& set = fonts.Add(fonts::testing::kFixedFace, true);
        set.Spacing = c.spacing;
        set.Kerning = 1;
        set.KerningScope = 1;
        f.line.firstRun->fontSet = &set;
        Target t;
        testing::PrimitiveTarget recorder;
        testing::PrimitiveBrush brush;
        D2DLineContext context = t.Context();
        context.renderTarget = platform::ComPtr<d2d::ID2D1RenderTarget>(&recorder, true);
        context.brush = platform::ComPtr<d2d::ID2D1SolidColorBrush>(&brush, true);
        DrawDisplayLineD2D(f.request, context);
        // The forced advances are still in the set's own layout after the draw, so drawing a line
        // alters the font set that its runs point to.
        EXPECT_EQ(set.dwVariants[fonts::Base].layout->advances, c.glyphs);
        ASSERT_EQ(recorder.glyphRuns.size(), 1u);
        EXPECT_EQ(recorder.glyphRuns[0].advances, c.glyphs) << "the glyph run is drawn with them";
    }
}

// Device pixels are divided by the pixels per DIP before Direct2D sees them.
TEST(DrawDisplayLineD2D, PixelsPerDipOneAndAHalf) {
    // The pixel rectangle 30, 60, 90, 120 becomes 20, 40, 60, 80 DIPs. The bitmap target itself
    // has one pixel per DIP, so InkBox can be compared with DIP values directly.
    fonts::testing::FontSetFixture fonts;
    fonts::FontSet& set = fonts.Add(fonts::testing::kFixedFace, true);
    Target t;
    D2DLineContext context = t.Context();
    context.pixelsPerDip = 1.5f;
    D2DSurface<float> surface(context);
    surface.SelectFont(set.dwVariants[fonts::Base].layout.Get());
    t.target->BeginDraw();
    const d2d::D2D1_COLOR_F white = d2d::ColorF(1, 1, 1);
    t.target->Clear(&white);
    surface.FillRect(platform::Rect{30, 60, 90, 120}, 0, false);
    const platform::Rect fill = t.InkBox();
    EXPECT_EQ(fill.left, 20) << "the fill is the pixel rectangle / 1.5";
    EXPECT_EQ(fill.top, 40);
    EXPECT_EQ(fill.right, 60);
    EXPECT_EQ(fill.bottom, 80);
    // Wipes the fill, which would otherwise be counted into the glyph's box.
    t.target->Clear(&white);
    const char16_t text[] = u"一";
    float advances[1] = {0}, total = 0;
    surface.MeasureAdvances(text, 1, advances, total);
    EXPECT_EQ(total, 14 * 1.5f) << "DirectWrite advances are multiplied by the pixels per DIP";
    surface.DrawText(150, 300, platform::Rect{}, text, 1, advances);
    ASSERT_EQ(t.target->EndDraw(), platform::S_OK);
    const platform::Rect ink = t.InkBox();
    EXPECT_GE(ink.left, 99);
    EXPECT_LE(ink.left, 104) << "the piece at (150, 300) is drawn at (100, 200) DIPs";
    // The fixture glyph fills its em box: 0.8 em above the baseline at 200, 0.2 em below.
    EXPECT_NEAR(ink.top, 200 - 0.8 * 14, 1.5) << ink.top;
    // The edges are thus expected at 188.8 and 202.8; the tolerance of 1.5 leaves room for partly
    // covered pixels.
    EXPECT_NEAR(ink.bottom, 200 + 0.2 * 14, 1.5) << ink.bottom;

    // Exactly: the glyph run's origin on the baseline at (100, 200) DIPs.
    testing::PrimitiveTarget recorder;
    testing::PrimitiveBrush brush;
    D2DLineContext recorded = context;
    recorded.renderTarget = platform::ComPtr<d2d::ID2D1RenderTarget>(&recorder, true);
    recorded.brush = platform::ComPtr<d2d::ID2D1SolidColorBrush>(&brush, true);
    D2DSurface<float> onRecorder(recorded);
    onRecorder.SelectFont(set.dwVariants[fonts::Base].layout.Get());
    // With baseline alignment the y handed over is the baseline itself, so 300 / 1.5 gives 200
    // with no ascent added.
    onRecorder.SetTextAlign(platform::gfx::TA_BASELINE);
    onRecorder.DrawText(150, 300, platform::Rect{}, text, 1, advances);
    ASSERT_EQ(recorder.glyphRuns.size(), 1u);
    EXPECT_FLOAT_EQ(recorder.glyphRuns[0].transform._31, 100);
    EXPECT_FLOAT_EQ(recorder.glyphRuns[0].transform._32, 200);
    // The 21 pixels measured above are divided again: 21 / 1.5 is 14.
    EXPECT_EQ(recorder.glyphRuns[0].advances, std::vector<float>{14}) << "the advance back in DIPs";
}

// A coarse check from the line down to real pixels: it asks for a fair amount of ink and leaves
// positions and advances to the tests with a recorder.
TEST(DrawDisplayLineD2D, DrawsTheRunThroughTheSetsFlowLayouts) {
    LineFixture f(u"あいう", {{3}});
    fonts::testing::FontSetFixture fonts;
    fonts::FontSet& set = fonts.Add(fonts::testing::kFixedFace, true);
    f.line.firstRun->fontSet = &set;
    Target t;
    t.target->BeginDraw();
    const d2d::D2D1_COLOR_F white = d2d::ColorF(1, 1, 1);
    t.target->Clear(&white);
    DrawDisplayLineD2D(f.request, t.Context());
    ASSERT_EQ(t.target->EndDraw(), platform::S_OK);
    EXPECT_GT(t.Ink(), 50);
}

// Draws through a surface and notes which layout each text went to.
class NotingSurface final : public D2DLineSurface {
public:
    // Holds a reference, so the inner surface must outlive this one. Apart from the notes taken in
    // SelectFont and DrawText, calls and results pass through unchanged, because the walk places
    // its text by what the inner surface measures.
    explicit NotingSurface(D2DLineSurface& inner) : inner_(inner) {}
    fonts::FlowLayout* SelectFont(fonts::FlowLayout* f) override {
        layout_ = f;
        return inner_.SelectFont(f);
    }
    uint32_t SetTextAlign(uint32_t a) override { return inner_.SetTextAlign(a); }
    void SetTextColor(platform::gfx::COLORREF c) override { inner_.SetTextColor(c); }
    void Measure(const char16_t* t, int n, float* e, float& total) override { inner_.Measure(t, n, e, total); }
    void MeasureAdvances(const char16_t* t, int n, float* a, float& total) override {
        inner_.MeasureAdvances(t, n, a, total);
    }
    void DrawText(float x, float y, const platform::Rect& clip, const char16_t* t, int n, const float* a) override {
        // Copied by length, so the note does not depend on the caller's buffer afterwards. The
        // layout is the one from the latest SelectFont, which makes the order of the two calls
        // matter.
        drawn.push_back({std::u16string(t, static_cast<size_t>(n)), layout_});
        inner_.DrawText(x, y, clip, t, n, a);
    }
    void FillRect(const platform::Rect& r, platform::gfx::COLORREF c, bool b) override { inner_.FillRect(r, c, b); }
    void DrawLines(const PenSpec& p, const Segment* s, int n) override { inner_.DrawLines(p, s, n); }
    void DrawPolyline(const PenSpec& p, const platform::Point* s, int n) override { inner_.DrawPolyline(p, s, n); }
    std::vector<std::pair<std::u16string, fonts::FlowLayout*>> drawn;

private:
    D2DLineSurface& inner_;
    fonts::FlowLayout* layout_ = nullptr;
};

// First each variant number is looked up through FontOf and has to lead to the layout in the same
// slot. Then a vertical line with ruby is drawn to see that the walk really picks the ruby slot,
// whose em size is 0.6 of the base.
TEST(DirectWriteFontSet, EveryFontOfTheFontChoiceHasItsLayoutAndRubyIsDrawnAtRubySize) {
    fonts::testing::FontSetFixture fonts;
    fonts::FontSet& set = fonts.Add(fonts::testing::kVerticalFixedFace, true);
    for (int v = 0; v < fonts::kFontSetVariantCount; ++v) {
        SCOPED_TRACE(v);
        ASSERT_TRUE(set.dwVariants[static_cast<size_t>(v)].layout);
        FontChoice choice;
        choice.variant = v;
        EXPECT_EQ(D2DNumberModel::FontOf(set, choice), set.dwVariants[static_cast<size_t>(v)].layout.Get());
    }
    LineFixture f(u"漢《かん》", {{1}, {4, 0x40}}, true);
    for (compose::TextRun* r = f.line.firstRun.get(); r; r = r->next.get())
        r->fontSet = &set;
    f.settings.Rubi = 1;
    Target t;
    D2DLineContext context = t.Context();
    D2DSurface<float> surface(context);
    // Wrapped around the real surface, so the line is still measured and drawn as usual while the
    // layouts are noted.
    NotingSurface noting(surface);
    t.target->BeginDraw();
    DrawDisplayLineD2D(f.request, noting);
    t.target->EndDraw();
    // The base character comes first and its ruby second; the ruby brackets are not drawn.
    ASSERT_EQ(noting.drawn.size(), 2u);
    EXPECT_EQ(noting.drawn[1].first, u"かん");
    fonts::FlowLayout* ruby = noting.drawn[1].second;
    EXPECT_EQ(ruby, set.dwVariants[fonts::MainRate3].layout.Get());
    EXPECT_FLOAT_EQ(ruby->emSize[0], set.dwVariants[fonts::Base].layout->emSize[0] * 0.6f);
}

// In a vertical layout upright characters go out as sideways runs (angle 0), others turned a quarter
// turn (angle 90, not sideways): both under the same quarter-turn transform, by the platform's convention.
TEST(DirectWriteFontSet, VerticalRunsTurnByTheSidewaysConvention) {
    fonts::testing::FontSetFixture fonts;
    fonts::FontSet& set = fonts.Add(fonts::testing::kVerticalFixedFace, true);
    fonts::FlowLayout* layout = set.dwVariants[fonts::Base].layout.Get();
    testing::PrimitiveTarget target;
    testing::PrimitiveBrush brush;
    platform::ComPtr<d2d::IDWriteFactory> factory = fonts::testing::MakeFactory();
    const char16_t text[] = u"あa";
    float advances[2];
    int32_t glyphs[2];
    // Has to come before DrawRuns, which is given no text: the glyphs it draws are those that this
    // measuring left in the layout.
    compose::MeasureRunWidthDWrite(text, layout, advances, glyphs, 2, 1.0f, true);
    layout->DrawRuns(&target, nullptr, factory.Get(), &brush, 0, 24, 100, 50, 1.0f, 0);
    ASSERT_EQ(target.glyphRuns.size(), 2u);
    EXPECT_TRUE(target.glyphRuns[0].sideways) << "the kana stands upright";
    EXPECT_FALSE(target.glyphRuns[1].sideways) << "the Latin letter lies turned";
    for (const auto& run : target.glyphRuns) {
        // A quarter turn has a cosine of 0 and a sine of 1 or -1. The absolute value leaves the
        // sign, and so the direction of the turn, unchecked.
        EXPECT_NEAR(run.transform._11, 0, 1e-6);
        EXPECT_NEAR(std::abs(run.transform._12), 1, 1e-6) << "a quarter turn";
    }
}

} // namespace
} // namespace render
