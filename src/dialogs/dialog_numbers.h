// The number rules of the settings dialogs' edits, without controls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dialogs {

// Reads at most maxUnits units of an edit as the C library's string-to-double conversion does; false
// when characters remain after the number (the edit's error flag). An empty text reads 0.
bool ReadDoubleField(std::u16string_view text, int maxUnits, double& value);

// Reads at most maxUnits units as a decimal integer (blanks and a sign first), as the C library's
// string-to-long conversion does; false when characters remain after it.
bool ReadIntField(std::u16string_view text, int maxUnits, int32_t& value);

// One click of an up-down on a scaled value: n = value × scale rounded half away from zero; the up arrow
// gives the smallest multiple of step above n, the down arrow the greatest below it, at least 0 when
// notBelowZero. Returns n ÷ scale.
double StepScaledValue(double value, int32_t scale, int32_t step, bool up, bool notBelowZero);

// One click of an up-down on an offset or percentage field: n = value × scale rounded half away from
// zero; the up arrow adds the step (at most highest) and then drops n's remainder toward zero; the down
// arrow drops the remainder when there is one and else subtracts the step (at least lowest). Returns
// n ÷ scale.
double StepOffsetValue(double value, int32_t scale, int32_t step, bool up, int32_t lowest, int32_t highest);

// Code points as the font-fallback page shows them: upper-case hexadecimal digits without leading zeros.
std::u16string FormatHexUpper(uint32_t value);
// Reads hexadecimal digits (either case) from the left. At the first other character, or as soon as the
// value passes 10FFFF (the highest code point), `bad` is set and the value read before it returned; the
// value is kept in 64 bits, so a long run of digits never wraps round into range. Empty: 0, not bad.
uint32_t ParseHex(std::u16string_view text, bool& bad);
inline constexpr uint32_t kHighestCodePoint = 0x10FFFF;

} // namespace dialogs
