// rekta-bench settings INI...: loads each INI file the way the viewer does (the whole key table, the
// paper rules, the context fields) and prints the time of one load and a few of the fields read.
#include <cstdio>
#include <filesystem>

#include "bench.h"
#include "platform/base/strings.h"
#include "settings/app_settings.h"
#include "settings/ini_settings.h"

namespace {

int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: rekta-bench settings INI...\n");
        return 2;
    }
    for (const std::string& path : args) {
        std::error_code ec;
        auto bytes = std::filesystem::file_size(path, ec);
        auto app = std::make_unique<settings::AppSettings>();
        settings::SetText(app->iniPath, platform::Utf8ToUtf16(path));
        constexpr int kRounds = 20;
        double best = 1e300, total = 0;
        for (int i = 0; i < kRounds; ++i) {
            double t0 = bench::NowMs();
            settings::LoadSettingsFromIni(*app);
            double t = bench::NowMs() - t0;
            best = std::min(best, t);
            total += t;
        }
        const settings::WindowSettings& ws = app->windowSettings;
        std::printf(
            "file=%s bytes=%lld ms=%.3f avg_ms=%.3f rounds=%d stamp=%d WindowSizeX=%d WindowSizeY=%d "
            "PageSizeSel=%d PageSizeX=%.3f PageSizeY=%.3f FontSizeMain=%.1f FaceNameMain=%s DpiX=%.5f "
            "SingleWindow=%d rss_kb=%ld\n",
            path.c_str(), ec ? -1LL : static_cast<long long>(bytes), best, total / kRounds, kRounds,
            ws.versionStamp, ws.WindowSizeX, ws.WindowSizeY, ws.PageSizeSel, ws.PageSizeX, ws.PageSizeY,
            ws.FontSizeMain, platform::Utf16ToUtf8(settings::Text(ws.FaceNameMain)).c_str(), ws.DpiX,
            app->sharedSettings.SingleWindow, bench::PeakRssKb());
    }
    return 0;
}

bench::BenchCommand g_settings("settings", "INI...", Run);

} // namespace
