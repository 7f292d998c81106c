/*
 * Works out which characters of one placed piece a drag selects and adds them to the line's
 * selection. The exported functions pick an axis and a number type and hand the rest to HitTest.
 * It has IntervalOf turn the two points into an interval along the characters' axis, then walks
 * the advances and compares midpoints with that interval. The points may come in either order; rr
 * is the piece's rectangle and ra the line's band.
 */
#include "geometry/run_hit_tests.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "compose/selection_range.h"

namespace geometry {

namespace {

using platform::Point;
using platform::Rect;

enum class Axis { H, V, Across };

// What the two points select of a piece: nothing, all of it, or the characters whose midpoints lie in
// (lo, hi].
struct Interval {
    // Whole carries no bounds of its own: IntervalOf swaps it for a Span over the piece's edges,
    // so HitTest meets only Nothing and Span.
    enum Kind { Nothing, Whole, Span } kind = Nothing;
    int32_t lo = 0, hi = 0;
};

Interval Span(int32_t a, int32_t b) {
    return {Interval::Span, std::min(a, b), std::max(a, b)};
}

// The band rules along x over the piece's height.
Interval BandH(const Rect& rr, Point p1, Point p2) {
    auto where = [&](Point p) { return p.y > rr.bottom ? 1 : p.y < rr.top ? -1 : 0; };
    const int w1 = where(p1), w2 = where(p2);
    // With a piece at x 0 to 100 and y 10 to 30, p1 (40, 20) and p2 (5, 50) give (40, 100]: p2 is
    // below, so its x does not matter and the selection runs to the right edge.
    if (w1 == 0) {
        if (w2 == 0) return Span(p1.x, p2.x);
        return w2 > 0 ? Interval{Interval::Span, p1.x, rr.right} : Interval{Interval::Span, rr.left, p1.x};
    }
    if (w2 == 0)
        return w1 > 0 ? Interval{Interval::Span, p2.x, rr.right} : Interval{Interval::Span, rr.left, p2.x};
    return w1 == w2 ? Interval{} : Interval{Interval::Whole};
}

// The band rules along y over the piece's width: left of the band is after it, right of it before.
Interval BandV(const Rect& rr, Point p1, Point p2) {
    auto where = [&](Point p) { return p.x < rr.left ? 1 : p.x > rr.right ? -1 : 0; };
    const int w1 = where(p1), w2 = where(p2);
    if (w1 == 0) {
        if (w2 == 0) return Span(p1.y, p2.y);
        return w2 > 0 ? Interval{Interval::Span, p1.y, rr.bottom} : Interval{Interval::Span, rr.top, p1.y};
    }
    if (w2 == 0)
        return w1 > 0 ? Interval{Interval::Span, p2.y, rr.bottom} : Interval{Interval::Span, rr.top, p2.y};
    return w1 == w2 ? Interval{} : Interval{Interval::Whole};
}

// A point left of the line's start within its height; true when the rule decided.
bool MarginH(const Rect& rr, const Rect& ra, Point p1, Point p2, Interval& out) {
    if (!(p1.x < ra.left && ra.top <= p1.y && p1.y <= ra.bottom)) return false;
    if (p2.y < ra.top || (p2.y <= ra.bottom && p2.x < ra.left)) {
        out = {};
        return true;
    }
    // The piece may fill only part of the band's height. With rr at y 10 to 30, ra at y 0 to 40
    // and left 0, p1 (-5, 35) and p2 (50, 60) select the whole piece; BandH would see two points
    // below it and select nothing.
    if ((p1.y > rr.bottom && (p2.x > ra.left || p2.y > ra.bottom)) || (p1.y < rr.top && p2.x > ra.left)) {
        out = {Interval::Whole};
        return true;
    }
    return false;
}

// A point above the line's start within its width.
bool MarginV(const Rect& rr, const Rect& ra, Point p1, Point p2, Interval& out) {
    if (!(p1.y < ra.top && ra.left <= p1.x && p1.x <= ra.right)) return false;
    if (p2.x > ra.right || (p2.x >= ra.left && p2.y < ra.top)) {
        out = {};
        return true;
    }
    if ((p1.x < rr.left && (p2.y > ra.bottom || p2.x < ra.left)) || (p1.x > rr.right && p2.y > ra.bottom)) {
        out = {Interval::Whole};
        return true;
    }
    return false;
}

bool Inside(const Rect& r, Point p) {
    return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

// The other point of a drag that leaves the piece becomes the corner it left by.
Point CornerFor(const Rect& rr, const Rect& ra, Point p) {
    // Both corners lie on rr's edges, which BandH counts as within its height, so the result is a
    // Span from the inner point's x to one side. With rr at x 0 to 100 and p1 at x 30, a p2 right
    // of the band gives (0, 30].
    if (p.x > ra.right || (p.x > ra.left && p.y < rr.top)) return {rr.left, rr.top};
    return {rr.right, rr.bottom};
}

// A point right of ra is before the piece and one left of it after. The order of the tests
// matters: once the first five have not returned, neither point is in the piece and at least one
// is within ra's width, which the tests below rely on.
Interval AcrossInterval(const Rect& rr, const Rect& ra, Point p1, Point p2) {
    const bool in1 = Inside(rr, p1), in2 = Inside(rr, p2);
    if (in1 && in2) return BandH(rr, p1, p2);
    if ((p1.x > ra.right && p2.x > ra.right) || (p1.x < ra.left && p2.x < ra.left)) return {};
    if ((p1.x > ra.right && p2.x < ra.left) || (p1.x < ra.left && p2.x > ra.right)) return {Interval::Whole};
    if (in1) return BandH(rr, p1, CornerFor(rr, ra, p2));
    if (in2) return BandH(rr, CornerFor(rr, ra, p1), p2);
    const Interval whole{Interval::Whole};
    if (ra.left <= p1.x && p1.x <= ra.right) {
        if (p1.y < rr.top) {
            if (p2.x > ra.right) return {};
            if (p2.x < ra.left) return whole;
            return p2.y < rr.top ? Interval{} : whole;
        }
        if (p2.x < ra.left) return {};
        if (p2.x > ra.right) return whole;
        return p2.y > rr.bottom ? Interval{} : whole;
    }
    if (p2.y < rr.top) return p1.x > ra.right ? Interval{} : whole;
    return p1.x < ra.left ? Interval{} : whole;
}

Interval IntervalOf(Axis axis, const Rect& rr, const Rect& ra, Point p1, Point p2) {
    Interval out;
    if (axis == Axis::Across) out = AcrossInterval(rr, ra, p1, p2);
    else if (axis == Axis::H) {
        // The margin rules are tried with the points in both roles, since either end of the drag
        // may be the one in the margin; they write out only when they decide.
        if (!MarginH(rr, ra, p1, p2, out) && !MarginH(rr, ra, p2, p1, out)) out = BandH(rr, p1, p2);
    } else if (!MarginV(rr, ra, p1, p2, out) && !MarginV(rr, ra, p2, p1, out)) {
        out = BandV(rr, p1, p2);
    }
    if (out.kind == Interval::Whole) {
        out.kind = Interval::Span;
        out.lo = axis == Axis::V ? rr.top : rr.left;
        out.hi = axis == Axis::V ? rr.bottom : rr.right;
    }
    return out;
}

template <class Number> Number Midpoint(Number x, Number advance) {
    if constexpr (std::is_floating_point_v<Number>) return x + advance * 0.5f;
    else return x + advance / 2;
}

// Walks the characters with s as the first selected index (-1 while none is found) and e as the
// index after the last. A midpoint must be above lo and not above hi, so a drag that passes no
// midpoint, such as (6, 8] over midpoints 5 and 15, selects nothing.
template <class Number>
SelectionRange* HitTest(Axis axis, DisplayLine& line, Number start, int16_t first, int16_t count,
                        const Number* advances, const Rect& rr, const Rect& ra, Point p1, Point p2,
                        bool startAtFirst) {
    if (count <= 0 || !advances) return nullptr;
    const Interval span = IntervalOf(axis, rr, ra, p1, p2);
    if (span.kind == Interval::Nothing) return nullptr;
    // A float holds whole numbers exactly up to 16777216, so the 9999999 of a line-end piece
    // survives the cast.
    const Number lo = static_cast<Number>(span.lo), hi = static_cast<Number>(span.hi);
    Number x = start;
    Number previous = 0;
    int s = -1, e = count;
    for (int i = 0; i < count; ++i) {
        const Number mid = Midpoint(x, advances[i]);
        if (mid > hi) {
            e = i;
            // Units sharing a neighbour's place join the character before them along the line.
            if (axis != Axis::Across)
                while (e < count && advances[e] == 0)
                    ++e;
            break;
        }
        if (i == 0) {
            if (lo < x || lo < mid) s = 0;
        } else if (previous <= lo && lo < mid) {
            // A unit without an advance belongs to the character before it. Advances 10, 0, 10
            // from x 0 have midpoints 5, 10 and 15: a lo of 7 is first passed at index 1, and the
            // selection starts at index 2.
            for (int j = i; j < count; ++j)
                if (advances[j] != 0) {
                    s = j;
                    break;
                }
        }
        previous = mid;
        x += advances[i];
    }
    if (s < 0) return nullptr;
    const int from = startAtFirst ? 0 : s;
    // The skip over zero advances can carry s up to e: with the advances 10, 0, 10 above, (7, 12]
    // gives s = 2 and e = 2.
    if (e <= from) return nullptr;
    SelectionRange* added = compose::AddSelectionRange(line, first + from, e - from, nullptr, 1);
    // A null result does not mean that nothing was added: a range that ends inside the piece is in
    // the line's selection too.
    return e == count ? added : nullptr;
}

} // namespace

SelectionRange* HitTestRunGdiH(DisplayLine& line, int32_t start, int16_t first, int16_t count,
                               const int32_t* advances, const Rect& piece, const Rect& band, Point anchor,
                               Point current) {
    return HitTest(Axis::H, line, start, first, count, advances, piece, band, anchor, current, false);
}
SelectionRange* HitTestRunGdiV(DisplayLine& line, int32_t start, int16_t first, int16_t count,
                               const int32_t* advances, const Rect& piece, const Rect& band, Point anchor,
                               Point current) {
    return HitTest(Axis::V, line, start, first, count, advances, piece, band, anchor, current, false);
}
SelectionRange* HitTestRunGdiAcross(DisplayLine& line, int32_t start, int16_t first, int16_t count,
                                    const int32_t* advances, const Rect& piece, const Rect& band, Point anchor,
                                    Point current) {
    return HitTest(Axis::Across, line, start, first, count, advances, piece, band, anchor, current, false);
}
SelectionRange* HitTestRunDWriteH(DisplayLine& line, float start, int16_t first, int16_t count,
                                  const float* advances, const Rect& piece, const Rect& band, Point anchor,
                                  Point current, uint8_t startAtFirst) {
    return HitTest(Axis::H, line, start, first, count, advances, piece, band, anchor, current, startAtFirst != 0);
}
SelectionRange* HitTestRunDWriteV(DisplayLine& line, float start, int16_t first, int16_t count,
                                  const float* advances, const Rect& piece, const Rect& band, Point anchor,
                                  Point current, uint8_t startAtFirst) {
    return HitTest(Axis::V, line, start, first, count, advances, piece, band, anchor, current, startAtFirst != 0);
}
SelectionRange* HitTestRunDWriteAcross(DisplayLine& line, float start, int16_t first, int16_t count,
                                       const float* advances, const Rect& piece, const Rect& band, Point anchor,
                                       Point current) {
    return HitTest(Axis::Across, line, start, first, count, advances, piece, band, anchor, current, false);
}

} // namespace geometry
