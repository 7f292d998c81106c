// FlowLayoutSink: collects the glyph runs a FlowLayout places for one draw (with copies of their glyph
// indices, advances and offsets) and draws them on a Direct2D target: plainly, with colour-font layers
// (Windows 8.1), or with colour layers including SVG and bitmap glyph images (Windows 10). Every run is
// drawn under the transform that turns it to its glyph orientation and moves it to its origin.
//
// The drawing methods borrow their interface arguments; the caller keeps its references.
#pragma once

#include <cstdint>
#include <vector>

#include "fonts/com_base.h"
#include "platform/dwrite/d2d.h"
#include "platform/dwrite/dwrite.h"

namespace fonts {

namespace dw = platform::dwrite;

struct SinkGlyphRun {
    dw::IDWriteFontFace* fontFace = nullptr; // the layout's; no reference (the layout outlives the draw)
    float emSize = 0;
    float x = 0;
    float y = 0;
    uint32_t glyphStart = 0;
    uint32_t glyphCount = 0;
    uint8_t orientation = 0; // 0 upright, 6 a quarter turn clockwise, 3 a half turn, 5 three quarters
    bool isSideways = false;
    uint8_t bidiLevel = 0; // the run's isRightToLeft
};

// Orientation code to glyph orientation angle (codes other than 0, 6, 3, 5 draw upright).
dw::DWRITE_GLYPH_ORIENTATION_ANGLE AngleOfOrientationCode(uint8_t code);

class FlowLayoutSink : public ComBase<QiListSelf<FlowLayoutSink, QiList<IUnknown, QiListNil>>> {
public:
    static constexpr Guid kIid = {
        0x7712E74A, 0xC7E0, 0x4664, {0xB5, 0x8E, 0x85, 0x43, 0x94, 0xF2, 0xAC, 0xB4}};

    // A sink bound to the factory (it keeps a reference), count 1 in the caller's hands; null when
    // memory runs out.
    static platform::ComPtr<FlowLayoutSink> Create(dw::IDWriteFactory* factory);

    explicit FlowLayoutSink(dw::IDWriteFactory* factory) : factory_(factory, true) {}

    // Empties the runs and glyph data; capacities stay.
    void Reset();
    // Room for n glyphs in the three glyph vectors.
    void Reserve(uint32_t glyphCount);
    HRESULT AddGlyphRun(float x, float y, uint32_t glyphCount, const uint16_t* glyphIndices,
                        const float* advances, const dw::DWRITE_GLYPH_OFFSET* glyphOffsets,
                        dw::IDWriteFontFace* fontFace, float emSize, uint8_t orientation, bool isRightToLeft,
                        bool isSideways);

    void DrawGlyphRuns(dw::ID2D1RenderTarget* target, dw::IDWriteRenderingParams* params,
                       dw::ID2D1SolidColorBrush* brush);
    void DrawColorGlyphRuns(dw::ID2D1RenderTarget* target, dw::IDWriteRenderingParams* params,
                            dw::ID2D1SolidColorBrush* brush, bool colorFonts);
    void DrawColorGlyphRunsV10(dw::ID2D1RenderTarget* target, dw::IDWriteRenderingParams* params,
                               dw::ID2D1SolidColorBrush* brush, bool colorFonts);

    const std::vector<SinkGlyphRun>& GlyphRuns() const { return glyphRuns_; }
    const std::vector<uint16_t>& GlyphIndices() const { return glyphIndices_; }
    const std::vector<float>& Advances() const { return advances_; }
    const std::vector<dw::DWRITE_GLYPH_OFFSET>& GlyphOffsets() const { return glyphOffsets_; }

private:
    enum class Mode { Plain, Color81, Color10 };
    void Draw(Mode mode, dw::ID2D1RenderTarget* target, dw::ID2D1SolidColorBrush* brush, bool colorFonts);
    void DrawColorLayers81(dw::IDWriteFactory2* factory, dw::ID2D1RenderTarget* target,
                           dw::ID2D1SolidColorBrush* brush, const SinkGlyphRun& run,
                           const dw::DWRITE_GLYPH_RUN& glyphRun);
    void DrawColorLayers10(dw::IDWriteFactory4* factory, dw::ID2D1RenderTarget* target,
                           dw::ID2D1SolidColorBrush* brush, const SinkGlyphRun& run,
                           const dw::DWRITE_GLYPH_RUN& glyphRun);

    std::vector<SinkGlyphRun> glyphRuns_;
    std::vector<uint16_t> glyphIndices_;
    std::vector<float> advances_;
    std::vector<dw::DWRITE_GLYPH_OFFSET> glyphOffsets_;
    platform::ComPtr<dw::IDWriteFactory> factory_;
    platform::ComPtr<dw::IDWriteTextAnalyzer1> analyzer_; // made at the first draw
};

} // namespace fonts
