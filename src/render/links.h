// Link ranges over drawn text: a run cut into the pieces before, inside and after a range, and the
// rectangles where each link was drawn, which the page view hit-tests without laying the line out.
#pragma once

#include <cstdint>

#include "compose/display_line.h"
#include "platform/base/geometry.h"
#include "render/line_surface.h"

namespace render {

template <class Number> struct RunSegmentOf {
    int16_t start = 0;  // from the first character handed to the splitter
    int16_t length = 0;
    platform::Rect rect{}; // page coordinates
    uint8_t inside = 0;
    Number offset = 0; // advance from the first segment's start
};
using RunSegment = RunSegmentOf<int32_t>;

template <class Number> struct RunSplitOf {
    bool horizontal = true; // along x
    int runStart = 0, runLength = 0;     // columns of the line
    int rangeStart = 0, rangeLength = 0; // -1: open to the line end
    Number penOffset = 0;
    platform::Rect piece{};       // device rectangle of the drawn piece
    const Number* advances = nullptr;
    platform::Point origin{};
    int firstAdvance = 0;
    Number startOffset = 0;
    bool penIncluded = false; // the piece rectangle already starts at the pen
};
using RunSplit = RunSplitOf<int32_t>;

// Cuts a run against a range that reaches into it; fills 1 to 3 segments and returns their count. The
// float twin sums in floats and truncates each rectangle edge; its offsets stay exact, so that the text
// after a segment stands where it would in the unsplit run.
template <class Number> int SplitRunByRangeOf(const RunSplitOf<Number>& split, RunSegmentOf<Number> (&segments)[3]);
inline int SplitRunByRange(const RunSplit& split, RunSegment (&segments)[3]) {
    return SplitRunByRangeOf<int32_t>(split, segments);
}
inline int SplitRunByRangeD2D(const RunSplitOf<float>& split, RunSegmentOf<float> (&segments)[3]) {
    return SplitRunByRangeOf<float>(split, segments);
}
extern template int SplitRunByRangeOf<int32_t>(const RunSplitOf<int32_t>&, RunSegmentOf<int32_t> (&)[3]);
extern template int SplitRunByRangeOf<float>(const RunSplitOf<float>&, RunSegmentOf<float> (&)[3]);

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
