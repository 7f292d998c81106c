// The main window's state kept in step with AppSettings: the busy state of a long operation, the DPI of
// the layout presets, and full-screen mode.
#pragma once

#include <cstdint>

#include "platform/base/handles.h"
#include "platform/ui/ui_types.h"
#include "settings/app_settings.h"

namespace settings {

// Menu command that toggles full-screen mode (checked while it is on).
inline constexpr uint32_t kFullScreenCommand = 40413;

enum class FullScreenMode : int { Command = 0, Startup = 1, SettingsReplaced = 2 };

// The window can be neither resized nor maximised while busy (unless it is full screen).
void EnterBusyState(AppSettings& app, platform::WindowHandle window);
// Ends the busy state; a close requested meanwhile is performed now with close code 9.
void LeaveBusyState(AppSettings& app, platform::WindowHandle window);

// DPI of a preset: 0 the screen's (screenDpiX/Y), 1-2 and 4 the tablets', 3 the user's DpiX/DpiY.
// A preset outside 0-4 leaves the pair as it is.
void GetPresetDpi(const AppSettings& app, double screenDpiX, double screenDpiY, double dpi[2]);

// Switches full-screen mode on or off; false when the mode says there is nothing to do.
bool ToggleFullScreen(AppSettings& app, platform::WindowHandle window, platform::ui::MenuHandle menuBar,
                      platform::ui::MenuHandle menuA, platform::ui::MenuHandle menuB, FullScreenMode mode);

} // namespace settings
