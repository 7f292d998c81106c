/*
 * Both tables keep the earliest entries and refuse more once full, so callers can go on adding
 * without checking first.
 */
#include "compose/heading_table.h"

namespace compose {

bool HeadingTable::Add(int16_t level, text::TextPosition position, std::u16string text) {
    if (Full()) return false;
    entries.push_back(HeadingEntry{level, position, std::move(text)});
    return true;
}

bool TitleLineTable::Add(std::u16string_view line) {
    if (count >= kMaxLines) return false;
    // substr clips at the line's end, so a shorter line is kept whole.
    lines[count++] = std::u16string(line.substr(0, kMaxUnits));
    return true;
}

void TitleLineTable::Clear() {
    for (auto& l : lines)
        l.clear();
    count = 0;
}

} // namespace compose
