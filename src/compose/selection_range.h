// Adding and clearing the selected or found ranges of a display line. Positions count the line's source
// units from its first source position, markup and ruby text included.
#pragma once

#include <cstdint>

#include "compose/display_line.h"

namespace compose {

// Adds [start, start + length) to the line's ranges, kept in start order with no range beginning
// before the end of the one in front. head is recorded only in a range that starts an empty list.
// merge 1 extends a last range that ends exactly at start. Returns the range now holding the added
// characters, or null when nothing was added.
SelectionRange* AddSelectionRange(DisplayLine& line, int32_t start, int32_t length, SelectionRange* head,
                                  int16_t merge);

// Frees every range of the line; the list is empty afterwards.
void ClearLineSelection(DisplayLine& line);

} // namespace compose
