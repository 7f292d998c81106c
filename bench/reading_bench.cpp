// rekta-bench reading FILE [--ini INI] [--word N]: lays a document out as the viewer does and writes the
// speech hand-over file with the reading text of every page, beside the INI file (or in the current
// folder without one); prints the figures. --word N also times the reading of one segment of N
// ideographs with the words the document taught (ms_word).
#include <cstdio>
#include <cstdlib>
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
    int word = 0;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--ini" && i + 1 < args.size()) ini = args[++i];
        if (args[i] == "--word" && i + 1 < args.size()) word = std::atoi(args[++i].c_str());
    }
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
    double wordMs = -1;
    {
        // The reading text alone, for its size.
        geometry::ReadingWordMap map;
        for (const pageview::PageFrame* p = layout.view.firstPage; p; p = p->next) {
            geometry::ReadingPageText page;
            pageview::CollectPageReadingText(*p, layout.ws, map, page);
            units += page.count;
        }
        if (word > 0) {
            std::u16string ideographs;
            for (int i = 0; i < word; ++i)
                ideographs.push_back(static_cast<char16_t>(0x4E00 + (i * 7919) % 20000));
            geometry::ReadingPageText out;
            const double t = bench::NowMs();
            geometry::AppendReadingWords(map, ideographs, out);
            wordMs = bench::NowMs() - t;
        }
    }
    int32_t records = 0, error = 0;
    const double readingStart = bench::NowMs();
    const int32_t result = pageview::WriteSpeechHandOverFile(layout.view, *doc, &records, &error);
    const double reading = bench::NowMs() - readingStart;
    text::DestroyDocumentFile(doc);
    std::printf("file=%s pages=%d units=%lld records=%d ms_paginate=%.1f ms_reading=%.1f result=%d", path.c_str(),
                layout.PageCount(), static_cast<long long>(units), records, paginate, reading, result);
    if (word > 0) std::printf(" word=%d ms_word=%.2f", word, wordMs);
    std::printf("\n");
    return result == 0 ? 0 : 3;
}

bench::BenchCommand kReading("reading", "FILE [--ini INI]", Run);

} // namespace
