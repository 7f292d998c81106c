// Builds small ZIP archives for the tests: entry names as raw bytes (CP932 or UTF-8), the UTF-8 flag
// per entry, and a fixed date.
#pragma once

#include <string>
#include <vector>

namespace testzip {

struct Entry {
    std::string name; // raw bytes as stored in the archive
    std::string data;
    bool utf8Flag = false;
};

// Writes the archive; false when minizip refuses.
bool MakeZip(const std::string& path, const std::vector<Entry>& entries);

} // namespace testzip
