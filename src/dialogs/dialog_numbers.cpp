#include "dialogs/dialog_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "settings/numbers.h"

namespace dialogs {

bool ReadDoubleField(std::u16string_view text, int maxUnits, double& value) {
    text = text.substr(0, static_cast<size_t>(std::max(0, maxUnits)));
    // A unit beyond ASCII is never part of a number: it stops the conversion as it would there.
    std::string narrow;
    for (char16_t c : text)
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '\x7F');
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

} // namespace dialogs
