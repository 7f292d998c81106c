#include "pageview/title_page.h"

namespace pageview {

namespace {

bool IsRoleLine(const std::u16string& line) {
    // Translation (also in its older form), editing and revision.
    for (char16_t mark : {u'訳', u'譯', u'編', u'校'}) {
        if (line.find(mark) != std::u16string::npos) return true;
    }
    return false;
}

} // namespace

int ParseTitlePageRoles(const std::u16string* lines, int count) {
    if (count == 2) return 1;
    if (count < 3 || count > 8) return kNotATitlePage;
    for (int i = count - 1; i >= 1; --i) {
        if (!IsRoleLine(lines[i])) return i;
    }
    return 1;
}

} // namespace pageview
