// Where the characters of a double-byte encoding (Shift_JIS, UHC) start in 64 bytes, for the decoders
// and the detection scores that would otherwise step through them a byte at a time.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text {

inline constexpr int kScanBlock = 64;

// One bit a byte of p[0, 64): set when the byte lies in one of the ranges (both ends included).
inline uint64_t ByteRangeMask(const uint8_t* p, std::initializer_list<std::pair<uint8_t, uint8_t>> ranges) {
    uint64_t mask = 0;
#if defined(__SSE2__)
    for (int k = 0; k < kScanBlock; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        __m128i in = _mm_setzero_si128();
        for (const auto& [lo, hi] : ranges) {
            const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(lo)));
            in = _mm_or_si128(in,
                              _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(static_cast<char>(hi - lo))), d));
        }
        mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(in))) << k;
    }
#else
    for (int k = 0; k < kScanBlock; ++k)
        for (const auto& [lo, hi] : ranges)
            if (p[k] >= lo && p[k] <= hi) {
                mask |= uint64_t{1} << k;
                break;
            }
#endif
    return mask;
}

struct DoubleByteBlock {
    uint64_t leads;    // bytes that start a pair
    uint64_t seconds;  // bytes taken as the second of a pair
    uint64_t badPairs; // leads whose second byte cannot end a pair (not the last byte: its second is
                       // the next block's first)
};

// The 64 bytes begin with a character. lead: bytes that can start a pair; trail: bytes that can end
// one. After a byte that cannot start a pair a character always starts, so in each run of bytes that
// can, pairs start at the run's start and at every second byte after it.
inline DoubleByteBlock ScanDoubleBytes(uint64_t lead, uint64_t trail) {
    constexpr uint64_t kEven = 0x5555555555555555ull;
    const uint64_t runStarts = lead & ~(lead << 1);
    const uint64_t evenRuns = lead & ~(lead + (runStarts & kEven));
    DoubleByteBlock b;
    b.leads = (evenRuns & kEven) | (lead & ~evenRuns & ~kEven);
    b.seconds = b.leads << 1;
    b.badPairs = b.leads & ~(trail >> 1) & ~(uint64_t{1} << 63);
    return b;
}

} // namespace text
