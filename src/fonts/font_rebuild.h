// Rebuilding parts of a font set in place after the library-text settings changed only some faces: the
// fonts those settings feed are made again in the set's own kind (GDI fonts, or DirectWrite formats and
// layouts), every other variant and step stays as it is.
#pragma once

#include <cstdint>

#include "fonts/font_set.h"

namespace settings {
struct ScaleContext;
}

namespace fonts {

// The extra faces (Dotmark, Odorizi, Dash) with their rates, weights and qualities: MainRate3, Dotmark,
// Odorizi, OdoriziRate3, Dash and DashSubWeight. The face names are stored as given.
HRESULT RebuildFixedFonts(FontSet& set, const settings::ScaleContext& sc, const char16_t* faceNameDotmark,
                          const char16_t* faceNameOdorizi, int16_t antiAliasingOdorizi, double font2Rate,
                          double font3Rate, uint8_t faceDotmarkBold, uint8_t faceOdoriziBold,
                          const char16_t* faceNameDash, int16_t antiAliasingDash, uint8_t faceDashBold);
// The Sub face (bold text), its quality and weight: Sub, SubUpright, DashSubWeight when the weight
// changes, and every step that existed in the six families of the Sub face or weight.
HRESULT RebuildStepFonts(FontSet& set, platform::gfx::HDC dc, const settings::ScaleContext& sc,
                         const char16_t* faceNameSub, int16_t antiAliasingSub, uint8_t faceSubBold,
                         float pixelsPerDip);
// Font5Rate: MainRate5 and ItalicRate5.
HRESULT RebuildItalicFonts(FontSet& set, const settings::ScaleContext& sc, double font5Rate);

} // namespace fonts
