#include "platform/ipc/ipc_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/fs/runtime_folder.h"

namespace platform::ipc_detail {

void UniqueFd::Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

std::string RuntimeObjectPath(std::u16string_view name, std::string_view suffix) {
    bool bad = name.empty() || name.front() == u'.';
    for (char16_t c : name)
        bad = bad || c == u'/' || c == u'\\' || c == 0;
    if (bad) {
        SetLastError(kErrorInvalidName);
        return {};
    }
    std::string folder = RuntimeFolder();
    if (folder.empty()) return {};
    return folder + "/" + Utf16ToUtf8(name) + std::string(suffix);
}

int OpenCloexec(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool LockFile(int fd, int operation) {
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace platform::ipc_detail
