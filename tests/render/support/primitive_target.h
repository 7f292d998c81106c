// A render target and brush that draw nothing and record the lines, filled rectangles and glyph runs
// they are given, with the brush colour and opacity and the transform in force; for tests of the
// Direct2D drawing primitives and glyph runs.
#pragma once

#include <vector>

#include "platform/dwrite/d2d.h"

namespace render::testing {

namespace d2d = platform::dwrite;

// References are counted but never free the object, so a test can own it directly, even on the
// stack, and read its fields after the last Release. A brush starts at opacity 1 with a zeroed
// colour.
class PrimitiveBrush final : public d2d::ID2D1SolidColorBrush {
public:
    platform::HRESULT QueryInterface(const platform::Guid&, void** out) override {
        *out = nullptr;
        return platform::E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    void SetOpacity(float o) override { opacity = o; }
    float GetOpacity() override { return opacity; }
    void SetColor(const d2d::D2D1_COLOR_F* c) override { colour = *c; }
    d2d::D2D1_COLOR_F GetColor() override { return colour; }
    uint32_t refs = 1;
    float opacity = 1;
    d2d::D2D1_COLOR_F colour{};
};

// One DrawLine call, copied at the time of the call, so later changes to the brush or the
// transform don't alter it. The brush opacity is not kept here, unlike in RecordedFill.
struct RecordedLine {
    d2d::D2D1_POINT_2F from, to;
    float width;
    // True when a stroke style was passed, even one with no dashes, which leaves dashes empty just
    // as a null style does.
    bool styled;
    d2d::D2D1_COLOR_F colour;
    bool identity;             // the transform was the identity
    std::vector<float> dashes; // of the stroke style, when there is one
};
// Keeps the whole transform, where a line keeps just whether it was the identity, so rotation and
// offset can be checked. Origin, brush and glyph indices are dropped.
struct PrimitiveGlyphRun {
    d2d::D2D1_MATRIX_3X2_F transform;
    bool sideways;
    std::vector<float> advances;
};
// The rectangle is stored as passed, without the transform being applied or noted.
struct RecordedFill {
    d2d::D2D1_RECT_F rect;
    d2d::D2D1_COLOR_F colour;
    float opacity;
};

// Lines, fills and glyph runs go into separate lists, each in call order, so the order between two
// kinds of call is lost. Like the brush, the target never deletes itself. Clips, bitmap draws,
// rectangle outlines and antialias modes are accepted without a trace.
class PrimitiveTarget final : public d2d::ID2D1RenderTarget {
public:
    platform::HRESULT QueryInterface(const platform::Guid&, void** out) override {
        *out = nullptr;
        return platform::E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    // The creation calls fail and leave their out pointers untouched, so a caller has to check the
    // result, and a brush has to be made outside the target.
    platform::HRESULT CreateBitmap(d2d::D2D1_SIZE_U, const void*, uint32_t, const d2d::D2D1_BITMAP_PROPERTIES*,
                         d2d::ID2D1Bitmap**) override {
        return platform::E_NOTIMPL;
    }
    platform::HRESULT CreateBitmapFromWicBitmap(platform::image::IWICBitmapSource*, const d2d::D2D1_BITMAP_PROPERTIES*,
                                      d2d::ID2D1Bitmap**) override {
        return platform::E_NOTIMPL;
    }
    platform::HRESULT CreateSolidColorBrush(const d2d::D2D1_COLOR_F&, d2d::ID2D1SolidColorBrush**) override {
        return platform::E_NOTIMPL;
    }
    platform::HRESULT CreateCompatibleRenderTarget(const d2d::D2D1_SIZE_F*, const d2d::D2D1_SIZE_U*,
                                         const d2d::D2D1_PIXEL_FORMAT*, d2d::D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS,
                                         d2d::ID2D1BitmapRenderTarget**) override {
        return platform::E_NOTIMPL;
    }
    void DrawLine(d2d::D2D1_POINT_2F p0, d2d::D2D1_POINT_2F p1, d2d::ID2D1Brush* brush, float width,
                  d2d::ID2D1StrokeStyle* style) override {
        // The cast is unchecked: a brush given to DrawLine or FillRectangle must be a
        // PrimitiveBrush. DrawGlyphRun ignores its brush and takes any, null included.
        auto* b = static_cast<PrimitiveBrush*>(brush);
        std::vector<float> dashes;
        if (style) {
            dashes.resize(style->GetDashesCount());
            style->GetDashes(dashes.data(), static_cast<uint32_t>(dashes.size()));
        }
        lines.push_back({p0, p1, width, style != nullptr, b->colour, Identity(), std::move(dashes)});
    }
    void DrawRectangle(const d2d::D2D1_RECT_F*, d2d::ID2D1Brush*, float, d2d::ID2D1StrokeStyle*) override {}
    void FillRectangle(const d2d::D2D1_RECT_F* rect, d2d::ID2D1Brush* brush) override {
        auto* b = static_cast<PrimitiveBrush*>(brush);
        fills.push_back({*rect, b->colour, b->opacity});
    }
    void DrawBitmap(d2d::ID2D1Bitmap*, const d2d::D2D1_RECT_F*, float, d2d::D2D1_BITMAP_INTERPOLATION_MODE,
                    const d2d::D2D1_RECT_F*) override {}
    void DrawGlyphRun(d2d::D2D1_POINT_2F, const d2d::DWRITE_GLYPH_RUN* run, d2d::ID2D1Brush*,
                      d2d::DWRITE_MEASURING_MODE) override {
        // The advances are copied, since the array belongs to the caller. glyphAdvances has to
        // hold glyphCount values; 3 glyphs give 3 recorded floats.
        glyphRuns.push_back({transform, run->isSideways != 0,
                             std::vector<float>(run->glyphAdvances, run->glyphAdvances + run->glyphCount)});
    }
    void SetTransform(const d2d::D2D1_MATRIX_3X2_F* t) override { transform = *t; }
    void GetTransform(d2d::D2D1_MATRIX_3X2_F* t) override { *t = transform; }
    void SetAntialiasMode(d2d::D2D1_ANTIALIAS_MODE) override {}
    d2d::D2D1_ANTIALIAS_MODE GetAntialiasMode() override { return d2d::D2D1_ANTIALIAS_MODE_PER_PRIMITIVE; }
    void SetTextAntialiasMode(d2d::D2D1_TEXT_ANTIALIAS_MODE) override {}
    d2d::D2D1_TEXT_ANTIALIAS_MODE GetTextAntialiasMode() override { return d2d::D2D1_TEXT_ANTIALIAS_MODE_DEFAULT; }
    void SetTextRenderingParams(d2d::IDWriteRenderingParams*) override {}
    void GetTextRenderingParams(d2d::IDWriteRenderingParams** p) override { *p = nullptr; }
    void PushAxisAlignedClip(const d2d::D2D1_RECT_F*, d2d::D2D1_ANTIALIAS_MODE) override {}
    void PopAxisAlignedClip() override {}
    void Clear(const d2d::D2D1_COLOR_F*) override {}
    void BeginDraw() override {}
    platform::HRESULT EndDraw() override { return platform::S_OK; }
    d2d::D2D1_PIXEL_FORMAT GetPixelFormat() override {
        return {d2d::DXGI_FORMAT_B8G8R8A8_UNORM, d2d::D2D1_ALPHA_MODE_PREMULTIPLIED};
    }
    void SetDpi(float, float) override {}
    // 96 dpi makes one device-independent unit one pixel, which agrees with GetSize and
    // GetPixelSize both giving 400 by 400.
    void GetDpi(float* x, float* y) override { *x = *y = 96; }
    d2d::D2D1_SIZE_F GetSize() override { return {400, 400}; }
    d2d::D2D1_SIZE_U GetPixelSize() override { return {400, 400}; }

    uint32_t refs = 1;
    d2d::D2D1_MATRIX_3X2_F transform{2, 0, 0, 2, 5, 5}; // anything but the identity until someone sets it
    std::vector<RecordedLine> lines;
    std::vector<RecordedFill> fills;
    std::vector<PrimitiveGlyphRun> glyphRuns;

private:
    // The comparison is exact, so a computed matrix whose _11 comes out as 0.9999999 counts as not
    // the identity.
    bool Identity() const {
        return transform._11 == 1 && transform._12 == 0 && transform._21 == 0 && transform._22 == 1 &&
               transform._31 == 0 && transform._32 == 0;
    }
};

} // namespace render::testing
