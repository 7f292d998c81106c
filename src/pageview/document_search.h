// Searching the laid-out document as the reader sees it: plain text (case folding, whole words) or a
// regular expression. Every hit is marked as SelectionRanges on the display lines it covers, one hit
// becomes the current one relative to the current page and the direction, and the view is scrolled to
// it. Stepping to the next or the previous marked hit needs no new search; in record mode a step skips
// the other fields of the record's line.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "pageview/page_hit_test.h"
#include "pageview/pagination.h"
#include "platform/base/geometry.h"
#include "platform/gfx/gdi.h"

namespace compose {
struct SelectionRange;
struct DisplayLine;
} // namespace compose

namespace pageview {

struct PageView;
struct FindEngine;
struct SearchUnit;

// What every search and step is handed and what it reports.
struct SearchCall {
    platform::gfx::HDC dc = nullptr;
    platform::Point scroll{};          // the view's scroll position
    std::u16string_view documentPath;  // inline images resolve against it
    int32_t verticalRulerRight = 0;    // right edge of the vertical ruler's rectangle (0: none)
    int32_t horizontalRulerBottom = 0; // bottom edge of the horizontal ruler's rectangle (0: none)
    PaginationHooks hooks;             // progress ("検索中") and the close request
    // What finds the hit's rectangle on a page larger than the view (no settings: the page is shown
    // from its top instead).
    SelectionContext selection;
    // Out.
    platform::Point delta{};   // what the caller subtracts from its scroll position
    uint8_t formatChanged = 0; // the hit page has another PageFormat than the page shown before
};

inline constexpr const char16_t* kSearchCaption = u"検索中";
inline constexpr const char16_t* kRegexErrorTitle = u"正規表現";
// Documents of more pages than this show the progress dialog while searched.
inline constexpr int32_t kSearchProgressPages = 500;

// Marks every hit of the engine's SearchText and scrolls to the current one. False when no hit is
// current (the hits stay marked) or a close was requested.
bool SearchDocument(PageView& view, const FindEngine& engine, SearchCall& call, bool forward);
bool GoToNextHit(PageView& view, SearchCall& call, bool recordMode);
bool GoToPrevHit(PageView& view, SearchCall& call, bool recordMode);
// Brings the current hit into view; its page, area and line become current. True when the hit page's
// PageFormat differs from the current page's.
bool ScrollToHit(PageView& view, SearchCall& call);

// How hits are recorded during one search: which area ordinal the search starts at and in which
// direction, with the current hit chosen on the way.
struct HitRecorder {
    int64_t startOrdinal = 0;
    bool forward = true;
    bool anyHit = false;
    // Ranges added, when the caller wants to be able to take them back.
    std::vector<std::pair<compose::DisplayLine*, compose::SelectionRange*>>* added = nullptr;
    // Records [start, start + count) of the unit's text; returns the hit's first range (null when
    // nothing new was marked).
    compose::SelectionRange* Add(PageView& view, const SearchUnit& unit, int32_t start, int32_t count);
};

// The area ordinal at which a search from the current page starts: its first area forwards, its last
// backwards (-1 when there is no current page).
int64_t StartOrdinal(const PageView& view, bool forward);

// The case fold of the plain search: ASCII, Latin-1 and full-width small letters to their capitals,
// U+00FF to U+0178; nothing else.
char16_t FoldSearchUnit(char16_t c);
// The 37 word separators of whole-word matching.
bool IsWordSeparator(char16_t c);

} // namespace pageview
