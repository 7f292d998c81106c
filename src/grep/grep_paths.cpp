/*
 * Cuts a path to the part a display mode asks for, by searching backwards for '/'.
 */
#include "grep/grep_paths.h"

namespace grep {

void ExtractPathPart(int16_t mode, std::u16string_view path, std::u16string& output) {
    switch (mode) {
    case kPathFull:
        output = path;
        return;
    case kPathNameOnly: {
        size_t slash = path.rfind(u'/');
        output = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
        return;
    }
    case kPathLastFolder: {
        size_t last = path.rfind(u'/');
        // With a slash at index 0, last - 1 would wrap to npos and "/a" would lose its slash.
        if (last == std::u16string_view::npos || last == 0) {
            output = path;
            return;
        }
        size_t before = path.rfind(u'/', last - 1);
        output = before == std::u16string_view::npos ? path : path.substr(before + 1);
        return;
    }
    default:
        return;
    }
}

} // namespace grep
