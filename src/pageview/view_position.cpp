/*
 * Translates between places in the text, laid-out pages and vertical scroll offsets. Pages are
 * walked along the next and prev links of the view's page list, and a page without lines has -1
 * for its start. The searches stop at the first start behind the wanted position, so they count on
 * starts rising along the list. Functions that move the reader write view.currentPage and either
 * the scroll or the change to make to it. Headings need their page numbers assigned before the
 * current heading can be looked up.
 */
#include "pageview/view_position.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "compose/display_line.h"
#include "geometry/line_text.h"
#include "pageview/page_index.h"
#include "pageview/page_view.h"
#include "pageview/pagination.h"
#include "settings/app_settings.h"
#include "text/source_lines.h"
#include "text/text_store.h"

namespace pageview {

namespace {

// Marks a bookmark not yet given a page in the running pass; one with a negative position keeps
// this value.
constexpr int32_t kUnassignedPage = -99;
constexpr size_t kVisibleRowLimit = 1024;

// The page's top in view coordinates, subtracted in 64 bits so that extreme offsets cannot
// overflow.
int64_t ScrolledTop(const PageFrame& p, platform::Point scroll) {
    return static_cast<int64_t>(p.top) - scroll.y;
}

// The scroll at which ScrolledTop puts the page at the top of the page area: page top 1200, offset
// 20 and view top 30 give 1150, and ScrolledTop then yields 50.
int32_t ScrollToTop(const PageView& view, const PageFrame& page) {
    return page.top - view.pageAreaOffsetY - view.viewRect.top;
}

const PageFrame* StartOfView(const PageView& view, platform::Point scroll, int32_t& number) {
    PageArea a = GetPageArea(view);
    return FindPageAtPosition(view, {a.left, a.top}, scroll, number);
}

// The position of a page, or right behind the last line of the nearest earlier page with lines (0 when
// there is none): the top of a blank page reads as the end of the text before it.
int64_t PageOrPrecedingEnd(const PageFrame& page) {
    int64_t p = PagePosition(page);
    if (p >= 0) return p;
    // Pages and their areas are both walked backwards, so the first line met is the nearest one
    // before the page.
    for (const PageFrame* q = page.prev; q; q = q->prev) {
        for (const TextArea* a = q->lastArea; a; a = a->prev) {
            if (a->lastLine) return LineEndPosition(*a->lastLine);
        }
    }
    return 0;
}

// Right and bottom count as inside here, unlike in Rect, so a point on an edge shared by two pages
// goes to the one tested first.
bool CloseMatch(const PageFrame& page, platform::Point scroll, platform::Point point) {
    int64_t left = static_cast<int64_t>(page.left) - scroll.x,
            right = static_cast<int64_t>(page.right) - scroll.x;
    int64_t top = ScrolledTop(page, scroll), bottom = static_cast<int64_t>(page.bottom) - scroll.y;
    return point.x >= left && point.x <= right && point.y >= top && point.y <= bottom;
}

} // namespace

int64_t LinePosition(const compose::DisplayLine& line) {
    // A line without a text block has no source place and reads as the start of the text.
    if (!line.textBlock) return 0;
    return MakePosition(line.textBlock->number, line.lineIndex, line.charIndex);
}

int64_t LineEndPosition(const compose::DisplayLine& line) {
    int64_t units = 0;
    for (const compose::TextRun* r = line.firstRun.get(); r; r = r->next.get())
        units += r->count;
    return LinePosition(line) + units;
}

int64_t PagePosition(const PageFrame& page) {
    if (!page.firstArea || !page.firstArea->firstLine) return -1;
    return LinePosition(*page.firstArea->firstLine);
}

int64_t GetTopPosition(const PageView& view, platform::Point scroll, int32_t& pageNumber,
                       int64_t& endPosition) {
    pageNumber = 1;
    endPosition = 0;
    if (!view.textStore || !view.textStore->firstBlock) return 0;
    int32_t number = 0;
    const PageFrame* p = StartOfView(view, scroll, number);
    if (!p) {
        endPosition = -1;
        return 0;
    }
    const int32_t areaBottom = GetPageArea(view).bottom;
    int64_t result = 0;
    bool found = false;
    for (; p; p = p->next, ++number) {
        // The first page starting at or below the area's bottom closes the view. If the list runs
        // out before one is met, the end stays open as -1.
        if (ScrolledTop(*p, scroll) >= areaBottom) {
            endPosition = PageOrPrecedingEnd(*p);
            return result;
        }
        // The first visible page settles the number and the result; the walk then goes on just to
        // find the end position.
        if (!found && IsPageVisible(view, *p, scroll)) {
            found = true;
            pageNumber = number;
            result = PageOrPrecedingEnd(*p);
        }
    }
    endPosition = -1;
    return result;
}

namespace {

// The page holding position, or null when the laid-out pages end before a page behind it.
PageFrame* FindPositionPage(const PageView& view, int64_t position) {
    // The page ahead of a run of blank pages. Text between its start and the page after the run
    // belongs to it, not to the last blank page.
    PageFrame* beforeBlank = nullptr;
    bool inBlankRun = false;
    for (PageFrame* p = view.firstPage; p; p = p->next) {
        int64_t c = PagePosition(*p);
        if (c < 0) {
            if (!inBlankRun) beforeBlank = p->prev;
            inBlankRun = true;
            continue;
        }
        if (c == position) return p;
        // With starts 100, blank, blank, 300, position 200 yields the page at 100. Without blanks
        // between, it is the page just before; a position ahead of a first page with lines yields
        // that page.
        if (c > position) return inBlankRun && beforeBlank ? beforeBlank : (p->prev ? p->prev : p);
        inBlankRun = false;
        beforeBlank = nullptr;
    }
    return nullptr;
}

} // namespace

void GoToPosition(PageView& view, int64_t position, platform::Point& scroll) {
    PageFrame* target = FindPositionPage(view, position);
    // Null means that no page starts at the position or behind it, so the last page takes it.
    if (!target) target = view.lastPage;
    if (!target) return;
    view.currentPage = target;
    scroll.y = ScrollToTop(view, *target);
}

PageFrame* LaidOutViewAt(const PageView& view, int64_t position, const PageFrame& filling,
                         platform::Point& scroll) {
    // No page holds position before one starts at it or behind it: until then each page is one step, not
    // a walk over the pages laid out so far.
    const PageFrame* last = filling.prev;
    while (last && PagePosition(*last) < 0)
        last = last->prev;
    if (!last || PagePosition(*last) < position) return nullptr;
    PageFrame* target = FindPositionPage(view, position);
    if (!target || target == &filling) return nullptr;
    // The scroll is tried on a copy: if the page being filled would still show above the area's
    // bottom, the view is incomplete and the caller's scroll must stay as it was.
    platform::Point at = scroll;
    at.y = ScrollToTop(view, *target);
    if (ScrolledTop(filling, at) < GetPageArea(view).bottom) return nullptr;
    scroll = at;
    return target;
}

bool UpdateCurrentPage(PageView& view, platform::Point scroll, uint8_t& changed) {
    changed = 0;
    int32_t number = 0;
    const PageFrame* p = StartOfView(view, scroll, number);
    PageArea a = GetPageArea(view);
    struct Row {
        int64_t top;
        int64_t visible;
        const PageFrame* page;
    };
    std::array<Row, kVisibleRowLimit> rows;
    size_t rowCount = 0;
    for (; p && ScrolledTop(*p, scroll) < a.bottom; p = p->next) {
        if (!IsPageVisible(view, *p, scroll)) continue;
        int64_t top = ScrolledTop(*p, scroll);
        // Pages side by side share a top and follow each other in the list, so the first visible
        // one stands for the row.
        if (rowCount > 0 && rows[rowCount - 1].top == top) continue;
        if (rowCount == kVisibleRowLimit) break; // rows past the table are not weighed
        // The height of the page inside the area. With an area from 0 to 600, a page from -500 to
        // 300 counts 300 and one from 310 to 1110 counts 290, so the first becomes current.
        int64_t visible = std::min<int64_t>(a.bottom, static_cast<int64_t>(p->bottom) - scroll.y) -
                          std::max<int64_t>(a.top, top);
        rows[rowCount++] = {top, visible, p};
    }
    if (rowCount == 0) return false;
    const Row* best = &rows[0];
    for (size_t i = 1; i < rowCount; ++i) {
        // Strictly greater, so that of equally visible rows the earlier one stays.
        if (rows[i].visible > best->visible) best = &rows[i];
    }
    PageFrame* old = view.currentPage;
    view.currentPage = const_cast<PageFrame*>(best->page);
    changed = view.currentPage != old;
    // Without an old page no format change is reported, although changed is set.
    return old && old->format != view.currentPage->format;
}

bool StepPage(PageView& view, int direction, platform::Point& change, platform::Point scroll) {
    change = {0, 0};
    PageFrame* old = view.currentPage;
    if (!old) return false;
    PageFrame* target = direction == 0 ? old->next : old->prev;
    if (!target) return false;
    view.currentPage = target;
    // Subtracted from the scroll, this gives the target's own: scroll 900 and a target at 1200
    // make -300, and 900 + 300 is 1200.
    change.y = scroll.y - ScrollToTop(view, *target);
    return target->format != old->format;
}

PageFrame* FindPageAtPoint(PageView& view, platform::Point scroll, platform::Point point, float fraction[2],
                           const PageFrame* stop) {
    int32_t number = 0;
    const PageFrame* p = StartOfView(view, scroll, number);
    const int32_t areaBottom = GetPageArea(view).bottom;
    for (; p; p = p->next) {
        if (ScrolledTop(*p, scroll) >= areaBottom) return nullptr;
        if (CloseMatch(*p, scroll, point)) {
            int64_t w = static_cast<int64_t>(p->right) - p->left,
                    h = static_cast<int64_t>(p->bottom) - p->top;
            // The place runs from 0 at the left edge to 1 at the right: x 150 on a page from 100
            // to 300, unscrolled, gives 0.25. A page of no width gives 0 instead of a division by
            // zero.
            fraction[0] = w ? static_cast<float>(point.x + scroll.x - p->left) / static_cast<float>(w) : 0.f;
            fraction[1] =
                h ? static_cast<float>(point.y - ScrolledTop(*p, scroll)) / static_cast<float>(h) : 0.f;
            view.currentPage = const_cast<PageFrame*>(p);
            return view.currentPage;
        }
        // Tested after the match, so a point inside stop still gets its fraction. Returned from
        // here, stop leaves fraction and the current page unset.
        if (p == stop) return const_cast<PageFrame*>(p);
    }
    return nullptr;
}

bool GoToAnchor(PageView& view, std::u16string_view id, platform::Point& scroll) {
    int32_t number = 1;
    for (PageFrame* p = view.firstPage; p; p = p->next, ++number) {
        // The callback returns false to break off the walk at a match, and ForEachPageLine passes
        // that on, hence the negation.
        bool found = !ForEachPageLine(*p, [&](const compose::DisplayLine& l) {
            for (const compose::MarkRange* m = l.markRanges.get(); m; m = m->next.get()) {
                if ((m->kind & 0xF) >= 10 && m->text == id) return false;
            }
            return true;
        });
        if (found) {
            view.currentPage = p;
            view.currentPageNumber = number;
            scroll.y = ScrollToTop(view, *p);
            return true;
        }
    }
    return false;
}

void AssignHeadingPages(PageView& view) {
    const auto& h = view.headings.entries;
    const size_t n = h.size();
    view.headingPages.resize(n, 0);
    view.headingsInOrder = static_cast<int32_t>(n);
    // Finds how many leading headings are in text order: positions 10, 20, 15, 30 give 2.
    for (size_t i = 1; i < n; ++i) {
        if (h[i].position < h[i - 1].position) {
            view.headingsInOrder = static_cast<int32_t>(i);
            break;
        }
    }
    // Sorts indices, not the entries, so that one pass over the pages serves headings in any order
    // and each page number still lands at its heading's own index.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return h[a].position < h[b].position; });

    if (!view.textStore || !view.textStore->firstBlock) return;
    for (BookmarkSlot& b : view.bookmarks)
        b.page = kUnassignedPage;

    const int64_t cover = view.coverPages;
    int64_t a = 1, blanks = 0;
    size_t next = 0;
    for (const PageFrame* p = view.firstPage; p; p = p->next, ++a) {
        int64_t c = PagePosition(*p);
        if (c < 0) {
            ++blanks;
            continue;
        }
        // Numbers leave out the cover pages. A place before this page's start lies on the last
        // page with lines: with pages 2 and 3 blank and no cover, page 4 has here 4 and before 4 -
        // 2 - 1 = 1.
        const int64_t here = a - cover, before = a - blanks - 1 - cover;
        for (; next < n; ++next) {
            int64_t pos = h[order[next]].position;
            if (pos > c) break;
            view.headingPages[order[next]] = static_cast<int32_t>(pos == c ? here : before);
        }
        for (BookmarkSlot& b : view.bookmarks) {
            // Bookmarks are not sorted, so each page checks them all; the marker keeps later pages
            // from overwriting a number already given.
            if (b.position < 0 || b.page != kUnassignedPage) continue;
            if (b.position == c) b.page = static_cast<int32_t>(here);
            if (b.position < c) b.page = static_cast<int32_t>(before);
        }
        blanks = 0;
    }
    // What starts after the last page with lines lies on that page.
    const int32_t last = static_cast<int32_t>(a - cover - blanks - 1);
    // After the walk a is one more than the page count: 5 pages, the last 2 blank, and 1 cover
    // page give 6 - 1 - 2 - 1 = 2.
    for (; next < n; ++next)
        view.headingPages[order[next]] = last;
    for (BookmarkSlot& b : view.bookmarks) {
        if (b.position >= 0 && b.page == kUnassignedPage) b.page = last;
    }
}

int32_t FindHeadingForCurrentPage(const PageView& view, platform::Point scroll) {
    int32_t number = 0;
    const PageFrame* p = StartOfView(view, scroll, number);
    if (!p) return -1;
    const int32_t areaBottom = GetPageArea(view).bottom;
    for (; p && ScrolledTop(*p, scroll) < areaBottom; p = p->next)
        ++number;
    // The loop leaves number one past the last page starting above the area's bottom: from page 3
    // with two such pages it ends at 5, so page 4 is the last shown, less the cover.
    const int32_t lastShown = std::max(number - 1, 1) - view.coverPages;
    const int32_t count =
        std::min<int32_t>(view.headingsInOrder, static_cast<int32_t>(view.headingPages.size()));
    // Searched from the back, so the last heading starting on or before the shown pages wins.
    // Headings beyond the ordered part are left out, as their pages need not rise.
    for (int32_t i = count - 1; i >= 0; --i) {
        if (view.headingPages[static_cast<size_t>(i)] <= lastShown) return i;
    }
    return -1;
}

bool HasSelectedRanges(const PageView& view) {
    for (const PageFrame* p = view.firstPage; p; p = p->next) {
        // The callback stops at the first line with a selection, so a false result means one was
        // found.
        if (!ForEachPageLine(*p, [](const compose::DisplayLine& l) { return !l.selectionRanges; }))
            return true;
    }
    return false;
}

void ClearSelectionRanges(PageView& view) {
    for (PageFrame* p = view.firstPage; p; p = p->next)
        ClearPageSelection(*p, 1);
}

// Source lines are the file's own: a line the layout hides, or one of notes only, keeps its number, so
// a number means the same line here, in the search program's hits and in an editor.
int32_t GetTopLineNumber(const PageView& view) {
    if (!view.firstPage || !view.textStore) return 1;
    const PageFrame* page = view.currentPage ? view.currentPage : view.firstPage;
    const text::SourceLineIndex lines(*view.textStore);
    if (page->firstArea && page->firstArea->firstLine) {
        const compose::DisplayLine& l = *page->firstArea->firstLine;
        return lines.LineAt(l.textBlock, l.lineIndex, l.charIndex);
    }
    // A blank page begins where the text before it ends.
    for (const PageFrame* q = page->prev; q; q = q->prev) {
        for (const TextArea* a = q->lastArea; a; a = a->prev) {
            if (!a->lastLine) continue;
            const compose::DisplayLine& l = *a->lastLine;
            // The unit right behind the line's last character, as in LineEndPosition.
            return lines.LineAt(l.textBlock, l.lineIndex, l.charIndex + geometry::CountRunUnits(l));
        }
    }
    return 1;
}

int64_t LineNumberToTextPosition(const PageView& view, int32_t n) {
    const PageFrame* first = view.firstPage;
    // A blank first page has position -1, which is raised to 0 so that callers get a usable place.
    const int64_t firstPosition = first ? std::max<int64_t>(PagePosition(*first), 0) : 0;
    if (n <= 1 || !view.textStore) return firstPosition;
    const text::TextBlock* block = nullptr;
    int32_t line = 0, column = 0;
    // A line number for which no start is found falls back to the first page, like numbers up to
    // 1.
    if (!text::SourceLineIndex(*view.textStore).StartOf(n, block, line, column)) return firstPosition;
    return MakePosition(block->number, line, column);
}

} // namespace pageview
