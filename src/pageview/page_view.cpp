/*
 * Sets a page view up, empties its parts, frees its pages and inserts new ones into the doubly
 * linked chain. Construction creates the font set list first, then brings the document state to
 * empty, partly through reset functions that can also be called singly. The chain is held by raw
 * pointers, so FreePageChain, which the destructor runs too, is what deletes the pages.
 */
#include "pageview/page_view.h"

#include "compose/compose_line.h"
#include "fonts/font_set.h"
#include "pageview/page_format.h"

namespace fonts {
// Defined here because the header knows FontSetList only by a forward declaration.
void FontSetListDeleter::operator()(FontSetList* list) const {
    DestroyFontSetList(list);
}
} // namespace fonts

namespace pageview {

PageView::PageView() : fontSets(new fonts::FontSetList{}) {
    ConstructPageView(*this);
}

PageView::~PageView() {
    FreePageChain(*this);
}

PageView& ConstructPageView(PageView& view) {
    view.firstPage = view.lastPage = view.currentPage = nullptr;
    view.pageCount = 0;
    view.pageIndex.clear();
    view.currentPageNumber = 0;
    view.coverPages = 0;
    ClearHeadings(view);
    view.titleLines.Clear();
    ResetBookmarks(view);
    return view;
}

void ResetCharCellFonts(PageView& view) {
    // Without a current font set there is no key to hand on, and the cells stay as they are.
    if (!view.fontSets || !view.fontSets->current) return;
    compose::ResetCharCellFonts(*view.cells, fonts::KeyOf(*view.fontSets->current));
}

fonts::FontSetList& ResetFontSetList(PageView& view) {
    view.fontSets.reset(new fonts::FontSetList{});
    return *view.fontSets;
}

void ClearHeadings(PageView& view) {
    view.headings.Clear();
    view.headings.entries.reserve(compose::HeadingTable::kMaxEntries);
    view.headingsInOrder = 0;
}

compose::ParagraphFormatList& ResetParagraphFormatList(PageView& view) {
    view.paragraphFormats.Clear();
    return view.paragraphFormats;
}

void FreePageChain(PageView& view) {
    PageFrame* page = view.firstPage;
    while (page) {
        // The link is read before the delete because it goes with the page.
        PageFrame* next = page->next;
        delete page;
        page = next;
    }
    view.firstPage = view.lastPage = view.currentPage = nullptr;
    // The hit points into the freed pages; drawing must never read it again.
    ForgetSearchHit(view);
}

void ResetBookmarks(PageView& view) {
    for (BookmarkSlot& slot : view.bookmarks)
        slot = BookmarkSlot{};
    view.bookmarkTags.fill(kNoBookmarkTag);
    view.bookmarksChanged = 0;
}

PageFrame* AppendPageFrame(PageView& view) {
    auto* page = new PageFrame;
    AddTextArea(*page);
    // Insertion goes by the current page, not the last one: with pages A and C and A current, a
    // new page B gives A, B, C, and lastPage stays C.
    PageFrame* after = view.currentPage;
    if (!after) {
        // An empty chain, or no current page: the new page leads the chain.
        page->next = view.firstPage;
        if (view.firstPage) view.firstPage->prev = page;
        view.firstPage = page;
        if (!view.lastPage) view.lastPage = page;
    } else {
        page->prev = after;
        page->next = after->next;
        if (after->next) after->next->prev = page;
        after->next = page;
        if (view.lastPage == after) view.lastPage = page;
    }
    view.currentPage = page;
    return page;
}

void SetCurrentPageFrameFormat(PageView& view, PageFormat* format) {
    if (view.currentPage) view.currentPage->format = format;
}

} // namespace pageview
