// EncodingCode (the decoded form of a text file, 1-19) and charSelect (the user's choice, 0 automatic,
// 1-12), their names and the mappings between them.
#pragma once

#include <cstdint>
#include <string_view>

namespace text {

using EncodingCode = int16_t;

enum : EncodingCode {
    kEncodingNone = 0,
    kEncodingUtf16LeBom = 1,
    kEncodingUtf16BeBom = 2,
    kEncodingUtf16Le = 3,
    kEncodingUtf16Be = 4,
    kEncodingShiftJis = 5,
    kEncodingUtf8Bom = 6,
    kEncodingUtf8 = 7,
    kEncodingEucJp = 8,
    kEncodingJis = 9,
    kEncodingWindows1252 = 10,
    kEncodingUtf7Bom = 11,
    kEncodingUtf7 = 12,
    kEncodingUhc = 13,
    kEncodingCesu8Bom = 14,
    kEncodingCesu8 = 15,
    kEncodingUtf32LeBom = 16,
    kEncodingUtf32BeBom = 17,
    kEncodingUtf32Le = 18,
    kEncodingUtf32Be = 19,
    kEncodingIso88591 = 20, // a name only
};

// The name the file-information dialog shows; empty for 0 and unknown codes.
std::u16string_view EncodingName(EncodingCode code);
// The name the encoding lists show for a charSelect (0 "自動検出" … 12).
std::u16string_view CharSelectName(int16_t charSelect);

// EncodingToCharSelect / GetCharSelect: the charSelect that reads a file of this encoding (0 if none).
int16_t EncodingToCharSelect(EncodingCode code);
// The encoding a forced charSelect gives, by the detected code d (only the byte-order-mark variant is
// still taken from the detection).
EncodingCode ApplyForcedChoice(int16_t charSelect, EncodingCode detected);

} // namespace text
