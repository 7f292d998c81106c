// The small rules of classification that also the renderers, the geometry pass and the speech text use
// when they read the source text again: range state on a body cell, kunojiten, automatic tate-chu-yoko,
// composed voiced marks, the ruby-base character classes and the folding of "！？" pairs.
#pragma once

#include <cstdint>

#include "compose/display_line.h"
#include "settings/window_settings.h"

namespace compose {

// Makes cell i a body cell with the decorations the open ranges give it; 1 when the cell became hidden.
int ApplyRangeStateToCell(const WorkBuffer& buffer, CellArray& cells, int i, uint32_t layoutState,
                          uint32_t rangeState);

// "／＼" → "〳〵" and "／″＼" → "〴", U+200B, "〵" ending at i; cells may be null. Low byte 1 when converted.
int ConvertKunojiten(char16_t* buffer, CharCell* cells, int i);

// Groups the units before index e (the unit after a candidate run) into a tate-chu-yoko: "！？" pairs with
// TateReplace, short runs of Latin letters and digits with AutoTate.
// keepKinds: a grouped cell keeps its style kind (CharCell::code).
void ApplyTateChuYoko(const char16_t* buffer, CharCell* cells, int e, uint32_t rangeState,
                      const settings::WindowSettings& settings, bool keepKinds = false);

// Result of CombineVoicedMark.
inline constexpr char16_t kVoicedMarkUnchanged = 0x3000;
inline constexpr char16_t kVoicedMarkCombined = 0x3001;
// "゛" → U+3099 and "゜" → U+309A at index i > 0.
char16_t CombineVoicedMark(char16_t* buffer, int i);

// The character class of unit i for finding a ruby base (the run of one class before "《"); ctype3 holds
// the CT_CTYPE3 flags of the buffer. pending carries the class that iteration marks take.
int ClassifyCharacterType(const char16_t* buffer, const uint16_t* ctype3, int i, uint16_t& pending);

// "！！！" → "!!!" (count 3); "！！", "！？", "？！", "？？" → ASCII (count 2). 1 when rewritten.
int FoldExclamationPair(char16_t (&units)[3], int count);

// Class of a unit up to U+00FF for automatic tate-chu-yoko: 0 boundary, 1 forbids, 2 space, 3 may join.
int TcyClassOf(char16_t unit);

} // namespace compose
