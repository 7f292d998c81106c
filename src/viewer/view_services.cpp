#include "viewer/view_services.h"

#include "pageview/line_composer.h"
#include "pageview/page_draw.h"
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

void DrawWindowPagesGdi(MainWindowState& s, gfx::HDC dc, const platform::Rect&) {
    pageview::DrawPagesGdi(*s.pageView, dc, s.view.position, s.app->windowSettings,
                           settings::Text(s.app->documentPath), settings::IsScrapbookWindow(*s.app));
}

void DrawWindowPageFrames(MainWindowState& s, gfx::HDC dc) {
    pageview::DrawPageFrames(*s.pageView, dc, s.view.position, s.app->windowSettings);
}

int32_t LoadWindowHistory(MainWindowState&, int16_t&) {
    return 0;
}

void StoreWindowHistory(MainWindowState&) {}

} // namespace viewer
