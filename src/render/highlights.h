// The rectangle of a character range inside a run, and the walk's cursor over a line's selection ranges.
#pragma once

#include <cstdint>

#include "compose/display_line.h"
#include "platform/base/geometry.h"

namespace render {

// Along the line the rectangle covers the advances of the range's characters inside the run (clipped to
// the run); across it is taken whole from the band. An empty range, or one outside the run, gives an
// empty rectangle.
platform::Rect RangeRect(bool vertical, int runStart, int first, int count, int rangeStart, int rangeLength,
                         const platform::Rect& band, const int32_t* advances);
inline platform::Rect RangeRectGdiH(int runStartX, int first, int count, int rangeStart, int rangeLength,
                                    const platform::Rect& band, const int32_t* advances) {
    return RangeRect(false, runStartX, first, count, rangeStart, rangeLength, band, advances);
}
inline platform::Rect RangeRectGdiV(int runStartY, int first, int count, int rangeStart, int rangeLength,
                                    const platform::Rect& band, const int32_t* advances) {
    return RangeRect(true, runStartY, first, count, rangeStart, rangeLength, band, advances);
}

// The float twin for the Direct2D renderer: sums in float, the rectangle's edges truncated; returns the
// float end coordinate of the range along the line.
float RangeRectD2D(bool vertical, float runStart, int first, int count, int rangeStart, int rangeLength,
                   const platform::Rect& band, const float* advances, platform::Rect& out);
inline float RangeRectD2DH(float runStartX, int first, int count, int rangeStart, int rangeLength,
                           const platform::Rect& band, const float* advances, platform::Rect& out) {
    return RangeRectD2D(false, runStartX, first, count, rangeStart, rangeLength, band, advances, out);
}
inline float RangeRectD2DV(float runStartY, int first, int count, int rangeStart, int rangeLength,
                           const platform::Rect& band, const float* advances, platform::Rect& out) {
    return RangeRectD2D(true, runStartY, first, count, rangeStart, rangeLength, band, advances, out);
}

// Walks a line's selection ranges (sorted, not overlapping) run by run.
class SelectionCursor {
public:
    SelectionCursor(const compose::SelectionRange* first, const compose::SelectionRange* current)
        : range_(first), current_(current) {}
    // Calls fill(range, isCurrent) for every range that meets [first, first + count).
    template <class Fill> void ForRun(int first, int count, Fill&& fill) {
        while (range_ && range_->start + range_->length <= first)
            range_ = range_->next.get();
        while (range_ && range_->start < first + count) {
            fill(*range_, range_ == current_ || (current_ && range_->head == current_));
            if (range_->start + range_->length > first + count) break;
            range_ = range_->next.get();
        }
    }

private:
    const compose::SelectionRange* range_;
    const compose::SelectionRange* current_;
};

} // namespace render
