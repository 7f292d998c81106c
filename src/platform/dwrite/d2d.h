// Direct2D as the renderers and the page view use it: a factory (stroke styles, render targets on a
// window's Cairo surface or on a bitmap), solid-colour brushes with opacity, transforms, aliased
// axis-aligned clips, clear, lines and rectangles, bitmaps (from memory, from an imaging source, copied
// from a render target), compatible render targets, glyph-run drawing with the text rendering parameters
// and, through ID2D1DeviceContext4 (offered from Windows 10), colour-bitmap and SVG glyph runs.
//
// Contract: coordinates are DIPs; the render target's DPI (default 96) maps them to pixels (pixels =
// DIPs × dpi / 96). Pixels are premultiplied BGRA (Cairo ARGB32). Drawing happens between BeginDraw and
// EndDraw; EndDraw reports the first failure since BeginDraw (D2DERR_WRONG_STATE for unbalanced clips).
// DrawGlyphRun draws along +x of the current transform at the baseline origin (see dwrite.h for
// isSideways runs), with the rendering parameters' antialiasing (ALIASED when the rendering mode is 1 or
// the text antialias mode is aliased).
#pragma once

#include <cairo.h>

#include <cstdint>

#include "platform/dwrite/dwrite.h"

namespace platform::image {
struct IWICBitmapSource;
}

namespace platform::dwrite {

inline constexpr HRESULT D2DERR_RECREATE_TARGET = static_cast<HRESULT>(0x8899000Cu);
inline constexpr HRESULT D2DERR_WRONG_STATE = static_cast<HRESULT>(0x88990001u);
inline constexpr HRESULT D2DERR_NOT_INITIALIZED = static_cast<HRESULT>(0x88990002u);
inline constexpr HRESULT D2DERR_UNSUPPORTED_PIXEL_FORMAT = static_cast<HRESULT>(0x88982F80u);

struct D2D1_POINT_2U {
    uint32_t x;
    uint32_t y;
};
struct D2D1_SIZE_F {
    float width;
    float height;
};
struct D2D1_SIZE_U {
    uint32_t width;
    uint32_t height;
};
struct D2D1_RECT_F {
    float left;
    float top;
    float right;
    float bottom;
};
struct D2D1_RECT_U {
    uint32_t left;
    uint32_t top;
    uint32_t right;
    uint32_t bottom;
};
using D2D1_COLOR_F = DWRITE_COLOR_F;

struct D2D1_MATRIX_3X2_F {
    float _11;
    float _12;
    float _21;
    float _22;
    float _31;
    float _32;
};
static_assert(sizeof(D2D1_MATRIX_3X2_F) == sizeof(DWRITE_MATRIX));

inline D2D1_MATRIX_3X2_F IdentityMatrix() {
    return {1, 0, 0, 1, 0, 0};
}
inline D2D1_MATRIX_3X2_F ToD2DMatrix(const DWRITE_MATRIX& m) {
    return {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy};
}
inline D2D1_COLOR_F ColorF(float r, float g, float b, float a = 1.0f) {
    return {r, g, b, a};
}
// 0xRRGGBB to an opaque colour.
inline D2D1_COLOR_F ColorFromRgb(uint32_t rgb, float a = 1.0f) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, a};
}
inline D2D1_RECT_F RectF(float l, float t, float r, float b) {
    return {l, t, r, b};
}

enum DXGI_FORMAT : int32_t { DXGI_FORMAT_UNKNOWN = 0, DXGI_FORMAT_B8G8R8A8_UNORM = 87 };
enum D2D1_ALPHA_MODE : int32_t {
    D2D1_ALPHA_MODE_UNKNOWN = 0,
    D2D1_ALPHA_MODE_PREMULTIPLIED = 1,
    D2D1_ALPHA_MODE_STRAIGHT = 2,
    D2D1_ALPHA_MODE_IGNORE = 3,
};
struct D2D1_PIXEL_FORMAT {
    DXGI_FORMAT format;
    D2D1_ALPHA_MODE alphaMode;
};
// Only B8G8R8A8 (or unknown, meaning that) with premultiplied, ignore or unknown alpha is supported.
struct D2D1_BITMAP_PROPERTIES {
    D2D1_PIXEL_FORMAT pixelFormat;
    float dpiX; // 0 = 96
    float dpiY;
};
struct D2D1_RENDER_TARGET_PROPERTIES {
    int32_t type = 0;
    D2D1_PIXEL_FORMAT pixelFormat = {DXGI_FORMAT_UNKNOWN, D2D1_ALPHA_MODE_UNKNOWN};
    float dpiX = 0; // 0 = 96
    float dpiY = 0;
    int32_t usage = 0;
    int32_t minLevel = 0;
};
// Stands in for the window handle: the window's Cairo surface and its pixel size.
struct D2D1_HWND_RENDER_TARGET_PROPERTIES {
    cairo_surface_t* surface;
    D2D1_SIZE_U pixelSize;
    int32_t presentOptions;
};

enum D2D1_ANTIALIAS_MODE : int32_t { D2D1_ANTIALIAS_MODE_PER_PRIMITIVE = 0, D2D1_ANTIALIAS_MODE_ALIASED = 1 };
enum D2D1_TEXT_ANTIALIAS_MODE : int32_t {
    D2D1_TEXT_ANTIALIAS_MODE_DEFAULT = 0,
    D2D1_TEXT_ANTIALIAS_MODE_CLEARTYPE = 1,
    D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE = 2,
    D2D1_TEXT_ANTIALIAS_MODE_ALIASED = 3,
};
enum D2D1_BITMAP_INTERPOLATION_MODE : int32_t {
    D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR = 0,
    D2D1_BITMAP_INTERPOLATION_MODE_LINEAR = 1,
};
enum D2D1_CAP_STYLE : int32_t {
    D2D1_CAP_STYLE_FLAT = 0,
    D2D1_CAP_STYLE_SQUARE = 1,
    D2D1_CAP_STYLE_ROUND = 2
};
enum D2D1_LINE_JOIN : int32_t {
    D2D1_LINE_JOIN_MITER = 0,
    D2D1_LINE_JOIN_BEVEL = 1,
    D2D1_LINE_JOIN_ROUND = 2
};
enum D2D1_DASH_STYLE : int32_t {
    D2D1_DASH_STYLE_SOLID = 0,
    D2D1_DASH_STYLE_DASH = 1,
    D2D1_DASH_STYLE_DOT = 2,
    D2D1_DASH_STYLE_DASH_DOT = 3,
    D2D1_DASH_STYLE_DASH_DOT_DOT = 4,
    D2D1_DASH_STYLE_CUSTOM = 5,
};
struct D2D1_STROKE_STYLE_PROPERTIES {
    D2D1_CAP_STYLE startCap;
    D2D1_CAP_STYLE endCap;
    D2D1_CAP_STYLE dashCap;
    D2D1_LINE_JOIN lineJoin;
    float miterLimit;
    D2D1_DASH_STYLE dashStyle;
    float dashOffset;
};
enum D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS : int32_t { D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE = 0 };
enum D2D1_COLOR_BITMAP_GLYPH_SNAP_OPTION : int32_t {
    D2D1_COLOR_BITMAP_GLYPH_SNAP_OPTION_DEFAULT = 0,
    D2D1_COLOR_BITMAP_GLYPH_SNAP_OPTION_DISABLE = 1,
};
enum D2D1_FACTORY_TYPE : int32_t {
    D2D1_FACTORY_TYPE_SINGLE_THREADED = 0,
    D2D1_FACTORY_TYPE_MULTI_THREADED = 1
};

struct ID2D1Factory;
struct ID2D1RenderTarget;
struct ID2D1BitmapRenderTarget;

struct ID2D1Resource : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x6b0d3e01, 0x2f4c, 0x4a7e, {0xa2, 0x01, 0, 0, 0, 0, 0, 0x01}};
};

struct ID2D1Brush : ID2D1Resource {
    using Base = ID2D1Resource;
    static constexpr Guid kIid = {0x6b0d3e01, 0x2f4c, 0x4a7e, {0xa2, 0x01, 0, 0, 0, 0, 0, 0x02}};
    virtual void SetOpacity(float opacity) = 0;
    virtual float GetOpacity() = 0;
};

struct ID2D1SolidColorBrush : ID2D1Brush {
    using Base = ID2D1Brush;
    static constexpr Guid kIid = {0x6b0d3e01, 0x2f4c, 0x4a7e, {0xa2, 0x01, 0, 0, 0, 0, 0, 0x03}};
    virtual void SetColor(const D2D1_COLOR_F* color) = 0;
    virtual D2D1_COLOR_F GetColor() = 0;
};

struct ID2D1StrokeStyle : ID2D1Resource {
    using Base = ID2D1Resource;
    static constexpr Guid kIid = {0x6b0d3e01, 0x2f4c, 0x4a7e, {0xa2, 0x01, 0, 0, 0, 0, 0, 0x04}};
    virtual D2D1_DASH_STYLE GetDashStyle() = 0;
    virtual D2D1_CAP_STYLE GetDashCap() = 0;
    virtual uint32_t GetDashesCount() = 0;
    // Copies at most `count` dash lengths (in stroke widths) into `dashes`.
    virtual void GetDashes(float* dashes, uint32_t count) = 0;
};

struct ID2D1Bitmap : ID2D1Resource {
    using Base = ID2D1Resource;
    static constexpr Guid kIid = {0x6b0d3e01, 0x2f4c, 0x4a7e, {0xa2, 0x01, 0, 0, 0, 0, 0, 0x05}};
    virtual D2D1_SIZE_F GetSize() = 0; // DIPs
    virtual D2D1_SIZE_U GetPixelSize() = 0;
    virtual D2D1_PIXEL_FORMAT GetPixelFormat() = 0;
    virtual void GetDpi(float* dpiX, float* dpiY) = 0;
    // Copies pixels of the target's current picture (srcRect null = all) to destPoint (null = origin).
    virtual HRESULT CopyFromRenderTarget(const D2D1_POINT_2U* destPoint, ID2D1RenderTarget* renderTarget,
                                         const D2D1_RECT_U* srcRect) = 0;
    virtual HRESULT CopyFromMemory(const D2D1_RECT_U* dstRect, const void* srcData, uint32_t pitch) = 0;
};

struct ID2D1RenderTarget : ID2D1Resource {
    using Base = ID2D1Resource;
    static constexpr Guid kIid = {0x6b0d3e01, 0x2f4c, 0x4a7e, {0xa2, 0x01, 0, 0, 0, 0, 0, 0x06}};
    virtual HRESULT CreateBitmap(D2D1_SIZE_U size, const void* srcData, uint32_t pitch,
                                 const D2D1_BITMAP_PROPERTIES* properties, ID2D1Bitmap** bitmap) = 0;
    virtual HRESULT CreateBitmapFromWicBitmap(image::IWICBitmapSource* source,
                                              const D2D1_BITMAP_PROPERTIES* properties,
                                              ID2D1Bitmap** bitmap) = 0;
    virtual HRESULT CreateSolidColorBrush(const D2D1_COLOR_F& color, ID2D1SolidColorBrush** brush) = 0;
    // desiredSize null: this target's size; desiredPixelSize null: derived from desiredSize and the DPI.
    virtual HRESULT CreateCompatibleRenderTarget(const D2D1_SIZE_F* desiredSize,
                                                 const D2D1_SIZE_U* desiredPixelSize,
                                                 const D2D1_PIXEL_FORMAT* desiredFormat,
                                                 D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS options,
                                                 ID2D1BitmapRenderTarget** target) = 0;
    virtual void DrawLine(D2D1_POINT_2F p0, D2D1_POINT_2F p1, ID2D1Brush* brush, float strokeWidth,
                          ID2D1StrokeStyle* strokeStyle) = 0;
    virtual void DrawRectangle(const D2D1_RECT_F* rect, ID2D1Brush* brush, float strokeWidth,
                               ID2D1StrokeStyle* strokeStyle) = 0;
    virtual void FillRectangle(const D2D1_RECT_F* rect, ID2D1Brush* brush) = 0;
    // dest null: at the origin at the bitmap's DIP size; src null: the whole bitmap.
    virtual void DrawBitmap(ID2D1Bitmap* bitmap, const D2D1_RECT_F* destRect, float opacity,
                            D2D1_BITMAP_INTERPOLATION_MODE interpolation, const D2D1_RECT_F* srcRect) = 0;
    virtual void DrawGlyphRun(D2D1_POINT_2F baselineOrigin, const DWRITE_GLYPH_RUN* glyphRun,
                              ID2D1Brush* brush, DWRITE_MEASURING_MODE measuringMode) = 0;
    virtual void SetTransform(const D2D1_MATRIX_3X2_F* transform) = 0;
    virtual void GetTransform(D2D1_MATRIX_3X2_F* transform) = 0;
    virtual void SetAntialiasMode(D2D1_ANTIALIAS_MODE mode) = 0;
    virtual D2D1_ANTIALIAS_MODE GetAntialiasMode() = 0;
    virtual void SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE mode) = 0;
    virtual D2D1_TEXT_ANTIALIAS_MODE GetTextAntialiasMode() = 0;
    virtual void SetTextRenderingParams(IDWriteRenderingParams* params) = 0;
    virtual void GetTextRenderingParams(IDWriteRenderingParams** params) = 0;
    // The clip is the rectangle under the current transform's axis-aligned bounds.
    virtual void PushAxisAlignedClip(const D2D1_RECT_F* clipRect, D2D1_ANTIALIAS_MODE mode) = 0;
    virtual void PopAxisAlignedClip() = 0;
    // Replaces every pixel inside the current clip by the colour (null: transparent black).
    virtual void Clear(const D2D1_COLOR_F* color) = 0;
    virtual void BeginDraw() = 0;
    virtual HRESULT EndDraw() = 0;
    virtual D2D1_PIXEL_FORMAT GetPixelFormat() = 0;
    virtual void SetDpi(float dpiX, float dpiY) = 0;
    virtual void GetDpi(float* dpiX, float* dpiY) = 0;
    virtual D2D1_SIZE_F GetSize() = 0;
    virtual D2D1_SIZE_U GetPixelSize() = 0;
};

// Offered by every render target on Windows 10 and later (QueryInterface fails before).
struct ID2D1DeviceContext4 : ID2D1RenderTarget {
    using Base = ID2D1RenderTarget;
    static constexpr Guid kIid = {0x6b0d3e01, 0x2f4c, 0x4a7e, {0xa2, 0x01, 0, 0, 0, 0, 0, 0x07}};
    // Draws the colour images of the run's glyphs (our SVG support draws the glyphs' fallback outlines
    // with the brush).
    virtual void DrawSvgGlyphRun(D2D1_POINT_2F baselineOrigin, const DWRITE_GLYPH_RUN* glyphRun,
                                 ID2D1Brush* defaultFillBrush, void* svgGlyphStyle,
                                 uint32_t colorPaletteIndex, DWRITE_MEASURING_MODE measuringMode) = 0;
    virtual void DrawColorBitmapGlyphRun(DWRITE_GLYPH_IMAGE_FORMATS glyphImageFormat,
                                         D2D1_POINT_2F baselineOrigin, const DWRITE_GLYPH_RUN* glyphRun,
                                         DWRITE_MEASURING_MODE measuringMode,
                                         D2D1_COLOR_BITMAP_GLYPH_SNAP_OPTION bitmapSnapOption) = 0;
};

struct ID2D1BitmapRenderTarget : ID2D1DeviceContext4 {
    using Base = ID2D1DeviceContext4;
    static constexpr Guid kIid = {0x6b0d3e01, 0x2f4c, 0x4a7e, {0xa2, 0x01, 0, 0, 0, 0, 0, 0x08}};
    // A bitmap sharing the target's pixels as they are when it is drawn or copied.
    virtual HRESULT GetBitmap(ID2D1Bitmap** bitmap) = 0;
};

struct ID2D1HwndRenderTarget : ID2D1DeviceContext4 {
    using Base = ID2D1DeviceContext4;
    static constexpr Guid kIid = {0x6b0d3e01, 0x2f4c, 0x4a7e, {0xa2, 0x01, 0, 0, 0, 0, 0, 0x09}};
    virtual HRESULT Resize(const D2D1_SIZE_U* pixelSize) = 0;
    // The window layer hands over a new paint surface (the old one is no longer touched).
    virtual HRESULT SetSurface(cairo_surface_t* surface, D2D1_SIZE_U pixelSize) = 0;
};

struct ID2D1Factory : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x6b0d3e01, 0x2f4c, 0x4a7e, {0xa2, 0x01, 0, 0, 0, 0, 0, 0x10}};
    virtual HRESULT CreateStrokeStyle(const D2D1_STROKE_STYLE_PROPERTIES* properties, const float* dashes,
                                      uint32_t dashesCount, ID2D1StrokeStyle** strokeStyle) = 0;
    virtual HRESULT CreateHwndRenderTarget(const D2D1_RENDER_TARGET_PROPERTIES* properties,
                                           const D2D1_HWND_RENDER_TARGET_PROPERTIES* windowProperties,
                                           ID2D1HwndRenderTarget** target) = 0;
    // A render target on a memory bitmap of pixelSize (initially transparent black).
    virtual HRESULT CreateBitmapRenderTarget(const D2D1_RENDER_TARGET_PROPERTIES* properties,
                                             D2D1_SIZE_U pixelSize, ID2D1BitmapRenderTarget** target) = 0;
};

struct ID2D1Factory1 : ID2D1Factory {
    using Base = ID2D1Factory;
    static constexpr Guid kIid = {0x6b0d3e01, 0x2f4c, 0x4a7e, {0xa2, 0x01, 0, 0, 0, 0, 0, 0x11}};
};

struct ID2D1Factory2 : ID2D1Factory1 {
    using Base = ID2D1Factory1;
    static constexpr Guid kIid = {0x6b0d3e01, 0x2f4c, 0x4a7e, {0xa2, 0x01, 0, 0, 0, 0, 0, 0x12}};
};

// iid: ID2D1Factory, ID2D1Factory1, or ID2D1Factory2 (from Windows 8.1).
HRESULT D2D1CreateFactory(D2D1_FACTORY_TYPE type, const Guid& iid, void** factory);

// The Cairo surface a render target draws on (tests and the window layer). A target of another
// implementation (a test's recording target) is asked for ID2D1BitmapRenderTarget and answers with the
// target it draws through.
cairo_surface_t* GetRenderTargetSurface(ID2D1RenderTarget* target);
// Leaves out the glyphs of every later text drawing that cannot touch the rectangle (device pixels):
// what the rectangle shows stays the same. Null draws every glyph again.
void SetGlyphCullRect(ID2D1RenderTarget* target, const D2D1_RECT_F* rect);
// Puts the bitmap's pixels as they are on the target with their corner at (x, y) (device pixels), cut to
// the target; for an opaque bitmap the same as drawing it there one to one. False when either holds its
// pixels otherwise than as ours do (the caller draws the bitmap instead).
bool CopyBitmapToTarget(ID2D1RenderTarget* target, ID2D1Bitmap* bitmap, int32_t x, int32_t y);

// Test hook: the next EndDraw of any render target in this process returns D2DERR_RECREATE_TARGET (as
// when the device is lost), once.
void FailNextEndDrawWithRecreateTarget();

} // namespace platform::dwrite
