#include "render/ruled_blocks.h"

namespace render {

namespace {

// A rule along the line at the distance across from the area's starting edge, reaching half an
// ascent past the block's ends.
Segment AlongRule(const RuledRow& r, int32_t across) {
    const int32_t a = r.ascent / 2;
    if (r.vertical) {
        const int32_t x = r.area.right - r.origin.x - across + r.leading;
        const int32_t y0 = r.area.top - r.origin.y;
        return {{x, r.start + y0 - a}, {x, r.end + y0 + a}};
    }
    const int32_t y = r.area.top - r.origin.y - r.leading + across;
    const int32_t x0 = r.area.left - r.origin.x;
    return {{r.start + x0 - a, y}, {r.end + x0 + a, y}};
}

} // namespace

Segment OpeningRule(const RuledRow& r) {
    return AlongRule(r, r.topEdge);
}

Segment ClosingRule(const RuledRow& r, bool rowVisible) {
    return AlongRule(r, rowVisible ? r.lowerEdge : r.topEdge);
}

std::array<Segment, 2> EndCaps(const RuledRow& r) {
    const int32_t a = r.ascent / 2;
    if (r.vertical) {
        const int32_t x0 = r.area.right - r.origin.x;
        const int32_t near = x0 - r.topEdge + r.leading, far = x0 - r.lowerEdge + r.leading;
        const int32_t y0 = r.area.top - r.origin.y;
        return {Segment{{far, r.start + y0 - a}, {near, r.start + y0 - a}},
                Segment{{far, r.end + a + y0}, {near, r.end + a + y0}}};
    }
    const int32_t y0 = r.area.top - r.origin.y - r.leading;
    const int32_t x0 = r.area.left - r.origin.x;
    return {Segment{{r.start - a + x0, y0 + r.topEdge}, {r.start - a + x0, y0 + r.lowerEdge}},
            Segment{{x0 + a + r.end, y0 + r.topEdge}, {x0 + a + r.end, y0 + r.lowerEdge}}};
}

} // namespace render
