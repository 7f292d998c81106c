/*
 * Downloads an address to a file through HttpGetTo, writing to a temporary file that is renamed
 * over the target as the last step. Each earlier return leaves the target untouched, and
 * TempFile's destructor removes what was written.
 */
#include "platform/net/url_download.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"

namespace platform {
namespace {

// Removes the temporary file unless it has been renamed over the target.
struct TempFile {
    std::string path;
    int fd = -1;
    bool kept = false;
    ~TempFile() {
        if (fd >= 0) ::close(fd);
        if (!kept && !path.empty()) ::unlink(path.c_str());
    }
};

// write may take fewer bytes than asked: if 60 of 100 go out, the next round sends the other 40.
// An interrupted call is repeated.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

int32_t URLDownloadToFile(std::u16string_view url, std::u16string_view path) {
    HttpRequest options;
    // 1 GiB and ten minutes, in place of HttpRequest's 32 MiB and two minutes.
    options.maxBytes = size_t{1} << 30;
    options.deadlineSeconds = 600;
    return URLDownloadToFile(url, path, options);
}

int32_t URLDownloadToFile(std::u16string_view url, std::u16string_view path, const HttpRequest& options,
                          const DownloadCheck& check) {
    HttpRequest request = options;
    request.url = std::u16string(url);
    // Tested before mkstemp, so a bad address creates no file.
    if (!IsHttpUrl(url)) return -static_cast<int32_t>(NetError::kBadUrl);

    std::string target = NativePath(path);
    // Beside the target, so that the final rename stays on one file system.
    TempFile temp;
    temp.path = target + ".partXXXXXX";
    // mkstemp replaces the six X characters inside the string, so temp.path then holds the real
    // name.
    temp.fd = ::mkstemp(temp.path.data());
    if (temp.fd < 0) {
        SetLastErrorFromErrno();
        // No file was created, so the destructor must have no name to unlink.
        temp.path.clear();
        return -static_cast<int32_t>(NetError::kFile);
    }
    // mkstemp makes the file private; a downloaded file is an ordinary one.
    ::fchmod(temp.fd, 0644);

    HttpResult result = HttpGetTo(request, [&](std::string_view chunk) { return WriteAll(temp.fd, chunk); });
    if (!result.Ok()) {
        // HTTP statuses are returned positive and NetError values negative, so the two cannot
        // collide: 404 stays 404, kTimeout gives -4.
        if (result.error == NetError::kHttpStatus && result.status > 0)
            return static_cast<int32_t>(result.status);
        return -static_cast<int32_t>(result.error);
    }
    int fd = temp.fd;
    temp.fd = -1;
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        SetLastErrorFromErrno();
        return -static_cast<int32_t>(NetError::kFile);
    }
    if (check && !check(temp.path)) return -static_cast<int32_t>(NetError::kRefused);
    // The data has been synced and closed by now, and rename swaps the name in one step, so a
    // reader finds either the old file or the complete new one.
    if (::rename(temp.path.c_str(), target.c_str()) != 0) {
        SetLastErrorFromErrno();
        return -static_cast<int32_t>(NetError::kFile);
    }
    temp.kept = true;
    return 0;
}

} // namespace platform
