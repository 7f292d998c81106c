// The character a gaiji note names, with what its drawing depends on: which lookup found it and how
// it stands in a vertical column.
#pragma once

#include <string>
#include <string_view>

namespace render {

struct GaijiGlyph {
    std::u16string text;
    bool reduced = false;    // a named character without a code: its name's last character, smaller
    bool upright = false;    // in vertical writing: upright and left-aligned
    bool sideways = false;   // « and »: the sideways font
    bool voicedKana = false; // one kana and a voiced or semi-voiced mark
    bool splitMark = false;  // of those, the voiced mark: drawn apart as "゛"
};

// A row of the named-gaiji table: an empty replacement stands for its description's last character.
bool ClassifyNamedGaiji(std::u16string_view description, std::u16string_view replacement, GaijiGlyph& out);

// Resolves a note given from its "［" to its "］" (the "［＃「※」は" form too): by name, by plane-row-cell
// code, by code point. False when none names a character.
bool ResolveGaijiGlyph(std::u16string_view note, GaijiGlyph& out);

} // namespace render
