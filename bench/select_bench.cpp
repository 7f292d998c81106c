// rekta-bench select FILE --page N --from X,Y --to X,Y [--to-page M] [--moves K] [--path gdi|d2d]
//   [--ini INI] [h|v]: lays the file out as the viewer does and drags from a point of page N to a point
// of page M (N when not given), both relative to the page's top-left corner, in K pointer moves (20);
// each move runs UpdateSelection. Prints the selected text and ranges= units= ms_per_move= (the median).
// rekta-bench geometry-check FILE... [--path gdi|d2d|both] [--ini INI]: every line of every page in both
// writing directions is walked by the pass and drawn by its renderer: every piece the pass tests must
// start where the renderer drew a glyph of that line; pieces= mismatches= per file and direction.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench.h"
#include "geometry/geometry_check.h"
#include "geometry/line_geometry.h"
#include "pageview/detached_layout.h"
#include "pageview/page_draw.h"
#include "pageview/page_hit_test.h"
#include "platform/base/strings.h"
#include "platform/gfx/gdi.h"
#include "render/line_surface_d2d.h"

namespace {

namespace gfx = platform::gfx;
using pageview::DetachedLayout;
using pageview::PageFrame;

// Margin on all four sides of the shown pages: the scroll starts this far before them and viewRect
// grows by twice as much, so pages 600 wide get a view 632 wide.
constexpr int kBorder = 16;

// A toPage of 0 stands for the same page as page, and a direction of -1 means neither h (0) nor v
// (1) was given. Each entry of d2d is one run, false for GDI and true for Direct2D.
struct Options {
    std::vector<std::string> files;
    std::string ini;
    int page = 1, toPage = 0, moves = 20, direction = -1;
    platform::Point from{}, to{};
    bool fromGiven = false, toGiven = false;
    std::vector<bool> d2d{false};
    bool valid = true;
};

// Splits at the first comma, so "120,45" gives {120, 45}. Without a comma p keeps its value, and
// the false result makes Select return 2.
bool ParsePoint(const std::string& s, platform::Point& p) {
    const size_t comma = s.find(',');
    if (comma == std::string::npos) return false;
    p = {std::atoi(s.substr(0, comma).c_str()), std::atoi(s.substr(comma + 1).c_str())};
    return true;
}

Options Parse(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option with a value matches only when another argument follows; ++i then consumes
        // that value, so the loop does not take it for a file name.
        const bool more = i + 1 < args.size();
        if (a == "--ini" && more) o.ini = args[++i];
        else if (a == "--page" && more) o.page = std::atoi(args[++i].c_str());
        else if (a == "--to-page" && more) o.toPage = std::atoi(args[++i].c_str());
        else if (a == "--moves" && more) o.moves = std::max(1, std::atoi(args[++i].c_str()));
        else if (a == "--from" && more) o.fromGiven = ParsePoint(args[++i], o.from);
        else if (a == "--to" && more) o.toGiven = ParsePoint(args[++i], o.to);
        else if (a == "--path" && more) {
            const std::string p = args[++i];
            // Any other word clears valid, and both commands then return 2 before laying anything
            // out.
            if (p == "gdi") o.d2d = {false};
            else if (p == "d2d") o.d2d = {true};
            else if (p == "both") o.d2d = {false, true};
            else o.valid = false;
        } else if (a == "h") o.direction = 0;
        else if (a == "v") o.direction = 1;
        else o.files.push_back(a);
    }
    return o;
}

const char* PathName(bool d2d) {
    return d2d ? "d2d" : "gdi";
}

bool Lay(DetachedLayout& layout, const std::string& path, const Options& o, bool d2d, int direction) {
    if (!bench::ReadIntoLayout(layout, path, o.ini, direction)) return false;
    // Assigned after the read and before Build, so the drawing path asked for by the caller
    // replaces whatever flag the settings held.
    layout.ws.DWriteFlag = d2d ? 1 : 0;
    layout.Build();
    layout.Paginate();
    return true;
}

// Pages count from 1: for n = 3 the test sees 2, 1 and 0, and the walk moves on twice. An n of 1
// or less gives the first page; one past the end gives null, which the caller has to check.
PageFrame* PageAt(DetachedLayout& layout, int n) {
    PageFrame* p = layout.view.firstPage;
    while (p && --n > 0)
        p = p->next;
    return p;
}

// Takes a copy, so the caller's times stay in the order of the moves. An even count gives the
// upper of the two middle values: of 20 times, the one at index 10.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int SelectOne(const Options& o, bool d2d) {
    const std::string& path = o.files[0];
    DetachedLayout layout;
    if (!Lay(layout, path, o, d2d, o.direction)) return 1;
    PageFrame* first = PageAt(layout, o.page);
    PageFrame* last = PageAt(layout, o.toPage > 0 ? o.toPage : o.page);
    if (!first || !last) {
        std::fprintf(stderr, "file=%s error=no such page of %d\n", path.c_str(), layout.PageCount());
        return 1;
    }
    pageview::PageView& view = layout.view;
    // The window shows every page from the first to the last, whether they stand in a column or side by
    // side (a spread), with a border around them.
    platform::Rect all{first->left, first->top, first->right, first->bottom};
    for (const PageFrame* p = first; p; p = p->next) {
        all = {std::min(all.left, p->left), std::min(all.top, p->top), std::max(all.right, p->right),
               std::max(all.bottom, p->bottom)};
        if (p == last) break;
    }
    // Layout position shown at the view's origin: with the leftmost page at 100 the scroll is 84,
    // and that page appears at 16.
    const platform::Point scroll{all.left - kBorder, all.top - kBorder};
    view.viewRect = {0, 0, all.right - all.left + 2 * kBorder, all.bottom - all.top + 2 * kBorder};
    gfx::UniqueDC dc(gfx::CreateCompatibleDC(nullptr));
    pageview::SelectionContext c;
    c.settings = &layout.ws;
    c.documentPath = layout.paginator.documentPath;
    c.devices.dc = dc.get();
    c.devices.pixelsPerDip = view.pixelsPerDip;
    // Turns a point relative to a page into view coordinates: page left 100, scroll 84 and x = 50
    // give 66.
    auto viewPoint = [&](const PageFrame& p, platform::Point at) {
        return platform::Point{p.left - scroll.x + at.x, p.top - scroll.y + at.y};
    };
    const platform::Point a = viewPoint(*first, o.from), b = viewPoint(*last, o.to);
    // UpdateSelection is not passed the start of the drag, so the anchor must stand in the view
    // before the first move.
    view.dragAnchor = a;
    // Holds at least one time at the print below, since Parse raises moves to 1 or more;
    // dereferencing max_element relies on that.
    std::vector<double> times;
    for (int k = 1; k <= o.moves; ++k) {
        // Multiplying before dividing keeps the fraction of a step: over a distance of 30 in 20
        // moves, the seventh lands at 210 / 20 = 10. The last move has k equal to moves and so
        // lands exactly on b.
        const platform::Point p{a.x + (b.x - a.x) * k / o.moves, a.y + (b.y - a.y) * k / o.moves};
        const double start = bench::NowMs();
        pageview::UpdateSelection(view, p, scroll, c);
        times.push_back(bench::NowMs() - start);
    }
    std::u16string text;
    int32_t index = 0;
    pageview::GetSelectionText(view, &text, index, layout.ws);
    int ranges = 0;
    // With no selected page the loop does not run and ranges stays 0. The last selected page is
    // counted before the break, so a selection within one page is counted too.
    for (const PageFrame* p = view.firstSelectedPage; p; p = p->next) {
        for (const pageview::TextArea* area = p->firstArea.get(); area; area = area->next.get())
            for (const compose::DisplayLine* l = area->firstLine.get(); l; l = l->next.get())
                for (const compose::SelectionRange* r = l->selectionRanges.get(); r; r = r->next.get())
                    ++ranges;
        if (p == view.lastSelectedPage) break;
    }
    std::printf("%s\n", platform::Utf16ToUtf8(text).c_str());
    std::printf("file=%s page=%d to_page=%d path=%s ranges=%d units=%zu moves=%d ms_per_move=%.2f ms_max=%.2f\n",
                path.c_str(), o.page, o.toPage > 0 ? o.toPage : o.page, PathName(d2d), ranges, text.size(),
                o.moves, Median(times), *std::max_element(times.begin(), times.end()));
    std::fflush(stdout);
    return 0;
}

int Select(const std::vector<std::string>& args) {
    const Options o = Parse(args);
    if (o.files.size() != 1 || !o.fromGiven || !o.toGiven || !o.valid) return 2;
    int result = 0;
    // Each path gets a layout of its own, and a failure on one still lets the other run; the
    // results are combined into one exit code.
    for (bool d2d : o.d2d)
        result |= SelectOne(o, d2d);
    return result;
}

int GeometryCheck(const std::vector<std::string>& args) {
    const Options o = Parse(args);
    if (o.files.empty() || !o.valid) return 2;
    // The default of d2d is GDI alone and looks the same as an explicit "--path gdi", so the
    // arguments themselves are searched. Without the option both paths are checked, giving four
    // result lines per file.
    const std::vector<bool> paths = args.end() == std::find(args.begin(), args.end(), "--path")
                                        ? std::vector<bool>{false, true}
                                        : o.d2d;
    int result = 0;
    for (const std::string& path : o.files)
        for (bool d2d : paths)
            for (int direction : {0, 1}) {
                DetachedLayout layout;
                if (!Lay(layout, path, o, d2d, direction)) {
                    // A failed layout marks the whole run as failed, but the remaining directions,
                    // paths and files are still checked.
                    result = 1;
                    continue;
                }
                // Started after Lay, so ms= covers the check and the setup of its surfaces, not
                // reading and laying out.
                const double start = bench::NowMs();
                gfx::UniqueDC dc(gfx::CreateCompatibleDC(nullptr));
                render::GdiSurface gdi(dc.get());
                render::D2DLineContext context;
                context.pixelsPerDip = layout.view.pixelsPerDip;
                render::D2DSurface<float> dw(context);
                geometry::AgreementCount count;
                int pages = 0;
                for (PageFrame* p = layout.view.firstPage; p; p = p->next, ++pages) {
                    // A page without a format has nothing to check here, yet continue still passes
                    // through ++pages, so pages= includes it.
                    if (!p->format) continue;
                    const pageview::PageFormat& f = *p->format;
                    // A fresh copy for each page: four fields come from the page's own format, and
                    // writing them into layout.ws would carry them over to later pages.
                    settings::WindowSettings ws = layout.ws;
                    ws.Aozora = f.Aozora;
                    ws.RubiAdjust = f.RubiAdjust;
                    ws.DotmarkAdjust = f.DotmarkAdjust;
                    ws.LinemarkAdjust = f.LinemarkAdjust;
                    const render::AreaDrawRequest request = pageview::AreaDrawRequestOf(
                        layout.scale, f.PageUnit, {p->left, p->top}, {}, nullptr, ws,
                        layout.paginator.documentPath.c_str(), 0, 0, 0, 0, f.writingDirection);
                    for (const pageview::TextArea* a = p->firstArea.get(); a; a = a->next.get()) {
                        // The two surfaces are of different types, hence a call for each. Both add
                        // to the same count, which gathers the totals over all pages of this file,
                        // path and direction.
                        if (d2d) geometry::CheckAreaAgreement(pageview::AreaLinesOf(*a), request, dw, direction == 1, count);
                        else geometry::CheckAreaAgreement(pageview::AreaLinesOf(*a), request, gdi, direction == 1, count);
                    }
                }
                // One mismatch anywhere is enough for exit code 1, even when later files agree.
                if (count.mismatches) result = 1;
                // Details go to stderr, so stdout holds just the one summary line per combination.
                for (const std::string& m : count.firstMismatches)
                    std::fprintf(stderr, "file=%s path=%s dir=%s mismatch %s\n", path.c_str(), PathName(d2d),
                                 direction ? "v" : "h", m.c_str());
                std::printf("file=%s path=%s dir=%s pages=%d lines=%ld pieces=%ld mismatches=%ld ms=%.0f\n",
                            path.c_str(), PathName(d2d), direction ? "v" : "h", pages, count.lines, count.pieces,
                            count.mismatches, bench::NowMs() - start);
                std::fflush(stdout);
            }
    return result;
}

bench::BenchCommand kSelect("select",
                            "select FILE --page N --from X,Y --to X,Y [--to-page M] [--moves K] [--path gdi|d2d] "
                            "[--ini INI] [h|v]",
                            Select);
bench::BenchCommand kGeometryCheck("geometry-check", "geometry-check FILE... [--path gdi|d2d|both] [--ini INI]",
                                   GeometryCheck);

} // namespace
