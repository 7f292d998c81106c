// Advisory locks between processes on a file (flock): a shared lock held for an object's life, and the
// test whether anyone else holds one. Locks belong to the open file, so a second lock of the same process
// on another opening counts as someone else's.
#pragma once

#include <string_view>

namespace platform {

class SharedFileLock {
public:
    // Creates the file when missing; Held() is false when it cannot be opened or locked.
    explicit SharedFileLock(std::u16string_view path);
    ~SharedFileLock();
    SharedFileLock(const SharedFileLock&) = delete;
    SharedFileLock& operator=(const SharedFileLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// True when another opening of the file holds a lock on it (never waits); false when it does not exist.
bool FileLockHeld(std::u16string_view path);

} // namespace platform
