// Composing one display line: classification, measuring (GDI or DirectWrite), fitting and breaking,
// runs and line metrics, one after the other. The page view's area filler is the one caller; it carries
// the state words from line to line and places the line with the advance this returns.
#pragma once

#include <cstdint>
#include <string_view>

#include "compose/compose_context.h"
#include "compose/line_fitting.h"
#include "compose/line_metrics.h"
#include "compose/measure_context.h"
#include "compose/search_layout.h"

namespace compose {

// The arguments of one composition, in the order the page view hands them over.
struct ComposeRequest {
    DisplayLine* line = nullptr;
    MeasureBackend* measure = nullptr; // the device context and measuring context
    CellArray* cells = nullptr;        // the page view's 4,097 cells
    TabStopList* tabs = nullptr;
    const settings::ScaleContext* scale = nullptr;
    int16_t unit = 0; // 0 centimetres, 1 inches
    const fonts::FontSetList* fontSets = nullptr;
    SourcePosition* next = nullptr; // out: where the next display line begins
    double extentLeft = 0;          // across the lines, layout unit
    double areaExtent = 0;
    double lineLength = 0;     // along the line
    double* advance = nullptr; // out
    const settings::WindowSettings* settings = nullptr;
    CarriedState* state = nullptr; // LayoutState, RangeState, ParagraphFlags
    uint16_t* carriedWord = nullptr;
    std::u16string_view documentPath;
    int16_t* boxMin = nullptr;
    int16_t* boxMax = nullptr;
    HeadingTable* headings = nullptr;
    TitleLineTable* titles = nullptr;
    int32_t* blockNumber = nullptr;
    bool continuation = false;
    float sizeFactor = 1.0f;
    const SearchLayoutOptions* search = nullptr; // the search program's layout: no measuring, no fitting
};

// Returns the LineComposeResult. Without a source block at the start the line gets no cells and 0.
uint16_t ComposeDisplayLine(const ComposeRequest& request);

// Whether a long line that its area cannot take whole may be laid out from its start alone (on unless
// switched off): the lines are the same either way, which the tests and the pagination bench check.
void SetStartFirstComposition(bool on);
// Lines laid out from their start alone since the process began.
uint64_t StartFirstLineCount();

// Points the fontKey of every cell (all 4,097, so that a surrogate pair's unit 4,097 has a set too) at
// the key of the set that pagination starts with.
void ResetCharCellFonts(CellArray& cells, fonts::FontSetKey key);

} // namespace compose
