// The GDI build of a font set: every font and DirectWrite object is thrown away, the seventeen fixed
// variants (twelve for a horizontal face) are made from the set's logFont, the extra face names are
// brought into line with the writing direction of the main face, and every size step that existed in
// either build is made again as a GDI font.
#pragma once

#include <cstdint>

#include "fonts/font_set.h"

namespace settings {
struct ScaleContext;
}

namespace fonts {

// heightOverride (device pixels, 0 = none) replaces the height and sets FontSizeMain from it and Spacing
// to 0; otherwise the height is -FontSizeMain x dpi / 72. The device context serves the upright step
// builders' metrics.
void BuildGdiFontSet(FontSet& set, platform::gfx::HDC dc, const settings::ScaleContext& sc,
                     int32_t heightOverride);

// Replaces a fixed variant (deleting the font it held) by a font made from the description.
void MakeGdiVariant(FontSet& set, FontSetVariant variant, const platform::LogFontW& lf);
// Puts a face name (at most 31 units) into a description.
void SetLogFontFace(platform::LogFontW& lf, const char16_t* face);

} // namespace fonts
