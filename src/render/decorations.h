// Emphasis marks, side lines, wavy lines and boxes of a text run, as mark text and line geometry that
// either renderer draws.
#pragma once

#include <vector>

#include "platform/base/geometry.h"
#include "render/line_surface.h"

namespace render {

// Fills marks with the emphasis mark of kind for every unit of text (a space for a combining voiced or
// semi-voiced mark). false for a kind outside 0-17: nothing is to be drawn.
bool EmphasisGlyphForKind(const char16_t* text, char16_t* marks, int kind, int count);

// Points of a wavy line from (x1, y1) to (x2, y2), horizontal when y1 == y2, else vertical. Empty when
// ratio x zoom is not positive.
std::vector<platform::Point> WavyLinePoints(double ratio, double zoom, int x1, int y1, int x2, int y2);

struct SideLine {
    std::vector<Segment> straight; // solid, dotted or dashed lines
    std::vector<platform::Point> wavy;
};

// The side line of code beside a run that starts at start and runs length pixels along the line.
SideLine SideLineGeometry(bool vertical, double ratio, double zoom, int code, const platform::Rect& band,
                          int start, int length, int offset);

// The four edges of a ruled box around a run.
std::vector<Segment> BoxSegments(bool vertical, const platform::Rect& band, int start, int length,
                                 int offset);

} // namespace render
