#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "grep/engine/grep_text_loader.h"
#include "support/grep_fixtures.h"
#include "text/document_file.h"
#include "text/read_file.h"

namespace {

using namespace grep;
using grep::testing::ShiftJis;
using grep::testing::TempFolder;
using grep::testing::Utf16Le;
using grep::testing::WriteBytes;

struct Loaded {
    int32_t result = 0;
    int32_t error = -1;
    std::u16string title, titleOnly, text;
    int16_t encoding = 0;
};

using BytesFilter = std::function<bool(text::EncodingCode, const uint8_t*, size_t, uint64_t&)>;

Loaded Read(const std::string& path, int16_t charSelect = 0, int16_t sampleKb = 4,
            std::function<bool()> cancel = {}, const BytesFilter* mayHoldBytes = nullptr) {
    GrepTextLoader loader;
    ConstructGrepTextLoader(loader);
    text::TextStore store;
    text::InitTextStore(store);
    loader.reader.store = &store;
    loader.reader.charSelect = charSelect;
    Loaded out;
    out.result =
        GrepReadTextFile(loader, platform::Utf8ToUtf16(path), &out.error, sampleKb, cancel, mayHoldBytes);
    out.title = loader.title;
    out.titleOnly = loader.titleOnly;
    out.encoding = loader.encodingCode;
    for (const text::TextBlock* b = store.firstBlock; b; b = b->next)
        for (int i = 0; i < b->lineCount; ++i)
            out.text += text::LineText(*b, i);
    text::FreeTextBlocks(store);
    return out;
}

std::string Sparse(const TempFolder& dir, const std::string& name, off_t size) {
    std::string path = dir.File(name);
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return path;
}

TEST(GrepTextLoader, ResultsOfTheRead) {
    TempFolder dir;
    EXPECT_EQ(Read(WriteBytes(dir.File("empty.txt"), "")).result, 1);
    // A UTF-8 mark and nothing after it: bytes, no unit.
    EXPECT_EQ(Read(WriteBytes(dir.File("mark.txt"), "\xEF\xBB\xBF")).result, 2);
    Loaded big = Read(Sparse(dir, "big.txt", 2147483648LL));
    EXPECT_EQ(big.result, 3003);
    EXPECT_EQ(big.error, 0);
    Loaded cancelled = Read(Sparse(dir, "almost.txt", 2147483647LL), 0, 4, [] { return true; });
    EXPECT_EQ(cancelled.result, 9999);
    EXPECT_EQ(Read(dir.File("missing.txt")).result, 3002);
}

TEST(GrepTextLoader, RefusesTextsOfAnInvalidEncoding) {
    TempFolder dir;
    // Bytes that no candidate reads wholly: Shift_JIS is the best guess and stays below 99.999.
    std::string binary;
    for (int i = 0; i < 50; ++i)
        binary += std::string(12, 'a') + "\x82\xA0" + (i % 10 == 0 ? "\x80" : "") +
                  (i % 25 == 0 ? std::string(1, '\0') : "");
    EXPECT_EQ(Read(WriteBytes(dir.File("bin.dat"), binary)).result, 2);
    EXPECT_EQ(Read(WriteBytes(dir.File("bin2.dat"), binary), 1).result, 2);
    // UTF-16 without a mark holding an aligned NUL pair (no earlier rule takes these bytes); with the
    // mark it reads.
    std::string le = Utf16Le(std::u16string(u"\uFFFD\uFFFD\u0000\uFFFD\uFFFD\uFFFD", 6)).substr(2);
    EXPECT_EQ(Read(WriteBytes(dir.File("nomark.txt"), le)).result, 2);
    EXPECT_EQ(Read(WriteBytes(dir.File("nomark5.txt"), le), 5).result, 2);
    Loaded marked = Read(WriteBytes(dir.File("mark.txt"), "\xFF\xFE" + le));
    EXPECT_EQ(marked.result, 0);
}

TEST(GrepTextLoader, AForcedEncodingReadsItsValidTextWhicheverRuleDecidedFirst) {
    // Mostly ASCII, so detection alone takes UTF-8 at once and never weighs the forced encoding; the
    // forced choice is still judged by its own validity, and these are valid.
    TempFolder dir;
    const std::string ascii(1000, 'a');
    std::string utf32;
    for (char c : ascii + "z")
        utf32 += std::string(1, c) + std::string(3, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        int16_t charSelect;
        std::u16string tail;
    } cases[] = {
        {"utf7.txt", ascii + "+MEIwRA-", 7, u"あい"},
        {"jis.txt", ascii + "\x1b$B$\"\x1b(B", 3, u"あ"},
        {"utf32.txt", utf32, 11, u"az"},
    };
    for (const Case& c : cases) {
        Loaded read = Read(WriteBytes(dir.File(c.name), c.bytes), c.charSelect);
        EXPECT_EQ(read.result, 0) << c.name;
        EXPECT_TRUE(read.text.ends_with(c.tail)) << c.name;
    }
}

TEST(GrepTextLoader, SampleSizeAndCancelBetweenChunks) {
    TempFolder dir;
    // ASCII for 1 KB, then Japanese: a 1 KB sample sees only ASCII (UTF-8), yet the whole file is
    // decoded; the default sample sees the Shift_JIS.
    std::u16string text(1100, u'a');
    text += u"\r\n日本語の文\r\n";
    const std::string late = WriteBytes(dir.File("late.txt"), ShiftJis(text));
    Loaded small = Read(late, 0, 1);
    EXPECT_EQ(small.result, 0);
    EXPECT_EQ(small.encoding, text::kEncodingUtf8);
    EXPECT_GT(small.text.size(), 1102u);
    Loaded whole = Read(late, 0, 4);
    EXPECT_EQ(whole.encoding, text::kEncodingShiftJis);
    EXPECT_EQ(whole.text, text);
    // 0 or less samples the default 4 KB rather than nothing.
    EXPECT_EQ(Read(WriteBytes(dir.File("zero.txt"), ShiftJis(u"本文\r\n")), 0, 0).result, 0);

    std::string large = ShiftJis(std::u16string(40000, u'字'));
    int calls = 0;
    Loaded stopped = Read(WriteBytes(dir.File("large.txt"), large), 0, 4, [&] { return ++calls > 3; });
    EXPECT_EQ(stopped.result, 9999);
    EXPECT_EQ(stopped.text.size(), 3u * 4096 / 2); // three chunks decoded, not the fourth
}

TEST(GrepTextLoader, AFileIsShownInPiecesBeforeItIsDecoded) {
    TempFolder dir;
    // Two pieces and more, with a two-byte character across each chunk's end.
    std::u16string text = u"a";
    while (text.size() < 90000)
        text += u"停車場の灯、駅の名。\r\n";
    const std::string bytes = ShiftJis(text);
    ASSERT_GT(bytes.size(), 2 * text::kLookPieceBytes);
    const std::string path = WriteBytes(dir.File("sjis.txt"), bytes);
    const Loaded plain = Read(path);
    ASSERT_EQ(plain.result, 0);
    ASSERT_EQ(plain.text, text);

    struct Shown {
        int pieces = 0;
        text::EncodingCode encoding = text::kEncodingNone;
        std::string bytes; // without the byte each piece repeats
        bool repeats = true;
    } shown;
    int answerAfter = 1000; // pieces shown before the filter says the file may hold a hit
    const BytesFilter filter = [&](text::EncodingCode e, const uint8_t* p, size_t n, uint64_t& seen) {
        if (n == 0) return false; // shown nothing first
        const std::string piece(reinterpret_cast<const char*>(p), n);
        if (shown.pieces > 0) {
            shown.repeats = shown.repeats && !piece.empty() && piece[0] == shown.bytes.back();
            shown.bytes += piece.substr(1);
        } else {
            shown.bytes = piece;
        }
        shown.encoding = e;
        EXPECT_EQ(seen, static_cast<uint64_t>(shown.pieces)); // the filter's own word, kept between pieces
        seen = static_cast<uint64_t>(++shown.pieces);
        return shown.pieces >= answerAfter;
    };
    const Loaded passed = Read(path, 0, 4, {}, &filter);
    EXPECT_EQ(passed.result, 2);
    EXPECT_TRUE(passed.text.empty());
    EXPECT_EQ(shown.encoding, text::kEncodingShiftJis);
    EXPECT_GE(shown.pieces, 3);
    EXPECT_TRUE(shown.repeats);
    EXPECT_EQ(shown.bytes, bytes);

    // Kept after its second piece: decoded from the start, as without a filter.
    shown = {};
    answerAfter = 2;
    const Loaded kept = Read(path, 0, 4, {}, &filter);
    EXPECT_EQ(shown.pieces, 2);
    EXPECT_EQ(kept.result, 0);
    EXPECT_EQ(kept.encoding, plain.encoding);
    EXPECT_EQ(kept.text, plain.text);
    EXPECT_EQ(kept.title, plain.title);

    // A judge that needs no bytes of the encoding has none read.
    shown = {};
    int asked = 0;
    const BytesFilter needsNone = [&](text::EncodingCode, const uint8_t*, size_t n, uint64_t&) {
        ++asked;
        EXPECT_EQ(n, 0u);
        return true;
    };
    EXPECT_EQ(Read(path, 0, 4, {}, &needsNone).text, plain.text);
    EXPECT_EQ(asked, 1);

    // An empty file stays empty, unshown; a cancel stops the looking.
    shown = {};
    EXPECT_EQ(Read(WriteBytes(dir.File("empty.txt"), ""), 0, 4, {}, &filter).result, 1);
    EXPECT_EQ(shown.pieces, 0);
    answerAfter = 1000;
    int polls = 0;
    EXPECT_EQ(Read(path, 0, 4, [&] { return ++polls > 1; }, &filter).result, 9999);
    EXPECT_EQ(shown.pieces, 1);
}

TEST(GrepTextLoader, ForcedChoicesMapToEncodings) {
    // charSelect -> code, by the detected code (6: UTF-8 with a mark detected, and so on).
    struct Case {
        int16_t select, detected, code;
    } cases[] = {{1, 0, 5},   {2, 0, 8},   {3, 0, 9},    {4, 0, 7},   {4, 6, 6},    {5, 0, 3},  {5, 1, 1},
                 {6, 0, 4},   {6, 2, 2},   {7, 0, 12},   {7, 11, 11}, {8, 0, 10},   {9, 0, 13}, {10, 6, 14},
                 {10, 0, 15}, {11, 0, 18}, {11, 16, 16}, {12, 0, 19}, {12, 17, 17}, {0, 8, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(text::ApplyForcedChoice(c.select, c.detected), c.code) << c.select << " " << c.detected;
}

TEST(GrepTextLoader, EucJpAgainstUhcGoesOnToTheLaterRules) {
    // Valid as EUC-JP and as UHC, neither frequency reaching its threshold, not valid Shift_JIS:
    // the later rules decide (EUC-JP), where the title reader's rule would take UHC.
    text::DetectionSettings st;
    std::string s;
    for (int i = 0; i < 200; ++i)
        s += "\xE0\xFD ";
    text::DetectionScores sc;
    auto grepCode = text::DetectTextEncoding(reinterpret_cast<const uint8_t*>(s.data()), s.size(), s.size(),
                                             st, 0, sc, text::DetectionVariant::Grep);
    text::DetectionScores sc2;
    auto titleCode = text::DetectTextEncoding(reinterpret_cast<const uint8_t*>(s.data()), s.size(), s.size(),
                                              st, 0, sc2, text::DetectionVariant::Title);
    EXPECT_EQ(grepCode, text::kEncodingEucJp);
    EXPECT_EQ(titleCode, text::kEncodingUhc);
}

TEST(GrepTextLoader, TitleFromTheTextStart) {
    TempFolder dir;
    struct Case {
        std::u16string text, title, titleOnly;
    } cases[] = {
        {u"［＃ここから２字下げ］\r\n題名\r\n作者\r\n本文\r\n", u"題名（作者）", u"題名"},
        {u"一行だけ", u"一行だけ", u"一行だけ"},
        {std::u16string(70, u'長') + u"\r\n作者\r\n", std::u16string(64, u'長'), std::u16string(64, u'長')},
    };
    for (const Case& c : cases) {
        Loaded l = Read(WriteBytes(dir.File("t.txt"), Utf16Le(c.text)));
        ASSERT_EQ(l.result, 0);
        EXPECT_EQ(l.title, c.title);
        EXPECT_EQ(l.titleOnly, c.titleOnly);
    }
}

} // namespace
