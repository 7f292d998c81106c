#include "text/decoders.h"

#include <array>
#include <bit>
#include <cstring>

#include "platform/codepage/codepage.h"
#include "text/double_byte_scan.h"
#include "text/jis_scan.h"

namespace text {

namespace {

constexpr int kLine = kLineUnits;
// Keeps a whole escape sequence or character behind the last emitted byte.
constexpr int kByteBufferMargin = 16;

constexpr bool In(uint8_t b, int lo, int hi) {
    return b >= lo && b <= hi;
}
bool IsHigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

// --- unit decoders ------------------------------------------------------------------------------

void EmitOpenUnits(TextReader& r) {
    if (r.unitCount <= 0) return;
    EmitUnits(r, r.lineUnits.data(), static_cast<size_t>(r.unitCount));
    r.unitCount = 0;
}

// Appends one unit to the open line; a full line is stored, except that a high surrogate at its end
// moves on to the next line with its partner.
void PushUnit(TextReader& r, char16_t u) {
    r.previousUnit = r.currentUnit;
    r.currentUnit = u;
    r.lineUnits[static_cast<size_t>(r.unitCount++)] = u;
    if (r.unitCount < kLine) return;
    if (IsHigh(r.lineUnits[kLine - 1])) {
        EmitUnits(r, r.lineUnits.data(), kLine - 1);
        r.lineUnits[0] = r.lineUnits[kLine - 1];
        r.unitCount = 1;
    } else {
        EmitUnits(r, r.lineUnits.data(), kLine);
        r.unitCount = 0;
    }
}

void DecodeUtf16(TextReader& r, const uint8_t* s, int n, bool littleEndian) {
    for (int i = 0; i < n; ++i) {
        if (r.gotBytes == 0) {
            r.previousByte = s[i];
            r.gotBytes = 1;
            continue;
        }
        r.gotBytes = 0;
        char16_t u =
            littleEndian ? char16_t(r.previousByte | s[i] << 8) : char16_t(r.previousByte << 8 | s[i]);
        if (r.skipMark) { // the byte-order mark
            r.skipMark = false;
            continue;
        }
        PushUnit(r, u);
    }
}

void DecodeUtf32(TextReader& r, const uint8_t* s, int n, bool littleEndian) {
    for (int i = 0; i < n; ++i) {
        r.currentValue =
            littleEndian ? (r.currentValue >> 8) | uint32_t(s[i]) << 24 : r.currentValue << 8 | s[i];
        if (++r.gotBytes < 4) continue;
        r.gotBytes = 0;
        uint32_t v = r.currentValue;
        r.previousValue = v;
        r.currentValue = 0;
        if (r.skipMark) {
            r.skipMark = false;
            continue;
        }
        if (v <= 0xFFFF) {
            PushUnit(r, static_cast<char16_t>(v));
        } else if (v <= 0x10FFFF) {
            PushUnit(r, static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10)));
            PushUnit(r, static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            PushUnit(r, u'\uFFFD');
        }
    }
}

bool Utf7Direct(uint8_t b) {
    return b == 0x09 || b == 0x0A || b == 0x0D || b == 0x20 || In(b, 0x27, 0x29) || In(b, 0x2C, 0x3A) ||
           b == 0x3F || In(b, 0x41, 0x5A) || In(b, 0x61, 0x7A);
}
bool Utf7Optional(uint8_t b) {
    return In(b, 0x21, 0x26) || b == 0x2A || In(b, 0x3B, 0x3E) || b == 0x40 || b == 0x5B ||
           In(b, 0x5D, 0x60) || In(b, 0x7B, 0x7D);
}
int Base64Value(uint8_t b) {
    if (In(b, 'A', 'Z')) return b - 'A';
    if (In(b, 'a', 'z')) return b - 'a' + 26;
    if (In(b, '0', '9')) return b - '0' + 52;
    if (b == '+') return 62;
    if (b == '/') return 63;
    return -1;
}

void PushUtf7(TextReader& r, char16_t u) {
    // A first decoded U+FEFF at the very start of the text is the byte-order mark.
    if (r.skipMark && u == 0xFEFF && r.totalUnits == 0 && r.unitCount == 0) return;
    PushUnit(r, u);
}

void DecodeUtf7(TextReader& r, const uint8_t* s, int n) {
    for (int i = 0; i < n; ++i) {
        uint8_t b = s[i];
        if (b >= 0x80) continue;
        int16_t& state = r.decoderState;
        bool plain = Utf7Direct(b) || Utf7Optional(b);
        if (state == 0) {
            if (b == '+') {
                state = 1;
                r.utf7Bits = 0;
                r.utf7BitCount = 0;
            } else {
                PushUtf7(r, plain ? b : u' ');
            }
            continue;
        }
        int v = Base64Value(b);
        if (state == 1 && b == '-') {
            PushUtf7(r, u'+');
            state = 0;
        } else if (v >= 0) {
            r.utf7Bits = (r.utf7Bits << 6 | static_cast<uint32_t>(v)) & 0xFFFFFF;
            r.utf7BitCount += 6;
            if (r.utf7BitCount >= 16) {
                r.utf7BitCount -= 16;
                PushUtf7(r, static_cast<char16_t>(r.utf7Bits >> r.utf7BitCount));
            }
            state = state == 1 ? 11 : state == 18 ? 11 : state + 1;
        } else {
            // The run ends; its terminator is kept only after a complete unit, and "-" is consumed.
            if (b != '-' && state >= 13 && plain) PushUtf7(r, b);
            state = 0;
        }
    }
}

void DecodeCesu8(TextReader& r, const uint8_t* s, int n) {
    for (int i = 0; i < n; ++i) {
        uint8_t b = s[i];
        if (r.needBytes == 0) {
            if (b <= 0x7F) {
                PushUnit(r, b);
            } else if (In(b, 0xC2, 0xDF) || In(b, 0xE0, 0xEF) || In(b, 0xF0, 0xF7)) {
                r.needBytes = b <= 0xDF ? 1 : b <= 0xEF ? 2 : 3;
                r.gotBytes = 0;
                r.currentValue = b & (b <= 0xDF ? 0x1F : 0x0F);
            } else {
                PushUnit(r, u' ');
            }
            continue;
        }
        if ((b & 0xC0) != 0x80) {
            for (int k = 0; k < r.gotBytes + 2; ++k)
                PushUnit(r, u' ');
            r.needBytes = r.gotBytes = 0;
            continue;
        }
        r.currentValue = r.currentValue << 6 | (b & 0x3F);
        if (++r.gotBytes < r.needBytes) continue;
        if (r.needBytes == 3) { // four-byte sequences are not CESU-8
            for (int k = 0; k < 4; ++k)
                PushUnit(r, u' ');
        } else {
            PushUnit(r, static_cast<char16_t>(r.currentValue));
        }
        r.needBytes = r.gotBytes = 0;
    }
}

// --- byte decoders ------------------------------------------------------------------------------

uint32_t CodePageOf(EncodingCode e) {
    switch (e) {
    case kEncodingShiftJis:
        return platform::kCodePageShiftJis;
    case kEncodingUtf8Bom:
    case kEncodingUtf8:
        return platform::kCodePageUtf8;
    case kEncodingEucJp:
        return platform::kCodePageEucJp;
    case kEncodingJis:
        return platform::kCodePageJis;
    case kEncodingUhc:
        return platform::kCodePageUhc;
    case kEncodingWindows1252:
        return platform::kCodePageWindows1252;
    default:
        return 0;
    }
}

// Converts the first n collected bytes and stores them as a line (or lines).
void EmitBytes(TextReader& r, int n) {
    if (n <= 0) return;
    uint32_t cp = CodePageOf(r.encoding);
    const char* src = reinterpret_cast<const char*>(r.lineBytes.data());
    if (cp == platform::kCodePageEucJp || cp == platform::kCodePageJis) {
        // The byte count is passed, so a 00 byte does not end the line.
        int srcLen = n, dstLen = 0;
        uint32_t mode = r.mlangMode;
        if (platform::ConvertINetMultiByteToUnicode(&mode, cp, src, &srcLen, nullptr, &dstLen) != 0) return;
        r.scratch.resize(static_cast<size_t>(dstLen));
        srcLen = n;
        if (platform::ConvertINetMultiByteToUnicode(&r.mlangMode, cp, src, &srcLen, r.scratch.data(),
                                                    &dstLen) != 0)
            return;
        r.scratch.resize(static_cast<size_t>(dstLen));
    } else {
        // These code pages never give more units than bytes, so one pass into room for n units does.
        if (r.scratch.size() < static_cast<size_t>(n)) r.scratch.resize(static_cast<size_t>(n));
        const int units = platform::MultiByteToWideChar(cp, src, n, r.scratch.data(), n);
        EmitUnits(r, r.scratch.data(), static_cast<size_t>(units));
        return;
    }
    EmitUnits(r, r.scratch.data(), r.scratch.size());
}

// Emits the open line when the unit count reaches the limit; past it, the bytes of the excess start the
// next line (a four-byte UTF-8 character moves as a whole).
void AfterIncrement(TextReader& r) {
    if (r.unitCount < kLine) return;
    if (r.unitCount == kLine) {
        EmitBytes(r, r.collectedBytes);
        r.collectedBytes = r.unitCount = 0;
        return;
    }
    int keepBytes = r.lastIncrementAtomic ? 4 : r.unitCount - kLine;
    int keepUnits = r.lastIncrementAtomic ? 2 : keepBytes;
    EmitBytes(r, r.collectedBytes - keepBytes);
    std::memmove(r.lineBytes.data(), r.lineBytes.data() + r.collectedBytes - keepBytes,
                 static_cast<size_t>(keepBytes));
    r.collectedBytes = keepBytes;
    r.unitCount = keepUnits;
}

int StepUhc(TextReader& r, uint8_t b) {
    if (r.decoderState != 1) {
        if (b <= 0x7F) return r.decoderState = 0, 1;
        if (In(b, 0x81, 0xFE)) return r.decoderState = 1, 0;
        return r.decoderState = 9, 1;
    }
    if (In(b, 'A', 'Z') || In(b, 'a', 'z') || In(b, 0x81, 0xFE)) return r.decoderState = 3, 1;
    return r.decoderState = 9, 2;
}

int StepUtf8(TextReader& r, uint8_t b) {
    uint8_t* last = r.lineBytes.data() + r.collectedBytes - 1;
    if (r.decoderState == 0) {
        if (b <= 0x7F) return 1;
        int need = In(b, 0xC2, 0xDF) ? 1 : In(b, 0xE0, 0xEF) ? 2 : In(b, 0xF0, 0xF7) ? 3 : 0;
        if (need == 0) {
            *last = 0x20;
            return 1;
        }
        r.needBytes = static_cast<uint8_t>(need);
        r.gotBytes = 0;
        r.decoderState = 1;
        return 0;
    }
    if ((b & 0xC0) == 0x80) {
        if (++r.gotBytes < r.needBytes) return 0;
        r.decoderState = 0;
        // A four-byte character converts to a surrogate pair: two units.
        if (r.needBytes == 3) {
            r.lastIncrementAtomic = true;
            return 2;
        }
        return 1;
    }
    int spaces = r.gotBytes + 2; // the lead, the continuations so far and the breaking byte
    std::memset(last - spaces + 1, 0x20, static_cast<size_t>(spaces));
    r.decoderState = 0;
    return spaces;
}

int StepEucJp(TextReader& r, uint8_t b) {
    if (r.decoderState == 0) {
        if (b <= 0x7F) return 1;
        bool lead = In(b, 0xA1, 0xA8) || b == 0xAD || In(b, 0xB0, 0xF4) || In(b, 0xF9, 0xFC) || b == 0x8E;
        if (!lead && b != 0x8F) return 1;
        r.needBytes = b == 0x8F ? 2 : 1;
        r.gotBytes = 0;
        r.decoderState = 1;
        return 0;
    }
    if (In(b, 0xA1, 0xFE)) {
        if (++r.gotBytes < r.needBytes) return 0;
        r.decoderState = 0;
        return 1;
    }
    r.decoderState = 0;
    return r.gotBytes + 2;
}

int StepJis(TextReader& r, uint8_t b) {
    JisStep step = ScanJisByte(r.decoderState, b);
    if (r.decoderState == 203 && step.next == 101 && r.collectedBytes >= 6) {
        // ESC & @ ESC $ B announces the 1990 revision; the converter needs only ESC $ B.
        uint8_t* end = r.lineBytes.data() + r.collectedBytes;
        std::memmove(end - 6, end - 3, 3);
        r.collectedBytes -= 3;
    }
    r.decoderState = step.next;
    return step.character ? 1 : 0;
}

bool AtCharacterBoundary(const TextReader& r) {
    if (r.encoding == kEncodingJis) {
        int st = r.decoderState;
        return st == 0 || st == 9 || st == 101 || (st >= 301 && st <= 304);
    }
    return r.decoderState != 1;
}

// The step is a template argument so that each encoding's loop has its step inlined.
template <int (*step)(TextReader&, uint8_t)> void DecodeBytes(TextReader& r, const uint8_t* s, int n) {
    for (int i = 0; i < n; ++i) {
        // Escape sequences and bad bytes add bytes without units: never let them fill the buffer.
        if (r.collectedBytes >= kLineByteBufferSize - kByteBufferMargin && AtCharacterBoundary(r)) {
            EmitBytes(r, r.collectedBytes);
            r.collectedBytes = r.unitCount = 0;
        }
        uint8_t b = s[i];
        r.byteBefore = r.previousByte;
        r.previousByte = r.currentByte;
        r.currentByte = b;
        r.lineBytes[static_cast<size_t>(r.collectedBytes++)] = b;
        r.lastIncrementAtomic = false;
        int inc = step(r, b);
        if (inc == 0) continue;
        r.unitCount += inc;
        AfterIncrement(r);
    }
}

// Shift_JIS, the common case, as DecodeBytes with StepShiftJis does it, with the reader's counts held in
// locals between the lines it emits.
// Shift_JIS bytes by kind: 1 a lead byte, 2 a valid trail byte (both can be), 4 a single byte that is
// not a character.
constexpr std::array<uint8_t, 256> kShiftJisKinds = [] {
    std::array<uint8_t, 256> k{};
    for (int b = 0; b < 256; ++b) {
        if (In(static_cast<uint8_t>(b), 0x81, 0x9F) || In(static_cast<uint8_t>(b), 0xE0, 0xFC)) k[b] |= 1;
        if (In(static_cast<uint8_t>(b), 0x40, 0x7E) || In(static_cast<uint8_t>(b), 0x80, 0xFC)) k[b] |= 2;
        if (!(k[b] & 1) && !(b <= 0x7F || In(static_cast<uint8_t>(b), 0xA1, 0xDF))) k[b] |= 4;
    }
    return k;
}();

constexpr int kShiftJisBlock = kScanBlock;

struct ShiftJisBlock {
    int units;     // as the byte loop counts them (a pair when its second byte is read)
    int16_t state; // the byte loop's state after the block's last byte
};

// A block that starts with a character.
ShiftJisBlock ScanShiftJisBlock(const uint8_t* p) {
    const DoubleByteBlock d = ScanDoubleBytes(ByteRangeMask(p, {{0x81, 0x9F}, {0xE0, 0xFC}}),
                                              ByteRangeMask(p, {{0x40, 0x7E}, {0x80, 0xFC}}));
    const bool open = d.leads >> 63;
    ShiftJisBlock b;
    b.units = kShiftJisBlock - std::popcount(d.seconds) - (open ? 1 : 0) + std::popcount(d.badPairs);
    if (open)
        b.state = 1;
    else if (d.seconds >> 63)
        b.state = (d.badPairs >> 62) & 1 ? 9 : 2;
    else
        b.state = (kShiftJisKinds[p[kShiftJisBlock - 1]] & 4) ? 9 : 0;
    return b;
}

void DecodeShiftJis(TextReader& r, const uint8_t* s, int n) {
    if (n <= 0) return;
    uint8_t* bytes = r.lineBytes.data();
    int16_t state = r.decoderState;
    int collected = r.collectedBytes, units = r.unitCount;
    for (int i = 0; i < n; ++i) {
        if (state != 1) {
            while (i + kShiftJisBlock <= n && units + 2 * kShiftJisBlock + 3 <= kLine &&
                   collected + kShiftJisBlock + 3 <= kLineByteBufferSize - kByteBufferMargin) {
                const ShiftJisBlock block = ScanShiftJisBlock(s + i);
                std::memcpy(bytes + collected, s + i, kShiftJisBlock);
                collected += kShiftJisBlock;
                i += kShiftJisBlock;
                units += block.units;
                state = block.state;
                if (state == 1) break; // the byte loop completes the pair the block ends on
            }
            if (i >= n) break;
        }
        if (state != 1) {
            // A character at a time while no line can fill and the byte buffer cannot reach its margin:
            // the steps and states of the byte loop below, without its checks.
            while (i + 1 < n && units <= kLine - 3 &&
                   collected <= kLineByteBufferSize - kByteBufferMargin - 3) {
                const uint8_t b = s[i], t = s[i + 1];
                const int lead = kShiftJisKinds[b] & 1;
                const int badPair = lead & ~(kShiftJisKinds[t] >> 1) & 1;
                bytes[collected] = b;
                bytes[collected + 1] = t;
                collected += 1 + lead;
                i += 1 + lead;
                units += 1 + badPair;
                state = lead ? (badPair ? 9 : 2) : (kShiftJisKinds[b] & 4) ? 9 : 0;
            }
            if (i >= n) break;
        }
        if (collected >= kLineByteBufferSize - kByteBufferMargin && state != 1) {
            r.collectedBytes = collected;
            EmitBytes(r, collected);
            collected = units = 0;
        }
        const uint8_t b = s[i];
        bytes[collected++] = b;
        int inc;
        if (state != 1) {
            if (b <= 0x7F || In(b, 0xA1, 0xDF)) {
                state = 0;
                inc = 1;
            } else if (In(b, 0x81, 0x9F) || In(b, 0xE0, 0xFC)) {
                state = 1;
                continue;
            } else {
                state = 9;
                inc = 1;
            }
        } else if (In(b, 0x40, 0x7E) || In(b, 0x80, 0xFC)) {
            state = 2;
            inc = 1;
        } else {
            state = 9;
            inc = 2;
        }
        units += inc;
        if (units >= kLine) {
            r.decoderState = state;
            r.collectedBytes = collected;
            r.unitCount = units;
            r.lastIncrementAtomic = false;
            AfterIncrement(r);
            collected = r.collectedBytes;
            units = r.unitCount;
        }
    }
    r.decoderState = state;
    r.collectedBytes = collected;
    r.unitCount = units;
    r.lastIncrementAtomic = false;
    // The last three bytes, as the byte-by-byte loop leaves them.
    for (int i = n < 3 ? 0 : n - 3; i < n; ++i) {
        r.byteBefore = r.previousByte;
        r.previousByte = r.currentByte;
        r.currentByte = s[i];
    }
}

void DecodeWindows1252(TextReader& r, const uint8_t* s, int n) {
    for (int i = 0; i < n; ++i) {
        r.lineBytes[static_cast<size_t>(r.collectedBytes++)] = s[i];
        if (r.collectedBytes == kLine) {
            EmitBytes(r, r.collectedBytes);
            r.collectedBytes = 0;
        }
    }
}

} // namespace

void ResetDecodingState(TextReader& r) {
    r.decoderState = 0;
    r.currentByte = r.previousByte = r.byteBefore = 0;
    r.collectedBytes = r.unitCount = 0;
    r.needBytes = r.gotBytes = 0;
    r.lastIncrementAtomic = false;
    r.currentUnit = r.previousUnit = 0;
    r.currentValue = r.previousValue = 0;
    r.utf7Bits = 0;
    r.utf7BitCount = 0;
    r.bytesProcessed = 0;
    r.totalUnits = 0;
    r.scores = DetectionScores{};
    r.skipMark = true;
    r.firstLineStartsBlock = true;
    r.allocationFailed = false;
    r.mlangMode = 0; // a shift state never carries from one file to the next
}

void EmitUnits(TextReader& r, const char16_t* units, size_t n) {
    if (!r.store) return;
    size_t at = 0;
    while (at < n) {
        size_t len = n - at < static_cast<size_t>(kLine) ? n - at : static_cast<size_t>(kLine);
        if (len == static_cast<size_t>(kLine) && at + len < n && IsHigh(units[at + len - 1])) --len;
        if (!AddStoreLine(*r.store, r.firstLineStartsBlock, std::u16string_view(units + at, len)))
            r.allocationFailed = true;
        else
            r.totalUnits += len;
        at += len;
    }
}

void DecodeChunk(TextReader& r, const uint8_t* chunk, int length) {
    if (length <= 0) return;
    EncodingCode e = r.encoding;
    bool hasMark = e == kEncodingUtf16LeBom || e == kEncodingUtf16BeBom || e == kEncodingUtf8Bom ||
                   e == kEncodingUtf7Bom || e == kEncodingUtf7 || e == kEncodingCesu8Bom ||
                   e == kEncodingUtf32LeBom || e == kEncodingUtf32BeBom;
    if (!hasMark) r.skipMark = false;
    const uint8_t* s = chunk;
    int n = length;
    // The three bytes of a UTF-8 or CESU-8 mark at the start of the file.
    if (r.skipMark && (e == kEncodingUtf8Bom || e == kEncodingCesu8Bom)) {
        int skip = n < 3 ? n : 3;
        s += skip;
        n -= skip;
    }
    switch (e) {
    case kEncodingUtf16LeBom:
    case kEncodingUtf16Le:
        DecodeUtf16(r, s, n, true);
        break;
    case kEncodingUtf16BeBom:
    case kEncodingUtf16Be:
        DecodeUtf16(r, s, n, false);
        break;
    case kEncodingShiftJis:
        DecodeShiftJis(r, s, n);
        break;
    case kEncodingUtf8Bom:
    case kEncodingUtf8:
        DecodeBytes<StepUtf8>(r, s, n);
        break;
    case kEncodingEucJp:
        DecodeBytes<StepEucJp>(r, s, n);
        break;
    case kEncodingJis:
        DecodeBytes<StepJis>(r, s, n);
        break;
    case kEncodingWindows1252:
        DecodeWindows1252(r, s, n);
        break;
    case kEncodingUtf7Bom:
    case kEncodingUtf7:
        DecodeUtf7(r, s, n);
        break;
    case kEncodingUhc:
        DecodeBytes<StepUhc>(r, s, n);
        break;
    case kEncodingCesu8Bom:
    case kEncodingCesu8:
        DecodeCesu8(r, s, n);
        break;
    case kEncodingUtf32LeBom:
    case kEncodingUtf32Le:
        DecodeUtf32(r, s, n, true);
        break;
    case kEncodingUtf32BeBom:
    case kEncodingUtf32Be:
        DecodeUtf32(r, s, n, false);
        break;
    default:
        break;
    }
    r.skipMark = false; // the mark can only stand in the first chunk
}

void FlushOpenLine(TextReader& r) {
    switch (r.encoding) {
    case kEncodingShiftJis:
    case kEncodingUtf8Bom:
    case kEncodingUtf8:
    case kEncodingEucJp:
    case kEncodingJis:
    case kEncodingUhc:
    case kEncodingWindows1252:
        EmitBytes(r, r.collectedBytes);
        r.collectedBytes = r.unitCount = 0;
        break;
    default:
        EmitOpenUnits(r);
        break;
    }
}

} // namespace text
