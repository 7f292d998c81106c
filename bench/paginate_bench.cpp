// rekta-bench paginate FILE [--ini INI] [h|v] [--headings]: lays a document (read by its kind) out into pages
// the way the viewer does (settings from the INI over the defaults, one font set, the current page format,
// pagination through the line composer), checks that the pages hold every unit of the document once and in
// order, and prints the figures. "h" or "v" overrides the writing direction of the settings.
#include <cstdio>
#include <string>

#include "bench.h"
#include "pageview/detached_layout.h"
#include "platform/base/strings.h"

namespace {

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return 2;
    const std::string path = args[0];
    std::string ini;
    int direction = -1;
    bool listHeadings = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--ini" && i + 1 < args.size())
            ini = args[++i];
        else if (args[i] == "h")
            direction = 0;
        else if (args[i] == "v")
            direction = 1;
        else if (args[i] == "--headings")
            listHeadings = true;
    }
    pageview::DetachedLayout layout;
    if (!bench::ReadIntoLayout(layout, path, ini, direction)) return 1;
    layout.Build();
    const double start = bench::NowMs();
    layout.Paginate();
    const double ms = bench::NowMs() - start;
    const bool complete = layout.PagesText() == layout.StoreText();
    std::printf(
        "file=%s pages=%d display_lines=%lld headings=%zu ms=%.1f peak_kb=%ld dwrite=%d %s pattern=%d "
        "complete=%d\n",
        path.c_str(), layout.PageCount(), static_cast<long long>(layout.DisplayLineCount()),
        layout.view.headings.entries.size(), ms, bench::PeakRssKb(), layout.ws.DWriteFlag == 1 ? 1 : 0,
        layout.ws.FaceNameMain[0] == u'@' ? "vertical" : "horizontal", layout.ws.Pattern, complete ? 1 : 0);
    if (listHeadings)
        for (size_t i = 0; i < layout.view.headings.entries.size(); ++i)
            std::printf("heading level=%d page=%d text=%s\n", layout.view.headings.entries[i].level,
                        i < layout.view.headingPages.size() ? layout.view.headingPages[i] : -1,
                        platform::Utf16ToUtf8(layout.view.headings.entries[i].text).c_str());
    return complete ? 0 : 3;
}

bench::BenchCommand kPaginate("paginate", "FILE [--ini INI] [h|v] [--headings]", Run);

} // namespace
