// Reading positions that survive a relayout. A position is the source place of a character packed as
// (block number x 1024 + line within the block) x 1024 + unit within the line; it is computed in 64 bits
// and stored in 32, where a position that does not fit is stored as none (-1).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/geometry.h"
#include "text/text_position.h"

namespace compose {
struct DisplayLine;
}

namespace pageview {

struct PageView;
struct PageFrame;

inline constexpr int32_t kNoPosition = text::kNoTextPosition;
constexpr int64_t MakePosition(int64_t block, int64_t line, int64_t column) {
    return text::MakeWidePosition(block, line, column);
}
using text::StoredPosition;

// Position of a line's first character, and of the place right behind its last.
int64_t LinePosition(const compose::DisplayLine& line);
int64_t LineEndPosition(const compose::DisplayLine& line);
// Position of a page (its first area's first line); -1 for a page without lines.
int64_t PagePosition(const PageFrame& page);

// The position at the top of the view; pageNumber gets the first visible page's place, endPosition the
// position of the first page below the page area (-1 when the view reaches the end of the layout).
int64_t GetTopPosition(const PageView& view, platform::Point scroll, int32_t& pageNumber,
                       int64_t& endPosition);
// Makes the page holding position current and puts its top at the top of the page area.
void GoToPosition(PageView& view, int64_t position, platform::Point& scroll);
// While a layout still fills the page filling: the page GoToPosition would make current, with scroll set
// as it would set it, when every page the view shows there is laid out already; otherwise null (scroll
// untouched).
PageFrame* LaidOutViewAt(const PageView& view, int64_t position, const PageFrame& filling,
                         platform::Point& scroll);
// Makes the first page of the most visible row current; changed tells whether it moved. True when the new
// current page has another page format than the old one.
bool UpdateCurrentPage(PageView& view, platform::Point scroll, uint8_t& changed);
// Steps to the next (direction 0) or previous page. change.y is how much the vertical scroll must shrink
// to show its top at the top of the page area. False when there is no such page; otherwise true when the
// page format differs.
bool StepPage(PageView& view, int direction, platform::Point& change, platform::Point scroll);
// The first page from the top of the view that contains point (edges included), or stop when the walk
// reaches it first; fraction gets the point's place within the page.
PageFrame* FindPageAtPoint(PageView& view, platform::Point scroll, platform::Point point, float fraction[2],
                           const PageFrame* stop);
// Shows the page holding the anchor or label of that name.
bool GoToAnchor(PageView& view, std::u16string_view id, platform::Point& scroll);
// Gives every heading and bookmark the page number shown for it.
void AssignHeadingPages(PageView& view);
// Index of the heading the headings dialog marks as current, -1 none.
int32_t FindHeadingForCurrentPage(const PageView& view, platform::Point scroll);
bool HasSelectedRanges(const PageView& view);
void ClearSelectionRanges(PageView& view);
// 1-based source line at which the current page begins.
int32_t GetTopLineNumber(const PageView& view);
// Position of the first character of 1-based source line n.
int64_t LineNumberToTextPosition(const PageView& view, int32_t n);

} // namespace pageview
