/*
 * Keeps a display line's marked ranges as an owned linked list in start order. An addition that
 * starts at or after the last range's start is settled against that range alone, by cutting,
 * growing or appending; one that lands earlier is linked in, and a pass over the whole list then
 * trims overlaps. Positions are stored in 16 bits, while range ends are summed in 32.
 */
#include "compose/selection_range.h"

namespace compose {

namespace {

std::unique_ptr<SelectionRange> MakeRange(int32_t start, int32_t length, SelectionRange* head) {
    auto range = std::make_unique<SelectionRange>();
    range->start = static_cast<int16_t>(start);
    range->length = static_cast<int16_t>(length);
    range->head = head;
    return range;
}

// Cuts every range so that none begins before the end of the one in front; ends never move.
void TrimOverlaps(DisplayLine& line) {
    SelectionRange* front = line.selectionRanges.get();
    if (!front) return;
    // Adding [4, 12) between [2, 6) and [10, 14) leaves [2, 6), [6, 12) and [12, 14). A range
    // swallowed whole stays in the list with length 0.
    for (SelectionRange* range = front->next.get(); range; front = range, range = range->next.get()) {
        const int32_t frontEnd = int32_t{front->start} + front->length;
        if (frontEnd <= range->start) continue;
        const int32_t oldEnd = int32_t{range->start} + range->length;
        range->start = static_cast<int16_t>(frontEnd);
        range->length = static_cast<int16_t>(oldEnd > frontEnd ? oldEnd - frontEnd : 0);
    }
}

} // namespace

SelectionRange* AddSelectionRange(DisplayLine& line, int32_t start, int32_t length, SelectionRange* head,
                                  int16_t merge) {
    const int16_t start16 = static_cast<int16_t>(start);
    const int16_t length16 = static_cast<int16_t>(length);
    if (!line.selectionRanges) {
        line.selectionRanges = MakeRange(start16, length16, head);
        return line.selectionRanges.get();
    }
    // Find the first range that starts after the new one; equal starts go on.
    std::unique_ptr<SelectionRange>* link = &line.selectionRanges;
    SelectionRange* last = nullptr;
    while (*link && (*link)->start <= start16) {
        last = link->get();
        link = &(*link)->next;
    }
    if (*link) {
        // merge plays no part when the new range goes in front of a later one.
        auto range = MakeRange(start16, length16, nullptr);
        range->next = std::move(*link);
        *link = std::move(range);
        SelectionRange* made = link->get();
        TrimOverlaps(line);
        return made;
    }
    // last is set here: the list was not empty, so the walk passed at least one range.
    const int32_t lastEnd = int32_t{last->start} + last->length;
    if (lastEnd > start16) {
        // Behind a last range [2, 6), adding [4, 9) appends [6, 9), while [3, 5) leaves nothing to
        // add.
        const int32_t remaining = int32_t{start16} + length16 - lastEnd;
        if (remaining <= 0) return nullptr;
        last->next = MakeRange(lastEnd, remaining, nullptr);
        return last->next.get();
    }
    if (merge == 1 && lastEnd == start16) {
        last->length = static_cast<int16_t>(int32_t{last->length} + length16);
        return last;
    }
    last->next = MakeRange(start16, length16, nullptr);
    return last->next.get();
}

void ClearLineSelection(DisplayLine& line) {
    DropChain(line.selectionRanges);
}

} // namespace compose
