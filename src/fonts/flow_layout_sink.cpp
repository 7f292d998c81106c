/*
 * Stores positioned glyph runs and replays them on a Direct2D target. AddGlyphRun appends a run
 * and copies its glyph data into three parallel vectors; the public draw methods all go through
 * Draw, which sets a transform for each run and draws it plainly or hands it to a colour-layer
 * method. Drawing does not consume the runs, so Reset has to come before the runs of the next
 * text. The font faces are borrowed and must stay alive until the last draw of their runs.
 */
#include "fonts/flow_layout_sink.h"

namespace fonts {

using platform::ComPtr;

// The codes are not the values of the DirectWrite enumeration, so a cast would go wrong: code 3 is
// a half turn here, while the enumeration's 3 is 270 degrees.
dw::DWRITE_GLYPH_ORIENTATION_ANGLE AngleOfOrientationCode(uint8_t code) {
    switch (code) {
    case 6:
        return dw::DWRITE_GLYPH_ORIENTATION_ANGLE_90_DEGREES;
    case 3:
        return dw::DWRITE_GLYPH_ORIENTATION_ANGLE_180_DEGREES;
    case 5:
        return dw::DWRITE_GLYPH_ORIENTATION_ANGLE_270_DEGREES;
    default:
        return dw::DWRITE_GLYPH_ORIENTATION_ANGLE_0_DEGREES;
    }
}

ComPtr<FlowLayoutSink> FlowLayoutSink::Create(dw::IDWriteFactory* factory) {
    return MakeCounted<FlowLayoutSink>(factory);
}

// All four vectors are emptied together, because each run's glyphStart is an index into the other
// three.
void FlowLayoutSink::Reset() {
    glyphRuns_.clear();
    glyphIndices_.clear();
    advances_.clear();
    glyphOffsets_.clear();
}

// The count is the total for all runs, not an addition: with 30 glyphs stored, a count of 40 makes
// room for 10 more.
void FlowLayoutSink::Reserve(uint32_t glyphCount) {
    try {
        glyphIndices_.reserve(glyphCount);
        advances_.reserve(glyphCount);
        glyphOffsets_.reserve(glyphCount);
    } catch (...) {
        // Adding runs will grow the vectors as needed (or report running out of memory).
    }
}

// The three arrays must each hold glyphCount entries and may be changed or freed after the call;
// the face pointer is kept as it is.
HRESULT FlowLayoutSink::AddGlyphRun(float x, float y, uint32_t glyphCount, const uint16_t* glyphIndices,
                                    const float* advances, const dw::DWRITE_GLYPH_OFFSET* glyphOffsets,
                                    dw::IDWriteFontFace* fontFace, float emSize, uint8_t orientation,
                                    bool isRightToLeft, bool isSideways) {
    try {
        SinkGlyphRun run;
        run.fontFace = fontFace;
        run.emSize = emSize;
        run.x = x;
        run.y = y;
        // The glyph vectors grow by the same count, so one start index serves all three: after
        // runs of 5 and 3 glyphs the next one starts at 8.
        run.glyphStart = static_cast<uint32_t>(advances_.size());
        run.glyphCount = glyphCount;
        run.orientation = orientation;
        run.isSideways = isSideways;
        // DirectWrite takes an odd level as right to left and an even one as left to right, so 1
        // and 0 are enough.
        run.bidiLevel = isRightToLeft ? 1 : 0;
        glyphRuns_.push_back(run);
        glyphIndices_.insert(glyphIndices_.end(), glyphIndices, glyphIndices + glyphCount);
        advances_.insert(advances_.end(), advances, advances + glyphCount);
        glyphOffsets_.insert(glyphOffsets_.end(), glyphOffsets, glyphOffsets + glyphCount);
        return platform::S_OK;
    } catch (...) {
        return HResultFromCaughtException();
    }
}

void FlowLayoutSink::DrawGlyphRuns(dw::ID2D1RenderTarget* target, dw::IDWriteRenderingParams*,
                                   dw::ID2D1SolidColorBrush* brush) {
    Draw(Mode::Plain, target, brush, false);
}

void FlowLayoutSink::DrawColorGlyphRuns(dw::ID2D1RenderTarget* target, dw::IDWriteRenderingParams*,
                                        dw::ID2D1SolidColorBrush* brush, bool colorFonts) {
    Draw(Mode::Color81, target, brush, colorFonts);
}

void FlowLayoutSink::DrawColorGlyphRunsV10(dw::ID2D1RenderTarget* target, dw::IDWriteRenderingParams*,
                                           dw::ID2D1SolidColorBrush* brush, bool colorFonts) {
    Draw(Mode::Color10, target, brush, colorFonts);
}

namespace {

constexpr dw::D2D1_POINT_2F kOrigin = {0, 0};

// Runs the drawing with the layer's colour in the brush unless the layer takes the text colour.
template <class DrawFn>
void WithLayerColor(dw::ID2D1SolidColorBrush* brush, const dw::DWRITE_COLOR_GLYPH_RUN& layer, DrawFn draw) {
    if (layer.paletteIndex == 0xFFFF) {
        draw();
        return;
    }
    // The brush is the caller's and is shared by the later layers and runs, so its colour is put
    // back after the draw; a layer with palette index 0xFFFF relies on finding the text colour in
    // it.
    const dw::D2D1_COLOR_F saved = brush->GetColor();
    brush->SetColor(&layer.runColor);
    draw();
    brush->SetColor(&saved);
}

} // namespace

void FlowLayoutSink::Draw(Mode mode, dw::ID2D1RenderTarget* target, dw::ID2D1SolidColorBrush* brush,
                          bool colorFonts) {
    if (!factory_ || !target || !brush) return;
    // GetGlyphOrientationTransform belongs to IDWriteTextAnalyzer1, hence the second query. If
    // either step fails nothing is drawn, and the next draw tries again.
    if (!analyzer_) {
        ComPtr<dw::IDWriteTextAnalyzer> analyzer;
        if (platform::FAILED(factory_->CreateTextAnalyzer(analyzer.Put())) ||
            platform::FAILED(analyzer.As(&analyzer_))) {
            return;
        }
    }
    ComPtr<dw::IDWriteFactory2> factory2;
    ComPtr<dw::IDWriteFactory4> factory4;
    // At most one of the two pointers gets set. When the system lacks the interface it stays null
    // and the loop below draws the run plainly, just as with colorFonts off.
    if (colorFonts && mode == Mode::Color81) factory_.As(&factory2);
    if (colorFonts && mode == Mode::Color10) factory_.As(&factory4);

    for (const SinkGlyphRun& run : glyphRuns_) {
        if (run.glyphCount == 0) continue;
        dw::DWRITE_GLYPH_RUN glyphRun{};
        glyphRun.fontFace = run.fontFace;
        glyphRun.fontEmSize = run.emSize;
        glyphRun.glyphCount = run.glyphCount;
        // These point into the sink's own vectors, so no run may be added while drawing: growth
        // could move the data.
        glyphRun.glyphIndices = glyphIndices_.data() + run.glyphStart;
        glyphRun.glyphAdvances = advances_.data() + run.glyphStart;
        glyphRun.glyphOffsets = glyphOffsets_.data() + run.glyphStart;
        glyphRun.isSideways = run.isSideways;
        glyphRun.bidiLevel = run.bidiLevel;

        dw::DWRITE_MATRIX m{1, 0, 0, 1, 0, 0};
        analyzer_->GetGlyphOrientationTransform(AngleOfOrientationCode(run.orientation), run.isSideways, &m);
        // The translation is written after the call because the call fills in the whole matrix.
        // With it in the transform, the run is drawn at kOrigin and turns about its own origin.
        m.dx = run.x;
        m.dy = run.y;
        const dw::D2D1_MATRIX_3X2_F transform = dw::ToD2DMatrix(m);
        target->SetTransform(&transform);

        if (factory2) {
            DrawColorLayers81(factory2.Get(), target, brush, run, glyphRun);
        } else if (factory4) {
            DrawColorLayers10(factory4.Get(), target, brush, run, glyphRun);
        } else {
            target->DrawGlyphRun(kOrigin, &glyphRun, brush, dw::DWRITE_MEASURING_MODE_NATURAL);
        }
    }
}

void FlowLayoutSink::DrawColorLayers81(dw::IDWriteFactory2* factory, dw::ID2D1RenderTarget* target,
                                       dw::ID2D1SolidColorBrush* brush, const SinkGlyphRun& run,
                                       const dw::DWRITE_GLYPH_RUN& glyphRun) {
    ComPtr<dw::IDWriteColorGlyphRunEnumerator> layers;
    // The target transform already moves to (run.x, run.y), so the layers are drawn at kOrigin;
    // adding the run's position again would shift them twice.
    const HRESULT hr = factory->TranslateColorGlyphRun(
        run.x, run.y, &glyphRun, nullptr, dw::DWRITE_MEASURING_MODE_NATURAL, nullptr, 0, layers.Put());
    if (platform::FAILED(hr) || !layers) {
        // No colour glyphs (or no colour translation): the run in the brush colour.
        target->DrawGlyphRun(kOrigin, &glyphRun, brush, dw::DWRITE_MEASURING_MODE_NATURAL);
        return;
    }
    platform::BOOL hasRun = 0;
    while (platform::SUCCEEDED(layers->MoveNext(&hasRun)) && hasRun) {
        const dw::DWRITE_COLOR_GLYPH_RUN* layer = nullptr;
        if (platform::FAILED(layers->GetCurrentRun(&layer)) || !layer) break;
        WithLayerColor(brush, *layer, [&] {
            target->DrawGlyphRun(kOrigin, &layer->glyphRun, brush, dw::DWRITE_MEASURING_MODE_NATURAL);
        });
    }
}

void FlowLayoutSink::DrawColorLayers10(dw::IDWriteFactory4* factory, dw::ID2D1RenderTarget* target,
                                       dw::ID2D1SolidColorBrush* brush, const SinkGlyphRun& run,
                                       const dw::DWRITE_GLYPH_RUN& glyphRun) {
    ComPtr<dw::IDWriteColorGlyphRunEnumerator1> layers;
    const HRESULT hr =
        factory->TranslateColorGlyphRun(dw::D2D1_POINT_2F{run.x, run.y}, &glyphRun, nullptr,
                                        static_cast<dw::DWRITE_GLYPH_IMAGE_FORMATS>(0xFF),
                                        dw::DWRITE_MEASURING_MODE_NATURAL, nullptr, 0, layers.Put());
    if (platform::FAILED(hr) || !layers) {
        target->DrawGlyphRun(kOrigin, &glyphRun, brush, dw::DWRITE_MEASURING_MODE_NATURAL);
        return;
    }
    ComPtr<dw::ID2D1DeviceContext4> context;
    target->QueryInterface(dw::ID2D1DeviceContext4::kIid, context.PutVoid());
    bool first = true;
    dw::D2D1_POINT_2F firstOrigin{0, 0};
    platform::BOOL hasRun = 0;
    while (platform::SUCCEEDED(layers->MoveNext(&hasRun)) && hasRun) {
        const dw::DWRITE_COLOR_GLYPH_RUN1* layer = nullptr;
        if (platform::FAILED(layers->GetCurrentRun(&layer)) || !layer) break;
        if (first) {
            // Layer origins include the run's position, which the transform already holds, so
            // outline layers are placed relative to the first: origins (120, 40) and (123, 40)
            // give (0, 0) and (3, 0).
            firstOrigin = {layer->baselineOriginX, layer->baselineOriginY};
            first = false;
        }
        const uint32_t format = layer->glyphImageFormat;
        if (context && format == dw::DWRITE_GLYPH_IMAGE_FORMATS_SVG) {
            context->DrawSvgGlyphRun(kOrigin, &layer->glyphRun, brush, nullptr, 0,
                                     dw::DWRITE_MEASURING_MODE_NATURAL);
        } else if (context &&
                   (format & (dw::DWRITE_GLYPH_IMAGE_FORMATS_PNG | dw::DWRITE_GLYPH_IMAGE_FORMATS_JPEG |
                              dw::DWRITE_GLYPH_IMAGE_FORMATS_TIFF |
                              dw::DWRITE_GLYPH_IMAGE_FORMATS_PREMULTIPLIED_B8G8R8A8))) {
            // Bitmap glyphs carry their own colours, so no brush is passed.
            context->DrawColorBitmapGlyphRun(layer->glyphImageFormat, kOrigin, &layer->glyphRun,
                                             dw::DWRITE_MEASURING_MODE_NATURAL,
                                             dw::D2D1_COLOR_BITMAP_GLYPH_SNAP_OPTION_DEFAULT);
        } else {
            // Outline layers (and image layers on a target without the device context: their outlines).
            const dw::D2D1_POINT_2F origin{layer->baselineOriginX - firstOrigin.x,
                                           layer->baselineOriginY - firstOrigin.y};
            WithLayerColor(brush, *layer, [&] {
                target->DrawGlyphRun(origin, &layer->glyphRun, brush, dw::DWRITE_MEASURING_MODE_NATURAL);
            });
        }
    }
}

} // namespace fonts
