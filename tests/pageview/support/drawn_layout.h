// One page laid out and drawn with given settings, as a settings file would have the viewer do: a short
// text with ruby, emphasis, a heading, tate-chu-yoko and tabs, paginated, and its first page drawn with
// the page frame, page number and running head into a memory bitmap. The settings tests and the fuzz
// targets of settings files use it.
#pragma once

#include "settings/window_settings.h"

namespace pageview::testing {

struct DrawnLayout {
    int pages = 0;
    bool textKept = false; // the pages' text equals the store's
};

DrawnLayout LayOutAndDrawFirstPage(const settings::WindowSettings& ws);

} // namespace pageview::testing
