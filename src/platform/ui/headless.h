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

} // namespace platform::ui
