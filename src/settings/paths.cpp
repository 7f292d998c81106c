/*
 * Sorts paths and addresses by their text alone, without touching the file system, and cuts them
 * into folders, names and fragments. IsZipPath and StripUrlFragment build on ClassifyPath,
 * MakeStyleFolderPath on GetProgramFolder, and both fragment functions on FragmentMark. They share
 * no state, so they can be called in any order.
 */
#include "settings/paths.h"

#include "platform/base/strings.h"

namespace settings {

int ClassifyPath(std::u16string_view t) {
    size_t n = t.size();
    if (n <= 3) return kPathOther;
    if (t.starts_with(u"http") || t.find(u"//") != std::u16string_view::npos) return kPathAddress;
    if (platform::EndsWithNoCase(t, u".htm")) return kPathHtml;
    if (n <= 4) return kPathOther;
    if (platform::EndsWithNoCase(t, u".html")) return kPathHtml;
    if (platform::EndsWithNoCase(t, u".epub")) return kPathEpub;
    if (n >= 6 && platform::EndsWithNoCase(t, u".xhtml")) return kPathHtml;
    return kPathOther;
}

bool IsZipPath(std::u16string_view t) {
    return ClassifyPath(t) == kPathOther && t.size() >= 5 && platform::EndsWithNoCase(t, u".zip");
}

bool IsTxtPath(std::u16string_view t) {
    return t.size() >= 5 && platform::EndsWithNoCase(t, u".txt");
}

std::u16string GetProgramFolder(const AppSettings& app) {
    std::u16string_view ini = Text(app.iniPath);
    size_t slash = ini.rfind(u'/');
    // The '/' is kept because MakeStyleFolderPath appends to the result directly: "/v/a.ini" gives
    // "/v/", then "/v/Style".
    return slash == std::u16string_view::npos ? std::u16string() : std::u16string(ini.substr(0, slash + 1));
}

void SplitFolderAndName(std::u16string_view path, std::u16string& folder, std::u16string& name) {
    size_t slash = path.rfind(u'/');
    if (slash == std::u16string_view::npos) {
        folder.clear();
        name = path;
        return;
    }
    // The folder is written before the name is read, so path must not be a view of folder.
    folder = path.substr(0, slash);
    name = path.substr(slash + 1);
}

std::u16string MakeStyleFolderPath(bool pattern, const AppSettings& app) {
    return GetProgramFolder(app) + (pattern ? u"Style/*.syl" : u"Style");
}

std::u16string StripExtension(std::u16string_view path) {
    path = path.substr(0, std::min<size_t>(path.size(), kPathCapacity));
    size_t dot = path.rfind(u'.');
    if (dot == std::u16string_view::npos || dot == 0) return std::u16string(path);
    return std::u16string(path.substr(0, dot));
}

namespace {

// Index of the fragment's '#' (scanning back from the end, one trailing '/' skipped), or npos.
size_t FragmentMark(std::u16string_view a, size_t& end) {
    // end tells the caller where the fragment stops: in "x.html#sec/" it is 10 and the mark 6, so
    // the length is 10 - 6 - 1 = 3.
    end = a.size();
    if (end > 0 && a[end - 1] == u'/') --end;
    for (size_t i = end; i-- > 0;) {
        if (a[i] == u'.' || a[i] == u'/') return std::u16string_view::npos;
        if (a[i] == u'#') return i;
    }
    return std::u16string_view::npos;
}

} // namespace

bool GetUrlFragment(std::u16string_view address, std::u16string& fragment) {
    size_t end = 0;
    size_t mark = FragmentMark(address, end);
    if (mark == std::u16string_view::npos) return false;
    size_t len = end - mark - 1;
    if (len == 0 || len > 998) return false;
    fragment = address.substr(mark + 1, len);
    return true;
}

bool StripUrlFragment(std::u16string& address) {
    if (ClassifyPath(address) != kPathAddress) return false;
    size_t end = 0;
    size_t mark = FragmentMark(address, end);
    if (mark == std::u16string_view::npos) return false;
    // Cuts an empty or overlong fragment too, although GetUrlFragment reports false for both.
    address.resize(mark);
    return true;
}

} // namespace settings
