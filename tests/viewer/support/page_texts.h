// The laid-out text of a viewer's pages, every source unit, for tests that compare what pages hold.
#pragma once

#include <string>

#include "pageview/page_frame.h"
#include "pageview/page_text.h"
#include "pageview/page_view.h"

namespace testviewer {

inline std::u16string PageText(pageview::PageFrame& page) {
    pageview::PageTextBuffer out;
    pageview::PageTextWalk walk;
    pageview::CollectPageText(page, walk, out, true, {.all = true});
    return out.text.text;
}

inline std::u16string PagesText(const pageview::PageView& view) {
    std::u16string text;
    for (pageview::PageFrame* p = view.firstPage; p; p = p->next)
        text += PageText(*p);
    return text;
}

inline int CountPages(const pageview::PageView& view) {
    int n = 0;
    for (const pageview::PageFrame* p = view.firstPage; p; p = p->next)
        ++n;
    return n;
}

} // namespace testviewer
