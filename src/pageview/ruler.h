// The two rulers of the page view: one along the top (numbered left to right, or right to left in
// vertical writing) and one down the left side, graduated in the page format's unit and aligned with the
// current page. Ticks and numbers are drawn once per layout into small cached bitmaps (strips); painting
// only fills the two bands and copies the strips of the bands that the painted area touches.
//
// Ruler coordinates: x along the top ruler is 0 at the page's left edge, y along the left ruler 0 at the
// page's top edge. Pixel values round half away from zero.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/gdi.h"
#include "settings/scale_context.h"

namespace pageview {

using platform::gfx::COLORREF;

inline constexpr int kRulerBands = 32;

// Strip length in units, ticks per strip and label step for a number of pixels per unit.
struct RulerSteps {
    int32_t length;
    int32_t ticks;
    int32_t labelStep;
};
RulerSteps ChooseRulerSteps(int32_t pixelsPerUnit);

// What one ruler is planned from: the unit's pixels (unrounded), the page length in units, the tick
// lengths across the ruler and the digit cell of the ruler font.
struct RulerAxis {
    double pixelsPerUnit = 0;
    double pageLength = 0;
    bool reversed = false; // the top ruler in vertical writing
    int32_t longTick = 0;  // also the strips' thickness
    int32_t middleTick = 0;
    int32_t shortTick = 0;
    int32_t digitWidth = 0;
    int32_t digitHeight = 0;
};

// One tick inside its strip's bitmap: where along the ruler and how long across it.
struct RulerTick {
    int32_t offset;
    int32_t length;
};

// A planned strip: ticks or one label, its rectangle in ruler coordinates and the bands it touches.
struct RulerStripPlan {
    platform::Rect rect{};
    int32_t bitmapWidth = 0;
    int32_t bitmapHeight = 0;
    std::vector<RulerTick> ticks; // tick strips
    std::u16string label;         // label strips
    uint32_t bandMask = 0;
};

struct RulerPlan {
    std::vector<RulerStripPlan> strips; // the tick strips first, then the labels
    int32_t tickStrips = 0;
    std::array<platform::Rect, kRulerBands> bands{}; // an all-zero band ends the list
    platform::Rect extent{};
};

RulerPlan PlanTopRuler(const RulerAxis& axis);
RulerPlan PlanLeftRuler(const RulerAxis& axis);
// Indexes of the strips to copy for a paint of `area` when the ruler's origin lies at (dx, dy).
std::vector<size_t> RulerStripsInArea(const RulerPlan& plan, int32_t dx, int32_t dy,
                                      const platform::Rect& area);

// One ruler's strips with their bitmaps.
struct RulerStripList {
    RulerPlan plan;
    std::vector<platform::gfx::HBITMAP> bitmaps;
};

// The ruler state of a window (beside its ScaleContext).
struct RulerState {
    platform::Rect viewRect{};
    int32_t leftBandWidth = 0;
    int32_t topBandHeight = 0;
    RulerStripList top, left;
    int32_t longTickX = 0, longTickX2 = 0, shortTickX = 0, middleTickX = 0;
    int32_t longTickY = 0, longTickY2 = 0, shortTickY = 0, middleTickY = 0;
    int32_t digitWidth = 0;
    int32_t digitHeight = 0;
    int32_t topStripCount = 0, topLabelCounter = 0;
    int32_t leftStripCount = 0, leftLabelCounter = 0;
    uint8_t topShown = 1;  // [Setting] RulerTop
    uint8_t leftShown = 1; // [Setting] RulerLeft
    platform::gfx::HFONT font = nullptr;
    platform::gfx::HBRUSH brush = nullptr;
    COLORREF background = 0; // [NormalColor] Border
    platform::gfx::HPEN pen = nullptr;
    COLORREF ink = 0; // [NormalColor] Ruler
    double scaleX = 1.0, scaleY = 1.0;
    int16_t unit = 0; // 0 centimetres, 1 inches
};

// Frees the strips' bitmaps, the font, the pen and the brush.
void DestroyRuler(RulerState& ruler);

// The ruler font: height round(-points x device dpi y / 72), normal weight, ClearType quality.
void CreateRulerFont(RulerState& ruler, const settings::ScaleContext& sc, std::u16string_view face,
                     double points);
void CreateRulerPen(RulerState& ruler, COLORREF ink);
void CreateRulerBrush(RulerState& ruler, COLORREF background);
void SetRulerViewRect(RulerState& ruler, const platform::Rect& view);
void SetRulerBandSizes(RulerState& ruler, int32_t leftBandWidth, int32_t topBandHeight);
platform::Rect GetTopRulerExtent(const RulerState& ruler);
platform::Rect GetLeftRulerExtent(const RulerState& ruler);
void SetTopRulerShown(RulerState& ruler, uint8_t shown);
void SetLeftRulerShown(RulerState& ruler, uint8_t shown);

// Rebuilds both rulers for a page of width x height in `unit` (0 cm, 1 inch); direction 0 numbers the
// top ruler left to right, any other value right to left.
void LayoutRuler(RulerState& ruler, const settings::ScaleContext& sc, platform::gfx::HDC dc, double scaleX,
                 double scaleY, double pageWidth, double pageHeight, int16_t unit, int16_t direction);

// Paints both bands: fills them, then copies the strips of the bands that `area` touches. `page` is the
// current page's rectangle, `origin` where the rulers start, `scroll` the view's scroll offset.
void DrawRulers(RulerState& ruler, platform::gfx::HDC dc, const platform::Rect& page, platform::Point origin,
                const platform::Rect& area, platform::Point scroll);

} // namespace pageview
