/*
 * Pins the conversions between pixels and centimeters, inches or points that a ScaleContext
 * carries out. A context is constructed first, then given a device resolution, and may then get a
 * separate conversion resolution and a zoom for each axis. Lengths are multiplied by the
 * conversion resolution and the zoom, points by the vertical resolution alone, and integer results
 * are rounded half away from zero. The expected numbers are chosen so that each can be worked out
 * by hand.
 */
#include "settings/scale_context.h"

#include <gtest/gtest.h>

#include <limits>

namespace settings {
namespace {

// The order matters: ConstructScaleContext puts the base values back, so it has to run before the
// resolution is set.
ScaleContext AtDpi(double x, double y) {
    ScaleContext sc;
    ConstructScaleContext(sc);
    SetDeviceDpi(sc, x, y);
    return sc;
}

TEST(ScaleContextTest, FreshContextHasBaseValues) {
    ScaleContext sc;
    // Set to other values first, so that the test shows construction overwriting them.
    sc.zoomLevel = 5;
    sc.scaleX = 3.0;
    ConstructScaleContext(sc);
    EXPECT_EQ(sc.zoomLevel, 0);
    EXPECT_EQ(sc.baseDpiX, 96.0);
    EXPECT_EQ(sc.baseDpiY, 96.0);
    EXPECT_EQ(sc.scaleX, 1.0);
    EXPECT_EQ(sc.scaleY, 1.0);
    EXPECT_EQ(sc.rulerUnit, 1);
    EXPECT_EQ(sc.cmPerInch, 2.54);
}

TEST(ScaleContextTest, ConversionsAtBaseResolution) {
    const ScaleContext sc = AtDpi(96, 96);
    EXPECT_EQ(CentimetersToPixelsX(sc, 2.54), 96);
    EXPECT_EQ(CentimetersToPixelsY(sc, 2.54), 96);
    EXPECT_EQ(InchesToPixelsY(sc, 1.0), 96);
    // A point is 1/72 inch: -10.5 * 96 / 72 = -14. The sign is kept through the conversion.
    EXPECT_EQ(PointsToPixelsY(sc, -10.5), -14);
    EXPECT_EQ(PointsToPixelsY(sc, -9.0), -12);
    EXPECT_DOUBLE_EQ(PixelsToCentimetersX(sc, 96), 2.54);
    EXPECT_DOUBLE_EQ(PixelsToInchesY(sc, 48), 0.5);
    EXPECT_DOUBLE_EQ(CentimetersToInches(sc, 2.54), 1.0);
    EXPECT_DOUBLE_EQ(InchesToCentimeters(sc, 2.0), 5.08);
    EXPECT_FLOAT_EQ(CentimetersToPixelsXF(sc, 1.0), static_cast<float>(96.0 / 2.54));
    EXPECT_FLOAT_EQ(InchesToPixelsXF(sc, 0.25), 24.0f);
}

TEST(ScaleContextTest, RoundsHalfAwayFromZero) {
    struct Case {
        double in;
        int32_t out;
    };
    // Lengths from a settings file may be anything: the conversion saturates instead of overflowing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The values around 2147483647 test both sides of the 32-bit limit: 2147483647.4 still rounds
    // to it, and 2147483648 is held at it. NaN compares false with everything, so it needs a
    // result of its own, 0.
    for (const Case c : {Case{0.5, 1},
                         {-0.5, -1},
                         {2.5, 3},
                         {-2.5, -3},
                         {2.49, 2},
                         {-2.49, -2},
                         {0.0, 0},
                         {1e308, INT32_MAX},
                         {-1e308, INT32_MIN},
                         {2147483647.4, INT32_MAX},
                         {2147483648.0, INT32_MAX},
                         {-2147483649.0, INT32_MIN},
                         {nan, 0}}) {
        EXPECT_EQ(RoundHalfAwayFromZero(c.in), c.out) << c.in;
    }
    EXPECT_EQ(CentimetersToPixelsX(AtDpi(96, 96), 1e300), INT32_MAX);
    // An exact half pixel through a conversion (1 dpi makes the length the pixel count).
    ScaleContext sc = AtDpi(96, 96);
    SetConversionDpi(sc, 1, 1);
    EXPECT_EQ(InchesToPixelsX(sc, 0.5), 1);
    EXPECT_EQ(InchesToPixelsX(sc, -0.5), -1);
    // 36 points are half an inch, which at 1 dpi is half a pixel.
    EXPECT_EQ(PointsToPixelsY(sc, 36.0), 1);
    EXPECT_EQ(PointsToPixelsY(sc, -36.0), -1);
}

TEST(ScaleContextTest, ScaleAppliesToLengthsButNotToPoints) {
    ScaleContext sc = AtDpi(96, 96);
    sc.scaleX = 2.0;
    sc.scaleY = 2.0;
    EXPECT_EQ(InchesToPixelsX(sc, 1.0), 192);
    EXPECT_EQ(CentimetersToPixelsY(sc, 2.54), 192);
    // The same -14 as without zoom.
    EXPECT_EQ(PointsToPixelsY(sc, -10.5), -14);
    // The way back divides by the zoom as well: 192 / (96 * 2) = 1.
    EXPECT_DOUBLE_EQ(PixelsToInchesX(sc, 192), 1.0);
}

// Every conversion takes its own axis's resolution and zoom, the unrounded ones as the rounded.
TEST(ScaleContextTest, EachAxisHasItsOwnResolutionAndZoom) {
    ScaleContext sc = AtDpi(96, 96);
    // All four factors differ, so a mixed-up axis shows: X gives 300 * 2 = 600 and Y 600 * 3 =
    // 1800, whereas a swapped zoom would give 900 and 1200.
    SetConversionDpi(sc, 300, 600);
    sc.scaleX = 2.0;
    sc.scaleY = 3.0;
    EXPECT_EQ(InchesToPixelsX(sc, 1.0), 600);
    EXPECT_EQ(InchesToPixelsY(sc, 1.0), 1800);
    EXPECT_FLOAT_EQ(InchesToPixelsXF(sc, 0.5), 300.0f);
    EXPECT_FLOAT_EQ(InchesToPixelsYF(sc, 0.5), 900.0f);
    EXPECT_EQ(CentimetersToPixelsX(sc, 2.54), 600);
    EXPECT_EQ(CentimetersToPixelsY(sc, 2.54), 1800);
    EXPECT_FLOAT_EQ(CentimetersToPixelsXF(sc, 1.27), 300.0f);
    EXPECT_FLOAT_EQ(CentimetersToPixelsYF(sc, 1.27), 900.0f);
    EXPECT_DOUBLE_EQ(PixelsToInchesX(sc, 600), 1.0);
    EXPECT_DOUBLE_EQ(PixelsToInchesY(sc, 1800), 1.0);
    EXPECT_DOUBLE_EQ(PixelsToCentimetersX(sc, 600), 2.54);
    EXPECT_DOUBLE_EQ(PixelsToCentimetersY(sc, 1800), 2.54);
    EXPECT_EQ(PointsToPixelsY(sc, 72.0), 600); // points ignore the zoom
}

TEST(ScaleContextTest, DeviceAndConversionResolutions) {
    ScaleContext sc = AtDpi(144, 144);
    double rx = 0, ry = 0;
    // The ratio is the device resolution over the base of 96: 144 / 96 = 1.5.
    GetDeviceToBaseRatio(sc, rx, ry);
    EXPECT_EQ(rx, 1.5);
    EXPECT_EQ(ry, 1.5);
    // Setting the device resolution sets the conversion resolution along with it.
    EXPECT_EQ(sc.conversionDpiX, 144.0);
    EXPECT_EQ(sc.conversionDpiY, 144.0);

    // The reverse does not hold: the device resolution and its ratio stay at 144 and 1.5, and only
    // the conversions change.
    SetConversionDpi(sc, 300, 600);
    EXPECT_EQ(GetDeviceDpiY(sc), 144.0);
    GetDeviceToBaseRatio(sc, rx, ry);
    EXPECT_EQ(rx, 1.5);
    EXPECT_EQ(InchesToPixelsX(sc, 1.0), 300);
    EXPECT_EQ(InchesToPixelsY(sc, 1.0), 600);
    // -12 * 600 / 72 = -100, so points follow the vertical conversion resolution.
    EXPECT_EQ(PointsToPixelsY(sc, -12.0), -100);
}

} // namespace
} // namespace settings
