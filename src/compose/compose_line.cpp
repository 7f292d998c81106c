#include "compose/compose_line.h"

#include <memory>

#include "compose/classify_line.h"
#include "compose/line_runs.h"
#include "compose/measure_cells.h"

namespace compose {

void ResetCharCellFonts(CellArray& cells, fonts::FontSetKey key) {
    for (CharCell& c : cells)
        c.fontKey = key;
}

uint16_t ComposeDisplayLine(const ComposeRequest& q) {
    DisplayLine& line = *q.line;
    uint16_t result = 0;
    if (q.next) *q.next = SourcePosition{};
    if (q.advance) *q.advance = 0;
    if (!line.textBlock) return 0;
    auto buffer = std::make_unique<WorkBuffer>();
    const settings::WindowSettings& ws = *q.settings;
    ComposeContext ctx{line,        *buffer,   *q.cells,       *q.fontSets,   ws, *q.state, q.documentPath,
                       *q.headings, *q.titles, *q.blockNumber, q.continuation};
    const int16_t n = ClassifyLineCells(ctx, result);
    if (MeasuresWithFlowLayouts(ws, MeasuringFontSet(*q.fontSets, *q.cells))) {
        MeasureCellsDWrite(*q.measure, *buffer, n, *q.cells, *q.fontSets, q.state->rangeState, ws, *q.scale,
                           q.sizeFactor);
    } else {
        MeasureCellsGdi(*q.measure, *buffer, n, *q.cells, *q.fontSets, q.state->rangeState, *q.scale, ws);
    }
    ConvertParagraphMetrics(line, *q.tabs, *q.cells, q.unit, *q.scale, q.lineLength, *q.fontSets);
    FitState fit{q.state->layoutState,    q.state->rangeState, *q.carriedWord,
                 q.state->paragraphFlags, *q.boxMin,           *q.boxMax};
    FitLineCells(line, *q.measure, *buffer, n, *q.cells, *q.tabs, *q.fontSets, *q.scale, q.unit, q.extentLeft,
                 q.areaExtent, q.lineLength, ws, fit, q.sizeFactor);
    BuildLineRuns(line, n, *q.cells, *q.fontSets);
    if (!(result & LineComposeResult::LineEndReached)) TrimUnfinishedRow(line);
    SourcePosition next;
    double advance = 0;
    ComputeLineMetrics(line, *buffer, *q.cells, *q.scale, q.unit, next, q.extentLeft, q.areaExtent, advance,
                       result, q.state->layoutState, q.state->rangeState, *q.carriedWord, ws, *q.blockNumber);
    if (q.next) *q.next = next;
    if (q.advance) *q.advance = advance;
    return result;
}

} // namespace compose
