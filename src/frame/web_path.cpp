/*
 * Sorts a text by simple tests, the address test before the ending, so "a//b.htm" counts as an
 * address.
 */
#include "frame/web_path.h"

namespace frame {

int GrepClassifyWebPath(std::u16string_view t) {
    if (t.size() <= 3) return kGrepPathPlain;
    if (t.starts_with(u"http") || t.find(u"//") != std::u16string_view::npos) return kGrepPathAddress;
    if (t.ends_with(u".htm") || t.ends_with(u".html")) return kGrepPathHtml;
    return kGrepPathPlain;
}

} // namespace frame
