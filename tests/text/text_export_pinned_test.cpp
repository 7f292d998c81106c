// Every export option pinned whole: each encoding with and without its mark and with each line-end
// choice, over one text that holds what the encodings differ on (characters some cannot hold, a
// surrogate pair, a lone surrogate, all three line breaks, a record longer than a piece with a pair at
// the cut, a last record without a break); per row the file's size, the substitutions counted, the
// records written, its first bytes and a digest of the whole file. Then the records a selection keeps and
// the bytes of names.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "../support/text_digest.h"
#include "platform/ui/message_box.h"
#include "support/text_fixtures.h"
#include "text/text_export.h"

namespace text {
namespace {

using rekta::testing::DigestText;
using rekta::testing::PrintPinnedValues;
using rekta::testing::TextDigest;

std::u16string SampleText() {
    std::u16string t = u"Aa~\\ かなカナ漢字①㈱髙﨑～－∥￢ café €Œ 가나 ｱｲ\U0001F600\U00020B9F\r\n";
    t += u"二行目\r三行目\n";
    // A lone high and a lone low surrogate.
    t += char16_t{0xD800};
    t += u'x';
    t += char16_t{0xDC00};
    t += u"y\r\n";
    t += std::u16string(2047, u'a') + u"\U0001F600" + std::u16string(10, u'b') + u"\r\n";
    t += u"+-+ 最後";
    return t;
}

std::string Hex(std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

struct Figures {
    int bytes = 0, substituted = 0, records = 0;
    uint64_t digest = 0;
    std::string head;
};

Figures Export(const testing::TempFolder& dir, int16_t encoding, int16_t lineEnd, bool mark,
               const std::function<bool(size_t)>& selected) {
    auto doc = std::make_unique<DocumentFile>();
    ProgressHolder progress;
    ConstructDocumentFile(*doc);
    doc->progress = &progress;
    const std::string path = dir.File("out.txt");
    // An older, longer file is cut to the new text.
    testing::WriteBytes(dir, "out.txt", std::string(20000, 'x'));
    SetPathText(doc->paths[kPathExportFile], testing::U16(path));
    doc->exportEncoding = encoding;
    doc->exportLineEnd = lineEnd;
    doc->exportByteOrderMark = mark ? 1 : 0;
    int32_t records = 0, lastError = 0;
    const std::u16string text = SampleText();
    Figures f;
    const int32_t result = ExportTextRecords(*doc, text, selected, &records, &lastError);
    const std::string bytes = testing::ReadBytes(path);
    f.bytes = static_cast<int>(bytes.size());
    f.substituted = static_cast<int>(doc->substitutedCount) + 1000 * result;
    f.records = records;
    f.digest = TextDigest::Of(bytes);
    f.head = Hex(std::string_view(bytes).substr(0, 10));
    return f;
}

struct Pinned {
    int bytes, substituted, records;
    uint64_t digest;
    const char* head;
};

void Check(const std::string& name, const Pinned& want, const Figures& got) {
    if (PrintPinnedValues())
        std::printf("PINNED {%d, %d, %d, %s, \"%s\"}, // %s\n", got.bytes, got.substituted, got.records,
                    DigestText(got.digest).c_str(), got.head.c_str(), name.c_str());
    if (PrintPinnedValues()) return;
    EXPECT_EQ(got.bytes, want.bytes) << name;
    EXPECT_EQ(got.substituted, want.substituted) << name;
    EXPECT_EQ(got.records, want.records) << name;
    EXPECT_EQ(got.head, want.head) << name;
    EXPECT_EQ(got.digest, want.digest) << name << " (new digest " << DigestText(got.digest) << ")";
}

// The pinned values were taken from the export as it stands, the files read back and checked by eye;
// an intended change updates them: REKTA_PRINT_PINNED=1 prints each row's new values.
TEST(TextExportPinned, EachEncodingMarkAndLineEnd) {
    const Pinned wants[] = {
        {2139, 10, 6, 0x99eb6fea583f197bull, "41617e5c2082a982c883"}, // encoding 0 line end 0
        {2141, 10, 6, 0xa38f8fe12fe2dc66ull, "41617e5c2082a982c883"}, // encoding 0 line end 1
        {2136, 10, 6, 0x1b00f173f608c9dbull, "41617e5c2082a982c883"}, // encoding 0 line end 2
        {2136, 10, 6, 0x8020659ae426b092ull, "41617e5c2082a982c883"}, // encoding 0 line end 3
        {2139, 10, 6, 0x99eb6fea583f197bull, "41617e5c2082a982c883"}, // encoding 0 with mark line end 0
        {2141, 10, 6, 0xa38f8fe12fe2dc66ull, "41617e5c2082a982c883"}, // encoding 0 with mark line end 1
        {2136, 10, 6, 0x1b00f173f608c9dbull, "41617e5c2082a982c883"}, // encoding 0 with mark line end 2
        {2136, 10, 6, 0x8020659ae426b092ull, "41617e5c2082a982c883"}, // encoding 0 with mark line end 3
        {2141, 10, 6, 0xd6855c4ab84d3841ull, "41617e5c20a4aba4caa5"}, // encoding 1 line end 0
        {2143, 10, 6, 0x3186350af7c93146ull, "41617e5c20a4aba4caa5"}, // encoding 1 line end 1
        {2138, 10, 6, 0x57df9b66afe8d15dull, "41617e5c20a4aba4caa5"}, // encoding 1 line end 2
        {2138, 10, 6, 0x2463441a63a5f3e8ull, "41617e5c20a4aba4caa5"}, // encoding 1 line end 3
        {2141, 10, 6, 0xd6855c4ab84d3841ull, "41617e5c20a4aba4caa5"}, // encoding 1 with mark line end 0
        {2143, 10, 6, 0x3186350af7c93146ull, "41617e5c20a4aba4caa5"}, // encoding 1 with mark line end 1
        {2138, 10, 6, 0x57df9b66afe8d15dull, "41617e5c20a4aba4caa5"}, // encoding 1 with mark line end 2
        {2138, 10, 6, 0x2463441a63a5f3e8ull, "41617e5c20a4aba4caa5"}, // encoding 1 with mark line end 3
        {2169, 10, 6, 0xa70dbd62fd19879cull, "41617e5c201b2442242b"}, // encoding 2 line end 0
        {2171, 10, 6, 0x194987282438f0ebull, "41617e5c201b2442242b"}, // encoding 2 line end 1
        {2166, 10, 6, 0x8ad122e58aaf6a72ull, "41617e5c201b2442242b"}, // encoding 2 line end 2
        {2166, 10, 6, 0xcda77e49cd51685bull, "41617e5c201b2442242b"}, // encoding 2 line end 3
        {2169, 10, 6, 0xa70dbd62fd19879cull, "41617e5c201b2442242b"}, // encoding 2 with mark line end 0
        {2171, 10, 6, 0x194987282438f0ebull, "41617e5c201b2442242b"}, // encoding 2 with mark line end 1
        {2166, 10, 6, 0x8ad122e58aaf6a72ull, "41617e5c201b2442242b"}, // encoding 2 with mark line end 2
        {2166, 10, 6, 0xcda77e49cd51685bull, "41617e5c201b2442242b"}, // encoding 2 with mark line end 3
        {2186, 2, 6, 0x231842b24888cc71ull, "41617e5c20e3818be381"},  // encoding 3 line end 0
        {2188, 2, 6, 0xa153feed04dc204cull, "41617e5c20e3818be381"},  // encoding 3 line end 1
        {2183, 2, 6, 0x5cf51e9f2538e661ull, "41617e5c20e3818be381"},  // encoding 3 line end 2
        {2183, 2, 6, 0xae10a201477b5812ull, "41617e5c20e3818be381"},  // encoding 3 line end 3
        {2189, 2, 6, 0x8574d3f29827f3acull, "efbbbf41617e5c20e381"},  // encoding 3 with mark line end 0
        {2191, 2, 6, 0x0d4ad654217cedfdull, "efbbbf41617e5c20e381"},  // encoding 3 with mark line end 1
        {2186, 2, 6, 0x1b42cdb20783f4e6ull, "efbbbf41617e5c20e381"},  // encoding 3 with mark line end 2
        {2186, 2, 6, 0xcf639077117f2915ull, "efbbbf41617e5c20e381"},  // encoding 3 with mark line end 3
        {4240, 0, 6, 0x4252d19025608901ull, "410061007e005c002000"},  // encoding 4 line end 0
        {4244, 0, 6, 0xf5407427d89fba02ull, "410061007e005c002000"},  // encoding 4 line end 1
        {4234, 0, 6, 0x8a1322df4580457full, "410061007e005c002000"},  // encoding 4 line end 2
        {4234, 0, 6, 0x97dc9985051679e8ull, "410061007e005c002000"},  // encoding 4 line end 3
        {4242, 0, 6, 0x081e8a9987905a78ull, "fffe410061007e005c00"},  // encoding 4 with mark line end 0
        {4246, 0, 6, 0x918a9b88c3c68c03ull, "fffe410061007e005c00"},  // encoding 4 with mark line end 1
        {4236, 0, 6, 0x7fd81569d8b70166ull, "fffe410061007e005c00"},  // encoding 4 with mark line end 2
        {4236, 0, 6, 0x5eead2d60d097b59ull, "fffe410061007e005c00"},  // encoding 4 with mark line end 3
        {4240, 0, 6, 0x124e6f58e32369b5ull, "00410061007e005c0020"},  // encoding 5 line end 0
        {4244, 0, 6, 0xea988141fedd0c0cull, "00410061007e005c0020"},  // encoding 5 line end 1
        {4234, 0, 6, 0x604b158c3520087bull, "00410061007e005c0020"},  // encoding 5 line end 2
        {4234, 0, 6, 0xdb1a4b11f6f77e82ull, "00410061007e005c0020"},  // encoding 5 line end 3
        {4242, 0, 6, 0xcb8ce8f6043d4ebeull, "feff00410061007e005c"},  // encoding 5 with mark line end 0
        {4246, 0, 6, 0xb0fb46a0cd0a2f3bull, "feff00410061007e005c"},  // encoding 5 with mark line end 1
        {4236, 0, 6, 0x2d5886bf6fbf9824ull, "feff00410061007e005c"},  // encoding 5 with mark line end 2
        {4236, 0, 6, 0xd8cdaf58aea259a1ull, "feff00410061007e005c"},  // encoding 5 with mark line end 3
        {2211, 0, 6, 0xf0a6be8b51270580ull, "41612b41483441584120"},  // encoding 6 line end 0
        {2213, 0, 6, 0x263c41500617b745ull, "41612b41483441584120"},  // encoding 6 line end 1
        {2208, 0, 6, 0x4248ae8bf4f8db1eull, "41612b41483441584120"},  // encoding 6 line end 2
        {2208, 0, 6, 0xc12ea0c43388132full, "41612b41483441584120"},  // encoding 6 line end 3
        {2216, 0, 6, 0xbcf386bdf3ac962full, "2b2f76382d41612b4148"},  // encoding 6 with mark line end 0
        {2218, 0, 6, 0xf14ba7149445f6b6ull, "2b2f76382d41612b4148"},  // encoding 6 with mark line end 1
        {2213, 0, 6, 0xfe573e158075cf0bull, "2b2f76382d41612b4148"},  // encoding 6 with mark line end 2
        {2213, 0, 6, 0x4e9df998a9891b52ull, "2b2f76382d41612b4148"},  // encoding 6 with mark line end 3
        {2117, 31, 6, 0x23a27c33327dfc4aull, "41617e5c203f3f3f3f3f"}, // encoding 7 line end 0
        {2119, 31, 6, 0xdc78b7488091c04bull, "41617e5c203f3f3f3f3f"}, // encoding 7 line end 1
        {2114, 31, 6, 0xc63ea60d23811fceull, "41617e5c203f3f3f3f3f"}, // encoding 7 line end 2
        {2114, 31, 6, 0x79bc167fa5902e25ull, "41617e5c203f3f3f3f3f"}, // encoding 7 line end 3
        {2117, 31, 6, 0x23a27c33327dfc4aull, "41617e5c203f3f3f3f3f"}, // encoding 7 with mark line end 0
        {2119, 31, 6, 0xdc78b7488091c04bull, "41617e5c203f3f3f3f3f"}, // encoding 7 with mark line end 1
        {2114, 31, 6, 0xc63ea60d23811fceull, "41617e5c203f3f3f3f3f"}, // encoding 7 with mark line end 2
        {2114, 31, 6, 0x79bc167fa5902e25ull, "41617e5c203f3f3f3f3f"}, // encoding 7 with mark line end 3
        {2140, 11, 6, 0x6f5f2130d1576f82ull, "41617e5c20aaabaacaab"}, // encoding 8 line end 0
        {2142, 11, 6, 0x45540fdb628d4ce3ull, "41617e5c20aaabaacaab"}, // encoding 8 line end 1
        {2137, 11, 6, 0x5549b6ba9db5237eull, "41617e5c20aaabaacaab"}, // encoding 8 line end 2
        {2137, 11, 6, 0x67e64d71bc918b13ull, "41617e5c20aaabaacaab"}, // encoding 8 line end 3
        {2140, 11, 6, 0x6f5f2130d1576f82ull, "41617e5c20aaabaacaab"}, // encoding 8 with mark line end 0
        {2142, 11, 6, 0x45540fdb628d4ce3ull, "41617e5c20aaabaacaab"}, // encoding 8 with mark line end 1
        {2137, 11, 6, 0x5549b6ba9db5237eull, "41617e5c20aaabaacaab"}, // encoding 8 with mark line end 2
        {2137, 11, 6, 0x67e64d71bc918b13ull, "41617e5c20aaabaacaab"}, // encoding 8 with mark line end 3
        {2192, 0, 6, 0xc4270f703a87648cull, "41617e5c20e3818be381"},  // encoding 9 line end 0
        {2194, 0, 6, 0xa27906712f979dedull, "41617e5c20e3818be381"},  // encoding 9 line end 1
        {2189, 0, 6, 0x90e74eb3fcf8a922ull, "41617e5c20e3818be381"},  // encoding 9 line end 2
        {2189, 0, 6, 0xa1d59fe88c50d525ull, "41617e5c20e3818be381"},  // encoding 9 line end 3
        {2195, 0, 6, 0x9280b35530e3d6fdull, "efbbbf41617e5c20e381"},  // encoding 9 with mark line end 0
        {2197, 0, 6, 0x8f2239800ec839d8ull, "efbbbf41617e5c20e381"},  // encoding 9 with mark line end 1
        {2192, 0, 6, 0x4e5d50deb94e35e9ull, "efbbbf41617e5c20e381"},  // encoding 9 with mark line end 2
        {2192, 0, 6, 0x006cd93ae0fb8e4eull, "efbbbf41617e5c20e381"},  // encoding 9 with mark line end 3
        {8468, 0, 6, 0x20ced19a0358c119ull, "41000000610000007e00"},  // encoding 10 line end 0
        {8476, 0, 6, 0xc5dfd504cb1f4f7aull, "41000000610000007e00"},  // encoding 10 line end 1
        {8456, 0, 6, 0x334f8a0d003baea7ull, "41000000610000007e00"},  // encoding 10 line end 2
        {8456, 0, 6, 0x446b0e08216ac0f0ull, "41000000610000007e00"},  // encoding 10 line end 3
        {8472, 0, 6, 0xe1aa448e2ff79930ull, "fffe0000410000006100"},  // encoding 10 with mark line end 0
        {8480, 0, 6, 0x4af73e7098068a6bull, "fffe0000410000006100"},  // encoding 10 with mark line end 1
        {8460, 0, 6, 0x89c7e1c7ea004816ull, "fffe0000410000006100"},  // encoding 10 with mark line end 2
        {8460, 0, 6, 0x334105b08b7ed9d9ull, "fffe0000410000006100"},  // encoding 10 with mark line end 3
        {8468, 0, 6, 0xff9db1a646a622c1ull, "00000041000000610000"},  // encoding 11 line end 0
        {8476, 0, 6, 0xc4c5c90a6fb08aa8ull, "00000041000000610000"},  // encoding 11 line end 1
        {8456, 0, 6, 0xcfdbbb82c7d7e1a7ull, "00000041000000610000"},  // encoding 11 line end 2
        {8456, 0, 6, 0x69e4852fda6a6f9eull, "00000041000000610000"},  // encoding 11 line end 3
        {8472, 0, 6, 0x66cffa257e14fc72ull, "0000feff000000410000"},  // encoding 11 with mark line end 0
        {8480, 0, 6, 0x1d12a4196892136full, "0000feff000000410000"},  // encoding 11 with mark line end 1
        {8460, 0, 6, 0x43a64bd57088fee0ull, "0000feff000000410000"},  // encoding 11 with mark line end 2
        {8460, 0, 6, 0x8c044fb7ed9f190dull, "0000feff000000410000"},  // encoding 11 with mark line end 3
    };
    testing::TempFolder dir;
    platform::ClearRecordedMessageBoxes();
    size_t k = 0;
    for (int16_t encoding = kExportShiftJis; encoding <= kExportUtf32Be; ++encoding)
        for (bool mark : {false, true})
            for (int16_t lineEnd = kLineEndKeep; lineEnd <= kLineEndCr; ++lineEnd) {
                const std::string name = "encoding " + std::to_string(encoding) + (mark ? " with mark" : "") +
                                         " line end " + std::to_string(lineEnd);
                const Figures f = Export(dir, encoding, lineEnd, mark, [](size_t) { return true; });
                if (PrintPinnedValues())
                    Check(name, {0, 0, 0, 0, ""}, f);
                else if (k < std::size(wants))
                    Check(name, wants[k], f);
                ++k;
            }
    if (!PrintPinnedValues()) {
        EXPECT_EQ(k, std::size(wants));
    }
    platform::ClearRecordedMessageBoxes();
}

// A selection keeps each record holding a selected unit, whole.
TEST(TextExportPinned, RecordsOfASelection) {
    testing::TempFolder dir;
    platform::ClearRecordedMessageBoxes();
    const std::u16string text = SampleText();
    const size_t firstBreak = text.find(u'\r'), loneCr = text.find(u"\r三"), lf = text.find(u"目\n") + 1,
                 longRecord = text.find(u"aaaa") + 1000;
    struct Case {
        const char* name;
        std::function<bool(size_t)> selected;
        Pinned want;
    } cases[] = {
        {"none", [](size_t) { return false; }, {3, 0, 0, 0x6f79e41b96620fc0ull, "efbbbf"}},
        {"the first unit",
         [](size_t i) { return i == 0; },
         {86, 0, 1, 0x4c9c8125fd5359dbull, "efbbbf41617e5c20e381"}},
        {"the first line break alone",
         [=](size_t i) { return i == firstBreak; },
         {86, 0, 1, 0x4c9c8125fd5359dbull, "efbbbf41617e5c20e381"}},
        {"a lone CR and a lone LF",
         [=](size_t i) { return i == loneCr || i == lf; },
         {25, 0, 2, 0x80588d1301556609ull, "efbbbfe4ba8ce8a18ce7"}},
        {"inside the long record",
         [=](size_t i) { return i == longRecord; },
         {2066, 0, 1, 0x7c2dc57a4464e94full, "efbbbf61616161616161"}},
        {"the last unit",
         [=](size_t i) { return i + 1 == text.size(); },
         {13, 0, 1, 0x728122ad108cd69cull, "efbbbf2b2d2b20e69c80"}},
        {"every other unit",
         [](size_t i) { return i % 2 == 1; },
         {2191, 2, 6, 0x0d4ad654217cedfdull, "efbbbf41617e5c20e381"}},
    };
    for (const Case& c : cases)
        Check(c.name, c.want, Export(dir, kExportUtf8, kLineEndCrLf, true, c.selected));
    platform::ClearRecordedMessageBoxes();
}

// Names keep the bytes they were made from where the encoding writes ASCII as its bytes.
TEST(TextExportPinned, NameBytesInEachEncoding) {
    // A name with bytes kept from a name that was not UTF-8 (DC80-DCFF, as the name conversion keeps them).
    std::u16string name = u"/tmp/f\U0001F600\u00E9";
    name += char16_t{0xDC80};
    name += char16_t{0xDCFF};
    name += u"a.txt";
    const char* wants[] = {
        "2f746d702f663f3f80ff612e747874 2",
        "2f746d702f663f3f80ff612e747874 2",
        "2f746d702f663f3f3f3f612e747874 4",
        "2f746d702f66f09f9880c3a980ff612e747874 0",
        "2f0074006d0070002f0066003dd800dee900fdfffdff61002e00740078007400 0",
        "002f0074006d0070002f0066d83dde0000e9fffdfffd0061002e007400780074 0",
        "2f746d702f662b32443365414144702f2f332f2f512d612e747874 0",
        "2f746d702f663fe980ff612e747874 1",
        "2f746d702f663f3f80ff612e747874 2",
        "2f746d702f66eda0bdedb880c3a980ff612e747874 0",
        "2f000000740000006d000000700000002f0000006600000000f60100e9000000fdff0000fdff0000610000002e0000007400"
        "00007800000074000000 0",
        "0000002f000000740000006d000000700000002f000000660001f600000000e90000fffd0000fffd000000610000002e0000"
        "00740000007800000074 0",
    };
    for (int16_t encoding = kExportShiftJis; encoding <= kExportUtf32Be; ++encoding) {
        std::string out;
        uint32_t mode = 0;
        int64_t substituted = 0;
        EncodeExportName(encoding, name, &mode, out, &substituted);
        const std::string got = Hex(out) + " " + std::to_string(substituted);
        if (PrintPinnedValues()) {
            std::printf("PINNED \"%s\",\n", got.c_str());
            continue;
        }
        ASSERT_LT(static_cast<size_t>(encoding), std::size(wants));
        EXPECT_EQ(got, wants[encoding]) << "encoding " << encoding;
    }
}

} // namespace
} // namespace text
