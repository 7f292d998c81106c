// Milliseconds since an arbitrary start, as an unsigned 32-bit count that wraps after about 49.7 days.
// Code that measures intervals subtracts two counts in unsigned arithmetic, so the wrap does no harm.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

uint32_t GetTickCount();

// Tests stand the clock still at a value they choose (and move it themselves); nullopt returns to the
// real clock. Timers of the message loop read the same clock.
void SetFakeTickCount(std::optional<uint32_t> ticks);
void AdvanceFakeTickCount(uint32_t milliseconds);
// Whether the fake clock stands in for the real one (the message loop's timers then follow it).
bool FakeTickCountActive();

} // namespace platform
