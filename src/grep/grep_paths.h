// Small path helpers of the search program: the path column's text, the viewer's style-file mask and
// the web-path test of the search layout (also used by the catalogue program). The separator is '/'.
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

// The viewer INI's folder + "Style/*.syl". A folder that leaves no room in 512 units is refused: false
// and an empty mask.
bool GrepBuildStyleFileMask(std::u16string_view viewerIniPath, std::u16string& mask);

inline constexpr int kGrepPathPlain = 0, kGrepPathAddress = 1, kGrepPathHtml = 2;
// 1 when the text begins "http" or holds "//", 2 when it ends ".htm" or ".html" (lower case only),
// else 0; texts of 3 units or fewer are 0.
int GrepClassifyWebPath(std::u16string_view text);

} // namespace grep
