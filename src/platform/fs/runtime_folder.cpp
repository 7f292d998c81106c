/*
 * Picks the per-user folder path, creates the folder if needed and returns the path only after
 * checking what is really there. TempPath builds on RuntimeFolder, so both fail together.
 */
#include "platform/fs/runtime_folder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"

namespace platform {
namespace {

// True when path is a folder of ours, private to us; creates it when missing.
bool EnsurePrivateFolder(const std::string& path) {
    // An existing entry is no failure yet; the checks below decide whether it is accepted.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        SetLastErrorFromErrno();
        return false;
    }
    struct stat st {};
    // lstat looks at a link itself, so a link to a folder fails S_ISDIR.
    if (lstat(path.c_str(), &st) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 07777) != 0700) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    return true;
}

} // namespace

std::string RuntimeFolder() {
    std::string path;
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    // A relative value counts as unset.
    if (xdg && xdg[0] == '/') {
        path = xdg;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        path += "/rekta";
    } else {
        path = "/tmp/rekta-" + std::to_string(geteuid());
    }
    if (!EnsurePrivateFolder(path)) return {};
    return path;
}

std::u16string TempPath() {
    std::string folder = RuntimeFolder();
    // Adding "/" to an empty path would name the root folder.
    if (folder.empty()) return {};
    return Utf8ToUtf16(folder) + u"/";
}

} // namespace platform
