// Every encoding the reader takes, read from a file as a document is: for each row the encoding the read
// settled on, the count of units and store lines, the count of substitute marks, and a digest of every
// store line (its length and units), so a slip in the detection, a decoder, the code-page tables or the
// cutting into lines moves the row it touches. A second table pins the detection scores of the same
// samples under each variant of the detection.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../support/text_digest.h"
#include "platform/base/strings.h"
#include "support/text_fixtures.h"
#include "text/document_file.h"
#include "text/encoding_detect.h"

namespace text {
namespace {

using rekta::testing::DigestText;
using rekta::testing::PrintPinnedValues;
using rekta::testing::TextDigest;

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// The pattern again and again, one more ASCII byte before each copy, so that its characters meet the
// decoders' blocks, the chunk ends and the line cuts at every offset.
std::string Phased(const std::string& pattern, int copies) {
    std::string out;
    for (int i = 0; i < copies; ++i)
        out += std::string(static_cast<size_t>(i % 7), 'a') + pattern;
    return out;
}

std::string Utf16(std::u16string_view text, bool littleEndian, bool mark) {
    std::string out;
    auto put = [&](char16_t u) {
        const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        out += littleEndian ? std::string{lo, hi} : std::string{hi, lo};
    };
    if (mark) put(0xFEFF);
    for (char16_t u : text)
        put(u);
    return out;
}

std::string Utf32(std::u32string_view text, bool littleEndian, bool mark) {
    std::string out;
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(v >> (littleEndian ? 8 * i : 8 * (3 - i)));
    };
    if (mark) put(0xFEFF);
    for (char32_t v : text)
        put(static_cast<uint32_t>(v));
    return out;
}

// Leads of every Shift_JIS row kind (JIS rows, NEC row 13, the user-defined area, NEC-selected and IBM
// extensions) with trails at both ends of both trail ranges and inside them.
std::string ShiftJisRanges() {
    std::string s = "a\r\n" + Bytes({0xA1, 0xB1, 0xDF, 0x20});
    for (int lead :
         {0x81, 0x82, 0x87, 0x88, 0x89, 0x9F, 0xE0, 0xEA, 0xEB, 0xED, 0xEE, 0xEF, 0xF0, 0xF9, 0xFA, 0xFC})
        for (int trail : {0x40, 0x41, 0x7E, 0x80, 0x9E, 0x9F, 0xA0, 0xFC})
            s += Bytes({lead, trail});
    return s + "\r\n";
}

// Bytes no pair starts with, and leads before bytes that end no pair (3F, 7F, FD, a line end, the end).
std::string ShiftJisBroken() {
    return Bytes({0x80, 'x',  0xA0, 'x',  0xFD, 0xFE, 0xFF, 0x81, 0x3F, 0x88, 0x7F, 0x9F,
                  0xFD, 0xE0, 0x0D, 0x0A, 0xFC, 0x20, 0x82, 0xA0, 0x00, 'z',  0x81});
}

// Every lead byte with every byte from 40 to FC after it, in order.
std::string ShiftJisAllPairs() {
    std::string s;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead == 0xA0) lead = 0xE0;
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            s += Bytes({lead, trail});
        s += "\r\n";
    }
    return s;
}

std::string EucJp() {
    return "euc " + Bytes({0xA4, 0xA2, 0xA4, 0xF3, 0xA5, 0xA1, 0xA5, 0xF6, 0xB4, 0xC1, 0xBB, 0xFA,
                           0xA1, 0xA1, 0xA1, 0xC1, 0xA2, 0xCC, 0xAD, 0xA1, 0xAD, 0xFE, 0xF4, 0xA6,
                           0xF9, 0xA1, 0xFC, 0xFE, 0x8E, 0xA1, 0x8E, 0xB1, 0x8E, 0xDF, 0x8F, 0xA1,
                           0xA1, 0x8F, 0xB0, 0xA1, 0x8F, 0xFE, 0xFE, 0xA4, 0xA4, 0x0D, 0x0A});
}

std::string EucJpBroken() {
    return Bytes({0x80, 'x',  0xFF, 0xA4, 0x41, 0x8E, 0xE0, 0x8E, 0x41, 0x8F, 0xA1, 0x41,
                  0x8F, 0x41, 0xA4, 0x0D, 0x0A, 0xA9, 0xA1, 0xF5, 0xA1, 0xA4, 0xA2, 0xA4});
}

std::string Jis() {
    return "jis \x1b$B4A;z$\"\x1b(Babc\x1b$@$$%\"\x1b(J~\\\x1b(I1_!\x1b(Hx\x1b&@\x1b$B-!-~\x7f!\x97~"
           "\x1b(B\r\n";
}

std::string JisBroken() {
    return "\x1b$B4\x1b(Ba\x1b$Z!\x1bx\x1b(I\x60\x1b(B\x80\xff!\x1b$B!\x0d\x1b(B\r\n\x1b$B$\"";
}

const char kUtf8[] = "utf8 \xc2\xa9\xc3\xa9\xdf\xbf\xe0\xa0\x80\xe3\x81\x82\xe6\xbc\xa2\xed\x9f\xbf"
                     "\xef\xbc\x81\xef\xbc\xa1\xef\xbc\xbb\xef\xbc\x83\xef\xbc\xbd\xef\xbd\x9e\xef\xbd\xb1"
                     "\xef\xbe\x9f\xef\xbf\xa5\xef\xbf\xbd\xf0\x9f\x98\x80\xf0\xa0\x80\x8b\xf4\x8f\xbf\xbf"
                     "\r\n";

std::string Utf8Broken() {
    return Bytes({0xC0, 0x80, 'a',  0xC1, 0xBF, 'b',  0xE0, 0x80, 0x80, 'c',  0xED, 0xA0, 0x80,
                  'd',  0xF4, 0x90, 0x80, 0x80, 'e',  0xF8, 0x88, 0x80, 'f',  0xE3, 0x81, 0x41,
                  'g',  0xF0, 0x9F, 0x98, 0x0D, 0x0A, 0x80, 0xBF, 0xFE, 0xFF, 0xE3, 0x81});
}

const std::u16string kWide = u"wide あ漢字ー㈱①～￥ｱ\U0001F600\U00020B9F\r\n";
const std::u32string kWide32 = U"wide あ漢字ー①～\U0001F600\U0010FFFF\r\n";

struct Pinned {
    int encoding, units, lines, marks;
    uint64_t digest;
};

struct Row {
    const char* name;
    std::string bytes;
    int16_t forced; // the encoding choice of the read, 0 automatic
    Pinned want;
};

// Substitutes the decoders and tables write for what they cannot read.
bool IsMark(char16_t u) {
    return u == 0xFFFD || u == 0x30FB || (u >= 0xF8F0 && u <= 0xF8F3);
}

std::string Shown(std::u16string_view line) {
    std::u16string s;
    for (char16_t u : line) {
        if (u < 0x20) {
            static const char16_t kHex[] = u"0123456789abcdef";
            s += u"\\x";
            s += kHex[u >> 4];
            s += kHex[u & 15];
        } else {
            s += u;
        }
    }
    return platform::Utf16ToUtf8(s);
}

struct Figures {
    Pinned got{};
    std::string shown;
};

Figures ReadRow(const testing::TempFolder& dir, const Row& row) {
    auto doc = std::make_unique<DocumentFile>();
    auto store = std::make_unique<TextStore>();
    ProgressHolder progress;
    ConstructDocumentFile(*doc);
    doc->reader.store = store.get();
    doc->progress = &progress;
    doc->reader.charSelect = row.forced;
    int32_t lastError = 0;
    const std::string path = testing::WriteBytes(dir, "row.txt", row.bytes);
    Figures f;
    const int32_t result = LoadDocumentText(*doc, testing::U16(path), &lastError, 64, nullptr);
    TextDigest d;
    d.Add(static_cast<uint64_t>(result));
    f.got.encoding = doc->reader.encoding;
    for (const TextBlock* b = store->firstBlock; b; b = b->next) {
        for (int i = 0; i < b->lineCount; ++i) {
            const std::u16string_view line = LineText(*b, i);
            d.Add(line);
            f.got.units += static_cast<int>(line.size());
            ++f.got.lines;
            for (char16_t u : line)
                f.got.marks += IsMark(u);
            if (f.shown.size() < 3000)
                f.shown += "  [" + std::to_string(line.size()) + "] " +
                           Shown(line.substr(0, std::min<size_t>(line.size(), 200))) + "\n";
        }
    }
    f.got.digest = d.value();
    FreeTextBlocks(*store);
    return f;
}

std::vector<Row> Rows() {
    const std::string sjisRanges = ShiftJisRanges();
    const std::string eucjp = EucJp();
    const std::string jis = Jis();
    const std::string utf8 = kUtf8;
    return {
        {"shift_jis lead and trail ranges", sjisRanges, 0, {5, 137, 1, 38, 0xfca4110dfdf64e6bull}},
        {"shift_jis ranges at every offset",
         Phased(sjisRanges, 61),
         0,
         {5, 8535, 9, 2318, 0xb06b463174e93e3aull}},
        {"shift_jis broken pairs and stray bytes",
         Phased(ShiftJisBroken(), 40),
         1,
         {5, 956, 1, 401, 0xe283b51040025c45ull}},
        {"shift_jis broken, detected", ShiftJisBroken(), 0, {3, 11, 1, 0, 0x9a4fbb26ee569eb6ull}},
        {"shift_jis every pair in order", ShiftJisAllPairs(), 1, {5, 11520, 12, 1737, 0x32212c09aa0195e3ull}},
        {"shift_jis every pair after one byte",
         "a" + ShiftJisAllPairs(),
         1,
         {5, 11521, 12, 1737, 0x3ff40b7976048bdbull}},
        {"euc-jp two- and three-byte", eucjp, 0, {8, 27, 1, 4, 0x96cba7f6a3a3edc6ull}},
        {"euc-jp at every offset", Phased(eucjp, 150), 2, {8, 4494, 5, 600, 0x32a4f313d2f4c1f0ull}},
        {"euc-jp broken sequences", EucJpBroken(), 2, {8, 20, 1, 10, 0x003d40fa1fe51118ull}},
        {"iso-2022-jp escapes", jis, 0, {9, 25, 1, 3, 0x9fb459ed2b4aa5d9ull}},
        {"iso-2022-jp at every offset", Phased(jis, 200), 3, {9, 5594, 11, 600, 0x6df6f281cc297ef6ull}},
        {"iso-2022-jp starting with the 1990 announcement",
         "\x1b&@\x1b$B4A;z\x1b(B\r\n",
         0,
         {9, 4, 1, 0, 0x6f0986e27a6ea5abull}},
        {"iso-2022-jp broken escapes", JisBroken(), 3, {9, 17, 1, 7, 0xb5db3604dcd33eb7ull}},
        {"utf-8 without a mark", utf8, 0, {7, 30, 1, 1, 0x03dfeff06a81d153ull}},
        {"utf-8 with a mark", "\xef\xbb\xbf" + utf8, 0, {6, 30, 1, 1, 0x03dfeff06a81d153ull}},
        {"utf-8 at every offset", Phased(utf8, 120), 0, {7, 3957, 4, 120, 0x059ec076e8c681acull}},
        {"utf-8 four bytes across the line cut",
         std::string(1023, 'a') + "\xf0\x9f\x98\x80" + std::string(1100, 'b'),
         0,
         {7, 2125, 3, 0, 0x163a6cddaa9e77e7ull}},
        {"utf-8 broken sequences", Phased(Utf8Broken(), 30), 4, {7, 1014, 2, 91, 0x98e27d07a72ea976ull}},
        {"utf-16le with a mark", Utf16(kWide, true, true), 0, {1, 20, 1, 0, 0x6a8a257c08d48365ull}},
        {"utf-16be with a mark", Utf16(kWide, false, true), 0, {2, 20, 1, 0, 0x6a8a257c08d48365ull}},
        {"utf-16le without a mark", Utf16(kWide, true, false), 0, {3, 20, 1, 0, 0x6a8a257c08d48365ull}},
        {"utf-16be without a mark", Utf16(kWide, false, false), 0, {4, 20, 1, 0, 0x6a8a257c08d48365ull}},
        {"utf-16le without a mark, forced",
         Utf16(kWide, true, false),
         5,
         {3, 20, 1, 0, 0x6a8a257c08d48365ull}},
        {"utf-16be without a mark, forced",
         Utf16(kWide, false, false),
         6,
         {4, 20, 1, 0, 0x6a8a257c08d48365ull}},
        {"utf-16le odd length", Utf16(kWide, true, true) + "x", 0, {1, 20, 1, 0, 0x6a8a257c08d48365ull}},
        {"utf-32le with a mark", Utf32(kWide32, true, true), 0, {16, 17, 1, 0, 0x5b2e8f9904211e63ull}},
        {"utf-32be with a mark", Utf32(kWide32, false, true), 0, {17, 17, 1, 0, 0x5b2e8f9904211e63ull}},
        {"utf-32le without a mark", Utf32(kWide32, true, false), 0, {18, 17, 1, 0, 0x5b2e8f9904211e63ull}},
        {"utf-32be without a mark", Utf32(kWide32, false, false), 0, {19, 17, 1, 0, 0x5b2e8f9904211e63ull}},
        {"utf-32be without a mark, forced",
         Utf32(kWide32, false, false),
         12,
         {19, 17, 1, 0, 0x5b2e8f9904211e63ull}},
        {"utf-32le out of range",
         Utf32(U"a\U0010FFFF", true, true) + Bytes({0, 0, 0x11, 0, 'b', 0, 0, 0}),
         11,
         {16, 5, 1, 1, 0x8d315943fb5876d3ull}},
        {"utf-7 with a mark",
         "+/v8-Hi +ZeVnLIqe- 1 +- 1 +2D3eAA-\r\n",
         0,
         {11, 17, 1, 0, 0x6ca0f6028d0f5969ull}},
        {"utf-7 without a mark", "Hi +ZeVnLIqe-, +MEIwRDBG-.\r\n", 0, {12, 14, 1, 0, 0x0218bdbe61c39538ull}},
        {"cesu-8",
         "c \xed\xa0\xbd\xed\xb8\x80\xe3\x81\x82\xc3\xa9\xf0\x9f\x98\x80z\xe3\x41\x80\r\n",
         10,
         {15, 16, 1, 0, 0x4b4366aa6ec706b3ull}},
        {"cesu-8 lead edges",
         "\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xc1\xbf\xf8\xdf\r\n",
         10,
         {15, 10, 1, 0, 0x7bf698eeebf842e1ull}},
        {"cesu-8 with a mark",
         "\xef\xbb\xbf\xed\xa0\xbd\xed\xb8\x80 a\r\n",
         10,
         {14, 6, 1, 0, 0x27977d44f8b627baull}},
        {"uhc",
         "\xb0\xa1\xb3\xaa\xc8\xfe\x81\x41\xa1\xa1\xfe\xfe\x80\xff\xb0\x20x\r\n",
         9,
         {13, 13, 1, 0, 0x16d74a191bb6b316ull}},
        {"windows-1252", "caf\xe9 \x80\x81\x8d\x9f\xa0\xff\r\n", 8, {10, 13, 1, 0, 0x0b3dca8234e0c75aull}},
        // Characters standing across the end of the first 4096-byte chunk.
        {"shift_jis pair across the chunk end",
         std::string(4095, 'a') + "\x8a\xbf" + "b",
         0,
         {5, 4097, 5, 0, 0x67ed511f6ee61c4cull}},
        {"utf-8 three bytes across the chunk end, 2+1",
         std::string(4094, 'a') + "\xe3\x81\x82" + "b",
         0,
         {7, 4096, 4, 0, 0x5346a45c4390952dull}},
        {"utf-8 three bytes across the chunk end, 1+2",
         std::string(4095, 'a') + "\xef\xbc\xbb" + "b",
         0,
         {7, 4097, 5, 0, 0x257036e115702e55ull}},
        {"utf-8 four bytes across the chunk end",
         std::string(4093, 'a') + "\xf0\x9f\x98\x80" + "b",
         0,
         {7, 4096, 4, 0, 0xd8138291803f2695ull}},
        {"utf-8 with a mark, three bytes across",
         "\xef\xbb\xbf" + std::string(4092, 'a') +
             "\xe3\x81\x82"
             "b",
         0,
         {6, 4094, 4, 0, 0xec4f4fb67ee07d52ull}},
        {"euc-jp three bytes across the chunk end",
         std::string(4094, 'a') + "\x8f\xb0\xa1\xa4\xa2" + "b",
         2,
         {8, 4097, 5, 1, 0xd59919b750bb600full}},
        {"iso-2022-jp escape across the chunk end",
         std::string(4094, 'a') + "\x1b$B$\"\x1b(Bb",
         0,
         {9, 4096, 4, 0, 0x5346a45c4390952dull}},
        {"utf-16le pair across the chunk end",
         Utf16(std::u16string(2046, u'a') + u"\U0001F600b", true, true),
         0,
         {1, 2049, 3, 0, 0xcce8cd623fad4079ull}},
        {"utf-32le pair across the line cut",
         Utf32(std::u32string(1023, U'a') + U"\U0001F600b", true, true),
         0,
         {16, 1026, 2, 0, 0xf1ada6f6b0bb5288ull}},
        {"cesu-8 pair across the chunk end",
         std::string(4093, 'a') + "\xed\xa0\xbd\xed\xb8\x80",
         10,
         {15, 4095, 4, 0, 0xf41a6d37ea284691ull}},
    };
}

// The pinned values were taken from the reader as it stands, with the decoded lines checked by eye
// against the bytes; an intended change updates them: REKTA_PRINT_PINNED=1 prints each row's new values.
TEST(DecodingPinned, EachEncodingReadWhole) {
    testing::TempFolder dir;
    for (const Row& row : Rows()) {
        const Figures f = ReadRow(dir, row);
        if (PrintPinnedValues())
            std::printf("PINNED %s {%d, %d, %d, %d, %s}\n%s", row.name, f.got.encoding, f.got.units,
                        f.got.lines, f.got.marks, DigestText(f.got.digest).c_str(), f.shown.c_str());
        EXPECT_EQ(f.got.encoding, row.want.encoding) << row.name;
        EXPECT_EQ(f.got.units, row.want.units) << row.name;
        EXPECT_EQ(f.got.lines, row.want.lines) << row.name;
        EXPECT_EQ(f.got.marks, row.want.marks) << row.name;
        EXPECT_EQ(f.got.digest, row.want.digest)
            << row.name << ": the lines now (new digest " << DigestText(f.got.digest) << "):\n"
            << f.shown;
    }
}

// The detection of each sample alone, by each variant: the codes chosen and every score, to the fourth
// place.
TEST(DecodingPinned, DetectionScoresOfEachSample) {
    struct Want {
        const char* codes; // document, title, search
        uint64_t digest;
    };
    const std::vector<Row> rows = Rows();
    const Want wants[] = {
        {"5 5 5", 0x62365e07f7079419ull},    // shift_jis lead and trail ranges
        {"5 5 5", 0xb8214d44c6f961efull},    // shift_jis ranges at every offset
        {"3 3 3", 0x5cf97a96e00e384bull},    // shift_jis broken pairs and stray bytes
        {"3 3 3", 0x78804398d1c29c91ull},    // shift_jis broken, detected
        {"10 10 10", 0xf1bfa33df3b3d669ull}, // shift_jis every pair in order
        {"10 10 10", 0x9e0ca14ac678073full}, // shift_jis every pair after one byte
        {"8 8 8", 0x6322882a1669eed6ull},    // euc-jp two- and three-byte
        {"8 8 8", 0x84d8e9b96c76bb24ull},    // euc-jp at every offset
        {"10 10 10", 0xda363a4f73b46d88ull}, // euc-jp broken sequences
        {"9 9 9", 0x3173e26ec6344479ull},    // iso-2022-jp escapes
        {"9 9 9", 0x57a7cbf530b1eb4eull},    // iso-2022-jp at every offset
        {"9 9 9", 0xf3222a466d89c10eull},    // iso-2022-jp starting with the 1990 announcement
        {"10 10 10", 0x54ea010e9c339099ull}, // iso-2022-jp broken escapes
        {"7 7 7", 0x95276c571c0749f9ull},    // utf-8 without a mark
        {"6 6 6", 0xf9d41f12b917464eull},    // utf-8 with a mark
        {"7 7 7", 0xdf3a1d1ec84ce877ull},    // utf-8 at every offset
        {"7 7 7", 0x2bd05f63e0a67bb7ull},    // utf-8 four bytes across the line cut
        {"10 10 10", 0xf1264943784f1dc5ull}, // utf-8 broken sequences
        {"1 1 1", 0x241221fcd4d4beb5ull},    // utf-16le with a mark
        {"2 2 2", 0x0df8c1ae3ee18ca2ull},    // utf-16be with a mark
        {"3 3 3", 0xe7c47fd033e446caull},    // utf-16le without a mark
        {"4 4 4", 0x3cdd5cef731b517cull},    // utf-16be without a mark
        {"3 3 3", 0xe7c47fd033e446caull},    // utf-16le without a mark, forced
        {"4 4 4", 0x3cdd5cef731b517cull},    // utf-16be without a mark, forced
        {"1 1 1", 0x241221fcd4d4beb5ull},    // utf-16le odd length
        {"16 16 16", 0xb705a34c98934935ull}, // utf-32le with a mark
        {"17 17 17", 0x6814dbc8bb2881baull}, // utf-32be with a mark
        {"18 18 18", 0x238c1a1e7752ad9dull}, // utf-32le without a mark
        {"19 19 19", 0x30b9fbbfee68e0c6ull}, // utf-32be without a mark
        {"19 19 19", 0x30b9fbbfee68e0c6ull}, // utf-32be without a mark, forced
        {"16 16 16", 0xb705a34c98934935ull}, // utf-32le out of range
        {"11 11 11", 0x2d2f0e3f278db64cull}, // utf-7 with a mark
        {"12 12 12", 0x1213b14e1e779b25ull}, // utf-7 without a mark
        {"10 10 10", 0xe76cee2d3b51faf5ull}, // cesu-8
        {"10 10 10", 0x961480a78b015d57ull}, // cesu-8 lead edges
        {"6 6 6", 0xf9d41f12b917464eull},    // cesu-8 with a mark
        {"10 10 10", 0x5a3913238056fdbaull}, // uhc
        {"10 10 10", 0x63b2b4f1a1f5d2d4ull}, // windows-1252
        {"5 5 5", 0xe109e71630a3e429ull},    // shift_jis pair across the chunk end
        {"7 7 7", 0xa49621674aa53347ull},    // utf-8 three bytes across the chunk end, 2+1
        {"7 7 7", 0x18709f02883c581full},    // utf-8 three bytes across the chunk end, 1+2
        {"7 7 7", 0x6a02896810da2cafull},    // utf-8 four bytes across the chunk end
        {"6 6 6", 0xf9d41f12b917464eull},    // utf-8 with a mark, three bytes across
        {"5 5 5", 0xd3b9058a42b50603ull},    // euc-jp three bytes across the chunk end
        {"9 9 9", 0xb13b6d6090e96879ull},    // iso-2022-jp escape across the chunk end
        {"1 1 1", 0x241221fcd4d4beb5ull},    // utf-16le pair across the chunk end
        {"16 16 16", 0xb705a34c98934935ull}, // utf-32le pair across the line cut
        {"7 7 7", 0xc065aa133fab2035ull},    // cesu-8 pair across the chunk end
    };
    if (!PrintPinnedValues()) {
        ASSERT_EQ(std::size(wants), rows.size());
    }
    for (size_t k = 0; k < rows.size(); ++k) {
        const Row& row = rows[k];
        std::string codes, shown;
        TextDigest d;
        for (DetectionVariant v :
             {DetectionVariant::Document, DetectionVariant::Title, DetectionVariant::Grep}) {
            DetectionScores sc;
            const auto* s = reinterpret_cast<const uint8_t*>(row.bytes.data());
            const EncodingCode code = DetectTextEncoding(s, row.bytes.size(), row.bytes.size(), {}, 0, sc, v);
            codes += (codes.empty() ? "" : " ") + std::to_string(code);
            char buf[400];
            std::snprintf(
                buf, sizeof buf,
                "utf7 %.4f/%.4f jis %.4f/%.4f utf8 %.4f sjis %.4f euc %.4f/%.4f uhc %.4f/%.4f nul %.4f "
                "utf32 %.4f/%.4f probe %d pair %d\n",
                sc.utf7Validity, sc.utf7ShiftRate, sc.jisValidity, sc.jisEscapeRate, sc.utf8Validity,
                sc.sjisValidity, sc.eucjpValidity, sc.eucjpKanaRate, sc.uhcValidity, sc.uhcHangulRate,
                sc.nulRate, sc.utf32LeValidity, sc.utf32BeValidity, sc.utf16Probe, sc.nulPair);
            shown += std::string("  ") + buf;
        }
        d.AddBytes(codes.data(), codes.size());
        d.AddBytes(shown.data(), shown.size());
        if (PrintPinnedValues())
            std::printf("PINNED {\"%s\", %s}, // %s\n%s", codes.c_str(), DigestText(d.value()).c_str(),
                        row.name, shown.c_str());
        if (k >= std::size(wants)) continue;
        EXPECT_EQ(codes, wants[k].codes) << row.name;
        EXPECT_EQ(d.value(), wants[k].digest)
            << row.name << ": the scores now (new digest " << DigestText(d.value()) << "):\n"
            << shown;
    }
}

} // namespace
} // namespace text
