// One face of a font file as the text layers share it: the HarfBuzz face and an unscaled font (font
// units), the metrics of its OS/2, hhea and head tables, its legacy kern pairs, and Cairo font faces for
// drawing (plain and emboldened; a synthetic italic is a shear of the font matrix). Faces are opened once per
// process and are immutable afterwards, so they may be used from any thread.
#pragma once

#include <cairo.h>
#include <hb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::gfx {

struct FaceMetrics {
    int upem = 1000;
    int winAscent = 0;
    int winDescent = 0;
    int hheaAscender = 0;
    int hheaDescender = 0; // negative below the baseline
    int hheaLineGap = 0;
    int typoAscender = 0;
    int typoDescender = 0;
    int typoLineGap = 0;
    int xAvgCharWidth = 0;
    int advanceWidthMax = 0;
    int weightClass = 400;
    bool italic = false;
    int capHeight = 0;
    int xHeight = 0;
    int underlinePosition = 0;
    int underlineThickness = 0;
    int strikeoutPosition = 0;
    int strikeoutSize = 0;
    uint32_t codePageRange1 = 0;
    uint32_t codePageRange2 = 0;
};

// A kerning pair of the legacy 'kern' table, by glyph, in font units.
struct GlyphKernPair {
    uint16_t left;
    uint16_t right;
    int16_t value;
};

class FaceData {
public:
    // Opens (or returns the open) face; null when the file is not a usable font.
    static std::shared_ptr<const FaceData> Open(const std::string& file, int index);
    ~FaceData();
    FaceData(const FaceData&) = delete;
    FaceData& operator=(const FaceData&) = delete;

    const std::string& file() const { return file_; }
    int index() const { return index_; }
    hb_face_t* hbFace() const { return hbFace_; }
    hb_font_t* hbFont() const { return hbFont_; } // scale = upem
    const FaceMetrics& metrics() const { return metrics_; }
    // synthBold: Cairo's emboldening, for a face that lacks the weight asked for.
    cairo_font_face_t* cairoFace(bool synthBold) const;
    // Whether the face must be emboldened or slanted to give bold / italic, judged by its own tables:
    // fontconfig's match reports a style it would synthesise as present.
    bool NeedsBold(bool bold) const { return bold && metrics_.weightClass < 600; }
    bool NeedsSlant(bool italic) const { return italic && !metrics_.italic; }

    uint32_t NominalGlyph(char32_t cp) const; // 0 when missing
    bool HasChar(char32_t cp) const { return NominalGlyph(cp) != 0; }
    int32_t HAdvance(uint32_t glyph) const;
    int32_t VAdvance(uint32_t glyph) const; // positive downward
    // Vertical origin (font units, y up) relative to the horizontal origin.
    void VOrigin(uint32_t glyph, int32_t* x, int32_t* y) const;
    uint32_t GlyphCount() const { return glyphCount_; }
    const std::vector<GlyphKernPair>& KernPairs() const { return kernPairs_; }
    // UTF-16 units (BMP) whose nominal glyph is g, for turning glyph pairs into character pairs.
    const std::vector<std::pair<uint16_t, char16_t>>& GlyphToChar() const;
    bool HasColorBitmaps() const { return hasPng_; }
    // The colour image of a bitmap glyph (premultiplied ARGB), decoded once; null when it has none.
    cairo_surface_t* BitmapGlyph(uint32_t glyph) const;
    bool HasColorLayers() const { return hasLayers_; }
    std::u16string FamilyName() const { return family_; }

private:
    FaceData() = default;
    std::string file_;
    int index_ = 0;
    hb_blob_t* blob_ = nullptr;
    hb_face_t* hbFace_ = nullptr;
    hb_font_t* hbFont_ = nullptr;
    FaceMetrics metrics_;
    uint32_t glyphCount_ = 0;
    std::vector<GlyphKernPair> kernPairs_;
    mutable std::vector<std::pair<uint16_t, char16_t>> glyphToChar_;
    mutable bool glyphToCharReady_ = false;
    mutable cairo_font_face_t* cairoFaces_[2] = {};
    mutable std::map<uint32_t, cairo_surface_t*> bitmapGlyphs_;
    bool hasPng_ = false;
    bool hasLayers_ = false;
    std::u16string family_;
};

using FacePtr = std::shared_ptr<const FaceData>;

// Shaping of one run into glyphs in font units. Clusters are UTF-16 indexes into the whole text.
struct ShapedGlyph {
    uint32_t glyph;
    uint32_t cluster;
    int32_t xAdvance;
    int32_t yAdvance; // HarfBuzz convention: negative downward in vertical text
    int32_t xOffset;
    int32_t yOffset;
};

enum class ShapeDirection : uint8_t { Ltr, Rtl, Ttb };

// Shapes text[start, start + length) with the rest of text as context. script 0 = guess.
void ShapeText(const FaceData& face, const char16_t* text, uint32_t textLength, uint32_t start,
               uint32_t length, ShapeDirection direction, hb_script_t script, const char* language,
               const hb_feature_t* features, unsigned featureCount, std::vector<ShapedGlyph>* out);

// Paints glyphs of a colour-bitmap face, which Cairo's outline path leaves blank: in their own colours,
// or as silhouettes in the current source. fontMatrix maps glyph space to user space, as the font matrix
// of cairo_show_glyphs does.
void PaintBitmapGlyphs(cairo_t* cr, const FaceData& face, const cairo_glyph_t* glyphs, int count,
                       const cairo_matrix_t& fontMatrix, bool silhouette);

// Slants a font matrix (glyph space to user space) as a synthetic italic: the top of a glyph leans
// forward along its own baseline.
void ShearForSlant(cairo_matrix_t* fontMatrix);

// Marks, joiners, variation selectors, skin-tone modifiers and tags: they belong to the character before
// them (same face, same orientation).
bool StaysWithPrevious(char32_t cp);

// Unicode vertical orientation: true when the character stands upright in vertical text (U, Tu, Tr).
bool IsUprightInVertical(char32_t cp);

// Decodes one code point at i (surrogate pairs joined; a lone surrogate stands for itself).
inline char32_t CodePointAt(const char16_t* text, uint32_t length, uint32_t i, uint32_t* units) {
    char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        *units = 2;
        return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    }
    *units = 1;
    return c;
}

} // namespace platform::gfx
