// Dialog 1080 "色設定": the 18 display colours of a window, each chosen with the colour chooser (or typed
// in dialog 1100 "カラーコード変更"), with the chooser's 16 custom colours kept as the window's palette.
// The search and catalogue programs run the same dialog; check box 40574 is theirs to leave out.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/handles.h"

namespace settings {
struct AppSettings;
}

namespace dialogs {

// What dialog 1100 edits: the item's label, its colour before and the one typed (COLORREF values), and
// the right edge of dialog 1080 on the screen, by which it places itself.
struct ColorCodeRequest {
    std::u16string label;
    uint32_t before = 0;
    uint32_t after = 0;
    int32_t ownerRight = 0;
};

// n design units in pixels at a device-to-96-dpi ratio (n units are n pixels at 144 dpi).
int32_t DesignUnits(double ratio, int32_t n);

// A colour code as dialog 1100 takes it: exactly six hexadecimal digits RRGGBB, into a COLORREF.
bool ParseColorCode(std::u16string_view text, uint32_t& colorRef);
// A COLORREF as six upper-case hexadecimal digits RRGGBB.
std::u16string FormatColorCode(uint32_t colorRef);

intptr_t ColorSettingsDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                 intptr_t lParam);
intptr_t ColorCodeDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Runs dialog 1080 on a copy of the window's settings with the two device-to-96-dpi ratios; true after OK,
// when the copy (colours and palette) is taken back. Whatever the answer, a switched colour-code choice
// is kept in the shared settings and written to [OtherSetting] `ColorPicker`.
bool ShowColorSettingsDialog(settings::AppSettings& app, platform::WindowHandle owner, double scaleX,
                             double scaleY);

} // namespace dialogs
