/*
 * Switches a font set between horizontal and vertical writing by editing the "@" prefix of its
 * face, then derives escapement and writing mode from the new face and rebuilds the set.
 */
#include "fonts/font_direction.h"

#include <string>

#include "fonts/dwrite_font_set.h"
#include "fonts/gdi_font_set.h"
#include "platform/base/version.h"
#include "settings/scale_context.h"

namespace fonts {

bool RecreateFontSets(FontSet& set, platform::gfx::HDC dc, const settings::ScaleContext& sc,
                      int16_t direction, float pixelsPerDip, bool directWrite) {
    set.logFont.lfHeight = settings::PointsToPixelsY(sc, -set.FontSizeMain);
    std::u16string face(set.logFont.lfFaceName);
    const bool vertical = !face.empty() && face[0] == u'@';
    if (direction == 0) {
        if (!vertical) return false;
        face.erase(0, 1);
    } else {
        if (vertical) return false;
        // A 31-unit name grows to 32 here and loses its last unit below.
        face.insert(face.begin(), u'@');
        if (face.size() > 31) face.resize(31); // the face field holds 31 units and its end
    }
    SetLogFontFace(set.logFont, face.c_str());
    const bool nowVertical = face[0] == u'@';
    // Escapement counts tenths of a degree counterclockwise, so 2700 is a quarter turn clockwise.
    set.logFont.lfEscapement = nowVertical ? 2700 : 0;
    set.writingMode = nowVertical ? kVerticalWritingMode : kHorizontalWritingMode;
    if (directWrite && (platform::IsWindowsVersionOrGreater(6, 3) || !nowVertical))
        BuildDWriteFontSet(set, sc, 0, pixelsPerDip);
    else
        BuildGdiFontSet(set, dc, sc, 0);
    return true;
}

} // namespace fonts
