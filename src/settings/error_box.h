// The one warning box through which every subsystem reports a failure: the message, a place number
// naming the failing step and the system's last error code (or a library result code).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/handles.h"

namespace settings {

// "%s Place=%d LastCode=%d", at most 499 units, shown with the warning icon and the program's name.
void ShowErrorBox(platform::WindowHandle owner, std::u16string_view text, int place, int64_t code);
std::u16string FormatErrorBoxText(std::u16string_view text, int place, int64_t code);

// The version box ("バージョン情報", OK): the program's name and version, then, when given, an empty line
// and a line about the program.
void ShowVersionBox(platform::WindowHandle owner, std::u16string_view program,
                    std::u16string_view about = {});

// The title of the program's boxes ("RektaViewer" unless the running program sets its own).
std::u16string ProgramName();
void SetProgramName(std::u16string_view name);

} // namespace settings
