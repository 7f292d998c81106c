#include "fonts/size_steps.h"

#include <algorithm>

#include "settings/scale_context.h"

namespace fonts {
namespace {

double LargerFactor(int step) {
    return 1.0 + 0.1 * (step + 1);
}
double SmallerFactor(int step) {
    return 1.0 - 0.1 * (step + 1);
}

} // namespace

int32_t GdiHeightForPoints(double points, double dpiY) {
    return settings::RoundHalfAwayFromZero(-points * dpiY / 72.0);
}

int32_t RatedGdiHeight(int32_t height, double rate) {
    return static_cast<int32_t>(height * rate / 100.0);
}

int32_t LargerStepHeight(int32_t height, int step) {
    return static_cast<int32_t>(height * LargerFactor(step));
}

int32_t SmallerStepHeight(int32_t height, int step) {
    int32_t h = static_cast<int32_t>(height * SmallerFactor(step));
    if (h == 0) h = static_cast<int32_t>(height * 0.05);
    return h == 0 ? -1 : h;
}

float DWriteBaseSize(double points, const settings::ScaleContext& sc) {
    return static_cast<float>(points * 96.0 * sc.conversionDpiY / 72.0 / sc.deviceDpiY);
}

float RatedDWriteSize(float size, double rate) {
    return static_cast<float>(size * rate / 100.0);
}

float LargerStepSize(float size, int step) {
    return static_cast<float>(size * LargerFactor(step));
}

float SmallerStepSize(float size, int step) {
    return static_cast<float>(size * std::max(0.05, SmallerFactor(step)));
}

} // namespace fonts
