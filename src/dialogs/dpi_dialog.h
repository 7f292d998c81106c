// Dialog 1060 "DPI設定": the resolution at which pages are laid out on screen, a device preset or
// explicit values, edited on a copy of the window's settings.
#pragma once

#include <cstdint>

#include "platform/base/handles.h"

namespace settings {
struct AppSettings;
}

namespace dialogs {

intptr_t DpiDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Runs the dialog on a copy of the window's settings and takes the copy back on OK. 1 when the
// resolution changed (another preset, or other values of the explicit preset), else 0.
int ShowDpiDialog(settings::AppSettings& app, platform::WindowHandle owner);

} // namespace dialogs
