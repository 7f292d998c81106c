// Dialog 1088 "URLから開く": the address field and the open and cancel buttons.
#pragma once

#include <cstdint>

#include "platform/ui/resource.h"

namespace resources {

inline constexpr uint32_t kUrlDialog = 1088;
inline constexpr int32_t kUrlEdit = 40434;

platform::ui::DialogTemplate UrlDialogTemplate();

} // namespace resources
