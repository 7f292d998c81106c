#include "platform/ipc/window_handles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include "platform/base/last_error.h"
#include "platform/base/process_id.h"
#include "platform/base/strings.h"
#include "platform/fs/runtime_folder.h"
#include "platform/ipc/ipc_files.h"

namespace platform {

namespace {

using ipc_detail::LockFile;
using ipc_detail::OpenCloexec;
using ipc_detail::UniqueFd;

// Serials of one process stay within this distance of its base.
constexpr uint32_t kSerialSpan = 1u << 24;

struct LocalWindows {
    std::mutex lock;
    UniqueFd liveness;
    uint32_t pid = 0;   // the process the state belongs to (a forked child starts afresh)
    std::string folder; // the runtime folder the liveness file is in
    uint32_t base = 0;
    uint32_t next = 0;
    std::set<uint32_t> live;
};

LocalWindows& Local() {
    static LocalWindows* local = new LocalWindows; // lives to the end, used from exit paths
    return *local;
}

std::u16string LivenessName(uint32_t pid) {
    return u"proc-" + ToU16(pid);
}

// Publishes this process's serial base under an exclusive flock that lasts until the process exits. The
// file is written and locked under a temporary name and then renamed into place, so the name never
// shows an unlocked file of a living process. Done again when the runtime folder changes (tests).
bool EnsureLiveness(LocalWindows& local) {
    uint32_t pid = static_cast<uint32_t>(::getpid());
    std::string folder = RuntimeFolder();
    if (folder.empty()) return false;
    if (local.pid == pid && local.folder == folder) return true;
    if (local.pid != pid) {
        uint32_t random = 0;
        if (::getrandom(&random, sizeof random, 0) != sizeof random) random = pid * 2654435761u;
        local.base = 1 + random % (0xFFFFFFFFu - 2 * kSerialSpan);
        local.next = local.base;
        local.live.clear();
    }
    std::string path = ipc_detail::RuntimeObjectPath(LivenessName(pid), ".live");
    if (path.empty()) return false;
    std::string temp = path + ".tmp";
    ::unlink(temp.c_str());
    UniqueFd fd(OpenCloexec(temp, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW));
    bool ok = fd.IsValid() && LockFile(fd.Get(), LOCK_EX | LOCK_NB) &&
              ::pwrite(fd.Get(), &local.base, sizeof local.base, 0) == sizeof local.base &&
              ::pwrite(fd.Get(), &local.next, sizeof local.next, sizeof local.base) == sizeof local.next &&
              ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        SetLastErrorFromErrno();
        if (fd.IsValid()) ::unlink(temp.c_str());
        return false;
    }
    local.liveness = std::move(fd);
    local.pid = pid;
    local.folder = folder;
    return true;
}

} // namespace

bool IsOwnWindow(WindowHandle window) {
    return window != kNoWindow && WindowProcessId(window) == platform::CurrentProcessId();
}

WindowHandle CreateWindowHandle() {
    LocalWindows& local = Local();
    std::lock_guard guard(local.lock);
    if (!EnsureLiveness(local)) return kNoWindow;
    if (local.next - local.base >= kSerialSpan) {
        SetLastError(kErrorNotEnoughMemory);
        return kNoWindow;
    }
    uint32_t serial = local.next++;
    // Readers in other processes take serials below the published next one as given out.
    if (::pwrite(local.liveness.Get(), &local.next, sizeof local.next, sizeof local.base) !=
        sizeof local.next) {
        SetLastErrorFromErrno();
        --local.next;
        return kNoWindow;
    }
    local.live.insert(serial);
    return MakeWindowHandle(local.pid, serial);
}

void DestroyWindowHandle(WindowHandle window) {
    LocalWindows& local = Local();
    std::lock_guard guard(local.lock);
    if (IsOwnWindow(window) && local.pid == WindowProcessId(window)) local.live.erase(WindowSerial(window));
}

bool IsWindowAlive(WindowHandle window) {
    if (window == kNoWindow) return false;
    if (IsOwnWindow(window)) {
        LocalWindows& local = Local();
        std::lock_guard guard(local.lock);
        return local.pid == WindowProcessId(window) && local.live.count(WindowSerial(window)) != 0;
    }
    std::string path = ipc_detail::RuntimeObjectPath(LivenessName(WindowProcessId(window)), ".live");
    if (path.empty()) return false;
    UniqueFd fd(OpenCloexec(path, O_RDONLY | O_NOFOLLOW));
    if (!fd.IsValid()) return false;
    // Getting the lock means nobody holds it: the process is gone.
    if (LockFile(fd.Get(), LOCK_SH | LOCK_NB)) return false;
    uint32_t range[2] = {0, 0}; // base, next
    if (::pread(fd.Get(), range, sizeof range, 0) != sizeof range) return false;
    return WindowSerial(window) - range[0] < range[1] - range[0];
}

} // namespace platform
