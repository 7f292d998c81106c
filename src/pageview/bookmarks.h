// Bookmarks of the current document and the page arithmetic of the go-to-page dialog. Page numbers here
// are the numbers shown to the user: the page's place in the chain less the cover pages.
#pragma once

#include <cstdint>
#include <string_view>

namespace pageview {

struct PageView;

inline constexpr int kBookmarkStored = 1;      // stored, or the position was bookmarked already
inline constexpr int kBookmarksFull = 2;       // all ten slots are in use
inline constexpr int kBookmarkNotStorable = 0; // the position does not fit a stored position

// Adds the bookmark for the view's top position and the page number at the top of the view. New
// bookmarks follow the last used slot; gaps are filled only once the tenth slot is taken.
int AddBookmark(PageView& view, int64_t position, int32_t topPageNumber);

// Parameter block of the go-to-page dialog.
struct GoToPageParams {
    int32_t value = 0;
    int32_t maxPage = 0;
    int32_t minPage = 0;
    int32_t result = 0;
    int16_t invalid = 0; // the edit box does not hold a valid number
};

inline constexpr size_t kGoToPageTextLimit = 8;

GoToPageParams PrepareGoToPage(const PageView& view);
// Reads a decimal number the way the dialog does; invalid when characters remain after it (an empty text
// is 0 and valid).
int32_t ParsePageNumberText(std::u16string_view text, bool& invalid);
// The up-down arrows: down (delta >= 0) lowers the number by one, up raises it, within the page range.
// False (nothing changes but the invalid flag) when the text does not hold a number.
bool StepGoToPage(GoToPageParams& params, std::u16string_view text, int delta, int32_t& shown);
// OK: the result is the value limited to the range; false while the text is invalid.
bool ConfirmGoToPage(GoToPageParams& params);
// Makes the chosen page current and returns the vertical scroll that puts its top at the top of the page
// area; false when the index has no such page.
bool ApplyGoToPage(PageView& view, int32_t shownPage, int32_t& scrollY);

} // namespace pageview
