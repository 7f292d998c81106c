// The search layout's range tracking: when a display line gives its tail (or all of it) to the next
// line, the open-range word is set back to its state at the cut, so that the next line, reading the same
// notes again, starts right. A start note in the moved part clears its range, an end note without its
// start there sets it; link ranges of the moved part are dropped once, a bottom alignment clears the
// line-indent word's high byte. The layout state word is left alone (no emphasis or heading state).
#pragma once

#include <cstdint>

#include "compose/display_line.h"

namespace grep {

void GrepTrackRangeAnnotations(compose::DisplayLine& line, const compose::WorkBuffer& text,
                               int16_t firstIndex, const compose::TextRun* firstRun, uint32_t& rangeState,
                               uint16_t& lineIndent, uint16_t result);

} // namespace grep
