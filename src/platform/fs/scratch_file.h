// A scratch file: bytes a program keeps out of its memory, appended at the end and read back at any
// place. It has no name in any folder, so it goes when it is closed or the program dies. It is made on a
// file system backed by a disk (the first of $TMPDIR, /var/tmp and /tmp that is one): the system can
// write its pages out and drop them, which a file system kept in memory cannot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

class ScratchFile {
public:
    // Null (last error set) when no such folder takes one.
    static std::unique_ptr<ScratchFile> Create();
    // In folder; a file system kept in memory is refused (kErrorNotSupported) unless inMemoryToo.
    static std::unique_ptr<ScratchFile> CreateIn(std::u16string_view folder, bool inMemoryToo);

    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    uint64_t Size() const { return size_; }
    // Writes the bytes at the end; false (last error set, the size as before) when not all were written.
    bool Append(const void* bytes, size_t size);
    // Reads size bytes from offset; false when they are not all there.
    bool Read(uint64_t offset, void* bytes, size_t size) const;

private:
    explicit ScratchFile(int fd) : fd_(fd) {}
    int fd_ = -1;
    uint64_t size_ = 0;
};

} // namespace platform
