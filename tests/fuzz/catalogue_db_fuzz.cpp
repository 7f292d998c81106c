// Vendalore.db is a file any program may have written (and the catalogue rebuilds it from downloads):
// the bytes as the catalogue, opened and read by every list query of the index window and the category
// counts. Holds: no crash, each query's rows form one list from first to last whose links agree, the
// catalogue is closed again and no mutex is left held.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_queries.h"
#include "catalogue/catalogue_update.h"
#include "fuzz_check.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "support/scratch_folder.h"

namespace {

void CheckRows(const catalogue::CatalogueListModel& m) {
    size_t n = 0;
    const catalogue::CatalogueRow* last = nullptr;
    for (const catalogue::CatalogueRow* r = m.firstRow; r; r = r->next) {
        last = r;
        FUZZ_CHECK(++n <= m.ownedRows.size());
    }
    FUZZ_CHECK(last == m.lastRow);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024 * 1024) return 0;
    platform::SetMessageBoxReply(platform::kIdOk);
    const std::string folder = fuzz::ScratchFolder();
    std::error_code error;
    for (const char* name : {"/Vendalore.db", "/Vendalore.db-journal"})
        std::filesystem::remove(folder + name, error);
    fuzz::WriteScratchFile("Vendalore.db", data, size);
    auto d = std::make_unique<catalogue::CatalogueWindowData>();
    catalogue::InitCatalogueContext(d->context, platform::Utf8ToUtf16("\"" + folder + "/catalogue\" -895"));
    catalogue::PrepareCatalogueWindowData(*d);
    catalogue::CatalogueListModel& m = d->model;
    catalogue::CatalogueQueryState& q = d->query;

    if (catalogue::OpenCatalogueDatabase(m, 0) == 0) {
        catalogue::CatalogueSession session(m);
        const struct {
            const char16_t* text;
            int16_t select;
            int16_t authorType;
        } searches[] = {{u"", 0, 0}, {u"や", 0, 0}, {u"春", 1, 1}, {u"%_'\"", 2, 2}};
        for (const auto& s : searches) {
            q.queryString = s.text;
            q.querySelect = s.select;
            q.queryAuthorType = s.authorType;
            catalogue::QueryCatalogueList(m, 0, q, -1, true);
            CheckRows(m);
            catalogue::QueryCatalogueList(m, 0, q, 1, false);
            CheckRows(m);
        }
        for (int16_t kind = 0; kind < 4; ++kind) {
            q.categoryQuery = kind;
            q.categoryParm = u"913";
            catalogue::RunQueryByKind(m, 0, q);
            CheckRows(m);
        }
        catalogue::QueryCatalogueByCategory(m, 0, q, true);
        CheckRows(m);
        catalogue::QueryNewWorks(m, 0, q, true);
        CheckRows(m);
        catalogue::QueryAccessRanking(m, 0, q);
        CheckRows(m);
        catalogue::LoadCategoryFlags(m, 0);
        int32_t count = -1;
        catalogue::QueryAuthorIdRange(m, 0, 1, count);
    }
    FUZZ_CHECK(m.database == nullptr && m.statement == nullptr);
    FUZZ_CHECK(m.sqlxHeld == 0);
    platform::ClearRecordedMessageBoxes();
    return 0;
}
