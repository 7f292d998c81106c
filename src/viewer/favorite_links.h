// The link entries of a favourite, taken from the laid-out document: every link of kind 1 (a note
// "［＃a href=1" with its target, the link text, then "［＃a href終わり］") found in the source text
// of the display lines' runs, page by page, handed to the favourites store as plain records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databases/favorites_store.h"
#include "platform/base/handles.h"

namespace compose {
struct DisplayLine;
}
namespace pageview {
struct PageView;
}

namespace viewer {

// Texts and targets longer than this are cut.
inline constexpr size_t kLinkTextUnits = 4096;

// Carried from display line to display line: a link may begin on one line and end on a later one.
struct LinkScanState {
    int16_t state = 0; // 0 outside a link, 1 the opening note seen, 2 inside the link text
    std::u16string target;
    std::u16string text;
};

// Scans one display line's runs; each link closed on it is appended to `links` with `page`.
void CollectLinkEntriesOfLine(const compose::DisplayLine& line, LinkScanState& scan, int32_t page,
                              std::vector<databases::FavoriteLinkRecord>& links);
// Every link of the page view's pages in document order.
std::vector<databases::FavoriteLinkRecord> CollectFavoriteLinks(const pageview::PageView& view);
// Rebuilds the manager's link entries from the page view (the database open, the mutex held).
void RefreshFavoriteLinks(const pageview::PageView& view, platform::WindowHandle owner,
                          databases::FavoritesManager& m);

} // namespace viewer
