// A Direct2D render target that records every call with its float arguments, the brush colour and the
// transform in force, and every glyph run with the position of each glyph. It draws through a real
// bitmap render target of the given pixel size, so bitmaps it creates are real and pixels can be read
// back (GetRenderTargetSurface and CopyFromRenderTarget reach the inner target).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dwrite/com.h"
#include "platform/dwrite/d2d.h"

namespace render::testing {

namespace dw = platform::dwrite;

enum class D2DOp {
    BeginDraw,
    EndDraw,
    Clear,
    FillRectangle,
    DrawRectangle,
    DrawLine,
    DrawBitmap,
    DrawGlyphRun,
    DrawColorBitmapGlyphRun,
    DrawSvgGlyphRun,
    SetTransform,
    PushAxisAlignedClip,
    PopAxisAlignedClip,
    SetAntialiasMode,
    SetTextAntialiasMode,
    SetTextRenderingParams,
    CreateBitmap,
    CreateSolidColorBrush,
    CreateCompatibleRenderTarget,
};

const char* D2DOpName(D2DOp op);

struct RecordedGlyphRun {
    dw::IDWriteFontFace* fontFace = nullptr;
    // What tells the face apart once it is gone: its glyph count and metrics at the call.
    uint16_t faceGlyphCount = 0;
    dw::DWRITE_FONT_METRICS faceMetrics{};
    float emSize = 0;
    bool isSideways = false;
    uint32_t bidiLevel = 0;
    std::vector<uint16_t> indices;
    std::vector<float> advances; // as handed in (empty when the run had none)
    std::vector<dw::DWRITE_GLYPH_OFFSET> offsets;
    // Each glyph's origin: along the run from the baseline origin by the advances before it and its own
    // advance offset, lifted by its ascender offset; `local` in the run's coordinates, `world` after the
    // transform (DIPs on the target).
    std::vector<dw::D2D1_POINT_2F> local;
    std::vector<dw::D2D1_POINT_2F> world;
};

struct D2DCall {
    D2DOp op;
    // The call's float arguments in order: rectangles left, top, right, bottom; points x, y; then the
    // stroke width or opacity. SetTransform: the six matrix values. Clear: r, g, b, a.
    std::vector<float> args;
    dw::D2D1_COLOR_F colour{};       // the brush's colour (alpha times its opacity) when a brush is used
    dw::D2D1_MATRIX_3X2_F transform; // the transform in force at the call
    dw::ID2D1StrokeStyle* strokeStyle = nullptr;
    // The stroke style as it was at the call (the style may be released right after): -1 without one.
    int32_t dashStyle = -1;
    std::vector<float> dashes;
    int32_t mode = 0; // antialias or interpolation mode, glyph image format
    RecordedGlyphRun run;
};

class RecordingRenderTarget final : public platform::RefCounted<dw::ID2D1DeviceContext4> {
public:
    // A target drawing on a bitmap of pixelSize at dpi; null when the inner target cannot be made.
    static platform::ComPtr<RecordingRenderTarget> Create(dw::D2D1_SIZE_U pixelSize, float dpi = 96.0f);

    std::vector<D2DCall> calls;
    // Calls of one kind, in order.
    std::vector<const D2DCall*> Of(D2DOp op) const;
    // One line per call ("FillRectangle 1 2 3 4 #ff0000"), for failure messages.
    std::string Dump() const;
    // The next EndDraw returns this result (once) instead of the inner target's.
    platform::HRESULT nextEndDrawResult = platform::S_OK;

    dw::ID2D1BitmapRenderTarget* inner() const { return inner_.Get(); }

    // ID2D1RenderTarget
    platform::HRESULT CreateBitmap(dw::D2D1_SIZE_U size, const void* srcData, uint32_t pitch,
                                   const dw::D2D1_BITMAP_PROPERTIES* properties,
                                   dw::ID2D1Bitmap** bitmap) override;
    platform::HRESULT CreateBitmapFromWicBitmap(platform::image::IWICBitmapSource* source,
                                                const dw::D2D1_BITMAP_PROPERTIES* properties,
                                                dw::ID2D1Bitmap** bitmap) override;
    platform::HRESULT CreateSolidColorBrush(const dw::D2D1_COLOR_F& color,
                                            dw::ID2D1SolidColorBrush** brush) override;
    platform::HRESULT CreateCompatibleRenderTarget(const dw::D2D1_SIZE_F* desiredSize,
                                                   const dw::D2D1_SIZE_U* desiredPixelSize,
                                                   const dw::D2D1_PIXEL_FORMAT* desiredFormat,
                                                   dw::D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS options,
                                                   dw::ID2D1BitmapRenderTarget** target) override;
    void DrawLine(dw::D2D1_POINT_2F p0, dw::D2D1_POINT_2F p1, dw::ID2D1Brush* brush, float strokeWidth,
                  dw::ID2D1StrokeStyle* strokeStyle) override;
    void DrawRectangle(const dw::D2D1_RECT_F* rect, dw::ID2D1Brush* brush, float strokeWidth,
                       dw::ID2D1StrokeStyle* strokeStyle) override;
    void FillRectangle(const dw::D2D1_RECT_F* rect, dw::ID2D1Brush* brush) override;
    void DrawBitmap(dw::ID2D1Bitmap* bitmap, const dw::D2D1_RECT_F* destRect, float opacity,
                    dw::D2D1_BITMAP_INTERPOLATION_MODE interpolation,
                    const dw::D2D1_RECT_F* srcRect) override;
    void DrawGlyphRun(dw::D2D1_POINT_2F baselineOrigin, const dw::DWRITE_GLYPH_RUN* glyphRun,
                      dw::ID2D1Brush* brush, dw::DWRITE_MEASURING_MODE measuringMode) override;
    void SetTransform(const dw::D2D1_MATRIX_3X2_F* transform) override;
    void GetTransform(dw::D2D1_MATRIX_3X2_F* transform) override;
    void SetAntialiasMode(dw::D2D1_ANTIALIAS_MODE mode) override;
    dw::D2D1_ANTIALIAS_MODE GetAntialiasMode() override;
    void SetTextAntialiasMode(dw::D2D1_TEXT_ANTIALIAS_MODE mode) override;
    dw::D2D1_TEXT_ANTIALIAS_MODE GetTextAntialiasMode() override;
    void SetTextRenderingParams(dw::IDWriteRenderingParams* params) override;
    void GetTextRenderingParams(dw::IDWriteRenderingParams** params) override;
    void PushAxisAlignedClip(const dw::D2D1_RECT_F* clipRect, dw::D2D1_ANTIALIAS_MODE mode) override;
    void PopAxisAlignedClip() override;
    void Clear(const dw::D2D1_COLOR_F* color) override;
    void BeginDraw() override;
    platform::HRESULT EndDraw() override;
    dw::D2D1_PIXEL_FORMAT GetPixelFormat() override;
    void SetDpi(float dpiX, float dpiY) override;
    void GetDpi(float* dpiX, float* dpiY) override;
    dw::D2D1_SIZE_F GetSize() override;
    dw::D2D1_SIZE_U GetPixelSize() override;
    // ID2D1DeviceContext4
    void DrawSvgGlyphRun(dw::D2D1_POINT_2F baselineOrigin, const dw::DWRITE_GLYPH_RUN* glyphRun,
                         dw::ID2D1Brush* defaultFillBrush, void* svgGlyphStyle, uint32_t colorPaletteIndex,
                         dw::DWRITE_MEASURING_MODE measuringMode) override;
    void DrawColorBitmapGlyphRun(dw::DWRITE_GLYPH_IMAGE_FORMATS glyphImageFormat,
                                 dw::D2D1_POINT_2F baselineOrigin, const dw::DWRITE_GLYPH_RUN* glyphRun,
                                 dw::DWRITE_MEASURING_MODE measuringMode,
                                 dw::D2D1_COLOR_BITMAP_GLYPH_SNAP_OPTION bitmapSnapOption) override;

    // Answers ID2D1BitmapRenderTarget with the inner target (what the platform reads pixels from).
    platform::HRESULT QueryInterface(const platform::Guid& iid, void** out) override;

    explicit RecordingRenderTarget(platform::ComPtr<dw::ID2D1BitmapRenderTarget> inner);

private:
    D2DCall& Record(D2DOp op, std::vector<float> args, dw::ID2D1Brush* brush = nullptr);
    void KeepStroke(D2DCall& call, dw::ID2D1StrokeStyle* style);
    void RecordRun(D2DOp op, dw::D2D1_POINT_2F origin, const dw::DWRITE_GLYPH_RUN* run, dw::ID2D1Brush* brush,
                   int32_t mode);

    platform::ComPtr<dw::ID2D1BitmapRenderTarget> inner_;
};

// The reference count of an object as it stands (without changing it).
inline uint32_t RefCountOf(platform::IUnknown* object) {
    if (!object) return 0;
    object->AddRef();
    return object->Release();
}

} // namespace render::testing
