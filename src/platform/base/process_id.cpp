#include "platform/base/process_id.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace platform {

namespace {
std::atomic<uint32_t> g_pid{0};

void ForgetInChild() {
    g_pid.store(0, std::memory_order_relaxed);
}
} // namespace

uint32_t CurrentProcessId() {
    uint32_t pid = g_pid.load(std::memory_order_relaxed);
    if (pid != 0) return pid;
    static const bool registered = [] { return ::pthread_atfork(nullptr, nullptr, ForgetInChild) == 0; }();
    pid = static_cast<uint32_t>(::getpid());
    // Without the fork handler a child could keep its parent's id, so then ask every time.
    if (registered) g_pid.store(pid, std::memory_order_relaxed);
    return pid;
}

} // namespace platform
