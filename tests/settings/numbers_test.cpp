/*
 * Pins the helpers that turn numbers into text and back, round and compare them, and work on
 * rectangles and paper sizes. The longer checks are tables run through one loop, which prints the
 * failing input. The rectangle and paper tests pass the same output variables from call to call,
 * so the order of their statements is part of the test: a refused call is judged by what it leaves
 * behind from the one before.
 */
#include <gtest/gtest.h>

#include "platform/base/strings.h"
#include "settings/numbers.h"

namespace {

using namespace settings;

// In the table, n limits the digits and d is the number of decimals wanted. With n 6 and d 3,
// 12345.678 has room for one decimal and is cut, not rounded, to 12345.6. 123456.789 has room for
// none, so the point goes too.
TEST(Numbers, FixedAndTrimmedNumbers) {
    struct Case {
        double v;
        int n, d;
        std::u16string want;
    } fixed[] = {
        {10.5, 4, 1, u"10.5"},     {1.0, 6, 3, u"1.000"},      {0.05, 6, 3, u"0.050"},
        {96.0, 9, 5, u"96.00000"}, {1234.5, 6, 3, u"1234.50"}, {1.8, 3, 2, u"1.80"},
        {-0.5, 4, 1, u"-0.5"},     {0.0, 6, 3, u"0.000"},      {29.7, 6, 3, u"29.700"},
        {0.01, 6, 3, u"0.010"},    {-1.25, 6, 3, u"-1.250"},   {0.5, 4, 2, u"0.50"},
        // The integer part is never cut, only decimals.
        {1234567.0, 6, 3, u"1234567"}, {-99999999.0, 6, 3, u"-99999999"}, {123456.789, 6, 3, u"123456"},
        {12345.678, 6, 3, u"12345.6"},
    };
    for (auto& c : fixed)
        EXPECT_EQ(FormatFixedNumber(c.v, c.n, c.d), c.want) << c.v;
    // Here trailing zeros and a bare point are dropped, and the text ends after five characters
    // even inside the integer part: 123456.7 gives 12345.
    struct Trim {
        double v;
        std::u16string want;
    } trimmed[] = {{10.0, u"10"},        {10.5, u"10.5"}, {8.0, u"8"},
                   {123456.7, u"12345"}, {0.5, u"0.5"},   {-2.0, u"-2"}};
    for (auto& c : trimmed)
        EXPECT_EQ(FormatTrimmedNumber(c.v), c.want) << c.v;
}

TEST(Numbers, IntegerTexts) {
    // A negative number may keep one character more than a positive one. With 4, -45 stays whole,
    // but -12345 keeps its last five characters and so loses the sign.
    EXPECT_EQ(FormatIntLastDigits(12345, 4), u"2345");
    EXPECT_EQ(FormatIntLastDigits(-45, 4), u"-45");
    EXPECT_EQ(FormatIntLastDigits(-12345, 4), u"12345");
    EXPECT_EQ(FormatIntBlankZero(0), u"");
    EXPECT_EQ(FormatIntBlankZero(7), u"7");
    EXPECT_EQ(FormatIntThousands(1234567, 10), u"1,234,567");
    EXPECT_EQ(FormatIntThousands(123, 10), u"123");
    EXPECT_EQ(FormatIntThousands(-1234, 10), u"-1,234");
    // The sign is not a digit of a group, so three digits after it get no comma.
    EXPECT_EQ(FormatIntThousands(-123, 10), u"-123");
    // An empty text and a lone sign pass, though a point with no digit after it does not.
    for (auto t : {u"12", u"-1.5", u".5", u"", u"+"})
        EXPECT_TRUE(IsDecimalText(t)) << platform::Utf16ToUtf8(t);
    for (auto t : {u"1.", u"1.2.3", u"1e5", u"--1"})
        EXPECT_FALSE(IsDecimalText(t)) << platform::Utf16ToUtf8(t);
    // The result is not equality: texts that differ only in trailing blanks give false, and really
    // different ones give true.
    EXPECT_FALSE(CompareBlankPadded(u"ab", u"ab "));
    EXPECT_FALSE(CompareBlankPadded(u"ab ", u"ab"));
    EXPECT_TRUE(CompareBlankPadded(u"ab", u"abc"));
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(1e300), INT32_MAX);
    // INT32_MIN has no positive counterpart in 32 bits, so the result saturates.
    EXPECT_EQ(AbsoluteValue(INT32_MIN), INT32_MAX);
}

TEST(Numbers, ParseDecimal) {
    // The longest numeric beginning counts: 1.8x gives 1.8, and 1e gives 1 because its exponent
    // has no digits. Overflow, nan and inf give 0, so no value that isn't finite gets through.
    struct Case {
        std::u16string text;
        double want;
    } cases[] = {{u"  10.5", 10.5}, {u"1.8x", 1.8}, {u"abc", 0}, {u"-0.5", -0.5}, {u"1e2", 100}, {u"1e", 1},
                 {u".5", 0.5},      {u"1e999", 0},  {u"nan", 0}, {u"inf", 0},     {u"", 0}};
    for (auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseDecimal(c.text), c.want) << platform::Utf16ToUtf8(c.text);
}

TEST(Numbers, Rectangles) {
    platform::Rect out{1, 1, 1, 1};
    // Edges are inclusive: rectangles that share just the corner 10,10 intersect in that single
    // point.
    EXPECT_TRUE(IntersectRects({0, 0, 10, 10}, {10, 10, 20, 20}, out));
    EXPECT_EQ(out.left, 10);
    EXPECT_EQ(out.bottom, 10);
    EXPECT_FALSE(IntersectRects({0, 0, 10, 10}, {11, 0, 20, 10}, out));
    // The bitwise or is 0 only if all four edges were cleared by the failed call.
    EXPECT_EQ(out.left | out.top | out.right | out.bottom, 0);
    EXPECT_TRUE(PointInRect(10, 10, {0, 0, 10, 10}));
    EXPECT_FALSE(PointInRect(11, 10, {0, 0, 10, 10}));
    UnionRects({0, 5, 3, 6}, {-1, 7, 2, 9}, out);
    EXPECT_EQ(out.left, -1);
    EXPECT_EQ(out.bottom, 9);
    EXPECT_TRUE(RectsSameSize({0, 0, 5, 5}, {10, 10, 15, 15}));
}

TEST(Numbers, Paper) {
    double w = -1, h = -1;
    GetPaperSizeCm(0, 2, 1, 2.54, w, h);
    EXPECT_DOUBLE_EQ(w, 29.7);
    EXPECT_DOUBLE_EQ(h, 21.0);
    // The first argument 1 asks for inches, to three decimals: 18.2 cm / 2.54 gives 7.165.
    GetPaperSizeCm(1, 3, 0, 2.54, w, h);
    EXPECT_DOUBLE_EQ(w, 7.165);
    EXPECT_DOUBLE_EQ(h, 10.118);
    w = h = 5;
    GetPaperSizeCm(0, 6, 1, 2.54, w, h); // screen: untouched
    EXPECT_EQ(w, 5);
    std::u16string name = u"keep";
    EXPECT_TRUE(GetPaperName(2, 1, name));
    EXPECT_EQ(name, u"A4横");
    EXPECT_TRUE(GetPaperName(6, 0, name));
    EXPECT_EQ(name, u"画面");
    // An unknown paper number leaves the name of the previous call in place.
    EXPECT_FALSE(GetPaperName(8, 0, name));
    EXPECT_EQ(name, u"画面");
}

} // namespace
