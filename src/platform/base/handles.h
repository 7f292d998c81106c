// Window handles: 64-bit values, the owning process id in the high 32 bits and a per-process window
// serial in the low 32 bits; 0 is "none". Stored as is in shared records.
#pragma once

#include <cstdint>

namespace platform {

using WindowHandle = uint64_t;
inline constexpr WindowHandle kNoWindow = 0;

inline constexpr WindowHandle MakeWindowHandle(uint32_t pid, uint32_t serial) {
    return (static_cast<uint64_t>(pid) << 32) | serial;
}
inline constexpr uint32_t WindowProcessId(WindowHandle h) {
    return static_cast<uint32_t>(h >> 32);
}
inline constexpr uint32_t WindowSerial(WindowHandle h) {
    return static_cast<uint32_t>(h);
}

} // namespace platform
