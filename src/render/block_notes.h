// Notes that change the values carried from line to line for the layout of whole blocks: indents,
// bottom alignment, centring across the area, the size of headings and ruled blocks. The changes to
// the carried values take effect at the next line start; what acts on the row at once (a one-line
// indent, a push to the line end, a closing rule) is handed back to the walk.
#pragma once

#include <string_view>

#include "render/line_walk.h"

namespace render {

// A fullwidth count "１" to "９" or "１０" to "３０" making up the whole text; -1 otherwise.
int IndentCount(std::u16string_view digits);

struct BlockNoteEffect {
    int lineIndent = -1;      // ［＃N字下げ］: the row starts N cells in
    int endPush = 0;          // 地付き (1) or 地からN字上げ (N + 1): the rest of the row goes to the end
    bool closingRule = false; // an open ruled block was closed: its closing rule is due
};

BlockNoteEffect ApplyBlockNote(std::u16string_view note, CarriedValues& carried);

} // namespace render
