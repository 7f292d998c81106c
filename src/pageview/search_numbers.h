// Field comparisons of the record search, shared with the search program: decimal texts compared by
// value and texts compared unit by unit with blank padding. Operators: 0 equal, 1 not equal, 2 the field
// is greater than the value, 3 greater or equal, 4 less, 5 less or equal; any other value gives false.
#pragma once

#include <array>
#include <string_view>

#include "settings/numbers.h"

namespace pageview {

inline constexpr int kNumberIntegerDigits = 32;
inline constexpr int kNumberFractionDigits = 32;
// 32 integer digits right-aligned, 32 fraction digits left-aligned, zero-padded, then a terminator.
using NumberDigits = std::array<char16_t, kNumberIntegerDigits + kNumberFractionDigits + 1>;

// Sign classes.
inline constexpr int kNumberZero = 0;
inline constexpr int kNumberPositive = 1;
inline constexpr int kNumberNegative = 2;

// Whether the text is a number as the column dialog and the record search accept it (an empty text and
// a lone sign pass: they read as zero); the settings' own test.
using settings::IsDecimalText;
// Normalises a number text; integer digits beyond 32 (the leading ones) and fraction digits beyond 32
// are dropped. Returns the sign class, also stored in *sign when given.
int NormalizeNumberText(std::u16string_view text, NumberDigits& digits, int* sign = nullptr);
bool CompareNumbers(std::u16string_view value, std::u16string_view field, int op);
bool CompareStrings(std::u16string_view value, std::u16string_view field, int op);

} // namespace pageview
