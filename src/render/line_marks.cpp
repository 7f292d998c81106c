/*
 * Computes the marks as plain segments, all from the cell's start and two font sizes, without
 * drawing. The vertical forms turn the arrow to point along a downward line.
 */
#include "render/line_marks.h"

namespace render {

namespace {

Segment Seg(int x0, int y0, int x1, int y1) {
    return Segment{{x0, y0}, {x1, y1}};
}

} // namespace

std::array<Segment, 3> TabMarkSegments(bool vertical, int a, int b, int A, int C) {
    if (!vertical) {
        const int tipX = a + 2 * (C / 3), y = b - A / 5;
        // The head's two ends lie evenly about the shaft. With a = b = 0, A = 15, C = 12 the shaft
        // runs from (2, -3) to (8, -3) and the head ends at (4, -5) and (4, -1).
        return {Seg(a + C / 6, y, tipX, y), Seg(tipX, y, a + C / 3, b - A / 3),
                Seg(tipX, y, a + C / 3, b + A / 3 - 2 * (A / 5))};
    }
    const int x = a + A / 4, tipY = b + 2 * (C / 3);
    return {Seg(x, b + C / 6, x, tipY), Seg(x, tipY, a + A / 8, b + C / 3),
            Seg(x, tipY, 2 * (A / 4) + a - A / 8, b + C / 3)};
}

std::array<Segment, 4> ReturnMarkSegments(bool vertical, int a, int b, int A, int C) {
    if (!vertical) {
        const int stemX = a + 2 * (C / 3), footY = b - A / 5, footX = a + C / 6;
        return {Seg(stemX, b - A / 2, stemX, footY), Seg(stemX, footY, footX, footY),
                Seg(footX, footY, a + C / 3, b - A / 3),
                Seg(footX, footY, a + C / 3, b + A / 3 - 2 * (A / 5))};
    }
    const int stemY = b + 2 * (C / 3), footX = a + A / 4, footY = b + C / 6;
    return {Seg(a + A / 2, stemY, footX, stemY), Seg(footX, stemY, footX, footY),
            Seg(footX, footY, a + A / 8, b + C / 3), Seg(footX, footY, 2 * (A / 4) + a - A / 8, b + C / 3)};
}

} // namespace render
