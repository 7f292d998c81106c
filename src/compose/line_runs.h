// Line runs: the fitted cells of one composed text cut into TextRuns (consecutive cells of one row that
// share their display attributes), with their flags and justification shares, hung on the DisplayLine.
#pragma once

#include <cstdint>

#include "compose/display_line.h"

namespace compose {

// Fills line.firstRun and appends runs; frees what followed from an earlier composition.
// searchBits: a cell of both tate-chu-yoko bits gives run flags 0xF800 and nothing of its style kind.
void BuildLineRuns(DisplayLine& line, int16_t count, const CellArray& cells,
                   const fonts::FontSetList& fontSets, bool searchBits = false);

// Drops the unfinished last row (the third row or later) unless it reaches the end of the text.
void TrimUnfinishedRow(DisplayLine& line);

// The set a run names: the set of the key, or the list's current set when no set has that key.
fonts::FontSet* RunFontSet(const fonts::FontSetList& fontSets, fonts::FontSetKey key);

} // namespace compose
