// What is not a regular file, where outside input is expected: a FIFO without a writer (its open would
// wait for ever), a folder and a link to /dev/zero (no end to read to). Every opener of outside input
// returns at once with its refusal and reads nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grep/archive_expansion.h"
#include "import/epub_open.h"
#include "pageview/find_history.h"
#include "pageview/scrapbook_file.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/html/html_document.h"
#include "platform/image/image_file.h"
#include "platform/ui/message_box.h"
#include "settings/app_settings.h"
#include "settings/archive_extract.h"
#include "settings/style_settings.h"
#include "settings/work_folder.h"
#include "support/walk_harness.h"
#include "text/document_file.h"
#include "frame/key_table.h"

namespace {

namespace fs = std::filesystem;

// A folder opens for reading on Linux and only its read fails, and the link opens at once and then
// gives bytes without end. An opener that only checks whether the open succeeded would therefore
// accept both.
enum class Kind { kFifo, kFolder, kDeviceLink };

// Puts the thing of the kind at path.
void Make(Kind kind, const fs::path& path) {
    // mkfifo and create_symlink do not make missing parents, and one opener looks in a subfolder,
    // "Style/s.syl".
    fs::create_directories(path.parent_path());
    switch (kind) {
    case Kind::kFifo:
        // The assertion leaves Make only, not the calling test. mkfifo also fails when the path
        // already exists, so the caller empties the folder first.
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
        break;
    case Kind::kFolder:
        fs::create_directories(path);
        break;
    case Kind::kDeviceLink:
        fs::create_symlink("/dev/zero", path);
        break;
    }
}

// One case of the table: the kind is put at file, then refuses is called. It gets both the folder
// and the full path because some readers take the path itself and others take the path of an ini
// file or a target folder beside it.
struct Opener {
    const char* name;
    const char* file; // where the opener looks, inside the test's folder
    // True when the opener refused what it found there.
    std::function<bool(const fs::path& folder, const std::u16string& path)> refuses;
};

std::u16string U(const fs::path& p) {
    return platform::Utf8ToUtf16(p.string());
}

// Each row turns its opener's own way of refusing into one bool: a negative descriptor, an empty
// result, a null handle, a count of zero or an error code. Where the opener also fills an output,
// the row checks that it stayed empty or that the error was set.
const std::vector<Opener>& Openers() {
    static const std::vector<Opener> openers = {
        {"the opener itself", "input.txt",
         [](const fs::path&, const std::u16string& p) { return platform::OpenInputFile(p) < 0; }},
        {"ReadFileBytes", "page.html",
         [](const fs::path&, const std::u16string& p) { return !platform::ReadFileBytes(p); }},
        {"ReadFilePrefix", "style.css",
         [](const fs::path&, const std::u16string& p) { return !platform::ReadFilePrefix(p, 16); }},
        {"ZipArchive", "book.zip",
         [](const fs::path&, const std::u16string& p) { return settings::ZipArchive(p).get() == nullptr; }},
        {"UnpackZipToTemp", "texts.zip",
         [](const fs::path&, const std::u16string& p) {
             std::vector<std::u16string> files;
             settings::ExtractionReport report;
             // A count of zero is not enough: the list must be empty too, so that a caller never
             // walks names from a refused archive.
             return settings::UnpackZipToTemp(p, files, {}, &report) == 0 && files.empty();
         }},
        {"kibGrep's archive expansion", "tree.zip",
         [](const fs::path& folder, const std::u16string& p) {
             // The result is judged by what is on disk. For "tree.zip" the place to look is
             // expanded/tree, which may be absent or present but empty; a single entry in it fails
             // the case.
             grep::ExpandZipArchive(p, U(folder / "expanded"));
             const fs::path expanded = folder / "expanded" / "tree";
             return !fs::exists(expanded) || fs::is_empty(expanded);
         }},
        {"OpenEpubFile", "book.epub",
         [](const fs::path&, const std::u16string& p) {
             // The harness supplies the document file and the settings that the call needs, new
             // for each kind, so nothing is carried over from the kind before.
             testimport::WalkHarness h;
             uint32_t error = 0;
             // The answer is kept in a variable because the EPUB documents have to be released
             // before the row returns, whether the book was refused or not.
             const bool refused = import::OpenEpubFile(h.file(), h.app(), p, error) == 1;
             import::ReleaseEpubDocuments();
             return refused;
         }},
        {"HTML file", "index.html",
         [](const fs::path&, const std::u16string& p) {
             platform::html::HtmlDocument doc(platform::html::DocumentMode::Html);
             uint32_t error = 0;
             return doc.LoadFile(p, {}, &error) == platform::html::kLoadFileFailed && error != 0;
         }},
        {"picture file", "picture.png",
         [](const fs::path&, const std::u16string& p) {
             std::vector<uint8_t> bytes;
             return platform::image::ReadImageFile(platform::Utf16ToUtf8(p), &bytes) ==
                        platform::image::ImageResult::NotFound &&
                    bytes.empty();
         }},
        {"key binding file", "RektaViewer.kyb",
         [](const fs::path& folder, const std::u16string&) {
             frame::KeyTable table;
             uint32_t error = 0;
             // The reader is given the ini path while the kind stands at "RektaViewer.kyb" beside
             // it. The two names must stay in step: if they drifted apart, the reader would fail
             // on an absent file and the case would prove nothing about FIFOs or folders.
             return frame::ReadKeyBindingFile(table, U(folder / "RektaViewer.ini"), error) ==
                        frame::kKeyFileOpenFailed &&
                    error != 0;
         }},
        {"scrapbook file", "RektaViewer.srp",
         [](const fs::path&, const std::u16string& p) {
             auto app = std::make_unique<settings::AppSettings>();
             settings::SetText(app->scrapbookPath, p);
             auto doc = std::make_unique<text::DocumentFile>();
             text::ConstructDocumentFile(*doc);
             std::vector<std::u16string> titles;
             int32_t error = 0;
             const int32_t r = pageview::CheckScrapbookEntries(*doc, *app, titles, &error);
             text::DestroyDocumentFile(doc);
             // Results 2, 3 and 4 count as not refused; another result passes only together with a
             // nonzero error.
             return r != 2 && r != 3 && r != 4 && error != 0;
         }},
        {"search history", "RektaViewer.log",
         [](const fs::path&, const std::u16string& p) {
             pageview::HistoryRing ring;
             return pageview::LoadHistoryFile(ring, {p, 1001, u"RektaViewer"}) == 1002 &&
                    pageview::HistoryNewestFirst(ring).empty();
         }},
        {"style file", "Style/s.syl",
         [](const fs::path& folder, const std::u16string&) {
             auto app = std::make_unique<settings::AppSettings>();
             // As with the key bindings, only the ini path and the style name "s" go in, and the
             // kind has to stand at Style/s.syl under the ini file's folder.
             settings::SetText(app->iniPath, U(folder / "RektaViewer.ini"));
             uint32_t error = 0;
             return settings::ReadStyleFile(*app, u"s", error) == settings::kStyleFileOpenError;
         }},
    };
    return openers;
}

TEST(OutsideInputOpeners, RefuseWhatIsNotARegularFileAtOnce) {
    // The reply is set before the first opener runs, so a message box raised on a refusal has its
    // answer ready.
    platform::SetMessageBoxReply(platform::kIdOk);
    const struct {
        Kind kind;
        const char* name;
    } kinds[] = {{Kind::kFifo, "fifo"}, {Kind::kFolder, "folder"}, {Kind::kDeviceLink, "link to /dev/zero"}};
    // The process id keeps test processes that run at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("rekta-openers-" + std::to_string(::getpid()));
    for (const auto& k : kinds) {
        for (const Opener& o : Openers()) {
            // Every pair of kind and opener has its own folder, for example "fifo-ZipArchive". The
            // slashes in "link to /dev/zero" make nested folders, which stay below root because
            // the name does not begin with a slash.
            const fs::path folder = root / (std::string(k.name) + "-" + o.name);
            fs::remove_all(folder);
            Make(k.kind, folder / o.file);
            // An opener that waits on the FIFO or reads /dev/zero to its end stops the test here.
            ::alarm(60);
            // An expectation rather than an assertion, so one opener that accepts its input does
            // not keep the remaining pairs from being tried.
            EXPECT_TRUE(o.refuses(folder, U(folder / o.file))) << o.name << " given a " << k.name;
            ::alarm(0);
        }
    }
    // Recorded boxes and the temp folder outlive this test within the process, so both are cleared
    // for the tests that follow.
    platform::ClearRecordedMessageBoxes();
    settings::ClearTempFolder();
    fs::remove_all(root);
}

} // namespace
