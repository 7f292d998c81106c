/*
 * Exports the selected records of a laid-out document to a temporary file and reads the file back.
 * The tests paginate text with PaginationBench, mark display lines through Select and pass a
 * DocumentFile whose ProgressHolder records what the user would see. A record with any selected
 * line is written whole and once, in document order. A close request ends the walk early, yet the
 * call still returns 0.
 */
#include "pageview/document_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "compose/display_line.h"
#include "pageview/view_position.h"
#include "settings/app_settings.h"
#include "support/scripted_composer.h"
#include "text/document_file.h"
#include "text/progress_holder.h"
#include "text/text_export.h"

namespace pageview {
namespace {

using testing::PaginationBench;

// The process id keeps test programs running side by side apart. Within one process the path is
// always the same, so only one ExportFile should exist at a time.
std::string ExportPath() {
    return (std::filesystem::temp_directory_path() / ("rekta_export_" + std::to_string(::getpid()) + ".txt"))
        .string();
}

// Joins byte pairs with the low byte first. The casts to uint8_t keep a negative char from filling
// the upper half. A file that can't be opened reads as empty.
std::u16string ReadUtf16(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(
            static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    return out;
}

// A document file that exports UTF-16LE to a temporary path, reporting to its own progress holder.
struct ExportFile {
    // Declared before doc so that it is destroyed after it, as doc keeps a pointer to it.
    text::ProgressHolder progress;
    std::unique_ptr<text::DocumentFile> doc = std::make_unique<text::DocumentFile>();
    std::string path = ExportPath();
    ExportFile() {
        text::ConstructDocumentFile(*doc);
        doc->progress = &progress;
        text::SetPathText(doc->paths[text::kPathExportFile], std::u16string(path.begin(), path.end()));
        doc->exportEncoding = text::kExportUtf16Le;
    }
    ~ExportFile() { std::remove(path.c_str()); }
};

// The range keeps its default start and length: its presence alone selects the record. Any earlier
// ranges of the line are dropped.
void Select(compose::DisplayLine& line) {
    line.selectionRanges = std::make_unique<compose::SelectionRange>();
}

TEST(DocumentExport, SelectedRecordsOnceInOrder) {
    PaginationBench b(10, 10, 1); // two columns of three characters and eight lines
    std::vector<std::u16string> text;
    for (int i = 0; i < 7; ++i)
        text.push_back(u"前" + std::u16string(1, static_cast<char16_t>(u'０' + i)));
    text.push_back(std::u16string(7, u'跨')); // three display lines: two in the first column, one in the next
    text.push_back(u"後");
    b.SetText(text);
    b.Paginate();
    TextArea& first = *b.Page(1)->firstArea;
    TextArea& second = *first.next;
    // The selections are made out of document order on purpose, to show that the export follows
    // the document.
    Select(*second.firstLine);      // the part of the long record in the second column
    Select(*first.firstLine->next); // the second record
    Select(*second.lastLine);       // 後

    ExportFile file;
    text::ProgressHolder& progress = file.progress;
    text::DocumentFile* doc = file.doc.get();
    const std::string& path = file.path;
    int32_t records = -1, err = -1;
    // The caption is sent and the dialog shown before the first percentage.
    std::vector<std::pair<size_t, bool>> atPercents;
    size_t percents = 0;
    // Called on changes of any kind, so it returns unless a percentage was added, and then notes
    // how many captions there were and whether the dialog was visible.
    progress.afterChange = [&](const text::ProgressHolder& p) {
        if (p.percents.size() == percents) return;
        percents = p.percents.size();
        atPercents.emplace_back(p.captions.size(), p.shown);
    };
    ASSERT_EQ(ExportDocumentText(b.view, *doc, &records, &err), 0);
    EXPECT_EQ(records, 3);
    ASSERT_FALSE(atPercents.empty());
    for (const auto& [captions, shown] : atPercents) {
        EXPECT_EQ(captions, 1u);
        EXPECT_TRUE(shown);
    }
    EXPECT_EQ(progress.captions, std::vector<std::u16string>{u"出力中"});
    EXPECT_FALSE(progress.shown);
    // The long record was selected only through its part in the second column, yet all seven
    // characters come out, with no line end where the display lines break.
    EXPECT_EQ(ReadUtf16(path), u"前１\r\n" + std::u16string(7, u'跨') + u"\r\n後\r\n");
    EXPECT_FALSE(progress.percents.empty());

    // Exports to the same path again: without a selection the call still succeeds, and nothing of
    // the former text remains.
    ClearSelectionRanges(b.view);
    ASSERT_EQ(ExportDocumentText(b.view, *doc, &records, &err), 0);
    EXPECT_EQ(records, 0);
    EXPECT_EQ(ReadUtf16(path), u"");
}

TEST(DocumentExport, AWindowClosingMeanwhileStopsTheWalk) {
    PaginationBench b(10, 10, 1);
    b.SetText({u"一", u"二", u"三"});
    b.Paginate();
    // With a line selected, the zero records below come from the close request and not from an
    // empty selection.
    Select(*b.Page(1)->firstArea->firstLine);
    auto app = settings::CreateAppSettings(u"\"/app/RektaViewer\"");
    app->closeRequested = 1;
    b.view.settings = app.get();

    ExportFile file;
    text::ProgressHolder& progress = file.progress;
    text::DocumentFile* doc = file.doc.get();
    const std::string& path = file.path;
    int32_t records = -1, err = -1;
    EXPECT_EQ(ExportDocumentText(b.view, *doc, &records, &err), 0);
    EXPECT_EQ(records, 0);
    EXPECT_TRUE(progress.percents.empty());
    EXPECT_FALSE(progress.shown);
    EXPECT_EQ(ReadUtf16(path), u"");
    // The bench outlives app, so its view must let go of the settings before they are destroyed.
    b.view.settings = nullptr;
    settings::DestroyAppSettings(std::move(app));
}

} // namespace
} // namespace pageview
