#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "pageview/ruler.h"
#include "platform/base/strings.h"

namespace pageview {
namespace {

using platform::Rect;

constexpr int kDigitWidth = 5, kDigitHeight = 12; // a fixed digit cell: the plans need no font

RulerAxis Axis(double dpi, bool centimetres, double length, bool reversed = false) {
    RulerAxis a;
    a.pixelsPerUnit = centimetres ? dpi / 2.54 : dpi;
    a.pageLength = length;
    a.reversed = reversed;
    a.longTick = 7;
    a.middleTick = 5;
    a.shortTick = 3;
    a.digitWidth = kDigitWidth;
    a.digitHeight = kDigitHeight;
    return a;
}

std::vector<const RulerStripPlan*> Labels(const RulerPlan& p) {
    std::vector<const RulerStripPlan*> v;
    for (size_t i = static_cast<size_t>(p.tickStrips); i < p.strips.size(); ++i)
        v.push_back(&p.strips[i]);
    return v;
}

TEST(RulerSteps, StripLengthTicksAndLabelStepFollowThePixelsPerUnit) {
    struct Case {
        int32_t u, length, ticks, step;
    } cases[] = {
        {0, 1, 1, 1},   {3, 10, 1, 1},  {5, 10, 1, 1},   {6, 10, 2, 1},   {10, 10, 2, 1},  {11, 2, 2, 2},
        {20, 2, 2, 2},  {21, 2, 4, 2},  {25, 2, 4, 2},   {26, 1, 5, 1},   {38, 1, 5, 1},   {50, 1, 5, 1},
        {51, 1, 10, 1}, {96, 1, 10, 1}, {100, 1, 10, 1}, {101, 1, 20, 1}, {150, 1, 20, 1},
    };
    for (const Case& c : cases) {
        RulerSteps s = ChooseRulerSteps(c.u);
        EXPECT_EQ(s.length, c.length) << c.u;
        EXPECT_EQ(s.ticks, c.ticks) << c.u;
        EXPECT_EQ(s.labelStep, c.step) << c.u;
    }
}

// A page 21.0 cm wide at 96 dpi: 21 strips of 1 cm with 5 ticks, labels 0 to 20, label 0 centred on the
// page's left edge.
TEST(TopRuler, CentimetrePageLeftToRight) {
    RulerPlan p = PlanTopRuler(Axis(96, true, 21.0));
    ASSERT_EQ(p.tickStrips, 21);
    auto labels = Labels(p);
    ASSERT_EQ(labels.size(), 21u);
    for (int k = 0; k < 21; ++k)
        EXPECT_EQ(labels[k]->label, platform::ToU16(k));

    // 96 / 2.54 = 37.795 pixels a centimetre; strips follow each other without gaps.
    const RulerStripPlan& first = p.strips[0];
    EXPECT_EQ(first.rect.left, 0);
    EXPECT_EQ(first.rect.right, 37);
    EXPECT_EQ(first.bitmapWidth, 37);
    EXPECT_EQ(first.rect.bottom, 7);
    ASSERT_EQ(first.ticks.size(), 5u);
    const int offsets[] = {0, 8, 15, 23, 30};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(first.ticks[k].offset, offsets[k]) << k;
        EXPECT_EQ(first.ticks[k].length, k == 0 ? 7 : 3) << k;
    }
    EXPECT_EQ(p.strips[1].rect.left, 38);
    EXPECT_EQ(p.strips[1].ticks[0].offset, 0);
    const RulerStripPlan& last = p.strips[20];
    EXPECT_EQ(last.rect.left, p.strips[19].rect.right + 1);
    EXPECT_EQ(last.rect.right, 794 + 1); // round(21 x 37.795) + 1

    // Label 0 ("0", 5 pixels) straddles x = 0; labels sit below the ticks.
    EXPECT_EQ(labels[0]->rect.left, -2);
    EXPECT_EQ(labels[0]->rect.right, 3);
    EXPECT_EQ(labels[0]->rect.top, 7);
    EXPECT_EQ(labels[0]->rect.bottom, 19);
    EXPECT_EQ(labels[10]->rect.left, 378 - 5); // "10" is ten pixels wide, centred on x = 378
    // The extent reaches half the last label further left of label 0.
    EXPECT_EQ(p.extent.left, -2 - 5);
    EXPECT_EQ(p.extent.top, 0);
    EXPECT_EQ(p.extent.right, 795);
    EXPECT_EQ(p.extent.bottom, 19);
}

// The same page in vertical writing: label 0 at the right edge, numbers growing to the left, the last
// strip 1 cm wide ending at the page's left edge.
TEST(TopRuler, CentimetrePageRightToLeft) {
    RulerPlan p = PlanTopRuler(Axis(96, true, 21.0, true));
    ASSERT_EQ(p.tickStrips, 21);
    auto labels = Labels(p);
    ASSERT_EQ(labels.size(), 21u);
    EXPECT_EQ(labels[0]->label, u"0");
    EXPECT_EQ(labels[0]->rect.left, 794 - 2);
    EXPECT_EQ(labels[20]->label, u"20");
    EXPECT_EQ(labels[20]->rect.left, 38 - 5); // at the 1 cm mark, the right end of the last strip
    for (int k = 1; k < 21; ++k)
        EXPECT_LT(labels[k]->rect.left, labels[k - 1]->rect.left) << k;

    const RulerStripPlan& first = p.strips[0];
    EXPECT_EQ(first.rect.right, 795);
    EXPECT_EQ(first.ticks[0].offset + first.rect.left, 794); // the first tick at the page's right edge
    const RulerStripPlan& last = p.strips[20];
    EXPECT_EQ(last.rect.left, 2);
    EXPECT_EQ(last.rect.right, p.strips[19].rect.left - 1);
    EXPECT_EQ(last.bitmapWidth, last.rect.right - last.rect.left + 1);
    EXPECT_EQ(last.ticks[0].offset + last.rect.left, 38); // its right end is the 1 cm mark
    // Ticks go left from there and stop before the page's left edge.
    for (const RulerTick& t : last.ticks)
        EXPECT_GE(t.offset + last.rect.left, 0);

    // A page that is not a whole number of centimetres ends in a strip that starts before the page.
    RulerPlan part = PlanTopRuler(Axis(96, true, 20.5, true));
    ASSERT_EQ(part.tickStrips, 21);
    EXPECT_EQ(part.strips[20].rect.left, 0); // max(round(-0.5 cm), -2) + 2
}

// An inch page at 150 dpi: 20 ticks an inch, every fifth a middle tick.
TEST(TopRuler, InchesAtHighResolution) {
    RulerPlan p = PlanTopRuler(Axis(150, false, 2.0));
    ASSERT_EQ(p.tickStrips, 2);
    const RulerStripPlan& s = p.strips[0];
    ASSERT_EQ(s.ticks.size(), 20u);
    for (int k = 0; k < 20; ++k) {
        int expected = k == 0 ? 7 : k % 5 == 0 ? 5 : 3;
        EXPECT_EQ(s.ticks[k].length, expected) << k;
        EXPECT_EQ(s.ticks[k].offset, settings::RoundHalfAwayFromZero(k * 7.5)) << k;
    }
}

// Below 101 pixels an inch a strip has 10 ticks or fewer: with 10, the fifth is a middle tick as well.
TEST(TopRuler, MiddleTicksFromTenTicksAStrip) {
    struct Case {
        double dpi;
        const char* lengths; // of each tick of the first strip: L long, M middle, s short
    } cases[] = {
        {50, "Lssss"},
        {51, "LssssMssss"},
        {96, "LssssMssss"},
        {100, "LssssMssss"},
        {101, "LssssMssssMssssMssss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        RulerPlan p = PlanTopRuler(Axis(c.dpi, false, 2.0));
        ASSERT_EQ(p.tickStrips, 2);
        for (int strip = 0; strip < 2; ++strip) {
            std::string lengths;
            for (const RulerTick& t : p.strips[strip].ticks)
                lengths += t.length == 7 ? 'L' : t.length == 5 ? 'M' : t.length == 3 ? 's' : '?';
            EXPECT_EQ(lengths, c.lengths) << "strip " << strip;
        }
    }
}

TEST(LeftRuler, LabelsRightOfTheTicksCentredOnThem) {
    RulerPlan p = PlanLeftRuler(Axis(96, true, 29.7, true)); // direction never turns the left ruler
    ASSERT_EQ(p.tickStrips, 30);
    const RulerStripPlan& first = p.strips[0];
    EXPECT_EQ(first.rect.left, 0);
    EXPECT_EQ(first.rect.top, 0);
    EXPECT_EQ(first.rect.right, 7);
    EXPECT_EQ(first.bitmapHeight, 37);
    const RulerStripPlan& last = p.strips[29];
    EXPECT_EQ(last.rect.bottom, settings::RoundHalfAwayFromZero(29.7 * 96 / 2.54) + 1);
    auto labels = Labels(p);
    ASSERT_EQ(labels.size(), 30u);
    EXPECT_EQ(labels[0]->rect.left, 8);
    EXPECT_EQ(labels[0]->rect.right, 8 + 15);
    EXPECT_EQ(labels[0]->rect.top, -6);
    EXPECT_EQ(labels[29]->label, u"29");
    EXPECT_EQ(p.extent.left, 0);
    EXPECT_EQ(p.extent.top, -6);
    EXPECT_EQ(p.extent.right, 23);
    EXPECT_EQ(p.extent.bottom, std::max(last.rect.bottom, labels[29]->rect.bottom));
}

// Bands cover the extent without gaps; with more than 32 strips, strips share bands, and a paint that
// touches one band copies exactly the strips of that band.
TEST(RulerBands, SplitTheExtentAndSelectWhatAPaintTouches) {
    for (double length : {5.0, 21.0, 84.1}) {
        SCOPED_TRACE(length);
        RulerPlan p = PlanTopRuler(Axis(96, true, length));
        int n = 0;
        while (n < kRulerBands && (p.bands[n].left | p.bands[n].right | p.bands[n].top | p.bands[n].bottom))
            ++n;
        EXPECT_EQ(n, std::min(p.tickStrips, kRulerBands));
        EXPECT_EQ(p.bands[0].left, p.extent.left);
        EXPECT_EQ(p.bands[n - 1].right, p.extent.right);
        for (int i = 1; i < n; ++i)
            EXPECT_EQ(p.bands[i].left, p.bands[i - 1].right);
        for (const RulerStripPlan& s : p.strips)
            EXPECT_NE(s.bandMask, 0u);
    }

    RulerPlan p = PlanTopRuler(Axis(96, true, 84.1)); // 85 strips
    ASSERT_EQ(p.tickStrips, 85);
    const Rect& band = p.bands[10];
    const int dx = 100, dy = 40; // where the ruler is painted
    int mid = (band.left + band.right) / 2;
    Rect area{mid + dx, dy, mid + dx + 1, dy + 1};
    std::vector<size_t> drawn = RulerStripsInArea(p, dx, dy, area);
    std::vector<size_t> inBand;
    for (size_t i = 0; i < p.strips.size(); ++i)
        if (p.strips[i].bandMask & (1u << 10)) inBand.push_back(i);
    EXPECT_EQ(drawn, inBand);
    EXPECT_GE(inBand.size(), 3u); // several tick strips and their labels
    EXPECT_LT(inBand.size(), p.strips.size() / 4);
    EXPECT_TRUE(RulerStripsInArea(p, dx, dy, {-50, 0, -40, 5}).empty());
}

// Painting on a memory surface: the bands take the background, the ticks the ink; a hidden top ruler
// only fills its band.
TEST(RulerDrawing, BandsFilledAndStripsCopied) {
    settings::ScaleContext sc;
    settings::ConstructScaleContext(sc);
    settings::SetDeviceDpi(sc, 96, 96);
    using namespace platform::gfx;
    UniqueDC screen(CreateCompatibleDC(nullptr));
    HBITMAP canvas = CreateCompatibleBitmap(screen.get(), 400, 300);
    HGDIOBJ old = SelectObject(screen.get(), canvas);

    auto pixel = [&](int x, int y) {
        cairo_surface_t* s = GetBitmapSurface(canvas);
        cairo_surface_flush(s);
        const uint8_t* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    };
    for (uint8_t shown : {1, 0}) {
        SCOPED_TRACE(int(shown));
        RulerState r;
        CreateRulerFont(r, sc, u"メイリオ", 8.0);
        CreateRulerPen(r, RGB(0, 0, 0));
        CreateRulerBrush(r, RGB(255, 239, 239));
        SetTopRulerShown(r, shown);
        LayoutRuler(r, sc, screen.get(), 1.0, 1.0, 5.0, 5.0, 0, 0);
        Rect top = GetTopRulerExtent(r), left = GetLeftRulerExtent(r);
        EXPECT_EQ(top.Width() == 0, shown == 0);
        EXPECT_GT(left.Width(), 0);
        SetRulerViewRect(r, {0, 0, 400, 300});
        SetRulerBandSizes(r, 30, 30);
        Rect page{40, 40, 229, 229};
        DrawRulers(r, screen.get(), page, {0, 10}, {0, 0, 400, 300}, {0, 0});
        // Background at a point between ticks; ink on the first tick of the top ruler at the page's edge.
        EXPECT_EQ(pixel(45, 5), 0xFFEFEFu);
        EXPECT_EQ(pixel(40, 12), shown ? 0x000000u : 0xFFEFEFu);
        EXPECT_EQ(pixel(2, 40 + 38), 0x000000u); // the left ruler's 1 cm tick
        DestroyRuler(r);
        EXPECT_EQ(r.font, nullptr);
    }
    SelectObject(screen.get(), old);
    DeleteObject(canvas);
}

} // namespace
} // namespace pageview
