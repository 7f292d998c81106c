// Ruby and side notes: finding the base of a side text in the text already drawn on the line, filtering
// the side text, and spreading or centring it on its base by the centring setting.
#pragma once

#include <cstdint>
#include <string_view>

namespace render {

// The ruby base at the end of count units: the trailing stretch of one character class (iteration
// marks join their neighbour, a gaiji note counts as one ideograph). Returns its first index, or -1
// when there is no base (empty, or the last character is space, punctuation or a bracket).
int RubyBaseStart(const char16_t* text, int count);

// Start of the last occurrence of target in the first count units, or -1.
int FindLastOccurrence(const char16_t* text, int count, std::u16string_view target);

// The plain text of a side text (notes and ruby stripped). In vertical writing U+200B is dropped and a
// voiced or semi-voiced mark after a kana (or "井") is taken out: marks[k] is then "゛" or "゜" at the
// kana and U+3000 elsewhere, and overlay is set. Returns the count kept (at most capacity).
int FilterCharacterTypes(const char16_t* text, int length, char16_t* out, char16_t* marks, int capacity,
                         bool vertical, bool& overlay);

// How a side text of n measured advances stands on a base of width baseWidth: spread over a longer
// base (advances changed in place) or overhanging it.
template <class Number> struct SideTextPlacementOf {
    Number shift = 0;  // taken off the base start along the line
    Number extent = 0; // spread advances, the last one as measured
};
using SideTextPlacement = SideTextPlacementOf<int32_t>;
enum class SpreadRule {
    Ruby,    // the ruby rule
    Mama,    // a "ママ" note: its own shifts when spread
    NoSpread // centring 2/3 never spreads (source-text notes)
};
// manyChars: the count test of centring 0 and 1 ("more than two characters").
// Integers divide step by step as GDI does; floats divide exactly (the Direct2D renderer).
template <class Number>
SideTextPlacementOf<Number> PlaceSideText(int centering, Number baseWidth, Number* advances, const char16_t* text,
                                          int n, bool longMark, SpreadRule rule, bool manyChars);
extern template SideTextPlacementOf<int32_t> PlaceSideText<int32_t>(int, int32_t, int32_t*, const char16_t*, int,
                                                                    bool, SpreadRule, bool);
extern template SideTextPlacementOf<float> PlaceSideText<float>(int, float, float*, const char16_t*, int, bool,
                                                                SpreadRule, bool);

} // namespace render
