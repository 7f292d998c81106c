#include "compose/compose_line.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "compose/classify_line.h"
#include "compose/line_flags.h"
#include "compose/line_runs.h"
#include "compose/measure_cells.h"
#include "compose/paragraph_format.h"
#include "compose/range_tracking.h"

namespace compose {

namespace {
std::atomic<bool> g_startFirst{true};
std::atomic<uint64_t> g_startFirstLines{0};
} // namespace

void SetStartFirstComposition(bool on) {
    g_startFirst.store(on, std::memory_order_relaxed);
}

uint64_t StartFirstLineCount() {
    return g_startFirstLines.load(std::memory_order_relaxed);
}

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
        std::fill_n(buffer_->begin(), written_ < 0 ? kCellCapacity : written_, u'\0');
        *busy_ = false;
    }
    WorkBufferLease(const WorkBufferLease&) = delete;
    WorkBufferLease& operator=(const WorkBufferLease&) = delete;

    WorkBuffer& buffer() { return *buffer_; }
    // Classification wrote the units [0, n) (of every count told, the largest).
    void Written(int n) { written_ = std::max(written_, std::clamp(n, 0, kCellCapacity)); }

private:
    WorkBuffer* buffer_ = nullptr;
    std::unique_ptr<WorkBuffer> own_;
    bool* busy_ = nullptr;
    int written_ = -1; // all, until classification says how many
};

// How a long line's start is laid out alone: the rows the last compositions of this thread took, for a
// guess at how many units the area can still take.
struct StartGuess {
    double unitsPerRow = 0; // a running mean
    double rowAdvance = 0;
};

StartGuess& Guess() {
    thread_local StartGuess guess;
    return guess;
}

int RowCount(const DisplayLine& line) {
    int rows = 0;
    const TextRun* prev = nullptr;
    for (const TextRun* r = line.firstRun.get(); r; prev = r, r = r->next.get())
        if (!prev || r->level != prev->level) ++rows;
    return rows;
}

int UnitsKept(const DisplayLine& line);

// Units per row are learnt from full rows only: a paragraph's last row, short as it mostly is, would
// make the guess too small, and a start too short for the area is laid out twice.
void LearnRows(const DisplayLine& line, double advance, bool cut) {
    int units = 0, rows = 0, lastRow = 0;
    const TextRun* prev = nullptr;
    for (const TextRun* r = line.firstRun.get(); r; prev = r, r = r->next.get()) {
        if (!prev || r->level != prev->level) {
            ++rows;
            lastRow = 0;
        }
        units += r->count;
        lastRow += r->count;
    }
    if (rows <= 0 || units <= 0 || advance <= 0) return;
    StartGuess& g = Guess();
    g.rowAdvance = advance / rows;
    if (!cut) {
        units -= lastRow;
        --rows;
    }
    if (rows <= 0 || units <= 0) return;
    const double perRow = static_cast<double>(units) / rows;
    g.unitsPerRow = g.unitsPerRow > 0 ? g.unitsPerRow * 0.8 + 0.2 * perRow : perRow;
}

// The units to classify first: what the rows left in the area can take and three rows more; the whole
// line when there is no guess yet or the advances are not measured unit by unit.
int FirstStop(const ComposeRequest& q) {
    const StartGuess& g = Guess();
    if (q.search || g.rowAdvance <= 0 || g.unitsPerRow <= 0 || q.settings->Cache != 1 ||
        !g_startFirst.load(std::memory_order_relaxed))
        return kCellCapacity;
    // Room for less than a row: the line opens the next area, and it is laid out for a whole area.
    const double extent = q.extentLeft < g.rowAdvance ? q.areaExtent : q.extentLeft;
    const double rows = std::max(0.0, extent) / g.rowAdvance + 3;
    const double units = rows * g.unitsPerRow + 32;
    return units < kCellLimit / 2 ? static_cast<int>(units) : kCellCapacity;
}

// Whether measuring a later tate-chu-yoko group could reach back into cells [0, n): only while a group
// there is left open, that is when the last group there is not one the classifier grouped itself (those
// close at their last cell).
bool TateChuYokoLeftOpen(const CellArray& cells, int n) {
    namespace F = CharCellFlags;
    for (int i = n - 1; i >= 0; --i) {
        const uint32_t f = cells[static_cast<size_t>(i)].flags;
        if (!(f & F::TateChuYoko) || (f & F::Hidden)) continue;
        const bool closes = (f & F::StyledTarget) &&
                            (i + 1 >= n || (cells[static_cast<size_t>(i) + 1].flags & F::AutoTateChuYoko) !=
                                               F::AutoTateChuYoko);
        return !closes;
    }
    return false;
}

int UnitsKept(const DisplayLine& line) {
    int units = 0;
    for (const TextRun* r = line.firstRun.get(); r; r = r->next.get())
        units += r->count;
    return units;
}

// A stop inside a ruby, a note or a group moves on by steps of a few units, a few times at most.
constexpr int kStopStep = 8;
constexpr int kStopMoves = 24;

// The cells of a composition tried on a line's start, kept to try the whole line from.
CellArray& SavedCells() {
    thread_local std::unique_ptr<CellArray> saved = std::make_unique<CellArray>();
    return *saved;
}

// The units past the start of a line classified whole whose start is tried alone.
WorkBuffer& SavedUnits() {
    thread_local std::unique_ptr<WorkBuffer> saved = std::make_unique<WorkBuffer>();
    return *saved;
}

// Whether cells [from, to) hold one that fitting reads beyond its own room: a one-place indent or raise,
// a picture.
bool FittingNotesFrom(const CellArray& cells, int from, int to) {
    namespace F = CharCellFlags;
    for (int i = from; i < to; ++i)
        if (cells[static_cast<size_t>(i)].flags & (F::LineIndent | F::LineRaise | F::InlineImage))
            return true;
    return false;
}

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
    int rowsBeforeTrim = 0, rowsAfterTrim = 0;
    auto layOut = [&](int16_t n, SourcePosition& next, double& advance) {
        lease.Written(n);
        if (q.search) {
            SearchLayoutCells(line, *buffer, n, *q.cells, *q.scale, q.unit, q.lineLength, ws, *q.state,
                              q.state->layoutState, *q.boxMin, *q.boxMax);
        } else if (MeasuresWithFlowLayouts(ws, MeasuringFontSet(*q.fontSets, *q.cells))) {
            MeasureCellsDWrite(*q.measure, *buffer, n, *q.cells, *q.fontSets, q.state->rangeState, ws,
                               *q.scale, q.sizeFactor);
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
        rowsBeforeTrim = rowsAfterTrim = 0;
        if (!(result & LineComposeResult::LineEndReached)) {
            rowsBeforeTrim = RowCount(line);
            TrimUnfinishedRow(line);
            rowsAfterTrim = RowCount(line);
        }
        ComputeLineMetrics(line, *buffer, *q.cells, *q.scale, q.unit, next, q.extentLeft, q.areaExtent,
                           advance, result, q.state->layoutState, q.state->rangeState, *q.carriedWord, ws,
                           *q.blockNumber, q.search);
    };
    auto hand = [&](const SourcePosition& next, double advance) {
        if (q.next) *q.next = next;
        if (q.advance) *q.advance = advance;
        if (!q.search) LearnRows(line, advance, result & LineComposeResult::RowCut);
        return result;
    };

    // A long line that the area cannot take whole is laid out from its start alone when the rows kept are
    // sure to be those of the whole line: the start's last row is unfinished and dropped, two finished rows
    // stand between it and the area's end, and the rest of the line cannot reach back into the start (a rest
    // with notes is classified first, and the start laid out from the whole line's cells). A start too
    // short for that is tried again at twice the length.
    int stop = FirstStop(q), moves = 0;
    if (stop >= kCellCapacity) {
        // Whole, as the search layout always is.
        SourcePosition next;
        double advance = 0;
        layOut(ClassifyLineCells(ctx, result), next, advance);
        return hand(next, advance);
    }
    PartialClassification classification(ctx, result);
    while (classification.Continue(stop)) {
        bool groupsLater = false;
        const int quiet = classification.StoppedQuietly(groupsLater);
        if (quiet == 0 && ++moves <= kStopMoves) {
            // Inside a ruby, a note or a group: a little further on.
            stop = classification.Count() + kStopStep;
            continue;
        }
        if (stop >= kCellLimit || quiet <= 0 || line.markRanges ||
            (groupsLater && TateChuYokoLeftOpen(*q.cells, classification.Count())))
            break;
        const CarriedState state = *q.state;
        const uint16_t carriedWord = *q.carriedWord, classified = result;
        const int16_t boxMin = *q.boxMin, boxMax = *q.boxMax;
        const int32_t blockNumber = *q.blockNumber;
        const int16_t n = classification.Finish();
        CellArray& saved = SavedCells();
        if (quiet != 2) std::copy_n(q.cells->begin(), n, saved.begin());
        int16_t whole = n;
        CarriedState wholeState;
        uint16_t classifiedWhole = 0;
        if (quiet == 2) {
            // Notes later may reach back into the start or change the state: the rest is classified, and
            // the start is laid out alone from the whole line's cells and state, as long as the rest holds
            // nothing that fitting or the cut's tracking reads and leaves no group open into it.
            classification.Continue();
            whole = classification.Finish();
            lease.Written(whole);
            wholeState = *q.state;
            classifiedWhole = result;
            if (whole <= n || line.markRanges ||
                ((result ^ classified) & ~LineComposeResult::LineEndReached) != 0 ||
                (groupsLater && TateChuYokoLeftOpen(*q.cells, n)) || FittingNotesFrom(*q.cells, n, whole) ||
                MayHoldTrackedNote(*buffer, n, whole)) {
                SourcePosition next;
                double advance = 0;
                layOut(whole, next, advance);
                return hand(next, advance);
            }
            // Laid out as the start alone is: the units past it are not there.
            std::copy(q.cells->begin(), q.cells->begin() + whole, saved.begin());
            WorkBuffer& units = SavedUnits();
            std::copy(buffer->begin() + n, buffer->begin() + whole, units.begin() + n);
            std::fill(buffer->begin() + n, buffer->begin() + whole, u'\0');
            result = classified;
        }
        SourcePosition next;
        double advance = 0;
        layOut(n, next, advance);
        namespace R = LineComposeResult;
        const int rowsKept = RowCount(line);
        if ((result & R::RowCut) && rowsAfterTrim < rowsBeforeTrim && rowsAfterTrim - rowsKept >= 2 &&
            !MayHoldTrackedNote(*buffer, UnitsKept(line), n)) {
            g_startFirstLines.fetch_add(1, std::memory_order_relaxed);
            return hand(next, advance);
        }
        // Not sure: on from the state and cells of the start.
        *q.state = state;
        *q.carriedWord = carriedWord;
        *q.boxMin = boxMin;
        *q.boxMax = boxMax;
        *q.blockNumber = blockNumber;
        result = classified;
        std::copy_n(saved.begin(), whole, q.cells->begin());
        line.firstRun = std::make_unique<TextRun>();
        if (whole > n) {
            // The rest is classified already: the whole line, as the classification left it.
            const WorkBuffer& units = SavedUnits();
            std::copy(units.begin() + n, units.begin() + whole, buffer->begin() + n);
            *q.state = wholeState;
            result = classifiedWhole;
            SourcePosition wholeNext;
            double wholeAdvance = 0;
            layOut(whole, wholeNext, wholeAdvance);
            return hand(wholeNext, wholeAdvance);
        }
        stop *= 2;
    }
    classification.Continue();
    SourcePosition next;
    double advance = 0;
    layOut(classification.Finish(), next, advance);
    return hand(next, advance);
}

} // namespace compose
