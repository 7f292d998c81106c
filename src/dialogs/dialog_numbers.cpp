/*
 * Reads numbers from dialog text, steps values to neighbouring multiples and converts hexadecimal
 * codes. The functions keep no state. The two field readers share Narrow, and the two steppers
 * work on scaled integers so that decimal steps do not accumulate rounding errors.
 */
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

// Sets value even when it returns false: "12a" gives 12 and false. Empty text gives 0 and true,
// because the conversion stops at the terminator.
bool ReadIntField(std::u16string_view text, int maxUnits, int32_t& value) {
    const std::string narrow = Narrow(text, maxUnits);
    const char* begin = narrow.c_str();
    char* end = nullptr;
    const long v = std::strtol(begin, &end, 10);
    // The clamp matters where long is wider than 32 bits.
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

// With scale 100 and step 10, 1.25 becomes 125: up gives 1.3, down 1.2. From 1.2, already a
// multiple, down gives 1.1.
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
        // Limited before rounding down, so a highest that is no multiple is not reached: step 5,
        // highest 18, 15 stays 15.
        n = std::min<int64_t>(n + step, highest);
        n -= n % step; // C++ keeps the remainder's sign with n: toward zero
    } else {
        n = n % step != 0 ? n - n % step : n - step;
        // Limited last, so the result can be lowest itself even when that is no multiple.
        n = std::max<int64_t>(n, lowest);
    }
    return static_cast<double>(n) / scale;
}

// Digits come out lowest first, hence the insertion at the front. The loop runs at least once, so
// 0 gives "0".
std::u16string FormatHexUpper(uint32_t value) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

// On a bad character or too large a value it stops and returns what was read so far: "30G" gives
// 0x30 with bad set. Empty text gives 0 and is not bad.
uint32_t ParseHex(std::u16string_view text, bool& bad) {
    bad = false;
    uint64_t value = 0;
    for (char16_t c : text) {
        int digit = -1;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        const uint64_t next = value * 16 + static_cast<uint64_t>(digit);
        // Checking at each digit keeps value within the limit, so long input cannot overflow the
        // multiplication.
        if (digit < 0 || next > kHighestCodePoint) {
            bad = true;
            break;
        }
        value = next;
    }
    return static_cast<uint32_t>(value);
}

} // namespace dialogs
