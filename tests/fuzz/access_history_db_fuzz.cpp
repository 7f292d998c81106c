// RektaViewer.db is a file any program may have written: the bytes as the access history, read and
// written as the viewer does (the recent-files menu, a document's load with its stored settings image, a
// save of the entry and its bookmark descriptions, the trim). Holds: no crash, a loaded settings image is
// sane (nothing left for the range check to replace), the menu's texts and positions stay in range, no
// mutex is left held.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "databases/access_history.h"
#include "fuzz_check.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "settings/ini_keys.h"
#include "settings/setting_ranges.h"
#include "settings/window_settings.h"
#include "support/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024 * 1024) return 0;
    platform::SetMessageBoxReply(platform::kIdOk);
    const std::string folder = fuzz::ScratchFolder();
    std::error_code error;
    for (const char* name : {"/RektaViewer.db", "/RektaViewer.db-journal"})
        std::filesystem::remove(folder + name, error);
    const std::u16string path = platform::Utf8ToUtf16(fuzz::WriteScratchFile("RektaViewer.db", data, size));
    // A fixed document, so that the corpus's rows can be written for its key.
    const std::u16string document = u"/fuzz/本.txt";
    const std::u16string key = databases::MakeHistoryKey(document);

    databases::HistoryStore store;
    databases::CreateHistoryStore(store);

    databases::RecentFileTable recent;
    databases::LoadRecentFiles(store, 0, path, recent);
    for (const databases::RecentFileEntry& e : recent) {
        FUZZ_CHECK(e.path.size() < databases::kHistoryKeyCapacity);
        FUZZ_CHECK(e.menuText.size() < 600);
    }
    FUZZ_CHECK(!store.locked && store.database == nullptr);

    auto settings = std::make_unique<settings::WindowSettings>();
    settings::SetDefaults(*settings); // what a window holds before its load
    databases::HistoryLoad loaded;
    if (databases::LoadHistoryDocument(store, 0, path, key, *settings, loaded) == 0 && loaded.rowCount > 0) {
        // The stored image went through the same check as the INI file's values.
        auto copy = std::make_unique<settings::WindowSettings>(*settings);
        FUZZ_CHECK(settings::SanitizeWindowSettings(*copy) == 0);
        for (const databases::HistoryDescription& d : loaded.descriptions)
            FUZZ_CHECK(d.back() == 0);
    }
    FUZZ_CHECK(!store.locked && store.database == nullptr);

    databases::HistoryEntry entry;
    entry.key = key;
    entry.settings = *settings;
    entry.openPath = document;
    entry.title = std::u16string(1, u'題'); // not from a literal: GCC 12 warns falsely on that copy
    entry.bookmarks[0] = 12;
    entry.descriptions[0][0] = u'印';
    databases::SaveHistoryEntry(store, 0, path, entry, true);
    FUZZ_CHECK(!store.locked && store.database == nullptr);
    auto keep = databases::MakeHistoryKeepScope([](std::u16string_view, bool& k) {
        k = false;
        return 0;
    });
    databases::TrimAccessHistory(store, 0, path, 1, false, keep.get());
    FUZZ_CHECK(!store.locked && store.database == nullptr);
    databases::DestroyHistoryStore(store);
    platform::ClearRecordedMessageBoxes();
    return 0;
}
