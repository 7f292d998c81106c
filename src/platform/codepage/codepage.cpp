/*
 * Converts between UTF-16 and byte encodings chosen by code page number. Windows-31J, 949 and 1252
 * go through a ByteTable, built from ICU on first use and then kept; UTF-8 and UTF-7 are computed
 * directly; EUC-JP and JIS are rearranged Windows-31J codes and so share its table. Decoders and
 * encoders write to a Sink, which also does the measuring, and the public functions at the end
 * pick the routine and turn the sink's state into a result. Only JIS carries state from call to
 * call, in the caller's mode word, which FinishINetMultiByte closes.
 */
#include "platform/codepage/codepage.h"

#include <unicode/ucnv.h>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/last_error.h"

namespace platform {

namespace {

// No real code can be FFFF, because FF is a lead byte in none of the code pages here.
constexpr uint16_t kNoCode = 0xFFFF;

// A single/double-byte code page as tables built once from ICU's converter.
struct ByteTable {
    std::array<char16_t, 256> single{};
    std::array<bool, 256> isLead{};
    std::array<bool, 256> isTrail{};
    std::vector<char16_t> pairs; // lead << 8 | trail -> unit, 0 = no character
    char16_t substitute = u'?';
    std::vector<uint16_t> reverse; // unit -> byte (< 0x100) or lead << 8 | trail; kNoCode = none
};

// Owns an ICU converter while a table is built. If ICU cannot open the name, cnv stays null, Char
// returns 0 and PairRow adds nothing; BuildTable then fills the single bytes with the substitute
// and leaves the pairs at 0.
struct IcuConverter {
    UConverter* cnv = nullptr;
    explicit IcuConverter(const char* name) {
        UErrorCode err = U_ZERO_ERROR;
        cnv = ucnv_open(name, &err);
        if (U_FAILURE(err)) cnv = nullptr;
    }
    ~IcuConverter() {
        if (cnv) ucnv_close(cnv);
    }
    // The one BMP character of exactly these bytes, or 0.
    char16_t Char(const char* bytes, int n) {
        if (!cnv) return 0;
        ucnv_reset(cnv);
        UErrorCode err = U_ZERO_ERROR;
        const char* p = bytes;
        UChar32 c = ucnv_getNextUChar(cnv, &p, bytes + n, &err);
        // ICU's substitutes count as "no character" so that ours apply.
        if (U_FAILURE(err) || p != bytes + n || c < 0 || c > 0xFFFF || c == 0xFFFD || (c == 0x1A && n > 1))
            return 0;
        return static_cast<char16_t>(c);
    }
    // All pairs of one lead in one conversion: each mapped pair gives one unit at its even offset;
    // unmapped pairs are skipped, and a trail read on its own stands at an odd offset.
    void PairRow(int lead, const std::array<bool, 256>& isTrail, std::vector<char16_t>& pairs) {
        if (!cnv) return;
        std::vector<char> src;
        std::vector<int> trails;
        for (int tr = 0; tr < 256; ++tr) {
            if (!isTrail[tr]) continue;
            src.push_back(static_cast<char>(lead));
            src.push_back(static_cast<char>(tr));
            trails.push_back(tr);
        }
        std::vector<UChar> out(src.size() + 16);
        std::vector<int32_t> offsets(out.size());
        ucnv_reset(cnv);
        UErrorCode err = U_ZERO_ERROR;
        ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &err);
        const char* s = src.data();
        UChar* d = out.data();
        // ICU calls do nothing when err already holds a failure, so it is cleared before the
        // conversion.
        err = U_ZERO_ERROR;
        ucnv_toUnicode(cnv, &d, out.data() + out.size(), &s, src.data() + src.size(), offsets.data(), true,
                       &err);
        size_t n = static_cast<size_t>(d - out.data());
        for (size_t i = 0; i < n; ++i) {
            int32_t o = offsets[i];
            // A pair that yields two units repeats its offset and is dropped, as pairs has room
            // for one unit per code.
            bool single = (i == 0 || offsets[i - 1] != o) && (i + 1 == n || offsets[i + 1] != o);
            if (o < 0 || o % 2 != 0 || !single) continue;
            UChar c = out[i];
            if (c == 0xFFFD || c == 0x1A || (c >= 0xD800 && c <= 0xDFFF)) continue;
            // Two source bytes per trail make o / 2 the index of the trail: with lead 0x81 in
            // Windows-31J, offset 126 is trails[63], which is 0x80, so the unit goes under 0x8180.
            pairs[static_cast<size_t>(lead << 8 | trails[static_cast<size_t>(o / 2)])] = c;
        }
        ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    }
};

// The first code registered for a character wins, so the order in which the table builders add
// codes decides which of several duplicates is written.
void AddReverse(ByteTable& t, char16_t u, uint16_t code) {
    if (t.reverse[u] == kNoCode) t.reverse[u] = code;
}

// Fills the decoding side only; reverse is sized but holds no codes yet, so that the caller can
// correct single entries before AddSingleReverse reads them. A null lead means a single-byte page,
// whose pairs stays empty.
std::unique_ptr<ByteTable> BuildTable(const char* icuName, bool (*lead)(int), bool (*trail)(int),
                                      char16_t substitute) {
    auto t = std::make_unique<ByteTable>();
    t->substitute = substitute;
    t->reverse.assign(65536, kNoCode);
    IcuConverter icu(icuName);
    for (int b = 0; b < 256; ++b) {
        t->isLead[b] = lead && lead(b);
        t->isTrail[b] = trail && trail(b);
        if (t->isLead[b]) continue;
        char byte = static_cast<char>(b);
        // Char returns 0 for "no character", so the NUL byte could not be told apart there and is
        // mapped by hand.
        char16_t u = b == 0 ? 0 : icu.Char(&byte, 1);
        t->single[b] = (u == 0 && b != 0) ? substitute : u;
    }
    if (lead) {
        t->pairs.assign(65536, 0);
        for (int l = 0; l < 256; ++l)
            if (t->isLead[l]) icu.PairRow(l, t->isTrail, t->pairs);
    }
    return t;
}

void AddSingleReverse(ByteTable& t) {
    for (int b = 0; b < 256; ++b)
        if (!t.isLead[b] && t.single[b] != t.substitute) AddReverse(t, t.single[b], static_cast<uint16_t>(b));
    AddReverse(t, t.substitute, static_cast<uint16_t>(t.substitute));
}

void AddLeadReverse(ByteTable& t, int from, int to) {
    for (int l = from; l <= to; ++l)
        for (int tr = 0; tr < 256; ++tr)
            if (char16_t u = t.pairs[l << 8 | tr]) AddReverse(t, u, static_cast<uint16_t>(l << 8 | tr));
}

bool Is932Lead(int b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool Is932Trail(int b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}
bool Is949Lead(int b) {
    return b >= 0x81 && b <= 0xFE;
}
bool Is949Trail(int b) {
    return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
}

const ByteTable& Table932() {
    static const std::unique_ptr<ByteTable> table = [] {
        auto t = BuildTable("windows-31j", Is932Lead, Is932Trail, u'\u30FB');
        // Windows keeps these control bytes as themselves; ICU's table, from an IBM code page, turns
        // them round (1A to 1C, 1C to 7F, 7F to 1A), which would make an old file's end-of-file byte a
        // separator and write a DEL as that byte.
        t->single[0x1A] = u'\u001A';
        t->single[0x1C] = u'\u001C';
        t->single[0x7F] = u'\u007F';
        // Windows defines these single bytes; ICU's table leaves them out.
        t->single[0x80] = u'\u0080';
        t->single[0xA0] = u'\uF8F0';
        t->single[0xFD] = u'\uF8F1';
        t->single[0xFE] = u'\uF8F2';
        t->single[0xFF] = u'\uF8F3';
        AddSingleReverse(*t);
        // Of the codes a character has, Windows writes the JIS X 0208 one, then NEC row 13, then the
        // IBM extension, then the NEC-selected IBM extension.
        AddLeadReverse(*t, 0x81, 0x84);
        AddLeadReverse(*t, 0x88, 0x9F);
        AddLeadReverse(*t, 0xE0, 0xEA);
        // A character that stands both in row 13 and in the JIS rows, such as U+2235 at 879A and
        // 81E6, already has its 81E6 from the first call.
        AddLeadReverse(*t, 0x87, 0x87);
        AddLeadReverse(*t, 0xFA, 0xFC);
        AddLeadReverse(*t, 0xED, 0xEE);
        // Picks up the leads not named above, such as 85, EB and F0 to F9. Codes already chosen
        // stay, because AddReverse does not replace them.
        AddLeadReverse(*t, 0x81, 0xFC);
        return t;
    }();
    return *table;
}

const ByteTable& Table949() {
    static const std::unique_ptr<ByteTable> table = [] {
        auto t = BuildTable("windows-949", Is949Lead, Is949Trail, u'?');
        AddSingleReverse(*t);
        AddLeadReverse(*t, 0x81, 0xFE);
        return t;
    }();
    return *table;
}

const ByteTable& Table1252() {
    static const std::unique_ptr<ByteTable> table = [] {
        auto t = BuildTable("windows-1252", nullptr, nullptr, u'?');
        // These five bytes have no assigned character in this page. Where ICU gives none, they map
        // to the control of the same value; this has to precede AddSingleReverse, or they could
        // not be written back.
        for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
            if (t->single[b] == u'?') t->single[b] = static_cast<char16_t>(b);
        AddSingleReverse(*t);
        return t;
    }();
    return *table;
}

// Output sink that counts when no buffer is given and never writes past its capacity.
template <typename T> struct Sink {
    T* dst;
    int cap;
    int n = 0;
    bool overflow = false;
    void Put(T c) {
        if (dst) {
            // Once full, n stays at cap and later units are refused too, so what was written is a
            // prefix of the full result.
            if (n >= cap) {
                overflow = true;
                return;
            }
            dst[n] = c;
        }
        ++n;
    }
};

// Both paths must treat input alike; the second serves measuring and buffers shorter than the
// input. A lead without a valid trail gives one substitute and uses up just the lead, so 81 20 in
// Windows-31J becomes U+30FB and a space.
void DecodeTable(const ByteTable& t, const uint8_t* s, int n, Sink<char16_t>& out) {
    if (out.dst && out.cap >= n && out.n == 0) {
        // Room for a unit per byte, the most a table gives: write without the sink's checks. The tables are
        // read through locals: the units written could otherwise be taken to change them.
        char16_t* d = out.dst;
        const char16_t* single = t.single.data();
        const bool* isLead = t.isLead.data();
        const bool* isTrail = t.isTrail.data();
        const char16_t* pairs = t.pairs.empty() ? nullptr : t.pairs.data();
        const char16_t substitute = t.substitute;
        int i = 0;
        // Stopping one byte short lets s[i + 1] be read without a test. A byte left over is
        // handled after the loop, where a lead has no trail and becomes the substitute.
        while (i + 1 < n) {
            const uint8_t b = s[i];
            if (!isLead[b]) {
                *d++ = single[b];
                ++i;
                continue;
            }
            const uint8_t trail = s[i + 1];
            if (isTrail[trail]) {
                const char16_t u = pairs[b << 8 | trail];
                *d++ = u ? u : substitute;
                i += 2;
            } else {
                *d++ = substitute;
                ++i;
            }
        }
        if (i < n) *d++ = isLead[s[i]] ? substitute : single[s[i]];
        out.n = static_cast<int>(d - out.dst);
        return;
    }
    for (int i = 0; i < n;) {
        uint8_t b = s[i];
        if (!t.isLead[b]) {
            out.Put(t.single[b]);
            ++i;
        } else if (i + 1 < n && t.isTrail[s[i + 1]]) {
            char16_t u = t.pairs[b << 8 | s[i + 1]];
            out.Put(u ? u : t.substitute);
            i += 2;
        } else {
            out.Put(t.substitute);
            ++i;
        }
    }
}

void DecodeUtf8(const uint8_t* s, int n, Sink<char16_t>& out) {
    for (int i = 0; i < n;) {
        uint8_t b = s[i];
        if (b < 0x80) {
            out.Put(b);
            ++i;
            continue;
        }
        // The lead range runs to F7, so F5 80 80 80 is read as a whole four-byte form and then
        // rejected by value as one U+FFFD, while F8 and up count as single bad bytes.
        int need = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF7 ? 3 : -1;
        if (need < 0) {
            out.Put(u'\uFFFD');
            ++i;
            continue;
        }
        int got = 0;
        while (got < need && i + 1 + got < n && (s[i + 1 + got] & 0xC0) == 0x80)
            ++got;
        // E3 81 41 gives got = 1 and so two U+FFFD before the 41 is read as A; E3 81 at the end of
        // the input gives just one.
        if (got < need) {
            // Cut short: one U+FFFD per byte consumed (a cut at the end of the input is one character).
            if (i + 1 + got >= n) {
                out.Put(u'\uFFFD');
            } else {
                for (int k = 0; k <= got; ++k)
                    out.Put(u'\uFFFD');
            }
            i += 1 + got;
            continue;
        }
        uint32_t cp = b & (need == 1 ? 0x1F : need == 2 ? 0x0F : 0x07);
        for (int k = 1; k <= need; ++k)
            cp = cp << 6 | (s[i + k] & 0x3F);
        // The smallest value that needs each length, indexed by need. E0 80 80 comes to 0, below
        // 0x800, and becomes one U+FFFD for its three bytes.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        bool valid = cp >= kMin[need] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!valid) {
            out.Put(u'\uFFFD');
        } else if (cp > 0xFFFF) {
            // 0xD7C0 is 0xD800 less 0x10000 >> 10, which saves subtracting 0x10000 from cp first:
            // U+1F600 gives 0x7D and so D83D.
            out.Put(static_cast<char16_t>(0xD7C0 + (cp >> 10)));
            out.Put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.Put(static_cast<char16_t>(cp));
        }
        i += 1 + need;
    }
}

// Looks up each unit in reverse, where a code below 0x100 is one byte and a larger one is a lead
// and a trail. subs counts characters, so a surrogate pair adds one '?' and one to subs.
void EncodeTable(const ByteTable& t, const char16_t* s, int n, Sink<char>& out, int& subs) {
    for (int i = 0; i < n; ++i) {
        uint16_t code = t.reverse[s[i]];
        if (code == kNoCode || (s[i] >= 0xD800 && s[i] <= 0xDFFF)) {
            out.Put('?');
            ++subs;
            // A surrogate pair is one character.
            if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
                ++i;
        } else if (code < 0x100) {
            out.Put(static_cast<char>(code));
        } else {
            out.Put(static_cast<char>(code >> 8));
            out.Put(static_cast<char>(code & 0xFF));
        }
    }
}

void EncodeUtf8(const char16_t* s, int n, Sink<char>& out, int& subs) {
    for (int i = 0; i < n; ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
            ++subs;
        }
        if (cp < 0x80) {
            out.Put(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.Put(static_cast<char>(0xC0 | cp >> 6));
            out.Put(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.Put(static_cast<char>(0xE0 | cp >> 12));
            out.Put(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.Put(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.Put(static_cast<char>(0xF0 | cp >> 18));
            out.Put(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.Put(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.Put(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

bool IsUtf7Direct(char16_t c) {
    return c == 0x09 || c == 0x0A || c == 0x0D || c == 0x20 || (c >= 0x27 && c <= 0x29) ||
           (c >= 0x2C && c <= 0x3A) || c == 0x3F || (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A);
}
// Backslash, tilde and '+' are neither here nor in IsUtf7Direct: the first two go out as base64,
// and EncodeUtf7 writes '+' as "+-" because a bare one opens a base64 run.
bool IsUtf7Optional(char16_t c) {
    return (c >= 0x21 && c <= 0x26) || c == 0x2A || (c >= 0x3B && c <= 0x3E) || c == 0x40 || c == 0x5B ||
           (c >= 0x5D && c <= 0x60) || (c >= 0x7B && c <= 0x7D);
}
bool IsBase64Char(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' ||
           c == u'/';
}

void EncodeUtf7(const char16_t* s, int n, Sink<char>& out) {
    static constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < n;) {
        char16_t c = s[i];
        if (c == u'+') {
            out.Put('+');
            out.Put('-');
            ++i;
            continue;
        }
        if (IsUtf7Direct(c) || IsUtf7Optional(c)) {
            out.Put(static_cast<char>(c));
            ++i;
            continue;
        }
        out.Put('+');
        uint32_t bits = 0;
        int nbits = 0;
        // A run packs whole units, surrogates included, into a bit stream written six bits at a
        // time, with at most four bits waiting between units. U+3042 alone gives M and E, and its
        // last bits 0010 are padded to 001000, which is I, so the output is +MEI-.
        while (i < n && !(IsUtf7Direct(s[i]) || IsUtf7Optional(s[i]) || s[i] == u'+')) {
            bits = bits << 16 | s[i++];
            nbits += 16;
            while (nbits >= 6) {
                nbits -= 6;
                out.Put(kBase64[(bits >> nbits) & 0x3F]);
            }
        }
        if (nbits > 0) out.Put(kBase64[(bits << (6 - nbits)) & 0x3F]);
        // The terminator is needed when the next character could be read as base64, and at the end.
        if (i >= n || IsBase64Char(s[i]) || s[i] == u'-') out.Put('-');
    }
}

// --- EUC-JP and JIS through the Windows-31J table -------------------------------------------------

// JIS row/cell bytes (21-7E, first byte up to 97 for the extension rows) to Windows-31J.
uint16_t JisToSjis(int j1, int j2) {
    // Two JIS rows share one lead byte. 24 22 gives lead 12 + 70 = 82 and, the row being even,
    // trail 22 + 7E = A0 (all in hex). Adding B0 from first byte 5F on jumps over the single-byte
    // katakana range, and 20 in place of 1F steps over 7F, which is no trail.
    int s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
    int s2 = j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
    return static_cast<uint16_t>(s1 << 8 | s2);
}

// Inverse of JisToSjis for two-byte codes. A trail below 9F belongs to the odd row of the two: 81
// 40 starts from row 22 and gives 21 21, while 82 A0 gives 24 22.
void SjisToJis(uint16_t code, int* j1, int* j2) {
    int s1 = code >> 8, s2 = code & 0xFF;
    int row = (s1 - (s1 >= 0xE0 ? 0xB0 : 0x70)) * 2;
    if (s2 < 0x9F) {
        *j1 = row - 1;
        *j2 = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
    } else {
        *j1 = row;
        *j2 = s2 - 0x7E;
    }
}

char16_t SjisPairChar(uint16_t code) {
    const ByteTable& t = Table932();
    char16_t u = t.isLead[code >> 8] && t.isTrail[code & 0xFF] ? t.pairs[code] : 0;
    return u ? u : u'\u30FB';
}

// IBM-extension code (FA-FC) -> the NEC-selected code (ED-EE) of the same character.
uint16_t NecSelectedFor(char16_t u) {
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> map(65536, kNoCode);
        const ByteTable& t = Table932();
        for (int l = 0xED; l <= 0xEE; ++l)
            for (int tr = 0; tr < 256; ++tr)
                if (char16_t c = t.pairs[l << 8 | tr]; c && map[c] == kNoCode)
                    map[c] = static_cast<uint16_t>(l << 8 | tr);
        return map;
    }();
    return table[u];
}

// The Windows-31J code a character is written with in EUC-JP/JIS (IBM rows moved to NEC-selected).
uint16_t SjisCodeForJapanese(char16_t u) {
    uint16_t code = Table932().reverse[u];
    // IBM-extension leads do not fit: FA would turn into a JIS first byte of 93 or 94, beyond 7E,
    // while ED and EE turn into 79 to 7C, which both encodings admit. kNoCode needs its own test
    // because it too is above FA00.
    if (code != kNoCode && code >= 0xFA00) {
        uint16_t nec = NecSelectedFor(u);
        if (nec != kNoCode) return nec;
    }
    return code;
}

// These are JIS first bytes with 0x80 added: 21 to 28, 2D, 30 to 74 and 79 to 7C, the same rows
// IsJisFirstByte admits up to 7E.
bool IsEucLead(int b) {
    return (b >= 0xA1 && b <= 0xA8) || b == 0xAD || (b >= 0xB0 && b <= 0xF4) || (b >= 0xF9 && b <= 0xFC);
}
bool IsEucByte(int b) {
    return b >= 0xA1 && b <= 0xFE;
}

// Mirrors the reader's EUC-JP scan: every lead is one character, a bad second (or third) byte is
// consumed with its lead and each byte gives a unit.
void DecodeEucJp(const uint8_t* s, int n, Sink<char16_t>& out) {
    const ByteTable& t = Table932();
    for (int i = 0; i < n;) {
        uint8_t b = s[i];
        if (b < 0x80) {
            out.Put(b);
            ++i;
            continue;
        }
        int need = IsEucLead(b) || b == 0x8E ? 1 : b == 0x8F ? 2 : 0;
        if (need == 0) {
            out.Put(u'\u30FB');
            ++i;
            continue;
        }
        int k = 1;
        while (k <= need && i + k < n && IsEucByte(s[i + k]))
            ++k;
        if (k <= need && i + k >= n) { // cut by the end of the input
            out.Put(u'\u30FB');
            i = n;
        } else if (k <= need) {
            // Here k counts the lead and the good bytes after it: A4 41 gives U+30FB and A, and 8F
            // A2 41 gives two U+30FB and A.
            for (int j = 0; j < k; ++j)
                out.Put(u'\u30FB');
            uint8_t bad = s[i + k];
            out.Put(bad < 0x80 ? static_cast<char16_t>(bad) : u'\u30FB');
            i += k + 1;
        } else if (b == 0x8E) {
            out.Put(s[i + 1] <= 0xDF ? t.single[s[i + 1]] : u'\u30FB');
            i += 2;
        } else if (b == 0x8F) {
            out.Put(u'\u30FB'); // JIS X 0212 has no Windows-31J code
            i += 3;
        } else {
            out.Put(SjisPairChar(JisToSjis(b - 0x80, s[i + 1] - 0x80)));
            i += 2;
        }
    }
}

void EncodeEucJp(const char16_t* s, int n, Sink<char>& out, int& subs) {
    for (int i = 0; i < n; ++i) {
        char16_t u = s[i];
        uint16_t code = (u >= 0xD800 && u <= 0xDFFF) ? kNoCode : SjisCodeForJapanese(u);
        if (code < 0x80) {
            out.Put(static_cast<char>(code));
            continue;
        }
        if (code >= 0xA1 && code <= 0xDF) {
            out.Put('\x8E');
            out.Put(static_cast<char>(code));
            continue;
        }
        // Codes 80, A0 and FD to FF are single bytes with no EUC-JP form; they leave j1 at 0 and
        // so end as '?', as do pairs whose JIS first byte would be above 7E.
        int j1 = 0, j2 = 0;
        if (code != kNoCode && code >= 0x100) SjisToJis(code, &j1, &j2);
        if (j1 >= 0x21 && j1 <= 0x7E && j2 >= 0x21 && j2 <= 0x7E) {
            out.Put(static_cast<char>(j1 | 0x80));
            out.Put(static_cast<char>(j2 | 0x80));
            continue;
        }
        out.Put('?');
        ++subs;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) ++i;
    }
}

// JIS shift states kept in the low byte of the mode word.
enum JisMode : uint32_t { kJisAscii = 0, kJisRoman = 1, kJisKana = 2, kJisKanji = 3 };

bool IsJisFirstByte(int b) {
    return (b >= 0x21 && b <= 0x28) || b == 0x2D || (b >= 0x30 && b <= 0x74) || (b >= 0x79 && b <= 0x7C) ||
           (b >= 0x7F && b <= 0x97);
}

void DecodeJis(uint32_t* mode, const uint8_t* s, int n, Sink<char16_t>& out) {
    const ByteTable& t = Table932();
    uint32_t m = *mode & 0xFF;
    for (int i = 0; i < n;) {
        uint8_t b = s[i];
        if (b == 0x1B) {
            // Past the end this gives -1, which matches nothing, so an escape cut short by the end
            // of the input yields U+FFFD for the ESC byte and the rest is read in the current
            // state. The state is carried to the next call, but not part of an escape.
            auto at = [&](int k) { return i + k < n ? s[i + k] : -1; };
            if (at(1) == '$' && (at(2) == '@' || at(2) == 'B')) {
                m = kJisKanji;
                i += 3;
            } else if (at(1) == '(' && at(2) == 'B') {
                m = kJisAscii;
                i += 3;
            } else if (at(1) == '(' && (at(2) == 'J' || at(2) == 'H')) {
                m = kJisRoman;
                i += 3;
            } else if (at(1) == '(' && at(2) == 'I') {
                m = kJisKana;
                i += 3;
            } else if (at(1) == '&' && at(2) == '@') {
                i += 3; // announces the JIS X 0208 revision before ESC $ B
            } else {
                out.Put(u'\uFFFD');
                ++i;
            }
            continue;
        }
        if (b >= 0x80) {
            out.Put(u'\uFFFD');
            ++i;
        } else if (m == kJisKanji) {
            if (IsJisFirstByte(b) && i + 1 < n && s[i + 1] >= 0x21 && s[i + 1] <= 0x7E) {
                out.Put(SjisPairChar(JisToSjis(b, s[i + 1])));
                i += 2;
            } else {
                // A broken two-byte stretch falls back to single bytes, as the reader's scan does.
                out.Put(u'\uFFFD');
                m = kJisAscii;
                ++i;
            }
        } else if (m == kJisKana) {
            if (b >= 0x21 && b <= 0x5F) {
                // Katakana bytes 21 to 5F are the single bytes A1 to DF with the top bit removed:
                // 31 looks up B1.
                out.Put(t.single[b + 0x80]);
            } else {
                out.Put(u'\uFFFD');
                m = kJisAscii;
            }
            ++i;
        } else {
            out.Put(b);
            ++i;
        }
    }
    *mode = (*mode & ~0xFFu) | m;
}

void EncodeJis(uint32_t* mode, const char16_t* s, int n, Sink<char>& out, int& subs) {
    uint32_t m = *mode & 0xFF;
    auto shift = [&](uint32_t to) {
        // An escape goes out only on a change of state, and the state outlives the call: U+3042
        // from ASCII gives 1B 24 42 24 22 with no return to ASCII, which FinishINetMultiByte
        // supplies after the last piece.
        if (m == to) return;
        const char* esc = to == kJisKanji ? "\x1B$B" : to == kJisKana ? "\x1B(I" : "\x1B(B";
        for (const char* p = esc; *p; ++p)
            out.Put(*p);
        m = to;
    };
    for (int i = 0; i < n; ++i) {
        char16_t u = s[i];
        uint16_t code = (u >= 0xD800 && u <= 0xDFFF) ? kNoCode : SjisCodeForJapanese(u);
        if (code < 0x80) {
            // Roman is left as it is, since these codes are written as the same bytes in both
            // states.
            if (m != kJisAscii && m != kJisRoman) shift(kJisAscii);
            out.Put(static_cast<char>(code));
            continue;
        }
        if (code >= 0xA1 && code <= 0xDF) {
            shift(kJisKana);
            out.Put(static_cast<char>(code - 0x80));
            continue;
        }
        int j1 = 0, j2 = 0;
        if (code != kNoCode && code >= 0x100) SjisToJis(code, &j1, &j2);
        if (IsJisFirstByte(j1) && j2 >= 0x21 && j2 <= 0x7E) {
            shift(kJisKanji);
            out.Put(static_cast<char>(j1));
            out.Put(static_cast<char>(j2));
            continue;
        }
        // The '?' must go out in a single-byte state, or a reader would take it for half of a
        // kanji pair or for katakana.
        if (m != kJisAscii && m != kJisRoman) shift(kJisAscii);
        out.Put('?');
        ++subs;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) ++i;
    }
    *mode = (*mode & ~0xFFu) | m;
}

// Empty input also returns 0 but leaves the last error alone, so the result by itself does not
// tell it from a buffer that was too small.
template <typename T> int Finish(const Sink<T>& sink) {
    if (sink.overflow) {
        SetLastError(kErrorInsufficientBuffer);
        return 0;
    }
    return sink.n;
}

} // namespace

int MultiByteToWideChar(uint32_t codePage, const char* src, int srcLen, char16_t* dst, int dstCap) {
    if (srcLen < 0 || (srcLen > 0 && !src)) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    // A capacity of zero or less means measuring even when dst is given; the result is then the
    // number of units needed.
    Sink<char16_t> out{dstCap > 0 ? dst : nullptr, dstCap};
    auto s = reinterpret_cast<const uint8_t*>(src);
    switch (codePage) {
    case kCodePageShiftJis:
        DecodeTable(Table932(), s, srcLen, out);
        break;
    case kCodePageUhc:
        DecodeTable(Table949(), s, srcLen, out);
        break;
    case kCodePageWindows1252:
        DecodeTable(Table1252(), s, srcLen, out);
        break;
    case kCodePageUtf8:
        DecodeUtf8(s, srcLen, out);
        break;
    default:
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    return Finish(out);
}

int WideCharToMultiByte(uint32_t codePage, const char16_t* src, int srcLen, char* dst, int dstCap,
                        int* substituted) {
    if (srcLen < 0 || (srcLen > 0 && !src)) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    Sink<char> out{dstCap > 0 ? dst : nullptr, dstCap};
    int subs = 0;
    switch (codePage) {
    case kCodePageShiftJis:
        EncodeTable(Table932(), src, srcLen, out, subs);
        break;
    case kCodePageUhc:
        EncodeTable(Table949(), src, srcLen, out, subs);
        break;
    case kCodePageWindows1252:
        EncodeTable(Table1252(), src, srcLen, out, subs);
        break;
    case kCodePageUtf8:
        EncodeUtf8(src, srcLen, out, subs);
        break;
    case kCodePageUtf7:
        EncodeUtf7(src, srcLen, out);
        break;
    default:
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    // This is a count, not a yes or no, and it is set even when the buffer proves too small. It
    // still covers the whole input then, because the encoders run on after an overflow.
    if (substituted) *substituted = subs;
    return Finish(out);
}

int ConvertINetMultiByteToUnicode(uint32_t* mode, uint32_t codePage, const char* src, int* srcLen,
                                  char16_t* dst, int* dstLen) {
    if (!mode || !srcLen || !dstLen || *srcLen < 0) return -1;
    // Unlike in MultiByteToWideChar, only a null dst measures: with dst given and a length of
    // zero, the first unit overflows and the result is -2.
    Sink<char16_t> out{dst, dst ? *dstLen : 0};
    auto s = reinterpret_cast<const uint8_t*>(src);
    if (codePage == kCodePageEucJp) {
        DecodeEucJp(s, *srcLen, out);
    } else if (codePage == kCodePageJis) {
        // Measuring must not move the shift state.
        uint32_t m = *mode;
        DecodeJis(dst ? mode : &m, s, *srcLen, out);
    } else {
        return -1;
    }
    if (out.overflow) return -2;
    *dstLen = out.n;
    return 0;
}

int ConvertINetUnicodeToMultiByte(uint32_t* mode, uint32_t codePage, const char16_t* src, int* srcLen,
                                  char* dst, int* dstLen, int* substituted) {
    if (!mode || !srcLen || !dstLen || *srcLen < 0) return -1;
    Sink<char> out{dst, dst ? *dstLen : 0};
    int subs = 0;
    if (codePage == kCodePageEucJp) {
        EncodeEucJp(src, *srcLen, out, subs);
    } else if (codePage == kCodePageJis) {
        uint32_t m = *mode;
        EncodeJis(dst ? mode : &m, src, *srcLen, out, subs);
    } else {
        return -1;
    }
    if (out.overflow) return -2;
    if (substituted) *substituted = subs;
    *dstLen = out.n;
    return 0;
}

// Ends a JIS stream: returns the escape back to ASCII when the text stopped in katakana or kanji,
// and an empty string otherwise. The whole mode word is cleared so that it can start the next
// text.
std::string FinishINetMultiByte(uint32_t* mode, uint32_t codePage) {
    std::string tail;
    if (codePage == kCodePageJis && mode && (*mode & 0xFF) != kJisAscii && (*mode & 0xFF) != kJisRoman)
        tail = "\x1B(B";
    if (mode) *mode = 0;
    return tail;
}

} // namespace platform
