/*
 * Rebuilds a view's font-set list around one main set and prepares it for measuring.
 */
#include "pageview/main_font_set.h"

#include "fonts/add_font_set.h"
#include "fonts/font_set.h"
#include "fonts/font_settings.h"
#include "fonts/glyph_metrics.h"
#include "pageview/page_view.h"

namespace pageview {

fonts::FontSet* BuildMainFontSet(PageView& view, platform::gfx::HDC dc, const settings::WindowSettings& ws,
                                 const settings::ScaleContext& sc, bool directWrite) {
    fonts::FontSetList& list = ResetFontSetList(view);
    // The settings give the starting options; the view's values and the directWrite override must
    // be in place before AddFontSet reads them.
    fonts::FontSetOptions options = fonts::FontSetOptionsOf(ws);
    options.factory = view.dwriteFactory;
    options.pixelsPerDip = view.pixelsPerDip;
    options.writingMode =
        ws.FaceNameMain[0] == u'@' ? fonts::kVerticalWritingMode : fonts::kHorizontalWritingMode;
    if (!directWrite) options.DWriteFlag = 0;
    fonts::AddFontSet(list, dc, fonts::MainLogFontOf(ws, sc), options, sc);
    // The set stays in the view's list, which the next call resets, so callers should fetch the
    // pointer anew after a rebuild.
    fonts::FontSet* set = list.current;
    if (!set) return nullptr;
    fonts::ApplyFontSettings(ws, *set);
    // The composer's line metrics and width caches.
    fonts::MeasureGdiGlyphWidths(*set, dc, sc, view.pixelsPerDip);
    return set;
}

} // namespace pageview
