// The per-user runtime folder: $XDG_RUNTIME_DIR/rekta, or /tmp/rekta-<uid> without XDG_RUNTIME_DIR.
// Named mutexes, mappings, sockets and the temporary work folders live there, so two users never share
// each other's objects. It is created with mode 0700; an existing one is used only when it is a real
// folder (not a link) that this user owns with mode 0700.
#pragma once

#include <string>

namespace platform {

// The folder's path (UTF-8, no trailing '/'), created when missing; empty on failure with the last
// error set (kErrorAccessDenied for a folder that is not ours or not private).
std::string RuntimeFolder();
// The temporary folder the work folders go into: the runtime folder as UTF-16 with a trailing '/'
// (empty on failure).
std::u16string TempPath();

} // namespace platform
