// EPUB books: the bytes opened as a book file, unpacked into the work folder and converted. Holds: the
// import ends with one of its results, nothing is unpacked outside the book's folder, and the process's
// current directory stays where it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_check.h"
#include "import/document_host.h"
#include "import/epub_open.h"
#include "platform/base/strings.h"
#include "settings/app_settings.h"
#include "settings/ini_keys.h"
#include "settings/work_folder.h"
#include "support/scratch_folder.h"
#include "text/document_file.h"
#include "text/text_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024 * 1024) return 0;
    namespace fs = std::filesystem;
    ::setenv("XDG_RUNTIME_DIR", fuzz::ScratchFolder().c_str(), 1);
    static const std::unique_ptr<settings::AppSettings> app = [] {
        auto a = std::make_unique<settings::AppSettings>();
        settings::SetDefaults(a->windowSettings);
        return a;
    }();
    const fs::path here = fs::current_path();
    const std::string book = fuzz::WriteScratchFile("book.epub", data, size);
    text::TextStore store;
    text::InitTextStore(store);
    auto file = std::make_unique<text::DocumentFile>();
    text::ConstructDocumentFile(*file);
    file->reader.store = &store;
    uint32_t error = 0;
    const int32_t r = import::OpenEpubFile(*file, *app, platform::Utf8ToUtf16(book), error);
    FUZZ_CHECK(r == 0 || r == 1 || (r >= 12001 && r <= 12014));
    FUZZ_CHECK(fs::current_path() == here);
    // The work folder holds the books' folder and its lock files only.
    const fs::path work(platform::Utf16ToUtf8(settings::WorkFolder()));
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(work, ec))
        FUZZ_CHECK(e.path().filename() == "ePub");
    import::ReleaseEpubDocuments();
    text::FreeTextBlocks(store);
    text::DestroyDocumentFile(file);
    settings::ClearTempFolder();
    return 0;
}
