/*
 * Draws the highlights, marks, side lines, boxes and underlines of a text line on a Direct2D
 * render target. The functions ending in H and V add little more than the writing direction, a
 * colour or an opacity and pass on to shared helpers, which fetch device-pixel geometry and hand
 * it to the fill and line functions. Pixels become DIPs only in the last step, so the arithmetic
 * before it is done in pixels. Target and brush are the caller's and keep what was last set on
 * them: the identity transform stays after a drawing, and so does the colour.
 */
#include "render/d2d_drawing.h"

#include <algorithm>

#include "render/decorations.h"
#include "render/highlights.h"
#include "render/line_marks.h"
#include "render/links.h"

namespace render {

namespace gfx = platform::gfx;

// Red goes to bits 16-23, green to 8-15 and blue to 0-7: red 0x12, green 0x34, blue 0x56 give
// 0x123456.
uint32_t RgbOf(const settings::ColorRgb& c) {
    return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
}

// A COLORREF holds red in its lowest byte, the reverse of the order the brush helpers take, so the
// bytes are swapped one by one: 0x00563412 becomes 0x123456.
uint32_t RgbOfColorRef(gfx::COLORREF c) {
    return (uint32_t{gfx::GetRValue(c)} << 16) | (uint32_t{gfx::GetGValue(c)} << 8) | gfx::GetBValue(c);
}

namespace {

// Puts target and brush into the state the drawing helpers count on. The identity transform is
// needed because the coordinates are already absolute, so a transform left by earlier drawing
// would shift them. The brush's opacity is not touched here; FillRectD2D restores it itself.
void Prepare(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, uint32_t rgb) {
    const d2d::D2D1_MATRIX_3X2_F identity = d2d::IdentityMatrix();
    target->SetTransform(&identity);
    const d2d::D2D1_COLOR_F colour = d2d::ColorFromRgb(rgb);
    brush->SetColor(&colour);
}

// Divides the pixel coordinates by p but not the width, which is therefore in DIPs: at p = 1.5 an
// x of 30 becomes 20, and a width of 1 covers 1.5 pixels. It checks no pointer and sets neither
// transform nor colour, so the caller must have done both.
void DrawLineD2D(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float p, float x1, float y1,
                 float x2, float y2, float width, d2d::ID2D1StrokeStyle* style) {
    target->DrawLine(d2d::D2D1_POINT_2F{x1 / p, y1 / p}, d2d::D2D1_POINT_2F{x2 / p, y2 / p}, brush, width, style);
}

// Common body of the four highlight functions: RangeRectD2D works out the rectangle of the range
// within the run, and the flag current picks the colour.
void FillRange(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float p, bool vertical,
               float runStart, int first, int count, int rangeStart, int rangeLength, const platform::Rect& band,
               bool current, const float* advances, const settings::WindowSettings& ws, float opacity) {
    if (!target || !brush) return;
    // Starts out as an empty rectangle, which FillRectD2D ignores, so nothing is painted if no
    // area is put into it.
    platform::Rect r{};
    RangeRectD2D(vertical, runStart, first, count, rangeStart, rangeLength, band, advances, r);
    const settings::ColorRgb& c = current ? ws.NormalColor.SelectHighlight : ws.NormalColor.Select;
    FillRectD2D(target, brush, p, r, RgbOf(c), opacity);
}

} // namespace

// Direct2D measures dash lengths in stroke widths, so {2, 2} means two DIPs on and two off only
// for a line one DIP wide; a wider line stretches the pattern. The custom dash style is what makes
// the array count, and the 2 passed with it is the array's length.
platform::ComPtr<d2d::ID2D1StrokeStyle> DotsOrDashesD2D(d2d::ID2D1Factory* factory, bool dotted) {
    platform::ComPtr<d2d::ID2D1StrokeStyle> style;
    if (!factory) return style;
    static constexpr float kDots[2] = {2, 2}, kDashes[2] = {10, 3};
    const d2d::D2D1_STROKE_STYLE_PROPERTIES props{d2d::D2D1_CAP_STYLE_FLAT, d2d::D2D1_CAP_STYLE_FLAT,
                                                  d2d::D2D1_CAP_STYLE_ROUND, d2d::D2D1_LINE_JOIN_MITER,
                                                  10.0f, d2d::D2D1_DASH_STYLE_CUSTOM, 0.0f};
    factory->CreateStrokeStyle(&props, dotted ? kDots : kDashes, 2, style.Put());
    return style;
}

namespace {

// Codes 2 and 7 are dotted, 3 and 8 dashed. Other codes get a null style, which Direct2D draws as
// a solid line. The style is created anew on each call and released when the caller's ComPtr goes
// out of scope.
platform::ComPtr<d2d::ID2D1StrokeStyle> DashedStyle(d2d::ID2D1Factory* factory, int code) {
    const bool dotted = code == 2 || code == 7, dashed = code == 3 || code == 8;
    if (!(dotted || dashed)) return {};
    return DotsOrDashesD2D(factory, dotted);
}

// Common body of the two side line functions. SideLineGeometry fills either the straight lines or
// the wave, depending on the code, so of the two drawing steps below the one without geometry
// draws nothing.
void DrawSideLineOn(d2d::ID2D1Factory* factory, d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush,
              float p, bool vertical, double ratio, double zoom, int code, const platform::Rect& band, int start,
              int length, int offset, const settings::WindowSettings& ws) {
    if (!target || !brush) return;
    const SideLine line = SideLineGeometry(vertical, ratio, zoom, code, band, start, length, offset);
    const platform::ComPtr<d2d::ID2D1StrokeStyle> style = DashedStyle(factory, code);
    const uint32_t rgb = RgbOf(ws.NormalColor.Linemark);
    // Codes 1 and 6 are the double lines; the size test guards the two indexed reads. They take a
    // path of their own because DrawDoubleLineD2D moves the second line further out.
    if ((code == 1 || code == 6) && line.straight.size() == 2) {
        const Segment pair[2] = {line.straight[0], line.straight[1]};
        DrawDoubleLineD2D(target, brush, p, rgb, pair, 1.0f, style.Get());
    } else {
        DrawSegmentsD2D(target, brush, p, rgb, line.straight.data(), static_cast<int>(line.straight.size()), 1.0f,
                        style.Get());
    }
    // For the wave codes 4 and 9 there are no straight segments, and DrawSegmentsD2D returns
    // before it prepares anything. Without this call the wave would be drawn in whatever colour
    // and transform were left over.
    Prepare(target, brush, rgb);
    // Joins each point to the one before it, hence the start at 1; an empty list or a single point
    // draws nothing.
    for (size_t i = 1; i < line.wavy.size(); ++i)
        DrawLineD2D(target, brush, p, line.wavy[i - 1].x, line.wavy[i - 1].y, line.wavy[i].x, line.wavy[i].y,
                    1.0f, nullptr);
}

// Takes the four edges from BoxSegments and draws them solid in the Rule colour. The stroke width
// is in DIPs and is not scaled by p.
void Box(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float p, bool vertical,
         double strokeWidth, const platform::Rect& band, int start, int length, int offset,
         const settings::WindowSettings& ws) {
    if (!target || !brush) return;
    const std::vector<Segment> edges = BoxSegments(vertical, band, start, length, offset);
    DrawSegmentsD2D(target, brush, p, RgbOf(ws.NormalColor.Rule), edges.data(), static_cast<int>(edges.size()),
                    static_cast<float>(strokeWidth));
}

// N is deduced from the array the geometry function returns, so tab and line-end marks can have
// different numbers of segments and still share this code.
template <size_t N>
void Mark(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float p,
          const std::array<Segment, N>& segments, const settings::ColorRgb& colour) {
    if (!target || !brush) return;
    DrawSegmentsD2D(target, brush, p, RgbOf(colour), segments.data(), static_cast<int>(N), 1.0f);
}

} // namespace

// The order of the pair matters: segments[0] is drawn where it stands and only segments[1] is
// moved, away from the first.
void DrawDoubleLineD2D(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float p, uint32_t rgb,
                       const Segment (&segments)[2], float width, d2d::ID2D1StrokeStyle* style) {
    if (!target || !brush) return;
    Prepare(target, brush, rgb);
    const Segment& a = segments[0];
    const Segment& b = segments[1];
    const bool alongY = a.from.x == a.to.x; // a vertical line: the lines lie apart along x
    const int apart = alongY ? b.from.x - a.from.x : b.from.y - a.from.y;
    // The extra distance is in pixels, as it is added before the division by p, and it takes the
    // sign of the existing distance so that the lines move apart on either side of the run. At p =
    // 1.25 it is 0.75: with the first line at x = 100, a second at 102 goes to 102.75 and one at
    // 98 goes to 97.25. From p = 2 upwards it is 0.
    const float gap = std::max(0.0f, 2.0f - p) * (apart < 0 ? -1.0f : 1.0f);
    DrawLineD2D(target, brush, p, a.from.x, a.from.y, a.to.x, a.to.y, width, style);
    const float dx = alongY ? gap : 0, dy = alongY ? 0 : gap;
    DrawLineD2D(target, brush, p, b.from.x + dx, b.from.y + dy, b.to.x + dx, b.to.y + dy, width, style);
}

// An empty or inverted rectangle is dropped before the brush is touched.
void FillRectD2D(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float p,
                 const platform::Rect& rect, uint32_t rgb, float opacity) {
    if (!target || !brush || rect.right <= rect.left || rect.bottom <= rect.top) return;
    Prepare(target, brush, rgb);
    // Prepare leaves the opacity alone, so a blended fill must set it back to 1.0 afterwards, or
    // later drawing with the same brush would be translucent too.
    if (opacity != 1.0f) brush->SetOpacity(opacity);
    const d2d::D2D1_RECT_F r = d2d::RectF(rect.left / p, rect.top / p, rect.right / p, rect.bottom / p);
    target->FillRectangle(&r, brush);
    if (opacity != 1.0f) brush->SetOpacity(1.0f);
}

// One Prepare serves all the segments, since they share a colour. With a count of 0 or less it
// returns first and leaves transform and colour as they were.
void DrawSegmentsD2D(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float p, uint32_t rgb,
                     const Segment* segments, int count, float width, d2d::ID2D1StrokeStyle* style) {
    if (!target || !brush || count <= 0) return;
    Prepare(target, brush, rgb);
    for (int i = 0; i < count; ++i)
        DrawLineD2D(target, brush, p, segments[i].from.x, segments[i].from.y, segments[i].to.x, segments[i].to.y,
                    width, style);
}

// The opaque pair passes opacity 1.0 and covers what lies beneath; the blend pair further down
// passes 0.5 and lets it show through. Otherwise H and V differ only in the vertical flag.
void FillHighlightOpaqueD2DH(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float p,
                             float runStart, int first, int count, int rangeStart, int rangeLength,
                             const platform::Rect& band, bool current, const float* advances,
                             const settings::WindowSettings& ws) {
    FillRange(target, brush, p, false, runStart, first, count, rangeStart, rangeLength, band, current, advances,
              ws, 1.0f);
}
void FillHighlightOpaqueD2DV(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float p,
                             float runStart, int first, int count, int rangeStart, int rangeLength,
                             const platform::Rect& band, bool current, const float* advances,
                             const settings::WindowSettings& ws) {
    FillRange(target, brush, p, true, runStart, first, count, rangeStart, rangeLength, band, current, advances,
              ws, 1.0f);
}
void FillHighlightBlendD2DH(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float p,
                            float runStart, int first, int count, int rangeStart, int rangeLength,
                            const platform::Rect& band, bool current, const float* advances,
                            const settings::WindowSettings& ws) {
    FillRange(target, brush, p, false, runStart, first, count, rangeStart, rangeLength, band, current, advances,
              ws, 0.5f);
}
void FillHighlightBlendD2DV(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float p,
                            float runStart, int first, int count, int rangeStart, int rangeLength,
                            const platform::Rect& band, bool current, const float* advances,
                            const settings::WindowSettings& ws) {
    FillRange(target, brush, p, true, runStart, first, count, rangeStart, rangeLength, band, current, advances,
              ws, 0.5f);
}

// The mark functions take their shape from the geometry function for the direction and their
// colour from the settings; Mark does the drawing.
void DrawTabMarkD2DH(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float p, int a, int b,
                     int A, int C, const settings::WindowSettings& ws) {
    Mark(target, brush, p, TabMarkSegments(false, a, b, A, C), ws.NormalColor.Tab);
}
void DrawTabMarkD2DV(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float p, int a, int b,
                     int A, int C, const settings::WindowSettings& ws) {
    Mark(target, brush, p, TabMarkSegments(true, a, b, A, C), ws.NormalColor.Tab);
}
void DrawReturnMarkD2DH(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float p, int a, int b,
                        int A, int C, const settings::WindowSettings& ws) {
    Mark(target, brush, p, ReturnMarkSegments(false, a, b, A, C), ws.NormalColor.Return);
}
void DrawReturnMarkD2DV(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float p, int a, int b,
                        int A, int C, const settings::WindowSettings& ws) {
    Mark(target, brush, p, ReturnMarkSegments(true, a, b, A, C), ws.NormalColor.Return);
}

void DrawSideLineD2DH(d2d::ID2D1Factory* factory, d2d::ID2D1RenderTarget* target,
                      d2d::ID2D1SolidColorBrush* brush, float p, double ratio, double zoom, int code,
                      const platform::Rect& band, int start, int length, int offset,
                      const settings::WindowSettings& ws) {
    DrawSideLineOn(factory, target, brush, p, false, ratio, zoom, code, band, start, length, offset, ws);
}
void DrawSideLineD2DV(d2d::ID2D1Factory* factory, d2d::ID2D1RenderTarget* target,
                      d2d::ID2D1SolidColorBrush* brush, float p, double ratio, double zoom, int code,
                      const platform::Rect& band, int start, int length, int offset,
                      const settings::WindowSettings& ws) {
    DrawSideLineOn(factory, target, brush, p, true, ratio, zoom, code, band, start, length, offset, ws);
}

// Unlike the other drawing functions here, this one never sets the colour: the caller must have
// coloured the brush beforehand. For the same reason it sets the transform itself instead of
// calling Prepare.
void DrawWavyLineD2D(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float p, double ratio,
                     double zoom, int x1, int y1, int x2, int y2) {
    if (!target || !brush) return;
    const std::vector<platform::Point> points = WavyLinePoints(ratio, zoom, x1, y1, x2, y2);
    const d2d::D2D1_MATRIX_3X2_F identity = d2d::IdentityMatrix();
    target->SetTransform(&identity);
    for (size_t i = 1; i < points.size(); ++i)
        DrawLineD2D(target, brush, p, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, 1.0f, nullptr);
}

// The unnamed int is the code from the declaration. It is ignored, so a box looks the same for
// every code.
void DrawBoxD2DH(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float p, double strokeWidth,
                 int, const platform::Rect& band, int start, int length, int offset,
                 const settings::WindowSettings& ws) {
    Box(target, brush, p, false, strokeWidth, band, start, length, offset, ws);
}
void DrawBoxD2DV(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, float p, double strokeWidth,
                 int, const platform::Rect& band, int start, int length, int offset,
                 const settings::WindowSettings& ws) {
    Box(target, brush, p, true, strokeWidth, band, start, length, offset, ws);
}

// LinkUnderline yields a single segment, passed by address as an array of one; it only has to live
// until the call returns.
void DrawLinkUnderlineD2D(d2d::ID2D1RenderTarget* target, d2d::ID2D1SolidColorBrush* brush, bool horizontal,
                          const platform::Rect& rect, platform::Point origin, const settings::WindowSettings& ws,
                          float p) {
    const Segment under = LinkUnderline(horizontal, rect, origin);
    DrawSegmentsD2D(target, brush, p, RgbOf(ws.NormalColor.Hyperlink), &under, 1, 2.0f);
}

} // namespace render
