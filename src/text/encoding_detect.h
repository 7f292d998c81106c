// DetectTextEncoding: the EncodingCode of a text file from a sample of its start, by byte-order marks,
// then validity and frequency scores against the [Encode] thresholds, then the best enabled score.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/encoding.h"

namespace text {

// The [Encode] settings a read copies from the window's settings.
struct DetectionSettings {
    uint8_t encodeFix = 0;   // EncodeFix: only the forced choice admits encodings to the ordered tests
    int16_t fixedEncode = 0; // FixedEncode (charSelect - 1); read by the main window, not here
    uint8_t sjis = 1, eucjp = 1, jis = 1, utf8 = 1, utf16le = 1, utf16be = 1, utf7 = 1, cp1252 = 1, uhc = 1,
            utf32le = 1, utf32be = 1;
    double utf7Rate = 6.5;    // UTF7_Rate
    double jisRate = 0.0;     // JIS_Rate
    double eucjpRate = 2.0;   // EUCJP_Rate
    double uhcRate = 2.0;     // UHC_Rate
    double cp1252Rate = 0.01; // CP1252_Rate
};

// Scores in percent, kept for the file-information dialog; reset at the start of every read.
struct DetectionScores {
    double utf7Validity = 0, utf7ShiftRate = 0, jisValidity = 0, jisEscapeRate = 0, utf8Validity = 0,
           sjisValidity = 0, eucjpValidity = 0, eucjpKanaRate = 0, uhcValidity = 0, uhcHangulRate = 0,
           nulRate = 0, utf32LeValidity = 0, utf32BeValidity = 0;
    int16_t utf16Probe = 0; // 0 not computed, 1 a big-endian CR or LF seen, 2 none
    uint8_t nulPair = 0;    // the search program's detection: an aligned pair of NUL bytes in the sample
};

enum class DetectionVariant {
    Document,
    Title, // EUC-JP against UHC decided by the kana rate alone
    Grep,  // as Document, and the aligned NUL pair is looked for before UTF-16 without a mark
};

// The search program refuses a text whose chosen encoding fails its validity score (UTF-16 without a
// mark: a NUL pair in the sample), detected or forced.
bool PassesGrepValidityCheck(EncodingCode code, const DetectionScores& scores);

// Returns the EncodingCode, or 0 under a forced choice when no rule matched (the forced-choice mapping
// then decides). Scores are written into scores.
EncodingCode DetectTextEncoding(const uint8_t* sample, size_t n, uint64_t fileSize,
                                const DetectionSettings& settings, int16_t forcedCharSelect,
                                DetectionScores& scores,
                                DetectionVariant variant = DetectionVariant::Document);

} // namespace text
