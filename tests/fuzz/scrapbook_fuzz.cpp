// The scrapbook file: any bytes stored as RektaViewer.srp are read as the scrapbook window reads them, then
// listed and exported. Holds: no walk crashes or reads past its data; the listing always holds "全て" and at
// most 1000 titles of at most 64 units; a listing that walked to the end means the export does too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz_check.h"
#include "pageview/detached_layout.h"
#include "pageview/scrapbook_file.h"
#include "platform/base/strings.h"
#include "settings/app_settings.h"
#include "support/scratch_folder.h"
#include "text/document_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256 * 1024) return 0;
    const std::string file = fuzz::WriteScratchFile("RektaViewer.srp", data, size);
    auto app = std::make_unique<settings::AppSettings>();
    settings::SetText(app->scrapbookPath, platform::Utf8ToUtf16(file));
    app->windowSettings.DisableHyperlink = 1;
    auto doc = std::make_unique<text::DocumentFile>();
    text::ConstructDocumentFile(*doc);

    {
        pageview::DetachedLayout reader;
        reader.SetText(u"");
        reader.Build();
        app->windowSettings = reader.ws;
        reader.view.settings = app.get();
        int32_t error = 0;
        pageview::ReadScrapbook(reader.view, *doc, reader.paginator, 0, *app, true, &error);
        reader.view.currentPage = reader.view.lastPage;
        pageview::ReadScrapbook(reader.view, *doc, reader.paginator, static_cast<int64_t>(size / 2), *app,
                                true, &error);
        reader.view.settings = nullptr;
    }

    std::vector<std::u16string> titles;
    int32_t error = 0, paragraphs = 0;
    const int32_t listed = pageview::CheckScrapbookEntries(*doc, *app, titles, &error);
    FUZZ_CHECK(!titles.empty() && titles.front() == u"全て");
    FUZZ_CHECK(titles.size() <= 1000);
    for (const std::u16string& t : titles)
        FUZZ_CHECK(t.size() <= 64);
    text::SetPathText(doc->paths[text::kPathScrapFile],
                      platform::Utf8ToUtf16(fuzz::ScratchFolder() + "/out.txt"));
    doc->scrapbookExportEncoding = 6; // UTF-8 with the mark
    doc->scrapbookExportChoice = titles.size() > 1 ? 1 : 0;
    const int32_t exported = pageview::ExportScrapbookAsText(*doc, *app, titles, &paragraphs, &error);
    if (listed == 2) FUZZ_CHECK(exported == 0);
    FUZZ_CHECK(paragraphs >= 0);
    text::DestroyDocumentFile(doc);
    return 0;
}
