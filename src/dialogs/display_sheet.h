// The property sheet "表示設定" of a viewer window: marks, rulers and switches (page 1053), the
// line-breaking rules (1054), the ruler and page-number fonts (1055) and automatic tate-chu-yoko (1089),
// edited on a copy of the window's settings.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/handles.h"

namespace settings {
struct AppSettings;
struct WindowSettings;
} // namespace settings

namespace dialogs {

intptr_t DisplayOptionsPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t KinsokuPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t DisplayFontPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t AutoTateChuYokoPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam,
                                 intptr_t lParam);

// The faults of the hanging characters: 1 when one is not a line-start character, 2 when one is a
// line-end character (both may be set).
inline constexpr int kHangingMissing = 1, kHangingClash = 2;
int HangingCharacterFaults(std::u16string_view lineStart, std::u16string_view hanging,
                           std::u16string_view lineEnd);

// What a confirmed sheet changed: 0 nothing, 1 only what is repainted (marks, frames, wheel, title
// page number), 2 anything that asks for a new layout.
int DisplaySheetResult(const settings::WindowSettings& before, const settings::WindowSettings& after);

// Runs the sheet; after OK takes the copy back unless nothing changed. 0, 1 or 2 as above; 0 on Cancel.
int ShowDisplaySettingsSheet(settings::AppSettings& app, platform::WindowHandle owner);

} // namespace dialogs
