// rekta-bench settings [--write] INI...: loads each INI file the way the viewer does (the whole key table,
// the paper rules, the context fields) and prints the time of one load and a few of the fields read.
// With --write each file is first written by the viewer's writers (display settings, palette, find
// options, dialog geometry) from the settings it holds, and the time of that write is printed too.
#include <cstdio>
#include <filesystem>

#include "bench.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "settings/app_settings.h"
#include "settings/ini_settings.h"
#include "settings/ini_writers.h"

namespace {

int Run(const std::vector<std::string>& args) {
    std::vector<std::string> files = args;
    bool write = !files.empty() && files[0] == "--write";
    if (write) files.erase(files.begin());
    if (files.empty()) {
        std::fprintf(stderr, "usage: rekta-bench settings [--write] INI...\n");
        return 2;
    }
    for (const std::string& path : files) {
        double writeMs = -1;
        if (write) {
            auto writer = std::make_unique<settings::AppSettings>();
            settings::SetText(writer->iniPath, platform::Utf8ToUtf16(path));
            settings::LoadSettingsFromIni(*writer);
            platform::SetMessageBoxReply(platform::kIdOk);
            double t0 = bench::NowMs();
            bool ok = settings::SaveDisplaySettings(*writer, 0) && settings::SavePalette(*writer, 0) &&
                      settings::SaveFindOptions(*writer, 0) &&
                      settings::SaveBookmarkDialogGeometry(*writer, 0) &&
                      settings::SaveFavoriteColumns(*writer, 0);
            writeMs = bench::NowMs() - t0;
            if (!ok) {
                std::fprintf(stderr, "settings: cannot write %s\n", path.c_str());
                return 1;
            }
        }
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
            "file=%s bytes=%lld write_ms=%.3f ms=%.3f avg_ms=%.3f rounds=%d stamp=%d WindowSizeX=%d "
            "WindowSizeY=%d "
            "PageSizeSel=%d PageSizeX=%.3f PageSizeY=%.3f FontSizeMain=%.1f FaceNameMain=%s DpiX=%.5f "
            "SingleWindow=%d rss_kb=%ld\n",
            path.c_str(), ec ? -1LL : static_cast<long long>(bytes), writeMs, best, total / kRounds, kRounds,
            ws.versionStamp, ws.WindowSizeX, ws.WindowSizeY, ws.PageSizeSel, ws.PageSizeX, ws.PageSizeY,
            ws.FontSizeMain, platform::Utf16ToUtf8(settings::Text(ws.FaceNameMain)).c_str(), ws.DpiX,
            app->sharedSettings.SingleWindow, bench::PeakRssKb());
    }
    return 0;
}

bench::BenchCommand g_settings("settings", "[--write] INI...", Run);

} // namespace
