// The speech hand-over file: the reading text of every laid-out page in UTF-8 without a mark, every line
// ended by CR LF, an older longer file cut, progress per page, and a file that cannot be opened.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pageview/detached_layout.h"
#include "pageview/document_export.h"
#include "platform/base/strings.h"
#include "settings/app_settings.h"
#include "text/document_file.h"
#include "text/progress_holder.h"

namespace pageview {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Carries a source text through loading, layout and pagination, ready for the export. The folder
// is declared before the file because the file's path is built from it; the process id in its name
// keeps test processes running at once apart.
struct SpeechExport {
    fs::path folder = fs::temp_directory_path() / ("rekta_speech_" + std::to_string(::getpid()));
    fs::path file = folder / "RektaViewerVoiceIF.txt";
    DetachedLayout layout;
    settings::AppSettings app;
    text::ProgressHolder progress;
    std::unique_ptr<text::DocumentFile> doc = std::make_unique<text::DocumentFile>();
    int32_t lines = -1, error = -1;

    explicit SpeechExport(const std::string& utf8Source, const fs::path& iniFolder = {}) {
        fs::create_directories(folder);
        const fs::path source = folder / "source.txt";
        std::ofstream(source, std::ios::binary) << utf8Source;
        layout.ws.DWriteFlag = 0;
        layout.LoadDocument(platform::Utf8ToUtf16(source.string()));
        layout.Build();
        layout.Paginate();
        // The hand-over file is expected beside the ini path, so a test makes opening fail by
        // passing an iniFolder that does not exist.
        const std::u16string ini = platform::Utf8ToUtf16(((iniFolder.empty() ? folder : iniFolder) / "RektaViewer.ini").string());
        std::copy(ini.begin(), ini.end(), app.iniPath);
        app.windowSettings = layout.ws;
        layout.view.settings = &app;
        text::ConstructDocumentFile(*doc);
        doc->progress = &progress;
    }
    ~SpeechExport() {
        doc.reset();
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, since an exception
        // leaving a destructor would end the program.
        fs::remove_all(folder, ec);
    }
    int32_t Write() { return WriteSpeechHandOverFile(layout.view, *doc, &lines, &error); }
};

TEST(SpeechFile, ReadingTextInUtf8WithCrLfAndNoMark) {
    // The second line has no ruby, yet is expected as かんじ: the reading given on the first line
    // carries over. The line holding just a note yields no output, which leaves three lines.
    SpeechExport e("\xEF\xBB\xBF漢字《かんじ》を読む\n漢字\r\n［＃ここから２字下げ］\nおわり");
    EXPECT_EQ(e.Write(), 0);
    EXPECT_EQ(e.lines, 3);
    // The last source line has no break of its own, and gets none.
    EXPECT_EQ(ReadBytes(e.file), "かんじを読む\r\nかんじ\r\nおわり");
    EXPECT_EQ(e.progress.captions, std::vector<std::u16string>{u"出力中"});
    EXPECT_FALSE(e.progress.shown);
    EXPECT_EQ(e.doc->exportEncoding, 3);
}

TEST(SpeechFile, AnOlderLongerFileIsCut) {
    SpeechExport e("あ\n");
    // The new text takes 5 bytes, three for あ and two for CR LF, so without truncation 4,995 of
    // the old bytes would follow it.
    std::ofstream(e.file, std::ios::binary) << std::string(5000, 'x');
    EXPECT_EQ(e.Write(), 0);
    EXPECT_EQ(ReadBytes(e.file), "あ\r\n");
}

TEST(SpeechFile, APageWithoutReadingTextStillAdvancesTheProgress) {
    SpeechExport e("あ\n［＃改ページ］\n［＃ここから２字下げ］\n［＃改ページ］\nい\n");
    ASSERT_EQ(e.layout.PageCount(), 3);
    EXPECT_EQ(e.Write(), 0);
    EXPECT_EQ(ReadBytes(e.file), "あ\r\nい\r\n");
    // One step for each of three pages, rounded down: 100/3 gives 33, 200/3 gives 66, and the
    // middle page, holding just an indent note, still counts.
    EXPECT_EQ(e.progress.percents, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(e.lines, 2);
}

TEST(SpeechFile, AFileThatCannotBeOpenedGives3801AndHidesTheProgress) {
    SpeechExport e("あ\n", fs::temp_directory_path() / "rekta_no_such_folder" / "deeper");
    EXPECT_EQ(e.Write(), 3801);
    EXPECT_NE(e.error, 0);
    EXPECT_FALSE(e.progress.shown);
    EXPECT_TRUE(e.progress.percents.empty());
}

} // namespace
} // namespace pageview
