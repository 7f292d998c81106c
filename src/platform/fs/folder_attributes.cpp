/*
 * Judges a chosen folder from stat, its last name and the user's access rights; a path that is not
 * a folder is reported only through readable.
 */
#include "platform/fs/folder_attributes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/fs/files.h"

namespace platform {

bool IsHiddenOrReadOnlyFolder(std::u16string_view path, bool& readable) {
    const std::string native = NativePath(path);
    struct stat st {};
    readable = ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!readable) return false;
    std::string name = native;
    // "/home/u/.cache/" must give ".cache" below, not an empty name.
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const size_t slash = name.rfind('/');
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    const bool hidden = !last.empty() && last[0] == '.';
    // Making entries in a folder needs both write and search permission.
    const bool readOnly = ::access(native.c_str(), W_OK | X_OK) != 0;
    return hidden || readOnly;
}

} // namespace platform
