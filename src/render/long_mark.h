// Side text holding a long iteration mark (the kunojiten "〳" "〴" "〵" of vertical writing): its marks
// come from the iteration-mark face, so such text is measured and drawn character by character.
#pragma once

#include <string_view>

#include "fonts/font_set.h"

namespace render {

// The two fonts of side text: the ruby font and the iteration-mark ruby font, each falling back to the
// one before it when the set has not built it.
struct RubyFonts {
    fonts::GdiFontHandle ruby = nullptr;
    fonts::GdiFontHandle mark = nullptr;
};
RubyFonts RubyFontsOf(const fonts::FontSet& set);

// U+3033-U+3035 and the U+200B that stands behind a converted three-unit mark.
inline bool IsLongIterationMarkUnit(char16_t c) {
    return (c >= 0x3033 && c <= 0x3035) || c == 0x200B;
}

// The text holds a long iteration mark (its U+200B alone does not count).
inline bool HoldsLongIterationMark(std::u16string_view text) {
    for (char16_t c : text)
        if (c >= 0x3033 && c <= 0x3035) return true;
    return false;
}

} // namespace render
