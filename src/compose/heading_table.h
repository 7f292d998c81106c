// Headings and title lines found while a document is laid out: the page view owns both tables, the
// composer fills them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "text/text_position.h"

namespace compose {

struct HeadingEntry {
    int16_t level = 0; // 1, 2 or 3
    text::TextPosition position = 0;
    std::u16string text;
};

// At most 32,000 entries a document; further headings are not recorded.
struct HeadingTable {
    static constexpr size_t kMaxEntries = 32000;
    std::vector<HeadingEntry> entries;

    bool Full() const { return entries.size() >= kMaxEntries; }
    // Adds an entry unless the table is full; false when it was not added.
    bool Add(int16_t level, text::TextPosition position, std::u16string text);
    void Clear() { entries.clear(); }
};

// The document's title lines (its first lines, before the empty line that ends the title), read by the
// running head.
struct TitleLineTable {
    static constexpr int kMaxLines = 10;
    static constexpr size_t kMaxUnits = 511;
    std::array<std::u16string, kMaxLines> lines;
    int count = 0;

    // Stores a line (cut to 511 units) unless ten are kept already.
    bool Add(std::u16string_view line);
    void Clear();
};

} // namespace compose
