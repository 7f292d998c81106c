// The simple beep that refusals and searches without a further hit give.
#pragma once

#include <cstdint>

namespace platform::ui {

inline constexpr uint32_t kSimpleBeep = 0xFFFFFFFF; // MessageBeep(-1)

// Sounds the beep of the type (the display's bell in the GTK backend) and counts it.
bool MessageBeep(uint32_t type);
// For tests: the beeps sounded so far in this process.
int BeepCount();

} // namespace platform::ui
