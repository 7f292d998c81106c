// The working record of a settings dialog or property sheet: the opener copies the window's settings
// into it, the dialog edits the copy, and only the opener copies it back after OK.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/base/handles.h"
#include "platform/ui/ui_types.h"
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

// The INI path kept in the block (cut to its capacity, always terminated).
std::u16string_view IniPathOf(const SettingsDialogBlock& block);
void SetIniPath(SettingsDialogBlock& block, std::u16string_view path);

// The block a settings dialog was opened on (kept by OpenSettingsDialog), or null.
SettingsDialogBlock* BlockOf(platform::WindowHandle dialog);

// Runs the dialog modally on the block and clears the current dialog window afterwards, as every opener
// does. The procedure finds the block with BlockOf.
intptr_t RunSettingsDialog(uint32_t templateId, platform::WindowHandle owner, platform::ui::DialogProc proc,
                           SettingsDialogBlock& block);

// One click of an up-down of the dialog: its identifier and whether it was the up arrow.
using SpinHandler = void (*)(platform::WindowHandle dialog, SettingsDialogBlock& block, int32_t spin,
                             bool up);

// The messages every settings dialog answers alike: WM_INITDIALOG keeps the block (then returns false so
// that the dialog fills its controls), UDN_DELTAPOS goes to onSpin and keeps the up-down's position (the
// dialog steps the value itself), WM_CLOSE and Cancel end the dialog as cancelled. True when handled, with
// the procedure's answer in result.
bool HandleSettingsDialogMessage(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                 intptr_t lParam, SpinHandler onSpin, intptr_t& result);

// Property pages: WM_INITDIALOG carries the sheet's page record, whose parameter is the block; the page
// keeps it for BlockOf. PageAnswer sets the notification's answer (1 keeps the page, or for PSN_APPLY
// keeps the sheet open) and returns 1.
SettingsDialogBlock* KeepPageBlock(platform::WindowHandle page, intptr_t lParam);
intptr_t PageAnswer(platform::WindowHandle page, intptr_t answer);
// A check box's state as a settings byte, and back.
uint8_t CheckState(platform::WindowHandle dialog, int32_t id);
void SetCheckState(platform::WindowHandle dialog, int32_t id, bool ticked);

// Field comparisons of the openers: numbers by value, texts as UTF-16 up to their terminator.
template <class T> bool FieldDiffers(const T& a, const T& b) {
    return !(a == b);
}
template <size_t N> bool FieldDiffers(const char16_t (&a)[N], const char16_t (&b)[N]) {
    return std::u16string_view(a, N).substr(0, std::u16string_view(a, N).find(u'\0')) !=
           std::u16string_view(b, N).substr(0, std::u16string_view(b, N).find(u'\0'));
}
template <class... Fields>
bool AnyChanged(const settings::WindowSettings& a, const settings::WindowSettings& b, Fields... fields) {
    return (FieldDiffers(a.*fields, b.*fields) || ...);
}

} // namespace dialogs
