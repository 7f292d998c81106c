// The page-count database comes from a server: the bytes as "VendalorePages.db", opened and read as the
// update reads it. Holds: no crash, and the read either gives
// page counts or leaves none, and the file is closed again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "catalogue/catalogue_update.h"
#include "fuzz_check.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "support/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024 * 1024) return 0;
    platform::SetMessageBoxReply(platform::kIdOk);
    const std::string folder = fuzz::ScratchFolder();
    std::error_code error;
    std::filesystem::remove(folder + "/VendalorePages.db", error);
    fuzz::WriteScratchFile("VendalorePages.db", data, size);
    auto d = std::make_unique<catalogue::CatalogueWindowData>();
    catalogue::InitCatalogueContext(d->context, platform::Utf8ToUtf16("\"" + folder + "/catalogue\" -895"));
    catalogue::PrepareCatalogueWindowData(*d);
    bool ok = catalogue::UpdatePageCounts(*d, false);
    FUZZ_CHECK(ok || d->model.pageCounts.empty());
    FUZZ_CHECK(d->model.pageDatabase == nullptr);
    platform::ClearRecordedMessageBoxes();
    return 0;
}
