// The file a print to a file proposes, from the user's folder list (user-dirs.dirs) and the document's
// title. Input: the folder list, a NUL, the title (UTF-8). Holds: the proposal is empty or a path in an
// existing folder, named after the title with ".pdf", and the title never adds a folder to it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_check.h"
#include "support/scratch_folder.h"
#include "platform/base/strings.h"
#include "platform/fs/user_folders.h"
#include "platform/ui/print_dialog_ex.h"

namespace {

const std::filesystem::path& Home() {
    static const std::filesystem::path home = [] {
        // In the target's scratch folder, which goes with the process.
        const std::filesystem::path p = std::filesystem::path(fuzz::ScratchFolder()) / "home";
        std::filesystem::create_directories(p / ".config");
        std::filesystem::create_directories(p / "Documents");
        ::setenv("HOME", p.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (p / ".config").c_str(), 1);
        ::unsetenv("XDG_DOCUMENTS_DIR");
        return p;
    }();
    return home;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16 * 1024) return 0;
    const std::filesystem::path& home = Home();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t nul = bytes.find('\0');
    std::ofstream(home / ".config" / "user-dirs.dirs", std::ios::binary | std::ios::trunc)
        << bytes.substr(0, nul);
    const std::u16string title =
        nul == std::string::npos ? u"" : platform::Utf8ToUtf16(bytes.substr(nul + 1));

    const std::u16string folder = platform::DocumentsFolder();
    FUZZ_CHECK(!folder.empty() && folder.front() == u'/');
    FUZZ_CHECK(std::filesystem::is_directory(platform::Utf16ToUtf8(folder)));
    const std::u16string proposed = platform::ui::ProposedPrintFile(u"", title);
    if (proposed.empty()) return 0;
    FUZZ_CHECK(proposed.starts_with(folder + u"/"));
    const std::u16string name = proposed.substr(folder.size() + 1);
    FUZZ_CHECK(name.find(u'/') == std::u16string::npos);
    FUZZ_CHECK(name.size() > 4 && name.ends_with(u".pdf"));
    FUZZ_CHECK(name != u".pdf" && name.front() != u'.');
    return 0;
}
