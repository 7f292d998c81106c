/*
 * Opens a shared block as a data file with a lock file beside it and hands out mapped views. Open
 * finds out under the data file's lock whether the block is in use, sizes the file, and leaves a
 * shared lock as the sign of a live holder. Map and RestoreSize then work from the descriptors and
 * size kept in the object.
 */
#include "platform/ipc/named_mapping.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/base/last_error.h"

namespace platform {

using ipc_detail::LockFile;
using ipc_detail::OpenCloexec;
using ipc_detail::UniqueFd;

MappedView::MappedView(MappedView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedView& MappedView::operator=(MappedView&& other) noexcept {
    // A view moved onto itself must not unmap the memory it still refers to.
    if (this != &other) {
        if (data_) ::munmap(data_, size_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedView::~MappedView() {
    if (data_) ::munmap(data_, size_);
}

std::unique_ptr<NamedMapping> NamedMapping::Open(std::u16string_view name, size_t size, bool* existed) {
    std::string path = ipc_detail::RuntimeObjectPath(name, ".map");
    if (path.empty()) return nullptr;
    UniqueFd data(OpenCloexec(path, O_RDWR | O_CREAT | O_NOFOLLOW));
    UniqueFd lock(data.IsValid() ? OpenCloexec(path + ".lock", O_RDWR | O_CREAT | O_NOFOLLOW) : -1);
    if (!lock.IsValid()) {
        SetLastErrorFromErrno();
        return nullptr;
    }
    // The exclusive flock on the data file serialises openers, so the holders' lock can be taken
    // exclusively and then converted to shared (flock converts non-atomically) without a second opener
    // slipping into the gap.
    if (!LockFile(data.Get(), LOCK_EX)) {
        SetLastErrorFromErrno();
        return nullptr;
    }
    // A live holder's shared lock makes this fail at once, and that failure is the sign that the
    // block is in use.
    bool alone = LockFile(lock.Get(), LOCK_EX | LOCK_NB);
    bool ok = true;
    if (alone) ok = ::ftruncate(data.Get(), 0) == 0; // nobody holds it: start from zero
    struct stat st {};
    ok = ok && ::fstat(data.Get(), &st) == 0;
    size_t found = size;
    // With size 4096 and a live holder, a file of 1000 bytes gives found = 1000 and is grown back.
    // When alone, the cut to 0 was our own, so found stays 4096.
    if (ok && st.st_size < static_cast<off_t>(size)) {
        if (!alone) found = static_cast<size_t>(st.st_size); // holders live: it was cut under them
        ok = ::ftruncate(data.Get(), size) == 0;
    }
    // Must be held before the data lock is dropped, or the next opener would think itself alone
    // and zero the block.
    ok = ok && LockFile(lock.Get(), LOCK_SH);
    if (!ok) {
        SetLastErrorFromErrno();
        return nullptr;
    }
    LockFile(data.Get(), LOCK_UN);
    if (existed) *existed = !alone;
    return std::unique_ptr<NamedMapping>(new NamedMapping(std::move(data), std::move(lock), size, found));
}

size_t NamedMapping::RestoreSize() {
    struct stat st {};
    if (::fstat(data_.Get(), &st) == 0 && st.st_size < static_cast<off_t>(size_)) {
        found_ = std::min(found_, static_cast<size_t>(st.st_size));
        if (::ftruncate(data_.Get(), static_cast<off_t>(size_)) != 0) SetLastErrorFromErrno();
    }
    // Resets the record to the full size, so a cut is reported once.
    return std::exchange(found_, size_);
}

MappedView NamedMapping::Map(bool writable) const {
    int prot = PROT_READ | (writable ? PROT_WRITE : 0);
    void* mem = ::mmap(nullptr, size_, prot, MAP_SHARED, data_.Get(), 0);
    if (mem == MAP_FAILED) {
        SetLastErrorFromErrno();
        return {};
    }
    return MappedView(mem, size_);
}

} // namespace platform
