// What tests use to drive the headless backend: popup-menu answers and the backend in use. Modal
// dialogs are driven with SetModalDriver (dialog.h), common dialogs with QueueCommonDialogAnswer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/ui_types.h"

namespace platform::ui {

// The command the next popup menus return (0 = dismissed); menus shown are recorded.
void SetPopupMenuAnswer(uint32_t command);
std::vector<MenuHandle> PopupMenusShown();
// "headless" or "gtk".
const char* BackendName();
bool IsHeadless();
// Work to start as soon as the display is open, before the toolkit builds its first widget: opening the
// display may fork a helper, so a thread must not start earlier. Set before the backend is first asked for.
void SetDisplayOpenedWork(void (*work)());

} // namespace platform::ui
