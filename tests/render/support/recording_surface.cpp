/*
 * Makes a font set for tests to measure and draw with, using fixed metrics and token handles
 * instead of real fonts.
 */
#include "recording_surface.h"

namespace render::testing {

namespace {

// Token addresses for the fake fonts; never dereferenced.
alignas(8) char gTokens[fonts::kFontSetVariantCount + fonts::kFontStepFamilyCount * fonts::kFontStepCount];

} // namespace

std::unique_ptr<fonts::FontSet> MakeFakeFontSet(bool vertical) {
    auto set = std::make_unique<fonts::FontSet>();
    // GDI marks the vertical form of a font by a face name starting with @.
    set->logFont.lfFaceName[0] = vertical ? u'@' : u'M';
    // t runs on through both loops, so no step font shares a token with a base font; gTokens must
    // have a byte for each slot of both arrays.
    int t = 0;
    for (auto& f : set->gdiFonts)
        f = reinterpret_cast<fonts::GdiFontHandle>(&gTokens[t++]);
    for (auto& f : set->gdiStepFonts)
        f = reinterpret_cast<fonts::GdiFontHandle>(&gTokens[t++]);
    set->metricUnit = 1; // inches
    set->ascent = 0.15;
    set->descent = 0.05;
    set->aveCharWidth = 0.1;
    set->uprightHeight = 18;
    set->dwUprightHeight = 18;
    for (auto& v : set->dwVariants)
        v.layout = fonts::FlowLayout::Create(nullptr);
    for (auto& family : set->dwStepVariants)
        for (auto& layout : family.layouts)
            layout = fonts::FlowLayout::Create(nullptr);
    return set;
}

} // namespace render::testing
