/*
 * Keeps the bookmark slots of a view and converts between places in the page chain and shown page
 * numbers for the go-to-page dialog. The dialog's path runs from PrepareGoToPage through
 * StepGoToPage and ConfirmGoToPage to ApplyGoToPage, which adds back the cover pages that the
 * first one took off.
 */
#include "pageview/bookmarks.h"

#include <algorithm>

#include "pageview/page_view.h"
#include "pageview/view_position.h"

namespace pageview {

int AddBookmark(PageView& view, int64_t position, int32_t topPageNumber) {
    int32_t stored = StoredPosition(position);
    if (stored < 0) return kBookmarkNotStorable;
    int firstFree = -1, lastUsed = -1;
    for (int i = 0; i < kBookmarkSlots; ++i) {
        if (view.bookmarks[i].position == -1) {
            if (firstFree < 0) firstFree = i;
        } else {
            lastUsed = i;
            if (view.bookmarks[i].position == stored) return kBookmarkStored;
        }
    }
    // With slots 0, 1 and 3 used, the new bookmark goes to slot 4 and the gap at 2 stays; once
    // slot 9 is used as well, the next one fills slot 2.
    int slot;
    if (view.bookmarks[kBookmarkSlots - 1].position != -1) {
        if (firstFree < 0) return kBookmarksFull;
        slot = firstFree;
    } else {
        slot = lastUsed + 1;
    }
    view.bookmarks[slot].position = stored;
    view.bookmarks[slot].page = topPageNumber - view.coverPages;
    return kBookmarkStored;
}

GoToPageParams PrepareGoToPage(const PageView& view) {
    GoToPageParams p;
    p.value = view.currentPageNumber - view.coverPages;
    p.maxPage = view.pageCount - view.coverPages;
    // With 2 cover pages and 10 pages in the chain the shown numbers run from -1 to 8, so the
    // covers are reached through zero and below.
    p.minPage = 1 - view.coverPages;
    return p;
}

int32_t ParsePageNumberText(std::u16string_view text, bool& invalid) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    int64_t n = 0;
    size_t digits = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        // Capping at each digit keeps n from overflowing on a long run of digits.
        n = std::min<int64_t>(n * 10 + (text[i] - u'0'), INT32_MAX);
        ++i;
    }
    // Without digits nothing converts and the whole text remains.
    if (i == digits) {
        invalid = !text.empty();
        return 0;
    }
    invalid = i < text.size();
    return static_cast<int32_t>(negative ? -n : n);
}

bool StepGoToPage(GoToPageParams& p, std::u16string_view text, int delta, int32_t& shown) {
    bool invalid = false;
    int32_t n = ParsePageNumberText(text.substr(0, std::min(text.size(), kGoToPageTextLimit)), invalid);
    if (invalid) {
        p.invalid = 1;
        return false;
    }
    n = delta >= 0 ? std::max(n - 1, p.minPage) : std::min(n + 1, p.maxPage);
    shown = n;
    p.invalid = 0;
    return true;
}

bool ConfirmGoToPage(GoToPageParams& p) {
    if (p.invalid) return false;
    // The lower limit is applied last and wins when there are no pages: max 0 and min 1 give 1.
    p.result = std::max(std::min(p.value, p.maxPage), p.minPage);
    return true;
}

bool ApplyGoToPage(PageView& view, int32_t shownPage, int32_t& scrollY) {
    int64_t number = static_cast<int64_t>(view.coverPages) + shownPage;
    if (number < 1 || number > static_cast<int64_t>(view.pageIndex.size())) return false;
    view.currentPageNumber = static_cast<int32_t>(number);
    view.currentPage = view.pageIndex[static_cast<size_t>(number - 1)].page;
    scrollY = view.currentPage->top - view.pageAreaOffsetY - view.viewRect.top;
    return true;
}

} // namespace pageview
