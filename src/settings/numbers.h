// Small shared helpers: number-to-text conversions with fixed digit limits, decimal-text test, a
// blank-padded comparison, rectangle arithmetic (right and bottom edges count as inside), rounding and
// the paper tables. Output texts are returned as strings; the callers' fixed buffers bound them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/geometry.h"

namespace settings {

int32_t AbsoluteValue(int32_t v);
// x + 0.5 for x >= 0, x - 0.5 otherwise, truncated toward zero (saturated to the int32 range; NaN gives 0).
int32_t RoundHalfAway(double x);
bool PointInRect(int32_t x, int32_t y, const platform::Rect& r);
// Touching edges count; without an intersection out becomes all zero and the result is false.
bool IntersectRects(const platform::Rect& a, const platform::Rect& b, platform::Rect& out);
void UnionRects(const platform::Rect& a, const platform::Rect& b, platform::Rect& out);
bool RectsSameSize(const platform::Rect& a, const platform::Rect& b);

// Fixed-point text rounded to d decimals, keeping at most n digits: 10.5 (4,1) "10.5", 1.0 (6,3) "1.000",
// 1234.5 (6,3) "1234.50". The digits cut are decimals only: 1234567 (6,3) "1234567".
std::u16string FormatFixedNumber(double value, int n, int d);
// One decimal, at most five digits, a trailing ".0" dropped: 10.0 "10", 10.5 "10.5".
std::u16string FormatTrimmedNumber(double value);
// "%d" keeping its last n characters (n + 1 when negative): 12345 (4) "2345".
std::u16string FormatIntLastDigits(int32_t value, int n);
// As FormatIntLastDigits with 7; 0 gives the empty text.
std::u16string FormatIntBlankZero(int32_t value);
// As FormatIntLastDigits, with a comma before every group of three digits: 1234567 "1,234,567".
std::u16string FormatIntThousands(int32_t value, int n);
// Optional sign, then digits and at most one point that is not the last unit; "" and a sign alone count.
bool IsDecimalText(std::u16string_view text);
// True when a sorts before b, a missing unit of the shorter text read as a blank.
bool CompareBlankPadded(std::u16string_view a, std::u16string_view b);

// Paper index 0-4: width = long side, height = short side (centimetres; inches with unit 1, three
// decimals), exchanged for orientation 0 (portrait). Other indexes leave width and height as they are.
void GetPaperSizeCm(int unit, int index, int orientation, double cmPerInch, double& width, double& height);
// "A4縦" / "A4横" ...; false (output untouched) for an index outside 0 to 7.
bool GetPaperName(int index, int orientation, std::u16string& out);

// The leading decimal number of a text (leading blanks, sign, digits, point, exponent); 0 when there is
// none or when it is not finite.
double ParseDecimal(std::u16string_view text);

} // namespace settings
