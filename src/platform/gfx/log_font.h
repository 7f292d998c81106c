// LogFontW: the logical-font record stored inside settings blocks and style files, laid out byte for
// byte as the Windows LOGFONTW (92 bytes, face name of 32 UTF-16 units). Fonts are created from it by
// gfx::CreateFontIndirect.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

#pragma pack(push, 4)
struct LogFontW {
    int32_t lfHeight;      // < 0: em height in pixels; > 0: cell height (ascent + descent)
    int32_t lfWidth;       // 0: the face's own width
    int32_t lfEscapement;  // tenths of a degree, counter-clockwise
    int32_t lfOrientation; // tenths of a degree
    int32_t lfWeight;      // 0 = default, 400 normal, 700 bold
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality; // 0 default .. 5 ClearType natural
    uint8_t lfPitchAndFamily;
    char16_t lfFaceName[32]; // NUL-terminated; a leading '@' asks for the vertical font
};
#pragma pack(pop)

static_assert(sizeof(LogFontW) == 92);
static_assert(offsetof(LogFontW, lfWeight) == 16);
static_assert(offsetof(LogFontW, lfItalic) == 20);
static_assert(offsetof(LogFontW, lfCharSet) == 23);
static_assert(offsetof(LogFontW, lfQuality) == 26);
static_assert(offsetof(LogFontW, lfPitchAndFamily) == 27);
static_assert(offsetof(LogFontW, lfFaceName) == 28);

// Charset values the settings store in lfCharSet.
inline constexpr uint8_t kAnsiCharset = 0;
inline constexpr uint8_t kDefaultCharset = 1;
inline constexpr uint8_t kShiftJisCharset = 128;
inline constexpr uint8_t kHangulCharset = 129;
inline constexpr uint8_t kGb2312Charset = 134;
inline constexpr uint8_t kChineseBig5Charset = 136;

} // namespace platform
