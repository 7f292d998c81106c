/*
 * Runs byte samples through LoadDocumentText and checks the text, line lengths, result codes,
 * progress and title that come out, then passes strings to AppendAnnotatedText and checks what
 * reaches the store. A sample goes from a file in a temporary folder into the document's reader,
 * which detects the encoding or is told it, and fills the store lent to it; the assertions then
 * look at that store. The document lives on between reads while the store is replaced, so state
 * left over from an earlier file would show. The append tests use no file and call
 * ResetDocumentText before their first append.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

#include "support/text_fixtures.h"
#include "text/document_file.h"

namespace text {
namespace {

using testing::LineLengths;
using testing::StoreText;
using testing::TempFolder;
using testing::WriteBytes;

// Owns a document together with the store and progress it points to. The document gets plain
// addresses of both, the progress one being that of a member, so a Reader must stay where it was
// built for as long as its document is used. ConstructDocumentFile runs before the pointers are
// set.
struct Reader {
    std::unique_ptr<DocumentFile> doc = std::make_unique<DocumentFile>();
    std::unique_ptr<TextStore> store = std::make_unique<TextStore>();
    ProgressHolder progress;
    int32_t lastError = -1;
    Reader() {
        ConstructDocumentFile(*doc);
        doc->reader.store = store.get();
        doc->progress = &progress;
    }
    // Replaces the store first, so that Text() shows this read alone, and hands over the new
    // address at once because the old store is gone by then. The document itself is kept. A forced
    // value of 0 leaves the encoding to detection; other values are choice numbers, not the codes
    // found in reader.encoding: choice 1 gives kEncodingShiftJis. A close pointer to a nonzero
    // byte cancels the read.
    int32_t Read(const std::string& path, int16_t forced = 0, int16_t sampleKb = 64,
                 const uint8_t* close = nullptr) {
        store = std::make_unique<TextStore>();
        doc->reader.store = store.get();
        doc->reader.charSelect = forced;
        return LoadDocumentText(*doc, testing::U16(path), &lastError, sampleKb, close);
    }
    std::u16string Text() const { return StoreText(*store); }
};

TEST(Decoders, ByteCases) {
    TempFolder dir;
    // Samples holding a 00 byte are built with an explicit length, since a plain literal would end
    // there. Some literals are split because a hex escape takes in every hex digit after it, so
    // the "a" of "abc" would join the BF. Bad UTF-8 and CESU-8 give one space per byte, the byte
    // that broke the sequence included: E3 81 41 becomes three spaces.
    struct Case {
        const char* name;
        std::string bytes;
        int16_t forced;
        std::u16string text;
    } cases[] = {
        {"utf-7", "Hi +ZeVnLIqe-", 0, u"Hi 日本語"},
        {"utf-7 plus", "1 +- 1", 7, u"1 + 1"},
        {"utf-7 mark dropped", "+/v8-a", 0, u"a"},
        {"cesu-8 pair", "\xed\xa0\xbd\xed\xb8\x80", 10, u"\U0001F600"},
        {"cesu-8 four-byte and bad bytes",
         "\xf0\x9f\x98\x80"
         "a\xe3\x41",
         10, u"    a  "},
        {"utf-32be", std::string("\0\x01\xf6\0", 4), 12, u"\U0001F600"},
        {"utf-32le mark", std::string("\xff\xfe\0\0\x42\x30\0\0", 8), 0, u"あ"},
        {"utf-16be mark", "\xfe\xff\x30\x42", 0, u"あ"},
        {"utf-8 mark",
         "\xef\xbb\xbf"
         "abc",
         0, u"abc"},
        {"utf-8 bad continuation", "\xe3\x81\x41z", 4, u"   z"},
        {"utf-8 bad lead", "a\xffz", 4, u"a z"},
        {"shift_jis undefined bytes", "a\xa0z\x85\x40\xfd", 1, u"a\uF8F0z\u30FB\uF8F1"},
        {"shift_jis lead without trail", "\x82\r\n", 1, u"\u30FB\r\n"},
        {"euc-jp with a 00 byte", std::string("\xa4\xa2\0\xa4\xa4", 5), 2, std::u16string(u"あ\0い", 3)},
        {"jis with a 00 byte", std::string("\x1b$B$\"\x1b(B\0x", 10), 3, std::u16string(u"あ\0x", 3)},
        {"jis 1990 announcement", "\x1b&@\x1b$B$\"\x1b(B", 3, u"あ"},
        {"windows-1252", "caf\xe9 \x80\x81", 8, u"café €\u0081"},
        {"uhc", "\xb0\xa1\xb3\xaa", 9, u"가나"},
    };
    for (const Case& c : cases) {
        Reader r;
        std::string path = WriteBytes(dir, "f.txt", c.bytes);
        EXPECT_EQ(r.Read(path, c.forced), 0) << c.name;
        EXPECT_EQ(r.Text(), c.text) << c.name;
    }
}

// Outside a base64 run every character below 80 is stored as itself, except the control characters
// other than TAB, LF and CR, and 5C, 7E and 7F, which become spaces.
TEST(Decoders, Utf7KeepsDirectAndOptionalCharacters) {
    TempFolder dir;
    std::string bytes;
    std::u16string want;
    for (int b = 0; b < 0x80; ++b) {
        // "+" would open a base64 run and change how the bytes after it are read.
        if (b == '+') continue;
        const bool other =
            (b < 0x20 && b != 0x09 && b != 0x0A && b != 0x0D) || b == 0x5C || b == 0x7E || b == 0x7F;
        bytes += 'x';
        bytes += static_cast<char>(b);
        want += u'x';
        want += other ? u' ' : static_cast<char16_t>(b);
    }
    Reader r;
    EXPECT_EQ(r.Read(WriteBytes(dir, "f.txt", bytes), 7), 0);
    EXPECT_EQ(r.Text(), want);
}

// A run that ends without "-": the character that ends it is kept when a unit was complete and it is a
// direct or optional one, else dropped.
TEST(Decoders, Utf7RunEndedByACharacter) {
    TempFolder dir;
    // Each base64 digit carries 6 bits and a unit needs 16. "ZeV" gives 18 bits, which is 65E5 (日)
    // with 2 left over; "Ze" gives 12, so no unit is complete; "ZeVn" gives 24, so 8 are dropped.
    struct Case {
        const char* bytes;
        std::u16string text;
    } cases[] = {
        {"+ZeV.a", u"日.a"}, // a unit complete, a direct character
        {"+ZeV!a", u"日!a"}, // an optional one
        {"+ZeV~a", u"日a"},  // neither
        {"+Ze.a", u"a"},     // no unit complete yet
        {"+ZeVn-a", u"日a"}, // "-" ends it and goes; left-over bits are dropped
    };
    for (const Case& c : cases) {
        Reader r;
        EXPECT_EQ(r.Read(WriteBytes(dir, "f.txt", c.bytes), 7), 0) << c.bytes;
        EXPECT_EQ(r.Text(), c.text) << c.bytes;
    }
}

// A store line takes at most 1024 units, and a surrogate pair is not divided between two lines.
// Each sample starts with 1023 units, so one more fits: a pair moves whole to the next line (1023,
// then 2), while separate units such as the spaces for bad bytes fill the line first (1024, then
// the rest).
TEST(Decoders, LinesStayWithinLimitsAndPairsWhole) {
    TempFolder dir;
    std::string as(1023, 'a');
    std::string utf16le;
    for (int i = 0; i < 1023; ++i)
        utf16le += std::string("a\0", 2);
    std::string utf32le;
    for (int i = 0; i < 1023; ++i)
        utf32le += std::string("a\0\0\0", 4);
    // In the last sample the odd byte at the end yields no unit: 2049 bytes make 1024 units and a
    // single line.
    struct Case {
        const char* name;
        std::string bytes;
        int16_t forced;
        std::vector<int> lines;
    } cases[] = {
        {"utf-8 four-byte at the limit",
         as + "\xf0\x9f\x98\x80"
              "b",
         4,
         {1023, 3}},
        {"utf-8 spaces past the limit",
         as + "\xf0\x9f\x98"
              "b",
         4,
         {1024, 3}},
        {"utf-16 pair at the limit", utf16le + std::string("\x3d\xd8\x00\xde", 4), 5, {1023, 2}},
        {"utf-32 pair at the limit", utf32le + std::string("\x00\xf6\x01\x00", 4), 11, {1023, 2}},
        {"cesu-8 pair at the limit", as + "\xed\xa0\xbd\xed\xb8\x80", 10, {1023, 2}},
        {"cesu-8 spaces past the limit", as + "\xf0\x9f\x98\x80", 10, {1024, 3}},
        {"shift_jis bad trail at the limit", as + "\x81\r", 1, {1024, 1}},
        {"euc-jp bad third byte at the limit", as + "\x8f\xa1\x41", 2, {1024, 2}},
        {"utf-16le of 2049 bytes", utf16le + std::string("b\0c", 3), 5, {1024}},
    };
    for (const Case& c : cases) {
        Reader r;
        ASSERT_EQ(r.Read(WriteBytes(dir, "f.txt", c.bytes), c.forced), 0) << c.name;
        EXPECT_EQ(LineLengths(*r.store), c.lines) << c.name;
        testing::ExpectStoreLinesSound(*r.store);
    }
}

TEST(Decoders, ShiftJisCharacterAcrossChunksStaysWhole) {
    TempFolder dir;
    // "a" then double-byte characters: every lead byte stands at an odd offset, so byte 4095 (the last of
    // the first chunk) is a lead byte whose trail comes with the next chunk.
    std::string bytes = "a";
    std::u16string expected = u"a";
    for (int i = 0; i < 3000; ++i) {
        bytes += "\x8a\xbf";
        expected += u"漢";
    }
    Reader r;
    ASSERT_EQ(r.Read(WriteBytes(dir, "f.txt", bytes)), 0);
    EXPECT_EQ(r.doc->reader.encoding, kEncodingShiftJis);
    EXPECT_EQ(r.Text(), expected);
    // 3001 units in all. The first two lines take 1 + 2047 * 2 = 4095 bytes, so the character
    // split by the chunk end is also the first one of the third line.
    EXPECT_EQ(LineLengths(*r.store), (std::vector<int>{1024, 1024, 953}));
}

// With a mark in front, a UTF-8 character straddles the end of each 4096-byte chunk at another offset; the
// mark itself is not text.
TEST(Decoders, Utf8WithAMarkAcrossChunksStaysWhole) {
    TempFolder dir;
    // Counting the three bytes of the mark, leads of 0, 1 and 2 bytes leave 1, 0 and 2 bytes of a
    // character before offset 4096, and 2, 1 and 0 before offset 8192. Each lead therefore splits
    // a character at one of these ends at least.
    for (const std::string lead : {"", "a", "ab"}) {
        SCOPED_TRACE(lead.size());
        std::string bytes = "\xef\xbb\xbf" + lead;
        std::u16string expected(lead.begin(), lead.end());
        for (int i = 0; i < 3000; ++i) {
            bytes += "\xef\xbc\xbb"; // ［
            expected += u'［';
        }
        bytes += "\r\n";
        expected += u"\r\n";
        Reader r;
        ASSERT_EQ(r.Read(WriteBytes(dir, "f.txt", bytes)), 0);
        EXPECT_EQ(r.doc->reader.encoding, kEncodingUtf8Bom);
        EXPECT_EQ(r.Text(), expected);
        testing::ExpectStoreLinesSound(*r.store);
    }
}

// One escape opens a stretch of 1100 two-byte characters, so the two-byte mode has to survive the
// line cut at 1024; if it were lost, the rest would come out as the ASCII text "4A". The second
// line has the remaining 76 characters and the line end.
TEST(Decoders, JisKanjiStretchAcrossLineCut) {
    TempFolder dir;
    std::string bytes = "\x1b$B";
    std::u16string expected;
    for (int i = 0; i < 1100; ++i) {
        bytes += "4A";
        expected += u"漢";
    }
    bytes += "\x1b(B\r\n";
    expected += u"\r\n";
    Reader r;
    ASSERT_EQ(r.Read(WriteBytes(dir, "f.txt", bytes)), 0);
    EXPECT_EQ(r.doc->reader.encoding, kEncodingJis);
    EXPECT_EQ(r.Text(), expected);
    EXPECT_EQ(LineLengths(*r.store), (std::vector<int>{1024, 78}));
}

TEST(Decoders, JisEscapesAndBadBytesNeverOverflowTheLineBuffer) {
    TempFolder dir;
    std::string bytes;
    // These 60000 bytes yield no units at all, while each 80 below yields one, so the count of
    // bytes read says nothing about how full the line is.
    for (int i = 0; i < 20000; ++i)
        bytes += "\x1b(B";
    for (int i = 0; i < 30000; ++i)
        bytes += "\x80";
    bytes += "x";
    Reader r;
    ASSERT_EQ(r.Read(WriteBytes(dir, "f.txt", bytes), 3), 0);
    std::u16string text = r.Text();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), u'x');
    EXPECT_EQ(text.size(), 30001u); // each bad byte shows as U+FFFD
    testing::ExpectStoreLinesSound(*r.store);
}

// Uses one Reader for both files on purpose: the first ends without the escape back to ASCII, and
// if that mode stayed in the document, the same two bytes would again read as あ instead of as
// themselves.
TEST(Decoders, JisShiftStateDoesNotCarryToTheNextFile) {
    TempFolder dir;
    Reader r;
    ASSERT_EQ(r.Read(WriteBytes(dir, "a.txt", "\x1b$B$\""), 3), 0); // ends in two-byte mode
    EXPECT_EQ(r.Text(), u"あ");
    ASSERT_EQ(r.Read(WriteBytes(dir, "b.txt", "$\""), 3), 0);
    EXPECT_EQ(r.Text(), u"$\"");
}

TEST(DocumentReading, ResultCodesAndProgress) {
    TempFolder dir;
    Reader r;
    EXPECT_NE(r.doc->conversionMutex, nullptr);
    // A file of no bytes and a file with nothing but a mark have different result codes.
    EXPECT_EQ(r.Read(WriteBytes(dir, "empty.txt", "")), kReadEmptyFile);
    EXPECT_EQ(r.Read(WriteBytes(dir, "bom.txt", "\xef\xbb\xbf")), kReadNoText);
    EXPECT_EQ(r.Read(dir.File("missing.txt")), kReadOpenFailed);
    EXPECT_EQ(r.lastError, 2); // file not found
    // What is not a regular file is refused at once, a FIFO without a writer too.
    ASSERT_EQ(::mkfifo(dir.File("fifo.txt").c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end, so a read
    // that went ahead with either could hang the test.
    for (const std::string& path : {dir.path(), dir.File("fifo.txt"), std::string("/dev/zero")}) {
        EXPECT_EQ(r.Read(path), kReadFailed) << path;
        EXPECT_NE(r.lastError, 0) << path;
        EXPECT_TRUE(r.Text().empty()) << path;
    }
    uint8_t close = 1;
    EXPECT_EQ(r.Read(WriteBytes(dir, "c.txt", "abc"), 0, 64, &close), kReadCancelled);
    // The failed reads above left a nonzero value here, so the cancelled read has cleared it
    // itself.
    EXPECT_EQ(r.lastError, 0);

    // The two sizes stand on either side of the limit: 500000 bytes report no caption, one byte
    // more does. The progress must be hidden again when the read is over, with 100 as its last
    // percentage.
    Reader small;
    ASSERT_EQ(small.Read(WriteBytes(dir, "500000.txt", std::string(500000, 'a'))), 0);
    EXPECT_TRUE(small.progress.captions.empty());
    Reader large;
    ASSERT_EQ(large.Read(WriteBytes(dir, "500001.txt", std::string(500001, 'a'))), 0);
    ASSERT_EQ(large.progress.captions.size(), 1u);
    EXPECT_EQ(large.progress.captions[0], u"読み込み中");
    EXPECT_FALSE(large.progress.shown);
    ASSERT_FALSE(large.progress.percents.empty());
    EXPECT_EQ(large.progress.percents.back(), 100);
    EXPECT_EQ(large.Text().size(), 500001u);
}

TEST(DocumentReading, SampleSizeOfZeroStillDetects) {
    TempFolder dir;
    Reader r;
    ASSERT_EQ(r.Read(WriteBytes(dir, "f.txt", "\x8a\xbf\x8e\x9a"), 0, 0), 0);
    EXPECT_EQ(r.doc->reader.encoding, kEncodingShiftJis);
    EXPECT_EQ(r.Text(), u"漢字");
}

TEST(DocumentReading, TitleAndAuthor) {
    TempFolder dir;
    // Blank lines and lines with only a note are passed over, ruby and "｜" are removed, and the
    // next line is added as the author in full-width brackets. The whole is cut at 64 units: 64
    // T's leave no room for an author, while 60 leave four, which "（Aut" fills without a closing
    // bracket.
    struct Case {
        std::string text; // UTF-8, read as UTF-8
        std::u16string title;
    } cases[] = {
        {"\r\n\r\n羅生門\r\n芥川龍之介\r\n\r\n本文", u"羅生門（芥川龍之介）"},
        {"［＃ここから見出し］\r\n羅生門《らしょうもん》\r\n芥川｜龍之介\r\n", u"羅生門（芥川龍之介）"},
        {std::string(64, 'T') + "\r\nAuthor\r\n", std::u16string(64, u'T')},
        {std::string(60, 'T') + "\r\nAuthor\r\n", std::u16string(60, u'T') + u"（Aut"},
        {"Title only", u"Title only"},
    };
    for (const Case& c : cases) {
        Reader r;
        ASSERT_EQ(r.Read(WriteBytes(dir, "t.txt", c.text), 4), 0);
        EXPECT_EQ(PathText(r.doc->paths[kPathTitle]), c.title);
    }
}

TEST(AppendAnnotatedText, EscapesRubyBracketsAndCutsLines) {
    Reader r;
    ResetDocumentText(*r.doc);
    AppendAnnotatedText(*r.doc, u"《");
    EXPECT_EQ(r.Text(), u"※［＃始め二重山括弧］");
    // The count is 1, although the escaped form takes 11 units in the store.
    EXPECT_EQ(GetAppendedUnitCount(*r.doc), 1u);

    Reader big;
    ResetDocumentText(*big.doc);
    AppendAnnotatedText(*big.doc, std::u16string(3000, u'あ'));
    EXPECT_EQ(LineLengths(*big.store), (std::vector<int>{1024, 1024, 952}));

    // The pair does not fit into the one unit left after 1023, so it opens a new line, which with
    // CR and LF has 4 units. The cut holds across separate calls.
    Reader pair;
    ResetDocumentText(*pair.doc);
    AppendAnnotatedText(*pair.doc, std::u16string(1023, u'a'));
    AppendAnnotatedText(*pair.doc, u"\U0001F600\r\n");
    EXPECT_EQ(LineLengths(*pair.store), (std::vector<int>{1023, 4}));
    EXPECT_TRUE(IsAtLineBreak(*pair.doc));
    EXPECT_EQ(WasLineBreakAppended(*pair.doc), 1);
}

// While noteMarkFlag is set, text with marks is held back, even the part before the first mark, so
// the store stays empty. Once noteInsertionFlag is set, each appended note goes behind the next
// mark in order, and when the second note has filled the last mark, the held text is released.
TEST(AppendAnnotatedText, NotesGoAfterTheirMarks) {
    Reader r;
    ResetDocumentText(*r.doc);
    r.doc->noteMarkFlag = 1;
    AppendAnnotatedText(*r.doc, u"甲※乙※丙《へい》");
    EXPECT_EQ(r.Text(), u"");
    r.doc->noteInsertionFlag = 1;
    AppendAnnotatedText(*r.doc, u"［＃一］");
    AppendAnnotatedText(*r.doc, u"［＃二］");
    // A moved "《" suppresses the escaping of the re-appended text.
    EXPECT_EQ(r.Text(), u"甲※［＃一］乙※［＃二］丙《へい》");
    EXPECT_EQ(r.doc->holding, 0);
}

TEST(AppendAnnotatedText, HoldingIsBounded) {
    Reader r;
    ResetDocumentText(*r.doc);
    r.doc->noteMarkFlag = 1;
    // 200 marks stay under the limit of 256, but 100 more make 300.
    std::u16string marks(300, u'※');
    AppendAnnotatedText(*r.doc, marks.substr(0, 200));
    AppendAnnotatedText(*r.doc, marks.substr(0, 100)); // past 256 marks: the held text goes out
    std::u16string filler(9000, u'x');
    AppendAnnotatedText(*r.doc, filler); // past the hold buffer
    std::u16string text = r.Text();
    // Compares just the first 200 units, which must come out in order and unchanged; what is still
    // held at this point is checked by its size alone.
    EXPECT_EQ(text.substr(0, 200), marks.substr(0, 200));
    EXPECT_LE(r.doc->heldText.size(), static_cast<size_t>(kHoldUnits));
    EXPECT_LE(r.doc->markCount, kMaxMarks);
}

} // namespace
} // namespace text
