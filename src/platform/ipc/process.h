// Starting programs with argument arrays (posix_spawn, never a shell) and waiting for them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ipc/ipc_files.h"
#include "platform/ipc/wait.h"

namespace platform {

// Descriptors the child gets as its standard input, output and error (-1: the parent's own), and the
// folder it starts in (empty: the parent's current folder).
struct ProcessStdio {
    int input = -1;
    int output = -1;
    int error = -1;
    std::u16string folder;
};

class Process {
public:
    Process() = default;
    Process(Process&& other) noexcept
        : pid_(std::exchange(other.pid_, 0)), pidfd_(std::move(other.pidfd_)), collected_(other.collected_) {}
    Process& operator=(Process&& other) noexcept {
        pid_ = std::exchange(other.pid_, 0);
        pidfd_ = std::move(other.pidfd_);
        collected_ = other.collected_;
        return *this;
    }
    // Leaves the child running; a child that is never waited for stays a zombie until this process ends.
    ~Process() = default;

    uint32_t Id() const { return pid_; }
    // Waits up to timeoutMs for the child to end and collects it; kSignaled with the wait status.
    WaitResult Wait(uint32_t timeoutMs, int* status = nullptr);
    // Sends a signal (SIGKILL by default); false when the child has been collected already.
    bool Kill(int signal = 9);

private:
    friend std::optional<Process> StartProcess(const std::vector<std::u16string>&, const ProcessStdio&);
    Process(uint32_t pid, ipc_detail::UniqueFd pidfd) : pid_(pid), pidfd_(std::move(pidfd)) {}
    uint32_t pid_ = 0;
    ipc_detail::UniqueFd pidfd_;
    bool collected_ = false;
};

// Starts argv[0] (a path, or a bare name looked up on PATH) with argv as its arguments and this process's environment.
// nullopt with the last error set when it cannot be started.
std::optional<Process> StartProcess(const std::vector<std::u16string>& argv, const ProcessStdio& stdio = {});

// Lets the child run on its own: it is collected when it ends (a thread waits for it), so no zombie stays;
// then `ended` (when given) is called on that thread.
void ReapWhenEnded(Process process, std::function<void()> ended = {});

} // namespace platform
