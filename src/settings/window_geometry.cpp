#include "settings/window_geometry.h"

#include <algorithm>

#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace settings {

WindowGeometry ClampWindowGeometry(WindowGeometry g) {
    namespace ui = platform::ui;
    // The screen's size, and room for a few more screens beside it.
    const int32_t spanX = 2 * std::max(ui::GetSystemMetrics(ui::SM_CXSCREEN), 640);
    const int32_t spanY = 2 * std::max(ui::GetSystemMetrics(ui::SM_CYSCREEN), 480);
    g.width = std::clamp(g.width, 0, spanX);
    g.height = std::clamp(g.height, 0, spanY);
    g.x = std::clamp(g.x, -spanX, spanX);
    g.y = std::clamp(g.y, -spanY, spanY);
    return g;
}

} // namespace settings
