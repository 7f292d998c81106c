// The recording render target the Direct2D drawing tests read: glyph positions under the transform,
// brush colours at the call, and pixels that still reach the bitmap behind it.
#include <gtest/gtest.h>

#include "platform/dwrite/d2d.h"
#include "support/recording_target.h"

namespace render::testing {
namespace {

// Each glyph stands at the origin plus the advances before it, then its own offset is added; the
// ascender offset is subtracted from y. Glyph 1 lies at 2 + 10 + 1.5 = 13.5 with y -2. The turn
// maps (x, y) to (100 - y, 50 + x), which gives (102, 63.5). The last advance, 8, affects no
// expected position.
TEST(RecordingTarget, GlyphRunPositionsFollowAdvancesOffsetsAndTheTransform) {
    auto target = RecordingRenderTarget::Create({40, 40});
    ASSERT_TRUE(target);
    const uint16_t glyphs[3] = {1, 2, 3};
    const float advances[3] = {10, 12.5f, 8};
    const dw::DWRITE_GLYPH_OFFSET offsets[3] = {{0, 0}, {1.5f, 2}, {0, 0}};
    dw::DWRITE_GLYPH_RUN run{};
    run.glyphCount = 3;
    run.glyphIndices = glyphs;
    run.glyphAdvances = advances;
    run.glyphOffsets = offsets;
    // A quarter turn clockwise about (100, 50): +x along the run becomes +y on the target.
    const dw::D2D1_MATRIX_3X2_F turn{0, 1, -1, 0, 100, 50};
    target->SetTransform(&turn);
    platform::ComPtr<dw::ID2D1SolidColorBrush> brush;
    ASSERT_EQ(target->CreateSolidColorBrush(dw::ColorFromRgb(0x336699), brush.Put()), platform::S_OK);
    target->DrawGlyphRun({2, 0}, &run, brush.Get(), dw::DWRITE_MEASURING_MODE_NATURAL);

    const auto runs = target->Of(D2DOp::DrawGlyphRun);
    ASSERT_EQ(runs.size(), 1u) << target->Dump();
    const RecordedGlyphRun& r = runs[0]->run;
    struct Case {
        float localX, localY, worldX, worldY;
    } const expected[] = {{2, 0, 100, 52}, {13.5f, -2, 102, 63.5f}, {24.5f, 0, 100, 74.5f}};
    // Stop on a wrong count, since the loop indexes r.world without a check.
    ASSERT_EQ(r.world.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(r.local[i].x, expected[i].localX);
        EXPECT_FLOAT_EQ(r.local[i].y, expected[i].localY);
        EXPECT_FLOAT_EQ(r.world[i].x, expected[i].worldX);
        EXPECT_FLOAT_EQ(r.world[i].y, expected[i].worldY);
    }
    EXPECT_FLOAT_EQ(runs[0]->colour.b, 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(runs[0]->transform._31, 100);
}

TEST(RecordingTarget, DrawsThroughARealBitmapAndCopiesFromIt) {
    auto target = RecordingRenderTarget::Create({20, 10});
    ASSERT_TRUE(target);
    platform::ComPtr<dw::ID2D1SolidColorBrush> brush;
    target->CreateSolidColorBrush(dw::ColorFromRgb(0xFF0000), brush.Put());
    target->BeginDraw();
    const dw::D2D1_COLOR_F white = dw::ColorFromRgb(0xFFFFFF);
    target->Clear(&white);
    const dw::D2D1_RECT_F r{0, 0, 5, 10};
    target->FillRectangle(&r, brush.Get());
    // The opacity changes after the fill, so the fill stays opaque red on the bitmap while the
    // later outline is recorded with alpha 0.5: the colour is taken at each call.
    brush->SetOpacity(0.5f);
    target->DrawRectangle(&r, brush.Get(), 1.5f, nullptr);

    platform::ComPtr<dw::ID2D1Bitmap> copy;
    ASSERT_EQ(target->CreateBitmap({20, 10}, nullptr, 0, nullptr, copy.Put()), platform::S_OK);
    EXPECT_EQ(copy->CopyFromRenderTarget(nullptr, target.Get(), nullptr), platform::S_OK);
    target->nextEndDrawResult = dw::D2DERR_RECREATE_TARGET;
    EXPECT_EQ(target->EndDraw(), dw::D2DERR_RECREATE_TARGET);

    cairo_surface_t* s = dw::GetRenderTargetSurface(target.Get());
    ASSERT_NE(s, nullptr);
    // Cairo needs a flush before its pixels are read directly. Reading only the first row makes
    // the stride unnecessary, and the mask drops the top byte of each pixel. Pixel 2 lies inside
    // the filled span 0 to 5, pixel 10 outside it.
    cairo_surface_flush(s);
    const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    EXPECT_EQ(row[2] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(row[10] & 0xFFFFFF, 0xFFFFFFu);

    const auto rects = target->Of(D2DOp::DrawRectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0]->args, (std::vector<float>{0, 0, 5, 10, 1.5f}));
    EXPECT_FLOAT_EQ(rects[0]->colour.a, 0.5f);
    // The test holds the one remaining reference, so the records must not keep the brush alive.
    EXPECT_EQ(RefCountOf(brush.Get()), 1u);
}

} // namespace
} // namespace render::testing
