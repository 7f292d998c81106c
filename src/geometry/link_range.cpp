/*
 * Places link pieces in a display line's singly linked range list, where each node owns the next.
 * The insertion walks the list once for a gap between neighbours, relying on the list being sorted
 * by start, and builds a piece only after a gap is found.
 */
#include "geometry/link_range.h"

#include <algorithm>

namespace geometry {

namespace {

// Exclusive end; a length of -1 must be ruled out first, as it would give start - 1.
int32_t EndOf(const compose::MarkRange& r) {
    return static_cast<int32_t>(r.start) + r.length;
}

} // namespace

std::unique_ptr<compose::MarkRange> NewLinkRange(std::u16string_view text, int16_t start, int16_t length,
                                                 int32_t index, int32_t count) {
    auto range = std::make_unique<compose::MarkRange>();
    range->start = start;
    range->length = length;
    range->kind = compose::kMarkPatternLink;
    // Clamping index keeps substr from throwing: with 10 units, index 8 and count 5, two are
    // copied.
    const size_t from = std::min<size_t>(static_cast<size_t>(std::max(index, 0)), text.size());
    const size_t n = std::min<size_t>(static_cast<size_t>(std::clamp<int32_t>(count, 0, INT16_MAX)),
                                      text.size() - from);
    range->text.assign(text.substr(from, n));
    range->textLength = static_cast<int16_t>(n);
    return range;
}

compose::MarkRange* InsertLinkRange(compose::DisplayLine& line, std::u16string_view text, int16_t start,
                                    int16_t length, compose::MarkRange* first, int32_t index, int32_t count) {
    const int32_t end = static_cast<int32_t>(start) + length;
    // A later piece of a link carries no text of its own.
    const int32_t textCount = first ? 0 : count;
    auto added = [&](compose::MarkRange* piece) {
        if (first) first->length = -1;
        return piece;
    };
    if (!line.markRanges) {
        return added(compose::AddMarkRange(line, text, compose::kMarkPatternLink, start, length, index,
                                           textCount));
    }
    // Ends are exclusive, so a piece [3, 5) fits before a range starting at 5.
    if (line.markRanges->start >= end) {
        auto piece = NewLinkRange(text, start, length, index, textCount);
        piece->next = std::move(line.markRanges);
        line.markRanges = std::move(piece);
        return added(line.markRanges.get());
    }
    for (compose::MarkRange* r = line.markRanges.get(); r; r = r->next.get()) {
        if (!r->next) {
            if (r->length == -1 || EndOf(*r) > start) return nullptr;
            r->next = NewLinkRange(text, start, length, index, textCount);
            return added(r->next.get());
        }
        if (r->length == -1) return nullptr;
        // With ranges [0, 2) and [6, 9), piece [2, 6) fits between; [2, 7) moves on and fails at
        // the last range.
        if (EndOf(*r) > start) continue;
        if (r->next->start >= end) {
            auto piece = NewLinkRange(text, start, length, index, textCount);
            // The tail moves first; overwriting r->next earlier would destroy it.
            piece->next = std::move(r->next);
            r->next = std::move(piece);
            return added(r->next.get());
        }
    }
    return nullptr;
}

} // namespace geometry
