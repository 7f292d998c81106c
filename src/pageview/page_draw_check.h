// A check of one drawn page for the developer tools and the tests: the page's areas are drawn without a
// device clip on paper with a wide border, and the ink is counted inside the text areas, elsewhere on the
// page and outside the page. Text that lands outside the page is a placement fault the clip would hide.
#pragma once

#include <cstdint>

namespace settings {
struct WindowSettings;
}

namespace pageview {

struct PageView;
struct PageFrame;

struct PageInk {
    bool hasText = false;        // the page's lines hold a visible character
    int64_t insideAreas = 0;     // ink pixels inside the text areas
    int64_t elsewhereOnPage = 0; // on the page, outside every area (ruby, marks beside the first line)
    int64_t outsidePage = 0;
    bool Sound() const { return outsidePage == 0 && (!hasText || insideAreas > 0); }
};

// Draws the page's areas only (no outline, corner marks, numbers or heads) and counts the ink.
PageInk CheckPageInk(PageView& view, PageFrame& page, const settings::WindowSettings& settings);

} // namespace pageview
