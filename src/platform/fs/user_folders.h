// The user's own folders, as the desktop names them.
#pragma once

#include <string>

namespace platform {

// The documents folder: $XDG_DOCUMENTS_DIR, else the one user-dirs.dirs names, else the home folder
// (UTF-16, no trailing '/'); only a folder that exists counts. Empty when not even home is known.
std::u16string DocumentsFolder();
// The home folder ($HOME, else the password entry's), without a trailing '/'; empty when unknown.
std::u16string HomeFolder();

} // namespace platform
