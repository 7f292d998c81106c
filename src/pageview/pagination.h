// Pagination: the document's text store poured into pages of display lines, one line composed at a time,
// with lines carried over to the next area or page, forced page starts with blank pages for the right
// parity, cover pages, running heads and headings.
//
// The composer's state words go by several names: the layout word (LayoutState) is also called the
// compose result (composeResult) and holds the break marks 0x20, 0x40, 0x80 and 0x1000000; the range word
// (RangeState) is also the line state (lineState). The result of one composition (LineComposeResult)
// holds only 0x1, 0x2, 0x4 and 0x10.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/gdi.h"

namespace compose {
struct DisplayLine;
struct SearchLayoutOptions;
} // namespace compose
namespace settings {
struct WindowSettings;
}
namespace text {
struct TextBlock;
}

namespace pageview {

struct PageView;
struct PageFrame;

// Composer state carried from line to line, area to area and page to page.
struct ComposerState {
    uint32_t layoutState = 0;
    uint32_t rangeState = 0;
    uint16_t carry = 0;
    int16_t paragraphFlags = 0;
    int16_t extentMin = 32767;
    int16_t extentMax = -32768;
};

struct SourcePosition {
    const text::TextBlock* block = nullptr; // null: the text is exhausted
    int16_t line = 0;
    int16_t column = 0;
};

// One composition: the line to fill (source position, position and paragraph format already set) and
// the extents it may take, in the layout unit.
struct ComposeRequest {
    double extentLeft = 0;                              // across the lines, left in the area
    double areaExtent = 0;                              // across the lines, the whole area
    double lineLength = 0;                              // along the line
    int16_t unit = 0;                                   // the page format's PageUnit
    const settings::WindowSettings* settings = nullptr; // the run's copy, with the page format's values
    uint8_t continueLayout = 0;
    std::u16string_view documentPath; // for inline images
    // Out.
    SourcePosition next;
    double advance = 0; // from this line's position to the next line's
};

// The line composer as pagination drives it; it also appends headings and title lines to the view.
// Returns the LineComposeResult.
using ComposeLineFn =
    std::function<uint16_t(compose::DisplayLine& line, ComposeRequest& request, ComposerState& state)>;
// Advance of a line already placed, for continuing an area that holds lines.
using LineAdvanceFn = std::function<double(const compose::DisplayLine& line,
                                           const settings::WindowSettings& settings, int16_t unit)>;

// What pagination reports and asks while it runs; every hook may be empty.
struct PaginationHooks {
    std::function<void(const char16_t* caption)> showProgress;
    std::function<void(int percent)> setProgress; // also pumps pending window messages
    std::function<void()> hideProgress;
    std::function<bool()> closeRequested;
    std::function<void(const char16_t* message)> showWarning;
    // After a layout that ran to its end (not one ended by a close request): the window refreshes
    // what shows page numbers.
    std::function<void()> finished;
    // After every page the layout filled, the next page (the one it fills now) being current; not in the
    // search program's layout.
    std::function<void()> pageFilled;
};

struct Paginator {
    // The device context measuring goes through; pagination selects the current font set's main font
    // into it for the run and gives it its previous font back at the end.
    platform::gfx::HDC dc = nullptr;
    ComposeLineFn compose;
    LineAdvanceFn lineAdvance;
    PaginationHooks hooks;
    std::u16string documentPath; // for inline images
    int16_t windowNumber = 999;  // 888: the scrapbook window, which has no cover pages
    uint8_t olderThanWindows81 = 0;
    uint8_t olderThanWindows10 = 0;
    // The search program's layout: pages are neither placed nor indexed (no page limit), the layout
    // always starts afresh, each area's extents always carry into the previous area, and no navigation
    // heading or heading page is recorded.
    const compose::SearchLayoutOptions* search = nullptr;
};

inline constexpr const char16_t* kPaginationCaption = u"ページ作成中";
inline constexpr const char16_t* kTooManyPagesMessage =
    u"ページ数が上限に達したため、以降のページは作成されません。";

// Lays the text out from start. continueLayout 0 starts afresh (the state words start as new); 1
// continues on the current page and area with the caller's state (the scrapbook's further scraps).
void PaginateDocument(PageView& view, const Paginator& paginator, SourcePosition start,
                      const settings::WindowSettings& settings, uint8_t continueLayout, ComposerState& state,
                      int32_t blockCount, int32_t lineCount);

// Drops the whole layout and starts a new one with one empty, placed page.
void ResetPagination(PageView& view, uint8_t vScrollBarOption);

// The search layout's reset: the layout dropped and one empty page with its areas, not placed.
void ResetSearchLayout(PageView& view);

// Frees the selection ranges of the page's lines; makes the first area current when first is 1 and the
// last area otherwise; returns the flag inverted.
int ClearPageSelection(PageFrame& page, int first);

// The heading chosen as running head (index into the view's headings, -1 none).
int32_t ChooseRunningHead(const PageView& view, uint8_t headingPriority, int16_t pendingHeadingFlags);

} // namespace pageview
