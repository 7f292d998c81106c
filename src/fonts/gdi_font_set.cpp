/*
 * Rebuilds the GDI fonts of a set from its logFont, which the build itself first updates with
 * height, weight, quality and escapement. The size steps that existed are noted before the old
 * fonts go, so that they can be made again along the way. Each fixed variant comes from a copy of
 * the logFont with a few fields changed. The Sub and DashSubWeight steps come last, because their
 * builder reads FaceNameSub and FaceNameDash from the set and both names are harmonised before
 * that point.
 */
#include "fonts/gdi_font_set.h"

#include <algorithm>

#include "fonts/size_steps.h"
#include "settings/scale_context.h"

namespace fonts {
namespace {

namespace gfx = platform::gfx;

void RemakeSteps(FontSet& set, gfx::HDC dc, const ExistingSteps& existing,
                 std::initializer_list<FontStepFamily> families) {
    for (int16_t i = 0; i < kFontStepCount; ++i) {
        for (FontStepFamily family : families) {
            if (existing[family][i]) BuildGdiStepFont(set, family, dc, i);
        }
    }
}

void SetFace(platform::LogFontW& lf, const char16_t* face) {
    SetLogFontFace(lf, face);
}
void Make(FontSet& set, FontSetVariant variant, const platform::LogFontW& lf) {
    MakeGdiVariant(set, variant, lf);
}

} // namespace

// The old name is cleared before the copy, so face must not point into the same description. The
// vertical variants read the name from lf and write it into the copy v.
void SetLogFontFace(platform::LogFontW& lf, const char16_t* face) {
    std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0');
    // Stopping at 31 units leaves the last of the 32 as the terminator.
    for (int i = 0; i < 31 && face[i]; ++i)
        lf.lfFaceName[i] = face[i];
}

void MakeGdiVariant(FontSet& set, FontSetVariant variant, const platform::LogFontW& lf) {
    DeleteGdiFont(set.gdiFonts[variant]);
    // When creation fails the slot holds null, not the handle just deleted.
    set.gdiFonts[variant] = gfx::CreateFontIndirectW(&lf);
}

void BuildGdiFontSet(FontSet& set, gfx::HDC dc, const settings::ScaleContext& sc, int32_t heightOverride) {
    const ExistingSteps existing = ClearFontSetRemembering(set);
    platform::LogFontW& lf = set.logFont;
    const double dpi = sc.conversionDpiY;
    if (heightOverride != 0) {
        lf.lfHeight = heightOverride;
        set.Spacing = 0;
        // Inverse of GdiHeightForPoints without the rounding: a height of -14 at 96 dpi gives 10.5
        // points.
        set.FontSizeMain = -heightOverride / dpi * 72.0;
    } else {
        lf.lfHeight = GdiHeightForPoints(set.FontSizeMain, dpi);
    }
    const int32_t h = lf.lfHeight;
    // GDI marks the vertical form of a face with a leading @.
    const bool vertical = lf.lfFaceName[0] == u'@';
    const int32_t w = set.FaceMainBold ? 700 : 400;
    const uint8_t mainQuality = QualityOfOption(set.AntiAliasing);
    const uint8_t italic = lf.lfItalic;
    lf.lfWeight = w;
    lf.lfQuality = mainQuality;
    // Tenths of a degree: 2700 turns the baseline by 270 degrees, so that the line runs downwards.
    lf.lfEscapement = vertical ? 2700 : 0;
    Make(set, Base, lf);

    RemakeSteps(set, dc, existing,
                {LargerMain, LargerDash, SmallerMain, SmallerDash, LargerUpright, SmallerUpright});

    platform::LogFontW v = lf; // each variant below differs from the logFont in the fields it sets
    v.lfItalic = 1;
    Make(set, Italic, v);

    v = lf;
    v.lfWeight = 400;
    // Rates are applied to h, not to the height the previous variant left in v, so they do not
    // compound.
    v.lfHeight = RatedGdiHeight(h, set.Font3Rate);
    Make(set, MainRate3, v);
    v.lfHeight = RatedGdiHeight(h, set.Font4Rate);
    Make(set, MainRate4, v);
    v.lfHeight = RatedGdiHeight(h, set.Font5Rate);
    Make(set, MainRate5, v);
    v.lfItalic = 1;
    Make(set, ItalicRate5, v);

    if (vertical) {
        v = lf;
        SetFace(v, lf.lfFaceName + 1);
        Make(set, Rotated, v); // escapement still 2700: horizontal forms turned for vertical lines
        v.lfEscapement = 0;
        Make(set, Upright, v);
        v.lfHeight = RatedGdiHeight(h, set.Font5Rate);
        Make(set, UprightRate5, v);
        v.lfItalic = 1;
        // v still carries the Font5Rate height of UprightRate5, so the full height is put back.
        v.lfHeight = h;
        Make(set, UprightItalic, v);
    }

    HarmoniseFaceName(set.FaceNameSub, lf.lfFaceName);
    v = lf;
    SetFace(v, set.FaceNameSub);
    v.lfWeight = set.FaceSubBold ? 700 : 400;
    v.lfQuality = QualityOfOption(set.AntiAliasingSub);
    Make(set, Sub, v);
    if (vertical) {
        v.lfEscapement = 0;
        SetFace(v, WithoutVerticalPrefix(set.FaceNameSub));
        Make(set, SubUpright, v);
    }

    HarmoniseFaceName(set.FaceNameDotmark, lf.lfFaceName);
    v = lf;
    SetFace(v, set.FaceNameDotmark);
    v.lfWeight = set.FaceDotmarkBold ? 700 : 400;
    v.lfHeight = RatedGdiHeight(h, set.Font2Rate);
    Make(set, Dotmark, v);

    HarmoniseFaceName(set.FaceNameOdorizi, lf.lfFaceName);
    v = lf;
    SetFace(v, set.FaceNameOdorizi);
    v.lfWeight = set.FaceOdoriziBold ? 700 : 400;
    v.lfQuality = QualityOfOption(set.AntiAliasingOdorizi);
    Make(set, Odorizi, v);
    // Only weight and height change here; the Odorizi face and quality stay in v.
    v.lfWeight = w;
    v.lfHeight = RatedGdiHeight(h, set.Font3Rate);
    Make(set, OdoriziRate3, v);

    HarmoniseFaceName(set.FaceNameDash, lf.lfFaceName);
    v = lf;
    SetFace(v, set.FaceNameDash);
    v.lfWeight = set.FaceDashBold ? 700 : 400;
    v.lfQuality = QualityOfOption(set.AntiAliasingDash);
    Make(set, Dash, v);
    // Same face and quality as Dash, but the weight follows FaceSubBold.
    v.lfWeight = set.FaceSubBold ? 700 : 400;
    Make(set, DashSubWeight, v);

    lf.lfItalic = italic;
    RemakeSteps(set, dc, existing,
                {LargerSub, LargerDashSubWeight, LargerSubUpright, SmallerSub, SmallerDashSubWeight,
                 SmallerSubUpright});
}

} // namespace fonts
