// rekta-bench render FILE --page N --out page.png [--ini INI] [--first K] [--find TEXT] [h|v]: lays the
// file out and draws page N with GDI, as the window paints it, into a PNG; with --find TEXT the first page
// whose lines hold TEXT instead; with --first K it draws pages 1 to K, each timed, and ms_draw is their
// median.
// rekta-bench render-all FILE...: every page of each file in both writing directions, drawn and checked:
// ink inside the text areas of every page with text, none outside the page.
// Both lay out and draw with GDI whatever DWriteFlag says, and read a file by its kind as the viewer
// does: an archive of texts through its first text, EPUB books and web pages through the importers.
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
#include "pageview/page_frame.h"
#include "pageview/page_numbers.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/gfx/gdi.h"
#include "settings/paths.h"
#include "settings/work_folder.h"

namespace {

namespace gfx = platform::gfx;
using pageview::DetachedLayout;
using pageview::PageFrame;

constexpr int kBorder = 16; // desk shown around the page

struct Options {
    std::vector<std::string> files;
    std::string ini, out, find;
    int page = 1, first = 0, direction = -1;
};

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
        else if (a == "h")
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
             const std::string& ini, int direction) {
    if (!ini.empty() && !layout.LoadSettings(platform::Utf8ToUtf16(ini))) {
        std::fprintf(stderr, "file=%s error=cannot read %s\n", path.c_str(), ini.c_str());
        return false;
    }
    layout.ws.DWriteFlag = 0;
    if (direction >= 0) layout.SetVertical(direction == 1);
    if (int32_t code = bench::ReadByKind(layout.NewDocument(document), document, layout.lastError);
        code != 0) {
        std::fprintf(stderr, "file=%s error=%d lastError=%d\n", path.c_str(), code, layout.lastError);
        return false;
    }
    return true;
}

void BuildPageFonts(DetachedLayout& layout) {
    const settings::WindowSettings& ws = layout.ws;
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

// The window as a memory DC as large as a page with its border.
struct Window {
    gfx::UniqueDC target, offscreen;
    gfx::HBITMAP bitmap = nullptr;
    Window(int width, int height)
        : target(gfx::CreateCompatibleDC(nullptr)), offscreen(gfx::CreateCompatibleDC(nullptr)) {
        bitmap = gfx::CreateCompatibleBitmap(target.get(), width, height);
        gfx::SelectObject(target.get(), bitmap);
    }
    ~Window() {
        target.reset();
        gfx::DeleteObject(bitmap);
    }
};

// Paints the view scrolled so that the page stands kBorder pixels from the window's corner.
double DrawPage(DetachedLayout& layout, PageFrame& page, Window& window) {
    pageview::PageView& view = layout.view;
    view.currentPage = &page;
    view.redrawRects = {};
    const platform::Point scroll{page.left - kBorder, page.top - kBorder};
    const double start = bench::NowMs();
    pageview::DrawPagesGdi(view, window.target.get(), scroll, layout.ws, layout.paginator.documentPath,
                           false);
    return bench::NowMs() - start;
}

int Render(const std::vector<std::string>& args) {
    const Options o = Parse(args);
    if (o.files.size() != 1 || (o.out.empty() && o.first <= 0)) return 2;
    const std::string& path = o.files[0];
    std::u16string document;
    if (DocumentText(path, document) != Source::Text) return 1;
    DetachedLayout layout;
    if (!Prepare(layout, path, document, o.ini, o.direction)) return 1;
    layout.Build();
    double start = bench::NowMs();
    layout.Paginate();
    const double msPaginate = bench::NowMs() - start;
    BuildPageFonts(layout);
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
    Window window(width, height);
    layout.view.offscreenDc = window.offscreen.get();

    std::vector<double> times;
    if (o.first > 0) {
        int n = 0;
        for (PageFrame* p = layout.view.firstPage; p && n < o.first; p = p->next, ++n)
            times.push_back(DrawPage(layout, *p, window));
    }
    const double msOne = DrawPage(layout, *target, window);
    if (times.empty()) times.push_back(msOne);
    std::sort(times.begin(), times.end());
    const double median = times.size() % 2 ? times[times.size() / 2]
                                           : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    if (!o.out.empty()) {
        cairo_surface_t* surface = gfx::GetDCSurface(window.target.get());
        cairo_surface_flush(surface);
        if (cairo_surface_write_to_png(surface, o.out.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "file=%s error=cannot write %s\n", path.c_str(), o.out.c_str());
            return 1;
        }
    }
    std::printf("file=%s page=%d ms_paginate=%.1f ms_draw=%.2f pages=%d drawn=%zu ms_draw_max=%.2f %s\n",
                path.c_str(), number, msPaginate, median, pages, times.size(), times.back(),
                layout.ws.FaceNameMain[0] == u'@' ? "vertical" : "horizontal");
    return 0;
}

int RenderAll(const std::vector<std::string>& args) {
    const Options o = Parse(args);
    if (o.files.empty()) return 2;
    int failures = 0;
    for (const std::string& path : o.files) {
        std::u16string document;
        if (DocumentText(path, document) != Source::Text) {
            ++failures;
            continue;
        }
        for (int direction : {1, 0}) {
            DetachedLayout layout;
            if (!Prepare(layout, path, document, o.ini, direction)) {
                ++failures;
                continue;
            }
            layout.Build();
            const double start = bench::NowMs();
            layout.Paginate();
            BuildPageFonts(layout);
            int pages = 0, withText = 0, unsound = 0;
            for (PageFrame* p = layout.view.firstPage; p; p = p->next) {
                ++pages;
                const int width = p->right - p->left + 1 + 2 * kBorder;
                const int height = p->bottom - p->top + 1 + 2 * kBorder;
                layout.view.viewRect = {0, 0, width, height};
                Window window(width, height);
                DrawPage(layout, *p, window);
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
                        std::fprintf(
                            stderr,
                            "file=%s %s page=%d inside=%lld elsewhere=%lld outside=%lld lines_inked=%d/%d "
                            "first_uninked=[%s]\n",
                            path.c_str(), direction ? "vertical" : "horizontal", pages,
                            static_cast<long long>(ink.insideAreas),
                            static_cast<long long>(ink.elsewhereOnPage),
                            static_cast<long long>(ink.outsidePage), ink.linesInked, ink.linesWithText,
                            line.c_str());
                    }
                }
            }
            failures += unsound != 0;
            std::printf("file=%s %s pages=%d with_text=%d unsound=%d ms=%.0f\n", path.c_str(),
                        direction ? "vertical" : "horizontal", pages, withText, unsound,
                        bench::NowMs() - start);
            std::fflush(stdout);
        }
    }
    return failures == 0 ? 0 : 3;
}

bench::BenchCommand
    kRender("render", "FILE --page N --out page.png [--ini INI] [--first K] [--find TEXT] [h|v]", Render);
bench::BenchCommand kRenderAll("render-all", "FILE... [--ini INI]", RenderAll);

} // namespace
