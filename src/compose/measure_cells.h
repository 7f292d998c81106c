// Measuring: every CharCell of the line being composed gets its advance, the length it takes along the
// line, from the GDI fonts (MeasureCellsGdi) or the flow layouts (MeasureCellsDWrite) of the line's font
// set. Both walk the same rules; only where the widths come from, the kerning details and the warichu
// threshold differ.
#pragma once

#include <cstdint>

#include "compose/display_line.h"
#include "compose/measure_context.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"

namespace compose {

// The set whose fonts measure the line: the set of its first cell, else the list's current set.
fonts::FontSet* MeasuringFontSet(const fonts::FontSetList& fontSets, const CellArray& cells);

// Whether a line is measured with flow layouts: DirectWrite is asked for and the set has them. A set
// built with GDI fonts only measures with those, since its flow-layout widths would all be zero.
bool MeasuresWithFlowLayouts(const settings::WindowSettings& ws, const fonts::FontSet* set);

void MeasureCellsGdi(MeasureBackend& backend, const WorkBuffer& buffer, int16_t count, CellArray& cells,
                     const fonts::FontSetList& fontSets, uint32_t rangeState,
                     const settings::ScaleContext& sc, const settings::WindowSettings& ws);

void MeasureCellsDWrite(MeasureBackend& backend, const WorkBuffer& buffer, int16_t count, CellArray& cells,
                        const fonts::FontSetList& fontSets, uint32_t rangeState,
                        const settings::WindowSettings& ws, const settings::ScaleContext& sc,
                        float sizeFactor);

// Per-unit advances of shaped text: each cluster's width (size factor x its glyphs' advances) on its last
// position, shared out evenly over a Latin ligature or a Thai cluster ending in U+0E33; a lone variation
// selector opening a run adds nothing. advances and glyphs hold n entries. Returns the total width.
// Without the Thai rule (the search program's result list) a Thai cluster keeps its whole width on its
// last position.
float ShareClusterWidths(const char16_t* text, int n, const ShapedText& shaped, float sizeFactor,
                         float* advances, int32_t* glyphs, bool thaiRule = true);

// Shapes the text with the layout and gives its width and per-unit advances and glyph indexes; 0 when
// shaping gives no run.
float MeasureRunWidthDWrite(const char16_t* text, fonts::FlowLayout* layout, float* advances, int32_t* glyphs,
                            int16_t count, float sizeFactor, bool zeroAdvanceOffsets, bool thaiRule = true);

// The same through a measuring backend (the composer's own path).
float MeasureRunWidthDWrite(MeasureBackend& backend, const char16_t* text, fonts::FlowLayout* layout,
                            float* advances, int32_t* glyphs, int16_t count, float sizeFactor,
                            bool zeroAdvanceOffsets, bool thaiRule = true);

} // namespace compose
