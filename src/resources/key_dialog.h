// Dialog 1081 "キー割り当て": the command list, the keys of the chosen command, the captured key and the
// buttons that capture mouse buttons, with their control ids.
#pragma once

#include <cstdint>

#include "platform/ui/resource.h"

namespace resources {

inline constexpr uint32_t kKeyBindingDialog = 1081;
inline constexpr int32_t kKeyCommandList = 40378, kKeyAssignedList = 40379, kKeyCaptureEdit = 40380,
                         kKeyRegister = 40381, kKeyRemove = 40382, kKeyMouseLeft = 40401,
                         kKeyMouseMiddle = 40402, kKeyMouseRight = 40403, kKeyTiltLeft = 40553,
                         kKeyTiltRight = 40554;

// The viewer's form has the tilt buttons; the search program's has only the three mouse buttons.
platform::ui::DialogTemplate KeyBindingDialogTemplate(bool tiltButtons);

} // namespace resources
