/*
 * Finds the rectangle of a character range within one run. ClipRange cuts the range to the run,
 * SumRange adds up the advances before and inside it, and the two RangeRect functions turn those
 * sums into edges along the line.
 */
#include "render/highlights.h"

namespace render {

namespace {

// The range clipped to the run: its offset into the run and its length, both within [0, count].
void ClipRange(int first, int count, int rangeStart, int rangeLength, int& offset, int& length) {
    offset = rangeStart - first;
    length = rangeLength;
    // Characters before the run are taken off the length: for a run at 10, a range of 4 from 8
    // gives offset -2, then length 2 at offset 0.
    if (offset < 0) {
        length += offset;
        offset = 0;
    }
    if (length < 0) length = 0;
    // The offset is limited before the end is checked, or a range beyond the run would get a
    // negative length there.
    if (offset > count) offset = count;
    if (offset + length > count) length = count - offset;
}

// The advances before the range and those of the range.
template <class Number>
void SumRange(const Number* advances, int offset, int length, Number& before, Number& span) {
    before = span = Number{0};
    for (int i = 0; i < offset; ++i)
        before += advances[i];
    for (int i = offset; i < offset + length; ++i)
        span += advances[i];
}

} // namespace

platform::Rect RangeRect(bool vertical, int runStart, int first, int count, int rangeStart, int rangeLength,
                         const platform::Rect& band, const int32_t* advances) {
    int offset = 0, length = 0;
    ClipRange(first, count, rangeStart, rangeLength, offset, length);
    int32_t before = 0, span = 0;
    SumRange(advances, offset, length, before, span);
    platform::Rect r = band;
    if (vertical) {
        r.top = runStart + before;
        r.bottom = r.top + span;
    } else {
        r.left = runStart + before;
        r.right = r.left + span;
    }
    return r;
}

float RangeRectD2D(bool vertical, float runStart, int first, int count, int rangeStart, int rangeLength,
                   const platform::Rect& band, const float* advances, platform::Rect& out) {
    int offset = 0, length = 0;
    ClipRange(first, count, rangeStart, rangeLength, offset, length);
    float before = 0, span = 0;
    SumRange(advances, offset, length, before, span);
    // Truncation comes only after summing, so fractions do not pile up: 10.6 to 20.9 gives edges
    // 10 and 20, and 20.9 is returned.
    const float from = runStart + before, to = runStart + before + span;
    out = band;
    if (vertical) {
        out.top = static_cast<int32_t>(from);
        out.bottom = static_cast<int32_t>(to);
    } else {
        out.left = static_cast<int32_t>(from);
        out.right = static_cast<int32_t>(to);
    }
    return to;
}

} // namespace render
