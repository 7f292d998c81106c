// Every export option of the result list pinned over one list: each of the twelve encodings (with the
// byte-order mark where it takes one, and without), each line end with whole lines and with matched
// pieces, and each path display mode. The list holds two files, lines ending in CR LF, LF, CR and
// nothing, several matches in a line (adjacent, at its end), numbers past a thousand, and text some
// encodings cannot write. Each
// row holds a digest of the file's bytes, their count, the rows counted, the notices shown, and the
// first and last bytes, so a slip in a field, a separator, a line end, a mark or an encoder moves a row.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/pinned_rows.h"
#include "../support/text_digest.h"
#include "grep/result_export.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "support/grep_fixtures.h"

namespace grep::testing {
namespace {

using rekta::testing::DigestText;
using rekta::testing::ExpectPinnedRow;
using rekta::testing::PrintPinnedValues;
using rekta::testing::TextDigest;

// One export to make. encoding is the index in the list of encodings; lineEnd 0 keeps each row's
// own end, and 1, 2 and 3 write CR LF, LF and CR; matchedOnly exports the matched pieces in place
// of the whole line. The name joins a case to its row of kPinned, so both must be spelled alike.
struct ExportCase {
    const char* name;
    int16_t encoding;
    uint8_t mark;
    int16_t lineEnd;
    uint8_t matchedOnly;
    int16_t pathMode;
};

using Pinned = rekta::testing::PinnedRow;

// The bytes are read as unsigned char: a plain char of 0x80 or more can be negative, and %02X
// would then print more than two digits. buf has room for two digits and the closing zero.
std::string Hex(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        out += buf;
    }
    return out;
}

// Builds the same list for the test by hand, with no search run, and exports it into a temporary
// folder. The ranges are therefore given as literal offsets and lengths in UTF-16 units and have
// to fit the texts beside them.
class ResultExportPinned : public ::testing::Test {
protected:
    void SetUp() override {
        ConstructResultList(list);
        const uint32_t a = AddHitFile(list, u"/d/sub/雪国.txt", u"雪国", u"川端");
        // AddMatchToLastRow works on the row appended last, so a row's further matches must follow
        // it at once. {19, 2} covers た。, the last two units before the CR LF.
        AppendHitRow(list, a, 3, u"国境の長いトンネルを抜けると雪国であった。\r\n", {0, 2});
        AddMatchToLastRow(list, {19, 2});
        // {0, 3} and {3, 3} touch without a gap, and {12, 4} is ¥100, up to the line feed.
        AppendHitRow(list, a, 7, u"abcabc ｶﾀｶﾅ ¥100\n", {0, 3});
        AddMatchToLastRow(list, {3, 3});
        AddMatchToLastRow(list, {12, 4});
        AppendHitRow(list, a, 8, u"夜の底が白くなった。\r", {9, 1});
        const uint32_t b = AddHitFile(list, u"/e/top.txt", u"", u"");
        // The emoji takes two units, so 한 is at 4 and {5, 2} covers 글 and the space after it.
        // Neither row of this file has a line end of its own.
        AppendHitRow(list, b, 1, u"A\U0001F600 한글 é", {0, 1});
        AddMatchToLastRow(list, {5, 2});
        AppendHitRow(list, b, 12000, u"最後", {0, 2});
        // As the last row of a long list: its number takes a comma.
        list.last->number = 1234;
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override { platform::ClearRecordedMessageBoxes(); }
    // Exports the list with one case's choices, stores the number of exported rows in rows and
    // returns the bytes of the file. The export has to return 0 in every case, also where a notice
    // is shown. All cases write the same out.txt, so an export must replace the file: bytes left
    // over from a longer one would change the pinned size.
    std::string Export(const ExportCase& k, int32_t* rows) {
        ResultExportChoices c;
        c.encoding = k.encoding;
        c.byteOrderMark = k.mark;
        c.lineEnd = k.lineEnd;
        c.matchedOnly = k.matchedOnly;
        c.path = platform::Utf8ToUtf16(folder.File("out.txt"));
        int32_t error = 0;
        EXPECT_EQ(ExportResultList(c, list, k.pathMode, nullptr, rows, &error, 0), 0);
        // Opened as binary, so that no line end is translated on reading.
        std::ifstream in(folder.File("out.txt"), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    ResultList list;
    TempFolder folder;
};

// Makes 35 cases: 12 encodings without and with the mark, 4 line ends for whole lines and for
// matched pieces, and 3 path modes. Each group holds the remaining choices fixed, so the names of
// the rows that moved show which choice is concerned.
std::vector<ExportCase> Cases() {
    std::vector<ExportCase> out;
    // The strip's list in its order.
    static const char* const kEncodings[frame::kExportEncodingCount] = {
        "Shift_JIS", "EUC-JP",       "JIS", "UTF-8",  "UTF-16LE", "UTF-16BE",
        "UTF-7",     "Windows-1252", "UHC", "CESU-8", "UTF-32LE", "UTF-32BE"};
    // Both name tables are indexed by the encoding number, so their order must be that of the
    // exporter's list. Entry 3 is UTF-8, which the later groups use.
    static const char* const kMarked[frame::kExportEncodingCount] = {
        "Shift_JIS, mark asked", "EUC-JP, mark asked",       "JIS, mark asked",
        "UTF-8 with its mark",   "UTF-16LE with its mark",   "UTF-16BE with its mark",
        "UTF-7 with its mark",   "Windows-1252, mark asked", "UHC, mark asked",
        "CESU-8 with its mark",  "UTF-32LE with its mark",   "UTF-32BE with its mark"};
    // These cases export whole lines with their own line ends and whole paths, so only the
    // encoding and the mark differ between them.
    for (int16_t e = 0; e < frame::kExportEncodingCount; ++e) {
        out.push_back({kEncodings[e], e, 0, 0, 0, 0});
        // Where the box is greyed a stored mark still reaches the writer: it must write none.
        out.push_back({kMarked[e], e, 1, 0, 0, 0});
    }
    // The first index is matchedOnly, the second lineEnd. Whole lines take 300 bytes with CR LF
    // and 295 with LF or CR, one byte less for each of the 5 rows. With the ends kept they take
    // 298: the first three rows keep their 2, 1 and 1 bytes, and the two rows without an end get
    // CR LF.
    static const char* const kLineEnds[2][4] = {
        {"whole lines, line ends kept", "whole lines, CR LF", "whole lines, LF", "whole lines, CR"},
        {"matched pieces, line ends kept", "matched pieces, CR LF", "matched pieces, LF",
         "matched pieces, CR"}};
    // The first case of this group is the plain UTF-8 export once more under another name, and its
    // digest is the same.
    for (uint8_t matched : {0, 1})
        for (int16_t end = 0; end < 4; ++end)
            out.push_back({kLineEnds[matched][end], 3, 0, end, matched, 0});
    // Mode 0 writes the whole path, mode 1 the file name and mode 2 the last folder with the name.
    // In mode 1 three rows lose /d/sub/ and two lose /e/, 3 x 7 + 2 x 3 = 27 bytes, from 202 to
    // 175. In mode 2 they lose /d/ and the first slash, 3 x 3 + 2 x 1 = 11, which leaves 191.
    static const char* const kPaths[3] = {"path mode 0", "path mode 1", "path mode 2"};
    // The pieces and CR LF are the same for all three modes, so mode 0 pins the same digest as
    // "matched pieces, CR LF".
    for (int16_t mode = 0; mode < 3; ++mode)
        out.push_back({kPaths[mode], 3, 0, 1, 1, mode});
    return out;
}

// The sizes bear each other out. A mark adds 3 bytes in UTF-8 and CESU-8, 2 in UTF-16, 4 in
// UTF-32, 5 in UTF-7 and none in the others. UTF-32 writes 179 characters at 4 bytes, 716 in all.
// UTF-16 needs 360 bytes and not 358, because the emoji is a surrogate pair, and CESU-8 is 2 bytes
// longer than UTF-8 for the same reason.
const Pinned kPinned[] = {
    {"Shift_JIS", 0xc23ff2af5fc01e91ull,
     "bytes 230 rows 5 notices 1 head 31092F642F7375622F90E18D tail 303030098DC58CE30D0A"},
    {"Shift_JIS, mark asked", 0xc23ff2af5fc01e91ull,
     "bytes 230 rows 5 notices 1 head 31092F642F7375622F90E18D tail 303030098DC58CE30D0A"},
    {"EUC-JP", 0xe8beca0b738bb276ull,
     "bytes 234 rows 5 notices 1 head 31092F642F7375622FC0E3B9 tail 30303009BAC7B8E50D0A"},
    {"EUC-JP, mark asked", 0xe8beca0b738bb276ull,
     "bytes 234 rows 5 notices 1 head 31092F642F7375622FC0E3B9 tail 30303009BAC7B8E50D0A"},
    {"JIS", 0x02d78cae48e49541ull,
     "bytes 308 rows 5 notices 1 head 31092F642F7375622F1B2442 tail 423A4738651B28420D0A"},
    {"JIS, mark asked", 0x02d78cae48e49541ull,
     "bytes 308 rows 5 notices 1 head 31092F642F7375622F1B2442 tail 423A4738651B28420D0A"},
    {"UTF-8", 0x9eec31e1b5100929ull,
     "bytes 298 rows 5 notices 0 head 31092F642F7375622FE99BAA tail 3009E69C80E5BE8C0D0A"},
    {"UTF-8 with its mark", 0x6e4c732c286107ccull,
     "bytes 301 rows 5 notices 0 head EFBBBF31092F642F7375622F tail 3009E69C80E5BE8C0D0A"},
    {"UTF-16LE", 0x22008bab48dedf0cull,
     "bytes 360 rows 5 notices 0 head 310009002F0064002F007300 tail 090000678C5F0D000A00"},
    {"UTF-16LE with its mark", 0x0f72245fd90f65d5ull,
     "bytes 362 rows 5 notices 0 head FFFE310009002F0064002F00 tail 090000678C5F0D000A00"},
    {"UTF-16BE", 0xbf9085a1edf0df0aull,
     "bytes 360 rows 5 notices 0 head 00310009002F0064002F0073 tail 000967005F8C000D000A"},
    {"UTF-16BE with its mark", 0x4ab998414f39b319ull,
     "bytes 362 rows 5 notices 0 head FEFF00310009002F0064002F tail 000967005F8C000D000A"},
    {"UTF-7", 0x8f65323664db57b7ull,
     "bytes 313 rows 5 notices 0 head 31092F642F7375622F2B6C75 tail 2B5A7742666A412D0D0A"},
    {"UTF-7 with its mark", 0x40472bba19e251ecull,
     "bytes 318 rows 5 notices 0 head 2B2F76382D31092F642F7375 tail 2B5A7742666A412D0D0A"},
    {"Windows-1252", 0xecce779b0250021bull,
     "bytes 179 rows 5 notices 1 head 31092F642F7375622F3F3F2E tail 322C303030093F3F0D0A"},
    {"Windows-1252, mark asked", 0xecce779b0250021bull,
     "bytes 179 rows 5 notices 1 head 31092F642F7375622F3F3F2E tail 322C303030093F3F0D0A"},
    {"UHC", 0xc7a71315829e23ffull,
     "bytes 223 rows 5 notices 1 head 31092F642F7375622FE0E43F tail 30303009F5CCFDAD0D0A"},
    {"UHC, mark asked", 0xc7a71315829e23ffull,
     "bytes 223 rows 5 notices 1 head 31092F642F7375622FE0E43F tail 30303009F5CCFDAD0D0A"},
    {"CESU-8", 0x20b8d0e6133d5ffbull,
     "bytes 300 rows 5 notices 0 head 31092F642F7375622FE99BAA tail 3009E69C80E5BE8C0D0A"},
    {"CESU-8 with its mark", 0x4d8c04ddaf42e9a2ull,
     "bytes 303 rows 5 notices 0 head EFBBBF31092F642F7375622F tail 3009E69C80E5BE8C0D0A"},
    {"UTF-32LE", 0xa68065fbd7d8e47cull,
     "bytes 716 rows 5 notices 0 head 31000000090000002F000000 tail 00000D0000000A000000"},
    {"UTF-32LE with its mark", 0xb997a850deb98e75ull,
     "bytes 720 rows 5 notices 0 head FFFE00003100000009000000 tail 00000D0000000A000000"},
    {"UTF-32BE", 0x4a4341c800882556ull,
     "bytes 716 rows 5 notices 0 head 00000031000000090000002F tail 5F8C0000000D0000000A"},
    {"UTF-32BE with its mark", 0xb950b94ca17ae61dull,
     "bytes 720 rows 5 notices 0 head 0000FEFF0000003100000009 tail 5F8C0000000D0000000A"},
    {"whole lines, line ends kept", 0x9eec31e1b5100929ull,
     "bytes 298 rows 5 notices 0 head 31092F642F7375622FE99BAA tail 3009E69C80E5BE8C0D0A"},
    {"whole lines, CR LF", 0x8fe1a1e633978cfaull,
     "bytes 300 rows 5 notices 0 head 31092F642F7375622FE99BAA tail 3009E69C80E5BE8C0D0A"},
    {"whole lines, LF", 0xd13b4568e4d51067ull,
     "bytes 295 rows 5 notices 0 head 31092F642F7375622FE99BAA tail 303009E69C80E5BE8C0A"},
    {"whole lines, CR", 0xe130ead8dac310b8ull,
     "bytes 295 rows 5 notices 0 head 31092F642F7375622FE99BAA tail 303009E69C80E5BE8C0D"},
    {"matched pieces, line ends kept", 0x695630056ab2790full,
     "bytes 200 rows 5 notices 0 head 31092F642F7375622FE99BAA tail 3009E69C80E5BE8C0D0A"},
    {"matched pieces, CR LF", 0x716d783c38186df2ull,
     "bytes 202 rows 5 notices 0 head 31092F642F7375622FE99BAA tail 3009E69C80E5BE8C0D0A"},
    {"matched pieces, LF", 0x4ac346c17e4650f7ull,
     "bytes 197 rows 5 notices 0 head 31092F642F7375622FE99BAA tail 303009E69C80E5BE8C0A"},
    {"matched pieces, CR", 0x8fa4528ef554161eull,
     "bytes 197 rows 5 notices 0 head 31092F642F7375622FE99BAA tail 303009E69C80E5BE8C0D"},
    {"path mode 0", 0x716d783c38186df2ull,
     "bytes 202 rows 5 notices 0 head 31092F642F7375622FE99BAA tail 3009E69C80E5BE8C0D0A"},
    {"path mode 1", 0xd99c47181178eea5ull,
     "bytes 175 rows 5 notices 0 head 3109E99BAAE59BBD2E747874 tail 3009E69C80E5BE8C0D0A"},
    {"path mode 2", 0xd6ab6c944d8fb160ull,
     "bytes 191 rows 5 notices 0 head 31097375622FE99BAAE59BBD tail 3009E69C80E5BE8C0D0A"},
};

TEST_F(ResultExportPinned, EachOptionWritesThePinnedBytes) {
    for (const ExportCase& k : Cases()) {
        SCOPED_TRACE(k.name);
        // Cleared for each case, so that the notices counted after the export are its own: 1 where
        // the encoding cannot write some of the text, 0 for the Unicode encodings.
        platform::ClearRecordedMessageBoxes();
        int32_t rows = 0;
        const std::string bytes = Export(k, &rows);
        const size_t boxes = platform::RecordedMessageBoxes().size();
        // The readable part of the pin: size, rows and notices, then the first 12 bytes, where a
        // mark would stand, and the last 10, which include the line end. The size is tested before
        // the tail is cut, since size() - 10 would wrap round for a shorter file. A change between
        // head and tail that keeps the size shows in the digest alone.
        const std::string figure = "bytes " + std::to_string(bytes.size()) + " rows " + std::to_string(rows) +
                                   " notices " + std::to_string(boxes) + " head " + Hex(bytes.substr(0, 12)) +
                                   " tail " +
                                   Hex(bytes.size() > 10 ? bytes.substr(bytes.size() - 10) : bytes);
        const uint64_t digest = TextDigest::Of(bytes);
        // row is laid out like an entry of kPinned, so that a new value can be put into the table
        // as it is. snprintf would cut it at 511 characters, well above what a name, a digest and
        // a figure take here.
        char row[512];
        std::snprintf(row, sizeof row, "    {\"%s\", %s,\n     \"%s\"},", k.name, DigestText(digest).c_str(),
                      figure.c_str());
        ExpectPinnedRow(kPinned, k.name, figure, digest, row);
    }
}

} // namespace
} // namespace grep::testing
