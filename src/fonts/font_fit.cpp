/*
 * Searches for a font size at which the reference character fits its share of the line length and
 * the line height fits its share of the extent. Both fitting functions return the current size if
 * it already matches, and otherwise walk in small fixed steps in one direction, measuring a trial
 * font each time. The GDI one starts from an estimate and returns a logical font height; the
 * DirectWrite one starts from the current size and returns points.
 */
#include "fonts/font_fit.h"

#include <cmath>

#include "fonts/dwrite_variant.h"
#include "settings/scale_context.h"

namespace fonts {
namespace {

namespace gfx = platform::gfx;

constexpr char16_t kRefChar = u'あ';

// Vertical device pixels in the set's metric unit.
double PixelsToUnit(const FontSet& set, const settings::ScaleContext& sc, double p) {
    const double inches = p / sc.scaleY / sc.conversionDpiY;
    return set.metricUnit == 0 ? inches * sc.cmPerInch : inches;
}

// Unit 1 is inches and the other is centimetres: 10 inches become 25.4 for a set that measures in
// centimetres.
double ExtentInUnit(const FontSet& set, int16_t unit, double extent) {
    if (unit == set.metricUnit) return extent;
    return unit == 1 ? extent * 2.54 : extent / 2.54;
}

// The advance is in device pixels, the other two in the set's metric unit; all stay 0 when no font
// could be measured.
struct Trial {
    int32_t advance = 0;
    double lineHeight = 0;
    double pitch = 0;
};

Trial MeasureGdiTrial(const FontSet& set, gfx::HDC dc, const settings::ScaleContext& sc, int32_t height,
                      double e, int16_t lines) {
    platform::LogFontW lf = set.logFont;
    lf.lfHeight = height;
    Trial t;
    gfx::HFONT font = gfx::CreateFontIndirectW(&lf);
    if (!font || !dc) {
        if (font) gfx::DeleteObject(font);
        return t;
    }
    gfx::HGDIOBJ previous = gfx::SelectObject(dc, font);
    gfx::Size size{};
    const char16_t ref = kRefChar;
    gfx::GetTextExtentExPointW(dc, &ref, 1, -1, nullptr, nullptr, &size);
    gfx::TextMetricW tm{};
    gfx::GetTextMetricsW(dc, &tm);
    // GDI does not delete a font that is still selected, so the old one goes back first.
    gfx::SelectObject(dc, previous);
    gfx::DeleteObject(font);
    t.advance = size.cx;
    t.lineHeight = PixelsToUnit(set, sc, double(tm.tmAscent) + tm.tmDescent + tm.tmExternalLeading);
    // The last line needs no leading after it, so one leading is added before dividing: an extent
    // of 20 with a leading of 0.5 over 41 lines gives a pitch of 0.5.
    t.pitch = (e + PixelsToUnit(set, sc, tm.tmExternalLeading)) / lines;
    return t;
}

} // namespace

int32_t FitGdiFontToColumn(FontSet& set, gfx::HDC dc, const settings::ScaleContext& sc, int16_t unit,
                           int32_t lineLength, double extent, int16_t numOfDigits, int16_t numOfLines) {
    const int16_t digits = numOfDigits > 0 ? numOfDigits : kDefaultNumOfDigits;
    const int16_t lines = numOfLines > 0 ? numOfLines : kDefaultNumOfLines;
    const int16_t target = static_cast<int16_t>(lineLength / digits);
    const double e = ExtentInUnit(set, unit, extent);
    const double lineHeight = set.ascent + set.descent + set.leading;
    const double p0 = (e + set.leading) / lines;
    const bool advanceFits = set.refCharAdvance == target;
    if ((advanceFits && p0 >= lineHeight) || lineHeight <= 0) return set.logFont.lfHeight;

    // Estimates the height in pixels: a pitch of 0.5 inch, an ascent of 0.8 of the line height and
    // 96 dpi at scale 1 give 38.4, hence h = -38. Negative values ask GDI for an em height, so
    // stepping down makes the font larger.
    double c = p0 * set.ascent / lineHeight * sc.conversionDpiY * sc.scaleY;
    if (set.metricUnit == 0) c /= 2.54;
    int32_t h = static_cast<int32_t>(-c);
    const Trial first = MeasureGdiTrial(set, dc, sc, h, e, lines);
    if (advanceFits && first.lineHeight <= first.pitch) return h;
    const bool grow = first.advance < target && first.lineHeight < first.pitch;
    const int32_t step = grow ? -1 : 1;
    for (int n = 0; n < kMaxFitSteps; ++n) {
        h += step;
        const Trial t = MeasureGdiTrial(set, dc, sc, h, e, lines);
        if (grow) {
            if (t.advance > target || t.lineHeight > t.pitch) return h + 1; // the last height that fitted
        } else {
            if (t.advance <= target && t.lineHeight <= t.pitch) return h;
            // Height 0 would make GDI choose a default size, so shrinking ends at -1 even if that
            // does not fit.
            if (h >= -1) return -1;
        }
    }
    return h;
}

double FitDWriteFontToColumn(FontSet& set, const settings::ScaleContext& sc, int16_t unit, float lineLength,
                             double extent, int16_t numOfDigits, int16_t numOfLines, float pixelsPerDip) {
    const int16_t digits = numOfDigits > 0 ? numOfDigits : kDefaultNumOfDigits;
    const int16_t lines = numOfLines > 0 ? numOfLines : kDefaultNumOfLines;
    FlowLayout* base = set.dwVariants[Base].layout.Get();
    if (!base) return -1.0;
    const char16_t ref = kRefChar;
    // This replaces the text and glyphs the Base layout held.
    base->SetTextAndAnalyze(&ref, 1, false);
    const float target = lineLength / digits;
    const double e = ExtentInUnit(set, unit, extent);
    const double lineHeight = set.ascent + set.descent + set.leading;
    const double p0 = (e + set.leading) / lines;
    if (set.refCharAdvance == target && lineHeight <= p0) return set.FontSizeMain;
    const float baseAdvance = base->advances.empty() ? 0.0f : base->advances[0];
    const int d = (target > pixelsPerDip * baseAdvance && lineHeight < p0) ? 10 : -10;

    platform::ComPtr<dw::IDWriteGdiInterop> interop = InteropOf(set);
    const ResolvedFamily family =
        ResolveFamilyOfFace(interop.Get(), set.logFont.lfFaceName, set.FaceMainBold);
    // Whole thousandths of a point keep rounding from building up over the 0.01-point steps: 10.5
    // points start as 10500.
    int64_t s = std::llround(set.FontSizeMain * 1000);
    for (int n = 0; n < kMaxFitSteps; ++n) {
        s += d;
        DWriteVariantSpec spec;
        spec.family = family.name.data();
        spec.weight = family.weight;
        // Converts points to DIPs: 10500 at equal conversion and device dpi gives 14.
        spec.size = static_cast<float>(s * 96.0 * sc.conversionDpiY / 72.0 / sc.deviceDpiY) / 1000.0f;
        spec.vertical = set.writingMode == kVerticalWritingMode;
        FlowLayoutTriple trial;
        if (platform::FAILED(MakeDWriteVariant(set, interop.Get(), spec, trial))) return -1.0;
        FlowLayout& layout = *trial.layout.Get();
        layout.SetTextAndAnalyze(&ref, 1, false);
        const float j = pixelsPerDip * (layout.advances.empty() ? 0.0f : layout.advances[0]);
        const dw::DWRITE_FONT_METRICS& m = layout.mainMetrics;
        // Goes from design units through DIPs to pixels: 1024 of 2048 units at em size 16 are 8
        // DIPs, or 12 pixels at 1.5 pixels per DIP.
        auto inUnit = [&](double v) {
            return m.designUnitsPerEm
                       ? PixelsToUnit(set, sc, v * layout.emSize[0] / m.designUnitsPerEm * pixelsPerDip)
                       : 0.0;
        };
        const double gap = inUnit(m.lineGap);
        const double height = inUnit(m.ascent) + inUnit(m.descent) + gap;
        const double pitch = (e + gap) / lines;
        if (d > 0) {
            if (j > target || height > pitch) return (s - 10) / 1000.0; // the last size that fitted
        } else {
            if (j <= target && height <= pitch) return s / 1000.0;
            // Shrinking ends at one point, whether or not that fits.
            if (s <= 1000) return s / 1000.0;
        }
    }
    return s / 1000.0;
}

} // namespace fonts
