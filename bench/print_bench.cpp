// rekta-bench print FILE --out OUT.pdf [--ini INI] [--mode M] [--num-of-page N] [--range A-B | --current K]
// [--dpi X[xY]] [--duplex 1|3] [h|v]: lays the file out as the viewer does and prints it through
// PrintDocument on the PDF file printer (headless dialog). A booklet mode (2, 3) turns the paper to
// landscape as the page setup sheet does; a folded or booklet mode swaps even-page margins.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench.h"
#include "pageview/detached_layout.h"
#include "pageview/page_numbers.h"
#include "pageview/print_loops.h"
#include "pageview/print_setup.h"
#include "platform/base/strings.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/message_box.h"
#include "settings/app_settings.h"

namespace {

namespace gfx = platform::gfx;
namespace ui = platform::ui;

// Counts the callbacks of PrintDocument. Sides and pages are kept apart because one printed side
// can carry several document pages.
struct SideCount : pageview::PrintTrace {
    int sides = 0, pages = 0;
    void EndPage() override { ++sides; }
    void DrawPage(int32_t, const platform::Rect&, platform::Point) override { ++pages; }
};

// Returns 2 for unusable arguments, 1 when the settings, the file or the print dialog fail, and 0
// after printing.
int PrintCommand(const std::vector<std::string>& args) {
    std::string file, out, ini;
    int mode = 0, numOfPage = 0, current = 0, dpiX = 600, dpiY = 600, duplex = 0, direction = -1;
    uint32_t from = 0, to = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i past the value it returns. A missing value comes back empty, which atoi turns
        // into 0.
        auto next = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : std::string(); };
        if (a == "--out")
            out = next();
        else if (a == "--ini")
            ini = next();
        else if (a == "--mode")
            mode = std::atoi(next().c_str());
        else if (a == "--num-of-page")
            numOfPage = std::atoi(next().c_str());
        else if (a == "--current")
            current = std::atoi(next().c_str());
        else if (a == "--duplex")
            duplex = std::atoi(next().c_str());
        else if (a == "--range") {
            const std::string r = next();
            // "3-7" sets both ends. "5" alone leaves to at 0, and the range is then ignored below.
            std::sscanf(r.c_str(), "%u-%u", &from, &to);
        } else if (a == "--dpi") {
            const std::string d = next();
            // "300x600" sets both axes; "300" fills only X, which is copied to Y. Text without a
            // number leaves 600 by 600.
            if (std::sscanf(d.c_str(), "%dx%d", &dpiX, &dpiY) == 1) dpiY = dpiX;
        } else if (a == "h")
            direction = 0;
        else if (a == "v")
            direction = 1;
        else
            file = a;
    }
    if (file.empty() || out.empty() || mode < 0 || mode > 3) return 2;
    // Replaces a value from the environment, so the command doesn't go to GTK when a display is
    // present. It comes before the layout and dialog calls.
    setenv("REKTA_UI", "headless", 1);
    pageview::DetachedLayout layout;
    // The INI is loaded first, so the assignments below override it.
    if (!ini.empty() && !layout.LoadSettings(platform::Utf8ToUtf16(ini))) {
        std::fprintf(stderr, "file=%s error=cannot read %s\n", file.c_str(), ini.c_str());
        return 1;
    }
    settings::WindowSettings& ws = layout.ws;
    ws.DWriteFlag = 0;
    if (direction >= 0) layout.SetVertical(direction == 1);
    ws.PrintMode = static_cast<int16_t>(mode);
    ws.NumOfPage = static_cast<int16_t>(numOfPage);
    // Mode 0 keeps the margin setting of the INI.
    if (mode != 0) ws.MargineSwap = 1;
    // Only paper with PageWay 0 is turned, so a page already set to landscape isn't swapped back.
    // A size of 210 by 297 becomes 297 by 210, and this has to happen before the layout is built
    // on it.
    if ((mode == 2 || mode == 3) && ws.PageWay == 0) {
        // As the page setup sheet does: a booklet is printed on landscape paper.
        std::swap(ws.PageSizeX, ws.PageSizeY);
        ws.PageWay = 1;
    }
    const std::u16string path = platform::Utf8ToUtf16(file);
    if (int32_t code = bench::ReadByKind(layout.NewDocument(path), path, layout.lastError); code != 0) {
        std::fprintf(stderr, "file=%s error=%d\n", file.c_str(), code);
        return 1;
    }
    layout.Build();
    layout.Paginate();
    pageview::PageView& view = layout.view;
    // The view keeps just the address, so app must live until PrintDocument has returned.
    settings::AppSettings app{};
    view.settings = &app;
    // Both fonts take their faces and sizes from the window settings, not from the default app
    // settings above.
    pageview::CreatePageNumberFont(view, ws.FaceNamePageN, ws.FontSizePageN);
    pageview::CreateRunningHeadFont(view, ws.FaceNamePole, ws.FontSizePole, ws.AntiAliasingPole,
                                    ws.FacePoleBold);

    // The answer is queued before ShowPrintDialog, which takes it in place of a user's input.
    ui::CommonDialogAnswer answer;
    answer.ok = true;
    answer.print.outputFile = platform::Utf8ToUtf16(out);
    // A range wins over --current. With neither, the flags stay as the answer was constructed.
    if (to > 0) {
        answer.print.flags = ui::PD_PAGENUMS;
        answer.print.ranges = {{from, to}};
    } else if (current > 0) {
        answer.print.flags = ui::PD_CURRENTPAGE;
        view.currentPageNumber = current;
    }
    if (duplex != 0) answer.print.duplex = static_cast<int16_t>(duplex);
    ui::QueueCommonDialogAnswer(answer);
    if (!pageview::ShowPrintDialog(view, 0)) {
        std::fprintf(stderr, "file=%s error=the print dialog refused\n", file.c_str());
        return 1;
    }
    // The device context comes from the dialog, so the resolution can be set only now, and must be
    // before printing starts.
    gfx::SetDeviceResolution(view.printDialog.hDC, dpiX, dpiY);
    platform::SetMessageBoxReply(0); // the booklet questions answered OK
    SideCount count;
    // The trace points at a local object, so it is cleared again after printing; a later print
    // would otherwise call into a dead object.
    pageview::SetPrintTrace(&count);
    const double start = bench::NowMs();
    pageview::PrintDocument(view, 0, ws, layout.paginator.documentPath, false, nullptr, nullptr);
    const double ms = bench::NowMs() - start;
    pageview::SetPrintTrace(nullptr);
    std::error_code error;
    // With the error code argument a missing PDF doesn't throw; the size then prints as -1.
    const long long bytes = static_cast<long long>(std::filesystem::file_size(out, error));
    // The tests for zero avoid dividing by it when nothing was printed. 20 pages in 500 ms give
    // ms_per_page=25.00 and pages_per_s=40.0.
    std::printf(
        "file=%s pages=%d printed=%d sides=%d ms=%.1f ms_per_page=%.2f pages_per_s=%.1f pdf_bytes=%lld\n",
        file.c_str(), view.pageCount, count.pages, count.sides, ms, count.pages > 0 ? ms / count.pages : 0.0,
        ms > 0 ? count.pages * 1000.0 / ms : 0.0, bytes);
    return 0;
}

bench::BenchCommand
    kPrint("print",
           "FILE --out OUT.pdf [--ini INI] [--mode M] [--num-of-page N] [--range A-B | --current K] "
           "[--dpi X[xY]] [--duplex 1|3] [h|v]",
           PrintCommand);

} // namespace
