#include "platform/codepage/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

std::u16string Decode(uint32_t cp, std::string_view bytes) {
    int n = MultiByteToWideChar(cp, bytes.data(), int(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    EXPECT_EQ(MultiByteToWideChar(cp, bytes.data(), int(bytes.size()), out.data(), n), n);
    return out;
}

std::string Encode(uint32_t cp, std::u16string_view text, int* subs = nullptr) {
    int n = WideCharToMultiByte(cp, text.data(), int(text.size()), nullptr, 0);
    std::string out(static_cast<size_t>(n), '\0');
    EXPECT_EQ(WideCharToMultiByte(cp, text.data(), int(text.size()), out.data(), n, subs), n);
    return out;
}

std::u16string DecodeInet(uint32_t* mode, uint32_t cp, std::string_view bytes) {
    char16_t buffer[256];
    int srcLen = int(bytes.size()), dstLen = 256;
    EXPECT_EQ(ConvertINetMultiByteToUnicode(mode, cp, bytes.data(), &srcLen, buffer, &dstLen), 0);
    return std::u16string(buffer, static_cast<size_t>(dstLen));
}

std::string EncodeInet(uint32_t* mode, uint32_t cp, std::u16string_view text, int* subs = nullptr) {
    char buffer[512];
    int srcLen = int(text.size()), dstLen = 512;
    EXPECT_EQ(ConvertINetUnicodeToMultiByte(mode, cp, text.data(), &srcLen, buffer, &dstLen, subs), 0);
    return std::string(buffer, static_cast<size_t>(dstLen));
}

TEST(Codepage, DecodeTable) {
    struct Case {
        uint32_t cp;
        std::string_view bytes;
        std::u16string_view units;
    } cases[] = {
        {932, "\x82\xa0\x8a\xbf", u"あ漢"},
        {932, "\x81\x60\x81\x7c\x81\x61\x81\xca", u"\uFF5E\uFF0D\u2225\uFFE2"}, // 〜 − ‖ ¬ as Windows
        {932, "\x87\x40\x87\x8a\xfa\xb1\xed\x95\xfb\xfc\xee\xe0", u"①㈱﨑﨑髙髙"}, // NEC, IBM, NEC-selected
        {932, "\xb1\xdf", u"\uFF71\uFF9F"},
        {932, "\x9f\x40\x9f\xfc\xe0\x40", u"檗滌漾"}, // the last lead of the first range, the first of the second
        {932, std::string_view("\x80\xa0\xfd\xfe\xff", 5), u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"},
        {932, "\x81\x0d\x0a", u"\u30FB\r\n"}, // a lead without a trail: substitute, then the byte itself
        {932, "\x85\x40", u"\u30FB"},         // undefined pair
        {932, "a\x82", u"a\u30FB"},           // lead at the end
        {932, std::string_view("a\0b", 3), std::u16string_view(u"a\0b", 3)},
        {949, "\xb0\xa1\x41", u"가A"},
        {1252, "\x80\x81\x8d\x8f\x90\x9d\xe9", u"\u20AC\u0081\u008D\u008F\u0090\u009D\u00E9"},
        {65001, "\xe3\x81\x82\xf0\x9f\x98\x80", u"あ\U0001F600"},
        {65001, "\xe0\x80\x80", u"\uFFFD"},        // overlong: one character, one unit
        {65001, "\xed\xa0\xbd", u"\uFFFD"},        // surrogate
        {65001, "\xf4\x90\x80\x80", u"\uFFFD"},    // above U+10FFFF
        {65001, "\xe3\x81\x41", u"\uFFFD\uFFFDA"}, // cut short: the breaking byte is read again
        {65001, "a\xe3\x81", u"a\uFFFD"},          // cut by the end of the input: one character
        {65001, "\xff", u"\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.cp, c.bytes), c.units) << c.cp << " " << c.bytes;
}

TEST(Codepage, EncodePrefersWindowsCodesAndCountsSubstitutions) {
    EXPECT_EQ(Encode(932, u"\uFF5E\uFFE2\u2252\u2116\u7E8A\u2170"),
              "\x81\x60\x81\xca\x81\xe0\x87\x82\xfa\x5c\xfa\x40");
    int subs = -1;
    EXPECT_EQ(Encode(932, u"a\U0001F600b\u00E9", &subs), "a?b?");
    EXPECT_EQ(subs, 2);
    EXPECT_EQ(Encode(1252, u"\u20AC\u0081\u00E9"), "\x80\x81\xe9");
    EXPECT_EQ(Encode(65001, u"\U0001F600\xD800", &subs), "\xf0\x9f\x98\x80\xef\xbf\xbd");
    EXPECT_EQ(subs, 1);
    EXPECT_EQ(Encode(65000, u"Hi \u65E5\u672C\u8A9E"), "Hi +ZeVnLIqe-");
    EXPECT_EQ(Encode(65000, u"1 + 1"), "1 +- 1");
}

// Every control byte of Shift_JIS stands for itself, as Windows reads and writes it: an old file's
// end-of-file byte 1A stays U+001A, and U+001C and U+007F are written back as 1C and 7F.
TEST(Codepage, ShiftJisControlBytesAreThemselves) {
    std::string bytes;
    std::u16string units;
    for (int b = 0; b < 0x20; ++b) {
        bytes += static_cast<char>(b);
        units += static_cast<char16_t>(b);
    }
    bytes += '\x7f';
    units += u'\u007f';
    EXPECT_EQ(Decode(932, bytes), units);
    EXPECT_EQ(Encode(932, units), bytes);
}

TEST(Codepage, BufferTooSmallFailsWithoutOverrun) {
    char16_t out[2] = {u'x', u'x'};
    EXPECT_EQ(MultiByteToWideChar(932, "abc", 3, out, 1), 0);
    EXPECT_EQ(out[1], u'x');
    EXPECT_EQ(MultiByteToWideChar(12345, "abc", 3, nullptr, 0), 0);
}

TEST(Codepage, EucJpIsTheWindowsVariant) {
    uint32_t mode = 0;
    EXPECT_EQ(DecodeInet(&mode, 51932, "\xa4\xa2\xa1\xc1\xa1\xdd\xad\xa1\xf9\xa1\x8e\xb1"),
              u"あ\uFF5E\uFF0D①纊ｱ");
    EXPECT_EQ(DecodeInet(&mode, 51932, "\x8f\xb0\xa1"), u"\u30FB"); // JIS X 0212: no code
    EXPECT_EQ(DecodeInet(&mode, 51932, "\xa4\x41"), u"\u30FBA");    // bad second byte: two units
    EXPECT_EQ(DecodeInet(&mode, 51932, std::string_view("a\0b", 3)), std::u16string_view(u"a\0b", 3));
    int subs = 0;
    // IBM-only rows are written as their NEC-selected codes; an emoji is substituted.
    EXPECT_EQ(EncodeInet(&mode, 51932, u"あ\uFF5E纊ⅰｱ\U0001F600", &subs),
              "\xa4\xa2\xa1\xc1\xf9\xa1\xfc\xf1\x8e\xb1?");
    EXPECT_EQ(subs, 1);
}

TEST(Codepage, JisShiftStateCarriesInTheModeWord) {
    uint32_t mode = 0;
    EXPECT_EQ(DecodeInet(&mode, 50221, "a\x1b$B$\"4A"), u"aあ漢");
    EXPECT_EQ(DecodeInet(&mode, 50221, "$\"\x1b(B!"), u"あ!"); // continues in two-byte mode
    EXPECT_EQ(DecodeInet(&mode, 50221, "\x1b(I1\x1b(Bx"), u"ｱx");
    mode = 0;
    EXPECT_EQ(DecodeInet(&mode, 50221, "$\""), u"$\"");
    // Measuring (no output buffer) leaves the state alone.
    mode = 0;
    int srcLen = 3, dstLen = 0;
    ASSERT_EQ(ConvertINetMultiByteToUnicode(&mode, 50221, "\x1b$B", &srcLen, nullptr, &dstLen), 0);
    EXPECT_EQ(mode, 0u);

    mode = 0;
    EXPECT_EQ(EncodeInet(&mode, 50221, u"aあ"), "a\x1b$B$\"");
    EXPECT_EQ(EncodeInet(&mode, 50221, u"漢ｱ\r\n"), "4A\x1b(I1\x1b(B\r\n");
    EXPECT_EQ(EncodeInet(&mode, 50221, u"あ"), "\x1b$B$\"");
    EXPECT_EQ(FinishINetMultiByte(&mode, 50221), "\x1b(B");
    EXPECT_EQ(mode, 0u);
}

} // namespace
} // namespace platform
