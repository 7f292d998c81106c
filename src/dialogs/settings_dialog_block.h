// The working record of a settings dialog or property sheet: the opener copies the window's settings
// into it, the dialog edits the copy, and only the opener copies it back after OK.
#pragma once

#include <array>
#include <cstdint>

#include "platform/base/handles.h"
#include "settings/window_settings.h"

namespace dialogs {

struct SettingsDialogBlock {
    settings::WindowSettings settings{};
    std::array<char16_t, 512> iniPath{};
    // 1 while an edit's text is not a number: ruby size rate, ruby offset, emphasis-dot size rate,
    // emphasis-dot offset, side-line offset, small-character size rate, running-head offsets x and y.
    std::array<int16_t, 8> invalidNumber{};
    int16_t dpiXBad = 0, dpiYBad = 0;
    int16_t utf7RateBad = 0, jisRateBad = 0, eucRateBad = 0, uhcRateBad = 0, cp1252RateBad = 0;
    int16_t checkSizeBad = 0;
    int32_t percentStep = 0;    // tenths of a percent
    int32_t centimetreStep = 0; // thousandths of a centimetre
    int32_t dpiStep = 0;        // DPI values scaled by 100000
    int32_t rateStep = 0;       // shares scaled by 1000
    platform::WindowHandle listView = 0;
    platform::WindowHandle labelEdit = 0;
    double scaleX = 1, scaleY = 1;
    platform::WindowHandle ownerWindow = 0;
    platform::WindowHandle fontCombo = 0;
    uint8_t colorPicker = 0;
};

} // namespace dialogs
