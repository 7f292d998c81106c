// Dialog 1068 "スタイル登録": registers the window's current settings as a named style file in the folder
// "Style" beside the INI file, overwrites, renames and deletes styles. It never changes the window's
// settings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/handles.h"

namespace settings {
struct AppSettings;
struct StyleSettings;
} // namespace settings

namespace dialogs {

// A style's name from its file name: the text before the last "." (the whole name when it has none or
// when its only "." is the first character).
std::u16string StyleNameOfFile(std::u16string_view fileName);
// True when the name holds a character a file name may not: " * / : < > ? \ |.
bool HasForbiddenStyleCharacter(std::u16string_view name);
// The style folder of an INI path: its folder followed by "Style".
std::u16string StyleFolderOf(std::u16string_view iniPath);
// The texts of columns 1 to 5 of a style's row: paper, layout, face, size, Aozora display.
std::array<std::u16string, 5> StyleRowTexts(const settings::StyleSettings& style);

intptr_t StyleDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Runs the dialog on a copy of the window's settings with the horizontal scale ratio; always true (the
// style files are its work, the copy is never taken back).
bool ShowStyleDialog(settings::AppSettings& app, platform::WindowHandle owner, double scaleX, double scaleY);

} // namespace dialogs
