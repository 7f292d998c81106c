// Line metrics: how thick each row of a composed line is, how many rows still fit into the text area,
// how far the next display line goes and where in the source it begins. Lengths across the lines are in
// the layout unit (0 centimetres, 1 inches).
#pragma once

#include <cstdint>

#include "compose/display_line.h"
#include "compose/search_layout.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"

namespace compose {

struct RowExtents {
    int32_t spaceSum = 0;
    double ascent = 0, descent = 0, leading = 0; // after the line-spacing adjustment
    double lastAscent = 0, lastDescent = 0, lastLeading = 0;
    double image = 0;        // thickest image of the row, in the layout unit
    bool notNegative = true; // the space sum was at least 0 when last tested
    const TextRun* lastVisible = nullptr;
    bool visibleSum = false;
};

// Measures the row that begins at first; returns the first run of the next row (null after the last).
// The viewer's room above a row (out.image) leaves out runs flagged 0x10 with 0x200; the search
// layout's (allRoomRuns) takes every run flagged 0x200.
const TextRun* MeasureRunListExtents(const DisplayLine& line, const TextRun* first,
                                     const settings::ScaleContext& sc, int16_t unit, RowExtents& out,
                                     double factor, bool allRoomRuns = false);

// Where the next display line begins (out) and the source walk's block counter.
struct SourcePosition {
    const text::TextBlock* block = nullptr;
    int16_t lineIndex = 0;
    int16_t charIndex = 0;
};

void ComputeLineMetrics(DisplayLine& line, const WorkBuffer& buffer, const CellArray& cells,
                        const settings::ScaleContext& sc, int16_t unit, SourcePosition& next,
                        double extentLeft, double areaExtent, double& advance, uint16_t& result,
                        uint32_t& layoutState, uint32_t& rangeState, uint16_t& carriedWord,
                        const settings::WindowSettings& ws, int32_t& blockNumber,
                        const SearchLayoutOptions* search = nullptr);

// The advance of a finished line (0 when nothing of it shows). The search layout (search set) counts
// the room of every run flagged 0x200.
double MeasureLineAdvance(const DisplayLine& line, const settings::ScaleContext& sc, int16_t unit,
                          const settings::WindowSettings& ws, const SearchLayoutOptions* search = nullptr);

} // namespace compose
