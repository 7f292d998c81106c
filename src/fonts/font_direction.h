// Turning a font set between vertical and horizontal writing: the face gains or loses its "@", the
// escapement and writing mode follow, and the set is built again.
#pragma once

#include <cstdint>

#include "fonts/font_set.h"
#include "platform/gfx/gdi.h"

namespace settings {
struct ScaleContext;
}

namespace fonts {

// direction 0 horizontal, 1 vertical. False (nothing built) when the set already writes that way. The new
// set is a DirectWrite build when directWrite is on and Windows 8.1 or later runs or the set is horizontal,
// a GDI build otherwise (the same switch as the window's main font set).
bool RecreateFontSets(FontSet& set, platform::gfx::HDC dc, const settings::ScaleContext& sc,
                      int16_t direction, float pixelsPerDip, bool directWrite);

} // namespace fonts
