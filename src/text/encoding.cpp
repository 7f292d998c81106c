/*
 * Maps between the encoding a file is decoded with and the choice offered to the user, and names
 * both. Names and EncodingToCharSelect are looked up by position, so a new code or choice needs
 * its table entry in the same place and a wider bounds test. Several codes share one choice, so
 * ApplyForcedChoice needs the detected code to go back.
 */
#include "text/encoding.h"

namespace text {

std::u16string_view EncodingName(EncodingCode code) {
    static constexpr std::u16string_view kNames[] = {
        u"",
        u"UTF-16 リトルエンディアン（BOM付き）",
        u"UTF-16 ビッグエンディアン（BOM付き）",
        u"UTF-16 リトルエンディアン（BOM無し）",
        u"UTF-16 ビッグエンディアン（BOM無し）",
        u"日本語（Shift-JIS）",
        u"UTF-8（BOM付き）",
        u"UTF-8（BOM無し）",
        u"日本語（EUC-JP）",
        u"日本語（JIS）",
        u"西欧（Windows-1252）",
        u"UTF-7（BOM付き）",
        u"UTF-7（BOM無し）",
        u"韓国語（UHC）",
        u"CESU-8（BOM付き）",
        u"CESU-8（BOM無し）",
        u"UTF-32 リトルエンディアン（BOM付き）",
        u"UTF-32 ビッグエンディアン（BOM付き）",
        u"UTF-32 リトルエンディアン（BOM無し）",
        u"UTF-32 ビッグエンディアン（BOM無し）",
        u"西欧（iso-8859-1）",
    };
    // The views point to static literals and stay valid after the call.
    return code >= 0 && code <= 20 ? kNames[code] : u"";
}

std::u16string_view CharSelectName(int16_t charSelect) {
    static constexpr std::u16string_view kNames[] = {
        u"自動検出",
        u"日本語（Shift-JIS）",
        u"日本語（EUC-JP）",
        u"日本語（JIS）",
        u"UTF-8",
        u"Unicode（UTF16）",
        u"Unicode（UTF16BE）",
        u"UTF-7",
        u"西欧（Windows-1252）",
        u"韓国語（UHC）",
        u"CESU-8",
        u"Unicode（UTF32）",
        u"Unicode（UTF32BE）",
    };
    return charSelect >= 0 && charSelect <= 12 ? kNames[charSelect] : u"";
}

int16_t EncodingToCharSelect(EncodingCode code) {
    static constexpr int16_t kTable[] = {0, 5, 6, 5, 6, 1, 4, 4, 2, 3, 8, 7, 7, 9, 10, 10, 11, 12, 11, 12};
    // Code 20 has a name but no choice, so it gives 0, as unknown codes do.
    return code >= 0 && code <= 19 ? kTable[code] : 0;
}

EncodingCode ApplyForcedChoice(int16_t c, EncodingCode d) {
    switch (c) {
    case 0:
        return d;
    case 1:
        return kEncodingShiftJis;
    case 2:
        return kEncodingEucJp;
    case 3:
        return kEncodingJis;
    case 4:
        // Only the mark of the same encoding counts: detected 6 stays 6, while detected 1 gives 7.
        return d == kEncodingUtf8Bom ? kEncodingUtf8Bom : kEncodingUtf8;
    case 5:
        return d == kEncodingUtf16LeBom ? kEncodingUtf16LeBom : kEncodingUtf16Le;
    case 6:
        return d == kEncodingUtf16BeBom ? kEncodingUtf16BeBom : kEncodingUtf16Be;
    case 7:
        return d == kEncodingUtf7Bom ? kEncodingUtf7Bom : kEncodingUtf7;
    case 8:
        return kEncodingWindows1252;
    case 9:
        return kEncodingUhc;
    case 10:
        // CESU-8 is tested against the UTF-8 code because both begin with the same mark: 6 gives
        // 14, anything else 15.
        return d == kEncodingUtf8Bom ? kEncodingCesu8Bom : kEncodingCesu8;
    case 11:
        return d == kEncodingUtf32LeBom ? kEncodingUtf32LeBom : kEncodingUtf32Le;
    case 12:
        return d == kEncodingUtf32BeBom ? kEncodingUtf32BeBom : kEncodingUtf32Be;
    default:
        // An unknown choice acts like 0 and keeps the detected code.
        return d;
    }
}

} // namespace text
