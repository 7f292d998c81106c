#include "render/highlights.h"

namespace render {

platform::Rect RangeRect(bool vertical, int runStart, int first, int count, int rangeStart, int rangeLength,
                         const platform::Rect& band, const int32_t* advances) {
    int offset = rangeStart - first;
    int length = rangeLength;
    if (offset < 0) {
        length += offset;
        offset = 0;
    }
    if (length < 0) length = 0;
    if (offset > count) offset = count;
    if (offset + length > count) length = count - offset;
    int before = 0, span = 0;
    for (int i = 0; i < offset; ++i)
        before += advances[i];
    for (int i = offset; i < offset + length; ++i)
        span += advances[i];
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

} // namespace render
