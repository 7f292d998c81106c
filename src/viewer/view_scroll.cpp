// Every movement of the view: the requested positions applied, the page steps and the wheel steps.
#include <algorithm>

#include "pageview/page_format.h"
#include "pageview/page_index.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/scale_context.h"
#include "viewer/favorite_commands.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/view_d2d.h"
#include "viewer/view_layout.h"
#include "viewer/view_services.h"

namespace viewer {
namespace ui = platform::ui;

namespace {

bool IsScrapbook(const MainWindowState& s) {
    return settings::IsScrapbookWindow(*s.app);
}

int32_t MaxPosition(const ui::ScrollInfo& info) {
    return std::max(0, info.max - static_cast<int32_t>(info.page) + 1);
}

platform::Rect Client(const MainWindowState& s) {
    platform::Rect r{};
    ui::GetClientRect(s.window, &r);
    return r;
}

// Page change after a move: the rulers follow the new page's format.
void FollowCurrentPage(MainWindowState& s) {
    if (const pageview::PageFrame* page = s.pageView->currentPage; page && page->format) {
        double dpi[2];
        pageview::GetPageFormatDpi(*page->format, dpi);
        settings::SetConversionDpi(*s.scale, dpi[0], dpi[1]);
    }
    MeasureDc dc(s);
    LayoutWindowRuler(s, dc.dc);
}

intptr_t ApplyScroll(MainWindowState& s, bool vertical, intptr_t lParam) {
    settings::AppSettings& app = *s.app;
    pageview::PageView& pv = *s.pageView;
    const bool scrap = IsScrapbook(s);
    ui::ScrollInfo& info = vertical ? s.view.vertical : s.view.horizontal;
    const int32_t requested = vertical ? s.view.requestedY : s.view.requestedX;
    int32_t delta = requested - info.pos;
    info.pos = requested;
    if (!vertical || scrap || !app.windowSettings.VScrollBar) {
        info.mask = ui::SIF_RANGE | ui::SIF_PAGE | ui::SIF_POS | ui::SIF_DISABLENOSCROLL;
        ui::SetScrollInfo(s.window, vertical ? ui::SB_VERT : ui::SB_HORZ, &info, true);
    }
    (vertical ? s.view.position.y : s.view.position.x) = requested;
    delta = -delta;
    (vertical ? s.view.lastDeltaY : s.view.lastDeltaX) = delta;

    const platform::Rect client = Client(s);
    platform::Rect area = client;
    area.left = pv.pageAreaOffsetX;
    area.top = pv.pageAreaOffsetY;
    // The picture on the window moves; only the band it uncovers is drawn, and the next paint composes
    // only that band.
    // What was waiting to be painted is painted before the picture moves.
    ui::UpdateWindow(s.window);
    const bool direct2D = ScrollsWithDirect2D(app) && pv.renderTarget;
    platform::Rect band{};
    if (!direct2D)
        ui::ScrollWindowEx(s.window, vertical ? 0 : delta, vertical ? delta : 0, &area, &area, &band,
                           ui::kScrollInvalidate);
    // The rows next to the band are drawn again with it: they were drawn at the edge of the view, where
    // the faint edges of lines just outside the view were not drawn (30 pixels at zoom level 0, as far as
    // the page drawing reaches beyond the band it is given).
    if (band.right > band.left && band.bottom > band.top) {
        const int32_t seam = static_cast<int32_t>(30 * (1 + 0.25 * s.scale->zoomLevel));
        if (vertical && delta < 0) band.top = std::max(area.top, band.top - seam);
        if (vertical && delta > 0) band.bottom = std::min(area.bottom, band.bottom + seam);
        if (!vertical && delta < 0) band.left = std::max(area.left, band.left - seam);
        if (!vertical && delta > 0) band.right = std::min(area.right, band.right + seam);
        ui::InvalidateRect(s.window, &band, false);
    }
    // The band as the scroll state keeps it: the rows (columns) uncovered, one more after a move back.
    platform::Rect kept = area;
    if (vertical) {
        if (delta < 0)
            kept.top = std::max(area.top, kept.bottom + delta);
        else
            kept.bottom = std::min(client.bottom, kept.top + delta + 1);
        s.view.verticalBand = kept;
    } else {
        if (delta < 0)
            kept.left = std::max(area.left, kept.right + delta);
        else
            kept.right = std::min(client.right, kept.left + delta + 1);
        s.view.horizontalBand = kept;
    }
    pv.redrawRects = {};
    pv.redrawRects[vertical ? 0 : 1] = band;
    if (direct2D) {
        // The painter shifts its previous picture by the distance and draws the uncovered band over it.
        pv.scrollDistance = delta;
        pv.redrawRects[vertical ? 0 : 1] = vertical ? s.view.verticalBand : s.view.horizontalBand;
        ui::InvalidateRect(s.window, nullptr, false);
    }

    const platform::Rect topRuler = TopRulerRect(s), leftRuler = LeftRulerRect(s);
    platform::Rect leftStrip{leftRuler.left, leftRuler.top + pv.pageAreaOffsetY, leftRuler.right, client.bottom};
    platform::Rect topStrip{topRuler.left + pv.pageAreaOffsetX, topRuler.top, client.right, topRuler.bottom};
    bool changed = false, frames = false;
    if (lParam == 0) {
        uint8_t moved = 0;
        pageview::UpdateCurrentPage(pv, s.view.position, moved);
        changed = frames = moved != 0;
    } else {
        frames = changed = true;
    }
    const bool rulersFollow = (lParam == 0 && changed) || lParam == 1;
    if (rulersFollow) FollowCurrentPage(s);
    if (vertical || rulersFollow) ui::InvalidateRect(s.window, &leftStrip, false);
    if (!vertical || rulersFollow) ui::InvalidateRect(s.window, &topStrip, false);
    if (frames) {
        WindowDc dc(s.window);
        DrawWindowPageFrames(s, dc.dc);
    }
    if (vertical && !scrap) {
        TakeTopPosition(s);
        FollowVisiblePages(s); // serial folders follow once they exist
    }
    ui::UpdateWindow(s.window);
    // A paint that did not draw (the window busy) leaves the band: the next paint draws the whole area.
    auto zero = [](const platform::Rect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; };
    if (!zero(pv.redrawRects[0]) || !zero(pv.redrawRects[1])) {
        pv.redrawRects = {};
        ui::InvalidateRect(s.window, &area, false);
    }
    return 0;
}

// The vertical record from the bar when the window keeps the bar itself.
void RefreshVertical(MainWindowState& s) {
    if (IsScrapbook(s) || !s.app->windowSettings.VScrollBar) {
        s.view.vertical.mask = ui::SIF_ALL;
        ui::GetScrollInfo(s.window, ui::SB_VERT, &s.view.vertical);
    }
}

// Moves towards total in steps, applying each; returns 1 when a step moved and the distance was long.
intptr_t StepTowards(MainWindowState& s, int32_t total, int32_t step, int32_t distance) {
    const int32_t max = MaxPosition(s.view.vertical);
    intptr_t result = 0;
    int64_t moved = 0;
    const bool forward = total > 0;
    do {
        int64_t st = step;
        moved += st;
        if (forward ? moved > total : moved < total) {
            st -= moved - total;
            moved = total;
        }
        if (st != 0) {
            s.view.requestedY = static_cast<int32_t>(std::clamp<int64_t>(s.view.requestedY + st, 0, max));
            s.view.accumulatedY -= static_cast<int32_t>(st);
            if (s.view.requestedY != s.view.vertical.pos) {
                ApplyScroll(s, true, 0);
                if (distance > 100) result = 1;
            }
        }
    } while (forward ? moved < total : moved > total);
    return result;
}

intptr_t ScrollToNextPage(MainWindowState& s) {
    RefreshVertical(s);
    const int32_t d = pageview::GetNextPageScroll(*s.pageView, s.view.position);
    if (d < 0) return 0;
    if (d == 0) return StepTowards(s, 1008, 50, d);
    return StepTowards(s, d, std::max(d / 20, 2), d);
}

intptr_t ScrollToPreviousPage(MainWindowState& s) {
    RefreshVertical(s);
    const int32_t d = pageview::GetPrevPageScroll(*s.pageView, s.view.position);
    if (d <= 0) return 0;
    return StepTowards(s, -d, std::min(-(d / 20), -2), d);
}

// One wheel notch moves the requested position 63 px along one bar, within its range.
intptr_t WheelStep(MainWindowState& s, bool vertical, bool forward) {
    ui::ScrollInfo& bar = vertical ? s.view.vertical : s.view.horizontal;
    int32_t& requested = vertical ? s.view.requestedY : s.view.requestedX;
    int32_t& accumulated = vertical ? s.view.accumulatedY : s.view.accumulatedX;
    const int32_t next = std::clamp(requested + (forward ? 63 : -63), 0, MaxPosition(bar));
    requested = next;
    if (next != bar.pos) {
        accumulated += bar.pos - next;
        ApplyScroll(s, vertical, 0);
    }
    return 0;
}

intptr_t WheelVertical(MainWindowState& s, bool down) {
    RefreshVertical(s);
    return WheelStep(s, true, down);
}

intptr_t WheelHorizontal(MainWindowState& s, bool right) {
    if (IsScrapbook(s)) {
        s.view.horizontal.mask = ui::SIF_ALL;
        ui::GetScrollInfo(s.window, ui::SB_HORZ, &s.view.horizontal);
    }
    return WheelStep(s, false, right);
}

} // namespace

intptr_t OnScrollMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case kApplyVerticalScrollMessage:
        return ApplyScroll(s, true, lParam);
    case kApplyHorizontalScrollMessage:
        return ApplyScroll(s, false, lParam);
    case kScrollToNextPageMessage:
        return ScrollToNextPage(s);
    case kScrollToPreviousPageMessage:
        return ScrollToPreviousPage(s);
    case kWheelScrollVerticalMessage:
        return WheelVertical(s, wParam != 0);
    case kWheelScrollHorizontalMessage:
        return WheelHorizontal(s, wParam != 0);
    default:
        return -1;
    }
}

} // namespace viewer
