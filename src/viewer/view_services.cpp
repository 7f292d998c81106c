#include "viewer/view_services.h"

#include "pageview/line_composer.h"
#include "pageview/page_frame.h"
#include "pageview/page_view.h"
#include "pageview/pagination.h"
#include "pageview/pagination_hooks.h"
#include "text/text_store.h"
#include "viewer/main_window.h"

namespace viewer {
namespace gfx = platform::gfx;

void PaginateWindowDocument(MainWindowState& s, gfx::HDC dc) {
    pageview::Paginator paginator;
    paginator.dc = dc;
    paginator.hooks = pageview::WindowPaginationHooks(*s.pageView, s.progress.get(), s.window);
    paginator.documentPath = std::u16string(settings::Text(s.app->documentPath));
    paginator.windowNumber = s.app->windowNumber;
    pageview::AttachLineComposer(paginator, *s.pageView);
    pageview::PaginateTextStore(*s.pageView, paginator, s.app->windowSettings);
}

platform::Rect TopRulerRect(const MainWindowState&) {
    return {};
}

platform::Rect LeftRulerRect(const MainWindowState&) {
    return {};
}

void LayoutWindowRuler(MainWindowState& s, gfx::HDC) {
    s.rulerScale[0] = s.rulerScale[1] = 1.0;
}

void DrawWindowRulers(MainWindowState&, gfx::HDC, const platform::Rect&) {}

void CreateWindowRulerTools(MainWindowState&) {}

namespace {

gfx::COLORREF Colour(settings::ColorRgb c) {
    return gfx::RGB(c.red, c.green, c.blue);
}

void Fill(gfx::HDC dc, const platform::Rect& r, gfx::COLORREF colour) {
    gfx::HBRUSH brush = gfx::CreateSolidBrush(colour);
    gfx::FillRect(dc, &r, brush);
    gfx::DeleteObject(brush);
}

} // namespace

void DrawWindowPagesGdi(MainWindowState& s, gfx::HDC dc, const platform::Rect& paint) {
    const settings::ColorTable& colours = s.app->windowSettings.NormalColor;
    Fill(dc, paint, Colour(colours.Border));
    const platform::Point scroll = s.view.position;
    const pageview::PageView& view = *s.pageView;
    for (const pageview::PageFrame* p = view.firstPage; p; p = p->next) {
        platform::Rect r{p->left - scroll.x, p->top - scroll.y, p->right - scroll.x, p->bottom - scroll.y};
        if (r.top > paint.bottom) break;
        if (r.bottom < paint.top || r.right < paint.left || r.left > paint.right) continue;
        Fill(dc, r, Colour(colours.Page));
    }
}

void DrawWindowPageFrames(MainWindowState&, gfx::HDC) {}

int32_t LoadWindowHistory(MainWindowState&, int16_t&) {
    return 0;
}

void StoreWindowHistory(MainWindowState&) {}

} // namespace viewer
