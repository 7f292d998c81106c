// The property sheet "青空文庫設定": which annotations are shown (page 1069), ruby, emphasis dots and side
// lines (1070), the gothic, iteration-mark, small-character and dash fonts (1071) and the running head
// (1072), edited on a copy of the window's settings.
#pragma once

#include <cstdint>

#include "platform/base/handles.h"

namespace settings {
struct AppSettings;
struct WindowSettings;
} // namespace settings

namespace dialogs {

intptr_t AozoraOptionsPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t RubyDotLinePageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t OtherFontsPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t HashiraPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// What a confirmed sheet changed, the sum of: 1 redraw (ruby, dots, lines, running head, notes on the
// source, titles), 2 lay out again, 4 the dot, ruby, iteration-mark or dash fonts, 8 the title, 16 the
// gothic font, 32 the running-head font, 64 the small-character rate (always with 2). 0: nothing.
int AozoraSheetResult(const settings::WindowSettings& before, const settings::WindowSettings& after);

// Runs the sheet; after OK takes the copy back unless nothing changed. The result above; 0 on Cancel.
int ShowAozoraSettingsSheet(settings::AppSettings& app, platform::WindowHandle owner);

} // namespace dialogs
