// rekta-bench links FILE [--ini INI]: lays a document out as the viewer does, then marks the links of the
// link pattern over the whole layout, and prints the figures and one line per link with its page and text.
#include <cstdio>
#include <string>

#include "bench.h"
#include "compose/display_line.h"
#include "pageview/detached_layout.h"
#include "pageview/page_frame.h"
#include "pageview/pattern_links.h"
#include "platform/base/strings.h"
#include "settings/app_settings.h"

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
    // Pagination marks the links at its end; here the two are timed apart.
    const uint8_t disabled = layout.ws.DisableHyperlink;
    layout.ws.DisableHyperlink = 1;
    const double start = bench::NowMs();
    layout.Paginate();
    const double paginate = bench::NowMs() - start;
    layout.ws.DisableHyperlink = disabled;
    const double markStart = bench::NowMs();
    pageview::PatternLinkCount count;
    if (!disabled) count = pageview::MarkPatternLinks(layout.view, settings::kDefaultLinkPattern, {});
    const double mark = bench::NowMs() - markStart;
    std::printf("file=%s pages=%d links=%d pieces=%d ms_paginate=%.1f ms_links=%.1f\n", path.c_str(),
                layout.PageCount(), count.links, count.pieces, paginate, mark);
    int n = 1;
    for (const pageview::PageFrame* p = layout.view.firstPage; p; p = p->next, ++n)
        pageview::ForEachPageLine(*p, [&](const compose::DisplayLine& l) {
            for (const compose::MarkRange* r = l.markRanges.get(); r; r = r->next.get())
                if (r->kind == compose::kMarkPatternLink && r->textLength > 0)
                    std::printf("link page=%d text=%s\n", n, platform::Utf16ToUtf8(r->text).c_str());
            return true;
        });
    return 0;
}

bench::BenchCommand kLinks("links", "FILE [--ini INI]", Run);

} // namespace
