// Pointer positions over the page view turned into document facts: the link under the pointer (from the
// rectangles the renderers recorded), the characters a drag selects (the geometry pass of the painting
// back end over every line of the areas it crosses), the corners of the visible text and the selected
// text. Every position is in view pixels: page space minus the scroll offset.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "geometry/line_geometry.h"
#include "pageview/page_view.h"
#include "settings/window_settings.h"

namespace pageview {

// HitTestLink results.
inline constexpr int kOnNoPage = 0;
inline constexpr int kOnHorizontalPage = 1;
inline constexpr int kOnVerticalPage = 2;
inline constexpr int kOnLink = 3;
inline constexpr int kDocumentLoading = 4;

struct LinkHit {
    bool changed = false; // the hovered pieces differ from before: repaint
    int16_t kind = 0;     // of the link reported
    std::u16string target; // empty: no target
};

// Lights the link pieces under point (at most three: the head of a link whose continuation is hit, the
// piece hit, the piece continuing it) and reports the link; loading wins over everything.
int HitTestLink(PageView& view, platform::Point point, platform::Point scroll, LinkHit& out);

// What a selection pass needs besides the view.
struct SelectionContext {
    const settings::WindowSettings* settings = nullptr;
    std::u16string_view documentPath;
    bool scrapbook = false;        // window number 888
    geometry::PassDevices devices; // the paint's device context on the GDI path; pixelsPerDip
};

// The drag from the view's anchor to point: clears the old selection, selects across pages and returns
// the drag-scroll code (edge codes 10-32, 1-4 from a window-sized or spread page, else 0).
int16_t UpdateSelection(PageView& view, platform::Point point, platform::Point scroll, const SelectionContext& c);

// mode 0 the pointer's page, 1 a page after the anchor's, 2 a page before it; linkType names which way the
// previous range links to this page. Without points the lines' selections are only cleared.
int16_t HitTestPageAreas(PageView& view, PageFrame& page, platform::Point scroll, compose::SelectionRange* previous,
                         compose::SelectionRange** first, compose::SelectionRange** last, const platform::Point* start,
                         const platform::Point* end, int16_t mode, int16_t linkType, const SelectionContext& c);

// Selection mode over every line of the area; the last line's result.
compose::SelectionRange* HitTestAreaLines(PageView& view, TextArea& area, const PageFrame& page,
                                          platform::Point scroll, const platform::Point* start,
                                          const platform::Point* end, const SelectionContext& c);

// Range mode over the area's lines through lastLine: the view rectangle of range (empty when not met)
// and where it lies in the page.
void ComputeAreaHighlightRects(PageView& view, TextArea& area, const PageFrame& page, platform::Point scroll,
                               const compose::SelectionRange* range, const compose::DisplayLine* lastLine,
                               platform::Rect& outRect, int16_t& hintX, int16_t& hintY, const SelectionContext& c);

// Kinds 1 and 2: the end (right or left, bottom) of the last visible area; 3 and 4 the beginning (right or
// left, top) of the first. False when no area is visible.
bool GetTextAreaCorner(const PageView& view, int kind, platform::Point scroll, platform::Point& out);

// The selected text of the selected pages, appended to buffer (null: only counted); index advances.
int32_t GetSelectionText(const PageView& view, std::u16string* buffer, int32_t& index,
                         const settings::WindowSettings& settings);

// The drag-scroll code of a point near the edges of the text part (10-pixel margin).
int16_t EdgeCode(const platform::Rect& textPart, platform::Point point);

} // namespace pageview
