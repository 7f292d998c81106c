/*
 * Classifies UTF-16 units into CT_CTYPE3 flag words. Compute derives one word from ICU properties;
 * CharTypeCtype3 runs it over all 65536 units at first use and from then on only indexes the
 * table, and GetStringTypeCtype3 applies that lookup to a buffer.
 */
#include "platform/chartype/chartype.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <array>

namespace platform {

namespace {

// Flags add up: U+3042 gets Hiragana 0x0020, full width 0x0080 and alphabetic 0x8000, so 0x80A0.
// Surrogates return early because a lone one stands for no character whose properties could be
// asked.
uint16_t Compute(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDBFF) return kC3HighSurrogate;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return kC3LowSurrogate;
    UChar32 c = unit;
    uint16_t t = 0;
    int8_t gc = u_charType(c);
    int32_t mask = U_MASK(gc);
    if (mask & (U_GC_MN_MASK | U_GC_ME_MASK)) t |= kC3NonSpacing;
    if (mask & U_GC_MC_MASK) t |= kC3VowelMark;
    if (u_hasBinaryProperty(c, UCHAR_DIACRITIC)) t |= kC3Diacritic;
    if (mask & (U_GC_P_MASK | U_GC_S_MASK)) t |= kC3Symbol;
    UErrorCode err = U_ZERO_ERROR;
    UScriptCode script = uscript_getScript(c, &err);
    // Unicode gives these marks the script Common or Inherited, so the script tests below would
    // miss them.
    bool bothKana = c == 0x30FC || c == 0xFF70 || (c >= 0x3099 && c <= 0x309C);
    if (script == USCRIPT_KATAKANA || bothKana) t |= kC3Katakana;
    if (script == USCRIPT_HIRAGANA || bothKana) t |= kC3Hiragana;
    int width = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    if (width == U_EA_WIDE || width == U_EA_FULLWIDTH || width == U_EA_AMBIGUOUS) {
        t |= kC3FullWidth;
    } else {
        t |= kC3HalfWidth;
    }
    if (u_hasBinaryProperty(c, UCHAR_IDEOGRAPHIC) || u_hasBinaryProperty(c, UCHAR_UNIFIED_IDEOGRAPH))
        t |= kC3Ideograph;
    if (c == 0x0640) t |= kC3Kashida;
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) t |= kC3Alpha;
    return t;
}

} // namespace

uint16_t CharTypeCtype3(char16_t unit) {
    static const std::array<uint16_t, 65536> table = [] {
        std::array<uint16_t, 65536> a{};
        for (uint32_t u = 0; u < 65536; ++u)
            a[u] = Compute(static_cast<char16_t>(u));
        return a;
    }();
    return table[unit];
}

bool GetStringTypeCtype3(const char16_t* src, int count, uint16_t* types) {
    if (!src || count <= 0 || !types) return false;
    for (int i = 0; i < count; ++i)
        types[i] = CharTypeCtype3(src[i]);
    return true;
}

} // namespace platform
