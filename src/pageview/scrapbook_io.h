// What the scrapbook operations share: the file as a descriptor with exact reads and writes, the
// mutex of the document file, and the folder beside the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ipc/named_mutex.h"

namespace settings {
struct AppSettings;
}
namespace text {
struct DocumentFile;
}

namespace pageview::scrap {

inline void SetError(int32_t* error, int32_t value) {
    if (error) *error = value;
}

// Integers of the paragraph stream.
inline constexpr int32_t kParagraphEnd = -2, kScrapEnd = -1;
inline constexpr int kPieceUnits = 2048;

std::u16string FilePath(const settings::AppSettings& app);
std::u16string Folder(const settings::AppSettings& app); // without its final "/"

// The document file's handle of "REKTAVIEWER_CONV_MUTEX", opened by name when missing; null when it
// cannot be opened.
platform::NamedMutex* Mutex(text::DocumentFile& doc);

// Holds the mutex (waiting or trying once) and releases it at the end of the scope.
class Hold {
public:
    Hold(platform::NamedMutex& mutex, uint32_t timeoutMs) : mutex_(&mutex), result_(mutex.Wait(timeoutMs)) {}
    ~Hold() {
        if (Taken()) mutex_->Release();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    bool Taken() const {
        return result_ == platform::WaitResult::kSignaled || result_ == platform::WaitResult::kAbandoned;
    }
    bool Abandoned() const { return result_ == platform::WaitResult::kAbandoned; }
    bool TimedOut() const { return result_ == platform::WaitResult::kTimeout; }

private:
    platform::NamedMutex* mutex_;
    platform::WaitResult result_;
};

// A file descriptor closed with its owner.
class File {
public:
    File() = default;
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // open(2) flags; false with errno kept in error().
    bool Open(std::u16string_view path, int flags);
    bool IsOpen() const { return fd_ >= 0; }
    void Close();
    int Descriptor() const { return fd_; }
    int error() const { return error_; }

    int64_t Size();
    int64_t Position();
    bool Seek(int64_t offset);
    bool Truncate(int64_t size);
    // Reads up to n bytes: the count read, or -1 on failure.
    int64_t Read(void* out, int64_t n);
    bool Write(const void* data, size_t n);

private:
    int fd_ = -1;
    int error_ = 0;
};

// A reader of the file's records with the code pairs of one walk: the first code when the read fails,
// the second when fewer bytes arrive than asked.
class Reader {
public:
    Reader(File& file, int64_t size) : file_(file), size_(size) {}
    int64_t Remaining() { return size_ - file_.Position(); }
    int64_t Position() { return file_.Position(); }
    // 0 read in full, else the failure (fail) or short (fail + 1) code; *got receives the bytes read.
    int32_t Get(void* out, int64_t n, int32_t fail, int64_t* got = nullptr);
    int32_t GetInt(int32_t& v, int32_t fail) { return Get(&v, 4, fail); }
    // Skips n bytes; a skip past the end is a short read (fail + 1).
    int32_t Skip(int64_t n, int32_t fail);
    int lastError() const { return file_.error(); }

private:
    File& file_;
    int64_t size_;
};

// A count of records of recordBytes each that the rest of the file can hold (not negative).
inline bool CountFits(int32_t count, int64_t recordBytes, int64_t remaining) {
    return count >= 0 && static_cast<int64_t>(count) * recordBytes <= remaining;
}

} // namespace pageview::scrap
