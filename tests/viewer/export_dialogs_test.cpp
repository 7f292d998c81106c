// The export dialogs' strips, proposals and choices, and the scrapbook question, headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/strings.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/export_dialogs.h"
#include "settings/app_settings.h"
#include "text/encoding.h"
#include "text/progress_holder.h"
#include "text/text_export.h"
#include "viewer/export_dialogs.h"

#include "../support/file_bytes.h"
#include "../support/test_folder.h"

using namespace viewer;
using namespace resources;
namespace ui = platform::ui;

namespace {

// Runs the export and scrapbook dialogs without a user and checks what they show and store. A test
// installs a modal driver, a callback that receives the dialog's window and works its controls by
// messages, and for a file dialog queues the answer naming the chosen file. Both must be in place
// before the dialog is opened, because that call returns only once the dialog is over. Control
// states are copied into locals inside the driver, while the window still exists. The stored
// choices are then read back from the document file, which the ordinary and the scrapbook export
// share.
struct Strip {
    std::u16string encoding, lineEnd;
    bool markChecked = false, markEnabled = false;
};

// Gives an empty string when nothing is selected, as the index is then negative. The string is
// sized to the text without its terminator; the terminating zero that CB_GETLBTEXT also copies
// lands on the element std::u16string keeps past its end.
std::u16string Selected(ui::WindowHandle d, int32_t id) {
    const intptr_t sel = ui::SendDlgItemMessage(d, id, ui::CB_GETCURSEL, 0, 0);
    if (sel < 0) return u"";
    std::u16string t(size_t(ui::SendDlgItemMessage(d, id, ui::CB_GETLBTEXTLEN, uintptr_t(sel), 0)), u'\0');
    ui::SendDlgItemMessage(d, id, ui::CB_GETLBTEXT, uintptr_t(sel), reinterpret_cast<intptr_t>(t.data()));
    return t;
}

// The values are listed in the order of Strip's fields; swapping two of the same type would still
// compile. Both lists and the box must exist in the dialog, so drivers look for a control of the
// dialog before calling this.
Strip Read(ui::WindowHandle d) {
    return {Selected(d, kExportEncodingList), Selected(d, kExportLineEndList),
            ui::IsDlgButtonChecked(d, kExportMarkBox) == ui::BST_CHECKED,
            ui::IsWindowEnabled(ui::GetDlgItem(d, kExportMarkBox))};
}

// CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE a user's
// choice would cause is sent by hand. Without it the dialog would not learn of the new choice.
void Choose(ui::WindowHandle d, int32_t id, int index) {
    ui::SendDlgItemMessage(d, id, ui::CB_SETCURSEL, uintptr_t(index), 0);
    ui::SendMessage(d, ui::WM_COMMAND, ui::MakeWParam(id, ui::CBN_SELCHANGE), 0);
}

class ExportDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        text::ConstructDocumentFile(*doc);
        // The folders expected further down, /app and /app/Scrapbook, are those of these two
        // paths, so changing a path here means changing the expectations too.
        settings::SetText(app.iniPath, u"/app/RektaViewer.ini");
        settings::SetText(app.scrapbookPath, u"/app/Scrapbook/RektaViewer.srp");
    }
    void TearDown() override {
        // The driver and the queued answers live outside the fixture, and drivers capture a test's
        // locals by reference. Left in place, they would reach into the next test.
        ui::SetModalDriver(nullptr);
        ui::ClearCommonDialogAnswers();
        text::DestroyDocumentFile(doc);
    }
    std::unique_ptr<text::DocumentFile> doc = std::make_unique<text::DocumentFile>();
    settings::AppSettings app;
};

TEST_F(ExportDialogs, TheDocumentsEncodingPreselectsAndJisTakesTheMarkAway) {
    settings::SetText(app.documentPath, u"/books/abc.txt");
    doc->reader.encoding = text::kEncodingUtf8Bom;
    Strip shown, afterJis, afterUtf32;
    ui::SetModalDriver([&](ui::WindowHandle d) {
        // A driver is not bound to one dialog, so it leaves a window without the encoding list
        // alone.
        if (!ui::GetDlgItem(d, kExportEncodingList)) return;
        shown = Read(d);
        Choose(d, kExportEncodingList, 2);
        afterJis = Read(d);
        Choose(d, kExportEncodingList, 10);
        afterUtf32 = Read(d);
        // Picked last, after the final snapshot, so it shows only in the stored line end.
        Choose(d, kExportLineEndList, 3);
    });
    ui::QueueCommonDialogAnswer({true, u"/books/chosen.txt"});
    ASSERT_TRUE(ChooseExportFile(*doc, 0, app));
    EXPECT_EQ(shown.encoding, u"UTF-8");
    EXPECT_EQ(shown.lineEnd, u"変換なし");
    EXPECT_TRUE(shown.markChecked && shown.markEnabled);
    EXPECT_EQ(afterJis.encoding, u"日本語（JIS）");
    EXPECT_FALSE(afterJis.markChecked);
    EXPECT_FALSE(afterJis.markEnabled);
    EXPECT_TRUE(afterUtf32.markEnabled);
    EXPECT_FALSE(afterUtf32.markChecked) << "cleared by JIS, not ticked again";
    EXPECT_EQ(doc->exportEncoding, 10);
    EXPECT_EQ(doc->exportLineEnd, 3);
    // The box ends enabled but clear: the document's encoding ticked it, entry 2 cleared and
    // disabled it, and entry 10 only enabled it again. The stored mark is therefore 0 although the
    // dialog opened with it ticked.
    EXPECT_EQ(doc->exportByteOrderMark, 0);
    EXPECT_EQ(text::PathText(doc->paths[text::kPathExportFile]), u"/books/chosen.txt");
}

TEST_F(ExportDialogs, TheProposedFileAndACancelThatChangesNothing) {
    struct Case {
        const char16_t* document;
        const char16_t *folder, *file;
    };
    // A local document gives its own folder and its name behind "incl_". A web address has no
    // folder to export to, so the application's folder is proposed, with a fixed name that takes
    // nothing from "page.html".
    const Case cases[] = {
        {u"/books/abc.txt", u"/books", u"incl_abc.txt"},
        {u"https://example.invalid/page.html", u"/app", u"incl_webpage.txt"},
    };
    for (const Case& c : cases) {
        // Each case needs a document file without paths, because one that already has a proposal
        // keeps it and the second case would see the first one's result.
        text::DocumentFile fresh;
        text::ConstructDocumentFile(fresh);
        settings::SetText(app.documentPath, c.document);
        ProposeExportFile(fresh, app);
        EXPECT_EQ(text::PathText(fresh.paths[text::kPathExportFolder]), c.folder);
        EXPECT_EQ(text::PathText(fresh.paths[text::kPathExportFile]), c.file);
    }
    // A proposal is made once: what the last dialog chose stays.
    settings::SetText(app.documentPath, u"/books/abc.txt");
    text::SetPathText(doc->paths[text::kPathExportFolder], u"/elsewhere");
    text::SetPathText(doc->paths[text::kPathExportFile], u"/elsewhere/kept.txt");
    // The stored choice and the document's encoding are set apart, so that a cancel which saved
    // the preselected entry would change the 4.
    doc->exportEncoding = 4;
    doc->reader.encoding = text::kEncodingEucJp;
    EXPECT_FALSE(ChooseExportFile(*doc, 0, app)); // no answer queued: cancelled
    EXPECT_EQ(text::PathText(doc->paths[text::kPathExportFile]), u"/elsewhere/kept.txt");
    EXPECT_EQ(doc->exportEncoding, 4);
}

TEST_F(ExportDialogs, EncodingCodesAndListIndexesMapBothWays) {
    // Entry 7, line end 2, mark on. Codes 0 and 20 have no entry and must return this choice
    // unchanged, while the others replace encoding and mark but keep line end 2. Code 7, for
    // example, gives entry 3, line end 2 and mark off.
    const frame::ExportChoice previous{7, 2, 1};
    struct Pre {
        text::EncodingCode code;
        int16_t encoding;
        uint8_t mark;
    };
    const Pre pre[] = {{1, 4, 1},  {4, 5, 0},  {5, 0, 0},   {6, 3, 1},   {7, 3, 0}, {9, 2, 0},
                       {12, 6, 0}, {14, 9, 1}, {17, 11, 1}, {18, 10, 0}, {0, 7, 1}, {20, 7, 1}};
    for (const Pre& p : pre) {
        const frame::ExportChoice c = frame::ExportChoiceForEncoding(p.code, previous);
        EXPECT_EQ(c.encoding, p.encoding) << p.code;
        EXPECT_EQ(c.byteOrderMark, p.mark) << p.code;
        EXPECT_EQ(c.lineEnd, 2) << p.code;
    }
    struct Post {
        int16_t encoding;
        bool mark;
        text::EncodingCode code;
    };
    // For entries with two forms the mark picks the code: entry 3 gives 6 with it and 7 without.
    // Entries 0 and 2 are tried with the mark on although their codes, 5 and 9, turn it off above;
    // the mark must not matter there.
    const Post post[] = {{0, true, 5},   {1, false, 8},   {2, true, 9},   {3, true, 6},   {3, false, 7},
                         {4, true, 1},   {4, false, 3},   {5, true, 2},   {5, false, 4},  {6, true, 11},
                         {6, false, 12}, {7, true, 10},   {8, false, 13}, {9, true, 14},  {9, false, 15},
                         {10, true, 16}, {10, false, 18}, {11, true, 17}, {11, false, 19},
                         // No entry of the list: Shift_JIS.
                         {12, true, text::kEncodingShiftJis}, {12, false, text::kEncodingShiftJis},
                         {-1, false, text::kEncodingShiftJis}};
    for (const Post& p : post)
        EXPECT_EQ(ScrapbookExportEncoding(p.encoding, p.mark), p.code) << p.encoding << p.mark;
    // Every code with a list entry comes back as itself.
    for (text::EncodingCode code = 1; code <= 19; ++code) {
        // The mark has to travel with the entry: codes 6 and 7 both become entry 3, and only the
        // mark leads back to the right one.
        const frame::ExportChoice c = frame::ExportChoiceForEncoding(code, {});
        EXPECT_EQ(ScrapbookExportEncoding(c.encoding, c.byteOrderMark != 0), code) << code;
    }
}

TEST_F(ExportDialogs, TheScrapbookExportProposesItsFileAndListsTheEntries) {
    const std::vector<std::u16string> entries = {u"全て", u"第一章", u"第二章"};
    doc->scrapbookExportChoice = 2;
    Strip shown;
    std::vector<std::u16string> listed;
    std::u16string entry;
    ui::SetModalDriver([&](ui::WindowHandle d) {
        if (!ui::GetDlgItem(d, kScrapbookEntryList)) return;
        shown = Read(d);
        for (intptr_t i = 0; i < ui::SendDlgItemMessage(d, kScrapbookEntryList, ui::CB_GETCOUNT, 0, 0); ++i) {
            // Selected reads just the current entry, so the selection is moved through the list.
            // No CBN_SELCHANGE is sent, so the dialog is not told of these moves.
            ui::SendDlgItemMessage(d, kScrapbookEntryList, ui::CB_SETCURSEL, uintptr_t(i), 0);
            listed.push_back(Selected(d, kScrapbookEntryList));
        }
        ui::SendDlgItemMessage(d, kScrapbookEntryList, ui::CB_SETCURSEL, 0, 0);
        entry = Selected(d, kScrapbookEntryList);
        Choose(d, kScrapbookEntryList, 1);
        Choose(d, kExportEncodingList, 11);
        ui::CheckDlgButton(d, kExportMarkBox, ui::BST_UNCHECKED);
        // CheckDlgButton changes the box without a notification, so the click is reported
        // separately.
        ui::SendMessage(d, ui::WM_COMMAND, ui::MakeWParam(kExportMarkBox, ui::BN_CLICKED), 0);
    });
    ui::QueueCommonDialogAnswer({true, u"/out/scraps.txt"});
    ASSERT_TRUE(ChooseScrapbookExportFile(*doc, 0, app, entries));
    // The folder keeps its proposal, taken from the scrapbook's path, even though the chosen file
    // lies in /out.
    EXPECT_EQ(text::PathText(doc->paths[text::kPathScrapFolder]), u"/app/Scrapbook");
    EXPECT_EQ(text::PathText(doc->paths[text::kPathScrapFile]), u"/out/scraps.txt");
    EXPECT_EQ(shown.encoding, u"日本語（Shift-JIS）"); // the scrapbook export starts from Shift_JIS
    EXPECT_FALSE(shown.markEnabled);
    EXPECT_EQ(listed, entries);
    EXPECT_EQ(entry, u"全て") << "the entry choice starts at 0 every time";
    EXPECT_EQ(doc->scrapbookExportChoice, 1);
    // Entry 11 without the mark is code 19; with it, it would be 17. The list index itself goes to
    // exportEncoding, the field the ordinary export uses too.
    EXPECT_EQ(doc->scrapbookExportEncoding, 19);
    EXPECT_EQ(doc->exportEncoding, 11);

    // A fresh document file proposes "スクラップブック.txt" beside the scrapbook file.
    text::DocumentFile fresh;
    text::ConstructDocumentFile(fresh);
    ui::SetModalDriver(nullptr);
    // No answer is queued, so this is a cancel, yet the proposal stays in the document file. The
    // proposed file is a bare name, whereas an accepted one is a full path.
    EXPECT_FALSE(ChooseScrapbookExportFile(fresh, 0, app, entries));
    EXPECT_EQ(text::PathText(fresh.paths[text::kPathScrapFolder]), u"/app/Scrapbook");
    EXPECT_EQ(text::PathText(fresh.paths[text::kPathScrapFile]), u"スクラップブック.txt");
}

TEST_F(ExportDialogs, TheBusyQuestionAnswersAppendOverwriteOrCancel) {
    struct Case {
        int32_t inUse;
        int32_t button; // 0: the window is closed
        int32_t result;
        const char16_t* line;
    };
    // The line about the scrapbook being in use depends on inUse alone. Closing the window counts
    // as Cancel, and both give 3.
    const Case cases[] = {{0, kScrapbookAppend, 2, u""},
                          {1, kScrapbookOverwrite, 1, u"スクラップは現在使用中です。"},
                          {1, ui::IDCANCEL, 3, u"スクラップは現在使用中です。"},
                          {0, 0, 3, u""}};
    for (const Case& c : cases) {
        std::u16string caption, line;
        ui::SetModalDriver([&](ui::WindowHandle d) {
            caption = ui::GetWindowText(d);
            line = ui::GetWindowText(ui::GetDlgItem(d, kScrapbookInUseLine));
            if (c.button)
                ui::UserClick(ui::GetDlgItem(d, c.button));
            else
                ui::SendMessage(d, ui::WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(ShowScrapbookBusyDialog(*doc, 0, c.inUse), c.result) << c.button;
        EXPECT_EQ(caption, u"スクラップブックチェック");
        EXPECT_EQ(line, c.line);
    }
}

// The encoding and line-end lists of the strip store their first and last entries each into its own
// setting, and the scrapbook's entry list its last one.
TEST_F(ExportDialogs, EachStripListStoresItsFirstAndLastEntries) {
    settings::SetText(app.documentPath, u"/books/abc.txt");
    struct Row {
        bool encodingLast, lineEndLast;
    };
    // One list takes its last entry while the other takes its first, so a value stored in the
    // other list's setting shows up.
    for (const Row& r : {Row{false, true}, Row{true, false}}) {
        SCOPED_TRACE(r.encodingLast);
        intptr_t encodings = 0, lineEnds = 0;
        ui::SetModalDriver([&](ui::WindowHandle d) {
            if (!ui::GetDlgItem(d, kExportEncodingList)) return;
            encodings = ui::SendDlgItemMessage(d, kExportEncodingList, ui::CB_GETCOUNT, 0, 0);
            lineEnds = ui::SendDlgItemMessage(d, kExportLineEndList, ui::CB_GETCOUNT, 0, 0);
            Choose(d, kExportEncodingList, r.encodingLast ? int(encodings - 1) : 0);
            Choose(d, kExportLineEndList, r.lineEndLast ? int(lineEnds - 1) : 0);
        });
        ui::QueueCommonDialogAnswer({true, u"/books/chosen.txt"});
        ASSERT_TRUE(ChooseExportFile(*doc, 0, app));
        // The counts start at 0, so this also fails when the driver never met the dialog. More
        // than two entries keep first and last apart.
        ASSERT_GT(encodings, 2);
        ASSERT_GT(lineEnds, 2);
        EXPECT_EQ(doc->exportEncoding, r.encodingLast ? encodings - 1 : 0);
        EXPECT_EQ(doc->exportLineEnd, r.lineEndLast ? lineEnds - 1 : 0);
    }

    const std::vector<std::u16string> entries = {u"全て", u"第一章", u"第二章"};
    ui::SetModalDriver([&](ui::WindowHandle d) {
        if (ui::GetDlgItem(d, kScrapbookEntryList)) Choose(d, kScrapbookEntryList, 2);
    });
    ui::QueueCommonDialogAnswer({true, u"/out/scraps.txt"});
    ASSERT_TRUE(ChooseScrapbookExportFile(*doc, 0, app, entries));
    EXPECT_EQ(doc->scrapbookExportChoice, 2);
}

// Each entry of the line-end list, chosen, writes the line break it is labelled with.
TEST_F(ExportDialogs, EachLineEndLabelNamesTheBreakItsChoiceWrites) {
    settings::SetText(app.documentPath, u"/books/abc.txt");
    const std::filesystem::path dir = rekta_test::FreshTestFolder("line_ends");
    struct Row {
        const char16_t* label;
        std::string written;
    };
    // The text holds both kinds of break, so that keeping them differs from every rewrite.
    const Row rows[] = {
        {u"変換なし", "a\r\nb\n"},
        {u"CR+LF", "a\r\nb\r\n"},
        {u"LF", "a\nb\n"},
        {u"CR", "a\rb\r"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(platform::Utf16ToUtf8(r.label));
        const std::filesystem::path file = dir / "out.txt";
        // A file left by the previous row must not pass for this row's output.
        std::filesystem::remove(file);
        bool found = false;
        ui::SetModalDriver([&](ui::WindowHandle d) {
            if (!ui::GetDlgItem(d, kExportLineEndList)) return;
            // Starting at -1 searches from the top. The match must be exact, since "CR" is also
            // the beginning of "CR+LF".
            const intptr_t at = ui::SendDlgItemMessage(d, kExportLineEndList, ui::CB_FINDSTRINGEXACT,
                                                       uintptr_t(-1), reinterpret_cast<intptr_t>(r.label));
            if (at < 0) return;
            found = true;
            // Entry 0 writes this plain ASCII text as one byte per character without a mark, which
            // the expected strings rely on.
            Choose(d, kExportEncodingList, 0);
            Choose(d, kExportLineEndList, int(at));
            EXPECT_EQ(Read(d).lineEnd, r.label);
        });
        // The answer names a real path here, because the export below writes to the file the
        // dialog stored.
        ui::QueueCommonDialogAnswer({true, platform::Utf8ToUtf16(file.string())});
        ASSERT_TRUE(ChooseExportFile(*doc, 0, app));
        ASSERT_TRUE(found);
        text::ProgressHolder progress;
        doc->progress = &progress;
        int32_t records = 0, lastError = 0;
        // A CR+LF pair counts as one break: with "CR", "a\r\nb\n" becomes "a\rb\r", not
        // "a\r\rb\r".
        ASSERT_EQ(text::ExportTextRecords(
                      *doc, u"a\r\nb\n", [](size_t) { return true; }, &records, &lastError),
                  0);
        // The holder is local to this round, so the document file must let go of it before it is
        // destroyed.
        doc->progress = nullptr;
        EXPECT_EQ(test_support::ReadAll(file), r.written);
    }
}

} // namespace
