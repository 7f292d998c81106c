// The id of this process, read once and read again in the child after a fork. Window lookups compare
// it with the process part of every handle, so it must not cost a system call each time.
#pragma once

#include <cstdint>

namespace platform {

uint32_t CurrentProcessId();

} // namespace platform
