/*
 * Wraps flock: the constructor keeps its descriptor open only once the shared lock is granted, and
 * FileLockHeld probes with a non-blocking exclusive request that any other lock refuses.
 */
#include "platform/fs/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/files.h"

namespace platform {
namespace {

bool Lock(int fd, int operation) {
    int r;
    do {
        r = ::flock(fd, operation);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

} // namespace

SharedFileLock::SharedFileLock(std::u16string_view path) {
    const int fd = ::open(NativePath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    if (!Lock(fd, LOCK_SH | LOCK_NB)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

SharedFileLock::~SharedFileLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileLockHeld(std::u16string_view path) {
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // A granted probe lock ends with the close below; failures other than EWOULDBLOCK count as not
    // held.
    const bool held = !Lock(fd, LOCK_EX | LOCK_NB) && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace platform
