// The rules of a ruled block, drawn row by row: the opening rule beside its first visible row, the
// closing rule beside its last, and the short end caps across every visible row in between.
#pragma once

#include <array>
#include <cstdint>

#include "platform/base/geometry.h"
#include "render/line_surface.h"

namespace render {

// What the rules of one row are placed by. Edges run across the line from the area's starting edge
// (right in vertical writing, top in horizontal); start and end lie along the line, zoomed.
struct RuledRow {
    bool vertical = false;
    platform::Rect area{};
    platform::Point origin{};
    // Pixels in the walk's number model; every end point is truncated to an integer.
    double topEdge = 0;   // baseline less the row's top extent
    double lowerEdge = 0; // baseline plus its largest descent and external leading
    double leading = 0;   // external leading of the row's last run
    double half = 0;      // half the ascent of the row's last run (GDI: in integers)
    double start = 0, end = 0;
};

// Along the row's outer side (right in vertical writing, top in horizontal).
Segment OpeningRule(const RuledRow& r);
// Along the far side of a row with text, else along the outer side of an empty one.
Segment ClosingRule(const RuledRow& r, bool rowVisible);
// Across the row at the block's start and end.
std::array<Segment, 2> EndCaps(const RuledRow& r);

} // namespace render
