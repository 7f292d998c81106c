/*
 * Works out the sizes of the larger and smaller steps and builds one step font at a time, for GDI
 * or for DirectWrite. For both, a rule table says which face, weight and height table a family
 * uses, while IsLargerFamily picks the direction of the size change. BuildGdiStepFont and
 * BuildDWriteStepFormat do the building, and the named functions merely fix the family. GDI steps
 * start from the logFont's finished height, DirectWrite steps from FontSizeMain, so the set's
 * logFont and extra face names must be up to date before a step is built.
 */
#include "fonts/size_steps.h"

#include <algorithm>

#include "fonts/dwrite_variant.h"
#include "platform/gfx/gdi.h"
#include "settings/scale_context.h"

namespace fonts {
namespace {

// Step 0 gives 1.1 and step 4 gives 1.5.
double LargerFactor(int step) {
    return 1.0 + 0.1 * (step + 1);
}
// Step 0 gives 0.9 and step 4 gives 0.5. Step 9 would reach 0, which is why both callers have a
// lower limit.
double SmallerFactor(int step) {
    return 1.0 - 0.1 * (step + 1);
}

} // namespace

int32_t GdiHeightForPoints(double points, double dpiY) {
    // The minus sign matters: GDI reads a negative height as the character height and a positive
    // one as the cell height.
    return settings::RoundHalfAwayFromZero(-points * dpiY / 72.0);
}

int32_t RatedGdiHeight(int32_t height, double rate) {
    return static_cast<int32_t>(height * rate / 100.0);
}

int32_t LargerStepHeight(int32_t height, int step) {
    // A height of -14 gives -15 at step 0 (from -15.4) and -21 at step 4.
    return static_cast<int32_t>(height * LargerFactor(step));
}

int32_t SmallerStepHeight(int32_t height, int step) {
    int32_t h = static_cast<int32_t>(height * SmallerFactor(step));
    // GDI takes height 0 as a request for its default size, so a step that truncates to 0 must not
    // be passed on. With a factor of 0, a height of -40 becomes -2, while -14 gives -0.7,
    // truncates to 0 again and ends as -1.
    if (h == 0) h = static_cast<int32_t>(height * 0.05);
    return h == 0 ? -1 : h;
}

float DWriteBaseSize(double points, const settings::ScaleContext& sc) {
    // A DIP is 1/96 inch of the device, so dividing by the device dpi makes the size in pixels
    // follow the conversion dpi. 10.5 points give 14 DIPs when both are 96; with a device dpi of
    // 192 they give 7 DIPs, which are again 14 pixels.
    return static_cast<float>(points * 96.0 * sc.conversionDpiY / 72.0 / sc.deviceDpiY);
}

float RatedDWriteSize(float size, double rate) {
    return static_cast<float>(size * rate / 100.0);
}

float LargerStepSize(float size, int step) {
    return static_cast<float>(size * LargerFactor(step));
}

float SmallerStepSize(float size, int step) {
    // The limit applies to the factor, not to the result as in the GDI version: 14 DIPs shrink to
    // 0.7 at the least.
    return static_cast<float>(size * std::max(0.05, SmallerFactor(step)));
}

namespace {

namespace gfx = platform::gfx;

// A family not listed here is sized as a smaller one, so a new larger family has to be added.
bool IsLargerFamily(FontStepFamily family) {
    switch (family) {
    case LargerMain:
    case LargerSub:
    case LargerUpright:
    case LargerSubUpright:
    case LargerDash:
    case LargerDashSubWeight:
        return true;
    default:
        return false;
    }
}

// Which of the set's face names a step uses; shared by the GDI and the DirectWrite rules.
enum class StepFace { Main, Sub, Dash };

// What a GDI step family differs in from the logFont.
struct GdiStepRule {
    // Main also means that quality and escapement stay those of the logFont.
    StepFace face;
    bool subWeight; // weight from FaceSubBold (else unchanged)
    bool upright;   // escapement 0 and a height table (else the escapement goes by the face)
    // Row of gdiUprightStepHeights; read only when upright is set, so the 0 in other rules has no
    // meaning.
    int heightTable;
};

// Larger and smaller families share a rule unless they are upright, where each has its own height
// table.
GdiStepRule GdiRuleOf(FontStepFamily family) {
    switch (family) {
    case LargerDash:
    case SmallerDash:
        return {StepFace::Dash, false, false, 0};
    case LargerSub:
    case SmallerSub:
        return {StepFace::Sub, true, false, 0};
    case LargerDashSubWeight:
    case SmallerDashSubWeight:
        return {StepFace::Dash, true, false, 0};
    case LargerUpright:
        return {StepFace::Main, false, true, LargerUprightHeights};
    case SmallerUpright:
        return {StepFace::Main, false, true, SmallerUprightHeights};
    case LargerSubUpright:
        return {StepFace::Sub, true, true, LargerSubUprightHeights};
    case SmallerSubUpright:
        return {StepFace::Sub, true, true, SmallerSubUprightHeights};
    default: // LargerMain, SmallerMain: the logFont as it is
        return {StepFace::Main, false, false, 0};
    }
}

} // namespace

// Copies the logFont, applies the family's rule, creates the font and stores it in the family's
// slot for this step. An index out of range changes nothing. Upright fonts are measured as well
// when a device context is given.
void BuildGdiStepFont(FontSet& set, FontStepFamily family, gfx::HDC dc, int16_t step) {
    if (step < 0 || step >= kFontStepCount) return;
    const GdiStepRule rule = GdiRuleOf(family);
    platform::LogFontW lf = set.logFont; // changed for this font only
    if (rule.face != StepFace::Main) {
        const char16_t(&face)[32] = rule.face == StepFace::Sub ? set.FaceNameSub : set.FaceNameDash;
        // Copies the whole array, terminator included.
        std::copy(std::begin(face), std::end(face), lf.lfFaceName);
        lf.lfQuality =
            QualityOfOption(rule.face == StepFace::Sub ? set.AntiAliasingSub : set.AntiAliasingDash);
        // The extra face may differ from the main one in direction, so the escapement is taken
        // from the name just copied.
        if (!rule.upright) lf.lfEscapement = lf.lfFaceName[0] == u'@' ? 2700 : 0;
    }
    // Families without this flag keep the main weight that the logFont carries, the plain Dash
    // steps among them.
    if (rule.subWeight) lf.lfWeight = set.FaceSubBold ? 700 : 400;
    if (rule.upright) lf.lfEscapement = 0;
    // Starts from the set's own height, so step 4 is 1.5 times the main font and not a multiple of
    // step 3.
    lf.lfHeight = IsLargerFamily(family) ? LargerStepHeight(set.logFont.lfHeight, step)
                                         : SmallerStepHeight(set.logFont.lfHeight, step);

    GdiFontHandle& slot = set.StepFont(family, step);
    DeleteGdiFont(slot); // never leak a font the slot already held
    gfx::HFONT font = gfx::CreateFontIndirectW(&lf);
    // Stored even when null, so after a failure the slot does not keep the deleted handle.
    slot = font;
    // Without a font or a device context the height table keeps its earlier entry.
    if (rule.upright && font && dc) {
        gfx::HGDIOBJ previous = gfx::SelectObject(dc, font);
        gfx::TextMetricW tm{};
        if (gfx::GetTextMetricsW(dc, &tm))
            set.gdiUprightStepHeights[rule.heightTable][step] = tm.tmAscent + tm.tmDescent;
        // The caller gets its font back, and the new font is not left selected, which would hinder
        // deleting it later.
        gfx::SelectObject(dc, previous);
    }
}

// Meant for the two main families. They need no measuring, so no device context is passed; an
// upright family sent through here would get a font but no height.
void BuildGdiMainStepFont(FontSet& set, FontStepFamily family, int16_t step) {
    BuildGdiStepFont(set, family, nullptr, step);
}
// In these builder names Extra selects the Dash families and Alt the Sub families.
void BuildGdiLargerExtraFont(FontSet& set, int16_t step) {
    BuildGdiStepFont(set, LargerDash, nullptr, step);
}
void BuildGdiSmallerExtraFont(FontSet& set, int16_t step) {
    BuildGdiStepFont(set, SmallerDash, nullptr, step);
}
void BuildGdiLargerAltFont(FontSet& set, int16_t step) {
    BuildGdiStepFont(set, LargerSub, nullptr, step);
}
void BuildGdiSmallerAltFont(FontSet& set, int16_t step) {
    BuildGdiStepFont(set, SmallerSub, nullptr, step);
}
// Bold selects the family whose weight follows FaceSubBold, so the font is bold only when that
// flag is set.
void BuildGdiLargerExtraBoldFont(FontSet& set, int16_t step) {
    BuildGdiStepFont(set, LargerDashSubWeight, nullptr, step);
}
void BuildGdiSmallerExtraBoldFont(FontSet& set, int16_t step) {
    BuildGdiStepFont(set, SmallerDashSubWeight, nullptr, step);
}
// Horizontal selects the upright families, which need the device context for their height table.
void BuildGdiLargerHorizontalFont(FontSet& set, gfx::HDC dc, int16_t step) {
    BuildGdiStepFont(set, LargerUpright, dc, step);
}
void BuildGdiSmallerHorizontalFont(FontSet& set, gfx::HDC dc, int16_t step) {
    BuildGdiStepFont(set, SmallerUpright, dc, step);
}
void BuildGdiLargerHorizontalBoldFont(FontSet& set, gfx::HDC dc, int16_t step) {
    BuildGdiStepFont(set, LargerSubUpright, dc, step);
}
void BuildGdiSmallerHorizontalBoldFont(FontSet& set, gfx::HDC dc, int16_t step) {
    BuildGdiStepFont(set, SmallerSubUpright, dc, step);
}

namespace {

struct DWriteStepRule {
    StepFace face;
    // Takes the weight from FaceSubBold, otherwise from FaceMainBold.
    bool subBold;
    // Which fallback the format gets; the Dash families ask for none.
    FallbackKind fallback;
    bool upright; // horizontal format also in a vertical set, with a height table
    int heightTable;
};

// Has the same faces, weights and height tables as GdiRuleOf; a change to a family there usually
// belongs here too.
DWriteStepRule DWriteRuleOf(FontStepFamily family) {
    switch (family) {
    case LargerSub:
    case SmallerSub:
        return {StepFace::Sub, true, FallbackKind::Alt, false, 0};
    case LargerDash:
    case SmallerDash:
        return {StepFace::Dash, false, FallbackKind::None, false, 0};
    case LargerDashSubWeight:
    case SmallerDashSubWeight:
        return {StepFace::Dash, true, FallbackKind::None, false, 0};
    case LargerUpright:
        return {StepFace::Main, false, FallbackKind::Main, true, LargerUprightHeights};
    case SmallerUpright:
        return {StepFace::Main, false, FallbackKind::Main, true, SmallerUprightHeights};
    case LargerSubUpright:
        return {StepFace::Sub, true, FallbackKind::Alt, true, LargerSubUprightHeights};
    case SmallerSubUpright:
        return {StepFace::Sub, true, FallbackKind::Alt, true, SmallerSubUprightHeights};
    default:
        return {StepFace::Main, false, FallbackKind::Main, false, 0};
    }
}

} // namespace

// Resolves the face to a family, describes the format at the step's size and lets
// MakeDWriteVariant fill the step's source, sink and layout. A bad index is reported as
// E_INVALIDARG before anything is touched.
HRESULT BuildDWriteStepFormat(FontSet& set, FontStepFamily family, int16_t step,
                              const settings::ScaleContext& sc, float pixelsPerDip) {
    if (step < 0 || step >= kFontStepCount) return platform::E_INVALIDARG;
    const DWriteStepRule rule = DWriteRuleOf(family);
    const char16_t* face = rule.face == StepFace::Sub    ? set.FaceNameSub
                           : rule.face == StepFace::Dash ? set.FaceNameDash
                                                         : set.logFont.lfFaceName;
    const bool bold = rule.subBold ? set.FaceSubBold : set.FaceMainBold;
    // Held here for the whole call, because the raw pointer is passed on twice.
    platform::ComPtr<dw::IDWriteGdiInterop> interop = InteropOf(set);
    const ResolvedFamily resolved = ResolveFamilyOfFace(interop.Get(), face, bold);
    // Computed from the point size, so the whole-pixel rounding of the GDI height does not enter.
    const float base = DWriteBaseSize(set.FontSizeMain, sc);

    DWriteVariantSpec spec = WithFallback(
        set,
        VariantSpecOf(set, resolved,
                      IsLargerFamily(family) ? LargerStepSize(base, step) : SmallerStepSize(base, step)),
        rule.fallback, bold);
    // Applied last, to the finished description with its fallback.
    if (rule.upright) spec = Horizontal(spec);

    FlowLayoutStepFamily& steps = set.DWriteSteps(family);
    const HRESULT hr = MakeDWriteVariant(set.dwriteFactory, interop.Get(), spec, steps.sources[step],
                                         steps.sinks[step], steps.layouts[step]);
    // Leaves before the height is read, since after a failure there may be no layout to measure.
    if (platform::FAILED(hr)) return hr;
    if (rule.upright)
        set.dwUprightStepHeights[rule.heightTable][step] =
            LayoutHeightPixels(*steps.layouts[step].Get(), pixelsPerDip);
    return platform::S_OK;
}

// The pixel ratio is used only for the height of upright families, so the builders without that
// parameter pass 1.
HRESULT BuildDWriteLargerMainFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc) {
    return BuildDWriteStepFormat(set, LargerMain, step, sc, 1.0f);
}
HRESULT BuildDWriteSmallerMainFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc) {
    return BuildDWriteStepFormat(set, SmallerMain, step, sc, 1.0f);
}
HRESULT BuildDWriteLargerAltFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc) {
    return BuildDWriteStepFormat(set, LargerSub, step, sc, 1.0f);
}
HRESULT BuildDWriteSmallerAltFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc) {
    return BuildDWriteStepFormat(set, SmallerSub, step, sc, 1.0f);
}
HRESULT BuildDWriteLargerExtraFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc) {
    return BuildDWriteStepFormat(set, LargerDash, step, sc, 1.0f);
}
HRESULT BuildDWriteSmallerExtraFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc) {
    return BuildDWriteStepFormat(set, SmallerDash, step, sc, 1.0f);
}
HRESULT BuildDWriteLargerExtraBoldFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc) {
    return BuildDWriteStepFormat(set, LargerDashSubWeight, step, sc, 1.0f);
}
HRESULT BuildDWriteSmallerExtraBoldFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc) {
    return BuildDWriteStepFormat(set, SmallerDashSubWeight, step, sc, 1.0f);
}
// Here the ratio counts: it turns the layout's height into the device pixels stored in the table.
HRESULT BuildDWriteLargerHorizontalFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc,
                                          float pixelsPerDip) {
    return BuildDWriteStepFormat(set, LargerUpright, step, sc, pixelsPerDip);
}
HRESULT BuildDWriteSmallerHorizontalFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc,
                                           float pixelsPerDip) {
    return BuildDWriteStepFormat(set, SmallerUpright, step, sc, pixelsPerDip);
}
HRESULT BuildDWriteLargerHorizontalBoldFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc,
                                              float pixelsPerDip) {
    return BuildDWriteStepFormat(set, LargerSubUpright, step, sc, pixelsPerDip);
}
HRESULT BuildDWriteSmallerHorizontalBoldFormat(FontSet& set, int16_t step, const settings::ScaleContext& sc,
                                               float pixelsPerDip) {
    return BuildDWriteStepFormat(set, SmallerSubUpright, step, sc, pixelsPerDip);
}

} // namespace fonts
