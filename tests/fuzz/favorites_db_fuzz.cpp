// Favorite.db is a file any program may have written: the bytes as the database, read and written as
// the viewer does (the synchronisation with a shown document, the favourites window's group and list
// fills, a registration, a link scan's store). Holds: no crash, texts read back stay within their
// buffers, no mutex is left held, the window's rows are the list's.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "databases/favorites_store.h"
#include "databases/favorites_window.h"
#include "databases/tool_window_support.h"
#include "fuzz_check.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/favorite_dialogs.h"
#include "resources/viewer_resources.h"
#include "settings/app_settings.h"
#include "settings/instance_map.h"
#include "support/scratch_folder.h"
#include "text/document_file.h"
#include "text/text_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024 * 1024) return 0;
    static const bool once = [] {
        resources::RegisterViewerResources();
        return true;
    }();
    (void)once;
    platform::SetMessageBoxReply(platform::kIdOk);
    const std::string folder = fuzz::ScratchFolder();
    std::error_code error;
    for (const char* name : {"/Favorite.db", "/Favorite.db-journal"})
        std::filesystem::remove(folder + name, error);
    const std::u16string path = platform::Utf8ToUtf16(fuzz::WriteScratchFile("Favorite.db", data, size));

    auto app = std::make_unique<settings::AppSettings>();
    settings::SetText(app->favoriteDbPath, path);
    app->favoriteGroups[0] = 1;
    app->dialogGeometry[16] = app->dialogGeometry[17] = -9999;
    settings::SetOpenedFilePath(*app, u"https://example.com/work/");
    auto doc = std::make_unique<text::DocumentFile>();
    text::ConstructDocumentFile(*doc);
    text::TextStore store;
    text::InitTextStore(store);
    bool startsBlock = true;
    text::AddStoreLine(store, startsBlock, u"目次\r\n");

    databases::FavoritesManager m;
    databases::CreateFavoritesManager(m);
    m.appSettings = app.get();
    m.document = doc.get();
    m.textStore = &store;
    databases::ShowFavoritesWindow(m, 0, 1.0, 1.0, nullptr);
    databases::SyncFavoritesWithDocument(m, 0, 0, -1, -1, {});
    FUZZ_CHECK(m.title.size() <= 511 && m.author.size() <= 511 && m.rootPath.size() <= 511);
    FUZZ_CHECK(m.groupIds.size() <= 1000 && m.groupIds.size() == m.groupNames.size());
    if (m.dialog) {
        const int32_t rows = databases::ListRowCount(m.favoriteList);
        FUZZ_CHECK(m.favoriteRow < rows);
        databases::RegisterFavorite(m, 0, u"題", u"作者");
        FUZZ_CHECK(m.favoriteRow < databases::ListRowCount(m.favoriteList));
    }
    if (databases::OpenFavoritesDatabase(m, 0, path) == 0) {
        databases::StoreFavoriteLinks(m, 0, {{u"https://example.com/work/1.html", u"第一話", 0}});
        databases::CloseFavoritesDatabase(m);
    }
    FUZZ_CHECK(!m.locked && m.database == nullptr);
    databases::DestroyFavoritesManager(m);
    text::FreeTextBlocks(store);
    text::DestroyDocumentFile(doc);
    platform::ClearRecordedMessageBoxes();
    return 0;
}
