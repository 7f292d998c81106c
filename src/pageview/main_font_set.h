// The main font set a view lays out and draws with, made from window settings: one function for the
// main window and the detached layout, so that both measure the way their sets were built.
#pragma once

#include "platform/gfx/gdi.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"

namespace fonts {
struct FontSet;
}

namespace pageview {

struct PageView;

// Replaces the view's font-set list by one holding the main set of ws: face FaceNameMain (an "@" face
// writes vertically), the settings' options, the view's DirectWrite factory and pixels per DIP, the font
// settings applied and the GDI glyph widths the composer measures with. directWrite false builds a GDI set
// whatever DWriteFlag says. Returns the new set (nullptr when none was made).
fonts::FontSet* BuildMainFontSet(PageView& view, platform::gfx::HDC dc, const settings::WindowSettings& ws,
                                 const settings::ScaleContext& sc, bool directWrite);

} // namespace pageview
