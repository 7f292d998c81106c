// Page drawing with GDI: the visible pages of a view composed in its off-screen DC (paper, picture, text,
// outline, page number, running heads, bookmark mark, desk) and copied to the target in one transfer;
// the lower two levels draw one page's areas and one area's lines, for the screen and for printers.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "compose/display_line.h"
#include "platform/base/geometry.h"
#include "platform/gfx/gdi.h"
#include "render/area_lines.h"

namespace settings {
struct ScaleContext;
struct WindowSettings;
} // namespace settings

namespace pageview {

struct PageView;
struct PageFrame;
struct TextArea;

// The rectangle a paint composes: the view rectangle, or the band a scroll uncovered (redrawRects[0]
// vertical, [1] horizontal) widened along the scroll by 30 x k (20 x k in the scrapbook window or
// across the writing), k = 1 + 0.25 x zoom level.
platform::Rect PaintRectangle(const std::array<platform::Rect, 2>& bands, const platform::Rect& viewRect,
                              int16_t zoomLevel, bool vertical, bool scrapbook);

// A band of redrawRects that is all zero: none.
bool IsNoBand(const platform::Rect& band);

// A page the walk draws, or a reason to pass over it: stop at the first page at or below the paint
// rectangle's bottom; skip one outside the paint rectangle or above the view. clip: the intersection.
enum class PageVisit { Draw, Skip, Stop };
PageVisit VisitPage(const platform::Rect& page, const platform::Rect& paint, const platform::Rect& viewRect,
                    platform::Rect& clip);

// The eight corner lines of a text area: 10 pixels from each corner, pointing away from the area.
struct CornerLine {
    platform::Point from, to;
};
std::array<CornerLine, 8> CornerMarkLines(const platform::Rect& area);

// The view rectangle less the page-area offsets and insets.
platform::Rect PageAreaViewRect(const PageView& view);

// The page rectangle on the window: the stored edges are inclusive.
platform::Rect PageWindowRect(const PageFrame& page, platform::Point viewPosition);

// Draws the page area of the window into target. viewPosition: the scroll position.
void DrawPagesGdi(PageView& view, platform::gfx::HDC target, platform::Point viewPosition,
                  const settings::WindowSettings& settings, std::u16string_view documentPath, bool scrapbook);

// Draws the text areas of one page. The screen passes scale 0 and offsets 0 (and gets the corner
// marks); printers their scale factors and sheet offsets. snapshot takes the page format's values.
void DrawPageAreasGdi(PageFrame& page, platform::gfx::HDC dc, const settings::ScaleContext& scale,
                      platform::Point scroll, platform::gfx::HPEN cornerPen, platform::gfx::HPEN outlinePen,
                      const platform::Rect& clip, const compose::SelectionRange* hit,
                      settings::WindowSettings& snapshot, std::u16string_view documentPath, double scaleX,
                      double scaleY, int32_t offsetX, int32_t offsetY);

// What the renderer reads of a text area: lines, rectangle, start state, used extent, ruled sides.
render::AreaLines AreaLinesOf(const TextArea& area);

// The renderer's request for one page's areas; documentPath must outlive it.
render::AreaDrawRequest AreaDrawRequestOf(const settings::ScaleContext& scale, int16_t pageUnit,
                                          platform::Point scroll, const platform::Rect& clip,
                                          const compose::SelectionRange* hit,
                                          const settings::WindowSettings& snapshot,
                                          const char16_t* documentPath, double scaleX, double scaleY,
                                          int32_t offsetX, int32_t offsetY, int16_t direction);

// Draws one area's lines, carrying the renderer's state from line to line.
void DrawAreaLinesGdi(const TextArea& area, platform::gfx::HDC dc, const settings::ScaleContext& scale,
                      int16_t pageUnit, platform::Point scroll, const platform::Rect& clip,
                      const compose::SelectionRange* hit, const settings::WindowSettings& snapshot,
                      std::u16string_view documentPath, double scaleX, double scaleY, int32_t offsetX,
                      int32_t offsetY, int16_t direction);

// Redraws only the outlines of the visible pages on a window DC; records the current page's number.
void DrawPageFrames(PageView& view, platform::gfx::HDC dc, platform::Point viewPosition,
                    const settings::WindowSettings& settings);

} // namespace pageview
