// Adding a font set to the page view's list: a new set after the list's current one, the style's faces
// and options copied in, built with GDI or DirectWrite by UsesDirectWrite, and made the list's current.
#pragma once

#include <cstdint>

#include "fonts/font_set.h"

namespace settings {
struct ScaleContext;
struct WindowSettings;
} // namespace settings

namespace fonts {

// The style's faces and options (face names are cut to 31 units and a terminator).
struct FontSetOptions {
    const char16_t* FaceNameSub = u"";
    int16_t AntiAliasing = 0;
    int16_t AntiAliasingSub = 0;
    const char16_t* FaceNameDotmark = u"";
    const char16_t* FaceNameOdorizi = u"";
    const char16_t* FaceNameDash = u"";
    int16_t AntiAliasingOdorizi = 0;
    int16_t AntiAliasingDash = 0;
    double Font2Rate = 50.0;
    double Font3Rate = 60.0;
    double Font4Rate = 82.0;
    double Font5Rate = 60.0;
    uint8_t FaceMainBold = 0;
    uint8_t FaceSubBold = 0;
    uint8_t FaceDotmarkBold = 0;
    uint8_t FaceOdoriziBold = 0;
    uint8_t FaceDashBold = 0;
    dw::IDWriteFactory* factory = nullptr; // borrowed
    double FontSizeMain = 10.5;
    int16_t writingMode = kHorizontalWritingMode; // 64 vertical, 42 horizontal
    uint8_t DWriteFlag = 0;
    uint8_t ColorFont = 0;
    uint8_t Ligature = 0;
    float pixelsPerDip = 1.0f;
};

// The options of a window's settings (faces, rates, switches); factory and pixels per DIP stay to set.
FontSetOptions FontSetOptionsOf(const settings::WindowSettings& ws);
// The LOGFONT the main window starts a set from: height -FontSizeMain x dpi / 72, weight 400, character
// set 1, face FaceNameMain.
platform::LogFontW MainLogFontOf(const settings::WindowSettings& ws, const settings::ScaleContext& sc);

// Returns 0 (the build's result is not looked at); the new set is the list's current.
int AddFontSet(FontSetList& list, platform::gfx::HDC dc, const platform::LogFontW& source,
               const FontSetOptions& options, const settings::ScaleContext& sc);

} // namespace fonts
