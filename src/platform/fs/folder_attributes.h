// What a folder chooser asks of a chosen folder, in the platform's terms: the stand-ins of the system,
// hidden and read-only attributes are "a name that begins with a dot" and "not writable by this user".
#pragma once

#include <string_view>

namespace platform {

// False also when the folder's attributes cannot be read.
bool IsHiddenOrReadOnlyFolder(std::u16string_view path, bool& readable);

} // namespace platform
