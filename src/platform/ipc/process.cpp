/*
 * Starts child programs with posix_spawn and follows them by pid and pidfd. StartProcess builds
 * the arguments and descriptor set-up and returns a Process; Wait polls the pidfd, then collects
 * the child with waitpid, after which the pid is not used again. ReapWhenEnded moves the whole
 * wait to a detached thread.
 */
#include "platform/ipc/process.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"

extern char** environ;

namespace platform {

std::optional<Process> StartProcess(const std::vector<std::u16string>& argv, const ProcessStdio& stdio) {
    if (argv.empty()) {
        SetLastError(kErrorInvalidParameter);
        return std::nullopt;
    }
    std::vector<std::string> args;
    for (const auto& a : argv)
        args.push_back(NativePath(a)); // a name's bytes reach the child as they are
    // The pointers are taken once args is complete, because a growing vector may move its strings.
    // The array has to end with a null pointer.
    std::vector<char*> raw;
    for (auto& a : args)
        raw.push_back(a.data());
    raw.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int fds[3] = {stdio.input, stdio.output, stdio.error};
    for (int target = 0; target < 3; ++target) {
        if (fds[target] >= 0) posix_spawn_file_actions_adddup2(&actions, fds[target], target);
    }
    const std::string folder = NativePath(stdio.folder);
    // Runs in the child before the program is loaded, so a relative path in argv[0] is resolved
    // from the new folder.
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    // A bare program name is looked up on the PATH, as a name without a folder is on the other platform;
    // a path is taken as it stands.
    const bool bare = args[0].find('/') == std::string::npos;
    int rc = bare ? posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ)
                  : posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        SetLastErrorFromErrno(rc);
        return std::nullopt;
    }
    // An ended child keeps its pid until it is collected, so the descriptor refers to this child
    // and not to a later process.
    ipc_detail::UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    return Process(static_cast<uint32_t>(pid), std::move(pidfd));
}

WaitResult Process::Wait(uint32_t timeoutMs, int* status) {
    if (pid_ == 0 || collected_) {
        SetLastError(kErrorInvalidHandle);
        return WaitResult::kFailed;
    }
    if (pidfd_.IsValid()) {
        // A pidfd turns readable when the process ends, which allows a time limit that waitpid
        // does not offer.
        pollfd p{pidfd_.Get(), POLLIN, 0};
        int rc;
        do {
            rc = ::poll(&p, 1, timeoutMs == kInfinite ? -1 : static_cast<int>(timeoutMs));
        } while (rc < 0 && errno == EINTR);
        if (rc == 0) return WaitResult::kTimeout;
    }
    int st = 0;
    pid_t done;
    do {
        done = ::waitpid(static_cast<pid_t>(pid_), &st, 0);
    } while (done < 0 && errno == EINTR);
    if (done != static_cast<pid_t>(pid_)) {
        SetLastErrorFromErrno();
        return WaitResult::kFailed;
    }
    // From here the system may give the pid to another process, so Wait and Kill refuse it.
    collected_ = true;
    if (status) *status = st;
    return WaitResult::kSignaled;
}

void ReapWhenEnded(Process process, std::function<void()> ended) {
    if (process.Id() == 0) return;
    std::thread([p = std::move(process), ended = std::move(ended)]() mutable {
        p.Wait(kInfinite);
        if (ended) ended();
    }).detach();
}

bool Process::Kill(int signal) {
    if (pid_ == 0 || collected_) return false;
    // An ended but uncollected child still accepts signals, so true does not prove it was running.
    return ::kill(static_cast<pid_t>(pid_), signal) == 0;
}

} // namespace platform
