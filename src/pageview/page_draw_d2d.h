// Page drawing with Direct2D: the visible pages of a view drawn straight into its render target between
// one BeginDraw and one EndDraw. After a scroll the previous picture, shifted by scrollDistance, is reused
// and only the uncovered band is drawn on top; the page outlines are drawn last, after a copy of the
// picture is kept for the next scroll. Geometry is device pixels, divided by pixelsPerDip for Direct2D.
// Also the Direct2D forms of the page texts (page numbers, running heads, bookmark marks), their
// DirectWrite layouts, and the background picture as a Direct2D bitmap.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "compose/display_line.h"
#include "platform/base/geometry.h"
#include "platform/dwrite/com.h"
#include "settings/scale_context.h"

namespace settings {
struct WindowSettings;
}

namespace pageview {

struct PageView;
struct PageFrame;
struct TextArea;

// Draws the page area of the window and returns the result of EndDraw (E_POINTER without a render
// target or brush). A band set with no previous picture to shift paints the whole view.
platform::HRESULT DrawPagesD2D(PageView& view, platform::Point viewPosition,
                               const settings::WindowSettings& settings, std::u16string_view documentPath,
                               bool scrapbook);

// Draws the text areas of one page (and, at scale 0, the corner marks of each area).
void DrawPageAreasD2D(PageView& view, PageFrame& page, const settings::ScaleContext& scale,
                      platform::Point scroll, const platform::Rect& clip, const compose::SelectionRange* hit,
                      settings::WindowSettings& snapshot, std::u16string_view documentPath, double scaleX,
                      double scaleY);

// Draws one area's lines with the Direct2D line renderer.
void DrawAreaLinesD2D(PageView& view, const TextArea& area, const settings::ScaleContext& scale,
                      int16_t pageUnit, platform::Point scroll, const platform::Rect& clip,
                      const compose::SelectionRange* hit, const settings::WindowSettings& snapshot,
                      std::u16string_view documentPath, double scaleX, double scaleY, int16_t direction);

// ---- Page texts ----

// The two work arrays of one paint (advances and cluster positions of a measured text).
struct PageTextWork {
    static constexpr int kUnits = 4097;
    std::vector<float> advances = std::vector<float>(kUnits);
    std::vector<int32_t> clusters = std::vector<int32_t>(kUnits);
};

// Replace the page-number (or running-head) GDI font and DirectWrite objects by a text format of the
// face at the size in DIPs (points x 96 x conversion dpi / 72 / device dpi) in a new layout.
// E_OUTOFMEMORY when an object cannot be made, else the result of installing the format.
platform::HRESULT CreatePageNumberTextFormat(PageView& view, std::u16string_view face, double points,
                                             const settings::ScaleContext& scale);
// The running head's layout also takes the nine fallback faces of the running-head face and the
// colour-font switch.
platform::HRESULT CreateRunningHeadTextFormat(PageView& view, std::u16string_view face, double points,
                                              uint8_t bold, uint8_t colorFont,
                                              const settings::ScaleContext& scale);

// Whether a text holds an emoji sequence (a zero-width joiner or a skin-tone modifier).
bool HasEmojiSequence(std::u16string_view text);

// Draw on the view's render target as their GDI twins do on a device context.
void DrawPageNumberD2D(PageView& view, int16_t code, double adjustX, double adjustY,
                       const platform::Rect& page, const platform::Rect& margins, int32_t m,
                       const settings::WindowSettings& snapshot, PageTextWork& work);
void DrawBookmarkMarkD2D(PageView& view, int16_t code, const platform::Rect& page, int32_t m,
                         PageTextWork& work);
// x, y: the inward and outward shifts in pixels, not rounded.
void DrawRunningHeadsD2D(PageView& view, const PageFrame& page, const platform::Rect& frame, int32_t m,
                         float x, float y, const settings::WindowSettings& snapshot, bool scrapbook,
                         PageTextWork& work);

} // namespace pageview
