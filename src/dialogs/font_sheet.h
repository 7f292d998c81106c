// The property sheet "フォント": the document font's face, size, direction, kerning, spacing and quality
// (page 1075) and the DirectWrite rendering parameters (page 1094). It edits a record filled from the
// current font set; only OK writes the values back into the set and the caller's copies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/handles.h"
#include "platform/gfx/gdi.h"

namespace settings {
struct ScaleContext;
}
namespace fonts {
struct FontSet;
}

namespace dialogs {

struct FontSheetData {
    int16_t vertical = 0; // 1 when the face begins with "@"
    platform::LogFontW font{};
    double size = 0;
    int16_t sizeInvalid = 0;
    uint8_t bold = 0;
    uint8_t kerning = 0;
    int16_t kerningScope = 0;
    int32_t spacing = 0;
    int16_t spacingInvalid = 0;
    int16_t antiAliasing = 0;
    char16_t charset[32] = {}; // the script the face list shows ("全て": all)
    platform::WindowHandle owner = 0;
    platform::WindowHandle faceList = 0;
    double dpiY = 96;
    uint8_t sizeFixed = 0; // AutoAdjustment: size and spacing follow the page
    uint8_t dwrite = 0, colorFont = 0, ligature = 0;
    int16_t renderingMode = 0;
    float gamma = 0, enhancedContrast = 0, clearTypeLevel = 0;
    int16_t pixelGeometry = 0;
    int16_t gammaInvalid = 0, contrastInvalid = 0, clearTypeInvalid = 0;
    std::vector<std::u16string> charsets; // the scripts met by the enumeration, at most 30
};

// The caller's settings the sheet reads and, on OK, writes.
struct FontSheetValues {
    int16_t vertical = 0;
    uint8_t dwrite = 0, colorFont = 0, ligature = 0;
    int16_t renderingMode = 0;
    float gamma = 0, enhancedContrast = 0, clearTypeLevel = 0;
    int16_t pixelGeometry = 0;
};

intptr_t FontPageDialogProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t DirectWriteDetailDialogProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam,
                                     intptr_t lParam);
// Enumeration callbacks with the record as value: the scripts once each (at most 30); the faces of the
// direction and script into the face list, each once. Both skip "$" faces and always go on.
int FontEnumAddCharset(const platform::gfx::EnumLogFontExW* font, const platform::gfx::TextMetricW* metrics,
                       uint32_t fontType, intptr_t lParam);
int FontEnumAddFace(const platform::gfx::EnumLogFontExW* font, const platform::gfx::TextMetricW* metrics,
                    uint32_t fontType, intptr_t lParam);

// The size as the size edit reads it (at most 5 units): "7.5", "10.5", "13.5" and "16.5" as these, any
// other text only as a whole decimal number; false when it is not one.
bool ReadFontSizeText(std::u16string_view text, double& size);
// The size edit's text: the four fractional sizes as they are, otherwise 6 decimals with a fitted size
// and none without.
std::u16string FontSizeText(double size, bool sizeFixed);
// The sample text of a script.
std::u16string_view FontSampleText(std::u16string_view charset);
// The LOGFONTW height of a point size at the vertical resolution: −size × dpiY ÷ 72, half away from zero.
int32_t FontHeightOfPoints(double size, double dpiY);

// Runs the sheet. After OK: fontChanged when the direction, face, script, size, bold, kerning, scope,
// spacing, quality, DirectWrite, colour emoji or ligatures differ from the set's; renderingChanged when a
// rendering parameter or DirectWrite differs from the caller's (then all six are stored there); the set
// takes the accepted values. True after OK.
bool ShowFontPropertySheet(fonts::FontSet& set, platform::WindowHandle owner, const settings::ScaleContext& sc,
                           uint8_t autoAdjustment, FontSheetValues& values, uint8_t& fontChanged,
                           uint8_t& renderingChanged);

} // namespace dialogs
