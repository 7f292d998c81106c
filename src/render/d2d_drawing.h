// The Direct2D twins of the GDI drawing primitives of a line: highlight fills, tab and line-end marks,
// side lines, wavy lines, boxes and link underlines. They take the geometry their GDI twins compute
// (TabMarkSegments, SideLineGeometry, WavyLinePoints, BoxSegments, LinkUnderline, RangeRectD2D) and draw
// it on a render target with its one solid brush: every device-pixel coordinate divided by the pixels per
// DIP, the transform set to identity and the brush recoloured (alpha 1.0) before each use.
#pragma once

#include <cstdint>

#include "compose/display_line.h"
#include "platform/base/geometry.h"
#include "platform/dwrite/d2d.h"
#include "render/line_surface.h"
#include "settings/window_settings.h"

namespace render {

namespace d2d = platform::dwrite;

// 0xRRGGBB of a settings colour, and of a GDI colour.
uint32_t RgbOf(const settings::ColorRgb& c);
uint32_t RgbOfColorRef(platform::gfx::COLORREF c);

// Fills a device-pixel rectangle; opacity 0.5 blends, and the brush is left at opacity 1.0.
void FillRectD2D(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float pixelsPerDip,
                 const platform::Rect& rect, uint32_t rgb, float opacity);
// Device-pixel segments as lines of a stroke width in DIPs, with a stroke style or none.
// The stroke style of dotted (2 on, 2 off) or dashed (10 on, 3 off) lines; null without a factory.
platform::ComPtr<d2d::ID2D1StrokeStyle> DotsOrDashesD2D(d2d::ID2D1Factory* factory, bool dotted);
void DrawSegmentsD2D(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float pixelsPerDip,
                     uint32_t rgb, const Segment* segments, int count, float width,
                     d2d::ID2D1StrokeStyle* style = nullptr);

// The two lines of a double side line, the second (outer) one max(0, 2 - pixels per DIP) further away
// from the first than the GDI geometry puts it.
void DrawDoubleLineD2D(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float pixelsPerDip,
                       uint32_t rgb, const Segment (&segments)[2], float width, d2d::ID2D1StrokeStyle* style);

// The range of a run in Select or, for the current range, SelectHighlight; blend at opacity 0.5.
void FillHighlightOpaqueD2DH(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush,
                             float pixelsPerDip, float runStart, int first, int count, int rangeStart,
                             int rangeLength, const platform::Rect& band, bool current, const float* advances,
                             const settings::WindowSettings& ws);
void FillHighlightOpaqueD2DV(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush,
                             float pixelsPerDip, float runStart, int first, int count, int rangeStart,
                             int rangeLength, const platform::Rect& band, bool current, const float* advances,
                             const settings::WindowSettings& ws);
void FillHighlightBlendD2DH(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush,
                            float pixelsPerDip, float runStart, int first, int count, int rangeStart,
                            int rangeLength, const platform::Rect& band, bool current, const float* advances,
                            const settings::WindowSettings& ws);
void FillHighlightBlendD2DV(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush,
                            float pixelsPerDip, float runStart, int first, int count, int rangeStart,
                            int rangeLength, const platform::Rect& band, bool current, const float* advances,
                            const settings::WindowSettings& ws);

// Tab and line-end marks at (a, b) for ascent A and average width C, one DIP wide in Tab / Return.
void DrawTabMarkD2DH(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float pixelsPerDip,
                     int a, int b, int A, int C, const settings::WindowSettings& ws);
void DrawTabMarkD2DV(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float pixelsPerDip,
                     int a, int b, int A, int C, const settings::WindowSettings& ws);
void DrawReturnMarkD2DH(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float pixelsPerDip,
                        int a, int b, int A, int C, const settings::WindowSettings& ws);
void DrawReturnMarkD2DV(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float pixelsPerDip,
                        int a, int b, int A, int C, const settings::WindowSettings& ws);

// Side lines of a style code in Linemark, one DIP wide; dotted {2, 2} and dashed {10, 3} through a stroke
// style of the factory; the second line of a double line max(0, 2 - pixels per DIP) further out. ratio:
// the device-to-base ratio that sizes the wave and the double-line gap as in GDI.
void DrawSideLineD2DH(d2d::ID2D1Factory* factory, d2d::ID2D1RenderTarget* target,
                      d2d::ID2D1SolidColorBrush* brush, float pixelsPerDip, double ratio, double zoom, int code,
                      const platform::Rect& band, int start, int length, int offset,
                      const settings::WindowSettings& ws);
void DrawSideLineD2DV(d2d::ID2D1Factory* factory, d2d::ID2D1RenderTarget* target,
                      d2d::ID2D1SolidColorBrush* brush, float pixelsPerDip, double ratio, double zoom, int code,
                      const platform::Rect& band, int start, int length, int offset,
                      const settings::WindowSettings& ws);
// The wave from (x1, y1) to (x2, y2) in the brush's colour as set; nothing when ratio x zoom <= 0.
void DrawWavyLineD2D(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float pixelsPerDip,
                     double ratio, double zoom, int x1, int y1, int x2, int y2);
// A box around the run in Rule, strokeWidth DIPs wide.
void DrawBoxD2DH(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float pixelsPerDip,
                 double strokeWidth, int code, const platform::Rect& band, int start, int length, int offset,
                 const settings::WindowSettings& ws);
void DrawBoxD2DV(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float pixelsPerDip,
                 double strokeWidth, int code, const platform::Rect& band, int start, int length, int offset,
                 const settings::WindowSettings& ws);
// The underline of a hovered link segment (page rectangle) in Hyperlink, two DIPs wide.
void DrawLinkUnderlineD2D(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, bool horizontal,
                          const platform::Rect& rect, platform::Point origin, const settings::WindowSettings& ws,
                          float pixelsPerDip);

} // namespace render
