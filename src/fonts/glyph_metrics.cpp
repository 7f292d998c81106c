/*
 * Measures a built font set and stores the results in it. Measure does the shared work: it picks
 * GDI or DirectWrite as the source, fills the metrics and then reads the kerning pairs of the Base
 * GDI font. Line metrics and the average width are stored in centimetres, while the upright
 * heights and the reference advance stay in device pixels. The fonts must be built before this
 * runs. One entry point also replaces the width caches, the other leaves them alone.
 */
#include "fonts/glyph_metrics.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "settings/scale_context.h"

namespace fonts {
namespace {

namespace gfx = platform::gfx;

constexpr char16_t kRefChar = u'あ';

// The zoom is divided out before the dpi conversion: 96 pixels at scaleY 2 and 96 dpi give half of
// cmPerInch.
double VerticalPixelsToCm(const settings::ScaleContext& sc, double p) {
    return p / sc.scaleY * sc.cmPerInch / sc.conversionDpiY;
}
double HorizontalPixelsToCm(const settings::ScaleContext& sc, double p) {
    return p / sc.scaleX * sc.cmPerInch / sc.conversionDpiX;
}

// A layout's design metric in device pixels.
float LayoutPixels(const FlowLayout& layout, double m, float pixelsPerDip) {
    // 1024 units of 2048 per em at 16 DIPs and 1.5 pixels per DIP give 12 pixels. A layout without
    // an em size yields 0 instead of a division by zero.
    const uint16_t upm = layout.mainMetrics.designUnitsPerEm;
    return upm ? static_cast<float>(m * layout.emSize[0] / upm * pixelsPerDip) : 0.0f;
}

bool MeasuredWithGdi(const FontSet& set) {
    // A DirectWrite set without a Base layout is measured with GDI too, which is why MeasureDWrite
    // may use that layout unchecked.
    return !UsesDirectWrite(set) || !set.dwVariants[Base].layout;
}

// Selects fonts into the DC and puts the entry font back on destruction.
class FontSelection {
public:
    explicit FontSelection(gfx::HDC dc) : dc_(dc) {}
    ~FontSelection() {
        if (dc_ && selected_) gfx::SelectObject(dc_, entry_);
    }
    // Returns false when there is nothing to select or the metrics cannot be read. In the latter
    // case the font is selected all the same.
    bool Select(GdiFontHandle font, gfx::TextMetricW* tm) {
        if (!dc_ || !font) return false;
        gfx::HGDIOBJ previous = gfx::SelectObject(dc_, font);
        // Only the first call records the previous font; later calls would see a font of the set
        // and restore the wrong one.
        if (!selected_) entry_ = previous;
        selected_ = true;
        return !tm || gfx::GetTextMetricsW(dc_, tm);
    }

private:
    gfx::HDC dc_;
    gfx::HGDIOBJ entry_ = nullptr;
    bool selected_ = false;
};

void MeasureGdiUpright(FontSet& set, FontSelection& fonts) {
    if (!set.gdiFonts[Upright]) return;
    gfx::TextMetricW tm{};
    // A failed selection leaves the earlier small metrics in place, and the full-size height is
    // still tried.
    if (fonts.Select(set.gdiFonts[UprightRate5], &tm)) {
        set.uprightSmallAscent = tm.tmAscent;
        set.uprightSmallDescent = tm.tmDescent;
        set.uprightSmallHeight = tm.tmAscent + tm.tmDescent;
        set.uprightSmallLeading = static_cast<uint32_t>(tm.tmExternalLeading);
    }
    if (fonts.Select(set.gdiFonts[Upright], &tm)) set.uprightHeight = tm.tmAscent + tm.tmDescent;
}

// Upright metrics, line metrics and the reference advance of a DirectWrite set.
void MeasureDWrite(FontSet& set, const settings::ScaleContext& sc, float ppd) {
    const FlowLayout* upright = set.dwVariants[Upright].layout.Get();
    const FlowLayout* small = set.dwVariants[UprightRate5].layout.Get();
    // Both upright layouts are needed; otherwise the upright values keep what they held.
    if (upright && small) {
        const dw::DWRITE_FONT_METRICS& m = small->mainMetrics;
        set.dwUprightSmallAscent = LayoutPixels(*small, m.ascent, ppd);
        set.dwUprightSmallDescent = LayoutPixels(*small, m.descent, ppd);
        set.dwUprightSmallLineGap = LayoutPixels(*small, m.lineGap, ppd);
        // Ascent and descent are added in design units, so the height is rounded to float once and
        // not twice.
        set.dwUprightSmallHeight = LayoutPixels(*small, double(m.ascent) + m.descent, ppd);
        set.dwUprightHeight =
            LayoutPixels(*upright, double(upright->mainMetrics.ascent) + upright->mainMetrics.descent, ppd);
    }
    FlowLayout* base = set.dwVariants[Base].layout.Get();
    const dw::DWRITE_FONT_METRICS& m = base->mainMetrics;
    set.ascent = VerticalPixelsToCm(sc, LayoutPixels(*base, m.ascent, ppd));
    set.descent = VerticalPixelsToCm(sc, LayoutPixels(*base, m.descent, ppd));
    set.leading = VerticalPixelsToCm(sc, LayoutPixels(*base, m.lineGap, ppd));
    const char16_t ref = kRefChar;
    double width = 0;
    // If the analysis fails, the advance is stored as 0. Advances are in DIPs, so 16 at 1.5 pixels
    // per DIP counts as 24 pixels.
    if (platform::SUCCEEDED(base->SetTextAndAnalyze(&ref, 1, false))) {
        for (float a : base->advances)
            width += a * ppd;
    }
    set.refCharAdvance = static_cast<float>(width);
}

void ReadKerningPairs(FontSet& set, gfx::HDC dc) {
    std::vector<gfx::KerningPair> pairs;
    uint32_t n = 0;
    try {
        // Room for the pairs the font has (most have none), not for the most that are read.
        const uint32_t count = dc ? std::min(gfx::GetKerningPairsW(dc, 0, nullptr), kMaxKerningPairs) : 0;
        pairs.resize(count);
        n = count > 0 ? gfx::GetKerningPairsW(dc, count, pairs.data()) : 0;
    } catch (...) {
        // Without memory the font counts as having no pairs, and measuring goes on.
        n = 0;
    }
    // Reached with an empty span as well, so the pairs of an earlier font do not survive.
    StoreKerningPairs(set, std::span(pairs.data(), std::min(n, kMaxKerningPairs)));
}

// full matters only on the GDI path: without it the line metrics, average width and reference
// advance keep their values. The DirectWrite path reads its metrics again either way.
void Measure(FontSet& set, gfx::HDC dc, const settings::ScaleContext& sc, float ppd, bool full) {
    set.metricUnit = 0;
    FontSelection fonts(dc);
    gfx::TextMetricW tm{};
    const bool gdi = MeasuredWithGdi(set);
    double average = 0;
    if (gdi) {
        MeasureGdiUpright(set, fonts);
        // Selected after the upright fonts, so that the extent below is measured with Base. The
        // selection happens even when full is false.
        if (fonts.Select(set.gdiFonts[Base], &tm) && full) {
            gfx::Size size{};
            const char16_t ref = kRefChar;
            gfx::GetTextExtentExPointW(dc, &ref, 1, -1, nullptr, nullptr, &size);
            set.refCharAdvance = static_cast<float>(size.cx);
            set.ascent = VerticalPixelsToCm(sc, tm.tmAscent);
            set.descent = VerticalPixelsToCm(sc, tm.tmDescent);
            set.leading = VerticalPixelsToCm(sc, tm.tmExternalLeading);
            set.aveCharWidth = HorizontalPixelsToCm(sc, tm.tmAveCharWidth);
        }
    } else {
        MeasureDWrite(set, sc, ppd);
        // Only the average width comes from GDI here, and it is 0 when there is no Base font.
        // Selecting Base also prepares the kerning read below.
        if (fonts.Select(set.gdiFonts[Base], &tm)) average = tm.tmAveCharWidth;
        set.aveCharWidth = HorizontalPixelsToCm(sc, average);
    }
    if (gdi) fonts.Select(set.gdiFonts[Base], nullptr);
    // GetKerningPairsW reads whichever font is selected. Without a Base font a null context is
    // passed, so that another font's pairs are not taken for this set's.
    ReadKerningPairs(set, set.gdiFonts[Base] ? dc : nullptr);
}

} // namespace

void StoreKerningPairs(FontSet& set, std::span<const gfx::KerningPair> pairs) {
    set.kerningLimit = kKerningLimit;
    set.kerningPairs.clear();
    set.kerningPairCount = 0;
    for (const gfx::KerningPair& p : pairs) {
        if (p.iKernAmount == 0 || p.wFirst > kKerningLimit || p.wSecond > kKerningLimit) continue;
        // Counts pairs kept, so a pair read twice counts twice but has one map entry.
        ++set.kerningPairCount;
        set.kerningPairs[KerningKey(p.wFirst, p.wSecond)] = p.iKernAmount;
    }
}

void MeasureGdiGlyphWidths(FontSet& set, gfx::HDC dc, const settings::ScaleContext& sc, float pixelsPerDip) {
    Measure(set, dc, sc, pixelsPerDip, true);
    // The old arrays go first, so old and new do not take up memory together. Each array has one
    // entry for each UTF-16 unit.
    set.gdiWidthCache.reset();
    set.dwAdvanceCache.reset();
    set.gdiWidthCache = std::make_unique<int16_t[]>(65536);
    // make_unique fills with 0, which could be a real width, so the unmeasured mark has to be
    // written explicitly.
    std::fill_n(set.gdiWidthCache.get(), 65536, int16_t{-1});
    set.dwAdvanceCache = std::make_unique<float[]>(65536);
    std::fill_n(set.dwAdvanceCache.get(), 65536, -1.0f);
    // Recorded together with the new caches; MeasureGdiKerning changes neither.
    set.measuredDpiX = sc.conversionDpiX;
    set.measuredDpiY = sc.conversionDpiY;
}

void MeasureGdiKerning(FontSet& set, gfx::HDC dc, const settings::ScaleContext& sc, float pixelsPerDip) {
    Measure(set, dc, sc, pixelsPerDip, false);
}

} // namespace fonts
