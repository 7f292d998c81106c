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
    t += u"\u0080\u07FF\u0800\uFFFF 二行目\r三行目\n";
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
        {2144, 13, 6, 0x314f4096ce08a236ull, "41617e5c2082a982c883"}, // encoding 0 line end 0
        {2146, 13, 6, 0x1e35105c8d14f00full, "41617e5c2082a982c883"}, // encoding 0 line end 1
        {2141, 13, 6, 0x77be0fca0528d480ull, "41617e5c2082a982c883"}, // encoding 0 line end 2
        {2141, 13, 6, 0x02fb221abc663bffull, "41617e5c2082a982c883"}, // encoding 0 line end 3
        {2144, 13, 6, 0x314f4096ce08a236ull, "41617e5c2082a982c883"}, // encoding 0 with mark line end 0
        {2146, 13, 6, 0x1e35105c8d14f00full, "41617e5c2082a982c883"}, // encoding 0 with mark line end 1
        {2141, 13, 6, 0x77be0fca0528d480ull, "41617e5c2082a982c883"}, // encoding 0 with mark line end 2
        {2141, 13, 6, 0x02fb221abc663bffull, "41617e5c2082a982c883"}, // encoding 0 with mark line end 3
        {2146, 14, 6, 0x21abc1a7d3d60f7dull, "41617e5c20a4aba4caa5"}, // encoding 1 line end 0
        {2148, 14, 6, 0x4adf527a10b2969aull, "41617e5c20a4aba4caa5"}, // encoding 1 line end 1
        {2143, 14, 6, 0xbc7863df351b8a17ull, "41617e5c20a4aba4caa5"}, // encoding 1 line end 2
        {2143, 14, 6, 0xa125c8dea8ff3718ull, "41617e5c20a4aba4caa5"}, // encoding 1 line end 3
        {2146, 14, 6, 0x21abc1a7d3d60f7dull, "41617e5c20a4aba4caa5"}, // encoding 1 with mark line end 0
        {2148, 14, 6, 0x4adf527a10b2969aull, "41617e5c20a4aba4caa5"}, // encoding 1 with mark line end 1
        {2143, 14, 6, 0xbc7863df351b8a17ull, "41617e5c20a4aba4caa5"}, // encoding 1 with mark line end 2
        {2143, 14, 6, 0xa125c8dea8ff3718ull, "41617e5c20a4aba4caa5"}, // encoding 1 with mark line end 3
        {2174, 14, 6, 0x67eae989d34f0752ull, "41617e5c201b2442242b"}, // encoding 2 line end 0
        {2176, 14, 6, 0x5fd561f2209746b5ull, "41617e5c201b2442242b"}, // encoding 2 line end 1
        {2171, 14, 6, 0x7ff4f6f253d23292ull, "41617e5c201b2442242b"}, // encoding 2 line end 2
        {2171, 14, 6, 0xb70ffbc2533808cdull, "41617e5c201b2442242b"}, // encoding 2 line end 3
        {2174, 14, 6, 0x67eae989d34f0752ull, "41617e5c201b2442242b"}, // encoding 2 with mark line end 0
        {2176, 14, 6, 0x5fd561f2209746b5ull, "41617e5c201b2442242b"}, // encoding 2 with mark line end 1
        {2171, 14, 6, 0x7ff4f6f253d23292ull, "41617e5c201b2442242b"}, // encoding 2 with mark line end 2
        {2171, 14, 6, 0xb70ffbc2533808cdull, "41617e5c201b2442242b"}, // encoding 2 with mark line end 3
        {2197, 2, 6, 0xefa1d63b3de897b6ull, "41617e5c20e3818be381"},  // encoding 3 line end 0
        {2199, 2, 6, 0x46bc0f4831d5312bull, "41617e5c20e3818be381"},  // encoding 3 line end 1
        {2194, 2, 6, 0x535a26e20c71ba08ull, "41617e5c20e3818be381"},  // encoding 3 line end 2
        {2194, 2, 6, 0x426ab064444c635dull, "41617e5c20e3818be381"},  // encoding 3 line end 3
        {2200, 2, 6, 0x4f33f20c56aca3c1ull, "efbbbf41617e5c20e381"},  // encoding 3 with mark line end 0
        {2202, 2, 6, 0x8f788406203ef21cull, "efbbbf41617e5c20e381"},  // encoding 3 with mark line end 1
        {2197, 2, 6, 0x150bf11430047e69ull, "efbbbf41617e5c20e381"},  // encoding 3 with mark line end 2
        {2197, 2, 6, 0x5c70a6212063ed04ull, "efbbbf41617e5c20e381"},  // encoding 3 with mark line end 3
        {4250, 0, 6, 0x201be079577b23adull, "410061007e005c002000"},  // encoding 4 line end 0
        {4254, 0, 6, 0xe814a9326bfa1306ull, "410061007e005c002000"},  // encoding 4 line end 1
        {4244, 0, 6, 0x60dfa936cbc5938bull, "410061007e005c002000"},  // encoding 4 line end 2
        {4244, 0, 6, 0xa9edffc2e3aadd6cull, "410061007e005c002000"},  // encoding 4 line end 3
        {4252, 0, 6, 0xedebdeb95885f62cull, "fffe410061007e005c00"},  // encoding 4 with mark line end 0
        {4256, 0, 6, 0x504013cf8311636full, "fffe410061007e005c00"},  // encoding 4 with mark line end 1
        {4246, 0, 6, 0xead5d671cdbcb72aull, "fffe410061007e005c00"},  // encoding 4 with mark line end 2
        {4246, 0, 6, 0xb9318c47a3e5d635ull, "fffe410061007e005c00"},  // encoding 4 with mark line end 3
        {4250, 0, 6, 0xc28ed7c7ddba39c1ull, "00410061007e005c0020"},  // encoding 5 line end 0
        {4254, 0, 6, 0x18378333a201a0a0ull, "00410061007e005c0020"},  // encoding 5 line end 1
        {4244, 0, 6, 0x7d8bf162aa59fa97ull, "00410061007e005c0020"},  // encoding 5 line end 2
        {4244, 0, 6, 0xa4016af3ce471c86ull, "00410061007e005c0020"},  // encoding 5 line end 3
        {4252, 0, 6, 0x0e9bf46566d04f52ull, "feff00410061007e005c"},  // encoding 5 with mark line end 0
        {4256, 0, 6, 0x99739fde90d25a47ull, "feff00410061007e005c"},  // encoding 5 with mark line end 1
        {4246, 0, 6, 0xacce4ff15e73da98ull, "feff00410061007e005c"},  // encoding 5 with mark line end 2
        {4246, 0, 6, 0x533db633d4504b4dull, "feff00410061007e005c"},  // encoding 5 with mark line end 3
        {2224, 0, 6, 0xe88c8d1516099e08ull, "41612b41483441584120"},  // encoding 6 line end 0
        {2226, 0, 6, 0x15d2304b00cace6dull, "41612b41483441584120"},  // encoding 6 line end 1
        {2221, 0, 6, 0xe488db41b97a6524ull, "41612b41483441584120"},  // encoding 6 line end 2
        {2221, 0, 6, 0x4c8134baf10604d7ull, "41612b41483441584120"},  // encoding 6 line end 3
        {2229, 0, 6, 0x75269289d3cf5369ull, "2b2f76382d41612b4148"},  // encoding 6 with mark line end 0
        {2231, 0, 6, 0xbb1a38f8ea45a254ull, "2b2f76382d41612b4148"},  // encoding 6 with mark line end 1
        {2226, 0, 6, 0x704f8475ba03bc27ull, "2b2f76382d41612b4148"},  // encoding 6 with mark line end 2
        {2226, 0, 6, 0xc78e62c48dd7a94cull, "2b2f76382d41612b4148"},  // encoding 6 with mark line end 3
        {2122, 35, 6, 0xa7e9327cea0de4c4ull, "41617e5c203f3f3f3f3f"}, // encoding 7 line end 0
        {2124, 35, 6, 0x21990e74efea9b79ull, "41617e5c203f3f3f3f3f"}, // encoding 7 line end 1
        {2119, 35, 6, 0xc6583bff90b759eeull, "41617e5c203f3f3f3f3f"}, // encoding 7 line end 2
        {2119, 35, 6, 0xaad86e72584242e3ull, "41617e5c203f3f3f3f3f"}, // encoding 7 line end 3
        {2122, 35, 6, 0xa7e9327cea0de4c4ull, "41617e5c203f3f3f3f3f"}, // encoding 7 with mark line end 0
        {2124, 35, 6, 0x21990e74efea9b79ull, "41617e5c203f3f3f3f3f"}, // encoding 7 with mark line end 1
        {2119, 35, 6, 0xc6583bff90b759eeull, "41617e5c203f3f3f3f3f"}, // encoding 7 with mark line end 2
        {2119, 35, 6, 0xaad86e72584242e3ull, "41617e5c203f3f3f3f3f"}, // encoding 7 with mark line end 3
        {2145, 14, 6, 0x26d1ba1b03953abfull, "41617e5c20aaabaacaab"}, // encoding 8 line end 0
        {2147, 14, 6, 0x39def2c358c151e2ull, "41617e5c20aaabaacaab"}, // encoding 8 line end 1
        {2142, 14, 6, 0x49e80d287a980e09ull, "41617e5c20aaabaacaab"}, // encoding 8 line end 2
        {2142, 14, 6, 0x365a6cd20bc89b36ull, "41617e5c20aaabaacaab"}, // encoding 8 line end 3
        {2145, 14, 6, 0x26d1ba1b03953abfull, "41617e5c20aaabaacaab"}, // encoding 8 with mark line end 0
        {2147, 14, 6, 0x39def2c358c151e2ull, "41617e5c20aaabaacaab"}, // encoding 8 with mark line end 1
        {2142, 14, 6, 0x49e80d287a980e09ull, "41617e5c20aaabaacaab"}, // encoding 8 with mark line end 2
        {2142, 14, 6, 0x365a6cd20bc89b36ull, "41617e5c20aaabaacaab"}, // encoding 8 with mark line end 3
        {2203, 0, 6, 0x918386c223dc61d1ull, "41617e5c20e3818be381"},  // encoding 9 line end 0
        {2205, 0, 6, 0x25b2050224307db4ull, "41617e5c20e3818be381"},  // encoding 9 line end 1
        {2200, 0, 6, 0x2f9fe5490f525dcdull, "41617e5c20e3818be381"},  // encoding 9 line end 2
        {2200, 0, 6, 0xd3bd2c6505baf508ull, "41617e5c20e3818be381"},  // encoding 9 line end 3
        {2206, 0, 6, 0x56dda557a9b2271eull, "efbbbf41617e5c20e381"},  // encoding 9 with mark line end 0
        {2208, 0, 6, 0x943007869811ffc3ull, "efbbbf41617e5c20e381"},  // encoding 9 with mark line end 1
        {2203, 0, 6, 0x30f9a70a6298a604ull, "efbbbf41617e5c20e381"},  // encoding 9 with mark line end 2
        {2203, 0, 6, 0x20e24cabc40d3eb9ull, "efbbbf41617e5c20e381"},  // encoding 9 with mark line end 3
        {8488, 0, 6, 0x2a041aa80b5b9f55ull, "41000000610000007e00"},  // encoding 10 line end 0
        {8496, 0, 6, 0x3ab89ea73d34c9eeull, "41000000610000007e00"},  // encoding 10 line end 1
        {8476, 0, 6, 0xda6cedb013bcfb2bull, "41000000610000007e00"},  // encoding 10 line end 2
        {8476, 0, 6, 0x0dc39000d40d0e24ull, "41000000610000007e00"},  // encoding 10 line end 3
        {8492, 0, 6, 0xab58ace4f725885cull, "fffe0000410000006100"},  // encoding 10 with mark line end 0
        {8500, 0, 6, 0x44fd42f024154b0full, "fffe0000410000006100"},  // encoding 10 with mark line end 1
        {8480, 0, 6, 0x2da81796c450f6eaull, "fffe0000410000006100"},  // encoding 10 with mark line end 2
        {8480, 0, 6, 0x490dd2076057408dull, "fffe0000410000006100"},  // encoding 10 with mark line end 3
        {8488, 0, 6, 0x8f553c0464057acdull, "00000041000000610000"},  // encoding 11 line end 0
        {8496, 0, 6, 0x12a6ee8d8862d75cull, "00000041000000610000"},  // encoding 11 line end 1
        {8476, 0, 6, 0x46c7ba0c14bdc83bull, "00000041000000610000"},  // encoding 11 line end 2
        {8476, 0, 6, 0xdee7dc22d02e08f2ull, "00000041000000610000"},  // encoding 11 line end 3
        {8492, 0, 6, 0x6f065567fbd1fdbeull, "0000feff000000410000"},  // encoding 11 with mark line end 0
        {8500, 0, 6, 0x305f5b1ebb3ae7f3ull, "0000feff000000410000"},  // encoding 11 with mark line end 1
        {8480, 0, 6, 0xf64ff08d3a039214ull, "0000feff000000410000"},  // encoding 11 with mark line end 2
        {8480, 0, 6, 0xbeb01565f8d4ca21ull, "0000feff000000410000"},  // encoding 11 with mark line end 3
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
         {36, 0, 2, 0xb6d0535b0d2aaa70ull, "efbbbfc280dfbfe0a080"}},
        {"inside the long record",
         [=](size_t i) { return i == longRecord; },
         {2066, 0, 1, 0x7c2dc57a4464e94full, "efbbbf61616161616161"}},
        {"the last unit",
         [=](size_t i) { return i + 1 == text.size(); },
         {13, 0, 1, 0x728122ad108cd69cull, "efbbbf2b2d2b20e69c80"}},
        {"every other unit",
         [](size_t i) { return i % 2 == 1; },
         {2202, 2, 6, 0x8f788406203ef21cull, "efbbbf41617e5c20e381"}},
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
