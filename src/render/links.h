// Link ranges over drawn text: a run cut into the pieces before, inside and after a range, and the
// rectangles where each link was drawn, which the page view hit-tests without laying the line out.
#pragma once

#include <cstdint>

#include "compose/display_line.h"
#include "platform/base/geometry.h"
#include "render/line_surface.h"

namespace render {

struct RunSegment {
    int16_t start = 0;  // from the first character handed to the splitter
    int16_t length = 0;
    platform::Rect rect{}; // page coordinates
    uint8_t inside = 0;
    int32_t offset = 0; // advance from the first segment's start
};

struct RunSplit {
    bool horizontal = true; // along x
    int runStart = 0, runLength = 0;     // columns of the line
    int rangeStart = 0, rangeLength = 0; // -1: open to the line end
    int32_t penOffset = 0;
    platform::Rect piece{};       // device rectangle of the drawn piece
    const int32_t* advances = nullptr;
    platform::Point origin{};
    int firstAdvance = 0;
    int32_t startOffset = 0;
    bool penIncluded = false; // the piece rectangle already starts at the pen
};

// Cuts a run against a range that reaches into it; fills 1 to 3 segments and returns their count.
int SplitRunByRange(const RunSplit& split, RunSegment (&segments)[3]);

// The first drawn rectangle goes inline, every further one at the end of the list.
void AppendMarkRect(compose::MarkRange& range, const platform::Rect& rect);

// True for a link kind (annotation or pattern link), false for anchors and labels.
inline bool IsLinkRange(const compose::MarkRange& range) {
    return (range.kind & 0xF) < 10;
}

// The 2-pixel underline of a hovered link segment (page rectangle) in device coordinates: along the
// bottom in horizontal writing, along the right edge in vertical writing.
Segment LinkUnderline(bool horizontal, const platform::Rect& rect, platform::Point origin);

} // namespace render
