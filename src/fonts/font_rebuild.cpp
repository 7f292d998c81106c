/*
 * Remakes the part of a font set that depends on a few changed settings, for either GDI or
 * DirectWrite. Old slots are emptied, the new values are stored in the set, and UsesDirectWrite
 * then picks the kind to build. The storing has to come before the fonts that read those values,
 * since faces, weights and rates are mostly taken from the set. VariantOf describes a GDI font as
 * an edit of the main LOGFONT, while Rebuild carries the interop object and base size for
 * DirectWrite, where the first failure ends the work and is returned.
 */
#include "fonts/font_rebuild.h"

#include "fonts/dwrite_variant.h"
#include "fonts/gdi_font_set.h"
#include "fonts/size_steps.h"
#include "platform/base/strings.h"
#include "settings/scale_context.h"

namespace fonts {
namespace {

namespace gfx = platform::gfx;

void DeleteVariant(FontSet& set, FontSetVariant v) {
    DeleteGdiFont(set.gdiFonts[v]);
}
void ReleaseVariant(FontSet& set, FontSetVariant v) {
    ReleaseTriple(set.dwVariants[v]);
}

// A null face is stored as the empty string, so the entry points accept null names without a check
// of their own.
void CopyFace(char16_t (&field)[32], const char16_t* face) {
    platform::CopyToFixed(field, std::u16string_view(face ? face : u""));
}

// Starts from a copy of the main LOGFONT, so fields not set here, such as the escapement, carry
// over. A null face keeps the main face. The weight is always replaced: 700 for bold, otherwise
// 400, whatever the main font has.
platform::LogFontW VariantOf(const FontSet& set, const char16_t* face, bool bold, int16_t quality,
                             int32_t height) {
    platform::LogFontW lf = set.logFont;
    if (face) SetLogFontFace(lf, face);
    lf.lfWeight = bold ? 700 : 400;
    lf.lfQuality = QualityOfOption(quality);
    lf.lfHeight = height;
    return lf;
}

// Builds the listed variants in order, stopping at the first failure.
struct Rebuild {
    FontSet& set;
    platform::ComPtr<dw::IDWriteGdiInterop> interop;
    float size;
    // The output is the set's own slot for v, so a variant that is not reached after a failure
    // keeps whatever its slot held before.
    HRESULT Make(FontSetVariant v, const DWriteVariantSpec& spec) {
        return MakeDWriteVariant(set, interop.Get(), spec, set.dwVariants[v]);
    }
    ResolvedFamily Family(const char16_t* face, bool bold) {
        return ResolveFamilyOfFace(interop.Get(), face, bold);
    }
};

} // namespace

HRESULT RebuildFixedFonts(FontSet& set, const settings::ScaleContext& sc, const char16_t* faceNameDotmark,
                          const char16_t* faceNameOdorizi, int16_t antiAliasingOdorizi, double font2Rate,
                          double font3Rate, uint8_t faceDotmarkBold, uint8_t faceOdoriziBold,
                          const char16_t* faceNameDash, int16_t antiAliasingDash, uint8_t faceDashBold) {
    // Slots of both kinds are emptied before the branch below, so these six variants keep nothing
    // from the old settings. Clearing a slot that is already null does nothing.
    for (FontSetVariant v : {DashSubWeight, Dash, OdoriziRate3, Odorizi, MainRate3, Dotmark})
        DeleteVariant(set, v);
    for (FontSetVariant v : {Dotmark, MainRate3, Odorizi, OdoriziRate3, Dash, DashSubWeight})
        ReleaseVariant(set, v);
    CopyFace(set.FaceNameDotmark, faceNameDotmark);
    CopyFace(set.FaceNameOdorizi, faceNameOdorizi);
    CopyFace(set.FaceNameDash, faceNameDash);
    set.AntiAliasingOdorizi = antiAliasingOdorizi;
    set.AntiAliasingDash = antiAliasingDash;
    set.Font2Rate = font2Rate;
    set.Font3Rate = font3Rate;
    set.FaceDotmarkBold = faceDotmarkBold;
    set.FaceOdoriziBold = faceOdoriziBold;
    set.FaceDashBold = faceDashBold;

    if (!UsesDirectWrite(set)) {
        const int32_t h = set.logFont.lfHeight;
        const int32_t h3 = RatedGdiHeight(h, set.Font3Rate);
        // The null face keeps the main face, and false gives weight 400 whatever FaceMainBold
        // says.
        MakeGdiVariant(set, MainRate3, VariantOf(set, nullptr, false, set.AntiAliasing, h3));
        MakeGdiVariant(set, Dotmark,
                       VariantOf(set, set.FaceNameDotmark, set.FaceDotmarkBold, set.AntiAliasing,
                                 RatedGdiHeight(h, set.Font2Rate)));
        MakeGdiVariant(set, Odorizi,
                       VariantOf(set, set.FaceNameOdorizi, set.FaceOdoriziBold, set.AntiAliasingOdorizi, h));
        MakeGdiVariant(set, OdoriziRate3,
                       VariantOf(set, set.FaceNameOdorizi, false, set.AntiAliasingOdorizi, h3));
        MakeGdiVariant(set, Dash,
                       VariantOf(set, set.FaceNameDash, set.FaceDashBold, set.AntiAliasingDash, h));
        // This is the Dash face in the weight of the Sub font. No Sub weight is passed in, so
        // FaceSubBold still has its earlier value; RebuildStepFonts remakes this variant when that
        // weight changes.
        MakeGdiVariant(set, DashSubWeight,
                       VariantOf(set, set.FaceNameDash, set.FaceSubBold, set.AntiAliasingDash, h));
        return platform::S_OK;
    }

    Rebuild r{set, InteropOf(set), DWriteBaseSize(set.FontSizeMain, sc)};
    const ResolvedFamily main = r.Family(set.logFont.lfFaceName, set.FaceMainBold);
    const ResolvedFamily dotmark = r.Family(set.FaceNameDotmark, set.FaceDotmarkBold);
    const ResolvedFamily odorizi = r.Family(set.FaceNameOdorizi, set.FaceOdoriziBold);
    const ResolvedFamily dash = r.Family(set.FaceNameDash, set.FaceDashBold);
    // Dash is resolved a second time because the lookup takes the weight as well as the face: with
    // FaceDashBold 0 and FaceSubBold 1 the two requests differ.
    const ResolvedFamily dashSub = r.Family(set.FaceNameDash, set.FaceSubBold);
    const float s = r.size;
    // Each later build runs only while hr is a success. If Odorizi fails, OdoriziRate3, Dash and
    // DashSubWeight are not attempted and stay null, because they were released above.
    HRESULT hr =
        r.Make(MainRate3, WithFallback(set, VariantSpecOf(set, main, RatedDWriteSize(s, set.Font3Rate)),
                                       FallbackKind::Main, set.FaceMainBold));
    if (platform::SUCCEEDED(hr))
        hr = r.Make(Dotmark, VariantSpecOf(set, dotmark, RatedDWriteSize(s, set.Font2Rate)));
    if (platform::SUCCEEDED(hr)) hr = r.Make(Odorizi, VariantSpecOf(set, odorizi, s));
    if (platform::SUCCEEDED(hr))
        hr = r.Make(OdoriziRate3, VariantSpecOf(set, odorizi, RatedDWriteSize(s, set.Font3Rate)));
    if (platform::SUCCEEDED(hr)) hr = r.Make(Dash, VariantSpecOf(set, dash, s));
    if (platform::SUCCEEDED(hr)) hr = r.Make(DashSubWeight, VariantSpecOf(set, dashSub, s));
    // Any other success code is turned into S_OK, so the caller sees either S_OK or the code of
    // the build that failed.
    return platform::FAILED(hr) ? hr : platform::S_OK;
}

// Records which steps exist, drops them, and later remakes just those, so a step that was never
// built stays unbuilt. The Sub variants are made before the steps in both branches.
HRESULT RebuildStepFonts(FontSet& set, gfx::HDC dc, const settings::ScaleContext& sc,
                         const char16_t* faceNameSub, int16_t antiAliasingSub, uint8_t faceSubBold,
                         float pixelsPerDip) {
    // Six of the twelve step families are remade; the main, upright and plain Dash families depend
    // on neither the Sub face nor its weight.
    static constexpr FontStepFamily kSubFamilies[] = {LargerSub,           SmallerSub,
                                                      LargerSubUpright,    SmallerSubUpright,
                                                      LargerDashSubWeight, SmallerDashSubWeight};
    ExistingSteps existing{};
    for (int16_t i = 0; i < kFontStepCount; ++i) {
        for (FontStepFamily family : kSubFamilies) {
            GdiFontHandle& font = set.StepFont(family, i);
            FlowLayoutStepFamily& steps = set.DWriteSteps(family);
            // This must be read before the two releases below, which null the handles it looks at.
            // A step counts if either kind had it, and the index is the GDI family number, not the
            // DirectWrite position.
            existing[family][i] = font || steps.layouts[i];
            DeleteGdiFont(font);
            ReleaseTriple(steps.sources[i], steps.sinks[i], steps.layouts[i]);
        }
    }
    ReleaseVariant(set, Sub);
    set.AntiAliasingSub = antiAliasingSub;
    CopyFace(set.FaceNameSub, faceNameSub);
    // The comparison has to happen before FaceSubBold is overwritten in either branch; afterwards
    // it could not detect a change.
    const bool weightChanged = faceSubBold != set.FaceSubBold;

    if (!UsesDirectWrite(set)) {
        if (weightChanged) {
            // The new weight comes from the argument, because the set still holds the old one at
            // this point.
            MakeGdiVariant(
                set, DashSubWeight,
                VariantOf(set, set.FaceNameDash, faceSubBold, set.AntiAliasingDash, set.logFont.lfHeight));
        }
        DeleteVariant(set, Sub);
        DeleteVariant(set, SubUpright);
        set.FaceSubBold = faceSubBold;
        platform::LogFontW lf =
            VariantOf(set, set.FaceNameSub, set.FaceSubBold, set.AntiAliasingSub, set.logFont.lfHeight);
        MakeGdiVariant(set, Sub, lf);
        // A separate upright font is made only for a vertical face. Skipping the first unit turns
        // "@Name" into "Name", and the zero escapement removes any rotation inherited from the
        // main font; size, weight and quality stay those of Sub.
        if (set.FaceNameSub[0] == u'@') {
            SetLogFontFace(lf, set.FaceNameSub + 1);
            lf.lfEscapement = 0;
            MakeGdiVariant(set, SubUpright, lf);
        }
        for (int16_t i = 0; i < kFontStepCount; ++i) {
            for (FontStepFamily family : kSubFamilies) {
                // The step builder is given no face, quality or weight, so the new values must
                // already be in the set when it is called.
                if (existing[family][i]) BuildGdiStepFont(set, family, dc, i);
            }
        }
        return platform::S_OK;
    }

    Rebuild r{set, InteropOf(set), DWriteBaseSize(set.FontSizeMain, sc)};
    HRESULT hr = platform::S_OK;
    if (weightChanged) {
        set.FaceSubBold = faceSubBold;
        const ResolvedFamily dash = r.Family(set.FaceNameDash, set.FaceSubBold);
        // The Dash face itself is unchanged here; only the weight used to resolve its family is
        // new.
        DWriteVariantSpec spec = VariantSpecOf(set, dash, r.size);
        spec.colorFont = set.ColorFont != 0;
        hr = r.Make(DashSubWeight, spec);
    }
    set.FaceSubBold = faceSubBold;
    const ResolvedFamily sub = r.Family(set.FaceNameSub, set.FaceSubBold);
    if (platform::SUCCEEDED(hr))
        hr = r.Make(Sub,
                    WithFallback(set, VariantSpecOf(set, sub, r.size), FallbackKind::Alt, set.FaceSubBold));
    // Uses the same resolved family as Sub, made horizontal, and asks for the Main fallback where
    // Sub asks for Alt.
    if (platform::SUCCEEDED(hr))
        hr = r.Make(SubUpright, WithFallback(set, Horizontal(VariantSpecOf(set, sub, r.size)),
                                             FallbackKind::Main, set.FaceSubBold));
    for (int16_t i = 0; i < kFontStepCount && platform::SUCCEEDED(hr); ++i) {
        for (FontStepFamily family : kSubFamilies) {
            if (!existing[family][i]) continue;
            hr = BuildDWriteStepFormat(set, family, i, sc, pixelsPerDip);
            // The break leaves only the family loop; the SUCCEEDED test in the outer condition
            // then stops the remaining steps.
            if (platform::FAILED(hr)) break;
        }
    }
    return platform::FAILED(hr) ? hr : platform::S_OK;
}

HRESULT RebuildItalicFonts(FontSet& set, const settings::ScaleContext& sc, double font5Rate) {
    DeleteVariant(set, ItalicRate5);
    DeleteVariant(set, MainRate5);
    ReleaseVariant(set, MainRate5);
    ReleaseVariant(set, ItalicRate5);
    // Stored before either branch, since both compute their size from set.Font5Rate.
    set.Font5Rate = font5Rate;
    if (!UsesDirectWrite(set)) {
        platform::LogFontW lf = VariantOf(set, nullptr, false, set.AntiAliasing,
                                          RatedGdiHeight(set.logFont.lfHeight, set.Font5Rate));
        MakeGdiVariant(set, MainRate5, lf);
        // The same record is reused, so the italic font differs from MainRate5 in this one field.
        lf.lfItalic = 1;
        MakeGdiVariant(set, ItalicRate5, lf);
        return platform::S_OK;
    }
    Rebuild r{set, InteropOf(set), DWriteBaseSize(set.FontSizeMain, sc)};
    const ResolvedFamily main = r.Family(set.logFont.lfFaceName, set.FaceMainBold);
    // Kept without a fallback so that both variants start from the same base: each adds its own,
    // and the italic one is made oblique first.
    const DWriteVariantSpec spec = VariantSpecOf(set, main, RatedDWriteSize(r.size, set.Font5Rate));
    HRESULT hr = r.Make(MainRate5, WithFallback(set, spec, FallbackKind::Main, set.FaceMainBold));
    if (platform::SUCCEEDED(hr))
        hr = r.Make(ItalicRate5, WithFallback(set, Oblique(spec), FallbackKind::Main, set.FaceMainBold));
    return platform::FAILED(hr) ? hr : platform::S_OK;
}

} // namespace fonts
