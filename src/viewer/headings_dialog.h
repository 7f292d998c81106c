// The modeless headings and bookmarks dialog: the headings pagination found with their pages, the ten
// bookmark slots of the page view (renamed, deleted and sorted in place), jumps to either, and its place
// and size kept in the settings. It owns none of the lists it shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compose/heading_table.h"
#include "databases/tool_window_support.h"
#include "pageview/page_view.h"
#include "platform/base/geometry.h"
#include "platform/base/handles.h"

namespace viewer {

// Messages to the dialog and to its owner.
inline constexpr uint32_t kHeadingsOptionsChangedMessage = 32879, kSelectHeadingRowMessage = 32880,
                          kJumpToTargetMessage = 32803, kBookmarkOptionsChangedMessage = 32878,
                          kSaveToolWindowGeometryMessage = 32824;
inline constexpr int32_t kUnplacedHeadingsDialog = -9999;

using BookmarkSlots = std::array<pageview::BookmarkSlot, pageview::kBookmarkSlots>;
using BookmarkRowMap = std::array<int16_t, pageview::kBookmarkSlots>;

struct HeadingsDialogState {
    platform::WindowHandle dialog = 0, owner = 0;
    const compose::HeadingTable* headings = nullptr;
    const std::vector<int32_t>* headingPages = nullptr;
    BookmarkSlots* bookmarks = nullptr;
    platform::WindowHandle headingList = 0, bookmarkList = 0, activeList = 0, renameEdit = 0;
    double scaleX = 1.0, scaleY = 1.0;
    BookmarkRowMap rowMap{};
    int32_t posX = kUnplacedHeadingsDialog, posY = kUnplacedHeadingsDialog, growX = 0, growY = 0;
    uint8_t autoClose = 0, headingTrace = 0;
    int32_t selectedHeading = -1;
    bool active = false;
    uint64_t activatedTick = 0;
    // The layout: the template's size (also the smallest), its default place and the first places of
    // the controls.
    platform::Size minSize{};
    platform::Point defaultPlace{};
    std::vector<databases::ControlPlace> places;
    bool sortByNameDescending = false, sortByPositionDescending = false;
};

// Page numbers as the lists show them: whole, with a comma before every group of three digits.
std::u16string HeadingPageText(int32_t page);
// "大", "中", "小" for levels 1 to 3.
std::u16string_view HeadingLevelText(int16_t level);
// A bookmark row's name: its own, or "しおり " and its slot number 1 to 10.
std::u16string BookmarkRowName(const pageview::BookmarkSlot& slot, int index);
// The used slots in order, then -1.
BookmarkRowMap MakeBookmarkRowMap(const BookmarkSlots& slots);
// Sorts the slots in place: column 0 by name, 1 by position; used slots first in both directions.
void SortBookmarkSlots(BookmarkSlots& slots, int column, bool descending);
// Stores at most 31 units of the text as the name of the row's slot; false for a row without one.
bool RenameBookmarkRow(BookmarkSlots& slots, const BookmarkRowMap& map, int row, std::u16string_view text);
// Frees the slots of the rows and compacts the map; true when any freed bookmark had a name.
bool DeleteBookmarkRows(BookmarkSlots& slots, BookmarkRowMap& map, const std::vector<int>& rows);

// Creates the dialog hidden, owned by the main window, at its stored place and size.
bool CreateHeadingsBookmarksDialog(HeadingsDialogState& state, platform::WindowHandle owner);
// Hands the dialog the lists and rebuilds them: kind 0 both lists, otherwise only the bookmarks.
void RefreshHeadingsBookmarksDialog(HeadingsDialogState& state, const compose::HeadingTable& headings,
                                    const std::vector<int32_t>& headingPages, BookmarkSlots& bookmarks,
                                    double scaleX, double scaleY, int kind);

intptr_t HeadingsBookmarksDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                     intptr_t lParam);

} // namespace viewer
