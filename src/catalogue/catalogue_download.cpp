#include "catalogue/catalogue_download.h"

#include "catalogue/catalogue_context.h"
#include "catalogue/catalogue_progress.h"

namespace catalogue {

int32_t DownloadForCatalogue(CatalogueContext& c, CatalogueProgress* progress, std::u16string_view url,
                             std::u16string_view path, int32_t deadlineSeconds,
                             const platform::DownloadCheck& check, bool barFollows) {
    platform::HttpRequest request;
    request.maxBytes = size_t{1} << 30;
    request.deadlineSeconds = deadlineSeconds;
    int lastPercent = -1;
    // Runs on this thread while the transfer waits: the window's messages are dispatched, so the
    // progress dialog's キャンセル and a WM_CLOSE reach their flags.
    request.progress = [&](uint64_t received, uint64_t total) {
        PumpMessages(progress);
        if (barFollows && total > 0) {
            int percent = static_cast<int>(received * 100 / total);
            if (percent != lastPercent) {
                lastPercent = percent;
                SendPercent(progress, percent);
            }
        }
        return !c.cancelRequested && !c.closeRequested;
    };
    return platform::URLDownloadToFile(url, path, request, check);
}

} // namespace catalogue
