// A check of one drawn page for the developer tools and the tests: the page's areas are drawn without a
// device clip on paper with a wide border, and the ink is counted inside the text areas, elsewhere on the
// page and outside the page, and each line with text is looked for in its own band of the area (from its
// position to the next line's, moved across the area as far as the renderer moved the line when it
// centres a block of lines). Text outside the page, or lines drawn over each other, are placement
// faults the clip and the overdraw would hide.
#pragma once

#include <cstdint>

namespace compose {
struct DisplayLine;
}
namespace settings {
struct WindowSettings;
}

namespace pageview {

struct PageView;
struct PageFrame;

struct PageInk {
    bool hasText = false; // the page's lines hold a visible character
    int32_t linesWithText = 0;
    int32_t linesInked = 0; // of those, lines with ink in their own band
    const compose::DisplayLine* firstUninked = nullptr;
    int64_t insideAreas = 0;     // ink pixels inside the text areas
    int64_t elsewhereOnPage = 0; // on the page, outside every area (ruby, marks beside the first line)
    int64_t outsidePage = 0;
    bool Sound() const {
        return outsidePage == 0 && (!hasText || insideAreas > 0) && linesInked == linesWithText;
    }
};

// Draws the page's areas only (no outline, corner marks, numbers or heads) and counts the ink.
PageInk CheckPageInk(PageView& view, PageFrame& page, const settings::WindowSettings& settings);

} // namespace pageview
