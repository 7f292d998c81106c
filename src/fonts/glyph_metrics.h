// Metrics of a built font set: line metrics in centimetres, the advance of "あ", the heights of the
// upright fonts of a vertical set, the kerning pairs of the Base GDI font, and fresh width caches.
// Both leave the device context with the font it had on entry.
#pragma once

#include <cstdint>
#include <span>

#include "fonts/font_set.h"

namespace settings {
struct ScaleContext;
}

namespace fonts {

inline constexpr uint16_t kKerningLimit = 0x2FFF;
inline constexpr uint32_t kMaxKerningPairs = 60000;

inline constexpr uint32_t KerningKey(char16_t first, char16_t second) {
    return static_cast<uint32_t>(first) * 65536u + second;
}

// Keeps the pairs with a non-zero amount whose units are both at most U+2FFF (a pair read twice keeps
// the amount read last); the map is emptied first.
void StoreKerningPairs(FontSet& set, std::span<const platform::gfx::KerningPair> pairs);

// All metrics, the kerning pairs and new caches in which nothing is measured (-1 and -1.0).
void MeasureGdiGlyphWidths(FontSet& set, platform::gfx::HDC dc, const settings::ScaleContext& sc,
                           float pixelsPerDip);
// The kerning pairs and the metrics again, without touching the caches (before printing).
void MeasureGdiKerning(FontSet& set, platform::gfx::HDC dc, const settings::ScaleContext& sc,
                       float pixelsPerDip);

} // namespace fonts
