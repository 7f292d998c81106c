// ScaleContext: the window's one device-and-unit context. Three resolutions (the fixed base of 96 dpi,
// the screen's and the one pages are laid out at), the zoom level, and the conversions of centimetres,
// inches and points into device pixels and back. Every rounded conversion rounds half away from zero.
// The ruler's state lives with the ruler code.
#pragma once

#include <cstdint>

namespace settings {

struct ScaleContext {
    int16_t zoomLevel = 0; // 0 to 8; conversion dpi = preset dpi x (1 + 0.25 x level)
    double baseDpiX = 96.0;
    double baseDpiY = 96.0;
    double deviceDpiX = 0.0;
    double deviceDpiY = 0.0;
    double conversionDpiX = 0.0; // what every unit conversion uses (screen, preset x zoom, or printer)
    double conversionDpiY = 0.0;
    double scaleX = 1.0; // applied by the length conversions, not by the point conversion
    double scaleY = 1.0;
    double deviceToBaseX = 0.0; // deviceDpi / baseDpi
    double deviceToBaseY = 0.0;
    int16_t rulerUnit = 1; // 0 centimetres, 1 inches
    double cmPerInch = 2.54;
};

// Puts a context into its freshly made state (no resolutions yet).
ScaleContext& ConstructScaleContext(ScaleContext& sc);

// Sets the device and the conversion resolution together and recomputes the device-to-base ratio.
void SetDeviceDpi(ScaleContext& sc, double dpiX, double dpiY);
// Sets only the conversion resolution (DPI presets, zoom, printing).
void SetConversionDpi(ScaleContext& sc, double dpiX, double dpiY);
void GetDeviceToBaseRatio(const ScaleContext& sc, double& x, double& y);
double GetDeviceDpiY(const ScaleContext& sc);

// Half away from zero: 2.5 -> 3, -2.5 -> -3, 2.49 -> 2; saturated to the int32 range, NaN gives 0, so that
// no length converts to pixels with undefined behaviour.
int32_t RoundHalfAwayFromZero(double v);

int32_t InchesToPixelsX(const ScaleContext& sc, double inches);
int32_t InchesToPixelsY(const ScaleContext& sc, double inches);
float InchesToPixelsXF(const ScaleContext& sc, double inches);
float InchesToPixelsYF(const ScaleContext& sc, double inches);
int32_t CentimetersToPixelsX(const ScaleContext& sc, double cm);
int32_t CentimetersToPixelsY(const ScaleContext& sc, double cm);
float CentimetersToPixelsXF(const ScaleContext& sc, double cm);
float CentimetersToPixelsYF(const ScaleContext& sc, double cm);
// A negative point size gives the negative height font creation expects.
int32_t PointsToPixelsY(const ScaleContext& sc, double points);
double PixelsToInchesX(const ScaleContext& sc, int32_t pixels);
double PixelsToInchesY(const ScaleContext& sc, int32_t pixels);
double PixelsToCentimetersX(const ScaleContext& sc, int32_t pixels);
double PixelsToCentimetersY(const ScaleContext& sc, int32_t pixels);
double CentimetersToInches(const ScaleContext& sc, double cm);
double InchesToCentimeters(const ScaleContext& sc, double inches);

} // namespace settings
