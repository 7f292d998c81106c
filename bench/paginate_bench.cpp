// rekta-bench paginate FILE [--ini INI] [h|v] [--headings] [--digest] [--whole-lines] [--repeat N]: lays a
// document (read by its kind) out into pages the way the viewer does (settings from the INI over the
// defaults, one font set, the current page format, pagination through the line composer), checks that the
// pages hold every unit of the document once and in order, and prints the figures. "h" or "v" overrides
// the writing direction of the settings. --digest adds starts= (where every page starts in the source) and
// lines= (every area, display line and run as laid out), to compare two builds; --whole-lines composes
// every line whole (the same pages, slower). --repeat: N layouts, ms= and cpu_ms= their medians.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>

#include "bench.h"
#include "compose/compose_line.h"
#include "pageview/detached_layout.h"
#include "platform/base/strings.h"

namespace {

// CPU time of the calling thread: a figure that other processes on the machine move less than the wall.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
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
        else if (args[i] == "--whole-lines")
            compose::SetStartFirstComposition(false);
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
    if (digest)
        std::printf("digest starts=%016llx lines=%016llx\n",
                    static_cast<unsigned long long>(layout.PageStartsDigest()),
                    static_cast<unsigned long long>(layout.LineRecordsDigest()));
    return complete ? 0 : 3;
}

bench::BenchCommand
    kPaginate("paginate", "FILE [--ini INI] [h|v] [--headings] [--digest] [--whole-lines] [--repeat N]", Run);

} // namespace
