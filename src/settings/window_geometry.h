// A window's place and size as read from an INI file, brought into the screens' range before a window
// is made or moved with them: a hand-edited or damaged value (2147483647) would otherwise overflow the
// window's rectangle and put it where no screen shows it.
#pragma once

#include <cstdint>

namespace settings {

struct WindowGeometry {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// Sizes at most twice the screen's, positions no further than twice the screen's size on either side.
WindowGeometry ClampWindowGeometry(WindowGeometry g);

} // namespace settings
