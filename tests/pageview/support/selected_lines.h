// The lines of a view's pages that hold selection ranges, a drag's or a find's, written out for the
// pinned tables.
#pragma once

#include <sstream>
#include <string>

#include "compose/display_line.h"
#include "pageview/page_frame.h"
#include "pageview/page_view.h"

namespace pageview::testing {

// One line per line holding ranges: "page.line start+length ...", a head range marked h; pages are
// numbered from firstNumber, lines from 0 on each page.
inline std::string SelectedLines(const PageView& view, int firstNumber) {
    std::ostringstream o;
    int page = firstNumber;
    for (const PageFrame* p = view.firstPage; p; p = p->next, ++page) {
        int line = 0;
        ForEachPageLine(*p, [&](const compose::DisplayLine& l) {
            if (l.selectionRanges) {
                o << page << "." << line;
                for (const compose::SelectionRange* r = l.selectionRanges.get(); r; r = r->next.get())
                    o << " " << r->start << "+" << r->length << (r->head ? "" : "h");
                o << "\n";
            }
            ++line;
            return true;
        });
    }
    return o.str();
}

} // namespace pageview::testing
