/*
 * Serves a millisecond count either from the steady clock or from a settable fake value, chosen by
 * one atomic flag.
 */
#include "platform/base/tick_count.h"

#include <atomic>
#include <chrono>

namespace platform {

namespace {
std::atomic<bool> g_fake{false};
std::atomic<uint32_t> g_fakeTicks{0};
} // namespace

uint32_t GetTickCount() {
    if (g_fake.load(std::memory_order_acquire)) return g_fakeTicks.load(std::memory_order_relaxed);
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SetFakeTickCount(std::optional<uint32_t> ticks) {
    // The value is stored before the flag's release store, so a thread that sees the fake clock
    // switched on also sees this value or a later one.
    if (ticks) g_fakeTicks.store(*ticks, std::memory_order_relaxed);
    g_fake.store(ticks.has_value(), std::memory_order_release);
}

void AdvanceFakeTickCount(uint32_t milliseconds) {
    g_fakeTicks.fetch_add(milliseconds, std::memory_order_relaxed);
}

bool FakeTickCountActive() {
    return g_fake.load(std::memory_order_acquire);
}

} // namespace platform
