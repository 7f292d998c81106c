// Dialog 1060 "DPI設定": the resolution preset and the two explicit resolutions with their spins.
#pragma once

#include <cstdint>

#include "platform/ui/resource.h"

namespace resources {

inline constexpr uint32_t kDpiDialog = 1060;
inline constexpr int32_t kDpiPresetList = 40036;
inline constexpr int32_t kDpiXEdit = 40038, kDpiXSpin = 40053;
inline constexpr int32_t kDpiYEdit = 40048, kDpiYSpin = 40056;

platform::ui::DialogTemplate DpiDialogTemplate();

} // namespace resources
