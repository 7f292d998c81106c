// Colour glyph-run translation: COLR layers (each in its palette colour) and colour bitmap glyphs
// (CBDT/sbix, reported as PNG layers); the rest of the run stays an outline layer in the text colour.
#include <hb-ot.h>

#include <memory>
#include <vector>

#include "platform/dwrite/dwrite_internal.h"

namespace platform::dwrite {

// Splits a glyph run into coloured layers that a renderer draws one after another.
// TranslateColorRun walks the glyphs with a running pen: a glyph with COLR layers becomes one
// Layer per colour layer at the same pen position, while neighbouring glyphs of one other kind,
// bitmap or outline, gather in a shared Layer. The finished list moves into a LayerEnumerator,
// which points each run at the arrays stored beside it and hands the runs out in order; MoveNext
// must come before GetCurrentRun. A run without coloured glyphs gives DWRITE_E_NOCOLOR and no
// enumerator, so the caller can draw it as plain text.
bool GlyphHasColorBitmap(const gfx::FaceData& face, uint32_t glyph) {
    if (!face.HasColorBitmaps()) return false;
    hb_blob_t* png = hb_ot_color_glyph_reference_png(face.hbFont(), glyph);
    bool has = hb_blob_get_length(png) > 0;
    hb_blob_destroy(png);
    return has;
}

namespace {

// Keeps a run together with the arrays it refers to. The three vectors grow in step, one entry per
// glyph; run is pointed at them only in the LayerEnumerator constructor, because a growing vector
// may move its storage.
struct Layer {
    DWRITE_COLOR_GLYPH_RUN1 run{};
    std::vector<uint16_t> glyphs;
    std::vector<float> advances;
    std::vector<DWRITE_GLYPH_OFFSET> offsets;
};

class LayerEnumerator final : public RefCounted<IDWriteColorGlyphRunEnumerator1> {
public:
    explicit LayerEnumerator(std::vector<std::unique_ptr<Layer>> layers) : layers_(std::move(layers)) {
        for (auto& l : layers_) { // point the runs at their own storage
            l->run.glyphRun.glyphIndices = l->glyphs.data();
            l->run.glyphRun.glyphAdvances = l->advances.data();
            l->run.glyphRun.glyphOffsets = l->offsets.data();
            l->run.glyphRun.glyphCount = static_cast<uint32_t>(l->glyphs.size());
        }
    }
    HRESULT MoveNext(BOOL* hasRun) override {
        if (!hasRun) return E_INVALIDARG;
        if (next_ < layers_.size()) {
            ++next_;
            *hasRun = 1;
        } else {
            next_ = layers_.size() + 1;
            *hasRun = 0;
        }
        return S_OK;
    }
    HRESULT GetCurrentRun(const DWRITE_COLOR_GLYPH_RUN** run) override {
        const DWRITE_COLOR_GLYPH_RUN1* r = nullptr;
        HRESULT hr = GetCurrentRun(&r);
        if (run) *run = r;
        return hr;
    }
    // Before the first MoveNext and past the end, *run is null and the result is E_FAIL. The run
    // handed out belongs to the enumerator and lives no longer than it does.
    HRESULT GetCurrentRun(const DWRITE_COLOR_GLYPH_RUN1** run) override {
        if (!run) return E_INVALIDARG;
        *run = current() ? &current()->run : nullptr;
        return *run ? S_OK : E_FAIL;
    }

private:
    Layer* current() const {
        return next_ > 0 && next_ <= layers_.size() ? layers_[next_ - 1].get() : nullptr;
    }
    std::vector<std::unique_ptr<Layer>> layers_;
    // 0 before the first MoveNext, i + 1 on layer i, size + 1 past the end. With two layers it
    // goes 0, 1, 2, 3 and then stays at 3, where current() gives null.
    size_t next_ = 0;
};

enum class Kind { Outline, Bitmap, Colr };

} // namespace

HRESULT TranslateColorRun(float x, float y, const DWRITE_GLYPH_RUN* run, uint32_t formats, uint32_t palette,
                          IDWriteColorGlyphRunEnumerator1** out) {
    if (!run || !out) return E_INVALIDARG;
    *out = nullptr;
    FontFace* face = AsFontFace(run->fontFace);
    if (!face || (run->glyphCount && !run->glyphIndices)) return E_INVALIDARG;
    const gfx::FaceData& fd = face->face();
    bool wantBitmaps =
        formats & (DWRITE_GLYPH_IMAGE_FORMATS_PNG | DWRITE_GLYPH_IMAGE_FORMATS_PREMULTIPLIED_B8G8R8A8);
    bool wantColr = formats & DWRITE_GLYPH_IMAGE_FORMATS_COLR;
    // Scale from design units: at an em size of 16 and 2048 units per em, an advance of 1024 units
    // becomes 8.
    double k = run->fontEmSize / fd.metrics().upem;
    bool rtl = run->bidiLevel & 1;
    try {
        std::vector<std::unique_ptr<Layer>> layers;
        bool anyColor = false;
        float pen = 0;
        Kind lastKind = Kind::Outline;
        Layer* open = nullptr;
        auto advanceOf = [&](uint32_t i) -> float {
            if (run->glyphAdvances) return run->glyphAdvances[i];
            uint16_t g = run->glyphIndices[i];
            return float((run->isSideways ? fd.VAdvance(g) : fd.HAdvance(g)) * k);
        };
        auto startLayer = [&](float at, uint16_t paletteIndex, DWRITE_COLOR_F color,
                              DWRITE_GLYPH_IMAGE_FORMATS f) {
            auto l = std::make_unique<Layer>();
            // Takes over the face, em size, sideways flag and bidi level. The array pointers still
            // refer to the caller's run until LayerEnumerator replaces them.
            l->run.glyphRun = *run;
            l->run.glyphRun.glyphCount = 0;
            // An odd bidi level runs leftwards: with x at 100 and a pen of 20, the layer starts at
            // 80 instead of 120.
            l->run.baselineOriginX = x + (rtl ? -at : at);
            l->run.baselineOriginY = y;
            l->run.paletteIndex = paletteIndex;
            l->run.runColor = color;
            l->run.glyphImageFormat = f;
            l->run.measuringMode = DWRITE_MEASURING_MODE_NATURAL;
            layers.push_back(std::move(l));
            return layers.back().get();
        };
        for (uint32_t i = 0; i < run->glyphCount; ++i) {
            uint16_t g = run->glyphIndices[i];
            float adv = advanceOf(i);
            DWRITE_GLYPH_OFFSET off = run->glyphOffsets ? run->glyphOffsets[i] : DWRITE_GLYPH_OFFSET{0, 0};
            // With a null count the call only returns how many layers the glyph has; 0 sends the
            // glyph to the bitmap or outline branch.
            unsigned layerCount = wantColr && fd.HasColorLayers()
                                      ? hb_ot_color_glyph_get_layers(fd.hbFace(), g, 0, nullptr, nullptr)
                                      : 0;
            if (layerCount > 0) {
                anyColor = true;
                std::vector<hb_ot_color_layer_t> cl(layerCount);
                hb_ot_color_glyph_get_layers(fd.hbFace(), g, 0, &layerCount, cl.data());
                unsigned colorCount =
                    hb_ot_color_palette_get_colors(fd.hbFace(), palette, 0, nullptr, nullptr);
                std::vector<hb_color_t> colors(colorCount);
                hb_ot_color_palette_get_colors(fd.hbFace(), palette, 0, &colorCount, colors.data());
                for (const hb_ot_color_layer_t& layer : cl) {
                    // Black with index 0xFFFF stands for the text colour. It also stays in place
                    // when the font's colour index lies beyond the palette's entries.
                    DWRITE_COLOR_F c{0, 0, 0, 1};
                    uint16_t pi = 0xFFFF;
                    if (layer.color_index != 0xFFFF && layer.color_index < colorCount) {
                        hb_color_t hc = colors[layer.color_index];
                        c = {hb_color_get_red(hc) / 255.0f, hb_color_get_green(hc) / 255.0f,
                             hb_color_get_blue(hc) / 255.0f, hb_color_get_alpha(hc) / 255.0f};
                        pi = static_cast<uint16_t>(layer.color_index);
                    }
                    Layer* l = startLayer(pen, pi, c, DWRITE_GLYPH_IMAGE_FORMATS_COLR);
                    l->glyphs.push_back(static_cast<uint16_t>(layer.glyph));
                    l->advances.push_back(adv);
                    l->offsets.push_back(off);
                }
                // Ends the gathered layer, so the next plain glyph opens one behind these colour
                // layers, with its own pen position and the drawing order kept.
                open = nullptr;
                lastKind = Kind::Colr;
            } else {
                Kind kind = wantBitmaps && GlyphHasColorBitmap(fd, g) ? Kind::Bitmap : Kind::Outline;
                anyColor |= kind == Kind::Bitmap;
                // Outline, outline, bitmap, outline gives three layers: the first holds two
                // glyphs, and each change of kind opens another at the current pen.
                if (!open || kind != lastKind)
                    open = startLayer(pen, 0xFFFF, {0, 0, 0, 1},
                                      kind == Kind::Bitmap ? DWRITE_GLYPH_IMAGE_FORMATS_PNG
                                                           : DWRITE_GLYPH_IMAGE_FORMATS_TRUETYPE);
                open->glyphs.push_back(g);
                open->advances.push_back(adv);
                open->offsets.push_back(off);
                lastKind = kind;
            }
            pen += adv;
        }
        if (!anyColor) return DWRITE_E_NOCOLOR;
        *out = MakeCom<LayerEnumerator>(std::move(layers));
        return *out ? S_OK : E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

} // namespace platform::dwrite
