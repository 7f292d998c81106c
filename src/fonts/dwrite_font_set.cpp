/*
 * Rebuilds the DirectWrite fonts of a set in place. It clears the set while noting which size
 * steps existed, recreates the base GDI font and the main steps, resolves the faces into families,
 * makes a table of variants and finally restores the remaining steps. The first failure in making
 * a step or variant ends the build with its HRESULT, and what was made until then stays in the
 * set.
 */
#include "fonts/dwrite_font_set.h"

#include "fonts/dwrite_variant.h"
#include "fonts/size_steps.h"
#include "settings/scale_context.h"

namespace fonts {

namespace gfx = platform::gfx;

HRESULT BuildDWriteFontSet(FontSet& set, const settings::ScaleContext& sc, double sizeOverride,
                           float pixelsPerDip) {
    // Must come first: clearing removes the old step formats, and this record is what tells
    // remakeSteps which ones to make again.
    const ExistingSteps existing = ClearFontSetRemembering(set);
    // An override is stored in the set, so a later build with 0 keeps that size. It also resets
    // Spacing.
    if (sizeOverride > 0) {
        set.FontSizeMain = sizeOverride;
        set.Spacing = 0;
    }
    platform::LogFontW& lf = set.logFont;
    // The LOGFONT is derived anew from the set's fields, so the weight it came with does not
    // count: FaceMainBold alone gives 700 or 400. These fields must be set before the font is
    // created from them.
    lf.lfHeight = GdiHeightForPoints(set.FontSizeMain, sc.conversionDpiY);
    lf.lfWeight = set.FaceMainBold ? 700 : 400;
    lf.lfQuality = QualityOfOption(set.AntiAliasing);
    lf.lfEscapement = lf.lfFaceName[0] == u'@' ? 2700 : 0;
    set.gdiFonts[Base] = gfx::CreateFontIndirectW(&lf);

    // Remakes just the steps that existed before the clearing, so a step not made earlier is not
    // made here either. It goes step by step through the given families and stops at the first
    // failure.
    auto remakeSteps = [&](std::initializer_list<FontStepFamily> families) -> HRESULT {
        for (int16_t i = 0; i < kFontStepCount; ++i) {
            for (FontStepFamily family : families) {
                if (!existing[family][i]) continue;
                const HRESULT hr = BuildDWriteStepFormat(set, family, i, sc, pixelsPerDip);
                if (platform::FAILED(hr)) return hr;
            }
        }
        return platform::S_OK;
    };
    // The upright families are remade only for an "@" main face.
    HRESULT hr =
        lf.lfFaceName[0] == u'@'
            ? remakeSteps({LargerMain, LargerDash, SmallerMain, SmallerDash, LargerUpright, SmallerUpright})
            : remakeSteps({LargerMain, LargerDash, SmallerMain, SmallerDash});
    if (platform::FAILED(hr)) return hr;

    platform::ComPtr<dw::IDWriteGdiInterop> interop = InteropOf(set);
    const ResolvedFamily main = ResolveFamilyOfFace(interop.Get(), lf.lfFaceName, set.FaceMainBold);
    const float s = DWriteBaseSize(set.FontSizeMain, sc);
    // The variants follow writingMode while the steps above follow the "@" of the face.
    // FontSetOptionsOf derives one from the other, and code that sets them separately must keep
    // them in agreement.
    const bool vertical = set.writingMode == kVerticalWritingMode;

    // These calls take the same name fields that are resolved below, so they have to run before
    // the families are looked up.
    HarmoniseFaceName(set.FaceNameDotmark, lf.lfFaceName);
    HarmoniseFaceName(set.FaceNameSub, lf.lfFaceName);
    HarmoniseFaceName(set.FaceNameOdorizi, lf.lfFaceName);
    HarmoniseFaceName(set.FaceNameDash, lf.lfFaceName);
    const ResolvedFamily dotmark =
        ResolveFamilyOfFace(interop.Get(), set.FaceNameDotmark, set.FaceDotmarkBold);
    const ResolvedFamily sub = ResolveFamilyOfFace(interop.Get(), set.FaceNameSub, set.FaceSubBold);
    const ResolvedFamily odorizi =
        ResolveFamilyOfFace(interop.Get(), set.FaceNameOdorizi, set.FaceOdoriziBold);
    const ResolvedFamily dash = ResolveFamilyOfFace(interop.Get(), set.FaceNameDash, set.FaceDashBold);
    // The dash face is resolved twice, here with the sub text's weight, because DashSubWeight has
    // to match bold or normal sub text independently of FaceDashBold.
    const ResolvedFamily dashSub = ResolveFamilyOfFace(interop.Get(), set.FaceNameDash, set.FaceSubBold);

    auto spec = [&](const ResolvedFamily& family, float size) { return VariantSpecOf(set, family, size); };
    auto withFallback = [&](const DWriteVariantSpec& v, FallbackKind kind, bool bold) {
        return WithFallback(set, v, kind, bold);
    };
    const bool mainBold = set.FaceMainBold != 0;
    struct Entry {
        FontSetVariant variant;
        DWriteVariantSpec spec;
        bool verticalOnly;
    };
    // Starts from the same spec as Base, then switches to vertical layout, a top-to-bottom
    // fallback direction and rotation of all characters. The table below takes the finished spec.
    DWriteVariantSpec rotated = withFallback(spec(main, s), FallbackKind::Main, mainBold);
    rotated.vertical = true;
    rotated.fallbackDirection = dw::DWRITE_READING_DIRECTION_TOP_TO_BOTTOM;
    rotated.rotateAll = true;
    // Each entry names the slot in dwVariants, its spec and whether only vertical writing needs
    // it. Five of the 17 are vertical only, so a horizontal set makes 12 and leaves the other
    // slots alone.
    const Entry entries[] = {
        {Base, withFallback(spec(main, s), FallbackKind::Main, mainBold), false},
        {Dotmark, spec(dotmark, RatedDWriteSize(s, set.Font2Rate)), false},
        {Italic, withFallback(Oblique(spec(main, s)), FallbackKind::Main, mainBold), false},
        {MainRate3, withFallback(spec(main, RatedDWriteSize(s, set.Font3Rate)), FallbackKind::Main, mainBold),
         false},
        {MainRate4, spec(main, RatedDWriteSize(s, set.Font4Rate)), false},
        {MainRate5, withFallback(spec(main, RatedDWriteSize(s, set.Font5Rate)), FallbackKind::Main, mainBold),
         false},
        {ItalicRate5,
         withFallback(Oblique(spec(main, RatedDWriteSize(s, set.Font5Rate))), FallbackKind::Main, mainBold),
         false},
        {Rotated, rotated, true},
        {Sub, withFallback(spec(sub, s), FallbackKind::Alt, set.FaceSubBold), false},
        {Odorizi, spec(odorizi, s), false},
        {OdoriziRate3, spec(odorizi, RatedDWriteSize(s, set.Font3Rate)), false},
        {Dash, spec(dash, s), false},
        {DashSubWeight, spec(dashSub, s), false},
        {Upright, withFallback(Horizontal(spec(main, s)), FallbackKind::Main, mainBold), true},
        {UprightRate5, Horizontal(spec(main, RatedDWriteSize(s, set.Font5Rate))), true},
        {UprightItalic, Horizontal(Oblique(spec(main, s))), true},
        {SubUpright, Horizontal(spec(sub, s)), true},
    };
    for (const Entry& e : entries) {
        if (e.verticalOnly && !vertical) continue;
        hr = MakeDWriteVariant(set, interop.Get(), e.spec, set.dwVariants[e.variant]);
        if (platform::FAILED(hr)) return hr;
    }
    // The step formats below are built without the interop object, so it is released here.
    interop.Reset();

    // The sub families wait until the face names have been harmonised and the variants made; their
    // result is the result of the whole build.
    return remakeSteps({LargerSub, LargerDashSubWeight, LargerSubUpright, SmallerSub, SmallerDashSubWeight,
                        SmallerSubUpright});
}

} // namespace fonts
