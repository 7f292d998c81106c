// Named mutexes shared between the processes of one user. Each name is a small file in the runtime
// folder holding a robust, recursive, process-shared pthread mutex; the file's creation and the mutex's
// initialisation are guarded by flock. Ownership is per thread and recursive (every Wait that succeeds
// needs its Release). When the holder dies, the next waiter gets the mutex with kAbandoned: it owns it
// and must treat what the mutex guards as possibly half-written.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/ipc/wait.h"

namespace platform {

class NamedMutex {
public:
    // Creates the mutex or opens the existing one of that name; null with the last error set on failure.
    static std::unique_ptr<NamedMutex> Open(std::u16string_view name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Waits up to timeoutMs milliseconds (kInfinite: no limit).
    WaitResult Wait(uint32_t timeoutMs = kInfinite);
    // Releases one level of ownership; false (kErrorNotOwner) when this thread does not hold it.
    bool Release();

private:
    struct Shared;
    NamedMutex(Shared* shared) : shared_(shared) {}
    Shared* shared_;
};

// Holds a mutex from a successful Wait to the end of the scope.
class MutexLock {
public:
    explicit MutexLock(NamedMutex& mutex, uint32_t timeoutMs = kInfinite)
        : mutex_(mutex), result_(mutex.Wait(timeoutMs)) {}
    ~MutexLock() {
        if (Acquired()) mutex_.Release();
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    bool Acquired() const { return result_ == WaitResult::kSignaled || result_ == WaitResult::kAbandoned; }
    WaitResult Result() const { return result_; }

private:
    NamedMutex& mutex_;
    WaitResult result_;
};

} // namespace platform
