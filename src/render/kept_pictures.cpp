/*
 * Takes a file's stamp from stat: device, inode, size and modification time in nanoseconds, which
 * KeptPictures::Find compares with the stamp it kept.
 */
#include "render/kept_pictures.h"

#include <sys/stat.h>

#include "platform/fs/files.h"

namespace render {

bool PictureFileStamp(const std::u16string& path, PictureStamp& stamp) {
    struct stat st {};
    if (::stat(platform::NativePath(path).c_str(), &st) != 0) return false;
    stamp = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), st.st_size,
             int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
    return true;
}

} // namespace render
