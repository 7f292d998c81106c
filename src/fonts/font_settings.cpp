/*
 * Copies font options between a FontSet and the window settings. Storing writes out faces,
 * weights, qualities and direction, while applying reads back a smaller group of values. The
 * AppSettings overloads forward to the window settings nested inside them.
 */
#include "fonts/font_settings.h"

#include <algorithm>

#include "settings/app_settings.h"
#include "settings/window_settings.h"

namespace fonts {
namespace {

// Both arrays must have the same length N, or the call does not compile. The last unit is forced
// to zero, so a completely filled source loses its final unit but stays terminated.
template <size_t N> void CopyField(char16_t (&to)[N], const char16_t (&from)[N]) {
    std::copy(std::begin(from), std::end(from), std::begin(to));
    to[N - 1] = 0;
}

} // namespace

void StoreFontSettings(settings::WindowSettings& ws, const FontSet& set) {
    CopyField(ws.Charset, set.Charset);
    CopyField(ws.FaceNameMain, set.logFont.lfFaceName);
    CopyField(ws.FaceNameSub, set.FaceNameSub);
    CopyField(ws.FaceNameDotmark, set.FaceNameDotmark);
    CopyField(ws.FaceNameOdorizi, set.FaceNameOdorizi);
    CopyField(ws.FaceNameDash, set.FaceNameDash);
    ws.FontSizeMain = set.FontSizeMain;
    ws.FaceMainBold = set.FaceMainBold;
    ws.FaceSubBold = set.FaceSubBold;
    ws.FaceDotmarkBold = set.FaceDotmarkBold;
    ws.FaceOdoriziBold = set.FaceOdoriziBold;
    ws.FaceDashBold = set.FaceDashBold;
    ws.Kerning = set.Kerning;
    ws.KerningScope = set.KerningScope;
    ws.Spacing = set.Spacing;
    ws.AntiAliasing = set.AntiAliasing;
    ws.AntiAliasingSub = set.AntiAliasingSub;
    ws.AntiAliasingOdorizi = set.AntiAliasingOdorizi;
    ws.AntiAliasingDash = set.AntiAliasingDash;
    // Only the vertical code 64 gives 1; every other mode, including an unset 0, is stored as 0.
    ws.writingDirection = set.writingMode == kVerticalWritingMode ? 1 : 0;
}

void StoreFontSettings(settings::AppSettings& app, const FontSet& set, double) {
    StoreFontSettings(app.windowSettings, set);
}

// Face names, weights and writing mode in the set stay as they are, and no font is rebuilt here.
void ApplyFontSettings(const settings::WindowSettings& ws, FontSet& set) {
    CopyField(set.Charset, ws.Charset);
    set.FontSizeMain = ws.FontSizeMain;
    set.Kerning = ws.Kerning;
    set.KerningScope = ws.KerningScope;
    set.Spacing = ws.Spacing;
    set.AntiAliasing = ws.AntiAliasing;
}

void ApplyFontSettings(const settings::AppSettings& app, FontSet& set, double) {
    ApplyFontSettings(app.windowSettings, set);
}

} // namespace fonts
