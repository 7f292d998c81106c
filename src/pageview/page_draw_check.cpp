#include "pageview/page_draw_check.h"

#include <cairo.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "compose/display_line.h"
#include "geometry/line_text.h"
#include "pageview/page_draw.h"
#include "pageview/page_format.h"
#include "pageview/page_frame.h"
#include "pageview/page_view.h"
#include "pageview/text_area_layout.h"
#include "platform/gfx/gdi.h"
#include "render/area_lines.h"
#include "render/line_surface.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"

namespace pageview {

namespace gfx = platform::gfx;

namespace {

// Room around the page where misplaced ink shows.
constexpr int kBorder = 96;

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\u3000' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool LineHasText(const compose::DisplayLine& line, uint32_t& state) {
    geometry::LineTextBuffer text;
    geometry::CopyLineText(line, text, {.gaiji = true}, state);
    for (char16_t c : text.text)
        if (!IsBlank(c)) return true;
    return false;
}

bool Inside(const platform::Rect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

platform::Rect WindowRect(const TextArea& a, platform::Point scroll) {
    return platform::Rect{a.left - scroll.x, a.top - scroll.y, a.right - scroll.x, a.bottom - scroll.y};
}

// Records where the renderer's walk puts its text and draws nothing; it measures on the device context,
// so the walk places every run as it does when it draws.
class PlacementProbe final : public render::LineSurface {
public:
    explicit PlacementProbe(gfx::HDC dc) : device_(dc) {}
    fonts::GdiFontHandle SelectFont(fonts::GdiFontHandle font) override { return device_.SelectFont(font); }
    uint32_t SetTextAlign(uint32_t align) override { return device_.SetTextAlign(align); }
    void SetTextColor(gfx::COLORREF) override {}
    void Measure(const char16_t* text, int count, int32_t* extents, int32_t& total) override {
        device_.Measure(text, count, extents, total);
    }
    void DrawText(int x, int y, const platform::Rect&, const char16_t*, int, const int32_t*) override {
        texts.push_back(platform::Point{x, y});
    }
    void FillRect(const platform::Rect&, gfx::COLORREF, bool) override {}
    void DrawLines(const render::PenSpec&, const render::Segment*, int) override {}
    void DrawPolyline(const render::PenSpec&, const platform::Point*, int) override {}
    std::vector<platform::Point> texts; // the position of every text drawn, in order

private:
    render::GdiSurface device_;
};

// The positions of the texts the renderer draws for the area's lines up to and including last.
std::vector<platform::Point> TextPositions(compose::DisplayLine& last, const render::AreaLines& area,
                                           const render::AreaDrawRequest& request, gfx::HDC dc) {
    // The walk runs to the end of the chain: the lines after last are set aside meanwhile.
    std::unique_ptr<compose::DisplayLine> rest = std::move(last.next);
    PlacementProbe probe(dc);
    render::DrawAreaLines(area, request, probe);
    last.next = std::move(rest);
    return std::move(probe.texts);
}

// The shift across the area the renderer gave each line, as it draws it (the centring of a block of lines
// across its area): the first text of the line drawn with the area's block width, against the same walk
// with a block width no area reaches, which centres nothing. Both walks are the renderer's own, so the
// check finds a shifted line where it was drawn and cannot disagree with the rule that shifted it.
std::vector<int> LineShifts(const TextArea& a, const render::AreaDrawRequest& request, bool vertical,
                            gfx::HDC dc) {
    std::vector<int> shifts;
    for (const compose::DisplayLine* l = a.firstLine.get(); l; l = LineAfter(*l))
        shifts.push_back(0);
    if (!a.firstLine) return shifts;
    const render::AreaLines drawn = AreaLinesOf(a);
    render::AreaLines uncentred = drawn;
    uncentred.blockWidth = 1e4; // page units: a hundred metres at least, yet in range as device pixels
    compose::DisplayLine* lastLine = a.firstLine.get();
    while (LineAfter(*lastLine))
        lastLine = LineAfter(*lastLine);
    auto across = [&](const platform::Point& p) { return vertical ? p.x : p.y; };
    // The walk with the area's own width goes last: the link rectangles it records are those drawn.
    const std::vector<platform::Point> plain = TextPositions(*lastLine, uncentred, request, dc);
    const std::vector<platform::Point> all = TextPositions(*lastLine, drawn, request, dc);
    bool same = all.size() == plain.size();
    for (size_t i = 0; same && i < all.size(); ++i)
        same = across(all[i]) == across(plain[i]);
    if (same) return shifts;
    // Some line is shifted: walk each prefix of the area to learn which texts are whose.
    size_t drawnBefore = 0, plainBefore = 0, i = 0;
    for (compose::DisplayLine* l = a.firstLine.get(); l; l = LineAfter(*l), ++i) {
        const std::vector<platform::Point> plainUpTo = TextPositions(*l, uncentred, request, dc);
        const std::vector<platform::Point> upTo = TextPositions(*l, drawn, request, dc);
        if (upTo.size() > drawnBefore && plainUpTo.size() > plainBefore)
            shifts[i] = across(upTo[drawnBefore]) - across(plainUpTo[plainBefore]);
        drawnBefore = upTo.size();
        plainBefore = plainUpTo.size();
    }
    return shifts;
}

} // namespace

PageInk CheckPageInk(PageView& view, PageFrame& page, const settings::WindowSettings& settings) {
    PageInk ink;
    if (!view.scale || !page.format) return ink;
    const int width = page.right - page.left + 1 + 2 * kBorder;
    const int height = page.bottom - page.top + 1 + 2 * kBorder;
    if (width <= 0 || height <= 0) return ink;
    gfx::UniqueDC dc(gfx::CreateCompatibleDC(nullptr));
    gfx::HBITMAP bitmap = gfx::CreateCompatibleBitmap(dc.get(), width, height);
    if (!bitmap) return ink;
    gfx::SelectObject(dc.get(), bitmap);
    const auto& c = settings.NormalColor.Page;
    const gfx::COLORREF paper = gfx::RGB(c.red, c.green, c.blue);
    gfx::HBRUSH brush = gfx::CreateSolidBrush(paper);
    const platform::Rect all{0, 0, width, height};
    gfx::FillRect(dc.get(), &all, brush);
    gfx::DeleteObject(brush);
    gfx::SetBkMode(dc.get(), gfx::TRANSPARENT);
    gfx::SetTextAlign(dc.get(), gfx::TA_BASELINE);
    const auto& text = settings.NormalColor.Standard;
    gfx::SetTextColor(dc.get(), gfx::RGB(text.red, text.green, text.blue));

    const platform::Point scroll{page.left - kBorder, page.top - kBorder};
    if (page.format->dpiX > 0 && page.format->dpiY > 0)
        settings::SetConversionDpi(*view.scale, page.format->dpiX, page.format->dpiY);
    auto snapshot = std::make_unique<settings::WindowSettings>(settings);
    snapshot->AreaSeparator = 0;
    DrawPageAreasGdi(page, dc.get(), *view.scale, scroll, nullptr, nullptr, all, nullptr, *snapshot, u"", 0.0,
                     0.0, 0, 0);

    const platform::Rect pageRect = PageWindowRect(page, scroll);
    cairo_surface_t* surface = gfx::GetDCSurface(dc.get());
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint32_t paperPixel = (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | uint32_t{c.blue};
    auto inked = [&](int x, int y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        return (row[x] & 0xFFFFFF) != paperPixel;
    };
    auto inkIn = [&](const platform::Rect& r) {
        int64_t n = 0;
        for (int y = std::max(0, r.top); y < std::min(height, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(width, r.right); ++x)
                n += inked(x, y);
        return n;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!inked(x, y)) continue;
            if (!Inside(pageRect, x, y)) {
                ++ink.outsidePage;
                continue;
            }
            bool inArea = false;
            for (const TextArea* a = page.firstArea.get(); a && !inArea; a = a->next.get())
                inArea = Inside(WindowRect(*a, scroll), x, y);
            ++(inArea ? ink.insideAreas : ink.elsewhereOnPage);
        }
    }
    // Each line with text must ink its own band of the area, from its position to the next line's.
    const bool vertical = page.format->writingDirection != 0;
    const int16_t unit = page.format->PageUnit;
    auto toPixels = [&](double v) {
        return vertical ? LengthToPixelsX(*view.scale, unit, v) : LengthToPixelsY(*view.scale, unit, v);
    };
    const render::AreaDrawRequest request =
        AreaDrawRequestOf(*view.scale, unit, scroll, all, nullptr, *snapshot, u"", 0.0, 0.0, 0, 0,
                          page.format->writingDirection);
    for (const TextArea* a = page.firstArea.get(); a; a = a->next.get()) {
        const platform::Rect area = WindowRect(*a, scroll);
        const int extent = vertical ? area.right - area.left : area.bottom - area.top;
        const std::vector<int> shifts = LineShifts(*a, request, vertical, dc.get());
        uint32_t state = a->startRangeState;
        size_t index = 0;
        for (const compose::DisplayLine* l = a->firstLine.get(); l; l = LineAfter(*l), ++index) {
            if (!LineHasText(*l, state)) continue;
            ++ink.linesWithText;
            const compose::DisplayLine* next = LineAfter(*l);
            const int from = toPixels(l->position);
            const int to = next ? toPixels(next->position) : std::max(toPixels(a->usedExtent), extent);
            platform::Rect band =
                vertical ? platform::Rect{area.right - to, area.top, area.right - from, area.bottom}
                         : platform::Rect{area.left, area.top + from, area.right, area.top + to};
            const int shift = shifts[index];
            (vertical ? band.left : band.top) += shift;
            (vertical ? band.right : band.bottom) += shift;
            if (inkIn(band) > 0)
                ++ink.linesInked;
            else if (!ink.firstUninked)
                ink.firstUninked = l;
        }
    }
    ink.hasText = ink.linesWithText > 0;
    dc.reset();
    gfx::DeleteObject(bitmap);
    return ink;
}

} // namespace pageview
