/*
 * Counts each beep, logs its type to stderr and hands the sound to the current backend, whose Beep
 * may do nothing.
 */
#include "platform/ui/beep.h"

#include <atomic>
#include <cstdio>

#include "platform/ui/backend.h"

namespace platform::ui {

namespace {
std::atomic<int> g_beeps{0};
}

bool MessageBeep(uint32_t type) {
    ++g_beeps;
    std::fprintf(stderr, "[beep] %u\n", type);
    detail::CurrentBackend().Beep();
    return true;
}

int BeepCount() {
    return g_beeps.load();
}

} // namespace platform::ui
