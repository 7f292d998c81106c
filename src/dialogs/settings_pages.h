// What the pages of the settings sheets share: pages of check boxes, face and size lists, numeric fields
// with their arrows and checks, and running the sheet on a block.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/base/handles.h"
#include "platform/ui/property_sheet.h"
#include "settings/window_settings.h"

namespace dialogs {

struct SettingsDialogBlock;

// Runs a property sheet without Apply and context help over the owner with the pages (template, procedure,
// caption), each given the block; clears the current dialog afterwards. True after OK.
struct SheetPage {
    uint32_t templateId;
    platform::ui::DialogProc proc;
    const char16_t* caption;
};
bool RunSettingsSheet(SettingsDialogBlock& block, platform::WindowHandle owner, std::u16string_view caption,
                      std::span<const SheetPage> pages);
// The same with any record the pages share (their creation parameter).
bool RunSettingsSheet(intptr_t record, platform::WindowHandle owner, std::u16string_view caption,
                      std::span<const SheetPage> pages);

// The code of a WM_NOTIFY (0 when none).
int NotifyCode(intptr_t lParam);

// A check box and its byte.
struct CheckBoxField {
    int32_t id;
    uint8_t settings::WindowSettings::*field;
};
// Ticks the boxes from their bytes.
void SetCheckBoxes(platform::WindowHandle page, const settings::WindowSettings& ws,
                   std::span<const CheckBoxField> boxes);
// A click on one of the boxes stores its state; false when the command is not one of theirs.
bool StoreCheckBox(platform::WindowHandle page, settings::WindowSettings& ws,
                   std::span<const CheckBoxField> boxes, int32_t id);
// A page that holds only check boxes (recordSheet: the sheet is the current dialog from its first page on).
intptr_t CheckBoxPage(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                      std::span<const CheckBoxField> boxes, bool recordSheet);

// A face list and its size list.
struct FaceSizeLists {
    int32_t face, size;
    char16_t (settings::WindowSettings::*faceField)[32];
    double settings::WindowSettings::*sizeField;
};
// A page of face and size lists, its faces of the window's script without "@" faces.
intptr_t FaceSizePage(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                      std::span<const FaceSizeLists> lists, std::span<const char16_t* const> sizes);
// Copies a text into a field, at most maxUnits units, the rest of the field cleared.
template <size_t N> void StoreFieldText(char16_t (&field)[N], std::u16string_view text, size_t maxUnits) {
    text = text.substr(0, std::min(maxUnits, N - 1));
    std::fill(std::begin(field), std::end(field), u'\0');
    text.copy(field, text.size());
}

// An edit of a number with its up-down: the value's field, its flag in the block's invalidNumber, its
// scale (10: tenths, 1000: thousandths), the arrows' bounds (scaled), the written digits and decimals,
// the accepted range and its message.
struct NumberField {
    int32_t edit, spin;
    double settings::WindowSettings::*field;
    int flag;
    int32_t scale, lowest, highest;
    int digits, decimals;
    double low, high;
    const char16_t* rangeMessage;
};
// Any command from the edit reads it (at most 8 units) with its flag; false when not one of the edits.
bool ReadNumberField(platform::WindowHandle page, SettingsDialogBlock& block,
                     std::span<const NumberField> fields, int32_t id);
// One arrow click with the step (scaled); a text that is not wholly a number only sets its flag.
void StepNumberField(platform::WindowHandle page, SettingsDialogBlock& block,
                     std::span<const NumberField> fields, int32_t spin, bool up, int32_t step);
// Writes the fields' values into their edits.
void WriteNumberFields(platform::WindowHandle page, const settings::WindowSettings& ws,
                       std::span<const NumberField> fields);
// Leaving the page: a flagged field gives "数値が正しく入力されていません。 " and the focus; otherwise
// the values are rounded to their scale and the first one out of range gives its message and the focus.
// Answers 1 (refused) or 0 on the page.
intptr_t CheckNumberFields(platform::WindowHandle page, SettingsDialogBlock& block,
                           std::span<const NumberField> fields);

// The selected entry of a list (-1 when none).
int SelectedIndex(platform::WindowHandle page, int32_t id);

// Runs the sheet on the block, which holds a copy of the window's settings; after OK the copy is taken
// back unless the result of the comparison is 0. The result, 0 after Cancel.
int RunSheetOnWindowSettings(settings::WindowSettings& live, SettingsDialogBlock& block,
                             platform::WindowHandle owner, std::u16string_view caption,
                             std::span<const SheetPage> pages,
                             int (*result)(const settings::WindowSettings& before,
                                           const settings::WindowSettings& after));

// Enables or disables a group of controls.
void EnableGroup(platform::WindowHandle page, std::span<const int32_t> ids, bool on);

} // namespace dialogs
