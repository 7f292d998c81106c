// The search program's process: registers the window class, reads the key bindings, creates the main
// window at the place the grep INI file keeps, shows it and runs the message loop with the modeless
// dialogs and the accelerators.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/base/geometry.h"
#include "platform/ui/ui_types.h"

namespace grep {

bool IsZeroRect(const platform::Rect& r);
// The main window, created and shown (0 when none was made: a second start hands over and ends here).
platform::WindowHandle StartGrepWindow(std::array<platform::WindowHandle, 5>& slots);
int RunGrepMessageLoop(platform::WindowHandle window, const std::array<platform::WindowHandle, 5>& slots);
// The exit code: the quit code, or -1 when the class or the window could not be made.
int GrepWinMain();

} // namespace grep
