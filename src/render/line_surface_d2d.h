// The surface of the Direct2D renderer: fonts are the FlowLayouts of a set, text is measured by shaping
// it in the layout and drawn by FlowLayout::DrawRuns after the layout's glyph advances have been forced to
// the advances the walk decided; fills and lines go to the render target through the twins of
// d2d_drawing.h. Text alignments become the vertical references 24 (baseline), 8 (bottom) and 0 (top).
#pragma once

#include <cstdint>
#include <vector>

#include "fonts/flow_layout.h"
#include "platform/dwrite/d2d.h"
#include "platform/image/wic.h"
#include "render/animation_slots.h"
#include "render/image_draw_d2d.h"
#include "render/line_surface.h"

namespace render {

// What a Direct2D line call takes besides the line request. The three counted references are owned by
// the call: each holds one reference of the caller's, released on every way out.
struct D2DLineContext {
    platform::dwrite::IDWriteFactory* dwriteFactory = nullptr;            // borrowed
    platform::dwrite::IDWriteRenderingParams* renderingParams = nullptr;  // borrowed
    platform::ComPtr<platform::dwrite::ID2D1Factory> d2dFactory;          // owned
    platform::ComPtr<platform::dwrite::ID2D1RenderTarget> renderTarget;   // owned
    platform::ComPtr<platform::dwrite::ID2D1SolidColorBrush> brush;       // owned
    platform::image::IWICImagingFactory* imagingFactory = nullptr;        // borrowed
    float pixelsPerDip = 1;
    AnimationTable* animations = nullptr;
};

// The vertical reference of FlowLayout::DrawRuns for a GDI text alignment.
uint32_t VerticalReferenceOf(uint32_t align);

template <class Number> class D2DSurface final : public BasicLineSurface<Number, fonts::FlowLayout*> {
public:
    explicit D2DSurface(const D2DLineContext& context) : c_(context) {}
    fonts::FlowLayout* SelectFont(fonts::FlowLayout* layout) override;
    uint32_t SetTextAlign(uint32_t align) override;
    void SetTextColor(platform::gfx::COLORREF colour) override;
    void Measure(const char16_t* text, int count, Number* extents, Number& total) override;
    void MeasureAdvances(const char16_t* text, int count, Number* advances, Number& total) override;
    void KeepGlyphOffsets(bool keep) override { keepOffsets_ = keep; }
    void DrawText(Number x, Number y, const platform::Rect& clip, const char16_t* text, int count,
                  const Number* advances) override;
    void FillRect(const platform::Rect& rect, platform::gfx::COLORREF colour, bool blend) override;
    void DrawLines(const PenSpec& pen, const Segment* segments, int count) override;
    void DrawPolyline(const PenSpec& pen, const platform::Point* points, int count) override;
    bool DrawPicture(const PictureRun& run, ImagePlace& place) override {
        return DrawImageRunD2D({c_.renderTarget.Get(), c_.imagingFactory, c_.pixelsPerDip, c_.animations}, run,
                               place);
    }

private:
    // Shapes the text in the current layout; the advances per unit as MeasureRunWidthDWrite gives them.
    float Shape(const char16_t* text, int count);

    const D2DLineContext& c_;
    fonts::FlowLayout* layout_ = nullptr;
    uint32_t align_ = 24;
    uint32_t rgb_ = 0;
    bool keepOffsets_ = false;
    // The last shaping: which layout, which text; forced marks a layout whose advances a drawing changed.
    fonts::FlowLayout* shapedLayout_ = nullptr;
    std::u16string shapedText_;
    bool shapedKeep_ = false;
    bool forced_ = false;
    std::vector<float> shaped_;
    std::vector<int32_t> glyphOfUnit_;
};

extern template class D2DSurface<int32_t>;
extern template class D2DSurface<float>;

} // namespace render
