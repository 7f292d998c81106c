/*
 * Decides whether a field matches a search value under an operator, either as decimal numbers or
 * as plain text. Both comparisons first find how the field stands to the value and leave the
 * answer to ApplyOperator.
 */
#include "pageview/search_numbers.h"

#include <algorithm>

namespace pageview {

namespace {

// -1, 0, 1 for field below, equal to, above value; op turns it into the answer.
bool ApplyOperator(int order, int op) {
    // Op 2 therefore means field above value; an unknown op matches nothing.
    switch (op) {
    case 0:
        return order == 0;
    case 1:
        return order != 0;
    case 2:
        return order > 0;
    case 3:
        return order >= 0;
    case 4:
        return order < 0;
    case 5:
        return order <= 0;
    default:
        return false;
    }
}

} // namespace

// Aligns the digits at the decimal point, padding with zeros on both sides, so that texts of
// different length can be compared unit by unit. The sign is kept apart, and "-0.00" or an empty
// text counts as zero.
int NormalizeNumberText(std::u16string_view text, NumberDigits& digits, int* sign) {
    digits.fill(u'0');
    digits.back() = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        text.remove_prefix(1);
    }
    size_t dot = text.find(u'.');
    std::u16string_view whole = text.substr(0, dot);
    std::u16string_view fraction =
        dot == std::u16string_view::npos ? std::u16string_view() : text.substr(dot + 1);
    if (whole.size() > kNumberIntegerDigits) whole = whole.substr(whole.size() - kNumberIntegerDigits);
    if (fraction.size() > kNumberFractionDigits) fraction = fraction.substr(0, kNumberFractionDigits);
    bool nonZero = false;
    size_t at = kNumberIntegerDigits - whole.size();
    for (char16_t c : whole) {
        digits[at++] = c;
        nonZero |= c != u'0';
    }
    at = kNumberIntegerDigits;
    for (char16_t c : fraction) {
        digits[at++] = c;
        nonZero |= c != u'0';
    }
    int cls = !nonZero ? kNumberZero : negative ? kNumberNegative : kNumberPositive;
    if (sign) *sign = cls;
    return cls;
}

// The sign classes decide first; digits matter only within the same class. For negatives the
// result is reversed: field "-10" has larger digits than value "-2", yet ends up below it, so op 4
// is true.
bool CompareNumbers(std::u16string_view value, std::u16string_view field, int op) {
    NumberDigits v, f;
    int vs = NormalizeNumberText(value, v);
    int fs = NormalizeNumberText(field, f);
    auto rank = [](int cls) { return cls == kNumberNegative ? -1 : cls == kNumberZero ? 0 : 1; };
    int order = 0;
    if (rank(fs) != rank(vs)) {
        order = rank(fs) < rank(vs) ? -1 : 1;
    } else if (fs != kNumberZero) {
        int c =
            std::u16string_view(f.data(), f.size() - 1).compare(std::u16string_view(v.data(), v.size() - 1));
        order = c < 0 ? -1 : c > 0 ? 1 : 0;
        if (fs == kNumberNegative) order = -order;
    }
    return ApplyOperator(order, op);
}

// The shorter text is treated as padded with spaces, so "ab" equals "ab  ". Units are compared by
// their numeric value.
bool CompareStrings(std::u16string_view value, std::u16string_view field, int op) {
    size_t n = std::max(value.size(), field.size());
    int order = 0;
    for (size_t i = 0; i < n && order == 0; ++i) {
        char16_t a = i < field.size() ? field[i] : u' ';
        char16_t b = i < value.size() ? value[i] : u' ';
        if (a != b) order = a < b ? -1 : 1;
    }
    return ApplyOperator(order, op);
}

} // namespace pageview
