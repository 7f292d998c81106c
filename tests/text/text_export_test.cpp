/*
 * Exports short texts into a temporary folder and checks the bytes on disk, the record counts and
 * the errors reported. An Exporter sets the options in a document and runs the export. The round
 * trip then loads the file into a second document through ReadBack and compares it with the text
 * WithLineEnds predicts. Other tests compare the raw bytes instead, where a reader could hide a
 * difference. The last one also checks how a text is cut into records.
 */
#include "text/text_export.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/message_box.h"
#include "support/text_fixtures.h"

namespace text {
namespace {

using testing::TempFolder;

// One document set up for export. The document keeps a pointer to the progress member, so an
// Exporter has to stay where it was built. Both results start at -1, so a value the export never
// set can't pass for a real 0.
struct Exporter {
    std::unique_ptr<DocumentFile> doc = std::make_unique<DocumentFile>();
    ProgressHolder progress;
    int32_t records = -1, lastError = -1;
    Exporter(const std::string& path, int16_t encoding, int16_t lineEnd, bool bom) {
        ConstructDocumentFile(*doc);
        doc->progress = &progress;
        SetPathText(doc->paths[kPathExportFile], testing::U16(path));
        doc->exportEncoding = encoding;
        doc->exportLineEnd = lineEnd;
        doc->exportByteOrderMark = bom ? 1 : 0;
    }
    // The selection accepts every unit, so every record is written. Returns the export's own
    // result, 0 on success.
    int32_t ExportAll(std::u16string_view text) {
        return ExportTextRecords(
            *doc, text, [](size_t) { return true; }, &records, &lastError);
    }
};

// Loads a file with its encoding given and not guessed. charSelect is the export encoding plus
// one: UTF-8 is 3 as an export encoding and 4 here. StoreText copies the text out before the local
// store goes.
std::u16string ReadBack(const std::string& path, int16_t charSelect) {
    auto doc = std::make_unique<DocumentFile>();
    TextStore store;
    ConstructDocumentFile(*doc);
    doc->reader.store = &store;
    doc->reader.charSelect = charSelect;
    int32_t err = 0;
    LoadDocumentText(*doc, testing::U16(path), &err, 64, nullptr);
    return testing::StoreText(store);
}

// Works out the text expected after an export, apart from the export code itself. With kLineEndLf,
// "a\r\nb\rc" becomes "a\nb\nc"; with kLineEndKeep the text is unchanged.
std::u16string WithLineEnds(std::u16string_view text, int16_t lineEnd) {
    if (lineEnd == kLineEndKeep) return std::u16string(text);
    std::u16string_view brk = lineEnd == kLineEndCrLf ? u"\r\n" : lineEnd == kLineEndLf ? u"\n" : u"\r";
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            // Steps over the LF of a CR LF pair, which would otherwise give two breaks.
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            out += brk;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST(TextExport, EveryEncodingRoundTrips) {
    TempFolder dir;
    // Holds all three breaks and a last record without one, so it cuts into four records.
    const std::u16string japanese = u"かなカナ漢字①㈱髙﨑\r\n二行目\r三行目\n最後";
    const std::u16string unicode = japanese + u"\U0001F600絵文字";
    struct Case {
        int16_t encoding;
        std::u16string text;
    } cases[] = {
        {kExportShiftJis, japanese},     {kExportEucJp, japanese},
        {kExportJis, japanese},          {kExportUtf8, unicode},
        {kExportUtf16Le, unicode},       {kExportUtf16Be, unicode},
        {kExportUtf7, unicode},          {kExportWindows1252, u"café €\r\nŒuvre"},
        {kExportUhc, u"가나다\r\n漢字"}, {kExportCesu8, unicode},
        {kExportUtf32Le, unicode},       {kExportUtf32Be, unicode},
    };
    for (const Case& c : cases) {
        for (bool bom : {false, true}) {
            // 0 to 3 run from kLineEndKeep to kLineEndCr.
            for (int16_t lineEnd = 0; lineEnd <= 3; ++lineEnd) {
                std::string path = dir.File("out.txt");
                Exporter e(path, c.encoding, lineEnd, bom);
                ASSERT_EQ(e.ExportAll(c.text), 0);
                EXPECT_EQ(e.records, int(CutExportRecords(c.text, 0, c.text.size()).size())) << c.encoding;
                std::string bytes = testing::ReadBytes(path);
                std::string_view mark = ExportByteOrderMark(c.encoding);
                if (bom && !mark.empty()) { EXPECT_EQ(bytes.substr(0, mark.size()), mark) << c.encoding; }
                if (!bom || mark.empty()) {
                    // Where ExportByteOrderMark returns nothing, the start of the file is checked
                    // directly: only UTF-7 with the mark asked for may begin with "+/v8".
                    bool utf7Mark = bom && c.encoding == kExportUtf7;
                    EXPECT_EQ(bytes.rfind("+/v8", 0) == 0, utf7Mark) << c.encoding;
                }
                EXPECT_EQ(ReadBack(path, c.encoding + 1), WithLineEnds(c.text, lineEnd))
                    << "encoding " << c.encoding << " bom " << bom << " line end " << lineEnd;
            }
        }
    }
}

// A mark is asked for each time, yet the file must hold just the two letters.
TEST(TextExport, MarksOnlyWhereTheEncodingHasOne) {
    TempFolder dir;
    for (int16_t encoding : {kExportShiftJis, kExportEucJp, kExportJis, kExportWindows1252, kExportUhc}) {
        Exporter e(dir.File("o.txt"), encoding, 0, true);
        ASSERT_EQ(e.ExportAll(u"ab"), 0);
        EXPECT_EQ(testing::ReadBytes(dir.File("o.txt")), "ab");
    }
}

// CESU-8 writes each unit on its own, in one, two or three bytes by its value; a surrogate pair is two
// three-byte sequences.
TEST(TextExport, Cesu8WritesEachUnitByItsValue) {
    TempFolder dir;
    Exporter e(dir.File("o.txt"), kExportCesu8, 0, false);
    // The units sit at the edges of each length: 7F is the last of one byte, 80 and 7FF bound two
    // bytes, 800 begins three. U+1F600 is the pair D83D DE00, written as ED A0 BD and ED B8 80.
    ASSERT_EQ(e.ExportAll(u"\u007F\u0080\u07FF\u0800\uFFFD\U0001F600"), 0);
    EXPECT_EQ(testing::ReadBytes(dir.File("o.txt")),
              "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBD\xED\xA0\xBD\xED\xB8\x80");
}

TEST(TextExport, SurrogatePairAtThePieceEndStaysWhole) {
    TempFolder dir;
    // The 2047 letters put the high surrogate at index 2047 and the low one at 2048, so a cut
    // after 2048 units would split the pair.
    std::u16string text = std::u16string(2047, u'a') + u"\U0001F600" + std::u16string(951, u'b');
    Exporter e(dir.File("o.txt"), kExportUtf8, 0, false);
    ASSERT_EQ(e.ExportAll(text), 0);
    EXPECT_EQ(ReadBack(dir.File("o.txt"), 4), text);
}

TEST(TextExport, OnlySelectedRecordsAndNoOldTail) {
    TempFolder dir;
    std::string path = testing::WriteBytes(dir, "o.txt", std::string(10000, 'x'));
    Exporter e(path, kExportShiftJis, kLineEndLf, false);
    std::u16string text = u"one\r\ntwo\r\nthree";
    // Units 5 and 6 are the "tw" of "two", which is enough to write the whole record, with its CR
    // LF turned into LF. The 10,000 old bytes must be gone.
    ASSERT_EQ(ExportTextRecords(
                  *e.doc, text, [](size_t i) { return i >= 5 && i < 7; }, &e.records, &e.lastError),
              0);
    EXPECT_EQ(e.records, 1);
    EXPECT_EQ(testing::ReadBytes(path), "two\n");
    EXPECT_EQ(e.progress.captions, std::vector<std::u16string>{u"出力中"});

    // With nothing selected the export still succeeds and leaves a file holding only the mark.
    Exporter none(path, kExportUtf16Le, 0, true);
    ASSERT_EQ(ExportTextRecords(
                  *none.doc, text, [](size_t) { return false; }, &none.records, &none.lastError),
              0);
    EXPECT_EQ(none.records, 0);
    EXPECT_EQ(testing::ReadBytes(path), "\xff\xfe");
}

TEST(TextExport, SubstitutionsAreCountedAndReported) {
    TempFolder dir;
    // The recorded boxes outlast a single export, so they are cleared for the count of one below
    // to hold.
    platform::ClearRecordedMessageBoxes();
    Exporter e(dir.File("o.txt"), kExportShiftJis, 0, false);
    ASSERT_EQ(e.ExportAll(u"a\U0001F600b\u00E9"), 0);
    EXPECT_EQ(testing::ReadBytes(dir.File("o.txt")), "a?b?");
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The surrogate pair counts as one substitution and the accented letter as another: 2, not 3.
    EXPECT_NE(boxes[0].text.find(u" 2 "), std::u16string::npos);
    EXPECT_EQ(boxes[0].flags & platform::kMbIconInformation, platform::kMbIconInformation);
}

TEST(TextExport, JisShiftStateEndsWithEachExport) {
    TempFolder dir;
    Exporter first(dir.File("a.txt"), kExportJis, 0, false);
    ASSERT_EQ(first.ExportAll(u"あ"), 0);
    // ESC $ B switches to two-byte characters, 24 22 is the character, and ESC ( B returns to
    // ASCII.
    EXPECT_EQ(testing::ReadBytes(dir.File("a.txt")), "\x1b$B$\"\x1b(B");
    first.doc->exportMlangMode = 3; // as if left in two-byte mode
    SetPathText(first.doc->paths[kPathExportFile], testing::U16(dir.File("b.txt")));
    ASSERT_EQ(first.ExportAll(u"a"), 0);
    // A leftover mode would show here as an escape sequence before the letter.
    EXPECT_EQ(testing::ReadBytes(dir.File("b.txt")), "a");
}

TEST(TextExport, OpenFailureAndRecordCutting) {
    TempFolder dir;
    Exporter e(dir.File("missing/o.txt"), kExportUtf8, 0, false);
    // The parent folder doesn't exist, so the open fails; 2 is the system's number for no such
    // file.
    EXPECT_EQ(e.ExportAll(u"a"), 3801);
    EXPECT_EQ(e.lastError, 2);
    // The range starts at index 5, the "d" of "cd", so the first record reaches back to 4. Its
    // body ends at 6, before the CR, and its end at 7 includes it.
    auto records = CutExportRecords(u"ab\r\ncd\ref\ngh", 5, 12);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].start, 4u); // from the unit after the previous break
    EXPECT_EQ(records[0].bodyEnd, 6u);
    EXPECT_EQ(records[0].end, 7u);
    EXPECT_EQ(records[2].start, 10u);
    EXPECT_EQ(records[2].end, 12u);
}

} // namespace
} // namespace text
