// The font half of the settings hand-off between a window's WindowSettings and its live FontSet.
#pragma once

#include "fonts/font_set.h"

namespace settings {
struct AppSettings;
struct WindowSettings;
} // namespace settings

namespace fonts {

// Copies the set's face names and options back into the settings (FaceNameMain is the set's LOGFONT
// face; the vertical-face flag is 1 for writing mode 64).
void StoreFontSettings(settings::WindowSettings& ws, const FontSet& set);
void StoreFontSettings(settings::AppSettings& app, const FontSet& set, double resolution);
// Copies Charset, FontSizeMain, Kerning, KerningScope, Spacing and AntiAliasing of the settings into the set.
void ApplyFontSettings(const settings::WindowSettings& ws, FontSet& set);
void ApplyFontSettings(const settings::AppSettings& app, FontSet& set, double resolution);

} // namespace fonts
