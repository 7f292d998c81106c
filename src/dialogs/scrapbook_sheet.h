// The scrapbook window's property sheet "表示設定": marks and rulers (page 1063), the source file name
// shown as the running head (1064), the page numbers (1065) and the ruler and page-number fonts (1066).
// The running-head page's offset fields and checks serve the Aozora Bunko sheet too.
#pragma once

#include <cstdint>

#include "platform/base/handles.h"

namespace settings {
struct AppSettings;
struct WindowSettings;
} // namespace settings

namespace dialogs {

intptr_t ScrapOptionsPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t ScrapSourceNamePageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam,
                                 intptr_t lParam);
intptr_t ScrapPageNumberPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam,
                                 intptr_t lParam);
intptr_t ScrapFontPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// What a confirmed sheet changed: 0 nothing; 1 only what is repainted (marks, wheel, title page number,
// the running head's switch and offsets); otherwise the sum of 2 (a ruler switched), 4 (ruler font),
// 8 (page numbers shown), 16 (their position), 32 (page-number font), 64 (running-head font), 128 (the
// page count shown).
int ScrapbookSheetResult(const settings::WindowSettings& before, const settings::WindowSettings& after);

// Runs the sheet; after OK takes the copy back unless nothing changed. The result above; 0 on Cancel.
int ShowScrapbookDisplaySheet(settings::AppSettings& app, platform::WindowHandle owner);

} // namespace dialogs
