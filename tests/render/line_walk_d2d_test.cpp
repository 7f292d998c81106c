#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <cairo.h>

#include "../fonts/support/font_set_fixture.h"
#include "render/line_walk_d2d.h"
#include "support/line_fixture.h"

namespace render {
namespace {

namespace d2d = platform::dwrite;
using testing::LineFixture;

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

TEST(DrawDisplayLineD2D, ReleasesItsThreeReferencesOnEveryWayOut) {
    struct Case {
        const char* name;
        bool fontSet;
    };
    for (const Case& c : {Case{"no font set", false}, Case{"line end", true}}) {
        SCOPED_TRACE(c.name);
        LineFixture f(u"あ", {{1}});
        fonts::testing::FontSetFixture fonts;
        fonts::FontSet& set = fonts.Add(fonts::testing::kFixedFace, true);
        f.line.firstRun->fontSet = c.fontSet ? &set : nullptr;
        Target t;
        const uint32_t before[3] = {RefCount(t.factory.Get()), RefCount(t.target.Get()), RefCount(t.brush.Get())};
        t.target->BeginDraw();
        EXPECT_EQ(DrawDisplayLineD2D(f.request, t.Context()), 0.0f);
        t.target->EndDraw();
        EXPECT_EQ(RefCount(t.factory.Get()), before[0]);
        EXPECT_EQ(RefCount(t.target.Get()), before[1]);
        EXPECT_EQ(RefCount(t.brush.Get()), before[2]);
    }
}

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

} // namespace
} // namespace render
