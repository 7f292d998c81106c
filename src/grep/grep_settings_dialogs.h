// The search program's two settings dialogs: 1101 "設定" (the list font, the repaint interval, the
// detection sample size, colour-emoji ligatures, multi-threading) and 1080 "色設定" (the six list colours
// and the 16 custom colours of the colour chooser). Both work on a copy of the own settings and change
// the real ones only on OK.
#pragma once

#include <cstdint>

#include "grep/grep_settings.h"
#include "platform/ui/resource.h"

namespace grep {

inline constexpr uint32_t kGrepSettingsDialog = 1101, kGrepColorDialog = 1080;
inline constexpr int32_t kSetFace = 40567, kSetSize = 40294, kSetBold = 40342, kSetSecond = 40568,
                         kSetCheckSize = 40569, kSetLigature = 40570, kSetMultiThread = 40571;
inline constexpr int32_t kColorList = 40374, kColorUndo = 40376;

platform::ui::DialogTemplate GrepSettingsDialogTemplate();
platform::ui::DialogTemplate GrepColorDialogTemplate();

// 0 cancelled or nothing changed; 1 only the interval or the check size changed (stored); 2 anything
// else changed (the whole block stored).
int ShowGrepSettingsDialog(GrepSettings& settings, platform::WindowHandle owner);
intptr_t GrepSettingsDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// True on OK, with the colours and the palette stored.
bool ShowGrepColorDialog(GrepSettings& settings, platform::WindowHandle owner);
intptr_t GrepColorDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);

} // namespace grep
