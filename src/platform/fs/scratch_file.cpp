/*
 * Keeps bytes in an unnamed file that is written only at its end and read at any offset. Create
 * tries several folders through CreateIn, which checks the file system and opens the file; the
 * ScratchFile then owns the descriptor until its destructor closes it. size_ is the one record of
 * the end: Append moves it only after a complete write, and Read refuses to go past it.
 */
#include "platform/fs/scratch_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <string>

#include "platform/base/last_error.h"
#include "platform/fs/files.h"

namespace platform {

namespace {

// statfs type values of the two file systems that keep their contents in memory.
constexpr long kTmpfsMagic = 0x01021994, kRamfsMagic = 0x858458f6;

// A new file without a name in dir: O_TMPFILE, or where the file system has none, a named one removed
// at once.
int OpenUnnamed(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Only these errors lead to the named file; others, such as a missing permission, go back to
    // the caller.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string name = dir + "/.scratch-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    // The open descriptor keeps the file alive after its name is gone.
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

} // namespace

std::unique_ptr<ScratchFile> ScratchFile::CreateIn(std::u16string_view folder, bool inMemoryToo) {
    const std::string dir = NativePath(folder);
    struct statfs fs {};
    if (::statfs(dir.c_str(), &fs) != 0) {
        SetLastErrorFromErrno();
        return nullptr;
    }
    if (!inMemoryToo &&
        (static_cast<long>(fs.f_type) == kTmpfsMagic || static_cast<long>(fs.f_type) == kRamfsMagic)) {
        SetLastError(kErrorNotSupported);
        return nullptr;
    }
    const int fd = OpenUnnamed(dir);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return nullptr;
    }
    return std::unique_ptr<ScratchFile>(new ScratchFile(fd));
}

// When no folder works, the last error is that of the last folder tried.
std::unique_ptr<ScratchFile> ScratchFile::Create() {
    std::string folders[3] = {"", "/var/tmp", "/tmp"};
    if (const char* t = std::getenv("TMPDIR"); t && *t) folders[0] = t;
    for (const std::string& f : folders) {
        if (f.empty()) continue;
        if (auto file = CreateIn(NameFromNative(f), false)) return file;
    }
    return nullptr;
}

ScratchFile::~ScratchFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool ScratchFile::Append(const void* bytes, size_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd_, p + done, size - done, static_cast<off_t>(size_ + done));
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes is reported as a full disk; retrying it could loop for ever.
        if (n <= 0) {
            SetLastErrorFromErrno(n < 0 ? errno : ENOSPC);
            // Nothing half written stays behind the end; if even that fails, no offset given out reaches it.
            [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(size_));
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // With size_ 100, a 50-byte append that fails after 30 bytes never gets here, so the next one
    // starts at 100 again.
    size_ += size;
    return true;
}

bool ScratchFile::Read(uint64_t offset, void* bytes, size_t size) const {
    // Testing offset first keeps size_ - offset from wrapping. With size_ 100, offset 90 and size
    // 20, 20 > 10 is refused.
    if (offset > size_ || size > size_ - offset) {
        SetLastError(kErrorHandleEof);
        return false;
    }
    auto* p = static_cast<uint8_t*>(bytes);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd_, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0)
                SetLastErrorFromErrno();
            else
                SetLastError(kErrorHandleEof);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace platform
