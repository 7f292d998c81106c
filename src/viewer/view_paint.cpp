// Sizing, painting and the scroll bars of the main window.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "fonts/font_set.h"
#include "pageview/page_format.h"
#include "pageview/page_format_settings.h"
#include "pageview/page_index.h"
#include "pageview/page_view.h"
#include "pageview/pattern_links.h"
#include "pageview/view_position.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "render/area_lines.h"
#include "settings/ini_writers.h"
#include "settings/instance_map.h"
#include "settings/scale_context.h"
#include "settings/window_state.h"
#include "viewer/document_switch.h"
#include "viewer/folder_commands.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/scrapbook_window.h"
#include "viewer/view_d2d.h"
#include "viewer/view_layout.h"
#include "viewer/view_services.h"

namespace viewer {
namespace ui = platform::ui;
namespace gfx = platform::gfx;

namespace {

bool IsScrapbook(const MainWindowState& s) {
    return settings::IsScrapbookWindow(*s.app);
}

// The window is gone (a close during the handler destroyed it and freed its objects).
bool Gone(const MainWindowState& s) {
    return !s.app || !ui::IsWindow(s.window);
}

bool SameSize(const platform::Rect& a, const platform::Rect& b) {
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

// The client area with the window's own bars in it: a bar that shows or hides is no new size.
platform::Rect ClientWithBars(const MainWindowState& s) {
    platform::Rect r{};
    ui::GetClientRectWithBars(s.window, &r);
    return r;
}

// The window's size changed since the last layout. The client area counts as well: the window layer
// may settle the client area (menu bar) after the window rectangle.
bool SizeChanged(const MainWindowState& s, const platform::Rect& windowRect) {
    if (!SameSize(windowRect, s.app->savedWindowRect)) return true;
    // In full screen the menu bar shown at the top edge comes and goes over the same pages.
    if (s.app->fullScreenFlag && ui::GetMenu(s.window)) return false;
    return !SameSize(ClientWithBars(s), s.layoutClient);
}

// A later size: lay the document out again for the new size, keeping the text at the top of the view.
void RelayoutForSize(MainWindowState& s, uint32_t sizeType, const platform::Rect& windowRect) {
    settings::AppSettings& app = *s.app;
    app.savedWindowRect = windowRect;
    s.layoutClient = ClientWithBars(s);
    if (IsScrapbook(s)) {
        SendSelf(s, kRepositionPagesMessage, 0, 0);
    } else {
        SendSelf(s, kSetZoomLevelMessage, 0, 0);
        s.view.titlePageRole = kTitlePageResizing;
        if (pageview::GetAutoAdjustment(*pageview::GetCurrentEntry(*s.pageFormats))) {
            SendSelf(s, kRelayoutMessage, 1, 0);
            SendSelf(s, kFitFontToAreaMessage, 0, 0);
        }
        TakeTopPosition(s);
        app.relayoutFlag = 1;
        SendSelf(s, kRelayoutMessage, 0, 0);
        if (Gone(s)) return;
    }
    settings::SaveWindowSize(app, s.window, sizeType == ui::SIZE_MAXIMIZED, windowRect);
    ui::InvalidateRect(s.window, nullptr, false);
}

void FirstSize(MainWindowState& s, uint32_t sizeType) {
    settings::AppSettings& app = *s.app;
    const settings::WindowSettings& ws = app.windowSettings;
    pageview::PageView& pv = *s.pageView;
    s.firstSizePending = false;
    ui::GetWindowRect(s.window, &app.savedWindowRect);
    const platform::Rect client = ClientWithBars(s);
    s.layoutClient = client;
    const platform::Rect top = TopRulerRect(s), left = LeftRulerRect(s);
    SetViewOrigin(s);
    pv.vScrollBarWidth = ui::GetSystemMetrics(ui::SM_CXVSCROLL);
    pv.hScrollBarHeight = ui::GetSystemMetrics(ui::SM_CYHSCROLL);
    const bool scrap = IsScrapbook(s);
    pageview::PageFormat& format = *pageview::GetCurrentEntry(*s.pageFormats);
    if (!scrap) {
        const int32_t v = ws.VScrollBar ? 0 : pv.vScrollBarWidth;
        const platform::Point gap = pageview::GetPageGapPixels(pv);
        const int64_t h = static_cast<int64_t>(client.bottom) - client.top - top.bottom - 10;
        const int64_t w = static_cast<int64_t>(client.right) - client.left - v - left.right - 10;
        SetScreenPageSizes(s, ClampToInt(w), ClampToInt(h), gap.x);
        pageview::ApplyPageFormat(ws, format);
    }
    pv.viewRect = client;
    if (scrap) {
        LoadScrapbookAtFirstSize(s);
        if (Gone(s)) return;
    } else {
        if (settings::Text(app.documentPath).empty()) pageview::ResetCharCellFonts(pv);
        if (format.writingDirection == 1)
            pageview::PlaceFirstPageVertical(pv, ws.VScrollBar);
        else
            pageview::PlaceFirstPageHorizontal(pv);
    }
    if (!settings::Text(app.documentPath).empty() && !scrap) {
        RunFirstOpen(s);
        if (Gone(s)) return;
        RecordVisit(s, VisitPath(s));
    } else {
        platform::Rect windowRect{};
        ui::GetWindowRect(s.window, &windowRect);
        if ((sizeType == ui::SIZE_RESTORED || sizeType == ui::SIZE_MAXIMIZED) && SizeChanged(s, windowRect)) {
            RelayoutForSize(s, sizeType, windowRect);
            if (Gone(s)) return;
        }
        if (!scrap && app.sharedSettings.StartupFile) {
            SendSelf(s, kOpenRecentFileMessage, 0, 0);
            if (Gone(s)) return;
        }
    }
    CreateToolWindows(s);
    if (Gone(s)) return;
    {
        MeasureDc dc(s);
        LayoutWindowRuler(s, dc.dc);
    }
    LoadWindowBackgroundPictures(s);
    PlaceNavigationBar(s);
    ui::InvalidateRect(s.window, nullptr, false);
}

// What every handled size ends with: the busy state left, a kept close carried out.
intptr_t SizeTail(MainWindowState& s) {
    if (Gone(s)) return 0;
    if (s.app->busyFlag) settings::LeaveBusyState(*s.app, s.window);
    if (Gone(s)) return 0;
    if (s.app->windowSettings.DWriteFlag && s.pageView->renderTarget) {
        ResizeRenderTarget(s);
        ui::InvalidateRect(s.window, nullptr, false);
    }
    s.app->relayoutFlag = 0;
    if (s.app->keptCloseCode && !s.app->closingFlag) SendSelf(s, ui::WM_CLOSE, 0, s.app->keptCloseCode);
    return 0;
}

} // namespace

intptr_t OnSize(MainWindowState& s, uint32_t sizeType) {
    settings::AppSettings& app = *s.app;
    // The size of the window still hidden at its creation is not the size it is shown at (maximised, for
    // one): the first open waits for the shown size, so the document is laid out once.
    if (s.firstSizePending && !ui::IsWindowVisible(s.window)) return 0;
    // No layout inside another: a size that comes through a pagination's message pump waits for it.
    if (s.paginating > 0) {
        s.sizePending = true;
        return 0;
    }
    if (app.sizeChangeSkip) {
        app.sizeChangeSkip = 0;
        return 0;
    }
    if (app.printingFlag || app.fullScreenSwitchFlag) return 0;
    // During the user's move or resize the layout waits for its end (OnExitSizeMove).
    if (app.sizeMoveFlag && !s.firstSizePending) return 0;
    if (s.firstSizePending) {
        FirstSize(s, sizeType);
    } else {
        platform::Rect windowRect{};
        ui::GetWindowRect(s.window, &windowRect);
        if (app.closingFlag || (sizeType != ui::SIZE_RESTORED && sizeType != ui::SIZE_MAXIMIZED) ||
            !SizeChanged(s, windowRect))
            return 0;
        RelayoutForSize(s, sizeType, windowRect);
    }
    return SizeTail(s);
}

intptr_t OnExitSizeMove(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    app.sizeMoveFlag = 0;
    platform::Rect windowRect{};
    ui::GetWindowRect(s.window, &windowRect);
    const bool maximized = ui::IsZoomed(s.window);
    settings::SaveWindowPosition(app, s.window, windowRect);
    settings::SaveWindowSize(app, s.window, maximized, windowRect);
    if (s.paginating > 0) {
        s.sizePending = true;
        return 0;
    }
    if (s.firstSizePending || app.closingFlag || !SizeChanged(s, windowRect)) return 0;
    RelayoutForSize(s, maximized ? ui::SIZE_MAXIMIZED : ui::SIZE_RESTORED, windowRect);
    return SizeTail(s);
}

namespace {

// The range, page and position of one bar; the position is clamped into the range.
void FitScrollBar(ui::ScrollInfo& info, int32_t maximum, int32_t page, int32_t& position, uint8_t& shown,
                  bool showable) {
    if (page >= maximum + 1) {
        page = maximum + 1;
        shown = 0;
    } else {
        shown = showable ? 1 : 0;
    }
    const int32_t maxPosition = std::max(0, maximum - page + 1);
    position = std::clamp(position, 0, maxPosition);
    info.size = sizeof(ui::ScrollInfo);
    info.mask = ui::SIF_RANGE | ui::SIF_PAGE | ui::SIF_POS | ui::SIF_DISABLENOSCROLL;
    info.min = 0;
    info.max = maximum;
    info.page = static_cast<uint32_t>(std::max(0, page));
    info.pos = position;
}

double MonotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The bars' ranges from the whole layout, the view's position clamped into them.
void FitScrollBars(MainWindowState& s, const platform::Rect& client, bool scrap) {
    pageview::PageView& pv = *s.pageView;
    const settings::WindowSettings& ws = s.app->windowSettings;
    const int32_t lastBottom = pv.lastPage ? pv.lastPage->bottom : 0;
    const int32_t vMax = lastBottom - client.top - pv.pageAreaOffsetY + 4;
    FitScrollBar(s.view.vertical, vMax, client.bottom - client.top - pv.pageAreaOffsetY, s.view.position.y,
                 pv.vScrollBarShown, scrap || !ws.VScrollBar);
    ui::ScrollInfo shownV = s.view.vertical;
    // With the bar switched off it is shown but cannot scroll.
    if (!scrap && ws.VScrollBar) shownV.page = static_cast<uint32_t>(std::max(0, vMax + 1));
    ui::SetScrollInfo(s.window, ui::SB_VERT, &shownV, true);

    const int32_t hMax = pv.layoutExtent + 4 - client.left - pv.pageAreaOffsetX;
    FitScrollBar(s.view.horizontal, hMax, client.right - client.left - pv.pageAreaOffsetX, s.view.position.x,
                 pv.hScrollBarShown, true);
    ui::SetScrollInfo(s.window, ui::SB_HORZ, &s.view.horizontal, true);
}

// Developer's figures: with REKTA_TIMING set, the wall-clock time of the first paint that showed pages and
// the processor time up to it, and how long each later paint took (the page turn's share).
void ReportPaint(MainWindowState& s, double startMs) {
    if (!std::getenv("REKTA_TIMING")) return;
    if (s.firstPaintReported) {
        std::fprintf(stderr, "paint_ms=%.2f\n", MonotonicMs() - startMs);
        return;
    }
    s.firstPaintReported = 1;
    timespec t{}, own{}, all{};
    clock_gettime(CLOCK_REALTIME, &t);
    // On a busy machine the wall clock also counts the waits for a processor; these are the work alone.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &own);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &all);
    const auto ms = [](const timespec& v) { return v.tv_sec * 1000.0 + v.tv_nsec / 1e6; };
    std::fprintf(stderr,
                 "first_paint_realtime_ms=%.3f pages=%d main_thread_cpu_ms=%.2f process_cpu_ms=%.2f\n", ms(t),
                 s.pageView->pageCount, ms(own), ms(all));
}

} // namespace

intptr_t OnPaint(MainWindowState& s) {
    const double startMs = MonotonicMs();
    ui::PaintStruct ps;
    ui::BeginPaint(s.window, &ps);
    settings::AppSettings& app = *s.app;
    pageview::PageView& pv = *s.pageView;
    // The opening pages are drawn busy, without what stands for the whole layout: the bars' ranges and
    // the page count of the title come with the paint that follows the layout.
    const bool opening = s.openingPaint;
    if ((!app.busyFlag || opening) && pv.pagesPlaced && !pv.importRunning && !s.handOverRunning && ps.hdc) {
        const bool scrap = IsScrapbook(s);
        const settings::WindowSettings& ws = app.windowSettings;
        platform::Rect client{};
        ui::GetClientRect(s.window, &client);
        // A paint inside a running layout draws in the rectangle the layout places its pages in: the
        // client may meanwhile have taken or lost a bar, and the pages still to come must be placed as the
        // pages before them were.
        if (s.paginating == 0) pv.viewRect = client;
        if (!opening) FitScrollBars(s, client, scrap);

        if (!PaintsWithDirect2D(app) || !DrawWindowPagesD2D(s)) {
            DrawWindowPagesGdi(s, ps.hdc, ps.paint);
            if (std::getenv("REKTA_PAINT_TRACE")) std::fprintf(stderr, "paint path=gdi\n");
        }
        DrawWindowRulers(s, ps.hdc, ps.paint);
        if (ws.TPageNumber && !opening)
            settings::SetMainWindowTitleWithPage(app, s.window, text::GetDisplayFileName(*s.documentFile),
                                                 pv.currentPageNumber, pv.pageCount, pv.coverPages);
        if (!s.firstPagesPaintMs) s.firstPagesPaintMs = MonotonicMs();
        ReportPaint(s, startMs);
        if (!s.view.nextPagesPending && !scrap && !opening) {
            s.view.nextPagesPending = true;
            ui::PostMessage(s.window, kPrepareNextPagesMessage, 0, 0);
        }
    }
    ui::EndPaint(s.window, &ps);
    return 0;
}

bool PaintOpeningPages(MainWindowState& s, int64_t position) {
    settings::AppSettings& app = *s.app;
    pageview::PageView& pv = *s.pageView;
    const settings::WindowSettings& ws = app.windowSettings;
    if (IsScrapbook(s) || !ui::IsWindowVisible(s.window)) return true;
    pageview::PageFrame* filling = pv.currentPage;
    if (!filling) return true;
    platform::Point scroll = s.view.position;
    pageview::PageFrame* shown = pageview::LaidOutViewAt(pv, position, *filling, scroll);
    if (!shown) return false;
    // A total of the page count is not known yet.
    for (const pageview::PageFrame* p = pv.firstPage; p && p != filling; p = p->next)
        if (p->format && p->format->TotalPageNumber) return true;
    // The layout goes on from the state it left: the drawing's changes to it are undone.
    const settings::ScaleContext scale = *s.scale;
    const int32_t pageNumber = pv.currentPageNumber;
    const platform::Point kept = s.view.position;
    pv.currentPage = shown;
    s.view.position = scroll;
    SetDocumentTitle(*pageview::GetCurrentEntry(*s.pageFormats), RunningHeadTitle(s));
    // The end of the first size sets these up again the same way.
    LayoutWindowRuler(s, s.measureDc.get());
    LoadWindowBackgroundPictures(s);
    ResizeRenderTarget(s);
    // Links are marked over the whole document once it is laid out; these pages show theirs meanwhile.
    const bool links = !ws.DisableHyperlink;
    if (links)
        pageview::MarkPatternLinks(pv, pv.settings ? pv.settings->linkPattern : settings::kDefaultLinkPattern,
                                   {});
    s.openingPaint = true;
    ui::InvalidateRect(s.window, nullptr, false);
    ui::UpdateWindow(s.window);
    s.openingPaint = false;
    if (links) pageview::RemovePatternLinks(pv);
    ui::ShowPaintNow(s.window);
    s.view.position = kept;
    pv.currentPage = filling;
    pv.currentPageNumber = pageNumber;
    *s.scale = scale;
    return true;
}

// The first drawing of a glyph (outline loaded, rasterised, cached) costs many times a later one, and a
// page of a novel brings dozens of glyphs not drawn before: drawn here once, off screen, after a paint, the
// pages a Page Down shows next are ready when the reader turns to them.
void PrepareNextPages(MainWindowState& s) {
    s.view.nextPagesPending = false;
    pageview::PageView& pv = *s.pageView;
    if (s.app->busyFlag || !pv.pagesPlaced || pv.importRunning || !pv.laidOut || IsScrapbook(s)) return;
    if (!ui::IsWindow(s.window) || !s.measureDc) return;
    const int32_t d = pageview::GetNextPageScroll(pv, s.view.position);
    if (d <= 0) return;
    const platform::Point next{s.view.position.x, s.view.position.y + d};
    const fonts::FontSet* set = pv.fontSets ? pv.fontSets->current : nullptr;
    const std::array<int64_t, 6> key{
        next.x, next.y, s.scale->zoomLevel, set ? set->logFont.lfHeight : 0, pv.pageCount, pv.layoutExtent};
    if (key == s.view.nextPagesDrawn) return;
    s.view.nextPagesDrawn = key;
    // The drawing sets the conversion resolution page by page and numbers the current page when it sees
    // it: both stay as the last real paint left them.
    const double dpiX = s.scale->conversionDpiX, dpiY = s.scale->conversionDpiY;
    const int32_t pageNumber = pv.currentPageNumber;
    const render::LookAheadDrawing ahead;
    if (PaintsWithDirect2D(*s.app) && pv.renderTarget) {
        DrawWindowPagesD2DAhead(s, next);
    } else {
        gfx::UniqueDC target(gfx::CreateCompatibleDC(s.measureDc.get()));
        DrawWindowPagesAt(s, target.get(), next);
    }
    settings::SetConversionDpi(*s.scale, dpiX, dpiY);
    pv.currentPageNumber = pageNumber;
}

namespace {

int32_t MaxPosition(const ui::ScrollInfo& info) {
    return std::max(0, info.max - static_cast<int32_t>(info.page) + 1);
}

} // namespace

intptr_t OnVScroll(MainWindowState& s, uint32_t code) {
    settings::AppSettings& app = *s.app;
    if (app.busyFlag) return 0;
    const bool scrap = IsScrapbook(s);
    ui::ScrollInfo& info = s.view.vertical;
    if (scrap || !app.windowSettings.VScrollBar) {
        info.mask = ui::SIF_ALL;
        ui::GetScrollInfo(s.window, ui::SB_VERT, &info);
    }
    const int32_t maxPosition = MaxPosition(info);
    const int32_t y = s.view.position.y;
    int64_t amount = 0;
    switch (code) {
    case ui::SB_LINEUP:
        amount = -63;
        break;
    case ui::SB_LINEDOWN:
        amount = 63;
        break;
    case ui::SB_PAGEUP:
        amount = -static_cast<int64_t>(pageview::GetPrevPageScroll(*s.pageView, s.view.position));
        break;
    case ui::SB_PAGEDOWN: {
        const int32_t d = pageview::GetNextPageScroll(*s.pageView, s.view.position);
        amount = d == 0 ? 1008 : d;
        break;
    }
    case ui::SB_THUMBPOSITION: // where the thumb was let go
        amount = static_cast<int64_t>(info.trackPos) - y;
        break;
    case ui::SB_THUMBTRACK:
        if (info.trackPos != info.pos) amount = static_cast<int64_t>(info.trackPos) - info.pos;
        break;
    case ui::SB_TOP:
        amount = -y;
        break;
    case ui::SB_BOTTOM:
        amount = static_cast<int64_t>(maxPosition) - y;
        break;
    default:
        break;
    }
    const int32_t next = static_cast<int32_t>(std::clamp<int64_t>(y + amount, 0, maxPosition));
    if (amount != 0 && next != info.pos) {
        s.view.requestedY = next;
        SendSelf(s, kApplyVerticalScrollMessage, 0, 0);
        TestLinkUnderMouse(s);
    } else if (code == ui::SB_PAGEDOWN || code == ui::SB_PAGEUP) {
        StepPastDocumentEnd(s, code == ui::SB_PAGEDOWN ? 1 : -1);
    }
    return 0;
}

intptr_t OnHScroll(MainWindowState& s, uint32_t code) {
    settings::AppSettings& app = *s.app;
    if (app.busyFlag) return 0;
    ui::ScrollInfo& info = s.view.horizontal;
    info.mask = ui::SIF_ALL;
    ui::GetScrollInfo(s.window, ui::SB_HORZ, &info);
    const int32_t maxPosition = MaxPosition(info);
    const int32_t x = s.view.position.x;
    int64_t amount = 0;
    switch (code) {
    case ui::SB_LINELEFT:
        amount = -63;
        break;
    case ui::SB_LINERIGHT:
        amount = 63;
        break;
    case ui::SB_PAGELEFT:
        amount = -1008;
        break;
    case ui::SB_PAGERIGHT:
        amount = 1008;
        break;
    case ui::SB_THUMBPOSITION:
        amount = static_cast<int64_t>(info.trackPos) - x;
        break;
    case ui::SB_THUMBTRACK:
        if (info.trackPos != info.pos) amount = static_cast<int64_t>(info.trackPos) - info.pos;
        break;
    case ui::SB_LEFT:
        amount = -x;
        break;
    case ui::SB_RIGHT:
        amount = static_cast<int64_t>(maxPosition) - x;
        break;
    default:
        break;
    }
    const int32_t next = static_cast<int32_t>(std::clamp<int64_t>(x + amount, 0, maxPosition));
    if (amount != 0 && next != info.pos) {
        s.view.requestedX = next;
        SendSelf(s, kApplyHorizontalScrollMessage, 0, 0);
    }
    return 0;
}

} // namespace viewer
