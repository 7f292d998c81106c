// Small pieces the ipc modules share: an owned file descriptor and the runtime-folder path of a named
// object. Not part of the ipc interface.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace platform::ipc_detail {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.fd_, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int Get() const { return fd_; }
    bool IsValid() const { return fd_ >= 0; }
    void Reset(int fd = -1);

private:
    int fd_ = -1;
};

// runtime folder + "/" + name + suffix. Names are the objects' fixed ASCII-ish names; a name that could
// leave the folder (a separator, a leading dot, a NUL, empty) is refused with an empty result and
// kErrorInvalidName, as is a missing runtime folder (its own last error).
std::string RuntimeObjectPath(std::u16string_view name, std::string_view suffix);

// open() that retries on EINTR, with O_CLOEXEC added; new files get mode 0600.
int OpenCloexec(const std::string& path, int flags);

// flock() that retries on EINTR.
bool LockFile(int fd, int operation);

} // namespace platform::ipc_detail
