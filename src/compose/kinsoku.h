// Word wrap and kinsoku breaking: where an overflowing row ends. Spaces, hyphens and script changes
// break Latin text; KinsokuT keeps a character from starting a row, KinsokuB from ending one, KinsokuH
// lets it hang past the end (or squeeze the row with Oikomigumi). The break flags and slacks are written
// into the cells; the candidate tells fitting where the next row begins.
#pragma once

#include <cstdint>

#include "compose/display_line.h"
#include "settings/window_settings.h"

namespace compose {

// Results of the break routines.
inline constexpr int kBreakMade = 1;
inline constexpr int kBreakHanging = 2;
inline constexpr int kBreakNone = 4; // spaces running into the paragraph's end

// Whether u occurs in a 128-unit settings list before its terminating 0.
bool InKinsokuList(const char16_t (&list)[128], char16_t u);

// position: after the overflowing cell; limit: the row limit; candidate: in the overflowing cell, out
// the first cell of the next row. Returns 1, 2 or 4.
int FindWordBreak(const WorkBuffer& buffer, int16_t count, float position, float limit, int16_t* candidate,
                  int16_t rowStart, CellArray& cells, const settings::WindowSettings& ws);

// One kinsoku pass for candidate j; result is left 0 when another pass with the new candidate is needed.
void ApplyKinsokuBreak(const WorkBuffer& buffer, int16_t count, float position, float limit,
                       int16_t* candidate, int16_t firstOverflow, int16_t rowStart, float* carried,
                       float overflowAdvance, int* result, CellArray& cells,
                       const settings::WindowSettings& ws);

// Leaders ("……", "――"; U+2014 and U+2015 count as one) are never split across rows. For a row that
// would end before cell next: the first cell of the leader run the break would split, or -1 when it
// splits none or the run begins the row (from rowStart on), where it cannot move.
int SplitLeaderRunStart(const WorkBuffer& buffer, const CellArray& cells, int next, int rowStart);

// The last cell before index (from rowStart on) after which a row may end, or -1.
int StepBackOverUnbreakable(int index, int rowStart, const CellArray& cells);

} // namespace compose
