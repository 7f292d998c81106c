// rekta-bench history DB [ROWS]: fills a fresh access history at DB with ROWS documents (default 300)
// through the viewer's own save, then times what opening and closing a document cost: one load, one
// save (update), the recent-files read and a trim to the default 300 entries.
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench.h"
#include "databases/access_history.h"
#include "platform/base/strings.h"

namespace {

// Fills a new database through SaveHistoryEntry, then times one call each of load, save, recent
// files and trim on it.
int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: rekta-bench history DB [ROWS]\n");
        return 2;
    }
    const int rows = args.size() > 1 ? std::stoi(args[1]) : 300;
    std::error_code ec;
    // With the error_code form a file that does not exist is no failure. Removing an old one makes
    // the fill start from an empty history.
    std::filesystem::remove(args[0], ec);
    const std::u16string path = platform::Utf8ToUtf16(args[0]);
    databases::HistoryStore store;
    databases::CreateHistoryStore(store);

    databases::HistoryEntry e;
    e.settings.versionStamp = settings::kVersionStamp;
    e.openTime.wYear = 2026;
    e.openTime.wMonth = 12;
    e.openTime.wDay = 1;
    double fill0 = bench::NowMs();
    for (int i = 0; i < rows; ++i) {
        e.key = e.openPath = u"/books/doc" + platform::ToU16(i) + u".txt";
        // Each row opens one second after the one before: i = 3725 becomes 01:02:05. After 86400
        // rows the times repeat.
        e.openTime.wHour = static_cast<uint16_t>(i / 3600 % 24);
        e.openTime.wMinute = static_cast<uint16_t>(i / 60 % 60);
        e.openTime.wSecond = static_cast<uint16_t>(i % 60);
        if (databases::SaveHistoryEntry(store, 0, path, e, true) != 0) return 1;
    }
    const double fillMs = bench::NowMs() - fill0;

    settings::WindowSettings ws{};
    databases::HistoryLoad loaded;
    double t0 = bench::NowMs();
    // e still holds the last row written, so this load finds an existing document, and the save
    // below updates that row instead of adding one.
    int rc = databases::LoadHistoryDocument(store, 0, path, e.key, ws, loaded);
    const double loadMs = bench::NowMs() - t0;
    e.buffPosition = 12345;
    t0 = bench::NowMs();
    // The codes are joined with OR: a failure in any step keeps rc nonzero, but the printed value
    // need not be the code of a single call.
    rc |= databases::SaveHistoryEntry(store, 0, path, e, true);
    const double saveMs = bench::NowMs() - t0;
    databases::RecentFileTable recent;
    t0 = bench::NowMs();
    rc |= databases::LoadRecentFiles(store, 0, path, recent);
    const double recentMs = bench::NowMs() - t0;
    t0 = bench::NowMs();
    // With the default of 300 rows nothing is over the limit; to time real deletions pass more, as
    // 1000 rows leave 700 to remove.
    rc |= databases::TrimAccessHistory(store, 0, path, 300, false, nullptr);
    const double trimMs = bench::NowMs() - t0;
    databases::DestroyHistoryStore(store);

    std::printf("file=%s rows=%d fill_ms=%.1f load_ms=%.2f save_ms=%.2f recent_ms=%.2f trim_ms=%.2f rc=%d\n",
                args[0].c_str(), rows, fillMs, loadMs, saveMs, recentMs, trimMs, rc);
    return rc == 0 ? 0 : 1;
}

bench::BenchCommand command("history", "DB [ROWS]", Run);

} // namespace
