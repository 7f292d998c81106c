#include "platform/chartype/chartype.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CharType, EdgeCharacters) {
    constexpr uint16_t F = kC3FullWidth, H = kC3HalfWidth, S = kC3Symbol, A = kC3Alpha, I = kC3Ideograph,
                       K = kC3Katakana, G = kC3Hiragana;
    struct Case {
        char16_t unit;
        uint16_t flags;
    } cases[] = {
        {u'〜', F | S}, // U+301C wave dash
        {u'～', F | S}, // U+FF5E full-width tilde
        {u'−', H | S},  // U+2212 minus sign
        {u'‖', F | S},  // U+2016
        {u'∥', F | S},  // U+2225
        {u'¬', H | S},  // U+00AC (narrow)
        {u'①', F},      // U+2460 digit, not a symbol
        {u'㈱', F | S},
        {u'髙', F | I | A},
        {u'﨑', F | I | A}, // compatibility ideograph
        {u'ｱ', H | K | A},
        {u'ﾞ', H | A | kC3Diacritic}, // common script, not kana
        {u'あ', F | G | A},
        {u'ア', F | K | A},
        {u'ー', F | K | G | A | kC3Diacritic},
        {u'A', H | A},
        {u' ', H},
        {u'\u3099', F | K | G | kC3NonSpacing | kC3Diacritic},
        {u'\u20DD', H | kC3NonSpacing},    // enclosing mark
        {u'\u0903', H | A | kC3VowelMark}, // spacing mark: a vowel mark that takes room
        {u'\xD842', kC3HighSurrogate},
        {u'\xDF9F', kC3LowSurrogate},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharTypeCtype3(c.unit), c.flags)
            << std::hex << int(c.unit) << " got " << CharTypeCtype3(c.unit);
    uint16_t types[2];
    EXPECT_FALSE(GetStringTypeCtype3(u"", 0, types));
    ASSERT_TRUE(GetStringTypeCtype3(u"あ漢", 2, types));
    EXPECT_EQ(types[1] & I, I);
}

} // namespace
} // namespace platform
