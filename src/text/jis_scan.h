// The scan of JIS (ISO-2022-JP) bytes shared by the detection score and the decoder. States: 0, 9, 301,
// 303, 304 single-byte modes (9 after an error); 10 after ESC; 100/101/102 the two-byte announcement,
// first and second byte; 200-203 the six-byte ESC & @ ESC $ B; 300 after ESC (; 302 half-width katakana.
#pragma once

#include <cstdint>

namespace text {

struct JisStep {
    int16_t next;   // the following state (9 after a bad byte)
    bool bad;       // the byte is not valid here
    bool character; // the byte completes a character (escape sequences and bad bytes do not)
};

inline JisStep ScanJisByte(int16_t state, uint8_t b) {
    auto in = [b](int lo, int hi) { return b >= lo && b <= hi; };
    int next = -1;
    bool character = false;
    switch (state) {
    case 0:
    case 9:
    case 301:
    case 303:
    case 304:
        if (b == 0x1B)
            next = 10;
        else if (b < 0x80)
            next = state, character = true;
        break;
    case 10:
        next = b == 0x24 ? 100 : b == 0x26 ? 200 : b == 0x28 ? 300 : -1;
        break;
    case 100:
        next = b == 0x40 || b == 0x42 ? 101 : -1;
        break;
    case 101: {
        bool notFirst = b <= 0x20 || in(0x29, 0x2C) || b == 0x2E || b == 0x2F || in(0x75, 0x78) ||
                        b == 0x7D || b == 0x7E || b >= 0x98;
        next = !notFirst ? 102 : b == 0x1B ? 10 : -1;
        break;
    }
    case 102:
        if (in(0x21, 0x7E)) next = 101, character = true;
        break;
    case 200:
        next = b == 0x40 ? 201 : -1;
        break;
    case 201:
        next = b == 0x1B ? 202 : -1;
        break;
    case 202:
        next = b == 0x24 ? 203 : -1;
        break;
    case 203:
        next = b == 0x42 ? 101 : -1;
        break;
    case 300:
        next = b == 0x42 ? 301 : b == 0x49 ? 302 : b == 0x4A ? 303 : b == 0x48 ? 304 : -1;
        break;
    case 302:
        if (in(0x21, 0x5F))
            next = 302, character = true;
        else if (b == 0x1B)
            next = 10;
        break;
    }
    if (next < 0) return {9, true, false};
    return {static_cast<int16_t>(next), false, character};
}

} // namespace text
