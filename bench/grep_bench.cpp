// grep: a real search run over a folder with the settings of the INI files in a folder; grep-tree:
// writes the benchmark folder of texts cut from a corpus.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench.h"
#include "grep/engine/grep_line_skip.h"
#include "grep/run_driver.h"
#include "pageview/line_composer.h"
#include "platform/base/strings.h"

namespace {

using namespace grep;

std::string U8(std::u16string_view s) {
    return platform::Utf16ToUtf8(s);
}

// One value per hit row (file, line, ranges): equal lists give equal values.
uint64_t HitsDigest(const ResultList& list) {
    // Rows are folded in list order, and the row's own number stays out. The digest therefore
    // changes with the order of hits, and two runs agree only when they list the same rows in the
    // same order.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (const HitRecord* r = list.first; r; r = r->next) {
        for (char16_t c : FileOf(list, *r).path)
            mix(c);
        mix(static_cast<uint64_t>(r->lineNumber));
        // Start fills the upper 32 bits and length the lower: start 5, length 3 gives
        // 0x0000000500000003. The cast of the length to 32 unsigned bits keeps a negative value
        // from spreading its sign over the start.
        for (const MatchRange& m : MatchesOf(list, *r))
            mix(static_cast<uint64_t>(m.start) << 32 | static_cast<uint32_t>(m.length));
    }
    return h;
}

// Takes the samples by value, so sorting leaves the caller's vector in round order. {3, 1, 2}
// gives 2, {1, 2, 3, 4} gives 2.5 and an empty vector 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One thread, four workers in batches and four free workers, run in turn so that the machine's load
// falls alike on each; one line per way with the median and best time and the workers' idle share.
int SideBySide(RunDriver& driver, int rounds) {
    // One way of running and what it measured. The three vectors gain a sample per round, while
    // digest, rows, files and bytes are overwritten, so the printed values of those four come from
    // the last round.
    struct Way {
        const char* name;
        uint8_t multi;
        WorkerPacing pacing;
        std::vector<double> ms, idle, search;
        uint64_t digest = 0;
        int rows = 0;
        int64_t files = 0, bytes = 0;
    };
    // The single-thread way must stay first: ways[0] is the reference for both same_hits and
    // ratio_to_one in the report.
    Way ways[] = {{"threads=1", 0, WorkerPacing::Batches, {}, {}},
                  {"threads=4 pacing=batches", 1, WorkerPacing::Batches, {}, {}},
                  {"threads=4 pacing=free", 1, WorkerPacing::FreeWorkers, {}, {}}};
    for (int round = 0; round < rounds; ++round) {
        for (Way& w : ways) {
            driver.settings->own.MultiThread = w.multi;
            driver.pacing = w.pacing;
            // Fresh figures for each run, so that the busy, wait and search times of one way do
            // not add to the next.
            RunFigures figures;
            const double t0 = bench::NowMs();
            RunToEnd(driver, &figures);
            w.ms.push_back(bench::NowMs() - t0);
            const double busy = static_cast<double>(figures.workerBusyMicros),
                         wait = static_cast<double>(figures.workerWaitMicros);
            // The share of worker time spent waiting: busy 300 and wait 100 give 25. When a run
            // reports neither, the share is 0 instead of a division by zero.
            w.idle.push_back(busy + wait > 0 ? wait * 100.0 / (busy + wait) : 0);
            w.search.push_back(static_cast<double>(figures.searchMicros) / 1000.0);
            // All ways write into the same driver.list, so digest and row count have to be taken
            // here, before the next run uses the list again.
            w.digest = HitsDigest(*driver.list);
            w.rows = driver.list->count;
            w.files = figures.files;
            w.bytes = figures.bytes;
        }
    }
    for (const Way& w : ways) {
        // min_element needs at least one sample; RunGrep calls this only with rounds of 1 or more.
        // A ratio above 1 means faster than one thread: medians of 800 and 400 ms print 2.00.
        std::printf("%s rounds=%d files=%lld bytes=%lld rows=%d median_ms=%.0f best_ms=%.0f search_ms=%.0f "
                    "idle_pct=%.1f same_hits=%s ratio_to_one=%.2f\n",
                    w.name, rounds, static_cast<long long>(w.files), static_cast<long long>(w.bytes), w.rows,
                    Median(w.ms), *std::min_element(w.ms.begin(), w.ms.end()), Median(w.search),
                    Median(w.idle), w.digest == ways[0].digest ? "yes" : "no",
                    Median(ways[0].ms) / Median(w.ms));
    }
    // The peak belongs to the whole process and cannot be split between the ways, so it is printed
    // once after them.
    std::printf("peak_kb=%ld\n", bench::PeakRssKb());
    return 0;
}

// Parses the options, builds settings, dialog state, result list and worker pool, ties them
// together in a RunDriver, and then either does one measured run or hands the driver to
// SideBySide. Returns 2 for bad usage, 1 for a missing folder and 0 after a run.
int RunGrep(const std::vector<std::string>& args) {
    std::string folder, needle, types = "*.txt", iniDir;
    bool regex = false, word = false, caseSensitive = false, zip = false, subfolders = true, hits = false;
    int threads = 4, rounds = 0, helpers = -1;
    // A negative value means the option was not given and the list keeps its own limit; 0 is a
    // real limit and is passed on.
    long textMemoryKb = -1;
    WorkerPacing pacing = WorkerPacing::FreeWorkers;
    std::vector<std::string> plain;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that takes a value matches only when another argument follows it. Otherwise,
        // like any unknown word, it drops through to plain, whose first two entries become the
        // folder and the text; further entries are ignored.
        if (a == "--regex")
            regex = true;
        else if (a == "--word")
            word = true;
        else if (a == "--case")
            caseSensitive = true;
        else if (a == "--zip")
            zip = true;
        else if (a == "--no-subfolders")
            subfolders = false;
        else if (a == "--hits")
            hits = true;
        else if (a == "--check-skips")
            SkipFigures().check = true;
        else if (a == "--types" && i + 1 < args.size())
            types = args[++i];
        else if (a == "--threads" && i + 1 < args.size())
            threads = std::atoi(args[++i].c_str());
        else if (a == "--pacing" && i + 1 < args.size())
            pacing = args[++i] == "batches" ? WorkerPacing::Batches : WorkerPacing::FreeWorkers;
        else if (a == "--helpers" && i + 1 < args.size())
            helpers = std::atoi(args[++i].c_str());
        else if (a == "--text-memory" && i + 1 < args.size())
            textMemoryKb = std::atol(args[++i].c_str());
        else if (a == "--side-by-side" && i + 1 < args.size())
            rounds = std::max(1, std::atoi(args[++i].c_str()));
        else if (a == "--ini" && i + 1 < args.size())
            iniDir = args[++i];
        else
            plain.push_back(a);
    }
    if (plain.size() < 2) {
        std::fprintf(stderr, "usage: grep FOLDER TEXT [options]\n");
        return 2;
    }
    folder = std::filesystem::absolute(plain[0]).lexically_normal().string();
    // lexically_normal keeps a trailing slash, so "/data/x/../texts/" becomes "/data/texts/" and
    // loses its last character here. The size test leaves the root "/" as it is.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    needle = plain[1];
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::fprintf(stderr, "no such folder: %s\n", folder.c_str());
        return 1;
    }
    if (iniDir.empty()) iniDir = std::filesystem::temp_directory_path().string();
    // A run without its window: its messages need no display (REKTA_UI=gtk still asks for one).
    setenv("REKTA_UI", "headless", 0);

    auto gs = std::make_unique<GrepSettings>();
    // The settings paths are derived from a quoted program path inside iniDir, which is how the
    // chosen folder decides the INI files that LoadGrepSettings reads.
    SetUpGrepPaths(u"\"" + platform::Utf8ToUtf16(iniDir + "/kibGrep") + u"\"", *gs);
    LoadGrepSettings(*gs, 96);
    // Set after the load so that the command line wins over the INI files. The setting is only on
    // or off: exactly 4 turns it on, and another number such as 2 or 8 runs with one thread.
    gs->own.MultiThread = threads == 4 ? 1 : 0;
    auto state = std::make_unique<SearchDialogState>();
    ConstructSearchDialogState(*state);
    state->searchMode = kFileSearchMode;
    state->searchText = platform::Utf8ToUtf16(needle);
    state->RegularExpression = regex;
    state->WordUnit = word;
    state->Uppercase = caseSensitive;
    SearchModeState& mode = state->modes[0];
    mode.folder = platform::Utf8ToUtf16(folder);
    mode.Subfolder = subfolders;
    mode.ZipFile = zip;
    mode.Aozora = 1;
    BuildFileTypePatterns(platform::Utf8ToUtf16(types), mode.patterns);
    auto list = std::make_unique<ResultList>();
    ConstructResultList(*list);
    // No font is measured in this run, so the line metrics are given by hand.
    list->style.ascent = 14;
    list->style.descent = 4;
    // Kilobytes to bytes: 64 becomes 65536.
    if (textMemoryKb >= 0) list->textMemoryBytes = static_cast<size_t>(textMemoryKb) << 10;
    SearchWorkerPool pool;
    pool.helperCount = helpers;
    RunDriver driver;
    // The driver holds plain pointers. Settings, state, list and pool are declared before it and
    // are therefore destroyed after it; keep that order when adding members.
    driver.settings = gs.get();
    driver.state = state.get();
    driver.list = list.get();
    driver.pool = &pool;
    driver.pacing = pacing;
    // SideBySide sets the thread switch and the pacing itself, so --threads and --pacing have no
    // effect there, and the hit rows are not printed.
    if (rounds > 0) return SideBySide(driver, rounds);
    RunFigures figures;
    const long baseKb = bench::CurrentRssKb();
    // The counter runs on across runs, so it is read before and after, and only the difference is
    // reported for this one.
    const uint64_t composedBefore = pageview::ComposedLineCount();
    const double t0 = bench::NowMs();
    RunToEnd(driver, &figures);
    const double ms = bench::NowMs() - t0;
    // A row can carry several matches, so the ranges are summed separately from the row count.
    int64_t ranges = 0;
    for (const HitRecord* r = list->first; r; r = r->next)
        ranges += r->matchCount;
    const double busy = static_cast<double>(figures.workerBusyMicros),
                 wait = static_cast<double>(figures.workerWaitMicros);
    const double idle = busy + wait > 0 ? wait * 100.0 / (busy + wait) : 0;
    // The counters in figures are read with load() because an atomic cannot go through printf's
    // variable arguments. Throughput is bytes / 1048576 / seconds: 104857600 bytes in 2000 ms
    // print 50.00. Without a scratch file the text on disk counts as 0.
    std::printf("folder=%s files=%lld bytes=%lld rows=%d ranges=%lld row_text_kb=%llu text_on_disk_kb=%llu "
                "ms=%.0f mb_per_s=%.2f "
                "idle_pct=%.1f search_ms=%.0f laid_out=%lld composed_lines=%llu skipped_lines=%lld "
                "source_lines=%lld skip_mismatches=%lld helpers=%d peak_kb=%ld base_kb=%ld%s\n",
                folder.c_str(), static_cast<long long>(figures.files.load()),
                static_cast<long long>(figures.bytes.load()), list->count, static_cast<long long>(ranges),
                static_cast<unsigned long long>(list->rowTextBytes / 1024),
                static_cast<unsigned long long>(list->scratch ? list->scratch->Size() / 1024 : 0), ms,
                ms > 0 ? static_cast<double>(figures.bytes.load()) / 1048576.0 / (ms / 1000.0) : 0.0, idle,
                static_cast<double>(figures.searchMicros.load()) / 1000.0,
                static_cast<long long>(figures.laidOut.load()),
                static_cast<unsigned long long>(pageview::ComposedLineCount() - composedBefore),
                static_cast<long long>(SkipFigures().skipped.load()),
                static_cast<long long>(SkipFigures().fromSource.load()),
                static_cast<long long>(SkipFigures().mismatches.load()), figures.helpers.load(),
                bench::PeakRssKb(), baseKb, list->tooManyHits ? " stopped=too_many_hits" : "");
    if (hits) {
        for (const HitRecord* r = list->first; r; r = r->next) {
            const HitFile& f = FileOf(*list, *r);
            std::u16string line = LineTextOf(*list, *r);
            // Line ends are cut so that each hit stays on one line of output.
            while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r'))
                line.pop_back();
            std::u16string shown;
            // The end of the text already copied. With "abcabc" and the ranges {0,1} and {3,1} the
            // loop yields "[a]bc[a]" with at = 4, and the rest makes it "[a]bc[a]bc". This relies
            // on ranges that are sorted by start and do not overlap.
            int32_t at = 0;
            for (const MatchRange& m : MatchesOf(*list, *r)) {
                // A match may lie in the line end that was cut: for "abc" a start of 4 ends the
                // loop, since substr throws for a position beyond the size. A start of exactly 3
                // is allowed and shows as "[]".
                if (m.start > static_cast<int32_t>(line.size())) break;
                shown += line.substr(static_cast<size_t>(at), static_cast<size_t>(m.start - at));
                shown +=
                    u"[" + line.substr(static_cast<size_t>(m.start), static_cast<size_t>(m.length)) + u"]";
                // A match that runs into the cut line end must not push at beyond the text: size
                // 3, start 2 and length 3 give 3, not 5.
                at = std::min<int32_t>(static_cast<int32_t>(line.size()), m.start + m.length);
            }
            if (at < static_cast<int32_t>(line.size())) shown += line.substr(static_cast<size_t>(at));
            std::printf("%d\t%s\t%s\t%s\t%d\t%s\n", r->number, U8(f.path).c_str(), U8(f.title).c_str(),
                        U8(f.author).c_str(), r->lineNumber, U8(shown).c_str());
        }
    }
    return 0;
}

int RunTree(const std::vector<std::string>& args) {
    std::string out, corpus = "../shared/corpus";
    long files = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--files" && i + 1 < args.size())
            files = std::atol(args[++i].c_str());
        else if (args[i] == "--corpus" && i + 1 < args.size())
            corpus = args[++i];
        else
            out = args[i];
    }
    if (out.empty() || files <= 0) {
        std::fprintf(stderr, "usage: grep-tree OUT --files N [--corpus DIR]\n");
        return 2;
    }
    std::vector<std::string> texts;
    std::error_code ec;
    // The error_code forms report instead of throwing. An unreadable folder ends the loop with ec
    // set, which the check below turns into a message.
    for (std::filesystem::directory_iterator it(corpus, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".txt") texts.push_back(it->path().string());
    if (ec) {
        std::fprintf(stderr, "cannot read the corpus folder %s: %s\n", corpus.c_str(), ec.message().c_str());
        return 1;
    }
    // A directory is listed in no fixed order. Sorting makes the same seven texts be picked each
    // time, so the tree is the same for the same corpus.
    std::sort(texts.begin(), texts.end());
    if (texts.size() < 7) {
        std::fprintf(stderr, "the corpus holds fewer than 7 .txt files\n");
        return 1;
    }
    std::vector<std::string> data;
    for (size_t i = 0; i < 7; ++i) {
        std::ifstream in(texts[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", texts[i].c_str());
            return 1;
        }
        data.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    uint64_t total = 0;
    for (long k = 0; k < files; ++k) {
        const std::string& src = data[static_cast<size_t>(k % 7)];
        // Seven files in a row share a limit, one from each text, and the limit then doubles from
        // 4096 up to 524288 before it starts over at k = 56. For k = 20 the text is number 6 and
        // the limit 4096 << 2 = 16384.
        const size_t limit = size_t(4096) << ((k / 7) % 8);
        size_t cut = src.size();
        if (src.size() > limit) {
            // The cut falls after the first CRLF at or beyond the limit, so the file ends with a
            // whole line: a CRLF at 4100 gives 4102 bytes. If none follows, the whole text is
            // written.
            size_t crlf = src.find("\r\n", limit);
            cut = crlf == std::string::npos ? src.size() : crlf + 2;
        }
        char dir[32], name[32];
        // A hundred files go into each folder: k = 1234 becomes d012/t01234.txt.
        std::snprintf(dir, sizeof dir, "d%03ld", k / 100);
        std::snprintf(name, sizeof name, "t%05ld.txt", k);
        std::filesystem::create_directories(std::filesystem::path(out) / dir, ec);
        std::ofstream file(std::filesystem::path(out) / dir / name, std::ios::binary);
        file.write(src.data(), static_cast<std::streamsize>(cut));
        // Flushing here brings out write errors that the destructor would swallow. A file that
        // could not be opened fails this test as well, and ec still holds the result of making the
        // folder.
        if (ec || !file.flush()) {
            std::fprintf(stderr, "cannot write %s/%s/%s\n", out.c_str(), dir, name);
            return 1;
        }
        total += cut;
    }
    std::printf("out=%s files=%ld bytes=%llu\n", out.c_str(), files, static_cast<unsigned long long>(total));
    return 0;
}

// The options text is written by hand, so it has to be changed together with the parser in
// RunGrep.
bench::BenchCommand
    grepCommand("grep",
                "FOLDER TEXT [--regex] [--word] [--case] [--types \"*.txt\"] [--zip] "
                "[--no-subfolders] [--threads 1|4] [--pacing batches|free] [--ini DIR] [--hits] "
                "[--side-by-side ROUNDS] [--check-skips] [--helpers N] [--text-memory KB]",
                RunGrep);
bench::BenchCommand treeCommand("grep-tree", "OUT --files N [--corpus DIR]", RunTree);

} // namespace
