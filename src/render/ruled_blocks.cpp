/*
 * Computes the line segments that frame a ruled block: rules along the line before and after it,
 * and caps across its two ends. Distances across the line are measured from the area's starting
 * edge and turned into device coordinates for either writing direction. Rules and caps reach out
 * by the same half, so their corners meet.
 */
#include "render/ruled_blocks.h"

namespace render {

namespace {

// A rule along the line at the distance across from the area's starting edge, reaching half an
// ascent past the block's ends.
int32_t I(double v) {
    return static_cast<int32_t>(v);
}

Segment AlongRule(const RuledRow& r, double across) {
    const double a = r.half;
    if (r.vertical) {
        // Columns advance leftwards, so across is subtracted and the leading moves the rule back
        // right: 800 - 40 + 6 = 766.
        const double x = r.area.right - r.origin.x - across + r.leading;
        const double y0 = r.area.top - r.origin.y;
        return {{I(x), I(r.start + y0 - a)}, {I(x), I(r.end + y0 + a)}};
    }
    const double y = r.area.top - r.origin.y - r.leading + across;
    const double x0 = r.area.left - r.origin.x;
    return {{I(r.start + x0 - a), I(y)}, {I(r.end + x0 + a), I(y)}};
}

} // namespace

Segment OpeningRule(const RuledRow& r) {
    return AlongRule(r, r.topEdge);
}

Segment ClosingRule(const RuledRow& r, bool rowVisible) {
    // An invisible row adds no depth, so the block closes at its top edge.
    return AlongRule(r, rowVisible ? r.lowerEdge : r.topEdge);
}

std::array<Segment, 2> EndCaps(const RuledRow& r) {
    const double a = r.half;
    if (r.vertical) {
        const double x0 = r.area.right - r.origin.x;
        const int32_t near = I(x0 - r.topEdge + r.leading), far = I(x0 - r.lowerEdge + r.leading);
        const double y0 = r.area.top - r.origin.y;
        return {Segment{{far, I(r.start + y0 - a)}, {near, I(r.start + y0 - a)}},
                Segment{{far, I(r.end + a + y0)}, {near, I(r.end + a + y0)}}};
    }
    const double y0 = r.area.top - r.origin.y - r.leading;
    const double x0 = r.area.left - r.origin.x;
    return {Segment{{I(r.start - a + x0), I(y0 + r.topEdge)}, {I(r.start - a + x0), I(y0 + r.lowerEdge)}},
            Segment{{I(x0 + a + r.end), I(y0 + r.topEdge)}, {I(x0 + a + r.end), I(y0 + r.lowerEdge)}}};
}

} // namespace render
