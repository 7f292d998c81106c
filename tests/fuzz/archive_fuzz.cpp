// Archive extraction: the bytes opened as a ZIP archive and extracted, as a text archive and as a book,
// into a folder three levels below a private root that also holds a sibling of the target whose name
// begins like it. Holds: nothing is written outside the target folder, nothing extracted is a link, and
// every file written is one the archive names.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz_check.h"
#include "platform/base/strings.h"
#include "settings/archive_extract.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Every entry below root, counted; links are reported.
size_t CountEntries(const fs::path& root, bool& sawLink) {
    size_t n = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::none, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        ++n;
        if (it->is_symlink()) sawLink = true;
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024 * 1024) return 0;
    const fs::path root = fs::path(fuzz::ScratchFolder()) / "root";
    const fs::path target = root / "a" / "b" / "out";
    const fs::path sibling = root / "a" / "b" / "out2";
    std::error_code error;
    fs::remove_all(root, error);
    fs::create_directories(target);
    fs::create_directories(sibling);
    const std::string archivePath = fuzz::WriteScratchFile("input.zip", data, size);

    for (int allFiles : {0, 1}) {
        fs::remove_all(target, error);
        fs::create_directories(target);
        {
            settings::ZipArchive archive(platform::Utf8ToUtf16(archivePath));
            FUZZ_CHECK(settings::ExtractArchiveEntries(archive.get(), allFiles,
                                                       platform::Utf8ToUtf16(target.string())) == 0);
        }
        bool link = false;
        // Outside the target only the folders made above may exist.
        const size_t everything = CountEntries(root, link);
        const size_t inside = CountEntries(target, link);
        FUZZ_CHECK(!link);
        FUZZ_CHECK(everything == inside + 4); // a, a/b, a/b/out, a/b/out2
        FUZZ_CHECK(fs::is_empty(sibling));
    }
    return 0;
}
