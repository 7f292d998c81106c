// The DirectWrite build of a font set: like the GDI build it throws away every font and object of both
// kinds, remembering the size steps that existed; it makes the Base GDI font (the set's key, which also
// serves GDI metrics), a text format and a FlowLayout triple for each fixed variant (twelve for a
// horizontal set) with fallback slots for eight of them, and makes the steps again as DirectWrite steps.
#pragma once

#include "fonts/font_set.h"

namespace settings {
struct ScaleContext;
}

namespace fonts {

// sizeOverride in points replaces FontSizeMain (and sets Spacing to 0) when it is above 0; an override
// of 0 or less (a failed fit gives -1.0) is none. Returns 0, E_OUTOFMEMORY or the failure of a slot or
// fallback installation; a stopped build keeps what it made.
HRESULT BuildDWriteFontSet(FontSet& set, const settings::ScaleContext& sc, double sizeOverride,
                           float pixelsPerDip);

} // namespace fonts
