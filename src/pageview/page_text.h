// The text of a page's lines for search, export, speech and line counting, each unit with the display
// line it came from.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/line_text.h"
#include "geometry/reading_text.h"
#include "render/line_walk.h"

namespace compose {
struct DisplayLine;
}
namespace settings {
struct WindowSettings;
}

namespace pageview {

struct PageFrame;
struct TextArea;

struct PageTextBuffer {
    geometry::LineTextBuffer text;
    std::vector<const compose::DisplayLine*> lines; // one per unit of text

    void Clear() {
        text.Clear();
        lines.clear();
    }
};

// Where a collection stands between calls: the area counter and cursor, the flags word (0x1 and 0x4 ask
// for 0x2 and 0x8 when the first and a later area is the page's current area), the continue flag and the
// end kind (1 the page starts inside a paragraph, 2 the paragraph ended in the first area).
struct PageTextWalk {
    int32_t areaCounter = 0;
    TextArea* cursor = nullptr;
    uint32_t flags = 0;
    uint8_t continueFlag = 1;
    int32_t endKind = 0;
};

// Appends the text of the page's areas from the cursor. In paragraph mode the walk stops where the
// paragraph of the first area ends; in whole-area mode every line of every area is collected. Returns the
// number of units appended.
int32_t CollectPageText(PageFrame& page, PageTextWalk& walk, PageTextBuffer& out, bool wholeArea,
                        const geometry::LineTextOptions& options);

// The four values carried from line to line as the area stored them at its first line.
render::CarriedValues StoredCarriedValues(const TextArea& area);

// Appends the reading text of every display line of every area of the page, in order, each area from its
// stored carried values and a zeroed caption record; the map carries what earlier pages taught.
void CollectPageReadingText(const PageFrame& page, const settings::WindowSettings& settings,
                            geometry::ReadingWordMap& map, geometry::ReadingPageText& out);

} // namespace pageview
