// Named shared memory of one user's processes: a file in the runtime folder mapped with MAP_SHARED.
// Every process that has the mapping open holds a shared flock on the lock file beside it; an opener
// that can take that lock exclusively knows no other holder lives and zeroes the block first, so the
// block starts out zeroed whenever nobody had it open, as a new mapping would.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/ipc/ipc_files.h"

namespace platform {

// One mapped view of a NamedMapping; unmapped when destroyed.
class MappedView {
public:
    MappedView() = default;
    MappedView(MappedView&& other) noexcept;
    MappedView& operator=(MappedView&& other) noexcept;
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;
    ~MappedView();

    explicit operator bool() const { return data_ != nullptr; }
    void* Data() const { return data_; }
    size_t Size() const { return size_; }
    template <class T> T* As() const { return static_cast<T*>(data_); }

private:
    friend class NamedMapping;
    MappedView(void* data, size_t size) : data_(data), size_(size) {}
    void* data_ = nullptr;
    size_t size_ = 0;
};

class NamedMapping {
public:
    // Creates the mapping or opens the existing one; `existed` tells whether another holder had it open.
    // Null with the last error set on failure.
    static std::unique_ptr<NamedMapping> Open(std::u16string_view name, size_t size, bool* existed = nullptr);
    ~NamedMapping() = default;

    size_t Size() const { return size_; }
    // Maps a view of the whole block; an empty view with the last error set on failure.
    MappedView Map(bool writable) const;
    // A file cut short under its holders (a view would fault past its end) is brought back to the
    // block's size, the lost part reading as zeros. Returns the shortest size found since the last call
    // (at the open too), or Size() when the file was not short.
    size_t RestoreSize();

private:
    NamedMapping(ipc_detail::UniqueFd data, ipc_detail::UniqueFd lock, size_t size, size_t found)
        : data_(std::move(data)), lock_(std::move(lock)), size_(size), found_(found) {}
    ipc_detail::UniqueFd data_;
    ipc_detail::UniqueFd lock_; // the shared flock lives as long as this descriptor
    size_t size_;
    size_t found_; // the shortest size seen
};

} // namespace platform
