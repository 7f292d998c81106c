/*
 * Loads a page into the shared web host and converts it into the document, trying again while the
 * result says that nothing was loaded. Every attempt starts with a new host and a reset document
 * text, so the next try does not build on the one before. The host stays in CurrentWebHost after
 * the return.
 */
#include "import/web_open.h"

#include <chrono>
#include <thread>

#include "import/document_conversion.h"
#include "import/document_host.h"
#include "import/import_state.h"
#include "platform/base/strings.h"
#include "platform/html/url_cache.h"
#include "settings/app_settings.h"
#include "settings/work_folder.h"
#include "text/document_file.h"

namespace import {

int32_t OpenWebPage(text::DocumentFile& file, settings::AppSettings& app, std::u16string_view path,
                    uint32_t& lastError) {
    lastError = 0;
    const std::u16string work = settings::WorkFolder();
    platform::html::SetUrlCacheFolder(
        work.empty() ? std::u16string() : work + u"/" + std::u16string(settings::kWebCacheFolderName));
    const bool xhtml = platform::EndsWithNoCase(path, u".xhtml") || platform::EndsWithNoCase(path, u".xhtm");
    int32_t result = kLoadNotLoaded;
    for (int attempt = 1; attempt <= 4; ++attempt) {
        DestroyHost(CurrentWebHost);
        CurrentWebHost = CreateHost(HostKind::Web, file, app);
        text::ResetDocumentText(file);
        result = LoadWebDocument(path, lastError);
        if (result == 0) {
            result = ConvertWebDocument(path, xhtml);
            if (result == 0) {
                text::BuildDocumentTitle(file);
                return 0;
            }
        }
        // A code other than kLoadNotLoaded ends the loop at once. The waits add up to 300 ms at
        // most: three sleeps between four attempts.
        if (ImportCancelFlag || result != kLoadNotLoaded || attempt == 4 || app.closeRequested) return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return result;
}

} // namespace import
