#include "compose/display_line.h"

#include <algorithm>

namespace compose {

MarkRange* AddMarkRange(DisplayLine& line, const WorkBuffer& buffer, int16_t kind, int16_t start,
                        int16_t length, int16_t textIndex, int16_t textLength) {
    auto range = std::make_unique<MarkRange>();
    range->start = start;
    range->length = length;
    range->kind = kind;
    int from = std::clamp<int>(textIndex, 0, kCellCapacity);
    int count = std::clamp<int>(textLength, 0, kCellCapacity - from);
    range->textLength = static_cast<int16_t>(count);
    range->text.assign(buffer.data() + from, count);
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
    last->length = static_cast<int16_t>(end - last->start);
}

void RemoveMarkRange(DisplayLine& line, int16_t start) {
    std::unique_ptr<MarkRange>* slot = &line.markRanges;
    while (*slot && (*slot)->start != start)
        slot = &(*slot)->next;
    DropChain(*slot);
}

} // namespace compose
