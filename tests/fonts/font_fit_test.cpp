#include "fonts/font_fit.h"

#include <gtest/gtest.h>

#include "fonts/glyph_metrics.h"
#include "support/font_set_fixture.h"

namespace fonts {
namespace {

using testing::FontSetFixture;
using testing::kFixedFace;

// 7.5 points are 10 pixels at 96 dpi: "あ" of the fixture font is 10 wide and a line 10 high.
constexpr double kPoints = 7.5;

TEST(FontFitTest, GdiFitKeepsShrinksAndGrows) {
    FontSetFixture f;
    FontSet& set = f.Add(kFixedFace, false, kPoints);
    MeasureGdiGlyphWidths(set, f.dc.get(), f.sc, 1.0f);
    ASSERT_EQ(set.refCharAdvance, 10.0f);
    struct Case {
        const char* name;
        int16_t unit;
        int32_t line;
        double extent;
        int16_t digits, lines;
        int32_t height;
    };
    const Case cases[] = {
        {"33 characters of 10 px fill 330 px", 0, 330, 10.0, 33, 16, -10},
        {"a count of 0 is the default", 0, 330, 10.0, 0, 0, -10},
        {"the extent in inches", 1, 330, 10.0 / 2.54, 33, 16, -10},
        {"a shorter line shrinks the font", 0, 165, 10.0, 33, 16, -5},
        {"room along the line grows it until the lines no longer fit", 0, 660, 4.0, 33, 16, -9},
        {"nothing fits: one pixel", 0, 10, 0.01, 33, 16, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitGdiFontToColumn(set, f.dc.get(), f.sc, c.unit, c.line, c.extent, c.digits, c.lines),
                  c.height)
            << c.name;
    }
}

TEST(FontFitTest, DirectWriteFitKeepsAndShrinksInHundredths) {
    FontSetFixture f;
    FontSet& set = f.Add(kFixedFace, true, kPoints);
    MeasureGdiGlyphWidths(set, f.dc.get(), f.sc, 1.0f);
    ASSERT_FLOAT_EQ(set.refCharAdvance, 10.0f);
    EXPECT_EQ(FitDWriteFontToColumn(set, f.sc, 0, 330.0f, 10.0, 33, 16, 1.0f), kPoints);
    // 16 lines in 4 cm leave 9.45 pixels a line: the size comes down 0.01 point at a time to 7.08.
    EXPECT_NEAR(FitDWriteFontToColumn(set, f.sc, 0, 660.0f, 4.0, 33, 16, 1.0f), 7.08, 1e-9);
    // Room both ways: it grows until "あ" is wider than the target.
    EXPECT_NEAR(FitDWriteFontToColumn(set, f.sc, 0, 495.0f, 20.0, 33, 16, 1.0f), 11.25, 1e-9);
}

} // namespace
} // namespace fonts
