// The objects one composition works on: the line, its work buffer and cells, the document's font sets and
// settings, and the state the page view carries from line to line.
#pragma once

#include <cstdint>
#include <string_view>

#include "compose/display_line.h"
#include "compose/heading_table.h"
#include "compose/search_layout.h"
#include "fonts/font_set.h"
#include "settings/window_settings.h"
#include "text/note_helpers.h"

namespace compose {

// The words the page view carries through one pagination run.
struct CarriedState {
    uint32_t layoutState = 0;   // LayoutState
    uint32_t rangeState = 0;    // RangeState
    int16_t paragraphFlags = 0; // ParagraphFlags
};

struct ComposeContext {
    DisplayLine& line;
    WorkBuffer& buffer;
    CellArray& cells;
    const fonts::FontSetList& fontSets;
    const settings::WindowSettings& settings;
    CarriedState& state;
    std::u16string_view documentPath;
    HeadingTable& headings;
    TitleLineTable& titles;
    int32_t blockNumber = 0;                     // number of the line's first TextBlock
    bool continuation = false;                   // the scrapbook continues the layout of the previous scrap
    const SearchLayoutOptions* search = nullptr; // the search program's layout
};

// Whether the font set that a key names is a vertical one.
inline bool IsVerticalKey(const ComposeContext& ctx, fonts::FontSetKey key) {
    const fonts::FontSet* set = fonts::FontSetByKey(ctx.fontSets, key);
    return set && fonts::IsVerticalFontSet(*set);
}

// The plain text of buffer units [from, to): ruby and notes left out, gaiji notes resolved.
inline std::u16string PlainText(const WorkBuffer& buffer, int from, int to) {
    if (from < 0) from = 0;
    if (to > kCellCapacity) to = kCellCapacity;
    if (to <= from) return {};
    return text::StripAnnotations(std::u16string_view(buffer.data() + from, to - from));
}

} // namespace compose
