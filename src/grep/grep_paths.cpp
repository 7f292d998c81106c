#include "grep/grep_paths.h"

namespace grep {

namespace {

constexpr size_t kPathCapacity = 512;

} // namespace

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

bool GrepBuildStyleFileMask(std::u16string_view viewerIniPath, std::u16string& mask) {
    constexpr std::u16string_view kMask = u"Style/*.syl";
    size_t slash = viewerIniPath.rfind(u'/');
    std::u16string_view folder =
        slash == std::u16string_view::npos ? std::u16string_view() : viewerIniPath.substr(0, slash + 1);
    if (folder.size() + kMask.size() >= kPathCapacity) {
        mask.clear();
        return false;
    }
    mask.assign(folder);
    mask += kMask;
    return true;
}

int GrepClassifyWebPath(std::u16string_view t) {
    if (t.size() <= 3) return kGrepPathPlain;
    if (t.starts_with(u"http") || t.find(u"//") != std::u16string_view::npos) return kGrepPathAddress;
    if (t.ends_with(u".htm") || t.ends_with(u".html")) return kGrepPathHtml;
    return kGrepPathPlain;
}

} // namespace grep
