// Range annotation tracking: when the line metrics give up the rows after a cut, the state words must
// describe the text at the cut, not at the end of the composed text. The first annotation of each kind
// after the cut decides: an opening one means the range was closed there, a closing one that it was open.
#pragma once

#include <cstdint>

#include "compose/display_line.h"

namespace compose {

void TrackRangeAnnotations(DisplayLine& line, const WorkBuffer& buffer, const CellArray& cells,
                           int16_t firstIndex, const TextRun* firstRun, uint32_t& layoutState,
                           uint32_t& rangeState, uint16_t& carriedWord, uint16_t result);

// Whether units [from, to) may hold an annotation that the tracking acts on: a range note, a link, anchor
// or label note, or an accent bracket. Errs on the side of yes.
bool MayHoldTrackedNote(const WorkBuffer& buffer, int from, int to);

} // namespace compose
