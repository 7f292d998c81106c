/*
 * Plans, renders and draws the rulers along the top and left of a page. LayoutRuler measures the
 * digits, describes each side as a RulerAxis and has it planned as strips of ticks followed by
 * number labels, then renders each strip into its own bitmap. DrawRulers copies only the strips
 * near the painted area, found through up to 32 bands and a bit mask per strip. Plans, bitmaps,
 * font, pen and brush live in RulerState. The bitmaps hold finished pixels, so a new font, colour
 * or scale shows only after LayoutRuler runs again.
 */
#include "pageview/ruler.h"

#include <algorithm>
#include <cmath>

#include "platform/base/strings.h"

namespace pageview {

namespace gfx = platform::gfx;
using platform::Rect;
using settings::RoundHalfAwayFromZero;

namespace {

// Absorbs floating-point error, so a page that is an exact multiple of the strip length does not
// gain a sliver of an extra strip.
constexpr double kEpsilon = 1e-9;

// A tick strip along the ruler, in pixels: its unrounded start and end, its first and last pixel.
struct Span {
    double start, end;
    int32_t low, high;
    // Not the same formula in both directions: forward strips use high - low, reversed ones high -
    // low + 1.
    int32_t length; // of its bitmap along the ruler
    std::vector<RulerTick> ticks;
    int32_t labelAt; // the strip's first tick
};

// k is the tick's index within its strip. With 10 ticks number 5 is middle-sized, with 20 ticks
// numbers 5, 10 and 15 are, and with fewer than 10 all but the first are short.
int32_t TickLength(const RulerAxis& axis, int32_t k, int32_t ticks) {
    if (k == 0) return axis.longTick;
    if (ticks >= 10 && k % 5 == 0) return axis.middleTick;
    return axis.shortTick;
}

// Forward strips: [0, L], [L, 2L], ... and a last one up to the page's end.
std::vector<Span> ForwardSpans(const RulerAxis& axis, const RulerSteps& steps) {
    // Strips are first cut in page units and converted to pixels afterwards, so rounding does not
    // add up along the page. A length of 21 with strips of 2 gives ten whole ones up to 20.
    std::vector<std::pair<double, double>> units;
    const double w = axis.pageLength, l = steps.length;
    int k = 0;
    while ((k + 1) * l <= w + kEpsilon) {
        units.emplace_back(k * l, (k + 1) * l);
        ++k;
    }
    // The remainder gets a strip of its own, [20, 21] in that example.
    if (k * l < w - kEpsilon) units.emplace_back(k * l, w);

    const double wPixels = w * axis.pixelsPerUnit;
    const int32_t end = RoundHalfAwayFromZero(wPixels);
    std::vector<Span> spans;
    for (size_t i = 0; i < units.size(); ++i) {
        Span sp{units[i].first * axis.pixelsPerUnit, units[i].second * axis.pixelsPerUnit, 0, 0, 0, {}, 0};
        sp.low = i == 0 ? 0 : spans.back().high + 1;
        // At 37.795 pixels per unit the first strip ends at 37.795, which rounds to 38, so high is
        // 37 and the next strip starts at 38, right on its first tick. The last strip instead
        // reaches one pixel past the page's end.
        sp.high = i + 1 == units.size() ? end + 1 : RoundHalfAwayFromZero(sp.end) - 1;
        sp.length = sp.high - sp.low;
        for (int32_t t = 0; t < steps.ticks; ++t) {
            // Each tick is computed from the unrounded start, not from the tick before. With 10
            // ticks over 37.795 pixels, tick 3 falls at 11.34 and is drawn at 11.
            int32_t at = RoundHalfAwayFromZero(sp.start + t * (sp.end - sp.start) / steps.ticks);
            if (at > end) break;
            // Offsets count from the strip's own first pixel because each strip is drawn into a
            // separate bitmap.
            sp.ticks.push_back({at - sp.low, TickLength(axis, t, steps.ticks)});
        }
        sp.labelAt = RoundHalfAwayFromZero(sp.start);
        spans.push_back(std::move(sp));
    }
    return spans;
}

// Reversed strips, cut from the page's end: [W - L, W], [W - 2L, W - L], ... and a last one that may
// start before the page.
std::vector<Span> ReversedSpans(const RulerAxis& axis, const RulerSteps& steps) {
    // With a length of 21 and strips of 2 this gives [19, 21] down to [1, 3], then [-1, 1] for the
    // rest. The last one keeps its full length, so its ticks stay evenly spaced with the others.
    std::vector<std::pair<double, double>> units;
    const double w = axis.pageLength, l = steps.length;
    int k = 1;
    while (w - k * l >= -kEpsilon) {
        units.emplace_back(w - k * l, w - (k - 1) * l);
        ++k;
    }
    if (w - (k - 1) * l > kEpsilon) units.emplace_back(w - k * l, w - (k - 1) * l);

    std::vector<Span> spans;
    for (size_t i = 0; i < units.size(); ++i) {
        Span sp{units[i].first * axis.pixelsPerUnit, units[i].second * axis.pixelsPerUnit, 0, 0, 0, {}, 0};
        sp.high = i == 0 ? RoundHalfAwayFromZero(w * axis.pixelsPerUnit) + 1 : spans.back().low - 1;
        // A reversed strip has its long tick at its right end. Starting 2 pixels after the
        // boundary leaves the boundary pixel and one more to the neighbour on the left, whose tick
        // sits there: a boundary at 38 gives low 40 here and high 39 there. The clamp to -2 makes
        // a strip that starts before the page begin at pixel 0.
        sp.low = std::max(RoundHalfAwayFromZero(sp.start), -2) + 2;
        sp.length = sp.high - sp.low + 1;
        for (int32_t t = 0; t < steps.ticks; ++t) {
            // Ticks count leftwards from the strip's end, so tick 0, the long one, lies on the
            // boundary nearer the page's right edge.
            int32_t at = RoundHalfAwayFromZero(sp.end - t * (sp.end - sp.start) / steps.ticks);
            // Only the strip that hangs over the start of the page gets here; its ticks off the
            // page are dropped.
            if (at < 0) break;
            sp.ticks.push_back({at - sp.low, TickLength(axis, t, steps.ticks)});
        }
        // The number belongs to the right end, which puts 0 at the page's right edge.
        sp.labelAt = RoundHalfAwayFromZero(sp.end);
        spans.push_back(std::move(sp));
    }
    return spans;
}

// Edges count as part of the rectangles, so ones that merely touch intersect. At worst a strip is
// drawn that was not needed.
bool Intersects(const Rect& a, const Rect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// An all-zero band marks the end of the band list, which is filled from the front.
bool IsZero(const Rect& r) {
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

// Divides [low, high] of the extent into at most 32 bands along the ruler and marks each strip's bands.
void MakeBands(RulerPlan& plan, bool horizontal) {
    plan.bands = {};
    const Rect& x = plan.extent;
    // 21 tick strips give 21 bands, while 40 give 32 wider ones. The limit lets a strip's bands
    // fit the bits of one 32-bit mask.
    const int n = std::min(plan.tickStrips, kRulerBands);
    const double low = horizontal ? x.left : x.top, high = horizontal ? x.right : x.bottom;
    if (n > 0 && high > low) {
        const double width = (high - low) / n;
        double from = low;
        for (int i = 0; i < kRulerBands; ++i) {
            double to = from + width;
            // When another whole band would not fit after this one, this one takes the rest, so
            // rounding leaves no gap at the end of the extent.
            if (to + width > high + kEpsilon) to = high;
            int32_t a = RoundHalfAwayFromZero(from), b = RoundHalfAwayFromZero(to);
            plan.bands[i] = horizontal ? Rect{a, x.top, b, x.bottom} : Rect{x.left, a, x.right, b};
            if (to >= high - kEpsilon) break;
            from = to;
        }
    }
    // Labels are marked as well as tick strips. One that straddles a boundary gets several bits,
    // and is found through either band.
    for (RulerStripPlan& s : plan.strips) {
        s.bandMask = 0;
        for (int i = 0; i < kRulerBands && !IsZero(plan.bands[i]); ++i)
            if (Intersects(s.rect, plan.bands[i])) s.bandMask |= 1u << i;
    }
}

RulerSteps StepsFor(const RulerAxis& axis) {
    return ChooseRulerSteps(RoundHalfAwayFromZero(axis.pixelsPerUnit));
}

} // namespace

// Takes whole pixels per unit and answers strip length, ticks per strip and label step. At 96 dpi
// a centimetre is about 38 pixels, giving 5 ticks 7.6 pixels apart, and an inch is 96 pixels,
// giving 10 ticks 9.6 apart. The length is at least 1 in each row, which the strip-cutting loops
// need in order to advance.
RulerSteps ChooseRulerSteps(int32_t u) {
    if (u < 1) return {1, 1, 1};
    // So few pixels per unit never arise on screens: strips of ten units, numbered by strip.
    if (u <= 5) return {10, 1, 1};
    if (u <= 10) return {10, 2, 1};
    if (u <= 20) return {2, 2, 2};
    if (u <= 25) return {2, 4, 2};
    if (u <= 50) return {1, 5, 1};
    if (u <= 100) return {1, 10, 1};
    return {1, 20, 1};
}

// Lists all tick strips first and then one label for each, in the same order. Bitmaps and drawing
// use the same indexes, so the order must not change after planning.
RulerPlan PlanTopRuler(const RulerAxis& axis) {
    RulerPlan plan;
    const RulerSteps steps = StepsFor(axis);
    std::vector<Span> spans = axis.reversed ? ReversedSpans(axis, steps) : ForwardSpans(axis, steps);
    for (Span& sp : spans) {
        RulerStripPlan s;
        s.rect = {sp.low, 0, sp.high, axis.longTick};
        s.bitmapWidth = sp.length;
        s.bitmapHeight = axis.longTick;
        s.ticks = std::move(sp.ticks);
        plan.strips.push_back(std::move(s));
    }
    // Taken before the labels are appended; it separates the two parts of the list and sets the
    // number of bands.
    plan.tickStrips = static_cast<int32_t>(plan.strips.size());
    int32_t right = plan.tickStrips ? plan.strips.back().rect.right : 0;
    int32_t left = 0, lastLeft = 0, lastWidth = 0;
    for (size_t k = 0; k < spans.size(); ++k) {
        RulerStripPlan s;
        // Numbers follow the strips, not the pixels: with strips of two units and a label step of
        // 2 they read 0, 2, 4. On a reversed ruler they therefore grow leftwards.
        s.label = platform::ToU16(static_cast<int64_t>(k) * steps.labelStep);
        int32_t width = static_cast<int32_t>(s.label.size()) * axis.digitWidth;
        // Centres the number on its tick: "10" with digits 8 wide is 16 wide, and at tick 38 it
        // covers 30 to 46.
        int32_t l = spans[k].labelAt - width / 2;
        s.rect = {l, axis.longTick, l + width, axis.longTick + axis.digitHeight};
        s.bitmapWidth = width;
        s.bitmapHeight = axis.digitHeight;
        right = std::max(right, s.rect.right);
        left = std::min(left, l);
        lastLeft = l;
        lastWidth = width;
        plan.strips.push_back(std::move(s));
    }
    // The extent reaches out by half the last label when the leftmost label is another one.
    if (!spans.empty() && left != lastLeft) left -= lastWidth / 2;
    // The left edge can be negative, because the 0 is centred on the page's edge. With digits 8
    // wide it starts at -4, and a last label "20" moves the extent out by another 8 to -12.
    plan.extent = {left, 0, right, axis.longTick + axis.digitHeight};
    MakeBands(plan, true);
    return plan;
}

RulerPlan PlanLeftRuler(const RulerAxis& axis) {
    RulerPlan plan;
    RulerAxis forward = axis;
    // Only the top ruler can run backwards; the copied axis makes this hold whatever the caller
    // passes.
    forward.reversed = false;
    const RulerSteps steps = StepsFor(forward);
    std::vector<Span> spans = ForwardSpans(forward, steps);
    for (Span& sp : spans) {
        RulerStripPlan s;
        s.rect = {0, sp.low, axis.longTick, sp.high};
        s.bitmapWidth = axis.longTick;
        s.bitmapHeight = sp.length;
        s.ticks = std::move(sp.ticks);
        plan.strips.push_back(std::move(s));
    }
    plan.tickStrips = static_cast<int32_t>(plan.strips.size());
    int32_t right = plan.tickStrips ? plan.strips.back().rect.right : 0;
    int32_t top = 0, bottom = 0;
    for (const RulerStripPlan& s : plan.strips)
        bottom = std::max(bottom, s.rect.bottom);
    for (size_t k = 0; k < spans.size(); ++k) {
        RulerStripPlan s;
        s.label = platform::ToU16(static_cast<int64_t>(k) * steps.labelStep);
        // The number is centred on its tick vertically, so the 0 reaches above the page: with
        // digits 13 high it starts at -6, and the extent's top follows.
        int32_t t = spans[k].labelAt - axis.digitHeight / 2;
        // Labels start one pixel beyond the long ticks and are all three digits wide, so the
        // ruler's width does not depend on the page's length. A tick of 7 and digits of 8 give 7 +
        // 1 + 24 = 32.
        s.rect = {axis.longTick + 1, t, axis.longTick + 1 + 3 * axis.digitWidth, t + axis.digitHeight};
        s.bitmapWidth = 3 * axis.digitWidth;
        s.bitmapHeight = axis.digitHeight;
        right = std::max(right, s.rect.right);
        top = std::min(top, t);
        bottom = std::max(bottom, s.rect.bottom);
        plan.strips.push_back(std::move(s));
    }
    plan.extent = {0, top, right, bottom};
    MakeBands(plan, false);
    return plan;
}

// dx and dy move the plan to where the ruler stands on the device, and area is in device
// coordinates. The result may include strips just outside the area, and its ascending order draws
// tick strips before labels.
std::vector<size_t> RulerStripsInArea(const RulerPlan& plan, int32_t dx, int32_t dy, const Rect& area) {
    uint32_t marked = 0;
    for (int i = 0; i < kRulerBands && !IsZero(plan.bands[i]); ++i) {
        const Rect& b = plan.bands[i];
        if (Intersects({b.left + dx, b.top + dy, b.right + dx, b.bottom + dy}, area)) marked |= 1u << i;
    }
    std::vector<size_t> shown;
    for (size_t i = 0; i < plan.strips.size(); ++i)
        if (plan.strips[i].bandMask & marked) shown.push_back(i);
    return shown;
}

// --- Objects and drawing ---

namespace {

// Entries can be null where no bitmap was made. None may still be selected into a DC, since GDI
// does not delete a selected bitmap.
void FreeBitmaps(RulerStripList& list) {
    for (gfx::HBITMAP b : list.bitmaps)
        if (b) gfx::DeleteObject(b);
    list.bitmaps.clear();
}

// Draws each planned strip into its own bitmap.
void RenderStrips(RulerState& ruler, gfx::HDC target, gfx::HDC memory, RulerStripList& list,
                  bool horizontal) {
    FreeBitmaps(list);
    for (const RulerStripPlan& s : list.plan.strips) {
        gfx::HBITMAP bitmap = nullptr;
        // An empty size or a failed creation still adds a null entry, which keeps bitmaps and
        // planned strips at the same index.
        if (s.bitmapWidth > 0 && s.bitmapHeight > 0)
            bitmap = gfx::CreateCompatibleBitmap(target, s.bitmapWidth, s.bitmapHeight);
        list.bitmaps.push_back(bitmap);
        if (!bitmap) continue;
        gfx::HGDIOBJ old = gfx::SelectObject(memory, bitmap);
        Rect all{0, 0, s.bitmapWidth, s.bitmapHeight};
        gfx::FillRect(memory, &all, ruler.brush);
        // An empty label is what tells a tick strip from a number; planned labels hold at least
        // one digit.
        if (s.label.empty()) {
            gfx::HGDIOBJ oldPen = gfx::SelectObject(memory, ruler.pen);
            for (const RulerTick& t : s.ticks) {
                if (horizontal) {
                    gfx::MoveToEx(memory, t.offset, 0, nullptr);
                    // LineTo leaves out its end point, so a tick of length 7 covers pixels 0 to 6.
                    gfx::LineTo(memory, t.offset, t.length);
                } else {
                    gfx::MoveToEx(memory, 0, t.offset, nullptr);
                    gfx::LineTo(memory, t.length, t.offset);
                }
            }
            gfx::SelectObject(memory, oldPen);
        } else {
            gfx::SetBkMode(memory, gfx::OPAQUE);
            // Font and colours are those LayoutRuler selected into the memory DC before calling
            // this.
            gfx::TextOutW(memory, 0, 0, s.label.data(), static_cast<int>(s.label.size()));
        }
        // The bitmap must leave the DC before the next one is drawn, and so that it can later be
        // selected for copying or deleted.
        gfx::SelectObject(memory, old);
    }
}

void DrawStrips(RulerStripList& list, gfx::HDC dc, gfx::HDC memory, int32_t dx, int32_t dy,
                const Rect& area) {
    for (size_t i : RulerStripsInArea(list.plan, dx, dy, area)) {
        // The plan can outlive its bitmaps, for instance after DestroyRuler, so both a missing and
        // a null entry are passed over.
        if (i >= list.bitmaps.size() || !list.bitmaps[i]) continue;
        const RulerStripPlan& s = list.plan.strips[i];
        gfx::HGDIOBJ old = gfx::SelectObject(memory, list.bitmaps[i]);
        gfx::BitBlt(dc, s.rect.left + dx, s.rect.top + dy, s.bitmapWidth, s.bitmapHeight, memory, 0, 0,
                    gfx::SRCCOPY);
        gfx::SelectObject(memory, old);
    }
}

} // namespace

void DestroyRuler(RulerState& ruler) {
    FreeBitmaps(ruler.top);
    FreeBitmaps(ruler.left);
    for (gfx::HGDIOBJ* o :
         {reinterpret_cast<gfx::HGDIOBJ*>(&ruler.font), reinterpret_cast<gfx::HGDIOBJ*>(&ruler.pen),
          reinterpret_cast<gfx::HGDIOBJ*>(&ruler.brush)}) {
        // Handles are nulled after deletion, so a second call does nothing and LayoutRuler can
        // recreate the pen and brush from the stored colours.
        if (*o) gfx::DeleteObject(*o);
        *o = nullptr;
    }
}

void CreateRulerFont(RulerState& ruler, const settings::ScaleContext& sc, std::u16string_view face,
                     double points) {
    if (ruler.font) gfx::DeleteObject(ruler.font);
    platform::LogFontW lf{};
    // A negative height asks for the character height without internal leading: 9 points at 96 dpi
    // give -9 * 96 / 72 = -12.
    lf.lfHeight = RoundHalfAwayFromZero(-points * sc.deviceDpiY / 72.0);
    lf.lfWeight = gfx::FW_NORMAL;
    lf.lfCharSet = gfx::DEFAULT_CHARSET;
    lf.lfQuality = gfx::CLEARTYPE_QUALITY;
    platform::CopyToFixed(lf.lfFaceName, face);
    ruler.font = gfx::CreateFontIndirectW(&lf);
}

void CreateRulerPen(RulerState& ruler, COLORREF ink) {
    // The colour is kept beside the pen because the labels use it as text colour, and because a
    // missing pen is recreated from it.
    ruler.ink = ink;
    if (ruler.pen) gfx::DeleteObject(ruler.pen);
    ruler.pen = gfx::CreatePen(gfx::PS_SOLID, 1, ink);
}

void CreateRulerBrush(RulerState& ruler, COLORREF background) {
    ruler.background = background;
    if (ruler.brush) gfx::DeleteObject(ruler.brush);
    ruler.brush = gfx::CreateSolidBrush(background);
}

void SetRulerViewRect(RulerState& ruler, const Rect& view) {
    ruler.viewRect = view;
}

void SetRulerBandSizes(RulerState& ruler, int32_t leftBandWidth, int32_t topBandHeight) {
    ruler.leftBandWidth = leftBandWidth;
    ruler.topBandHeight = topBandHeight;
}

Rect GetTopRulerExtent(const RulerState& ruler) {
    return ruler.top.plan.extent;
}

Rect GetLeftRulerExtent(const RulerState& ruler) {
    return ruler.left.plan.extent;
}

// DrawRulers obeys the flag at once, but the extent changes only with the next LayoutRuler.
void SetTopRulerShown(RulerState& ruler, uint8_t shown) {
    ruler.topShown = shown;
}

void SetLeftRulerShown(RulerState& ruler, uint8_t shown) {
    ruler.leftShown = shown;
}

void LayoutRuler(RulerState& ruler, const settings::ScaleContext& sc, gfx::HDC dc, double scaleX,
                 double scaleY, double pageWidth, double pageHeight, int16_t unit, int16_t direction) {
    ruler.scaleX = scaleX;
    ruler.scaleY = scaleY;
    ruler.unit = unit;
    if (!ruler.pen) CreateRulerPen(ruler, ruler.ink);
    if (!ruler.brush) CreateRulerBrush(ruler, ruler.background);

    gfx::UniqueDC memory(gfx::CreateCompatibleDC(dc));
    // Without a memory DC the previous plans and bitmaps stay as they were.
    if (!memory) return;
    gfx::HGDIOBJ oldFont = ruler.font ? gfx::SelectObject(memory.get(), ruler.font) : nullptr;
    gfx::SetBkColor(memory.get(), ruler.background);
    gfx::SetTextColor(memory.get(), ruler.ink);
    platform::Size digits{0, 0};
    gfx::GetTextExtentPoint32W(memory.get(), u"00", 2, &digits);
    // Half the width of two digits plus a spare pixel: 15 gives 15 / 2 + 1 = 8.
    ruler.digitWidth = digits.cx / 2 + 1;
    ruler.digitHeight = digits.cy;
    // Lengths are cut to whole pixels, so a factor of 1.5 turns 7, 5 and 3 into 10, 7 and 4.
    ruler.longTickX = ruler.longTickX2 = static_cast<int32_t>(7 * sc.deviceToBaseX);
    ruler.shortTickX = static_cast<int32_t>(3 * sc.deviceToBaseX);
    ruler.middleTickX = static_cast<int32_t>(5 * sc.deviceToBaseX);
    ruler.longTickY = ruler.longTickY2 = static_cast<int32_t>(7 * sc.deviceToBaseY);
    ruler.shortTickY = static_cast<int32_t>(3 * sc.deviceToBaseY);
    ruler.middleTickY = static_cast<int32_t>(5 * sc.deviceToBaseY);

    // Unit 0 measures in centimetres, 96 / 2.54 = 37.8 pixels each at 96 dpi and scale 1; other
    // values measure in inches. The page lengths passed in must be in the same unit.
    const double perUnit = unit == 0 ? 1.0 / sc.cmPerInch : 1.0;
    RulerAxis top;
    top.pixelsPerUnit = sc.conversionDpiX * scaleX * perUnit;
    top.pageLength = pageWidth;
    top.reversed = direction != 0;
    // Ticks of the top ruler are vertical, so their lengths come from the Y factors; the left
    // ruler takes the X ones.
    top.longTick = ruler.longTickY;
    top.middleTick = ruler.middleTickY;
    top.shortTick = ruler.shortTickY;
    top.digitWidth = ruler.digitWidth;
    top.digitHeight = ruler.digitHeight;
    ruler.top.plan = PlanTopRuler(top);

    RulerAxis left = top;
    left.pixelsPerUnit = sc.conversionDpiY * scaleY * perUnit;
    left.pageLength = pageHeight;
    left.reversed = false;
    left.longTick = ruler.longTickX;
    left.middleTick = ruler.middleTickX;
    left.shortTick = ruler.shortTickX;
    ruler.left.plan = PlanLeftRuler(left);

    RenderStrips(ruler, dc, memory.get(), ruler.top, true);
    RenderStrips(ruler, dc, memory.get(), ruler.left, false);
    // The font is taken out of the DC before the DC goes away, so that CreateRulerFont can delete
    // it later.
    if (oldFont) gfx::SelectObject(memory.get(), oldFont);

    ruler.topStripCount = ruler.top.plan.tickStrips;
    ruler.topLabelCounter = static_cast<int32_t>(ruler.top.plan.strips.size()) - ruler.topStripCount;
    ruler.leftStripCount = ruler.left.plan.tickStrips;
    ruler.leftLabelCounter = static_cast<int32_t>(ruler.left.plan.strips.size()) - ruler.leftStripCount;
    // A hidden ruler gives its band no size.
    if (!ruler.topShown) ruler.top.plan.extent = {};
    // Only the extent is cleared, after planning and rendering are complete; strips and bitmaps
    // remain.
    if (!ruler.leftShown) ruler.left.plan.extent = {};
}

void DrawRulers(RulerState& ruler, gfx::HDC dc, const Rect& page, platform::Point origin, const Rect& area,
                platform::Point scroll) {
    const Rect& view = ruler.viewRect;
    gfx::UniqueDC memory(gfx::CreateCompatibleDC(dc));
    // The band's background is filled even when the ruler is hidden or no memory DC could be made.
    Rect topBand{view.left, view.top, view.left + view.Width(), view.top + ruler.topBandHeight};
    if (ruler.brush) gfx::FillRect(dc, &topBand, ruler.brush);
    if (ruler.topShown && memory) {
        const Rect& x = ruler.top.plan.extent;
        // Keeps strips scrolled to the left out of the corner over the left band. The extent's
        // left is zero or negative, which leaves room there for the half of the 0 that overhangs
        // the page.
        gfx::HRGN clip =
            gfx::CreateRectRgn(x.left + ruler.leftBandWidth, origin.y, view.right, origin.y + x.Height());
        gfx::SelectClipRgn(dc, clip);
        // Scrolling moves the top ruler only sideways, with the page; its vertical place is fixed
        // by origin.
        DrawStrips(ruler.top, dc, memory.get(), page.left - scroll.x, origin.y, area);
        // Lifted before the left band is filled, which the region would otherwise cut off. GDI
        // works with a copy of the region, so the handle can be deleted.
        gfx::SelectClipRgn(dc, nullptr);
        gfx::DeleteObject(clip);
    }
    // Starts below the top band, so the corner belongs to the top ruler's fill.
    Rect leftBand{view.left, view.top + ruler.topBandHeight, view.left + ruler.leftBandWidth, view.bottom};
    if (ruler.brush) gfx::FillRect(dc, &leftBand, ruler.brush);
    if (ruler.leftShown && memory) {
        const Rect& x = ruler.left.plan.extent;
        gfx::HRGN clip = gfx::CreateRectRgn(origin.x, view.top + ruler.topBandHeight + x.top,
                                            origin.x + x.Width(), view.bottom);
        gfx::SelectClipRgn(dc, clip);
        // The counterpart of the top ruler: it follows the page vertically and stays put
        // horizontally.
        DrawStrips(ruler.left, dc, memory.get(), origin.x, page.top - scroll.y, area);
        gfx::SelectClipRgn(dc, nullptr);
        gfx::DeleteObject(clip);
    }
}

} // namespace pageview
