/*
 * Gives a test a throwaway program folder and the bytes to fill it with. StoredReadingPosition
 * builds new settings from the command line in use, so UseCommandLine has to come before it. The
 * byte builders shift and mask each value, which gives little-endian output on any host.
 */
#include "viewer_fixture.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "databases/access_history.h"
#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "settings/app_settings.h"

namespace testviewer {

bool StoreReadingPosition(viewer::MainWindowState& s, std::u16string_view documentPath, int32_t position) {
    // The entry is built from the document now open; replacing its key files the position under
    // documentPath instead.
    databases::HistoryEntry stored = databases::MakeHistoryEntry(*s.app, *s.documentFile, 1, 0, position);
    stored.key = databases::MakeHistoryKey(documentPath);
    return databases::SaveHistoryEntry(*s.historyStore, s.window, settings::Text(s.app->historyDbPath),
                                       stored, false) == 0;
}

int32_t StoredReadingPosition(std::u16string_view documentPath) {
    databases::HistoryStore history;
    databases::CreateHistoryStore(history);
    databases::HistoryLoad loaded;
    auto app = settings::CreateAppSettings();
    settings::WindowSettings ws = app->windowSettings;
    const int r = databases::LoadHistoryDocument(history, 0, settings::Text(app->historyDbPath),
                                                 databases::MakeHistoryKey(documentPath), ws, loaded);
    databases::DestroyHistoryStore(history);
    settings::DestroyAppSettings(std::move(app));
    // A failed load gives -1 just as a document without a row does.
    return r == 0 && loaded.rowCount > 0 ? loaded.buffPosition : -1;
}

ProgramFolder::ProgramFolder() {
    // mkdtemp overwrites the X's in place, so this must be a writable array.
    char tmpl[] = "/tmp/rekta-viewer-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::error_code ec;
    startFolder_ = std::filesystem::current_path(ec);
    std::filesystem::create_directories(dir_ / "runtime");
    runtime_.emplace("XDG_RUNTIME_DIR", (dir_ / "runtime").string());
}

ProgramFolder::~ProgramFolder() {
    // A test that answered the boxes itself leaves the display's own boxes to the next.
    platform::SetMessageBoxBackend({});
    std::error_code ec;
    // Step out before deleting, or the process would be left in a folder that no longer exists.
    // The error_code forms keep a failure from throwing out of the destructor.
    if (!startFolder_.empty()) std::filesystem::current_path(startFolder_, ec);
    std::filesystem::remove_all(dir_, ec);
}

std::u16string ProgramFolder::IniPath() const {
    return platform::Utf8ToUtf16((dir_ / "RektaViewer.ini").string());
}

void ProgramFolder::UseCommandLine(const std::vector<std::string>& args) const {
    // The first argument is the program's own path, which puts the program in this folder.
    std::vector<std::string> argv{(dir_ / "RektaViewer").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    platform::SetCommandLineArgs(argv);
}

void ProgramFolder::WriteFile(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes can be read back on
    // return.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

std::string ProgramFolder::ReadFile(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Utf16File(std::string_view utf8) {
    std::u16string u = platform::Utf8ToUtf16(utf8);
    std::string out = "\xFF\xFE";
    for (char16_t c : u) {
        // Low byte first: U+3042 becomes 42 30. A character outside the BMP is two units, each
        // written this way.
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

std::string Words(std::initializer_list<int32_t> words) {
    std::string out;
    // Shifting the unsigned value keeps negative words well defined: -2 becomes FE FF FF FF.
    for (int32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((static_cast<uint32_t>(w) >> (8 * i)) & 0xFF));
    return out;
}

std::string Record(uint8_t fVirt, uint16_t key, uint16_t command) {
    // The braces list single chars, so zero bytes stay in the string: (1, 0x70, 40414) gives 01 00
    // 70 00 DE 9D.
    return std::string{static_cast<char>(fVirt),          0,
                       static_cast<char>(key & 0xFF),     static_cast<char>(key >> 8),
                       static_cast<char>(command & 0xFF), static_cast<char>(command >> 8)};
}

} // namespace testviewer
