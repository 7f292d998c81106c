// Which of a FontSet's GDI fonts a run is drawn with, from the carried range state and the run's own
// flags and font byte; and the updates that range notes make to that state.
#pragma once

#include <cstdint>
#include <string_view>

#include "fonts/font_set.h"

namespace render {

struct FontChoice {
    int variant = fonts::Base; // used when stepFamily < 0
    int stepFamily = -1;
    int step = 0;
    bool leftAligned = false; // upright run: TA_LEFT in place of the baseline
    bool operator==(const FontChoice&) const = default;
};

struct RunFontInput {
    uint32_t rangeState = 0;
    uint16_t runFlags = 0;
    uint8_t fontByte = 0;
    bool annotationMode = false;
    bool markedUpright = false; // vertical run beginning with a surrogate pair
    bool kunojiten = false;     // run holds a converted iteration mark
    bool dash = false;          // run marked for the dash face
};

// The font of a line's first selection, from the range state alone.
FontChoice InitialFontChoice(uint32_t rangeState);
// The font of a run other than a tab or line-end run.
FontChoice ChooseRunFont(const RunFontInput& in);
// The handle a choice names; a missing font falls back to the main one.
fonts::GdiFontHandle FontOfChoice(const fonts::FontSet& set, const FontChoice& choice);

// The upright font of a piece set across a vertical column (tate-chu-yoko), and its height in pixels.
// bold and italic: the piece itself was marked so.
FontChoice UprightPieceChoice(uint32_t rangeState, uint16_t runFlags, uint8_t fontByte, bool bold,
                              bool italic);
int32_t UprightPieceHeight(const fonts::FontSet& set, const FontChoice& choice);
// The same from the heights the set keeps for its flow layouts.
float UprightPieceHeightD2D(const fonts::FontSet& set, const FontChoice& choice);

// Applies a range note ("［＃…］") to the range state; returns false when the note changes none of
// the bits kept here.
bool ApplyRangeNote(std::u16string_view note, uint32_t& rangeState);

// The line-end run in annotation mode: bold that was opened mid-line ends with the source line.
void EndSourceLine(uint32_t& rangeState);

} // namespace render
