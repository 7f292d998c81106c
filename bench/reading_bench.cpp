// rekta-bench reading FILE [--ini INI]: lays a document out as the viewer does and writes the speech
// hand-over file with the reading text of every page, beside the INI file (or in the current folder
// without one); prints the figures.
#include <cstdio>
#include <string>

#include "bench.h"
#include "geometry/reading_text.h"
#include "pageview/detached_layout.h"
#include "pageview/document_export.h"
#include "pageview/page_frame.h"
#include "pageview/page_text.h"
#include "platform/base/strings.h"
#include "settings/app_settings.h"
#include "text/document_file.h"

namespace {

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return 2;
    const std::string path = args[0];
    std::string ini;
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i] == "--ini" && i + 1 < args.size()) ini = args[++i];
    pageview::DetachedLayout layout;
    if (!bench::ReadIntoLayout(layout, path, ini, -1)) return 1;
    layout.Build();
    const double start = bench::NowMs();
    layout.Paginate();
    const double paginate = bench::NowMs() - start;
    settings::AppSettings app;
    const std::u16string iniPath = platform::Utf8ToUtf16(ini);
    std::copy(iniPath.begin(), iniPath.begin() + std::min<size_t>(iniPath.size(), settings::kPathCapacity - 1),
              app.iniPath);
    app.windowSettings = layout.ws;
    layout.view.settings = &app;
    auto doc = std::make_unique<text::DocumentFile>();
    text::ConstructDocumentFile(*doc);
    int64_t units = 0;
    {
        // The reading text alone, for its size.
        geometry::ReadingWordMap map;
        for (const pageview::PageFrame* p = layout.view.firstPage; p; p = p->next) {
            geometry::ReadingPageText page;
            pageview::CollectPageReadingText(*p, layout.ws, map, page);
            units += page.count;
        }
    }
    int32_t records = 0, error = 0;
    const double readingStart = bench::NowMs();
    const int32_t result = pageview::WriteSpeechHandOverFile(layout.view, *doc, &records, &error);
    const double reading = bench::NowMs() - readingStart;
    text::DestroyDocumentFile(doc);
    std::printf("file=%s pages=%d units=%lld records=%d ms_paginate=%.1f ms_reading=%.1f result=%d\n", path.c_str(),
                layout.PageCount(), static_cast<long long>(units), records, paginate, reading, result);
    return result == 0 ? 0 : 3;
}

bench::BenchCommand kReading("reading", "FILE [--ini INI]", Run);

} // namespace
