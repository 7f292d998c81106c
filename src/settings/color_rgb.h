// Colours as stored in the settings blocks: three bytes red, green, blue. In the INI file a colour is
// the decimal number red + 256 * green + 65536 * blue.
#pragma once

#include <cstdint>

namespace settings {

struct ColorRgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    friend bool operator==(const ColorRgb&, const ColorRgb&) = default;
};
static_assert(sizeof(ColorRgb) == 3 && alignof(ColorRgb) == 1);

inline constexpr ColorRgb ColorFromIni(int32_t n) {
    return {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>((n >> 8) & 0xFF),
            static_cast<uint8_t>((n >> 16) & 0xFF)};
}
inline constexpr int32_t ColorToIni(ColorRgb c) {
    return c.red + 256 * c.green + 65536 * c.blue;
}

// The 18 colours of [NormalColor] ([ScrapColor] in the scrapbook window), in their stored order.
struct ColorTable {
    ColorRgb Standard;
    ColorRgb Rubi;
    ColorRgb Dotmark;
    ColorRgb Linemark;
    ColorRgb Rule;
    ColorRgb Select;
    ColorRgb SelectHighlight;
    ColorRgb Page;
    ColorRgb Pagenumber;
    ColorRgb Hashira;
    ColorRgb Border;
    ColorRgb Return;
    ColorRgb Tab;
    ColorRgb AreaSeparator;
    ColorRgb PageFrame;
    ColorRgb PageFrameC;
    ColorRgb Ruler;
    ColorRgb Hyperlink;
    friend bool operator==(const ColorTable&, const ColorTable&) = default;
};
static_assert(sizeof(ColorTable) == 54);

inline constexpr int kColorCount = 18;
inline constexpr int kPaletteCount = 16;

// The defaults of the 18 colours, as INI values.
inline constexpr int32_t kDefaultColors[kColorCount] = {
    0,       0,        0,        0,        10526880, 8388607,  9490640,  16777215, 6579300,
    6579300, 15724543, 10526880, 10526880, 10526880, 10526880, 16716820, 0,        16711680,
};
// The INI key names of the 18 colours.
inline constexpr const char16_t* kColorKeys[kColorCount] = {
    u"Standard",  u"Rubi",       u"Dotmark", u"Linemark",  u"Rule",   u"Select", u"SelectHighlight",
    u"Page",      u"Pagenumber", u"Hashira", u"Border",    u"Return", u"Tab",    u"AreaSeparator",
    u"PageFrame", u"PageFrameC", u"Ruler",   u"Hyperlink",
};

inline ColorRgb* ColorAt(ColorTable& t, int i) {
    return reinterpret_cast<ColorRgb*>(&t) + i;
}
inline const ColorRgb* ColorAt(const ColorTable& t, int i) {
    return reinterpret_cast<const ColorRgb*>(&t) + i;
}
ColorTable DefaultColorTable();

} // namespace settings
