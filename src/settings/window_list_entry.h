// WindowListEntry: one registered viewer window as a program keeps it locally (rebuilt from the
// registry), the source of every Window menu.
#pragma once

#include <cstdint>

#include "platform/base/handles.h"

namespace settings {

inline constexpr int kMaxWindows = 50;

struct WindowListEntry {
    platform::WindowHandle window;
    int32_t sequence;
    uint8_t flag;
    int16_t slot;
    char16_t title[512];
    char16_t path[512];
};

} // namespace settings
