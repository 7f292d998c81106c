// Dialog 1080 "色設定" (the 18 display colours in an owner-drawn list) and dialog 1100 "カラーコード変更"
// (one colour typed as six hexadecimal digits).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/resource.h"

namespace resources {

inline constexpr uint32_t kColorDialog = 1080;
inline constexpr int32_t kColorList = 40374, kColorPickerCheck = 40574, kColorRevert = 40376;

inline constexpr uint32_t kColorCodeDialog = 1100;
inline constexpr int32_t kColorCodeLabel = 40573, kColorCodeBefore = 40571, kColorCodeAfter = 40572;

std::vector<platform::ui::DialogTemplate> ColorDialogTemplates();

} // namespace resources
