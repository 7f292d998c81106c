/*
 * Carries out the line walk's calls on a Direct2D render target. Font, alignment and colour are
 * only remembered here and take effect at the next measuring or drawing. Shape measures a text
 * through the selected layout and records what it shaped; DrawText reuses that result when it
 * still fits and otherwise shapes again. Drawing changes the layout's glyph advances, so a shaped
 * result serves for one drawing.
 */
#include "render/line_surface_d2d.h"

#include <algorithm>
#include <cmath>

#include "compose/measure_cells.h"
#include "render/d2d_drawing.h"

namespace render {

namespace gfx = platform::gfx;

uint32_t VerticalReferenceOf(uint32_t align) {
    // TA_BASELINE (24) contains the bit of TA_BOTTOM (8), so it is compared as a whole and tested
    // first; otherwise a baseline alignment would be taken for a bottom one.
    if ((align & gfx::TA_BASELINE) == gfx::TA_BASELINE) return 24;
    if (align & gfx::TA_BOTTOM) return 8;
    return 0;
}

// The layout is held as a plain pointer and not owned, so it must outlive its selection. DrawText
// notices the change by comparing it with the layout shaped last.
template <class Number> fonts::FlowLayout* D2DSurface<Number>::SelectFont(fonts::FlowLayout* layout) {
    fonts::FlowLayout* before = layout_;
    layout_ = layout;
    return before;
}

template <class Number> uint32_t D2DSurface<Number>::SetTextAlign(uint32_t align) {
    const uint32_t before = align_;
    align_ = align;
    return before;
}

template <class Number> void D2DSurface<Number>::SetTextColor(gfx::COLORREF colour) {
    rgb_ = RgbOfColorRef(colour);
}

template <class Number> float D2DSurface<Number>::Shape(const char16_t* text, int count) {
    const size_t n = static_cast<size_t>(std::max(count, 0));
    // The arrays are cleared even when nothing can be shaped, so without a layout the callers read
    // advances of 0.
    shaped_.assign(n + 1, 0.0f);
    glyphOfUnit_.assign(n + 1, 0);
    shapedLayout_ = layout_;
    shapedText_.assign(text, n);
    shapedKeep_ = keepOffsets_;
    forced_ = false;
    if (!layout_ || count <= 0) return 0;
    // The count is passed as 16 bits and held at 0x7FFF; units beyond that keep the advance 0 set
    // above.
    return compose::MeasureRunWidthDWrite(text, layout_, shaped_.data(), glyphOfUnit_.data(),
                                          static_cast<int16_t>(std::min(count, 0x7FFF)), c_.pixelsPerDip,
                                          !keepOffsets_);
}

template <class Number>
void D2DSurface<Number>::MeasureAdvances(const char16_t* text, int count, Number* advances, Number& total) {
    const float whole = Shape(text, count);
    // For integer pixels the cast drops the fraction of each advance: 10.6 becomes 10.
    for (int i = 0; i < count; ++i)
        advances[i] = static_cast<Number>(shaped_[static_cast<size_t>(i)]);
    total = static_cast<Number>(whole);
}

template <class Number>
void D2DSurface<Number>::Measure(const char16_t* text, int count, Number* extents, Number& total) {
    // The reverse of the base class: here the advances come first and the extents are summed from
    // them in place, so 10, 12, 9 become 10, 22, 31.
    MeasureAdvances(text, count, extents, total);
    for (int i = 1; i < count; ++i)
        extents[i] += extents[i - 1];
}

template <class Number>
void D2DSurface<Number>::DrawText(Number x, Number y, const platform::Rect&, const char16_t* text, int count,
                                  const Number* advances) {
    if (!layout_ || count <= 0 || !c_.renderTarget || !c_.brush) return;
    // The glyphs must stand where the walk's advances say: shape again unless the layout holds exactly
    // this text as shaped, then move each unit's glyph by what the walk changed.
    if (shapedLayout_ != layout_ || forced_ || shapedText_.size() != static_cast<size_t>(count) ||
        !std::equal(text, text + count, shapedText_.begin())) {
        // A piece of the run measured last is shaped with the run's offsets rule.
        const bool keep = keepOffsets_;
        // Shape reads keepOffsets_ and records it in shapedKeep_, so the earlier rule is put in
        // place for the call and the caller's setting restored after it.
        keepOffsets_ = shapedKeep_;
        Shape(text, count);
        keepOffsets_ = keep;
    }
    std::vector<float>& glyphs = layout_->advances;
    const float p = c_.pixelsPerDip;
    for (int i = 0; i < count; ++i) {
        const float delta = static_cast<float>(advances[i]) - shaped_[static_cast<size_t>(i)];
        const int32_t g = glyphOfUnit_[static_cast<size_t>(i)];
        // The difference is in pixels and glyph advances are in DIPs: a unit shaped at 10 that the
        // walk wants at 12 moves its glyph by 1 when p is 2.
        if (delta != 0 && g >= 0 && static_cast<size_t>(g) < glyphs.size()) glyphs[static_cast<size_t>(g)] += delta / p;
    }
    forced_ = true;
    layout_->DrawRuns(c_.renderTarget.Get(), c_.renderingParams, c_.dwriteFactory, c_.brush.Get(), 0,
                      VerticalReferenceOf(align_), static_cast<float>(x), static_cast<float>(y), p, rgb_);
}

template <class Number>
void D2DSurface<Number>::FillRect(const platform::Rect& rect, gfx::COLORREF colour, bool blend) {
    FillRectD2D(c_.renderTarget.Get(), c_.brush.Get(), c_.pixelsPerDip, rect, RgbOfColorRef(colour),
                blend ? 0.5f : 1.0f);
}

template <class Number> void D2DSurface<Number>::DrawLines(const PenSpec& pen, const Segment* segments, int count) {
    platform::ComPtr<platform::dwrite::ID2D1StrokeStyle> style;
    if (pen.style == gfx::PS_DOT || pen.style == gfx::PS_DASH)
        style = DotsOrDashesD2D(c_.d2dFactory.Get(), pen.style == gfx::PS_DOT);
    // A GDI width of 0 is one device pixel; Direct2D lines of the walk are at least one DIP.
    const float width = pen.width > 0 ? pen.width : 1.0f;
    // The double line needs exactly its two segments; with another count they are drawn as
    // separate lines.
    if (pen.doubleLine && count == 2) {
        const Segment pair[2] = {segments[0], segments[1]};
        DrawDoubleLineD2D(c_.renderTarget.Get(), c_.brush.Get(), c_.pixelsPerDip, RgbOfColorRef(pen.colour), pair,
                          width, style.Get());
        return;
    }
    DrawSegmentsD2D(c_.renderTarget.Get(), c_.brush.Get(), c_.pixelsPerDip, RgbOfColorRef(pen.colour), segments,
                    count, width, style.Get());
}

template <class Number>
void D2DSurface<Number>::DrawPolyline(const PenSpec& pen, const platform::Point* points, int count) {
    std::vector<Segment> segments;
    // Four points give three segments, each starting where the one before ended; fewer than two
    // points give none. Only the pen's colour is used here.
    for (int i = 1; i < count; ++i)
        segments.push_back({points[i - 1], points[i]});
    DrawSegmentsD2D(c_.renderTarget.Get(), c_.brush.Get(), c_.pixelsPerDip, RgbOfColorRef(pen.colour),
                    segments.data(), static_cast<int>(segments.size()), 1.0f);
}

// The member bodies are in this source file, so both number models are instantiated here for other
// files to link to.
template class D2DSurface<int32_t>;
template class D2DSurface<float>;

} // namespace render
