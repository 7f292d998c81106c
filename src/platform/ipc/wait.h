// Wait results and the endless time-out shared by the ipc waits.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr uint32_t kInfinite = 0xFFFFFFFF;

enum class WaitResult : uint32_t {
    kSignaled = 0,       // acquired, or the awaited thing happened
    kAbandoned = 0x80,   // acquired; the previous holder died while holding it
    kTimeout = 0x102,    // nothing within the time-out
    kFailed = 0xFFFFFFFF // last error set
};

} // namespace platform
