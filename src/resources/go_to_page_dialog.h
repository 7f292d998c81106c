// Dialog 1084 "指定ページへ移動": a page number with its up-down arrows, "移動" and "キャンセル".
#pragma once

#include <cstdint>

#include "platform/ui/resource.h"

namespace resources {

inline constexpr uint32_t kGoToPageDialog = 1084;
inline constexpr int32_t kGoToPageEdit = 40399, kGoToPageSpin = 40400;

platform::ui::DialogTemplate GoToPageDialogTemplate();

} // namespace resources
