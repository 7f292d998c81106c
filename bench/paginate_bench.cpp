// rekta-bench paginate FILE [--ini INI] [h|v] [--headings] [--digest] [--repeat N]: lays a document (read by
// its kind) out into pages the way the viewer does (settings from the INI over the defaults, one font set,
// the current page format, pagination through the line composer), checks that the pages hold every unit of
// the document once and in order, and prints the figures. "h" or "v" overrides the writing direction of the
// settings. --digest adds starts= (where every page starts in the source) and lines= (every area, display
// line and run as laid out), to compare two builds. --repeat: N layouts, ms= their median.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>

#include "bench.h"
#include "compose/display_line.h"
#include "fonts/font_set.h"
#include "pageview/detached_layout.h"
#include "pageview/page_frame.h"
#include "platform/base/strings.h"
#include "text/text_store.h"

namespace {

// CPU time of the calling thread: a figure that other processes on the machine move less than the wall.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Digest {
    uint64_t h = 1469598103934665603ull;
    template <class T> void Add(T value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof value; ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
    }
};

int FontSetIndex(const fonts::FontSet* set) {
    int index = 0;
    for (; set && set->prev; set = set->prev)
        ++index;
    return set ? index : -1;
}

// starts: the source place of each page's first line; lines: every record the drawing reads.
void DigestPages(const pageview::DetachedLayout& layout, uint64_t& starts, uint64_t& lines) {
    Digest s, l;
    for (const pageview::PageFrame* p = layout.view.firstPage; p; p = p->next) {
        const compose::DisplayLine* first = nullptr;
        pageview::ForEachPageLine(*p, [&](const compose::DisplayLine& line) {
            first = &line;
            return false;
        });
        s.Add(first && first->textBlock ? first->textBlock->number : -1);
        s.Add(first ? first->lineIndex : -1);
        s.Add(first ? first->charIndex : -1);
        l.Add(p->left), l.Add(p->top), l.Add(p->right), l.Add(p->bottom), l.Add(p->runningHead);
        for (const pageview::TextArea* a = p->firstArea.get(); a; a = a->next.get()) {
            l.Add(a->left), l.Add(a->top), l.Add(a->right), l.Add(a->bottom), l.Add(a->usedExtent);
            l.Add(a->startLayoutState), l.Add(a->startRangeState), l.Add(a->startCarry);
            l.Add(a->startParagraphFlags), l.Add(a->startExtentMin), l.Add(a->startExtentMax);
            l.Add(a->extentMin), l.Add(a->extentMax), l.Add(a->lineCount);
            for (const compose::DisplayLine* d = a->firstLine.get(); d; d = d->next.get()) {
                l.Add(d->textBlock ? d->textBlock->number : -1), l.Add(d->lineIndex), l.Add(d->charIndex);
                l.Add(d->position), l.Add(d->lineFlags);
                for (const compose::TextRun* r = d->firstRun.get(); r; r = r->next.get()) {
                    l.Add(r->count), l.Add(r->space), l.Add(r->flags), l.Add(r->targetStyle), l.Add(r->level);
                    l.Add(FontSetIndex(r->fontSet));
                }
                for (const compose::MarkRange* m = d->markRanges.get(); m; m = m->next.get()) {
                    l.Add(m->start), l.Add(m->length), l.Add(m->kind), l.Add(m->textLength);
                    for (char16_t c : m->text)
                        l.Add(c);
                }
                l.Add(int8_t{-1});
            }
        }
    }
    starts = s.h;
    lines = l.h;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return 2;
    const std::string path = args[0];
    std::string ini;
    int direction = -1;
    bool listHeadings = false, digest = false;
    int repeat = 1;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--ini" && i + 1 < args.size())
            ini = args[++i];
        else if (args[i] == "h")
            direction = 0;
        else if (args[i] == "v")
            direction = 1;
        else if (args[i] == "--headings")
            listHeadings = true;
        else if (args[i] == "--digest")
            digest = true;
        else if (args[i] == "--repeat" && i + 1 < args.size())
            repeat = std::max(1, std::atoi(args[++i].c_str()));
    }
    pageview::DetachedLayout layout;
    if (!bench::ReadIntoLayout(layout, path, ini, direction)) return 1;
    std::vector<double> times, cpuTimes;
    for (int round = 0; round < repeat; ++round) {
        layout.Build();
        const double start = bench::NowMs(), cpuStart = ThreadCpuMs();
        layout.Paginate();
        times.push_back(bench::NowMs() - start);
        cpuTimes.push_back(ThreadCpuMs() - cpuStart);
        if (std::getenv("PAGINATE_TIMES"))
            std::fprintf(stderr, "round=%d ms=%.1f cpu_ms=%.1f\n", round, times.back(), cpuTimes.back());
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    const double ms = times[times.size() / 2], cpuMs = cpuTimes[cpuTimes.size() / 2];
    const bool complete = layout.PagesText() == layout.StoreText();
    std::printf(
        "file=%s pages=%d display_lines=%lld headings=%zu ms=%.1f cpu_ms=%.1f peak_kb=%ld dwrite=%d %s "
        "pattern=%d "
        "complete=%d\n",
        path.c_str(), layout.PageCount(), static_cast<long long>(layout.DisplayLineCount()),
        layout.view.headings.entries.size(), ms, cpuMs, bench::PeakRssKb(), layout.ws.DWriteFlag == 1 ? 1 : 0,
        layout.ws.FaceNameMain[0] == u'@' ? "vertical" : "horizontal", layout.ws.Pattern, complete ? 1 : 0);
    if (listHeadings)
        for (size_t i = 0; i < layout.view.headings.entries.size(); ++i)
            std::printf("heading level=%d page=%d text=%s\n", layout.view.headings.entries[i].level,
                        i < layout.view.headingPages.size() ? layout.view.headingPages[i] : -1,
                        platform::Utf16ToUtf8(layout.view.headings.entries[i].text).c_str());
    if (digest) {
        uint64_t starts = 0, lines = 0;
        DigestPages(layout, starts, lines);
        std::printf("digest starts=%016llx lines=%016llx\n", static_cast<unsigned long long>(starts),
                    static_cast<unsigned long long>(lines));
    }
    return complete ? 0 : 3;
}

bench::BenchCommand kPaginate("paginate", "FILE [--ini INI] [h|v] [--headings] [--digest] [--repeat N]", Run);

} // namespace
