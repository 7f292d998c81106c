/*
 * Picks the encoding of a text sample in stages: byte-order marks, a score for each encoding,
 * ordered rules over those scores, and at last a ranking. The Score functions walk the sample, the
 * multi-byte ones with a small state machine, and write percentages into the shared
 * DetectionScores, from which DetectTextEncoding reads them back; a score must therefore be
 * written before a rule looks at it. For a Grep detection without a forced choice some scores
 * start out partial or absent, and the lambdas fill them in on demand. PassesGrepValidityCheck
 * reads the same struct afterwards, so it needs the one that the detection filled.
 */
#include "text/encoding_detect.h"

#include <array>
#include <bit>

#include "text/double_byte_scan.h"
#include "text/jis_scan.h"

namespace text {

namespace {

// Just under 100, so a large sample may hold a rare bad unit and still count as valid: one bad
// byte in 200,000 gives 99.9995 and passes, one in 50,000 gives 99.998 and fails.
constexpr double kValid = 99.999;

// An empty whole gives 0, which is below kValid, so nothing measured never counts as valid.
double Percent(double part, double whole) {
    return whole > 0 ? part / whole * 100.0 : 0.0;
}

constexpr bool InRange(uint8_t b, int lo, int hi) {
    return b >= lo && b <= hi;
}
bool InRange16(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

// Plus, backslash and tilde are in neither this set nor Utf7Optional: plus opens a base64 run, and
// the other two count as bad when they stand in direct text.
constexpr bool Utf7Direct(uint8_t b) {
    return b == 0x09 || b == 0x0A || b == 0x0D || b == 0x20 || InRange(b, 0x27, 0x29) ||
           InRange(b, 0x2C, 0x3A) || b == 0x3F || InRange(b, 0x41, 0x5A) || InRange(b, 0x61, 0x7A);
}
constexpr bool Utf7Optional(uint8_t b) {
    return InRange(b, 0x21, 0x26) || b == 0x2A || InRange(b, 0x3B, 0x3E) || b == 0x40 || b == 0x5B ||
           InRange(b, 0x5D, 0x60) || InRange(b, 0x7B, 0x7D);
}
constexpr bool Base64(uint8_t b) {
    return InRange(b, 0x41, 0x5A) || InRange(b, 0x61, 0x7A) || InRange(b, 0x30, 0x39) || b == 0x2B ||
           b == 0x2F;
}

// Per byte: 1 a direct or optional character of UTF-7, 2 a base64 digit.
constexpr std::array<uint8_t, 256> kUtf7Kinds = [] {
    std::array<uint8_t, 256> k{};
    for (int b = 0; b < 0x80; ++b) {
        const auto u = static_cast<uint8_t>(b);
        // The bits combine: 'A' gets 3, '!' gets 1 and '+' gets 2. Bytes from 0x80 up stay 0, as
        // the loop ends before them.
        k[b] = static_cast<uint8_t>((Utf7Direct(u) || Utf7Optional(u) ? 1 : 0) | (Base64(u) ? 2 : 0));
    }
    return k;
}();

// State 0 is direct text, 1 follows a '+', and 11 to 18 tell how many base64 digits of the current
// group of eight were read. Three digits (18 bits) are the fewest that hold a UTF-16 unit, so a
// run may end from 13 on but not at 11 or 12. "+AGE-" goes 1, 11, 12, 13, 0 with no bad byte, and
// its two shift bytes out of five give a shift rate of 40.
void ScoreUtf7(const uint8_t* s, size_t n, DetectionScores& sc) {
    size_t bad = 0, shifts = 0;
    int state = 0;
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = s[i];
        // Counted in every state, so hyphens of ordinary text raise the rate too; the rate is only
        // meaningful next to the validity.
        if (b == 0x2B || b == 0x2D) ++shifts;
        if (b >= 0x80) {
            ++bad;
            state = 0;
            continue;
        }
        bool directOrOptional = kUtf7Kinds[b] & 1;
        if (state == 0) {
            if (b == 0x2B)
                state = 1;
            else if (!directOrOptional)
                ++bad;
        } else if (state == 1) {
            if (b == 0x2D)
                state = 0;
            else if (kUtf7Kinds[b] & 2)
                state = 11;
            else
                ++bad, state = 0;
        } else if (state == 11 || state == 12) {
            if (kUtf7Kinds[b] & 2)
                ++state;
            else
                ++bad, state = 0;
        } else { // 13 to 18
            if (b == 0x2D) {
                state = 0;
            } else if (kUtf7Kinds[b] & 2) {
                // Eight digits are 48 bits, exactly three units, so the ninth digit begins a new
                // group.
                state = state == 18 ? 11 : state + 1;
            } else {
                // A run may also end without '-'. The byte that ends it is then direct text itself
                // and is judged as such.
                state = 0;
                if (!directOrOptional) ++bad;
            }
        }
    }
    sc.utf7Validity = Percent(double(n - bad), double(n));
    sc.utf7ShiftRate = Percent(double(shifts), double(n));
}

// A quick scorer stops at its first bad byte (the score then counts the bytes read so far): where one bad
// byte makes a sample invalid, that tells validity as the whole scan would.
void ScoreUtf8(const uint8_t* s, size_t n, DetectionScores& sc, bool quick = false) {
    size_t bad = 0;
    for (size_t i = 0; i < n && !(quick && bad);) {
        uint8_t b = s[i];
        if (b <= 0x7F) {
            ++i;
            continue;
        }
        int need = InRange(b, 0xC2, 0xDF) ? 1 : InRange(b, 0xE0, 0xEF) ? 2 : InRange(b, 0xF0, 0xF7) ? 3 : 0;
        if (need == 0) {
            ++bad;
            ++i;
            continue;
        }
        // The test against n lets a sequence cut off by the end of the sample pass, since a sample
        // may stop in the middle of a character.
        for (int k = 1; k <= need && i + k < n; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                // The bytes before the failing one become bad with it: in E3 81 41 the test fails
                // at k = 2, so two bytes are bad, and the whole expected length of three is
                // stepped over.
                bad += static_cast<size_t>(k);
                break;
            }
        }
        i += static_cast<size_t>(need) + 1;
    }
    sc.utf8Validity = Percent(double(n - bad), double(n));
}

// Validity is counted in characters, not bytes: a character is counted at its first byte, and a
// bad second byte only adds to bad. Each character adds at most one to bad, so chars - bad cannot
// go below zero. State 1 means that a second byte is awaited.
void ScoreShiftJis(const uint8_t* s, size_t n, DetectionScores& sc) {
    size_t chars = 0, bad = 0;
    int state = 0;
    for (size_t i = 0; i < n; ++i) {
        // 64 bytes at a time from a character's start, counted as the byte loop below counts them (its
        // states other than 1 are alike to it).
        while (state != 1 && i + kScanBlock <= n) {
            const uint8_t* p = s + i;
            const DoubleByteBlock d = ScanDoubleBytes(ByteRangeMask(p, {{0x81, 0x9F}, {0xE0, 0xFC}}),
                                                      ByteRangeMask(p, {{0x40, 0x7E}, {0x80, 0xFC}}));
            // 80 and A0 are good second bytes but bad at the start of a character, so the bytes
            // already taken as seconds are masked out before the strays are counted.
            const uint64_t strays = ByteRangeMask(p, {{0x80, 0x80}, {0xA0, 0xA0}, {0xFD, 0xFF}}) & ~d.seconds;
            // Each byte that is not a second starts a character: a block with 20 seconds holds 44
            // characters.
            chars += static_cast<size_t>(kScanBlock - std::popcount(d.seconds));
            bad += static_cast<size_t>(std::popcount(d.badPairs) + std::popcount(strays));
            // Bit 63 is the last byte of the block. If it is a lead, its second byte lies in the
            // next block, so state 1 sends that one byte through the byte step, after which blocks
            // can resume at a character's start.
            state = d.leads >> 63 ? 1 : 0;
            i += kScanBlock;
        }
        // The blocks may have used up the sample exactly; without this test the next read would be
        // past its end.
        if (i >= n) break;
        uint8_t b = s[i];
        if (state != 1) {
            ++chars;
            if (b <= 0x7F || InRange(b, 0xA1, 0xDF))
                state = 0;
            else if (InRange(b, 0x81, 0x9F) || InRange(b, 0xE0, 0xFC))
                state = 1;
            else
                ++bad, state = 9;
        } else if (InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFC)) {
            state = 2;
        } else {
            ++bad;
            state = 9;
        }
    }
    sc.sjisValidity = Percent(double(chars - bad), double(chars));
}

// The shift rate of UTF-7 alone, as ScoreUtf7 gives it.
void ScoreUtf7Shifts(const uint8_t* s, size_t n, DetectionScores& sc) {
    size_t shifts = 0;
    for (size_t i = 0; i < n; ++i)
        shifts += s[i] == 0x2B || s[i] == 0x2D;
    sc.utf7ShiftRate = Percent(double(shifts), double(n));
}

// The escape rate of JIS alone, as ScoreJis gives it.
void ScoreJisEscapes(const uint8_t* s, size_t n, DetectionScores& sc) {
    size_t escapes = 0;
    for (size_t i = 0; i < n; ++i)
        escapes += s[i] == 0x1B;
    sc.jisEscapeRate = Percent(double(escapes), double(n));
}

// Runs the state machine of ScanJisByte over the sample and counts validity in bytes. After a bad
// byte the state is 9, a single-byte mode, so the bytes below 0x80 that follow are good again and
// one error does not spoil the rest.
void ScoreJis(const uint8_t* s, size_t n, DetectionScores& sc) {
    size_t bad = 0, escapes = 0;
    int16_t state = 0;
    for (size_t i = 0; i < n; ++i) {
        // Escapes are counted before the step, whether or not the sequence they open turns out to
        // be valid.
        if (s[i] == 0x1B) ++escapes;
        JisStep step = ScanJisByte(state, s[i]);
        bad += step.bad;
        state = step.next;
    }
    sc.jisValidity = Percent(double(n - bad), double(n));
    sc.jisEscapeRate = Percent(double(escapes), double(n));
}

// The gaps A9-AC, AE-AF, F5-F8 and FD-FE are no lead bytes here, though they are good as second
// bytes; at the start of a character they are bad.
bool EucLead(uint8_t b) {
    return InRange(b, 0xA1, 0xA8) || b == 0xAD || InRange(b, 0xB0, 0xF4) || InRange(b, 0xF9, 0xFC);
}

// States 1, 2 and 5 follow a pair's lead, 8E and 8F; 6 awaits the third byte after 8F. The other
// states, among them 9 after an error, go to the default case and start a new character. A quick
// scan that stops leaves the kana rate partial as well, but the rules that read this rate also
// require a valid score, which the bad byte has ruled out.
void ScoreEucJp(const uint8_t* s, size_t n, DetectionScores& sc, bool quick = false) {
    size_t chars = 0, bad = 0, kana = 0;
    int state = 0;
    uint8_t prev = 0;
    for (size_t i = 0; i < n && !(quick && bad); ++i) {
        uint8_t b = s[i];
        switch (state) {
        case 1:
            if (InRange(b, 0xA1, 0xFE)) {
                state = 3;
                int pair = prev << 8 | b;
                // Rows A4 and A5 hold hiragana and katakana. Their share of all characters is what
                // later tells EUC-JP from an encoding in which the same bytes are valid too.
                if (InRange16(pair, 0xA4A1, 0xA4F3) || InRange16(pair, 0xA5A1, 0xA5F6)) ++kana;
            } else {
                ++bad, state = 9;
            }
            break;
        case 2:
            state = InRange(b, 0xA1, 0xDF) ? 4 : (++bad, 9);
            break;
        case 5:
            state = InRange(b, 0xA1, 0xFE) ? 6 : (++bad, 9);
            break;
        case 6:
            state = InRange(b, 0xA1, 0xFE) ? 7 : (++bad, 9);
            break;
        default:
            ++chars;
            if (b <= 0x7F)
                state = 0;
            else if (EucLead(b))
                state = 1;
            else if (b == 0x8E)
                state = 2;
            else if (b == 0x8F)
                state = 5;
            else
                ++bad, state = 9;
        }
        prev = b;
    }
    sc.eucjpValidity = Percent(double(chars - bad), double(chars));
    sc.eucjpKanaRate = Percent(double(kana), double(chars));
}

// Counts characters as ScoreShiftJis does, and Hangul pairs besides. The Hangul rate is read only
// together with a valid score, so a quick scan may leave it partial.
void ScoreUhc(const uint8_t* s, size_t n, DetectionScores& sc, bool quick = false) {
    size_t chars = 0, bad = 0, hangul = 0;
    int state = 0;
    uint8_t prev = 0;
    for (size_t i = 0; i < n && !(quick && bad); ++i) {
        // 64 bytes at a time, as for Shift_JIS; a pair is Hangul when it leads with B0-C8 and ends with
        // A1-FE.
        while (state != 1 && i + kScanBlock <= n && !(quick && bad)) {
            const uint8_t* p = s + i;
            const DoubleByteBlock d =
                ScanDoubleBytes(ByteRangeMask(p, {{0x81, 0xFE}}),
                                ByteRangeMask(p, {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}}));
            const uint64_t strays = ByteRangeMask(p, {{0x80, 0x80}, {0xFF, 0xFF}}) & ~d.seconds;
            // Shifting the mask of second bytes down by one lays each over its lead, so the AND
            // leaves one bit per pair. Bit 63 must stay clear: that pair ends in the next block
            // and is counted by the byte step.
            const uint64_t hangulPairs = d.leads & ByteRangeMask(p, {{0xB0, 0xC8}}) &
                                         (ByteRangeMask(p, {{0xA1, 0xFE}}) >> 1) & ~(uint64_t{1} << 63);
            chars += static_cast<size_t>(kScanBlock - std::popcount(d.seconds));
            bad += static_cast<size_t>(std::popcount(d.badPairs) + std::popcount(strays));
            hangul += static_cast<size_t>(std::popcount(hangulPairs));
            state = d.leads >> 63 ? 1 : 0;
            // The byte step builds its pair from prev. If a block ends in B0 and the next begins
            // with A1, it must see B0A1.
            prev = p[kScanBlock - 1];
            i += kScanBlock;
        }
        if (i >= n) break;
        uint8_t b = s[i];
        if (state == 1) {
            if (InRange(b, 'A', 'Z') || InRange(b, 'a', 'z') || InRange(b, 0x81, 0xFE)) {
                state = 3;
                int pair = prev << 8 | b;
                // The pair range alone is not enough: B1 41 lies between B0A1 and C8FE as a
                // number, yet its second byte is outside A1-FE.
                if (InRange16(pair, 0xB0A1, 0xC8FE) && InRange(b, 0xA1, 0xFE)) ++hangul;
            } else {
                ++bad, state = 9;
            }
        } else {
            ++chars;
            if (b <= 0x7F)
                state = 0;
            else if (InRange(b, 0x81, 0xFE))
                state = 1;
            else
                ++bad, state = 9;
        }
        prev = b;
    }
    sc.uhcValidity = Percent(double(chars - bad), double(chars));
    sc.uhcHangulRate = Percent(double(hangul), double(chars));
}

// Only aligned pairs are read, high byte first: 00 0A gives 1, while a little-endian line feed, 0A
// 00, reads as 0A00 and is passed over. An odd last byte is ignored.
void ScoreUtf16Probe(const uint8_t* s, size_t n, DetectionScores& sc) {
    sc.utf16Probe = 2;
    for (size_t i = 0; i + 1 < n; i += 2) {
        int unit = s[i] << 8 | s[i + 1];
        if (unit == 0x000D || unit == 0x000A) {
            sc.utf16Probe = 1;
            return;
        }
    }
}

// Tests each group of four bytes in both byte orders against the highest code point. 41 00 00 00
// is 0x41 in little-endian order but 0x41000000 in big-endian order, so it is bad only there.
void ScoreUtf32(const uint8_t* s, size_t n, DetectionScores& sc) {
    size_t units = 0, badLe = 0, badBe = 0;
    for (size_t i = 0; i < n; i += 4) {
        ++units;
        // An incomplete last group is bad in both orders.
        if (i + 4 > n) {
            ++badLe, ++badBe;
            continue;
        }
        uint32_t le =
            uint32_t(s[i]) | uint32_t(s[i + 1]) << 8 | uint32_t(s[i + 2]) << 16 | uint32_t(s[i + 3]) << 24;
        uint32_t be =
            uint32_t(s[i + 3]) | uint32_t(s[i + 2]) << 8 | uint32_t(s[i + 1]) << 16 | uint32_t(s[i]) << 24;
        if (le > 0x10FFFF) ++badLe;
        if (be > 0x10FFFF) ++badBe;
    }
    sc.utf32LeValidity = Percent(double(units - badLe), double(units));
    sc.utf32BeValidity = Percent(double(units - badBe), double(units));
}

// The search program's refusal of UTF-16 without a mark: an aligned pair of NUL bytes.
void ScoreNulPair(const uint8_t* s, size_t n, DetectionScores& sc) {
    // Steps by two, so 41 00 00 42 has no NUL pair although two NUL bytes touch. The flag is set
    // here but not cleared, so sc must come in reset.
    for (size_t i = 0; i + 1 < n; i += 2) {
        if (s[i] == 0 && s[i + 1] == 0) {
            sc.nulPair = 1;
            return;
        }
    }
}

} // namespace

// The first rule that matches returns, so the order of the tests is part of the result. When a
// byte-order mark decides, no score is written. A forced value of 0 means no forced choice.
EncodingCode DetectTextEncoding(const uint8_t* s, size_t n, uint64_t fileSize, const DetectionSettings& st,
                                int16_t forced, DetectionScores& sc, DetectionVariant variant) {
    // A setting opens its rule only while encodeFix is 0; a forced choice opens its own rule even
    // if the setting is off. With encodeFix at 0, forcing 4 adds the UTF-8 rules but does not shut
    // out the other enabled encodings.
    auto admitted = [&](uint8_t enabled, int16_t charSelect) {
        return (st.encodeFix == 0 && enabled) || forced == charSelect;
    };
    // Step 1: byte-order marks.
    if (admitted(st.utf32le, 11) && n >= 4 && s[0] == 0xFF && s[1] == 0xFE && s[2] == 0 && s[3] == 0)
        return kEncodingUtf32LeBom;
    if (admitted(st.utf32be, 12) && n >= 4 && s[0] == 0 && s[1] == 0 && s[2] == 0xFE && s[3] == 0xFF)
        return kEncodingUtf32BeBom;
    if (admitted(st.utf16le, 5) && n >= 2 && s[0] == 0xFF && s[1] == 0xFE) return kEncodingUtf16LeBom;
    if (admitted(st.utf16be, 6) && n >= 2 && s[0] == 0xFE && s[1] == 0xFF) return kEncodingUtf16BeBom;
    if (admitted(st.utf8, 4) && n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF)
        return kEncodingUtf8Bom;
    if (admitted(st.utf7, 7) && n >= 4 && s[0] == 0x2B && s[1] == 0x2F && s[2] == 0x76 &&
        (s[3] == 0x38 || s[3] == 0x39 || s[3] == 0x2B || s[3] == 0x2F))
        return kEncodingUtf7Bom;
    // With no bytes there is nothing to score. Shift_JIS is also what the ranking at the end
    // starts from.
    if (n == 0) return forced ? kEncodingNone : kEncodingShiftJis;

    // Step 2: scores. The search program keeps only the chosen encoding's validity: the scores the
    // decisions do not reach are left out (UTF-7's and JIS's validity when their rate is too low, the
    // UTF-16 probe and UTF-32's validities until a decision needs them).
    // A forced choice is checked by its own validity, whichever rule decided: all of them are kept.
    const bool all = variant != DetectionVariant::Grep || forced != 0;
    // Each flag tells whether that score is already in sc, so the lambdas below compute it at most
    // once.
    bool utf7 = all, jis = all, utf16 = all, utf32 = all;
    // Done before any rule can return, since PassesGrepValidityCheck reads nulPair for a forced
    // UTF-16 as well.
    if (variant == DetectionVariant::Grep && forced != 0) ScoreNulPair(s, n, sc);
    if (all) {
        ScoreUtf7(s, n, sc);
        ScoreJis(s, n, sc);
        ScoreUtf16Probe(s, n, sc);
        ScoreUtf32(s, n, sc);
    } else {
        ScoreUtf7Shifts(s, n, sc);
        ScoreJisEscapes(s, n, sc);
    }
    // The search program scans UTF-8, EUC-JP and UHC only to their first bad byte while one bad byte
    // decides (a sample below 64 KiB), and whole again if the ranking of the last rule needs them.
    const bool quick = !all && n < 65536;
    ScoreUtf8(s, n, sc, quick);
    ScoreShiftJis(s, n, sc);
    ScoreEucJp(s, n, sc, quick);
    ScoreUhc(s, n, sc, quick);
    auto utf7Validity = [&] {
        if (!utf7) ScoreUtf7(s, n, sc);
        utf7 = true;
        return sc.utf7Validity;
    };
    auto jisValidity = [&] {
        if (!jis) ScoreJis(s, n, sc);
        jis = true;
        return sc.jisValidity;
    };
    auto utf16Probe = [&] {
        if (!utf16) ScoreUtf16Probe(s, n, sc);
        utf16 = true;
        return sc.utf16Probe;
    };
    auto utf32Scores = [&]() -> const DetectionScores& {
        if (!utf32) ScoreUtf32(s, n, sc);
        utf32 = true;
        return sc;
    };

    // Step 3: ordered decisions.
    bool sjisValid = sc.sjisValidity >= kValid, eucValid = sc.eucjpValidity >= kValid,
         uhcValid = sc.uhcValidity >= kValid;
    // UTF-7 and JIS use only bytes below 0x80, which also pass as UTF-8, so both must be tested
    // ahead of it. The rate stands before the validity so that the full scan runs only when the
    // rate is high enough.
    if (admitted(st.utf7, 7) && sc.utf7ShiftRate > st.utf7Rate && utf7Validity() >= kValid)
        return kEncodingUtf7;
    // The comparison is strict: with a jisRate of 0 at least one escape byte is still required.
    if (admitted(st.jis, 3) && sc.jisEscapeRate > st.jisRate && jisValidity() >= kValid) return kEncodingJis;
    if (admitted(st.utf8, 4) && sc.utf8Validity >= kValid) return kEncodingUtf8;
    // Settles samples that are valid in several encodings at once. Kana is asked first, then
    // Hangul, and Shift_JIS takes what neither claims: with both rates at 2, three kana pairs in
    // 100 characters give EUC-JP and one does not.
    if (st.encodeFix == 0) {
        bool kana = sc.eucjpKanaRate >= st.eucjpRate, hangul = sc.uhcHangulRate >= st.uhcRate;
        if (st.sjis && st.eucjp && st.uhc && sjisValid && eucValid && uhcValid)
            return kana ? kEncodingEucJp : hangul ? kEncodingUhc : kEncodingShiftJis;
        if (st.sjis && st.eucjp && sjisValid && eucValid) return kana ? kEncodingEucJp : kEncodingShiftJis;
        if (st.sjis && st.uhc && sjisValid && uhcValid) return hangul ? kEncodingUhc : kEncodingShiftJis;
        // When neither rate is reached, Title answers UHC, while the other variants fall through
        // to the single rules, where EUC-JP stands before UHC.
        if (st.eucjp && st.uhc && eucValid && uhcValid) {
            if (variant == DetectionVariant::Title) return kana ? kEncodingEucJp : kEncodingUhc;
            if (kana) return kEncodingEucJp;
            if (hangul) return kEncodingUhc;
        }
    }
    if (admitted(st.sjis, 1) && sjisValid) return kEncodingShiftJis;
    if (admitted(st.eucjp, 2) && eucValid) return kEncodingEucJp;
    if (admitted(st.uhc, 9) && uhcValid) return kEncodingUhc;
    size_t nul = 0;
    for (size_t i = 0; i < n; ++i)
        nul += s[i] == 0;
    sc.nulRate = Percent(double(nul), double(n));
    // With the default rate of 0.01 a single NUL in 4,000 bytes (0.025) is already too many. A
    // sample without NUL bytes ends here if Windows-1252 is admitted and its rate is above 0.
    if (admitted(st.cp1252, 8) && st.cp1252Rate > sc.nulRate) return kEncodingWindows1252;
    // UTF-32 is tested on every unit, while the UTF-16 rules below ask for little more than an
    // even size, so the stricter test has to come first.
    if (admitted(st.utf32le, 11) && utf32Scores().utf32LeValidity >= kValid) return kEncodingUtf32Le;
    if (admitted(st.utf32be, 12) && utf32Scores().utf32BeValidity >= kValid) return kEncodingUtf32Be;
    if (variant == DetectionVariant::Grep && forced == 0) ScoreNulPair(s, n, sc); // a forced one has it
    // The parity is that of the whole file, because the sample may be only its start. Big-endian
    // gets what this rule leaves over, without a test of its own on the content.
    if (admitted(st.utf16le, 5) && fileSize % 2 == 0 && utf16Probe() == 2) return kEncodingUtf16Le;
    if (admitted(st.utf16be, 6) && fileSize % 2 == 0) return kEncodingUtf16Be;
    if (forced != 0) return kEncodingNone;
    // The candidates copy their scores when the table is built, so the deferred ones must be in sc
    // before that.
    utf7Validity();
    jisValidity();
    utf32Scores();
    // Scores of stopped scans cannot be ranked: with 300 bad bytes in 1,000 a quick UTF-8 scan may
    // report 99.9 where the whole one gives 70.
    if (quick) {
        ScoreUtf8(s, n, sc);
        ScoreEucJp(s, n, sc);
        ScoreUhc(s, n, sc);
    }

    // Encodings without a validity score stand in the ranking with a fixed 85, so they win only
    // when no enabled measured one scores higher.
    struct Candidate {
        uint8_t enabled;
        EncodingCode code;
        double score;
    } candidates[] = {
        {st.sjis, kEncodingShiftJis, sc.sjisValidity},
        {st.eucjp, kEncodingEucJp, sc.eucjpValidity},
        {st.jis, kEncodingJis, sc.jisValidity},
        {st.utf8, kEncodingUtf8, sc.utf8Validity},
        {st.utf16le, kEncodingUtf16Le, 85},
        {st.utf16be, kEncodingUtf16Be, 85},
        {st.utf7, kEncodingUtf7, sc.utf7Validity},
        {st.uhc, kEncodingUhc, sc.uhcValidity},
        {st.cp1252, kEncodingWindows1252, 85},
        {st.utf32le, kEncodingUtf32Le, sc.utf32LeValidity},
        {st.utf32be, kEncodingUtf32Be, sc.utf32BeValidity},
    };
    EncodingCode best = kEncodingShiftJis;
    double bestScore = -1;
    for (const Candidate& c : candidates) {
        // Strictly greater, so a tie goes to the earlier row and the order of the table matters.
        // Starting from -1 lets even a score of 0 win; if no candidate is enabled, Shift_JIS
        // remains.
        if (c.enabled && c.score > bestScore) {
            best = c.code;
            bestScore = c.score;
        }
    }
    return best;
}

bool PassesGrepValidityCheck(EncodingCode code, const DetectionScores& sc) {
    switch (code) {
    case kEncodingUtf16Le:
    case kEncodingUtf16Be:
        return !sc.nulPair;
    case kEncodingShiftJis:
        return sc.sjisValidity >= kValid;
    case kEncodingUtf8:
        return sc.utf8Validity >= kValid;
    case kEncodingEucJp:
        return sc.eucjpValidity >= kValid;
    case kEncodingJis:
        return sc.jisValidity >= kValid;
    case kEncodingUtf7:
        return sc.utf7Validity >= kValid;
    case kEncodingUhc:
        return sc.uhcValidity >= kValid;
    case kEncodingUtf32Le:
        return sc.utf32LeValidity >= kValid;
    case kEncodingUtf32Be:
        return sc.utf32BeValidity >= kValid;
    // Encodings found by their mark come here, as does Windows-1252. A mark returns before any
    // scoring, so a validity test would find 0 and refuse the text.
    default:
        return true;
    }
}

} // namespace text
