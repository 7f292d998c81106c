#include "compose/compose_line.h"

#include <algorithm>
#include <memory>

#include "compose/classify_line.h"
#include "compose/line_flags.h"
#include "compose/line_runs.h"
#include "compose/measure_cells.h"
#include "compose/paragraph_format.h"

namespace compose {

void ResetCharCellFonts(CellArray& cells, fonts::FontSetKey key) {
    for (CharCell& c : cells)
        c.fontKey = key;
}

namespace {

// The search layout in place of measuring and fitting: one tiny advance per cell, the whole line in one
// row, the line measure as slack on the cell that ends it.
void SearchLayoutCells(const DisplayLine& line, const WorkBuffer& buffer, int16_t n, CellArray& cells,
                       const settings::ScaleContext& sc, int16_t unit, double lineLength,
                       const settings::WindowSettings& ws, CarriedState& state, uint32_t layoutState,
                       int16_t& boxMin, int16_t& boxMax) {
    const ParagraphFormat* pf = line.paragraphFormat;
    const float measure = LengthToPixelsX(sc, unit, lineLength - (pf ? pf->lineEndIndent : 0));
    const int16_t whole = static_cast<int16_t>(measure);
    int end = -1;
    for (int i = 0; i < n; ++i) {
        CharCell& c = cells[static_cast<size_t>(i)];
        c.advance = kSearchCellAdvance;
        c.row = 0;
        c.slack = 0;
        if (end < 0 && (buffer[static_cast<size_t>(i)] == u'\r' || buffer[static_cast<size_t>(i)] == u'\n'))
            end = i;
    }
    if (n <= 0) return;
    if (end < 0) {
        cells[static_cast<size_t>(n - 1)].slack = whole;
        return;
    }
    cells[static_cast<size_t>(end)].slack = whole < 0 ? 0 : whole;
    // An empty line inside a boxed block still counts for the block's extents.
    if (end == 0 && ws.Aozora == 1 &&
        (state.rangeState & (RangeState::BlockBox | RangeState::BlockBoxEnds))) {
        state.rangeState |= RangeState::BoxExtentsUpdated;
        if (layoutState & LayoutState::BlockRaise) {
            if (whole > boxMax) boxMax = whole;
            if (whole < boxMin) boxMin = whole;
        } else {
            if (boxMax < 0) boxMax = 0;
            if (boxMin > 0) boxMin = 0;
        }
    }
}

// The work buffer of one composition: each thread keeps one, all zero between compositions (the units a
// composition wrote are cleared when it ends), so no composition pays for a fresh 8 KiB buffer. A
// composition inside another gets a buffer of its own.
class WorkBufferLease {
public:
    WorkBufferLease() {
        thread_local std::unique_ptr<WorkBuffer> kept;
        thread_local bool busy = false;
        if (!busy) {
            if (!kept) kept = std::make_unique<WorkBuffer>();
            buffer_ = kept.get();
            busy_ = &busy;
            busy = true;
        } else {
            own_ = std::make_unique<WorkBuffer>();
            buffer_ = own_.get();
        }
    }
    ~WorkBufferLease() {
        if (!busy_) return;
        std::fill_n(buffer_->begin(), written_, u'\0');
        *busy_ = false;
    }
    WorkBufferLease(const WorkBufferLease&) = delete;
    WorkBufferLease& operator=(const WorkBufferLease&) = delete;

    WorkBuffer& buffer() { return *buffer_; }
    // Classification writes the units [0, n) only.
    void Written(int n) { written_ = std::clamp(n, 0, kCellCapacity); }

private:
    WorkBuffer* buffer_ = nullptr;
    std::unique_ptr<WorkBuffer> own_;
    bool* busy_ = nullptr;
    int written_ = kCellCapacity; // all, until classification says how many
};

} // namespace

uint16_t ComposeDisplayLine(const ComposeRequest& q) {
    DisplayLine& line = *q.line;
    uint16_t result = 0;
    if (q.next) *q.next = SourcePosition{};
    if (q.advance) *q.advance = 0;
    if (!line.textBlock) return 0;
    WorkBufferLease lease;
    WorkBuffer* buffer = &lease.buffer();
    const settings::WindowSettings& ws = *q.settings;
    ComposeContext ctx{line,      *buffer,        *q.cells,       *q.fontSets,
                       ws,        *q.state,       q.documentPath, *q.headings,
                       *q.titles, *q.blockNumber, q.continuation, q.search};
    const int16_t n = ClassifyLineCells(ctx, result);
    lease.Written(n);
    if (q.search) {
        SearchLayoutCells(line, *buffer, n, *q.cells, *q.scale, q.unit, q.lineLength, ws, *q.state,
                          q.state->layoutState, *q.boxMin, *q.boxMax);
    } else if (MeasuresWithFlowLayouts(ws, MeasuringFontSet(*q.fontSets, *q.cells))) {
        MeasureCellsDWrite(*q.measure, *buffer, n, *q.cells, *q.fontSets, q.state->rangeState, ws, *q.scale,
                           q.sizeFactor);
    } else {
        MeasureCellsGdi(*q.measure, *buffer, n, *q.cells, *q.fontSets, q.state->rangeState, *q.scale, ws);
    }
    if (!q.search) {
        ConvertParagraphMetrics(line, *q.tabs, *q.cells, q.unit, *q.scale, q.lineLength, *q.fontSets);
        FitState fit{q.state->layoutState,    q.state->rangeState, *q.carriedWord,
                     q.state->paragraphFlags, *q.boxMin,           *q.boxMax};
        FitLineCells(line, *q.measure, *buffer, n, *q.cells, *q.tabs, *q.fontSets, *q.scale, q.unit,
                     q.extentLeft, q.areaExtent, q.lineLength, ws, fit, q.sizeFactor);
    }
    BuildLineRuns(line, n, *q.cells, *q.fontSets, q.search && q.search->searchCellBits);
    if (!(result & LineComposeResult::LineEndReached)) TrimUnfinishedRow(line);
    SourcePosition next;
    double advance = 0;
    ComputeLineMetrics(line, *buffer, *q.cells, *q.scale, q.unit, next, q.extentLeft, q.areaExtent, advance,
                       result, q.state->layoutState, q.state->rangeState, *q.carriedWord, ws, *q.blockNumber,
                       q.search);
    if (q.next) *q.next = next;
    if (q.advance) *q.advance = advance;
    return result;
}

} // namespace compose
