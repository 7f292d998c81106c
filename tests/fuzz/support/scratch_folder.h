// A private temporary folder for the targets that must hand their input to code that reads files; it is
// removed when the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The folder (made on first use), without a trailing '/'.
const std::string& ScratchFolder();
// Writes the bytes to name inside the folder (replacing it) and returns the file's path.
std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size);

} // namespace fuzz
