/*
 * Stores resolutions in the caller's ScaleContext and converts lengths with plain arithmetic on
 * it. Conversions to pixels multiply by the conversion resolution, and those back divide by it. A
 * resolution has to be set first: in a fresh context it is 0, so finite lengths become 0 pixels
 * and the way back divides by zero.
 */
#include "settings/scale_context.h"

#include "settings/numbers.h"

namespace settings {

ScaleContext& ConstructScaleContext(ScaleContext& sc) {
    sc = ScaleContext{};
    return sc;
}

// Overwrites the conversion resolution too, so a preset, zoom or printer resolution has to be set
// after this call. With 144 dpi the ratio becomes 144 / 96 = 1.5.
void SetDeviceDpi(ScaleContext& sc, double dpiX, double dpiY) {
    sc.deviceDpiX = dpiX;
    sc.deviceDpiY = dpiY;
    sc.conversionDpiX = dpiX;
    sc.conversionDpiY = dpiY;
    sc.deviceToBaseX = dpiX / sc.baseDpiX;
    sc.deviceToBaseY = dpiY / sc.baseDpiY;
}

// The device resolution and the device-to-base ratio keep describing the screen.
void SetConversionDpi(ScaleContext& sc, double dpiX, double dpiY) {
    sc.conversionDpiX = dpiX;
    sc.conversionDpiY = dpiY;
}

void GetDeviceToBaseRatio(const ScaleContext& sc, double& x, double& y) {
    x = sc.deviceToBaseX;
    y = sc.deviceToBaseY;
}

double GetDeviceDpiY(const ScaleContext& sc) {
    return sc.deviceDpiY;
}

int32_t RoundHalfAwayFromZero(double v) {
    return RoundHalfAway(v);
}

// The products are formed in the written order (length x resolution x scale, then the division) so that
// results agree to the last bit with the layout code that computes the same lengths.
int32_t InchesToPixelsX(const ScaleContext& sc, double inches) {
    return RoundHalfAwayFromZero(inches * sc.conversionDpiX * sc.scaleX);
}
int32_t InchesToPixelsY(const ScaleContext& sc, double inches) {
    return RoundHalfAwayFromZero(inches * sc.conversionDpiY * sc.scaleY);
}
float InchesToPixelsXF(const ScaleContext& sc, double inches) {
    // Not rounded, so fractions of a pixel survive: 1.01 inches at 96 dpi and scale 1 gives 96.96
    // here and 97 in the int32 version.
    return static_cast<float>(inches * sc.conversionDpiX * sc.scaleX);
}
float InchesToPixelsYF(const ScaleContext& sc, double inches) {
    return static_cast<float>(inches * sc.conversionDpiY * sc.scaleY);
}
int32_t CentimetersToPixelsX(const ScaleContext& sc, double cm) {
    return RoundHalfAwayFromZero(cm * sc.conversionDpiX * sc.scaleX / sc.cmPerInch);
}
int32_t CentimetersToPixelsY(const ScaleContext& sc, double cm) {
    return RoundHalfAwayFromZero(cm * sc.conversionDpiY * sc.scaleY / sc.cmPerInch);
}
float CentimetersToPixelsXF(const ScaleContext& sc, double cm) {
    return static_cast<float>(cm * sc.conversionDpiX * sc.scaleX / sc.cmPerInch);
}
float CentimetersToPixelsYF(const ScaleContext& sc, double cm) {
    return static_cast<float>(cm * sc.conversionDpiY * sc.scaleY / sc.cmPerInch);
}
int32_t PointsToPixelsY(const ScaleContext& sc, double points) {
    // A point is 1/72 inch: at 96 dpi, 12 points give 12 x 96 / 72 = 16 pixels and -12 give -16.
    return RoundHalfAwayFromZero(points * sc.conversionDpiY / 72.0);
}
double PixelsToInchesX(const ScaleContext& sc, int32_t pixels) {
    // scaleX is a double, so the int32 count is not cut by integer division. The rounding of the
    // forward conversion is not undone: 97 pixels at 96 dpi give 1.0104 inches, not 1.01.
    return pixels / sc.scaleX / sc.conversionDpiX;
}
double PixelsToInchesY(const ScaleContext& sc, int32_t pixels) {
    return pixels / sc.scaleY / sc.conversionDpiY;
}
double PixelsToCentimetersX(const ScaleContext& sc, int32_t pixels) {
    return pixels / sc.scaleX * sc.cmPerInch / sc.conversionDpiX;
}
double PixelsToCentimetersY(const ScaleContext& sc, int32_t pixels) {
    return pixels / sc.scaleY * sc.cmPerInch / sc.conversionDpiY;
}
double CentimetersToInches(const ScaleContext& sc, double cm) {
    return cm / sc.cmPerInch;
}
double InchesToCentimeters(const ScaleContext& sc, double inches) {
    return inches * sc.cmPerInch;
}

} // namespace settings
