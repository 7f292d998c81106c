/*
 * Keeps the mark ranges of a display line as a singly linked chain that the line owns. New ranges
 * go to the tail, so the chain holds them in the order they were added, and closing acts on the
 * newest one. A range therefore has to be closed before another is added.
 */
#include "compose/display_line.h"

#include <algorithm>

namespace compose {

MarkRange* AddMarkRange(DisplayLine& line, const WorkBuffer& buffer, int16_t kind, int16_t start,
                        int16_t length, int16_t textIndex, int16_t textLength) {
    return AddMarkRange(line, std::u16string_view(buffer.data(), buffer.size()), kind, start, length, textIndex,
                        textLength);
}

MarkRange* AddMarkRange(DisplayLine& line, std::u16string_view text, int16_t kind, int16_t start,
                        int16_t length, int32_t textIndex, int32_t textLength) {
    auto range = std::make_unique<MarkRange>();
    range->start = start;
    range->length = length;
    range->kind = kind;
    const int32_t size = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
    // Index and length are cut to the text: with 10 units, index 8 and length 5 give the 2 units
    // from 8.
    const int32_t from = std::clamp<int32_t>(textIndex, 0, size);
    const int32_t count = std::clamp<int32_t>(textLength, 0, std::min<int32_t>(size - from, INT16_MAX));
    range->textLength = static_cast<int16_t>(count);
    range->text.assign(text.data() + from, static_cast<size_t>(count));
    std::unique_ptr<MarkRange>* slot = &line.markRanges;
    while (*slot)
        slot = &(*slot)->next;
    *slot = std::move(range);
    return slot->get();
}

void CloseLastMarkRange(DisplayLine& line, int16_t end) {
    MarkRange* last = line.markRanges.get();
    if (!last) return;
    while (last->next)
        last = last->next.get();
    // end is exclusive: a range starting at 12 and closed at 20 gets length 8.
    last->length = static_cast<int16_t>(end - last->start);
}

void RemoveMarkRange(DisplayLine& line, int16_t start) {
    std::unique_ptr<MarkRange>* slot = &line.markRanges;
    while (*slot && (*slot)->start != start)
        slot = &(*slot)->next;
    // Without a match this is the empty link at the tail.
    DropChain(*slot);
}

} // namespace compose
