// Internals shared by the DirectWrite and Direct2D files.
#pragma once

#include <string>
#include <vector>

#include "platform/dwrite/d2d.h"
#include "platform/dwrite/dwrite.h"
#include "platform/gfx/font_face.h"

namespace platform::dwrite {

// Our font face: a shared face file plus the simulations DirectWrite would apply.
class FontFace final : public RefCounted<IDWriteFontFace> {
public:
    FontFace(gfx::FacePtr face, bool simBold, bool simOblique)
        : face_(std::move(face)), simBold_(simBold), simOblique_(simOblique) {}
    void GetMetrics(DWRITE_FONT_METRICS* metrics) override;
    uint16_t GetGlyphCount() override {
        return static_cast<uint16_t>(std::min<uint32_t>(face_->GlyphCount(), 0xFFFF));
    }
    HRESULT GetGlyphIndices(const uint32_t* codePoints, uint32_t count, uint16_t* glyphIndices) override;
    HRESULT GetDesignGlyphAdvances(uint32_t count, const uint16_t* glyphIndices, int32_t* advances,
                                   BOOL isSideways) override;
    const gfx::FaceData& face() const { return *face_; }
    const gfx::FacePtr& facePtr() const { return face_; }
    bool simBold() const { return simBold_; }
    bool simOblique() const { return simOblique_; }

private:
    gfx::FacePtr face_;
    bool simBold_;
    bool simOblique_;
};

// Null when the face is not one of ours.
inline FontFace* AsFontFace(IDWriteFontFace* face) {
    return dynamic_cast<FontFace*>(face);
}

void FillFontMetrics(const gfx::FaceMetrics& m, DWRITE_FONT_METRICS* out);

HRESULT CreateTextAnalyzerObject(IDWriteTextAnalyzer** analyzer);

// Colour translation (color_glyphs.cpp): layers of a glyph run at the baseline origin.
HRESULT TranslateColorRun(float x, float y, const DWRITE_GLYPH_RUN* run, uint32_t formats, uint32_t palette,
                          IDWriteColorGlyphRunEnumerator1** layers);

// Which of the run's glyphs the face draws from colour bitmaps.
bool GlyphHasColorBitmap(const gfx::FaceData& face, uint32_t glyph);

} // namespace platform::dwrite
