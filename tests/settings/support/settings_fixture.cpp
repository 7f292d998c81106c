/*
 * Gives each test a private program folder under the system's temporary directory and points
 * XDG_RUNTIME_DIR into it for the fixture's lifetime. MakeApp builds a context as if the program
 * had been started from that folder, while the file helpers put bytes there and fetch them back.
 * The fixture has to exist before any code that looks up the runtime folder runs.
 */
#include "settings_fixture.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "platform/base/strings.h"

namespace testsettings {

namespace fs = std::filesystem;

ProgramFolder::ProgramFolder() {
    static std::atomic<int> serial{0};
    // The process id separates test programs running side by side, and the serial separates
    // fixtures within one program.
    dir_ = fs::temp_directory_path() /
           ("rekta-settings-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    // Process ids come round again, so a folder left by an earlier run may have the same name.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "runtime");
    // A runtime folder must be open to its owner only; replace drops whatever group and other
    // rights the umask had left.
    fs::permissions(dir_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    runtime_.emplace("XDG_RUNTIME_DIR", (dir_ / "runtime").string());
}

ProgramFolder::~ProgramFolder() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor, which would
    // end the test program.
    fs::remove_all(dir_, ec);
}

std::u16string ProgramFolder::Path16(const std::string& name) const {
    return platform::Utf8ToUtf16((dir_ / name).string());
}

std::unique_ptr<settings::AppSettings> ProgramFolder::MakeApp(const std::u16string& tail) const {
    // The quotes keep a folder path with spaces as one argument. The tail is added as it is, so it
    // may hold several arguments.
    std::u16string line = u"\"" + Path16("RektaViewer") + u"\"";
    if (!tail.empty()) line += u" " + tail;
    return settings::CreateAppSettings(line);
}

std::string ProgramFolder::ReadFile(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    // A file that cannot be opened gives an empty string, the same as an empty file.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void ProgramFolder::WriteFile(const std::string& name, const std::string& bytes) const {
    fs::create_directories((dir_ / name).parent_path());
    // The temporary stream closes at the end of the statement, so the bytes can be read back at
    // once.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

std::string Utf16File(std::string_view utf8) {
    std::string out = "\xFF\xFE";
    for (char16_t c : platform::Utf8ToUtf16(utf8)) {
        // Low byte first, whatever the machine's own order: U+672C becomes 2C 67.
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

std::string Fixture(const std::string& name) {
#ifdef REKTA_FIXTURES
    std::ifstream in(std::string(REKTA_FIXTURES) + "/settings/" + name, std::ios::binary);
#else
    std::ifstream in(name, std::ios::binary); // helper programs are built without the fixture path
#endif
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace testsettings
