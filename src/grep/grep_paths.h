// The search program's path column text (the style-file mask and the web-path test are in frame/).
// The separator is '/'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace grep {

// Path display modes (buttons 103-105 and the path boxes of the search dialogs).
inline constexpr int16_t kPathFull = 0, kPathNameOnly = 1, kPathLastFolder = 2;

// The text shown for a hit's path: 0 whole, 1 after the last '/' (whole without one, empty when the
// path ends with '/'), 2 after the next-to-last '/' (whole with fewer than two). Any other mode leaves
// the output as it was. The output is never longer than the path.
void ExtractPathPart(int16_t mode, std::u16string_view path, std::u16string& output);

} // namespace grep
