// Line fitting: the measured cells of one composed text are broken into rows that fit the line length,
// with the paragraph's indents, the block and one-line indents and raises of the notes, 字詰め, tab
// stops, ruby bases kept whole, scaled inline images and the extents of rows inside a block box.
#pragma once

#include <array>
#include <cstdint>

#include "compose/display_line.h"
#include "compose/measure_context.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"

namespace compose {

inline constexpr int kMaxLineTabStops = 512;

// The tab stops of the line being composed (kinds: 1 left, 2 right, 3 centre, 4 decimal point), in the
// page unit from the start of the line. Owned by the page view, rebuilt for every composition.
struct TabStopList {
    int16_t count = 0;
    std::array<uint8_t, kMaxLineTabStops> kind{};
    std::array<uint8_t, kMaxLineTabStops> extra{};
    std::array<double, kMaxLineTabStops> position{};
};

// Where fitting leaves the shared words between compositions.
struct FitState {
    uint32_t& layoutState;
    uint32_t& rangeState;
    uint16_t& carriedWord;
    int16_t& paragraphFlags;
    int16_t& boxMin;
    int16_t& boxMax;
};

// Pixels along the line of a length in the page unit (0 centimetres, 1 inches).
float LengthToPixelsX(const settings::ScaleContext& sc, int16_t unit, double length);

// Converts the paragraph's indents and tab width into the page unit and rebuilds the line's stops.
void ConvertParagraphMetrics(DisplayLine& line, TabStopList& tabs, const CellArray& cells, int16_t unit,
                             const settings::ScaleContext& sc, double lineLength,
                             const fonts::FontSetList& fontSets);

void FitLineCells(DisplayLine& line, MeasureBackend& backend, const WorkBuffer& buffer, int16_t count,
                  CellArray& cells, const TabStopList& tabs, const fonts::FontSetList& fontSets,
                  const settings::ScaleContext& sc, int16_t unit, double extentLeft, double areaExtent,
                  double lineLength, const settings::WindowSettings& ws, FitState state, float sizeFactor);

// Sets the TAB cell's advance from the first stop beyond x; returns the index after the stop used, or
// the stop count when none lies beyond x.
int16_t ApplyTabStops(const WorkBuffer& buffer, float x, int tabIndex, CellArray& cells, int16_t firstStop,
                      const TabStopList& tabs, const settings::ScaleContext& sc, int16_t unit, int count);

// At the 《 cell *index: moves a row break out of the ruby base. Returns 1 with *index set to the first
// cell after the new break, else 0.
int FindRubyBaseStart(char16_t bracket, const WorkBuffer& buffer, int* index, CellArray& cells,
                      const settings::WindowSettings& ws);

} // namespace compose
