/*
 * Checks what measuring leaves in a font set: metrics, width caches, kerning pairs and, for
 * vertical sets, upright sizes. A set is added at 25 pixels and measured through the fixture's
 * device context, so expected values follow from an ascent of 20 and a descent of 5. Set metrics
 * are held in centimetres, whereas upright heights and advances stay in pixels.
 */
#include "fonts/glyph_metrics.h"

#include <gtest/gtest.h>

#include "support/font_set_fixture.h"

namespace fonts {
namespace {

using testing::FontSetFixture;
using testing::kFixedFace;
using testing::kVerticalFixedFace;
namespace gfx = platform::gfx;

// 18.75 points are 25 pixels at 96 dpi: the fixture font's ascent is 20, its descent 5, "あ" 25 wide.
constexpr double kPoints = 18.75;
// An inch is 2.54 cm and 96 pixels, so an ascent of 20 pixels is about 0.529 cm.
constexpr double kCmPerPixel = 2.54 / 96;

TEST(GlyphMetricsTest, KerningPairsKeptBelowTheLimit) {
    FontSet set;
    InitFontSet(set);
    const gfx::KerningPair pairs[] = {
        {u'A', u'V', -2}, {u'A', u'あ', -1}, {u'V', u'A', 0},
        {u'T', u'o', -3}, {u'T', u'o', -4},  {0x2FFF, u'a', 5},
    };
    StoreKerningPairs(set, pairs);
    // The pair with あ (U+3042) lies above this limit and is dropped, while 0x2FFF itself is still
    // kept. A pair with amount 0 is dropped too.
    EXPECT_EQ(set.kerningLimit, 0x2FFF);
    EXPECT_EQ(set.kerningPairs.size(), 3u);
    // The first character sits in the upper 16 bits of the key and the second in the lower: 65 and
    // 86 are A and V.
    EXPECT_EQ(set.kerningPairs.at(65u * 65536u + 86u), -2);
    EXPECT_EQ(set.kerningPairs.at(KerningKey(u'T', u'o')), -4); // the amount read last
    EXPECT_EQ(set.kerningPairs.at(KerningKey(0x2FFF, u'a')), 5);
    EXPECT_EQ(set.kerningPairs.count(KerningKey(u'A', u'あ')), 0u);
    EXPECT_EQ(set.kerningPairs.count(KerningKey(u'V', u'A')), 0u);
    // Counts accepted entries, not distinct keys: both T-o pairs count, so it is 4 against 3 in
    // the map.
    EXPECT_EQ(set.kerningPairCount, 4);
    StoreKerningPairs(set, {});
    EXPECT_TRUE(set.kerningPairs.empty());
    EXPECT_EQ(set.kerningPairCount, 0);
}

TEST(GlyphMetricsTest, GdiSetMetricsCachesAndKerning) {
    FontSetFixture f;
    FontSet& set = f.Add(kFixedFace, false, kPoints);
    ASSERT_EQ(set.logFont.lfHeight, -25);
    // A font of the test's own is selected, so that the check after measuring shows the caller's
    // selection is put back.
    gfx::HFONT entry = gfx::CreateFontIndirectW(&set.logFont);
    gfx::SelectObject(f.dc.get(), entry);
    MeasureGdiGlyphWidths(set, f.dc.get(), f.sc, 1.0f);
    EXPECT_EQ(gfx::GetCurrentObject(f.dc.get(), gfx::OBJ_FONT), static_cast<gfx::HGDIOBJ>(entry));
    EXPECT_EQ(set.metricUnit, 0);
    EXPECT_EQ(set.refCharAdvance, 25.0f);
    EXPECT_DOUBLE_EQ(set.ascent, 20 * kCmPerPixel);
    EXPECT_DOUBLE_EQ(set.descent, 5 * kCmPerPixel);
    EXPECT_DOUBLE_EQ(set.leading, 0.0);
    EXPECT_GT(set.aveCharWidth, 0.0);
    EXPECT_EQ(set.kerningPairs.at(KerningKey(u'A', u'V')), -2);
    EXPECT_EQ(set.kerningPairs.count(KerningKey(u'A', u'あ')), 0u);
    EXPECT_EQ(set.kerningPairCount, 1);
    EXPECT_EQ(set.uprightHeight, 0) << "a horizontal set leaves the upright fields";
    // Both ends of the 16-bit range and two characters between; -1 marks a width not yet measured.
    for (int c : {0, 0x41, 0x3042, 0xFFFF}) {
        EXPECT_EQ(set.gdiWidthCache[c], -1);
        EXPECT_EQ(set.dwAdvanceCache[c], -1.0f);
    }
    EXPECT_EQ(set.measuredDpiY, 96.0);

    // The kerning pass leaves the caches as the measuring filled them.
    set.gdiWidthCache[0x41] = 12;
    MeasureGdiKerning(set, f.dc.get(), f.sc, 1.0f);
    EXPECT_EQ(set.gdiWidthCache[0x41], 12);
    EXPECT_EQ(set.kerningPairs.at(KerningKey(u'A', u'V')), -2);
    // A font must not be deleted while selected into a device context, so a stock font takes its
    // place first.
    gfx::SelectObject(f.dc.get(), gfx::GetStockObject(gfx::DEFAULT_GUI_FONT));
    gfx::DeleteObject(entry);
}

TEST(GlyphMetricsTest, UprightMetricsOfVerticalSets) {
    FontSetFixture f;
    FontSet& gdi = f.Add(kVerticalFixedFace, false, kPoints);
    MeasureGdiGlyphWidths(gdi, f.dc.get(), f.sc, 1.0f);
    EXPECT_EQ(gdi.uprightHeight, 25);
    EXPECT_EQ(gdi.uprightSmallHeight, 15); // 60 % of 25
    // The parts shrink at the same rate: 20 becomes 12 and 5 becomes 3, which add up to 15.
    EXPECT_EQ(gdi.uprightSmallAscent, 12);
    EXPECT_EQ(gdi.uprightSmallDescent, 3);

    FontSet& dw = f.Add(kVerticalFixedFace, true, kPoints);
    MeasureGdiGlyphWidths(dw, f.dc.get(), f.sc, 1.0f);
    EXPECT_FLOAT_EQ(dw.dwUprightHeight, 25.0f);
    EXPECT_FLOAT_EQ(dw.dwUprightSmallHeight, 15.0f);
    EXPECT_FLOAT_EQ(dw.dwUprightSmallAscent, 12.0f);
    EXPECT_FLOAT_EQ(dw.dwUprightSmallLineGap, 0.0f);
    EXPECT_DOUBLE_EQ(dw.ascent, 20 * kCmPerPixel);
    EXPECT_FLOAT_EQ(dw.refCharAdvance, 25.0f);
    EXPECT_EQ(dw.kerningPairs.at(KerningKey(u'A', u'V')), -2); // from the Base GDI font
}

} // namespace
} // namespace fonts
