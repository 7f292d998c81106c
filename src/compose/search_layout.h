// The search program's layout of a text: the composer measures no glyph and breaks no line by its length,
// so a display line runs to its source line's end, every cell one tiny advance; lines are still as tall
// as the viewer makes them. One record of options, given to the composer and to pagination; absent, both
// behave as the viewer's.
#pragma once

#include <cstdint>
#include <string_view>

#include "compose/display_line.h"

namespace compose {

// Puts the range words back to their state at a cut (see range_tracking.h): the line, its text, the
// index of the first moved unit, the first moved run, the open-range word, the line-indent word and the
// result so far.
using RangeTracker = void (*)(DisplayLine& line, const WorkBuffer& text, int16_t firstIndex,
                              const TextRun* firstRun, uint32_t& rangeState, uint16_t& lineIndent,
                              uint16_t result);

struct SearchLayoutOptions {
    // Classifies the document path before an inline image name is joined to its folder (0: a plain
    // path); null uses the viewer's classification.
    int (*classifyDocumentPath)(std::u16string_view path) = nullptr;
    // Takes the place of the viewer's range tracking when set.
    RangeTracker trackRanges = nullptr;
    // Only the bits the hit text needs: a quoting style note drops a cell's tate-chu-yoko and the
    // bold and italic second-word bits; a short size end note copies no step; automatic tate-chu-yoko
    // keeps a cell's style kind; a run of both tate-chu-yoko bits gets 0xF800 and nothing more.
    bool searchCellBits = true;
};

// The advance every cell gets in the search layout.
inline constexpr float kSearchCellAdvance = 0.001f;

} // namespace compose
