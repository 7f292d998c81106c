// grep-list FILE N: a result list of N hits made from the lines of FILE (each row with three matches),
// drawn by the window's drawing code into a 1920 x 1080 target as the window's paint does: the first
// full paint, further full repaints, a scroll by one line and by one page (the shifted picture with
// only the uncovered band drawn anew).
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench.h"
#include "grep/engine/grep_text_loader.h"
#include "grep/grep_settings.h"
#include "grep/result_list.h"
#include "grep/result_list_view.h"
#include "platform/base/strings.h"
#include "platform/dwrite/d2d.h"
#include "platform/dwrite/dwrite.h"

namespace {

using namespace grep;
namespace dw = platform::dwrite;

// For an even count this takes the upper middle value: {1, 2, 3, 4} gives 3. An empty vector gives
// 0, which happens when the list is too short to scroll.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The source lines of the file (line ends kept), read as a search run reads it.
std::vector<std::u16string> SourceLines(const std::string& path) {
    // The loader fills the store with blocks of line entries, and the loops below join these
    // entries into source lines that end at '\n'. If the file cannot be read, the result is empty
    // and Run reports that there are no lines.
    GrepTextLoader loader;
    ConstructGrepTextLoader(loader);
    text::TextStore store;
    text::InitTextStore(store);
    loader.reader.store = &store;
    int32_t error = 0;
    std::vector<std::u16string> lines;
    if (GrepReadTextFile(loader, platform::Utf8ToUtf16(path), &error, 4, {}) != 0) return lines;
    // Lives outside the block loops because a source line may continue over several entries and
    // even into the next block.
    std::u16string current;
    for (text::TextBlock* b = store.firstBlock; b; b = b->next)
        for (int i = 0; i < b->lineCount; ++i) {
            const char16_t* line = b->lines[size_t(i)].get();
            // The text of an entry starts at index 1, so the loop runs from 1 up to and including
            // LineCount.
            for (int k = 1; k <= text::LineCount(line); ++k) {
                current += line[k];
                if (line[k] == u'\n') {
                    lines.push_back(std::move(current));
                    // A string that was moved from has no guaranteed content, so it is cleared
                    // before the next line is collected.
                    current.clear();
                }
            }
        }
    // Keeps a last line that has no line end.
    if (!current.empty()) lines.push_back(std::move(current));
    text::FreeTextBlocks(store);
    return lines;
}

// Builds a list in memory from the file's lines, sets up a view and a render target over a cairo
// surface, then times the same paint for the first picture, unchanged repaints, line steps and
// page steps.
int Run(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: grep-list FILE N\n");
        return 2;
    }
    std::vector<std::u16string> lines = SourceLines(args[0]);
    std::erase_if(lines, [](const std::u16string& l) { return l.size() < 4; });
    // atoi gives 0 for text that is not a number, so the list has at least one row.
    const int n = std::max(1, std::atoi(args[1].c_str()));
    if (lines.empty()) {
        std::fprintf(stderr, "no lines in %s\n", args[0].c_str());
        return 1;
    }
    auto gs = std::make_unique<GrepSettings>();
    const std::string iniDir = std::filesystem::temp_directory_path().string();
    SetUpGrepPaths(u"\"" + platform::Utf8ToUtf16(iniDir + "/kibGrep-bench") + u"\"", *gs);
    LoadGrepSettings(*gs, 96);
    auto list = std::make_unique<ResultList>();
    ConstructResultList(*list);

    platform::ComPtr<platform::IUnknown> unknown;
    dw::DWriteCreateFactory(dw::DWRITE_FACTORY_TYPE_SHARED, dw::IDWriteFactory4::kIid, unknown.Put());
    ResultListView view;
    if (unknown) unknown.As(&view.dwrite);
    ResultTextStyle& style = list->style;
    platform::CopyToFixed(style.logFont.lfFaceName, platform::FixedView(gs->own.FaceNameMain));
    style.pointSize = gs->own.FontSizeMain;
    style.bold = gs->own.FaceMainBold;
    if (!BuildResultStyleLayout(style, view.dwrite.Get(), 96, 96, 1.0f)) {
        std::fprintf(stderr, "the list font could not be built\n");
        return 1;
    }
    // Called while the list is still empty, so the rows appended below meet the finished font
    // metrics.
    RelayoutResultRows(*list);
    const uint32_t file = AddHitFile(*list, platform::Utf8ToUtf16(args[0]), u"罪と罰", u"ドストエフスキー");
    for (int i = 0; i < n; ++i) {
        const std::u16string& line = lines[size_t(i) % lines.size()];
        const int32_t len = static_cast<int32_t>(std::min<size_t>(line.size(), kMaxLineTextUnits));
        AppendHitRow(*list, file, i + 1, line, {0, 2});
        AddMatchToLastRow(*list, {len / 2, 3});
        // A line of 40 units gets the matches {0,2}, {20,3} and {36,2}. The second match ends at
        // len / 2 + 3, so the lower bound len / 2 + 4 keeps the third one behind it.
        AddMatchToLastRow(*list, {std::max(len / 2 + 4, len - 4), 2});
    }
    list->runFinished = 1;

    constexpr int kWidth = 1920, kHeight = 1080;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    platform::ComPtr<dw::ID2D1Factory> d2d;
    dw::D2D1CreateFactory(dw::D2D1_FACTORY_TYPE_SINGLE_THREADED, dw::ID2D1Factory2::kIid, d2d.PutVoid());
    platform::ComPtr<dw::ID2D1HwndRenderTarget> target;
    dw::D2D1_RENDER_TARGET_PROPERTIES props{};
    props.dpiX = props.dpiY = 96;
    // The cairo surface takes the place of the window, so the drawing needs no display and the
    // picture can be saved afterwards.
    dw::D2D1_HWND_RENDER_TARGET_PROPERTIES hwnd{surface, {kWidth, kHeight}, 0};
    if (!d2d || platform::FAILED(d2d->CreateHwndRenderTarget(&props, &hwnd, target.Put()))) {
        std::fprintf(stderr, "no render target\n");
        return 1;
    }
    target->CreateSolidColorBrush(dw::ColorF(0, 0, 0, 1), view.brush.Put());
    view.list = list.get();
    view.settings = gs.get();
    view.listRect = {0, 0, kWidth, kHeight};
    view.dpiScale = 1.0f;

    int32_t scrollY = 0;
    // One timed paint at the current scrollY. The list's lock is held throughout, and BeginDraw
    // and EndDraw are inside the measured time. The mutex is recursive, so drawing code that locks
    // it again on this thread does not block.
    auto paint = [&]() {
        std::lock_guard<std::recursive_mutex> guard(list->lock);
        const double t0 = bench::NowMs();
        target->BeginDraw();
        DrawResultListHeader(view, target.Get(), 0);
        DrawResultList(view, target.Get(), 0, scrollY, 0);
        FillResultListFooter(view, target.Get());
        target->EndDraw();
        return bench::NowMs() - t0;
    };
    const double first = paint();
    std::vector<double> full, line, page;
    for (int i = 0; i < 15; ++i)
        full.push_back(paint());
    const int32_t lineHeight = RowHeight(*list);
    const platform::ui::Rect listArea = grep::ResultListArea(view);
    const int32_t visible = listArea.bottom - listArea.top;
    // Rounded down to whole rows: 1000 visible pixels with rows of 18 give 990. The max keeps a
    // row height of 0 from causing a division by zero.
    const int32_t pageHeight = visible - visible % std::max(1, lineHeight);
    const int32_t last = list->last ? list->last->bottom - list->headerHeight : 0;
    // A step is made only while the view still ends above the bottom of the last row, so each
    // sample is a full scroll step. The page loop goes on from where this one stops.
    for (int i = 0; i < 30 && scrollY + lineHeight + visible < last; ++i) {
        scrollY += lineHeight;
        // Must equal the change of scrollY, since it tells the drawing how far the previous
        // picture is to be shifted.
        view.scrollDistanceY = lineHeight;
        line.push_back(paint());
    }
    for (int i = 0; i < 10 && scrollY + pageHeight + visible < last; ++i) {
        scrollY += pageHeight;
        view.scrollDistanceY = pageHeight;
        page.push_back(paint());
    }
    // The option is accepted only as the third argument. The saved picture is the state after the
    // last paint, which is scrolled if the list was long enough.
    const std::string out = args.size() > 3 && args[2] == "--out" ? args[3] : std::string();
    if (!out.empty()) cairo_surface_write_to_png(surface, out.c_str());
    std::printf("rows=%d first_ms=%.2f full_ms=%.2f page_ms=%.2f line_ms=%.2f text_right=%d\n", list->count,
                first, Median(full), Median(page), Median(line), list->columnPositions[kColumnCount - 1]);
    // What was made from the target goes first, then the target, then the surface it draws on.
    // Without these resets the smart pointers would let go only at the end of the function, after
    // the surface is destroyed.
    view.snapshot.Reset();
    view.brush.Reset();
    target.Reset();
    cairo_surface_destroy(surface);
    return 0;
}

const bench::BenchCommand kGrepList("grep-list", "FILE N [--out P.png]", Run);

} // namespace
