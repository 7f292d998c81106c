// The export of the result list: rows, pieces, line ends, encodings and marks, the file it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "grep/result_export.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "settings/error_box.h"
#include "support/grep_fixtures.h"

namespace grep::testing {
namespace {

namespace ui = platform::ui;

// Each test fills a ResultList through AddRows, has Export write it to out.txt in a temporary
// folder and compares the bytes read back with literal ones. Codes for line end, path mode and
// encoding are passed as bare numbers, so the expected strings are what ties each number to its
// effect. The two save dialog tests export nothing: they queue the file dialog's answer, work the
// extra controls from a modal driver, and look at the choices that come back. The list and folder
// are made anew for each test, but recorded message boxes, the modal driver and the program name
// live outside the fixture.
class ResultExport : public ::testing::Test {
protected:
    void SetUp() override { ConstructResultList(list); }
    // A file's rows: each line with its matches (start, length).
    void AddRows(std::u16string_view path,
                 const std::vector<std::pair<std::u16string, std::vector<MatchRange>>>& rows) {
        // One file entry serves all rows of the call; its title and author are the third and
        // fourth columns of every expected row.
        const uint32_t file = AddHitFile(list, path, u"題名", u"作者");
        int line = 1;
        for (const auto& [text, matches] : rows) {
            // Every row needs at least one match, since front() on an empty vector is undefined.
            // Line numbers start again at 1 with each call.
            AppendHitRow(list, file, line++, text, matches.front());
            // The first match went in with the row. The others must follow before the next row is
            // appended, because they attach to whichever row is last.
            for (size_t i = 1; i < matches.size(); ++i)
                AddMatchToLastRow(list, matches[i]);
        }
    }
    // The choices are taken by value, so setting the path here leaves the caller's copy alone. A
    // failed export is reported by EXPECT, as gtest's ASSERT macros cannot be used in a function
    // that returns a value; the file is then still read.
    std::string Export(ResultExportChoices c, int16_t pathMode = 0, int32_t* rowsOut = nullptr) {
        c.path = platform::Utf8ToUtf16(folder.File("out.txt"));
        int32_t rows = 0, error = 0;
        EXPECT_EQ(ExportResultList(c, list, pathMode, nullptr, &rows, &error, 0), 0);
        if (rowsOut) *rowsOut = rows;
        // Binary mode hands back line ends, zero bytes and marks exactly as written.
        std::ifstream in(folder.File("out.txt"), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    ResultList list;
    TempFolder folder;
};

TEST_F(ResultExport, RowsAreTabSeparatedWithTheChosenLineEnd) {
    // The three rows end in CR LF, LF and CR, so a line end copied from the row would show in two
    // of them.
    AddRows(u"/d/a.txt", {{u"雪の駅\r\n", {{0, 1}}}, {u"雪の夜\n", {{0, 1}}}, {u"雪\r", {{0, 1}}}});
    ResultExportChoices c;
    c.matchedOnly = 0;
    // Choice 1 writes CR LF whatever the row had: 雪の夜 with a lone LF comes out with CR LF.
    c.lineEnd = 1;
    int32_t rows = 0;
    EXPECT_EQ(Export(c, 0, &rows), "1\t/d/a.txt\t題名\t作者\t1\t雪の駅\r\n"
                                   "2\t/d/a.txt\t題名\t作者\t2\t雪の夜\r\n"
                                   "3\t/d/a.txt\t題名\t作者\t3\t雪\r\n");
    EXPECT_EQ(rows, 3);
}

TEST_F(ResultExport, MatchedPiecesLineEndsAndPathModes) {
    AddRows(u"/d/sub/a.txt", {{u"abcabc\n", {{0, 2}, {3, 3}}}, {u"xyz\r\n", {{1, 1}}}, {u"end", {{0, 3}}}});
    struct Case {
        uint8_t matchedOnly;
        int16_t lineEnd, pathMode;
        std::string expected;
    };
    // Line end 0 keeps the row's own and gives CR LF to a row without one, as "end" shows; 2
    // writes LF and 3 writes CR. In the first case the matches {0,2} and {3,3} of abcabc become ab
    // and abc with a tab between them. Path mode 0 writes the whole path, 1 the file name, 2
    // sub/a.txt.
    const Case cases[] = {
        {1, 0, 0,
         "1\t/d/sub/a.txt\t題名\t作者\t1\tab\tabc\n2\t/d/sub/a.txt\t題名\t作者\t2\ty\r\n"
         "3\t/d/sub/a.txt\t題名\t作者\t3\tend\r\n"},
        {0, 2, 1,
         "1\ta.txt\t題名\t作者\t1\tabcabc\n2\ta.txt\t題名\t作者\t2\txyz\n3\ta.txt\t題名\t作者\t3\tend\n"},
        {0, 3, 2,
         "1\tsub/a.txt\t題名\t作者\t1\tabcabc\r2\tsub/a.txt\t題名\t作者\t2\txyz\r3\tsub/"
         "a.txt\t題名\t作者\t3\tend\r"},
    };
    for (const Case& k : cases) {
        ResultExportChoices c;
        c.matchedOnly = k.matchedOnly;
        c.lineEnd = k.lineEnd;
        EXPECT_EQ(Export(c, k.pathMode), k.expected) << int(k.lineEnd);
    }
}

TEST_F(ResultExport, RowsWhoseTextsWentToDiskExportAsRowsInMemory) {
    // Lines long and short, with hits at their start, middle and end, one past the units kept.
    std::vector<std::pair<std::u16string, std::vector<MatchRange>>> rows;
    // Lengths step by 29 and wrap at 900, so row 31 has 899 units and row 32 has 28. Every
    // character is a single UTF-16 unit, so no match can cut a surrogate pair.
    for (int i = 0; i < 200; ++i) {
        std::u16string line;
        for (int k = 0; k < i * 29 % 900; ++k)
            line += static_cast<char16_t>(k % 4 ? 0x3042 + k % 70 : 0x4E00 + (i + k) % 5000);
        // Taken before 猫 is appended, so the match {n, 1} is exactly 猫, the last character ahead
        // of the line end. Row 0 has n = 0, and its middle match {0, 2} takes in 猫 and the CR.
        const int32_t n = static_cast<int32_t>(line.size());
        line += i % 3 == 0 ? u"猫\r\n" : i % 3 == 1 ? u"猫\n" : u"猫";
        rows.push_back({line, {{0, 1}, {n / 2, 2}, {n, 1}}});
    }
    // The second match covers units 16383 to 16387 and so lies across unit 16384.
    rows.push_back({std::u16string(17000, u'\u732B') + u"\r\n", {{5, 3}, {16383, 5}}});
    // Indexed by matchedOnly: 0 holds whole lines, 1 the matched pieces.
    std::string inMemory[2], onDisk[2];
    for (uint8_t matched : {0, 1}) {
        ResultExportChoices c;
        c.matchedOnly = matched;
        ClearResultList(list);
        // The second pass follows one that kept texts on disk, so the memory limits are set again
        // before rows are added.
        list.chunkBytes = size_t(2) << 20;
        list.textMemoryBytes = kTextMemoryBytes;
        AddRows(u"/d/a.txt", rows);
        inMemory[matched] = Export(c);
        ClearResultList(list);
        // Called on the emptied list, ahead of AddRows, so that the rows are stored under the
        // small limit.
        KeepTextsOnDisk(list, folder, 1024);
        AddRows(u"/d/a.txt", rows);
        ASSERT_TRUE(list.scratch);
        // Shows that texts really reached the scratch file; otherwise the comparison below could
        // be memory against memory.
        EXPECT_GT(list.scratch->Size(), uint64_t(100000));
        onDisk[matched] = Export(c);
    }
    // Two exports that were wrong in the same way would still be equal, so one row is checked
    // against its source. Index 198 divides by 3, so its text ends in CR LF, and taking off two
    // units leaves the bare line.
    EXPECT_NE(inMemory[0].find("\t199\t" +
                               platform::Utf16ToUtf8(rows[198].first.substr(0, rows[198].first.size() - 2)) +
                               "\r\n"),
              std::string::npos);
    EXPECT_EQ(onDisk[0], inMemory[0]);
    EXPECT_EQ(onDisk[1], inMemory[1]);
}

TEST_F(ResultExport, EncodingsAndTheirMarks) {
    AddRows(u"p", {{u"A\U0001F600", {{0, 1}}}});
    struct Case {
        int16_t encoding;
        uint8_t mark;
        std::string start, end;
    };
    // U+1F600 is the pair D83D DE00 in UTF-16. Encoding 5 writes it big-endian, 10 as one
    // four-byte little-endian unit, 9 as three bytes for each surrogate, 3 as four bytes of UTF-8.
    // Strings holding zero bytes carry an explicit length, and "\x00" stands apart from "A"
    // because the hex escape would otherwise swallow the letter. Without a mark the file starts at
    // the row number, "1".
    const Case cases[] = {
        {5, 1, "\xFE\xFF",
         std::string("\x00"
                     "A\xD8\x3D\xDE\x00\x00\r\x00\n",
                     10)},
        {10, 1, std::string("\xFF\xFE\x00\x00", 4),
         std::string("A\x00\x00\x00\x00\xF6\x01\x00\r\x00\x00\x00\n\x00\x00\x00", 16)},
        {9, 0, "1", "A\xED\xA0\xBD\xED\xB8\x80\r\n"},
        {3, 0, "1", "A\xF0\x9F\x98\x80\r\n"},
        {3, 1, "\xEF\xBB\xBF", "A\xF0\x9F\x98\x80\r\n"},
    };
    for (const Case& k : cases) {
        ResultExportChoices c;
        c.matchedOnly = 0;
        c.encoding = k.encoding;
        c.byteOrderMark = k.mark;
        const std::string bytes = Export(c);
        EXPECT_TRUE(bytes.starts_with(k.start)) << k.encoding;
        EXPECT_TRUE(bytes.ends_with(k.end)) << k.encoding;
    }
}

// A path whose name is not UTF-8 is written with the name's own bytes where the encoding writes ASCII as
// bytes, so the export still names the file; nothing of it counts as not representable. Elsewhere the
// name is written as it is shown.
TEST_F(ResultExport, ANameThatIsNotUtf8KeepsItsBytes) {
    const std::string name = "/t/\x8F\x63\x82\xA0.txt"; // 縦あ.txt in Shift_JIS
    AddRows(platform::NameFromNative(name), {{u"猫", {{0, 1}}}});
    const struct {
        int16_t encoding;
        std::string path;
    } cases[] = {
        {0, name},
        {3, name},
        {4, std::string("/\0t\0/\0\x26\x7e\x42\x30.\0t\0x\0t\0", 18)}, // UTF-16LE of the name shown
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.encoding);
        ResultExportChoices c;
        c.matchedOnly = 0;
        c.encoding = k.encoding;
        c.byteOrderMark = 0;
        // Cleared for each case, so a notice from one encoding is not counted against the next.
        platform::ClearRecordedMessageBoxes();
        const std::string bytes = Export(c);
        EXPECT_NE(bytes.find(k.path), std::string::npos) << ::testing::PrintToString(bytes);
        EXPECT_TRUE(platform::RecordedMessageBoxes().empty()) << "no character was lost";
    }
}

TEST_F(ResultExport, TheSubstitutionNoticeIsTitledWithTheSearchProgram) {
    AddRows(u"p", {{u"A\U0001F600\r\n", {{0, 1}}}});
    settings::SetProgramName(u"kibGrep");
    platform::ClearRecordedMessageBoxes();
    ResultExportChoices c;
    c.matchedOnly = 0;
    c.encoding = 0; // Shift-JIS has no emoji
    Export(c);
    const std::vector<platform::MessageBoxRecord> boxes = platform::RecordedMessageBoxes();
    // One notice for the export, and Export has already checked that a substituted character is no
    // failure. The size must hold before boxes[0] is read.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, u"kibGrep");
    EXPECT_NE(boxes[0].text.find(u"代替文字"), std::u16string::npos);
}

TEST_F(ResultExport, AnExportOverALongerFileLeavesNoOldBytes) {
    AddRows(u"p", {{u"x\r\n", {{0, 1}}}});
    // The temporary stream closes at the end of this statement, so all 5000 bytes are in the file
    // before the export writes its 23.
    std::ofstream(folder.File("out.txt"), std::ios::binary) << std::string(5000, 'Z');
    ResultExportChoices c;
    c.matchedOnly = 0;
    EXPECT_EQ(Export(c), "1\tp\t題名\t作者\t1\tx\r\n");
}

TEST_F(ResultExport, TheSaveDialogProposesItsNameAndGreysTheMarkForCodePages) {
    ResultExportChoices choices;
    std::vector<bool> markEnabled;
    std::u16string proposed;
    // The driver may be handed other windows, so it acts only on one that has the encoding list.
    // Index 10 is picked last and is therefore the encoding stored.
    ui::SetModalDriver([&](ui::WindowHandle hook) {
        if (!ui::GetDlgItem(hook, kExportEncoding)) return;
        for (int index : {3, 0, 7, 10}) {
            ui::SendDlgItemMessage(hook, kExportEncoding, ui::CB_SETCURSEL, uintptr_t(index), 0);
            // CB_SETCURSEL does not notify the parent, so the change message that updates the
            // mark's check box is sent by hand.
            ui::SendMessage(hook, ui::WM_COMMAND, ui::MakeWParam(kExportEncoding, ui::CBN_SELCHANGE), 0);
            markEnabled.push_back(ui::IsWindowEnabled(ui::GetDlgItem(hook, kExportByteOrderMark)));
        }
    });
    // Queued beforehand, because the call below does not return until the dialog has been
    // answered.
    ui::QueueCommonDialogAnswer({true, platform::Utf8ToUtf16(folder.File("chosen.txt"))});
    ASSERT_TRUE(ChooseResultExportFile(choices, 0));
    ui::SetModalDriver(nullptr);
    EXPECT_EQ(markEnabled, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(choices.encoding, 10);
    EXPECT_EQ(choices.path, platform::Utf8ToUtf16(folder.File("chosen.txt")));
}

// Each control of the save dialog opens on its own choice and stores the one picked, the first and last
// entries of both lists included; the encoding and the mark open afresh (UTF-8, no mark) whatever the
// last export chose.
TEST_F(ResultExport, EachSaveDialogControlShowsAndStoresItsOwnChoice) {
    // In the first case the matched-only box opens checked and the click clears it, storing 0,
    // while the mark opens clear and the click stores 1.
    const struct {
        uint8_t matchedOnly;
        int16_t lineEnd;
        int32_t pickedEncoding, pickedLineEnd;
        bool clickMatched, clickMark;
        int16_t storedEncoding, storedLineEnd;
        uint8_t storedMatched, storedMark;
    } cases[] = {
        {1, 3, 11, 0, true, true, 11, 0, 0, 1},
        {0, 0, 0, 3, true, false, 0, 3, 1, 0},
        {1, 2, 10, 1, false, true, 10, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pickedEncoding);
        ResultExportChoices choices;
        choices.matchedOnly = c.matchedOnly;
        choices.lineEnd = c.lineEnd;
        // Neither value is what the dialog should open with, so carrying over the last export's
        // choices would show.
        choices.encoding = 7;
        choices.byteOrderMark = 1;
        // Each starting value differs from the one expected, so the checks fail if the driver
        // never reaches the dialog; -2 also differs from the -1 that CB_GETCURSEL gives for no
        // selection.
        bool matchedShown = !c.matchedOnly, markShown = true;
        intptr_t encodingShown = -2, lineEndShown = -2, encodings = 0, lineEnds = 0;
        ui::SetModalDriver([&](ui::WindowHandle hook) {
            if (!ui::GetDlgItem(hook, kExportEncoding)) return;
            matchedShown = ui::IsDlgButtonChecked(hook, kExportMatchedOnly) == ui::BST_CHECKED;
            markShown = ui::IsDlgButtonChecked(hook, kExportByteOrderMark) == ui::BST_CHECKED;
            encodingShown = ui::SendDlgItemMessage(hook, kExportEncoding, ui::CB_GETCURSEL, 0, 0);
            lineEndShown = ui::SendDlgItemMessage(hook, kExportLineEnd, ui::CB_GETCURSEL, 0, 0);
            encodings = ui::SendDlgItemMessage(hook, kExportEncoding, ui::CB_GETCOUNT, 0, 0);
            lineEnds = ui::SendDlgItemMessage(hook, kExportLineEnd, ui::CB_GETCOUNT, 0, 0);
            EXPECT_TRUE(ui::UserSelect(ui::GetDlgItem(hook, kExportEncoding), c.pickedEncoding));
            EXPECT_TRUE(ui::UserSelect(ui::GetDlgItem(hook, kExportLineEnd), c.pickedLineEnd));
            if (c.clickMatched) ui::UserClick(ui::GetDlgItem(hook, kExportMatchedOnly));
            if (c.clickMark) ui::UserClick(ui::GetDlgItem(hook, kExportByteOrderMark));
        });
        ui::QueueCommonDialogAnswer({true, platform::Utf8ToUtf16(folder.File("chosen.txt"))});
        ASSERT_TRUE(ChooseResultExportFile(choices, 0));
        ui::SetModalDriver(nullptr);
        EXPECT_EQ(matchedShown, c.matchedOnly == 1);
        EXPECT_FALSE(markShown);
        EXPECT_EQ(encodingShown, 3);
        EXPECT_EQ(lineEndShown, c.lineEnd);
        // Twelve and four entries make 11 and 3 the last indices, which the cases above pick.
        EXPECT_EQ(encodings, 12);
        EXPECT_EQ(lineEnds, 4);
        EXPECT_EQ(choices.encoding, c.storedEncoding);
        EXPECT_EQ(choices.lineEnd, c.storedLineEnd);
        EXPECT_EQ(choices.matchedOnly, c.storedMatched);
        EXPECT_EQ(choices.byteOrderMark, c.storedMark);
    }
}

TEST_F(ResultExport, TheCountBoxPutsACommaEveryThreeDigits) {
    // One digit takes no comma, 1000 is the smallest number that takes one, and 1234567 takes two.
    const std::pair<int32_t, std::u16string> cases[] = {{3, u"3 件出力しました。"},
                                                        {1234567, u"1,234,567 件出力しました。"},
                                                        {1000, u"1,000 件出力しました。"}};
    for (const auto& [rows, text] : cases)
        EXPECT_EQ(frame::ExportCountText(rows), text);
}

} // namespace
} // namespace grep::testing
