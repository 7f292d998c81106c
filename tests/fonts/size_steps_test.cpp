/*
 * Pins the arithmetic that turns point sizes into GDI heights and DirectWrite sizes, and derives
 * rated and stepped sizes from them. GDI heights are negative whole pixels, so rounding matters;
 * DirectWrite sizes keep their fractions.
 */
#include "fonts/size_steps.h"

#include <gtest/gtest.h>

#include "settings/scale_context.h"

namespace fonts {
namespace {

// Points times dpi over 72: 10.5 at 96 gives 14, at 120 gives 17.5.
TEST(SizeStepsTest, GdiHeights) {
    EXPECT_EQ(GdiHeightForPoints(10.5, 96), -14);
    EXPECT_EQ(GdiHeightForPoints(10.5, 120), -18); // -17.5 rounds away from zero
    EXPECT_EQ(RatedGdiHeight(-14, 60.0), -8);      // MainRate3: -8.4 truncated
    EXPECT_EQ(RatedGdiHeight(-14, 50.0), -7);      // Dotmark
    EXPECT_EQ(RatedGdiHeight(-20, 60.0), -12);
    EXPECT_EQ(RatedGdiHeight(-20, 50.0), -10);
}

// Step s changes the height by (s + 1) tenths. For -14 at step 8, 14 * 1.9 = 26.6 gives -26. For
// -1 at step 4 the smaller height would truncate to 0 and is held at one pixel.
TEST(SizeStepsTest, GdiStepTable) {
    struct Case {
        int32_t height;
        int step;
        int32_t larger;
        int32_t smaller;
    };
    const Case cases[] = {
        {-14, 0, -15, -12}, // 15.4 and 12.6 truncated
        {-14, 8, -26, -1},  // 1 - 0.9: -1.4 truncated
        {-14, 9, -28, -1},  // 1 - 1.0 is 0, 5 % is -0.7 -> 0, so one pixel
        {-40, 9, -80, -2},  // 5 %
        {-1, 4, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LargerStepHeight(c.height, c.step), c.larger) << c.height << " step " << c.step;
        EXPECT_EQ(SmallerStepHeight(c.height, c.step), c.smaller) << c.height << " step " << c.step;
    }
}

TEST(SizeStepsTest, DWriteSizes) {
    settings::ScaleContext sc;
    settings::SetDeviceDpi(sc, 96, 96);
    const float s = DWriteBaseSize(10.5, sc);
    EXPECT_EQ(s, 14.0f);
    EXPECT_EQ(RatedDWriteSize(s, 50.0), 7.0f);
    EXPECT_EQ(LargerStepSize(s, 0), 15.4f);
    EXPECT_EQ(LargerStepSize(s, 9), 28.0f);
    // Step 9 would leave nothing, so 5 % of 14 is used, with no one-pixel minimum.
    EXPECT_EQ(SmallerStepSize(s, 9), 0.7f);
    EXPECT_EQ(SmallerStepSize(s, 8), static_cast<float>(14.0 * (1.0 - 0.9)));

    // Doubling the conversion dpi doubles the base size, from 14 to 28.
    settings::SetConversionDpi(sc, 192, 192);
    EXPECT_EQ(DWriteBaseSize(10.5, sc), 28.0f);
}

} // namespace
} // namespace fonts
