/*
 * Stateless helpers that round and format numbers, parse decimal text, compare strings, combine
 * rectangles and look up paper sizes and names. Both decimal formatters take their digits, point
 * position and sign from FixedDigits and differ only in how they cut and place them. The grouped
 * and blank-for-zero integer formatters both build on FormatIntLastDigits. Odd input gives a
 * fallback value or a false result, not an exception: NaN rounds to 0, and text without digits
 * parses as 0.
 */
#include "settings/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/base/strings.h"

namespace settings {

int32_t AbsoluteValue(int32_t v) {
    // The smallest int32_t has no positive counterpart and negating it would overflow, so it maps
    // to the largest value, one short of the true magnitude.
    if (v == std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::max();
    return v < 0 ? -v : v;
}

int32_t RoundHalfAway(double x) {
    if (std::isnan(x)) return 0;
    // The cast below truncates toward zero, so half is added away from zero first: 2.5 becomes 3.0
    // and -2.5 becomes -3.0.
    double r = x >= 0 ? x + 0.5 : x - 0.5;
    // Both limits are checked before the cast because converting an out-of-range double to int32_t
    // is undefined; infinities end up at the limits too.
    if (!(r > -2147483648.0)) return std::numeric_limits<int32_t>::min();
    if (!(r < 2147483648.0)) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

// All four edges count as inside, right and bottom included.
bool PointInRect(int32_t x, int32_t y, const platform::Rect& r) {
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

bool IntersectRects(const platform::Rect& a, const platform::Rect& b, platform::Rect& out) {
    // Built in a local so that `out` may be the same object as `a` or `b`. Rectangles that only
    // share an edge still intersect, with zero width or height; without overlap `out` becomes all
    // zeros.
    platform::Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
    if (r.right >= r.left && r.bottom >= r.top) {
        out = r;
        return true;
    }
    out = {};
    return false;
}

// An all-zero rectangle is not treated as empty: joining with it stretches the result to the
// origin.
void UnionRects(const platform::Rect& a, const platform::Rect& b, platform::Rect& out) {
    out = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
           std::max(a.bottom, b.bottom)};
}

bool RectsSameSize(const platform::Rect& a, const platform::Rect& b) {
    // Widened to 64 bits before subtracting, since edges far apart on either side of zero would
    // overflow 32 bits.
    return int64_t{a.right} - a.left == int64_t{b.right} - b.left &&
           int64_t{a.bottom} - a.top == int64_t{b.bottom} - b.top;
}

namespace {

// The digits of |value| rounded to d decimals (at most 17 significant digits), the position of the
// point (digits before it; 0 or negative below 1) and the sign, as _fcvt gives them.
struct Digits {
    std::string digits;
    int point = 0;
    bool negative = false;
};

Digits FixedDigits(double value, int d) {
    Digits r;
    if (!std::isfinite(value)) value = 0;
    r.negative = std::signbit(value) && value != 0;
    d = std::clamp(d, 0, 17);
    // Large enough for the longest finite double, 309 integer digits, plus the point and 17
    // decimals.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", d, std::fabs(value));
    std::string s = buf;
    size_t dot = s.find('.');
    std::string intPart = dot == std::string::npos ? s : s.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : s.substr(dot + 1);
    if (intPart == "0") {
        // Below 1: leading zeros of the fraction move the point left.
        size_t nz = frac.find_first_not_of('0');
        if (nz == std::string::npos) {
            r.digits = "";
            r.point = -static_cast<int>(frac.size());
            // A value that rounds to zero: keep the point at 0 as the zero digits of the fraction.
            r.point = 0;
            r.digits = frac;
        } else {
            // 0.05 with d = 2 prints as "0.05": the fraction "05" has one leading zero, so point
            // is -1 and digits is "5".
            r.point = -static_cast<int>(nz);
            r.digits = frac.substr(nz);
        }
    } else {
        r.point = static_cast<int>(intPart.size());
        r.digits = intPart + frac;
    }
    // The integer part is kept whole even beyond 17 digits; only decimals are dropped here.
    const size_t keep = std::max<size_t>(17, static_cast<size_t>(std::max(0, r.point)));
    if (r.digits.size() > keep) r.digits.resize(keep);
    // A small negative that rounds to zero loses its sign, so -0.004 with d = 2 gives "0.00", not
    // "-0.00".
    if (r.digits.find_first_not_of('0') == std::string::npos) r.negative = false;
    return r;
}

} // namespace

std::u16string FormatFixedNumber(double value, int n, int d) {
    Digits g = FixedDigits(value, d);
    std::u16string out;
    if (g.negative) out += u'-';
    if (g.point <= 0) {
        out += u"0.";
        out.append(static_cast<size_t>(-g.point), u'0');
    }
    // Only decimals are cut to the n digits: the integer part is always written whole.
    const int limit = std::max(n, g.point);
    for (int i = 0; i < limit && i < static_cast<int>(g.digits.size()); ++i) {
        if (d != 0 && g.point > 0 && i == g.point) out += u'.';
        out += static_cast<char16_t>(g.digits[i]);
    }
    return out;
}

std::u16string FormatTrimmedNumber(double value) {
    Digits g = FixedDigits(value, 1);
    std::u16string out;
    if (g.negative) out += u'-';
    if (g.point <= 0) {
        out += u"0.";
        out.append(static_cast<size_t>(-g.point), u'0');
    }
    int count = std::min<int>(5, static_cast<int>(g.digits.size()));
    for (int i = 0; i < count; ++i) {
        if (i == g.point && g.point >= 1 && g.point <= 4) {
            // The point is written only if a kept decimal is non-zero: 12.0 has digits "120" and
            // stops at "12", while 12.5 gives "12.5". Values below 1 got their "0." above, so zero
            // gives "0.0".
            bool nonZero = false;
            for (int j = g.point; j < count; ++j)
                nonZero |= g.digits[j] != '0';
            if (!nonZero) break;
            out += u'.';
        }
        out += static_cast<char16_t>(g.digits[i]);
    }
    return out;
}

std::u16string FormatIntLastDigits(int32_t value, int n) {
    std::string s = std::to_string(value);
    // A negative value gets one more character for its sign, so -123 with n = 3 stays whole; 12345
    // with n = 3 gives "345".
    size_t keep = static_cast<size_t>(std::max(0, n) + (value < 0 ? 1 : 0));
    if (s.size() > keep) s = s.substr(s.size() - keep);
    return platform::AsciiToU16(s);
}

std::u16string FormatIntBlankZero(int32_t value) {
    if (value == 0) return {};
    return FormatIntLastDigits(value, 7);
}

std::u16string FormatIntThousands(int32_t value, int n) {
    std::u16string kept = FormatIntLastDigits(value, n);
    bool negative = !kept.empty() && kept[0] == u'-';
    // The sign is set aside so that it is not counted in the grouping; otherwise -123456 would
    // become "-,123,456".
    std::u16string digits = negative ? kept.substr(1) : kept;
    std::u16string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets them before
        // the 2 and the 5. Commas are extra to the n digits.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += u',';
        out += digits[i];
    }
    return negative ? u"-" + out : out;
}

// ".5" passes, but "5.", "." and a second point do not. Empty text and a lone sign also pass, as
// the loop finds nothing to reject; ParseDecimal reads both as 0.
bool IsDecimalText(std::u16string_view t) {
    size_t i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t[i] == u'.') {
            if (point || i + 1 == t.size()) return false;
            point = true;
        } else if (t[i] < u'0' || t[i] > u'9') {
            return false;
        }
    }
    return true;
}

// A strict less-than on UTF-16 units, usable as a sort order. The shorter text is read as if
// filled with blanks, so "ab" and "ab  " are equivalent and neither comes first.
bool CompareBlankPadded(std::u16string_view a, std::u16string_view b) {
    size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = i < a.size() ? a[i] : u' ';
        char16_t y = i < b.size() ? b[i] : u' ';
        if (x != y) return x < y;
    }
    return false;
}

void GetPaperSizeCm(int unit, int index, int orientation, double cmPerInch, double& width, double& height) {
    static const double kLong[] = {42.0, 36.4, 29.7, 25.7, 21.0};
    static const double kShort[] = {29.7, 25.7, 21.0, 18.2, 14.8};
    // Another index leaves the caller's width and height in place, so they must be set beforehand;
    // the conversion and swap below still apply to them.
    if (index >= 0 && index <= 4) {
        width = kLong[index];
        height = kShort[index];
    }
    if (unit == 1 && cmPerInch != 0) {
        // Rounded to thousandths of an inch: 29.7 cm at 2.54 cm per inch becomes 11.693.
        width = RoundHalfAway(width / cmPerInch * 1000) / 1000.0;
        height = RoundHalfAway(height / cmPerInch * 1000) / 1000.0;
    }
    // The tables hold the long side as the width, so orientation 0, portrait, swaps them.
    if (orientation == 0) std::swap(width, height);
}

bool GetPaperName(int index, int orientation, std::u16string& out) {
    static const char16_t* kPortrait[] = {u"A3縦", u"B4縦",   u"A4縦", u"B5縦",
                                          u"A5縦", u"見開き", u"画面", u"任意縦"};
    static const char16_t* kLandscape[] = {u"A3横", u"B4横",   u"A4横", u"B5横",
                                           u"A5横", u"見開き", u"画面", u"任意横"};
    // `out` is left untouched on failure. Indexes 5 to 7 have a name here but no entry in the size
    // tables of GetPaperSizeCm.
    if (index < 0 || index > 7) return false;
    out = orientation == 0 ? kPortrait[index] : kLandscape[index];
    return true;
}

// Reads the longest leading number and ignores what follows, so "12cm" gives 12.
double ParseDecimal(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    std::string ascii;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ascii += static_cast<char>(text[i++]);
    bool digits = false;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ascii += static_cast<char>(text[i++]), digits = true;
    if (i < text.size() && text[i] == u'.') {
        ascii += '.';
        ++i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ascii += static_cast<char>(text[i++]), digits = true;
    }
    if (!digits) return 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) exp += static_cast<char>(text[j++]);
        bool expDigits = false;
        while (j < text.size() && text[j] >= u'0' && text[j] <= u'9' && exp.size() < 8)
            exp += static_cast<char>(text[j++]), expDigits = true;
        // The exponent is added only if it has a digit, so "3e" and "3e+" still read as 3.
        if (expDigits) ascii += exp;
    }
    double v = std::strtod(ascii.c_str(), nullptr);
    // A number too large for a double comes back from strtod as infinity and is returned as 0.
    return std::isfinite(v) ? v : 0;
}

} // namespace settings
