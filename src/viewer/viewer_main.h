// The viewer process: registers the window class, reads the key bindings, creates the main window,
// shows it and runs the message loop until the window is destroyed.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/ui_types.h"
#include "viewer/main_window.h"

namespace viewer {

// The INI path from a raw command line: the quoted program path, or up to the first blank, with "ini"
// for its extension.
std::u16string IniPathFromCommandLine(std::u16string_view commandLine);

// Start-up up to the shown main window (0 when none was made); the loop then runs until it is destroyed
// and returns the quit code.
platform::WindowHandle StartViewerWindow(ModelessSlots& slots);
int RunViewerMessageLoop(platform::WindowHandle window, const ModelessSlots& slots);
// Returns the process exit code: the quit code, or -1 when no main window could be made.
int ViewerWinMain();

} // namespace viewer
