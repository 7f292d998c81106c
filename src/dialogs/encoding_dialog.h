// Dialog 1056 "文字コード設定": one fixed text encoding, or automatic detection with its encodings,
// shares and sample size, edited on a copy of the window's settings.
#pragma once

#include <cstdint>

#include "platform/base/handles.h"

namespace settings {
struct AppSettings;
}

namespace dialogs {

intptr_t EncodingDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Runs the dialog on a copy of the window's settings. On OK the INI file is created when missing (when
// it cannot be, the error box says so and nothing is taken back), the copy is taken back and the section
// "Encode" written. False on Cancel.
bool ShowEncodingDialog(settings::AppSettings& app, platform::WindowHandle owner);

} // namespace dialogs
