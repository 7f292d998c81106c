// rekta-bench render FILE --page N --out page.png [--ini INI] [--first K] [--find TEXT] [h|v]
//   [--path gdi|d2d|both] [--scroll 63]: lays the file out and draws page N as the window paints it, into
// a PNG; with --find TEXT the first page whose lines hold TEXT instead; with --first K it draws pages 1 to
// K, each timed, and ms_draw is their median. --path gdi (the default) lays out and draws with GDI,
// DWriteFlag cleared; d2d with DWriteFlag on, by the window's rules, on a bitmap render target; both does
// each (the PNGs get "-gdi" and "-d2d" before their extension). --scroll D adds ms_band on the Direct2D
// path: the repaint after a scroll of D pixels down, the previous picture shifted and the band drawn.
// --frames N adds ms_frame: the page painted N more times, each after a step of the animation timer
// with 100 ms passed (what a frame change of an animated picture costs). --warm K paints page K first,
// untimed, so that ms_draw is the first paint of page N in a process whose fonts are loaded (the
// process's first paint otherwise); ms_again is a later paint of page N.
// rekta-bench render-all FILE... [--path ...]: every page of each file in both writing directions, drawn
// and checked: ink inside the text areas of every page with text, none outside the page (with GDI); on the
// Direct2D path every page is drawn and its result checked.
// Both read a file by its kind as the viewer does: an archive of texts through its first text, EPUB books
// and web pages through the importers.
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench.h"
#include "geometry/line_text.h"
#include "pageview/detached_layout.h"
#include "pageview/page_draw.h"
#include "pageview/page_draw_check.h"
#include "pageview/page_draw_d2d.h"
#include "pageview/page_frame.h"
#include "pageview/page_numbers.h"
#include "platform/base/strings.h"
#include "platform/dwrite/d2d.h"
#include "platform/fs/files.h"
#include "platform/gfx/gdi.h"
#include "platform/image/wic.h"
#include "render/animation_slots.h"
#include "settings/paths.h"
#include "settings/work_folder.h"

namespace {

namespace gfx = platform::gfx;
using pageview::DetachedLayout;
using pageview::PageFrame;

constexpr int kBorder = 16; // desk shown around the page

enum class Path { Gdi, D2D };

struct Options {
    std::vector<std::string> files;
    std::string ini, out, find;
    int page = 1, first = 0, direction = -1, scroll = 0, frames = 0, warm = 0;
    std::vector<Path> paths{Path::Gdi};
    bool pathsValid = true;
};

const char* PathName(Path p) {
    return p == Path::Gdi ? "gdi" : "d2d";
}

Options Parse(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--ini" && i + 1 < args.size())
            o.ini = args[++i];
        else if (a == "--out" && i + 1 < args.size())
            o.out = args[++i];
        else if (a == "--page" && i + 1 < args.size())
            o.page = std::atoi(args[++i].c_str());
        else if (a == "--find" && i + 1 < args.size())
            o.find = args[++i];
        else if (a == "--first" && i + 1 < args.size())
            o.first = std::atoi(args[++i].c_str());
        else if (a == "--scroll" && i + 1 < args.size())
            o.scroll = std::atoi(args[++i].c_str());
        else if (a == "--frames" && i + 1 < args.size())
            o.frames = std::atoi(args[++i].c_str());
        else if (a == "--warm" && i + 1 < args.size())
            o.warm = std::atoi(args[++i].c_str());
        else if (a == "--path" && i + 1 < args.size()) {
            const std::string p = args[++i];
            if (p == "gdi")
                o.paths = {Path::Gdi};
            else if (p == "d2d")
                o.paths = {Path::D2D};
            else if (p == "both")
                o.paths = {Path::Gdi, Path::D2D};
            else
                o.pathsValid = false;
        } else if (a == "h")
            o.direction = 0;
        else if (a == "v")
            o.direction = 1;
        else
            o.files.push_back(a);
    }
    return o;
}

enum class Source { Text, Failed };

// The text the viewer would lay out for path: an archive's first text, unpacked into the work folder;
// the file itself otherwise (a book or page goes through its importer when it is read).
Source DocumentText(const std::string& path, std::u16string& document) {
    document = platform::Utf8ToUtf16(path);
    if (settings::IsZipPath(document)) {
        std::vector<std::u16string> texts;
        // Unpacking moves the current directory; the later relative paths of the command line need it.
        const std::u16string here = platform::GetCurrentDirectory();
        const int count = settings::UnpackZipToTemp(document, texts);
        platform::SetCurrentDirectory(here);
        if (count == 0) {
            std::fprintf(stderr, "file=%s error=no text file in the archive\n", path.c_str());
            return Source::Failed;
        }
        document = texts.front();
    }
    return Source::Text;
}

// Reads settings and the document (the text of path); false (with a line on stderr) when either fails.
bool Prepare(DetachedLayout& layout, const std::string& path, const std::u16string& document,
             const std::string& ini, int direction, Path drawing) {
    if (!ini.empty() && !layout.LoadSettings(platform::Utf8ToUtf16(ini))) {
        std::fprintf(stderr, "file=%s error=cannot read %s\n", path.c_str(), ini.c_str());
        return false;
    }
    // The GDI path measures and draws with GDI whatever the settings say; the Direct2D path with
    // DirectWrite, as a window with DWriteFlag on does.
    layout.ws.DWriteFlag = drawing == Path::D2D ? 1 : 0;
    if (direction >= 0) layout.SetVertical(direction == 1);
    if (int32_t code = bench::ReadByKind(layout.NewDocument(document), document, layout.lastError);
        code != 0) {
        std::fprintf(stderr, "file=%s error=%d lastError=%d\n", path.c_str(), code, layout.lastError);
        return false;
    }
    return true;
}

void BuildPageFonts(DetachedLayout& layout, Path drawing) {
    const settings::WindowSettings& ws = layout.ws;
    if (drawing == Path::D2D) {
        pageview::CreatePageNumberTextFormat(layout.view, ws.FaceNamePageN, ws.FontSizePageN, layout.scale);
        pageview::CreateRunningHeadTextFormat(layout.view, ws.FaceNamePole, ws.FontSizePole, ws.FacePoleBold,
                                              ws.ColorFont, layout.scale);
        return;
    }
    pageview::CreatePageNumberFont(layout.view, ws.FaceNamePageN, ws.FontSizePageN);
    pageview::CreateRunningHeadFont(layout.view, ws.FaceNamePole, ws.FontSizePole, ws.AntiAliasingPole,
                                    ws.FacePoleBold);
}

PageFrame* PageAt(DetachedLayout& layout, int n) {
    PageFrame* p = layout.view.firstPage;
    while (p && --n > 0)
        p = p->next;
    return p;
}

// The number of the first page whose lines hold text (their plain text, line by line), or 0.
int PageHolding(DetachedLayout& layout, const std::u16string& text) {
    int n = 1;
    for (PageFrame* p = layout.view.firstPage; p; p = p->next, ++n)
        for (const pageview::TextArea* a = p->firstArea.get(); a; a = a->next.get())
            for (const compose::DisplayLine* l = a->firstLine.get(); l; l = pageview::LineAfter(*l)) {
                geometry::LineTextBuffer line;
                uint32_t state = 0;
                geometry::CopyLineText(*l, line, {.all = true}, state);
                if (line.text.find(text) != std::u16string::npos) return n;
            }
    return 0;
}

// The window as a memory DC, or a Direct2D bitmap render target, as large as a page with its border.
struct Window {
    gfx::UniqueDC target, offscreen;
    gfx::HBITMAP bitmap = nullptr;
    Path drawing;
    platform::ComPtr<platform::dwrite::ID2D1BitmapRenderTarget> d2d;
    Window(int width, int height, Path p, DetachedLayout& layout)
        : target(gfx::CreateCompatibleDC(nullptr)), offscreen(gfx::CreateCompatibleDC(nullptr)), drawing(p) {
        bitmap = gfx::CreateCompatibleBitmap(target.get(), width, height);
        gfx::SelectObject(target.get(), bitmap);
        if (drawing != Path::D2D) return;
        namespace dw = platform::dwrite;
        pageview::PageView& view = layout.view;
        if (!view.d2dFactory)
            dw::D2D1CreateFactory(dw::D2D1_FACTORY_TYPE_SINGLE_THREADED, dw::ID2D1Factory::kIid,
                                  view.d2dFactory.PutVoid());
        dw::D2D1_RENDER_TARGET_PROPERTIES props;
        if (view.d2dFactory)
            view.d2dFactory->CreateBitmapRenderTarget(
                &props, {static_cast<uint32_t>(width), static_cast<uint32_t>(height)}, d2d.Put());
        view.renderTarget = platform::ComPtr<dw::ID2D1RenderTarget>(d2d.Get(), true);
        // The window's imaging factory, for the pictures of the text.
        static platform::ComPtr<platform::image::IWICImagingFactory> imaging;
        if (!imaging) platform::image::CreateImagingFactory(imaging.Put());
        if (!view.wicFactory) view.wicFactory = imaging.Get();
        view.solidBrush.Reset();
        view.previousFrame.Reset();
        if (d2d) d2d->CreateSolidColorBrush(dw::ColorF(0, 0, 0), view.solidBrush.Put());
    }
    ~Window() {
        target.reset();
        gfx::DeleteObject(bitmap);
    }
    cairo_surface_t* Surface() const {
        return drawing == Path::D2D ? platform::dwrite::GetRenderTargetSurface(d2d.Get())
                                    : gfx::GetDCSurface(target.get());
    }
};

platform::Point PageScroll(const PageFrame& page) {
    return {page.left - kBorder, page.top - kBorder};
}

// Paints the view at the scroll position; false when the Direct2D path reported a failure.
bool Paint(DetachedLayout& layout, Window& window, platform::Point scroll) {
    pageview::PageView& view = layout.view;
    if (window.drawing == Path::D2D)
        return platform::SUCCEEDED(
            pageview::DrawPagesD2D(view, scroll, layout.ws, layout.paginator.documentPath, false));
    pageview::DrawPagesGdi(view, window.target.get(), scroll, layout.ws, layout.paginator.documentPath,
                           false);
    return true;
}

// Paints the view scrolled so that the page stands kBorder pixels from the window's corner.
double DrawPage(DetachedLayout& layout, PageFrame& page, Window& window, bool* ok = nullptr) {
    pageview::PageView& view = layout.view;
    view.currentPage = &page;
    view.redrawRects = {};
    const double start = bench::NowMs();
    const bool drawn = Paint(layout, window, PageScroll(page));
    if (ok) *ok = drawn;
    return bench::NowMs() - start;
}

// The repaint after a scroll of distance pixels down on the Direct2D path: the picture of the page
// shifted up, the uncovered rows at the bottom drawn.
double DrawBand(DetachedLayout& layout, PageFrame& page, Window& window, int distance) {
    pageview::PageView& view = layout.view;
    DrawPage(layout, page, window);
    platform::Rect band = view.viewRect;
    band.top = std::max(band.top, band.bottom - distance);
    view.redrawRects = {};
    view.redrawRects[0] = band;
    view.scrollDistance = -distance;
    platform::Point scroll = PageScroll(page);
    scroll.y += distance;
    const double start = bench::NowMs();
    Paint(layout, window, scroll);
    return bench::NowMs() - start;
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.size() % 2 ? times[times.size() / 2]
                            : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
}

std::string OutName(const std::string& out, Path p, bool several) {
    if (!several) return out;
    const size_t dot = out.rfind('.');
    const std::string suffix = std::string("-") + PathName(p);
    return dot == std::string::npos ? out + suffix : out.substr(0, dot) + suffix + out.substr(dot);
}

int RenderOne(const Options& o, Path drawing) {
    const std::string& path = o.files[0];
    std::u16string document;
    if (DocumentText(path, document) != Source::Text) return 1;
    DetachedLayout layout;
    if (!Prepare(layout, path, document, o.ini, o.direction, drawing)) return 1;
    layout.Build();
    double start = bench::NowMs();
    layout.Paginate();
    const double msPaginate = bench::NowMs() - start;
    BuildPageFonts(layout, drawing);
    const int pages = layout.PageCount();
    int number = o.page;
    if (!o.find.empty() && (number = PageHolding(layout, platform::Utf8ToUtf16(o.find))) == 0) {
        std::fprintf(stderr, "file=%s error=no page holds %s\n", path.c_str(), o.find.c_str());
        return 1;
    }
    PageFrame* target = PageAt(layout, number);
    if (!target) {
        std::fprintf(stderr, "file=%s error=no page %d of %d\n", path.c_str(), number, pages);
        return 1;
    }
    const int width = target->right - target->left + 1 + 2 * kBorder;
    const int height = target->bottom - target->top + 1 + 2 * kBorder;
    layout.view.viewRect = {0, 0, width, height};
    Window window(width, height, drawing, layout);
    layout.view.offscreenDc = window.offscreen.get();

    std::vector<double> times;
    if (o.first > 0) {
        int n = 0;
        for (PageFrame* p = layout.view.firstPage; p && n < o.first; p = p->next, ++n)
            times.push_back(DrawPage(layout, *p, window));
    }
    std::string band;
    if (o.scroll > 0 && drawing == Path::D2D) {
        std::vector<double> bands;
        for (int i = 0; i < 5; ++i)
            bands.push_back(DrawBand(layout, *target, window, o.scroll));
        char text[48];
        std::snprintf(text, sizeof text, " ms_band=%.2f", Median(bands));
        band = text;
    }
    if (o.warm > 0) {
        PageFrame* warm = PageAt(layout, o.warm);
        if (!warm || warm == target) {
            std::fprintf(stderr, "file=%s error=no other page %d to warm with\n", path.c_str(), o.warm);
            return 1;
        }
        DrawPage(layout, *warm, window);
    }
    bool drawn = true;
    const double msOne = DrawPage(layout, *target, window, &drawn);
    std::vector<double> again;
    for (int i = 0; i < 5; ++i)
        again.push_back(DrawPage(layout, *target, window));
    if (!drawn) {
        std::fprintf(stderr, "file=%s error=the Direct2D paint failed\n", path.c_str());
        return 1;
    }
    if (times.empty()) times.push_back(msOne);
    if (o.frames > 0) {
        std::vector<double> steps;
        uint32_t tick = 100000;
        for (int i = 0; i < o.frames; ++i) {
            tick += 100;
            const double start = bench::NowMs();
            render::AdvanceAnimationFrames(layout.view.animations, tick);
            DrawPage(layout, *target, window);
            steps.push_back(bench::NowMs() - start);
        }
        char text[48];
        std::snprintf(text, sizeof text, " ms_frame=%.2f", Median(steps));
        band += text;
    }
    std::sort(times.begin(), times.end());
    if (!o.out.empty()) {
        const std::string out = OutName(o.out, drawing, o.paths.size() > 1);
        cairo_surface_t* surface = window.Surface();
        cairo_surface_flush(surface);
        if (cairo_surface_write_to_png(surface, out.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "file=%s error=cannot write %s\n", path.c_str(), out.c_str());
            return 1;
        }
    }
    std::printf("file=%s page=%d path=%s ms_paginate=%.1f ms_draw=%.2f ms_again=%.2f pages=%d drawn=%zu "
                "ms_draw_max=%.2f%s "
                "%s\n",
                path.c_str(), number, PathName(drawing), msPaginate, Median(times), Median(again), pages,
                times.size(), times.back(), band.c_str(),
                layout.ws.FaceNameMain[0] == u'@' ? "vertical" : "horizontal");
    std::fflush(stdout);
    return 0;
}

int Render(const std::vector<std::string>& args) {
    const Options o = Parse(args);
    if (o.files.size() != 1 || (o.out.empty() && o.first <= 0) || !o.pathsValid) return 2;
    int result = 0;
    for (Path p : o.paths)
        result = std::max(result, RenderOne(o, p));
    return result;
}

int RenderAll(const std::vector<std::string>& args) {
    const Options o = Parse(args);
    if (o.files.empty() || !o.pathsValid) return 2;
    int failures = 0;
    for (const std::string& path : o.files) {
        std::u16string document;
        if (DocumentText(path, document) != Source::Text) {
            ++failures;
            continue;
        }
        for (Path drawing : o.paths)
            for (int direction : {1, 0}) {
                DetachedLayout layout;
                if (!Prepare(layout, path, document, o.ini, direction, drawing)) {
                    ++failures;
                    continue;
                }
                layout.Build();
                const double start = bench::NowMs();
                layout.Paginate();
                BuildPageFonts(layout, drawing);
                int pages = 0, withText = 0, unsound = 0, failed = 0;
                for (PageFrame* p = layout.view.firstPage; p; p = p->next) {
                    ++pages;
                    const int width = p->right - p->left + 1 + 2 * kBorder;
                    const int height = p->bottom - p->top + 1 + 2 * kBorder;
                    layout.view.viewRect = {0, 0, width, height};
                    Window window(width, height, drawing, layout);
                    bool drawn = true;
                    DrawPage(layout, *p, window, &drawn);
                    failed += !drawn;
                    if (drawing == Path::D2D) continue; // the ink check below draws with GDI
                    const pageview::PageInk ink = pageview::CheckPageInk(layout.view, *p, layout.ws);
                    withText += ink.hasText;
                    if (!ink.Sound()) {
                        if (++unsound <= 5) {
                            std::string line;
                            if (ink.firstUninked) {
                                geometry::LineTextBuffer text;
                                uint32_t state = 0;
                                geometry::CopyLineText(*ink.firstUninked, text, {.all = true}, state);
                                line = platform::Utf16ToUtf8(text.text.substr(0, 40));
                            }
                            std::fprintf(stderr,
                                         "file=%s %s page=%d inside=%lld elsewhere=%lld outside=%lld "
                                         "lines_inked=%d/%d "
                                         "first_uninked=[%s]\n",
                                         path.c_str(), direction ? "vertical" : "horizontal", pages,
                                         static_cast<long long>(ink.insideAreas),
                                         static_cast<long long>(ink.elsewhereOnPage),
                                         static_cast<long long>(ink.outsidePage), ink.linesInked,
                                         ink.linesWithText, line.c_str());
                        }
                    }
                }
                failures += unsound != 0 || failed != 0;
                std::printf("file=%s %s path=%s pages=%d with_text=%d unsound=%d failed=%d ms=%.0f\n",
                            path.c_str(), direction ? "vertical" : "horizontal", PathName(drawing), pages,
                            withText, unsound, failed, bench::NowMs() - start);
                std::fflush(stdout);
            }
    }
    return failures == 0 ? 0 : 3;
}

bench::BenchCommand kRender("render",
                            "FILE --page N --out page.png [--ini INI] [--first K] [--find TEXT] [h|v] "
                            "[--path gdi|d2d|both] [--scroll D] [--frames N] [--warm K]",
                            Render);
bench::BenchCommand kRenderAll("render-all", "FILE... [--ini INI] [--path gdi|d2d|both]", RenderAll);

} // namespace
