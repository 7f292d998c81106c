// Dialog 1068 "スタイル登録": a name to register the current settings under, and the list of styles with
// the buttons that overwrite and delete the ticked ones.
#pragma once

#include <cstdint>

#include "platform/ui/resource.h"

namespace resources {

inline constexpr uint32_t kStyleDialog = 1068;
inline constexpr int32_t kStyleNameEdit = 40258, kStyleRegister = 40268, kStyleList = 40259,
                         kStyleUpdate = 40263, kStyleDelete = 40262;

platform::ui::DialogTemplate StyleDialogTemplate();

} // namespace resources
