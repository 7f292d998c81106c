// The viewer's command line as another program or a user hands it over. Input: the document name, a
// NUL, the extra path, a NUL, the style name (any bytes). Holds: the line rebuilt from the argv our
// programs pass, [program, document, extra, "-3-999-style"], parses back to that very document and extra
// path, byte for byte, and nothing of the names is read as the options; the raw input parsed as a command
// line of its own never runs past a field.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>


#include "fuzz_check.h"
#include "support/scratch_folder.h"
#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "settings/app_settings.h"
#include "settings/command_line.h"

namespace {

// The parse makes folders beside the program: in the target's scratch folder, which goes with the process.
const std::string& ProgramPath() {
    static const std::string path = [] {
        const auto folder = std::filesystem::path(fuzz::ScratchFolder()) / "program";
        std::filesystem::create_directories(folder);
        return (folder / "RektaViewer").string();
    }();
    return path;
}

bool IsLineOption(const std::string& a) {
    return a.size() >= 3 && a[0] == '%' && (a[1] == 'L' || a[1] == 'l') && a[2] == '=' &&
           a.find_first_of(" \"") == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1200) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto app = std::make_unique<settings::AppSettings>();

    settings::ParseCommandLine(platform::NameFromNative(bytes), *app);
    FUZZ_CHECK(settings::Text(app->documentPath).size() < settings::kPathCapacity);
    FUZZ_CHECK(settings::Text(app->styleName).size() < settings::kStyleNameCapacity);

    const size_t first = bytes.find('\0');
    const size_t second = first == std::string::npos ? std::string::npos : bytes.find('\0', first + 1);
    const std::string document = bytes.substr(0, first);
    const std::string extra = first == std::string::npos ? "" : bytes.substr(first + 1, second - first - 1);
    const std::string style = second == std::string::npos ? "" : bytes.substr(second + 1);
    *app = {};
    settings::ParseCommandLine(
        platform::BuildCommandLine({ProgramPath(), document, extra, "-3-999-" + style}), *app);
    const std::u16string documentName = platform::NameFromNative(document);
    const std::u16string extraName = platform::NameFromNative(extra);
    if (documentName.size() < settings::kPathCapacity && extraName.size() < settings::kPathCapacity &&
        !IsLineOption(document) && !IsLineOption(extra) && !extra.starts_with('-')) {
        FUZZ_CHECK(settings::Text(app->documentPath) == documentName);
        FUZZ_CHECK(platform::NativePath(settings::Text(app->documentPath)) == document);
        FUZZ_CHECK(settings::Text(app->extraPath) == extraName);
        FUZZ_CHECK(app->charSelect == 3);
        FUZZ_CHECK(app->windowNumber == 999);
        FUZZ_CHECK(app->lineOption == -1);
    }
    return 0;
}
