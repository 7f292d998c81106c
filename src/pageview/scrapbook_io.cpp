/*
 * Gives the scrapbook code its paths, its mutex and a thin wrapper around a file descriptor. File
 * keeps the errno of a failed open, size, seek, truncate, read or write for its owner to report,
 * and its Read and Write loop over partial transfers and interrupted calls. Reader builds on it
 * and turns each outcome into one of a pair of codes.
 */
#include "pageview/scrapbook_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs/files.h"
#include "settings/app_settings.h"
#include "text/document_file.h"

namespace pageview::scrap {

std::u16string FilePath(const settings::AppSettings& app) {
    return std::u16string(settings::Text(app.scrapbookPath));
}

std::u16string Folder(const settings::AppSettings& app) {
    std::u16string path = FilePath(app);
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? std::u16string(u".") : path.substr(0, slash);
}

// Opened on first use and kept in the document file. A failed open leaves it null, so the next
// call tries again.
platform::NamedMutex* Mutex(text::DocumentFile& doc) {
    if (!doc.conversionMutex) doc.conversionMutex = platform::NamedMutex::Open(text::kConversionMutexName);
    return doc.conversionMutex.get();
}

bool File::Open(std::u16string_view path, int flags) {
    Close();
    fd_ = platform::OpenInputFile(path, flags);
    error_ = fd_ < 0 ? errno : 0;
    return fd_ >= 0;
}

void File::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int64_t File::Size() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        error_ = errno;
        return -1;
    }
    return st.st_size;
}

int64_t File::Position() {
    return ::lseek(fd_, 0, SEEK_CUR);
}

bool File::Seek(int64_t offset) {
    if (::lseek(fd_, offset, SEEK_SET) < 0) {
        error_ = errno;
        return false;
    }
    return true;
}

bool File::Truncate(int64_t size) {
    if (::ftruncate(fd_, size) != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

int64_t File::Read(void* out, int64_t n) {
    auto* p = static_cast<char*>(out);
    int64_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd_, p + got, static_cast<size_t>(n - got));
        if (r < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return -1;
        }
        if (r == 0) break;
        got += r;
    }
    return got;
}

bool File::Write(const void* data, size_t n) {
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd_, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        // Without this case a write that takes no bytes would repeat forever.
        if (w == 0) {
            error_ = ENOSPC;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// For n 4 and fail 3302, a read error gives 3302, a file ending after two bytes 3303.
int32_t Reader::Get(void* out, int64_t n, int32_t fail, int64_t* got) {
    const int64_t r = file_.Read(out, n);
    if (got) *got = r;
    if (r < 0) return fail;
    return r < n ? fail + 1 : 0;
}

int32_t Reader::Skip(int64_t n, int32_t fail) {
    // Checked beforehand, because lseek accepts a position past the end without an error.
    if (n < 0 || n > Remaining()) return fail + 1;
    return file_.Seek(file_.Position() + n) ? 0 : fail;
}

} // namespace pageview::scrap
