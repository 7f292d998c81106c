// The road from settings and window size to laid-out pages: page geometry, relayout, zoom, the view
// settings and the font fitting. The GDI/DirectWrite choices follow the rules of view_d2d.h.
#include <algorithm>
#include <cmath>

#include "compose/compose_line.h"
#include "fonts/dwrite_font_set.h"
#include "fonts/font_fit.h"
#include "fonts/font_settings.h"
#include "fonts/gdi_font_set.h"
#include "fonts/glyph_metrics.h"
#include "pageview/background_image.h"
#include "pageview/main_font_set.h"
#include "pageview/page_draw_d2d.h"
#include "pageview/page_format.h"
#include "pageview/page_format_settings.h"
#include "pageview/page_index.h"
#include "pageview/pagination.h"
#include "pageview/text_area_layout.h"
#include "pageview/title_page.h"
#include "pageview/view_position.h"
#include "platform/base/version.h"
#include "platform/ui/menu.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/font_fallback.h"
#include "settings/instance_map.h"
#include "settings/scale_context.h"
#include "settings/window_state.h"
#include "viewer/favorite_commands.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/view_d2d.h"
#include "viewer/view_layout.h"
#include "viewer/view_services.h"

namespace viewer {
namespace ui = platform::ui;
namespace gfx = platform::gfx;

namespace {

pageview::PageFormat& CurrentFormat(MainWindowState& s) {
    return *pageview::GetCurrentEntry(*s.pageFormats);
}

// Pixels of one axis in the format's unit, rounded to 1/1000 of the unit (half away from zero).
double PixelsToUnit(const settings::ScaleContext& sc, int16_t unit, int32_t pixels, bool xAxis) {
    // Unit 0 is centimetres, anything else inches. At 96 DPI, 100 pixels are 2.64583 cm, which
    // becomes 2.646.
    double v = unit == 0
                   ? (xAxis ? settings::PixelsToCentimetersX(sc, pixels)
                            : settings::PixelsToCentimetersY(sc, pixels))
                   : (xAxis ? settings::PixelsToInchesX(sc, pixels) : settings::PixelsToInchesY(sc, pixels));
    return settings::RoundHalfAwayFromZero(v * 1000.0) / 1000.0;
}

} // namespace

// Borrows the measuring DC that the window state owns, so nothing is released at the end of the
// scope. WindowDc below gets its own DC and must give it back.
MeasureDc::MeasureDc(MainWindowState& s) : dc(s.measureDc.get()) {}

WindowDc::WindowDc(platform::WindowHandle w) : window(w), dc(ui::GetDC(w)) {}
WindowDc::~WindowDc() {
    if (dc) ui::ReleaseDC(window, dc);
}

// Works out two page sizes for the current window: one page filling it, and one of two pages side
// by side. With 1010 pixels and a gap of 10, the spread page is 500 wide. Both are raised to the
// smallest page, so a tiny or negative size still leaves a text area.
void SetScreenPageSizes(MainWindowState& s, int32_t widthPixels, int32_t heightPixels, int32_t gapPixels) {
    pageview::PageFormat& f = CurrentFormat(s);
    const int16_t unit = f.PageUnit == 0 ? 0 : 1;
    const settings::ScaleContext& sc = *s.scale;
    // The smallest page: the margins used when there is no room, and one pixel of text area.
    const int32_t minX = pageview::LengthToPixelsX(sc, unit, 2 * pageview::kNoRoomMargin) + 1;
    const int32_t minY = pageview::LengthToPixelsY(sc, unit, 2 * pageview::kNoRoomMargin) + 1;
    const int32_t w = std::max(minX, widthPixels), h = std::max(minY, heightPixels);
    // Computed in 64 bits because the width may arrive clamped to the lowest 32-bit value, where
    // taking the gap off would overflow.
    const int32_t spread = std::max<int64_t>(minX, (static_cast<int64_t>(widthPixels) - gapPixels) / 2);
    f.screenPageWidth = PixelsToUnit(sc, unit, w, true);
    f.screenPageHeight = PixelsToUnit(sc, unit, h, false);
    f.spreadPageWidth = PixelsToUnit(sc, unit, spread, true);
    f.spreadPageHeight = f.screenPageHeight;
}

int32_t ClampToInt(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Pages start 5 pixels past the rulers, so the rulers must have been laid out before.
// ComputePageGeometry takes 10 pixels off each direction, for these 5 and as many on the far side.
void SetViewOrigin(MainWindowState& s) {
    const platform::Rect top = TopRulerRect(s), left = LeftRulerRect(s);
    s.pageView->pageAreaOffsetX = left.right + 5;
    s.pageView->pageAreaOffsetY = top.bottom + 5;
    s.pageView->pageAreaInsetRight = s.pageView->pageAreaInsetBottom = 0;
}

// Turns window size and settings into the page and text area sizes, without paginating. The order
// is fixed: the rulers give the room left over, that gives the screen page sizes, one of those or
// the stored size becomes the paper, and the text area follows from the paper.
void ComputePageGeometry(MainWindowState& s, gfx::HDC dc) {
    settings::AppSettings& app = *s.app;
    const settings::WindowSettings& ws = app.windowSettings;
    pageview::PageView& pv = *s.pageView;
    if (app.fullScreenFlag && ui::GetMenu(s.window)) {
        ui::SetMenu(s.window, 0);
        // Removing the menu changes the client area and UpdateWindow paints at once, in the middle
        // of the layout. The busy flag is up for that paint, and commands such as StepToPage
        // refuse to run while it is.
        app.busyFlag = 1;
        ui::UpdateWindow(s.window);
        app.busyFlag = 0;
    }
    LayoutWindowRuler(s, dc);
    const platform::Rect top = TopRulerRect(s), left = LeftRulerRect(s);
    SetViewOrigin(s);
    // The page is fitted to the client area with the bars' room in it, less the vertical bar's width
    // when the bar is to show: whether a bar shows at this moment changes no page, so every layout at one
    // window size pages as the first one did.
    platform::Rect client{};
    ui::GetClientRectWithBars(s.window, &client);
    s.layoutClient = client;
    // VScrollBar is 0 when the bar is to show. A client width of 1000 with a 17-pixel bar and a
    // ruler ending at 20 leaves 1000 - 17 - 20 - 10 = 953 for the page.
    const int32_t v = ws.VScrollBar ? 0 : pv.vScrollBarWidth;
    const platform::Point gap = pageview::GetPageGapPixels(pv);
    const int64_t height = static_cast<int64_t>(client.bottom) - client.top - top.bottom - 10;
    const int64_t width = static_cast<int64_t>(client.right) - client.left - v - left.right - 10;
    SetScreenPageSizes(s, ClampToInt(width), ClampToInt(height), gap.x);
    pageview::PageFormat& f = CurrentFormat(s);
    // The screen and spread papers follow the window, so resizing it pages the text anew; other
    // papers keep the size from the settings.
    if (ws.PageSizeSel == pageview::kPaperScreen)
        pageview::SetPaperSize(f, f.screenPageWidth, f.screenPageHeight);
    else if (ws.PageSizeSel == pageview::kPaperSpread)
        pageview::SetPaperSize(f, f.spreadPageWidth, f.spreadPageHeight);
    else
        pageview::SetPaperSize(f, ws.PageSizeX, ws.PageSizeY);
    pageview::ComputeTextAreaSize(f);
    ResizeRenderTarget(s);
}

// Records where the reader is, from the pages as they are now: the top position and its page, the
// end position and the page count. Call it before anything that replaces the pages or moves them,
// since the layout messages go back to the position stored here.
void TakeTopPosition(MainWindowState& s) {
    int64_t end = 0;
    s.view.topPosition = pageview::GetTopPosition(*s.pageView, s.view.position, s.view.topPage, end);
    s.view.endPosition = end;
    s.view.pageCount = s.pageView->pageCount;
    // A page starts before the text a relayout kept: while the view has not moved off it, that text
    // and not the page's start is where the reader is, so that the next relayout (the writing
    // direction switched back, say) returns to it instead of drifting a page at a time.
    const auto& k = s.view.kept;
    // Say the kept text is at 1200 on a page running from 1000 to 1500: the lookup gives 1000, and
    // 1200 is put back. The first page and the page count tell whether the layout is still the one
    // the record was made for; after another pagination it does not count. A pageEnd of -1 means
    // that no later page has a position.
    if (k.position >= 0 && s.view.topPosition == k.pageStart && k.layout == s.pageView->firstPage &&
        k.pageCount == s.pageView->pageCount && k.position >= k.pageStart &&
        (k.pageEnd < 0 || k.position < k.pageEnd))
        s.view.topPosition = k.position;
}

// Goes to the position and remembers it with the bounds of the page it landed on. The old record
// is cleared first, so none is left when the new one cannot be made. It must be set before
// TakeTopPosition at the end, which then answers with the exact position and not with the page's
// start.
void GoToKeptPosition(MainWindowState& s, int64_t position) {
    s.view.kept = {};
    GoToTextPosition(s, position);
    const pageview::PageFrame* page = s.pageView->currentPage;
    const int64_t start = page ? pageview::PagePosition(*page) : -1;
    int64_t end = -1;
    // Pages with a negative position are passed over, so the end is the start of the next page
    // that has one, or -1 if there is none.
    for (const pageview::PageFrame* p = page ? page->next : nullptr; p && end < 0; p = p->next)
        end = pageview::PagePosition(*p);
    if (position >= 0 && start >= 0 && position >= start)
        s.view.kept = {position, start, end, s.pageView->firstPage, s.pageView->pageCount};
    TakeTopPosition(s);
}

// Moves the view to the position and makes the page there current.
void GoToTextPosition(MainWindowState& s, int64_t position) {
    pageview::GoToPosition(*s.pageView, position, s.view.position);
    // The scroll values follow the jump, because page steps count from requestedY and would
    // otherwise start from the old place.
    s.view.requestedY = s.view.position.y;
    s.view.lastScrollY = s.view.position.y;
    uint8_t changed = 0;
    pageview::UpdateCurrentPage(*s.pageView, s.view.position, changed);
}

namespace {

// Handles the relayout message. wParam 1 computes the page geometry and stops there, which is what
// a font fit needs beforehand; lParam 0 also loads the background pictures again. The sender must
// have taken the top position, since this function just returns to it after paginating.
intptr_t Relayout(MainWindowState& s, uintptr_t wParam, intptr_t lParam) {
    settings::AppSettings& app = *s.app;
    pageview::PageView& pv = *s.pageView;
    MeasureDc dc(s);
    ComputePageGeometry(s, dc.dc);
    if (wParam == 1) return 0;

    // From here to the end commands are disabled and the window is busy. The two calls at the
    // bottom undo this, so no return may be added in between.
    SendSelf(s, kDisableCommandsMessage, 0, 0);
    settings::EnterBusyState(app, s.window);
    // The pages are placed in the area the page size was fitted to, as the first layout places them: with
    // the bars' room, the vertical bar's taken off when it is to show, whether a bar shows now or not.
    pv.viewRect = s.layoutClient;
    pv.vScrollBarShown = pv.hScrollBarShown = 0;
    pv.pageGapX = pv.pageGapY = 0.125;
    pv.pageGapUnit = 0;
    pageview::ResetCharCellFonts(pv);
    if (pv.laidOut)
        PaginateWindowDocument(s, dc.dc);
    else
        pageview::ResetPagination(pv, app.windowSettings.VScrollBar);
    // The first ruler layout, in ComputePageGeometry, gave the room it takes; this one follows the
    // pages just made.
    LayoutWindowRuler(s, dc.dc);
    if (lParam == 0) {
        LoadWindowBackgroundImage(s);
        pageview::LoadBackgroundBitmapD2D(pv);
    }

    // Runs before the view goes to its kept position, and the flag is cleared so that the request
    // is carried out once.
    if (app.findHandOverFlag) {
        RunRequestAtLine(s, app.findHandOverLine);
        app.findHandOverFlag = 0;
    }
    GoToKeptPosition(s, s.view.topPosition);
    SyncFavorites(s);
    if (s.view.titlePageRole >= 0)
        s.view.titlePageRole = pageview::ParseTitlePageRoles(pv.titleLines.lines.data(), pv.titleLines.count);

    SendSelf(s, kRebuildBookmarkMenuMessage, 0, 0);
    ui::InvalidateRect(s.window, &pv.viewRect, false);
    SendSelf(s, kEnableCommandsMessage, 0, 0);
    settings::LeaveBusyState(app, s.window);
    return 0;
}

// Places the existing pages again without paginating. Unlike Relayout it uses the client area as
// it is now, with no room added for bars. The rulers are laid out twice: first because the view
// origin depends on them, then again with the conversion DPI of the current format.
intptr_t RepositionPages(MainWindowState& s) {
    pageview::PageView& pv = *s.pageView;
    MeasureDc dc(s);
    LayoutWindowRuler(s, dc.dc);
    SetViewOrigin(s);
    ui::GetClientRect(s.window, &pv.viewRect);
    pv.pageGapX = pv.pageGapY = 0.125;
    pv.pageGapUnit = 0;
    pageview::RepositionPages(pv);
    double dpi[2];
    pageview::GetPageFormatDpi(CurrentFormat(s), dpi);
    settings::SetConversionDpi(*s.scale, dpi[0], dpi[1]);
    LayoutWindowRuler(s, dc.dc);
    return 0;
}

} // namespace

// The scale context and all page formats must agree on the DPI, or lengths converted through one
// would not match those converted through the other.
void SetLayoutDpi(MainWindowState& s, double x, double y) {
    settings::SetConversionDpi(*s.scale, x, y);
    for (pageview::PageFormat& f : s.pageFormats->formats) {
        f.dpiX = x;
        f.dpiY = y;
    }
}

namespace {

// Handles the zoom message. The same level returns at once, so callers can ask for 0 without
// checking. Otherwise the DPI is scaled and the fonts are rebuilt at it; the pages are then put in
// place for the new scale, with no pagination, and the view goes back to the text that was at the
// top.
intptr_t SetZoomLevel(MainWindowState& s, intptr_t level) {
    settings::ScaleContext& sc = *s.scale;
    if (level == sc.zoomLevel) return 0;
    sc.zoomLevel = static_cast<int16_t>(level);
    TakeTopPosition(s);
    // Always counted from the preset DPI, so repeated zooming does not build up errors: level 2 is
    // a factor of 1.5, and 96 DPI becomes 144.
    const double factor = 1.0 + 0.25 * static_cast<double>(level);
    SetLayoutDpi(s, s.presetDpi[0] * factor, s.presetDpi[1] * factor);
    MeasureDc dc(s);
    const bool directWrite = FontsUseDirectWrite(*s.app);
    if (s.pageView->fontSets && s.pageView->fontSets->current) {
        fonts::FontSet& set = *s.pageView->fontSets->current;
        if (directWrite)
            fonts::BuildDWriteFontSet(set, sc, 0, s.pageView->pixelsPerDip);
        else
            fonts::BuildGdiFontSet(set, dc.dc, sc, 0);
        fonts::MeasureGdiGlyphWidths(set, dc.dc, sc, s.pageView->pixelsPerDip);
    }
    CreatePageFurnitureFonts(s, directWrite);
    pageview::RepositionPagesForZoom(*s.pageView, s.app->windowSettings.VScrollBar);
    pageview::ResetCharCellFonts(*s.pageView);
    LayoutWindowRuler(s, dc.dc);
    if (!directWrite) LoadWindowBackgroundImage(s);
    GoToTextPosition(s, s.view.topPosition);
    // Taken a second time so that the top page and end position match the place the view has just
    // gone to.
    TakeTopPosition(s);
    SyncFavorites(s);
    return 0;
}

} // namespace

// The display name is used only when Aozora and Title are both on and it is not empty; in all
// other cases the opened file's name is the title.
std::u16string RunningHeadTitle(const MainWindowState& s) {
    const settings::WindowSettings& ws = s.app->windowSettings;
    std::u16string_view display = text::GetDisplayFileName(*s.documentFile);
    if (ws.Aozora && ws.Title && !display.empty()) return std::u16string(display);
    return std::u16string(settings::GetOpenedFileName(*s.app));
}

namespace {

// Carries the window settings over into the working state: paragraph format, page format, DPI,
// fallback faces and then the font set, which is built last because it uses the DPI and the
// settings before it. It does not paginate, so the sender follows with a relayout message, as the
// fallback change below does.
intptr_t ApplyViewSettings(MainWindowState& s, intptr_t lParam) {
    settings::AppSettings& app = *s.app;
    settings::WindowSettings& ws = app.windowSettings;
    pageview::PageView& pv = *s.pageView;
    if (!pv.paragraphFormats.current) compose::AppendParagraphFormat(pv.paragraphFormats);
    pageview::ApplyParagraphSettings(ws, *pv.paragraphFormats.current);
    pageview::PageFormat& f = CurrentFormat(s);
    pageview::ApplyPageFormat(ws, f);
    SetDocumentTitle(f, RunningHeadTitle(s));
    settings::GetPresetDpi(app, kScreenDpi, kScreenDpi, s.presetDpi);
    SetLayoutDpi(s, s.presetDpi[0], s.presetDpi[1]);
    settings::LoadMainFontFallback(app, s.window);
    settings::LoadSubFontFallback(app, s.window);

    MeasureDc dc(s);
    RebuildFontSets(s, dc.dc);
    // The font is fitted only on request, with automatic adjustment on and no history entry found.
    // The relayout message with wParam 1 comes first because the fit reads the text area it
    // computes.
    if (lParam == 1 && s.history.foundCount == 0 && f.AutoAdjustment) {
        SendSelf(s, kRelayoutMessage, 1, 0);
        SendSelf(s, kFitFontToAreaMessage, 0, 0);
    }
    CreatePageFurnitureFonts(s, HeadingFontsUseDirectWrite(app));
    settings::UpdateInstanceSlot(app, text::GetDisplayFileName(*s.documentFile));
    SendSelf(s, kWindowListChangedMessage, 0, 0);
    settings::NotifyOtherWindows(app, true, kWindowListChangedMessage);
    CreateWindowRulerTools(s);
    return 0;
}

} // namespace

void SetDocumentTitle(pageview::PageFormat& f, std::u16string_view title) {
    // The array is cleared first and one element is held back, so the title stays NUL-terminated
    // even when a long one is cut.
    f.documentTitle.fill(u'\0');
    const size_t n = std::min(title.size(), f.documentTitle.size() - 1);
    std::copy_n(title.begin(), n, f.documentTitle.begin());
}

void RebuildFontSets(MainWindowState& s, gfx::HDC dc) {
    pageview::BuildMainFontSet(*s.pageView, dc, s.app->windowSettings, *s.scale, FontsUseDirectWrite(*s.app));
}

FitOutcome FitFontToArea(MainWindowState& s, gfx::HDC dc) {
    const settings::WindowSettings& ws = s.app->windowSettings;
    const bool horizontal = CurrentFormat(s).writingDirection != 1;
    // Vertical text is fitted with DirectWrite from Windows 8.1 on; horizontal text needs just the
    // flag.
    return FitFontToArea(s, dc, ws.DWriteFlag && (horizontal || platform::IsWindowsVersionOrGreater(6, 3)));
}

// Chooses a font size for the wanted characters per line and lines per page, rebuilds the set at
// that size, then spreads the lines over the page. If the lines do not fit, their number in the
// page format is lowered. The writing direction, the text area and the font set must be up to
// date; the early returns leave the line count and spacing as they were.
FitOutcome FitFontToArea(MainWindowState& s, gfx::HDC dc, bool directWrite) {
    pageview::PageView& pv = *s.pageView;
    if (!s.pageView->fontSets || !s.pageView->fontSets->current) return FitOutcome::NoFont;
    fonts::FontSet& fs = *s.pageView->fontSets->current;
    pageview::PageFormat& f = CurrentFormat(s);
    const settings::ScaleContext& sc = *s.scale;
    const int16_t unit = f.PageUnit == 0 ? 0 : 1;
    // Counts of 0 or less (a stored 16-bit value read unsigned) are their defaults.
    auto counted = [](uint16_t v, int16_t fallback) {
        // A stored 65535 reads as -1 here and so takes the default.
        const int16_t n = static_cast<int16_t>(v);
        return n <= 0 ? fallback : n;
    };
    const int16_t d = counted(f.NumOfDigits, fonts::kDefaultNumOfDigits);
    int16_t n = counted(f.NumOfLines, fonts::kDefaultNumOfLines);
    // A set without a line height leaves the font, the line count and the spacing as they are.
    if (fs.ascent + fs.descent + fs.leading <= 0) return FitOutcome::NoLineHeight;

    const bool vertical = f.writingDirection == 1;
    // Vertical lines run down the page, so their length is the area's height and they are stacked
    // across its width.
    const double lineLength = vertical ? f.textAreaHeight : f.textAreaWidth;
    const double across = vertical ? f.textAreaWidth : f.textAreaHeight;
    const int32_t linePixels = vertical ? pageview::LengthToPixelsY(sc, unit, lineLength)
                                        : pageview::LengthToPixelsX(sc, unit, lineLength);
    if (!directWrite) {
        const int32_t height = fonts::FitGdiFontToColumn(fs, dc, sc, unit, linePixels, across, d, n);
        fonts::BuildGdiFontSet(fs, dc, sc, height);
    } else {
        const double size = fonts::FitDWriteFontToColumn(fs, sc, unit, static_cast<float>(linePixels), across,
                                                         d, n, pv.pixelsPerDip);
        // No layout could be made: the set stays as it was.
        if (size == -1.0) return FitOutcome::NotFitted;
        fonts::BuildDWriteFontSet(fs, sc, size, pv.pixelsPerDip);
    }
    fonts::StoreFontSettings(*s.app, fs, sc.conversionDpiY);
    fonts::MeasureGdiGlyphWidths(fs, dc, sc, pv.pixelsPerDip);

    double c = across;
    // The font's metrics may be in the other unit than the page, so the stacking length is
    // converted to theirs: 10 inches become 25.4 cm.
    const int16_t fontUnit = fs.metricUnit == 0 ? 0 : 1;
    if (fontUnit != unit) c = unit == 1 ? c * 2.54 : c / 2.54;
    const double a = fs.ascent, b = fs.descent, g = fs.leading, total = a + b + g;
    // Written as a negation so that a NaN total is turned away too.
    if (!(total > 0) || !std::isfinite(total)) return FitOutcome::NoLineHeight;
    // The last line needs no leading after it, so one leading is added to the room. With ascent,
    // descent and leading of 0.8, 0.2 and 0.5, a length of 10 and 8 lines, the pitch is 10.5 / 8 =
    // 1.3125, less than the line's 1.5. At 7 lines it is 1.5, and the loop ends. One line is the
    // least, even if it is too tall.
    double pitch = (c + g) / n;
    while (total > pitch && n > 1) {
        --n;
        pageview::SetNumOfLines(f, static_cast<uint16_t>(n));
        pitch = (c + g) / n;
    }
    // Stretching a line to the pitch also raises its ascent, and that extra is shared among the
    // lines. With ascent 0.9, total 1.5, pitch 2 and 6 lines, the ascent grows from 0.9 to 1.2,
    // and 0.3 / 6 = 0.05 makes the spacing 2.05. A pitch equal to the total adds nothing.
    const double x = pitch + ((pitch / total) * a - a) / n;
    if (!pv.paragraphFormats.current) compose::AppendParagraphFormat(pv.paragraphFormats);
    compose::ResetLineSpacing(*pv.paragraphFormats.current, x, total);
    pageview::StoreParagraphSettings(s.app->windowSettings, *pv.paragraphFormats.current);
    return FitOutcome::Fitted;
}

// Returns -1 for a message that is not a layout message, so the caller can tell it from a handled
// one, which gives 0.
intptr_t OnLayoutMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case kRelayoutMessage:
        return Relayout(s, wParam, lParam);
    case kRepositionPagesMessage:
        return RepositionPages(s);
    case kFitFontToAreaMessage: {
        MeasureDc dc(s);
        FitFontToArea(s, dc.dc);
        return 0;
    }
    case kApplyViewSettingsMessage:
        return ApplyViewSettings(s, lParam);
    case kSetZoomLevelMessage:
        return SetZoomLevel(s, lParam);
    case kFontFallbackChangedMessage:
        settings::LoadPoleFontFallback(*s.app, s.window);
        if (HeadingFontsUseDirectWrite(*s.app)) CreateRunningHeadLayout(s);
        s.view.titlePageRole = kTitlePageResizing;
        // Taken before the settings are applied again, because that rebuilds the fonts and the
        // relayout then needs the old place.
        TakeTopPosition(s);
        SendSelf(s, kApplyViewSettingsMessage, 0, 0);
        // The flag is up just while this relayout message is handled, and is lowered before a
        // close can follow.
        s.app->relayoutFlag = 1;
        SendSelf(s, kRelayoutMessage, 0, 0);
        s.app->relayoutFlag = 0;
        // A close code kept until now is sent last, when the layout is finished, since nothing may
        // use the window's state after it has closed.
        if (s.app->keptCloseCode) SendSelf(s, ui::WM_CLOSE, 0, s.app->keptCloseCode);
        return 0;
    case kRecreateTextRenderingMessage:
        RecreateTextRendering(s);
        return 0;
    case kRecreateRenderTargetMessage:
        RecreateRenderTarget(s);
        return 0;
    default:
        return -1;
    }
}

} // namespace viewer
