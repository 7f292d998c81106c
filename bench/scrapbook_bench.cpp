// rekta-bench scrapbook FILE --dir DIR [--ini INI] [--pages N]: lays a document out as the viewer does and
// writes its first N pages (all by default) one by one as page scraps into DIR/RektaViewer.srp (emptied
// first), then reads the scrapbook back as the scrapbook window does: the whole file, then the last scrap
// from its offset behind the pages shown. Prints the figures and whether the text read back equals the
// pages' text that was written (same=1), else the first unit that differs.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench.h"
#include "pageview/detached_layout.h"
#include "pageview/page_frame.h"
#include "pageview/page_text.h"
#include "pageview/scrapbook_file.h"
#include "platform/base/strings.h"
#include "settings/app_settings.h"
#include "text/document_file.h"

namespace {

std::u16string PageText(pageview::PageFrame& page) {
    pageview::PageTextBuffer out;
    pageview::PageTextWalk walk;
    pageview::CollectPageText(page, walk, out, true, {.all = true});
    return out.text.text;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return 2;
    const std::string path = args[0];
    std::string ini, dir;
    int limit = -1;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--ini" && i + 1 < args.size()) ini = args[++i];
        if (args[i] == "--dir" && i + 1 < args.size()) dir = args[++i];
        if (args[i] == "--pages" && i + 1 < args.size()) limit = std::atoi(args[++i].c_str());
    }
    if (dir.empty()) {
        std::fprintf(stderr, "scrapbook: --dir DIR is required\n");
        return 2;
    }
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/RektaViewer.srp";
    std::filesystem::remove(file);

    pageview::DetachedLayout layout;
    if (!bench::ReadIntoLayout(layout, path, ini, -1)) return 1;
    layout.Build();
    layout.Paginate();
    auto app = std::make_unique<settings::AppSettings>();
    settings::SetText(app->scrapbookPath, platform::Utf8ToUtf16(file));
    settings::SetText(app->documentPath, platform::Utf8ToUtf16(path));
    app->windowSettings = layout.ws;
    layout.view.settings = app.get();
    auto doc = std::make_unique<text::DocumentFile>();
    text::ConstructDocumentFile(*doc);

    std::u16string written;
    int scraps = 0, pages = 0;
    int64_t lastOffset = 0;
    int32_t result = 0, error = 0;
    const double writeStart = bench::NowMs();
    for (pageview::PageFrame* p = layout.view.firstPage; p && (limit < 0 || pages < limit); p = p->next) {
        ++pages;
        layout.view.currentPage = p;
        const int64_t before = std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0;
        int32_t paragraphs = 0;
        const int32_t r =
            pageview::WriteScrap(layout.view, *doc, &paragraphs, *app, pageview::kScrapAppendPage, &error);
        if (r == 1) continue; // an empty page
        if (r != 0) {
            result = r;
            break;
        }
        ++scraps;
        lastOffset = before;
        written += PageText(*p);
    }
    const double writeMs = bench::NowMs() - writeStart;
    const int64_t bytes = std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0;

    // The scrapbook window's view: its own settings and an empty store.
    pageview::DetachedLayout reader;
    reader.ws = layout.ws;
    reader.SetText(u"");
    reader.Build();
    auto readerApp = std::make_unique<settings::AppSettings>();
    settings::SetText(readerApp->scrapbookPath, platform::Utf8ToUtf16(file));
    readerApp->windowSettings = layout.ws;
    // The window's link pattern, as its settings give it by default.
    settings::SetText(readerApp->linkPattern, settings::kDefaultLinkPattern);
    reader.view.settings = readerApp.get();
    const double readStart = bench::NowMs();
    const int32_t readAll =
        pageview::ReadScrapbook(reader.view, *doc, reader.paginator, 0, *readerApp, true, &error);
    const double readAllMs = bench::NowMs() - readStart;
    const std::u16string readBack = reader.PagesText();
    const int readPages = reader.PageCount();
    reader.view.currentPage = reader.view.lastPage;
    const double lastStart = bench::NowMs();
    const int32_t readLast =
        pageview::ReadScrapbook(reader.view, *doc, reader.paginator, lastOffset, *readerApp, true, &error);
    const double readLastMs = bench::NowMs() - lastStart;
    text::DestroyDocumentFile(doc);

    size_t differs = 0;
    while (differs < written.size() && differs < readBack.size() && written[differs] == readBack[differs])
        ++differs;
    const bool same = written == readBack;
    std::printf("file=%s scraps=%d bytes=%lld ms_write=%.1f ms_read_all=%.1f ms_read_last=%.2f pages=%d "
                "read_pages=%d units=%zu same=%d",
                path.c_str(), scraps, static_cast<long long>(bytes), writeMs, readAllMs, readLastMs, pages,
                readPages, written.size(), same ? 1 : 0);
    if (!same)
        std::printf(" first_difference=%zu written_units=%zu read_units=%zu", differs, written.size(),
                    readBack.size());
    if (result || readAll || readLast)
        std::printf(" result=%d read=%d read_last=%d", result, readAll, readLast);
    std::printf("\n");
    return result == 0 && readAll == 0 && readLast == 0 ? 0 : 3;
}

bench::BenchCommand kScrapbook("scrapbook", "FILE --dir DIR [--ini INI] [--pages N]", Run);

} // namespace
