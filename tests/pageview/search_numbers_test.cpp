// Record-search field comparisons: decimal texts by value, texts unit by unit with blank padding.
#include <gtest/gtest.h>

#include <string>

#include "pageview/search_numbers.h"
#include "platform/base/strings.h"

namespace {

// Checks the number and text comparisons of the record search with tables of inputs and expected
// results. Number texts are first checked for form, then normalised into a fixed row of 64 digits
// plus a sign class, which lets numbers of different spelling compare by value. Texts are compared
// unit by unit instead, the shorter one padded with blanks. Both comparisons take an operator code
// and put the value on the left, the record field on the right.
TEST(SearchNumbers, DecimalTextsAsTheDialogAcceptsThem) {
    struct Case {
        std::u16string_view text;
        bool ok;
    } cases[] = {
        {u"", true},      {u"-", true},    {u"+12", true},    {u".5", true},
        {u"-0.25", true}, {u"5.", false},  {u"1.2.3", false}, {u"1,0", false},
        {u" 1", false},   {u"+-1", false}, {u"１", false},    {u"1e3", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pageview::IsDecimalText(c.text), c.ok) << platform::Utf16ToUtf8(c.text);
}

TEST(SearchNumbers, NormalisedDigitsAndSignClass) {
    pageview::NumberDigits d;
    EXPECT_EQ(pageview::NormalizeNumberText(u"-12.5", d), pageview::kNumberNegative);
    // The row holds 32 integer digits, right-aligned, then 32 fraction digits, left-aligned: "12"
    // fills places 30 and 31, "5" place 32, and zeros the rest.
    EXPECT_EQ(std::u16string(d.data(), 64),
              std::u16string(30, u'0') + u"12" + u"5" + std::u16string(31, u'0'));
    EXPECT_EQ(d[64], 0);
    // A minus sign does not make zero negative, and a lone sign counts as zero.
    EXPECT_EQ(pageview::NormalizeNumberText(u"-000.00", d), pageview::kNumberZero);
    EXPECT_EQ(pageview::NormalizeNumberText(u"-", d), pageview::kNumberZero);
    int sign = -1;
    EXPECT_EQ(pageview::NormalizeNumberText(u"+7", d, &sign), pageview::kNumberPositive);
    EXPECT_EQ(sign, pageview::kNumberPositive);
}

TEST(SearchNumbers, OverlongTextsNeverWritePastTheDigits) {
    pageview::NumberDigits d;
    // Filled with a non-digit so that a place left unwritten would show up in the comparison
    // below.
    d.fill(u'x');
    // 41 digits stand on each side of the point. The integer part keeps its last 32 and the
    // fraction its first 32, so both 9s at the outer ends are dropped.
    std::u16string longText = u"9" + std::u16string(40, u'1') + u"." + std::u16string(40, u'2') + u"9";
    EXPECT_EQ(pageview::NormalizeNumberText(longText, d), pageview::kNumberPositive);
    EXPECT_EQ(std::u16string(d.data(), 64), std::u16string(32, u'1') + std::u16string(32, u'2'));
    EXPECT_EQ(d[64], 0);
}

TEST(SearchNumbers, CompareNumbersByValue) {
    // Operators as the rows show them: 0 equal, 1 not equal, 2 less, 3 less or equal, 4 greater,
    // and 5 holds for equal values. Codes outside the set, such as 6 and -1, give false. "9" is
    // less than "10" although its first digit is larger, and for two negatives the larger
    // magnitude is the smaller number.
    struct Case {
        std::u16string_view value, field;
        int op;
        bool result;
    } cases[] = {
        {u"100", u"150", 2, true}, {u"100", u"099", 2, false}, {u"-5", u"000", 2, true},
        {u"0", u"-1", 4, true},    {u"9", u"10", 2, true},     {u"0.5", u".50", 0, true},
        {u"0", u"-0", 0, true},    {u"-3", u"-2", 2, true},    {u"-3", u"-4", 4, true},
        {u"-3", u"-3", 5, true},   {u"1", u"1", 1, false},     {u"1", u"2", 1, true},
        {u"1", u"1", 3, true},     {u"2", u"1", 3, false},     {u"1", u"1", 6, false},
        {u"1", u"1", -1, false},   {u"-", u"0", 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pageview::CompareNumbers(c.value, c.field, c.op), c.result)
            << platform::Utf16ToUtf8(c.value) << " " << c.op << " " << platform::Utf16ToUtf8(c.field);
}

TEST(SearchNumbers, CompareStringsPadsWithBlanks) {
    // Blanks at the end make no difference, so "AB" equals "AB  ". Against "AB\t" the padding
    // blank (32) meets the tab (9), which makes "AB" the greater. Hiragana and katakana stay
    // distinct and follow their code units, and the unknown operator 9 gives false even for equal
    // texts.
    struct Case {
        std::u16string_view value, field;
        int op;
        bool result;
    } cases[] = {
        {u"AB", u"AB  ", 0, true}, {u"AB", u"AB", 0, true},   {u"AB", u"AC", 1, true},
        {u"AB", u"AB", 1, false},  {u"AB", u"AC", 2, true},   {u"AB", u"AA", 4, true},
        {u"AB", u"AB ", 3, true},  {u"AB", u"AB\t", 4, true}, // a tab sorts below the padding blank
        {u"あ", u"ア", 2, true},   {u"AB", u"AB", 9, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pageview::CompareStrings(c.value, c.field, c.op), c.result)
            << platform::Utf16ToUtf8(c.value) << " " << c.op << " " << platform::Utf16ToUtf8(c.field);
}

} // namespace
