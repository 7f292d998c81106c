#include "dialogs/dialog_numbers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "settings/numbers.h"

namespace dialogs {

namespace {

// The first maxUnits units as ASCII; a unit beyond it is never part of a number and stops the conversion
// as it would there.
std::string Narrow(std::u16string_view text, int maxUnits) {
    text = text.substr(0, static_cast<size_t>(std::max(0, maxUnits)));
    std::string narrow;
    for (char16_t c : text)
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '\x7F');
    return narrow;
}

} // namespace

bool ReadIntField(std::u16string_view text, int maxUnits, int32_t& value) {
    const std::string narrow = Narrow(text, maxUnits);
    const char* begin = narrow.c_str();
    char* end = nullptr;
    const long v = std::strtol(begin, &end, 10);
    value = end == begin ? 0 : static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
    return *end == '\0';
}

bool ReadDoubleField(std::u16string_view text, int maxUnits, double& value) {
    const std::string narrow = Narrow(text, maxUnits);
    const char* begin = narrow.c_str();
    char* end = nullptr;
    value = std::strtod(begin, &end);
    if (end == begin) value = 0;
    return *end == '\0';
}

double StepScaledValue(double value, int32_t scale, int32_t step, bool up, bool notBelowZero) {
    if (step <= 0 || scale <= 0) return value;
    const int64_t n = settings::RoundHalfAway(value * scale);
    // Floor division, so that negative values step to their neighbouring multiples too.
    int64_t below = n / step * step;
    if (below > n) below -= step;
    int64_t result = up ? below + step : (below == n ? n - step : below);
    if (!up && notBelowZero) result = std::max<int64_t>(result, 0);
    return static_cast<double>(result) / scale;
}

double StepOffsetValue(double value, int32_t scale, int32_t step, bool up, int32_t lowest, int32_t highest) {
    if (step <= 0 || scale <= 0) return value;
    int64_t n = settings::RoundHalfAway(value * scale);
    if (up) {
        n = std::min<int64_t>(n + step, highest);
        n -= n % step; // C++ keeps the remainder's sign with n: toward zero
    } else {
        n = n % step != 0 ? n - n % step : n - step;
        n = std::max<int64_t>(n, lowest);
    }
    return static_cast<double>(n) / scale;
}

} // namespace dialogs
