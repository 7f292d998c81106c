/*
 * Cuts a drawn run at the borders of a link range and keeps the rectangles where the link stands.
 * The splitter first settles the spans in character counts, then walks the advances once to give
 * each span its offset and page rectangle. Rectangles of inside spans can be stored on the range,
 * and the underline converts one back to device coordinates.
 */
#include "render/links.h"

#include <memory>

namespace render {

template <class Number> int SplitRunByRangeOf(const RunSplitOf<Number>& s, RunSegmentOf<Number> (&seg)[3]) {
    const int m = s.runStart, c = s.runLength, o = s.rangeStart, t = s.rangeLength;
    const int E = m + c;
    struct Span {
        int from, to;
        bool inside;
    };
    Span spans[3];
    int k = 0;
    // A negative length means the range is open and covers the run to its end.
    const bool toEnd = t < 0 || o + t >= E;
    if (o >= E) {
        spans[k++] = {0, c, false};
    } else if (m < o) {
        spans[k++] = {0, o - m, false};
        spans[k++] = {o - m, toEnd ? c : o - m + t, true};
        if (!toEnd) spans[k++] = {o - m + t, c, false};
    } else {
        // The range began at or before the run.
        const int inside = toEnd ? c : o - m + t;
        spans[k++] = {0, inside, true};
        if (!toEnd) spans[k++] = {inside, c, false};
    }
    Number running = static_cast<Number>(s.horizontal ? s.piece.left + s.origin.x : s.piece.top + s.origin.y) +
                     s.startOffset + (s.penIncluded ? 0 : s.penOffset);
    Number offset = 0;
    for (int i = 0; i < k; ++i) {
        Number extent = 0;
        for (int a = spans[i].from; a < spans[i].to; ++a)
            extent += s.advances ? s.advances[s.firstAdvance + a] : 0;
        RunSegmentOf<Number>& r = seg[i];
        r.start = static_cast<int16_t>(spans[i].from);
        r.length = static_cast<int16_t>(spans[i].to - spans[i].from);
        r.inside = spans[i].inside ? 1 : 0;
        r.offset = offset;
        // Both edges are cut from one running sum, so neighbouring rectangles share an edge
        // without a gap: 10.6 plus 5.7 gives 10 to 16, and the next starts at 16.
        const auto from = static_cast<int32_t>(running), to = static_cast<int32_t>(running + extent);
        if (s.horizontal)
            r.rect = {from, s.piece.top + s.origin.y, to, s.piece.bottom + s.origin.y};
        else
            r.rect = {s.piece.left + s.origin.x, from, s.piece.right + s.origin.x, to};
        running += extent;
        offset += extent;
    }
    return k;
}

template int SplitRunByRangeOf<int32_t>(const RunSplitOf<int32_t>&, RunSegmentOf<int32_t> (&)[3]);
template int SplitRunByRangeOf<float>(const RunSplitOf<float>&, RunSegmentOf<float> (&)[3]);

void AppendMarkRect(compose::MarkRange& range, const platform::Rect& rect) {
    const platform::Rect& first = range.firstRect;
    // An all-zero rectangle marks the inline slot as free.
    if (first.left == 0 && first.top == 0 && first.right == 0 && first.bottom == 0) {
        range.firstRect = rect;
        return;
    }
    std::unique_ptr<compose::MarkRect>* tail = &range.rects;
    while (*tail)
        tail = &(*tail)->next;
    *tail = std::make_unique<compose::MarkRect>();
    (*tail)->rect = rect;
}

Segment LinkUnderline(bool horizontal, const platform::Rect& r, platform::Point origin) {
    if (horizontal) return {{r.left - origin.x, r.bottom - origin.y}, {r.right - origin.x, r.bottom - origin.y}};
    return {{r.right - origin.x, r.top - origin.y}, {r.right - origin.x, r.bottom - origin.y}};
}

} // namespace render
