// Folder.db is a file any program may have written, and file names are whatever a folder holds: the
// bytes as the database, read and written as the viewer does (the synchronisation with a shown document,
// the folders window's group, folder and file fills, a registration of a folder of two texts, the position
// store, the trim's lookup), and as file names (UTF-16 units, split at 0) for the serial numbering. Holds:
// no crash, texts read back stay within their buffers, no mutex is left held, the serial column and the
// numbers stay in range.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <sqlite3.h>

#include "databases/folder_registration.h"
#include "databases/folder_store.h"
#include "databases/folders_window.h"
#include "databases/serial_order.h"
#include "databases/tool_window_support.h"
#include "fuzz_check.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"
#include "settings/instance_map.h"
#include "support/scratch_folder.h"
#include "text/document_file.h"

namespace {

void CheckNames(const uint8_t* data, size_t size) {
    std::u16string units(size / 2, u'\0');
    if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
    databases::DigitRunTable table;
    size_t start = 0;
    std::vector<std::u16string> names;
    for (size_t i = 0; i <= units.size(); ++i)
        if (i == units.size() || units[i] == 0) {
            names.push_back(units.substr(start, i - start));
            start = i + 1;
        }
    for (const std::u16string& n : names)
        if (databases::ParseDigitRuns(n, table)) break;
    FUZZ_CHECK(table.rowCount >= 0 && table.rowCount <= databases::kDigitRunRows);
    const int column = databases::ClassifyDigitRuns(table);
    FUZZ_CHECK(column >= 0 && column < databases::kDigitRunColumns);
    for (const std::u16string& n : names) {
        FUZZ_CHECK(databases::FindDigitRun(n, column) >= 0);
        FUZZ_CHECK(databases::SerialNumberText(databases::FindDigitRun(n, column)).size() <= 5);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024 * 1024) return 0;
    platform::SetMessageBoxReply(platform::kIdOk);
    CheckNames(data, size);
    const std::string folder = fuzz::ScratchFolder();
    std::error_code error;
    for (const char* name : {"/Folder.db", "/Folder.db-journal"})
        std::filesystem::remove(folder + name, error);
    const std::u16string path = platform::Utf8ToUtf16(fuzz::WriteScratchFile("Folder.db", data, size));
    const std::string texts = folder + "/texts";
    std::filesystem::create_directories(texts, error);
    for (const char* name : {"/01.txt", "/02.txt"})
        std::ofstream(texts + name, std::ios::binary) << "\x91\xe6\x88\xea\x98\x62\r\n\x96\x7b\x95\xb6\r\n";

    auto app = std::make_unique<settings::AppSettings>();
    settings::SetText(app->folderDbPath, path);
    app->folderGroups[0] = 1;
    settings::SetOpenedFilePath(*app, platform::Utf8ToUtf16(texts + "/02.txt"));
    auto doc = std::make_unique<text::DocumentFile>();
    text::ConstructDocumentFile(*doc);

    databases::FolderManager m;
    databases::CreateFolderManager(m);
    m.appSettings = app.get();
    m.documentFile = doc.get();
    m.geometry.fill(0);
    m.geometry[0] = m.geometry[1] = -9999;
    databases::ShowSerialFoldersWindow(m, 0, nullptr);
    databases::SyncFoldersWithDocument(m, 0, 100, 10, 20);
    FUZZ_CHECK(m.title.size() <= 511 && m.author.size() <= 511 && m.folder.size() <= 511);
    FUZZ_CHECK(m.groupIds.size() <= 1000 && m.groupIds.size() == m.groupNames.size());
    if (m.dialog) {
        FUZZ_CHECK(m.fileItem < databases::ListRowCount(m.fileList));
        FUZZ_CHECK(m.folderItem < databases::ListRowCount(m.folderList));
        databases::RegisterFolder(m, m.dialog, u"題", u"作者");
        FUZZ_CHECK(!m.registering);
        FUZZ_CHECK(m.fileItem < databases::ListRowCount(m.fileList));
        for (int32_t r = 0; r < databases::ListRowCount(m.fileList); ++r)
            FUZZ_CHECK(databases::ListCell(m.fileList, r, 0).size() <= 5);
    }
    if (databases::OpenFolderDatabase(m, 0, path) == 0) {
        databases::UpdateFolderFilePosition(m, 0);
        if (sqlite3_prepare16(m.db, databases::kRegisteredFileQuery, -1, &m.lookupStmt, nullptr) ==
            SQLITE_OK) {
            bool found = false;
            databases::IsFileInRegisteredFolder(m, 0, platform::Utf8ToUtf16(texts + "/01.txt"), found);
        }
        databases::CloseFolderDatabase(m);
    }
    FUZZ_CHECK(!m.locked && m.db == nullptr);
    databases::DestroyFolderManager(m);
    text::DestroyDocumentFile(doc);
    platform::ClearRecordedMessageBoxes();
    return 0;
}
