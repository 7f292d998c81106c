// Page setup: the sheet over the current format, then the fonts, the layout and the reading place again.
// Print: the print dialog, then the pages printed inside the busy state with the printing flag set.
#include "viewer/print_commands.h"

#include <cmath>

#include "compose/paragraph_format.h"
#include "fonts/font_direction.h"
#include "fonts/font_set.h"
#include "fonts/font_settings.h"
#include "fonts/glyph_metrics.h"
#include "pageview/background_image.h"
#include "pageview/page_format.h"
#include "pageview/page_format_settings.h"
#include "pageview/page_setup_sheet.h"
#include "pageview/page_view.h"
#include "pageview/pagination.h"
#include "pageview/print_setup.h"
#include "pageview/text_area_layout.h"
#include "pageview/view_position.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"
#include "settings/instance_map.h"
#include "settings/scale_context.h"
#include "settings/window_state.h"
#include "text/document_file.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/view_d2d.h"
#include "viewer/view_layout.h"
#include "viewer/view_services.h"

namespace viewer {
namespace ui = platform::ui;

namespace {

// Dereferences the current entry without a test, so the format list must have one.
// CountsForPageSetup checks this before it calls here.
pageview::PageFormat& Format(MainWindowState& s) {
    return *pageview::GetCurrentEntry(*s.pageFormats);
}

// With erase the rectangle is null, which marks the whole client area and clears its background.
// Without it only viewRect is repainted over what is there.
void InvalidateView(MainWindowState& s, bool erase) {
    const platform::Rect r = s.pageView->viewRect;
    ui::InvalidateRect(s.window, erase ? nullptr : &r, erase);
}

// A kept code of 0 means that no close is waiting. Any other value travels as lParam, so the close
// handler learns the original reason.
void CloseWithKeptReason(MainWindowState& s) {
    if (s.app->keptCloseCode) SendSelf(s, ui::WM_CLOSE, 0, s.app->keptCloseCode);
}

} // namespace

// Each value starts at its default and is replaced only by a usable measurement, so a failed step
// leaves the sheet with 33 or 16 and the two counts can fail independently.
SheetCounts CountsForPageSetup(MainWindowState& s) {
    SheetCounts counts;
    pageview::PageView& pv = *s.pageView;
    if (!pv.fontSets || !pv.fontSets->current || !pageview::GetCurrentEntry(*s.pageFormats)) return counts;
    const fonts::FontSet& fs = *pv.fontSets->current;
    const pageview::PageFormat& f = Format(s);
    const settings::ScaleContext& sc = *s.scale;
    // The spacing call below dereferences the current paragraph format, so one is appended when
    // the list has none.
    if (!pv.paragraphFormats.current) compose::AppendParagraphFormat(pv.paragraphFormats);
    double a = 0, d = 0, g = 0, added = 0;
    // Any nonzero metric unit counts as 1, and PageUnit is reduced the same way further down.
    const int16_t fontUnit = fs.metricUnit == 0 ? 0 : 1;
    compose::ComputeLineSpacing(*pv.paragraphFormats.current, fontUnit, fs.ascent, fs.descent, fs.leading, a,
                                d, g, added);
    const double pitch = a + d + g;
    // The reference character's advance is preferred. The average width stands in when the font
    // set has no positive one.
    const double advance = fs.refCharAdvance > 0 ? fs.refCharAdvance : fs.aveCharWidth;
    // A broken font measures nothing: the sheet shows the defaults rather than a division by it.
    if (!(advance > 0) || !(pitch > 0) || !std::isfinite(pitch)) return counts;
    const int16_t unit = f.PageUnit == 0 ? 0 : 1;
    const bool vertical = f.writingDirection == 1;
    // A line runs down the area in vertical writing and across it otherwise. The height or the
    // width is therefore the line length, converted with the matching axis of the scale.
    const double along = vertical ? f.textAreaHeight : f.textAreaWidth;
    const double pixels =
        vertical ? pageview::LengthToPixelsY(sc, unit, along) : pageview::LengthToPixelsX(sc, unit, along);
    // Only whole characters count: 650 pixels at an advance of 20 give 32.5, which becomes 32.
    const double perLine = std::trunc(pixels / advance);
    // The upper bound keeps the cast within int32_t. An area narrower than one character truncates
    // to 0 and a NaN fails both comparisons, so either leaves the default of 33.
    counts.digits = perLine > 0 && perLine < 1e6 ? static_cast<int32_t>(perLine) : counts.digits;
    const int lines = pageview::CountCellsThatFit(f, fontUnit, pitch, g, added);
    if (lines > 0) counts.lines = lines;
    return counts;
}

// The sheet edits the current format in place, and a change then runs as one busy section: fonts,
// optional fit, pagination, background, ruler, reading place. The order matters, since pagination
// measures with the new fonts and the position can only be found again on the new pages.
void OnPageSetupCommand(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    pageview::PageView& pv = *s.pageView;
    // 1.
    SendSelf(s, kSetZoomLevelMessage, 0, 0);
    // Stays raised while the sheet is open. A change drops it before the relayout starts, and the
    // common tail clears it for the other outcome.
    app.relayoutFlag = 1;
    // 2, 3.
    const SheetCounts counts = CountsForPageSetup(s);
    // A reference into the format list, not a copy: what the sheet writes here is what the steps
    // below read and store.
    pageview::PageFormat& f = Format(s);
    uint8_t fit = 0;
    const bool changed = pageview::ShowPageSetupSheet(f, s.window, counts.digits, counts.lines, &fit);
    if (changed) {
        // 4.
        app.relayoutFlag = 0;
        // Taken while the old pages still exist. GoToKeptPosition uses it after the relayout to
        // bring the reader back to the same text.
        TakeTopPosition(s);
        SendSelf(s, kDisableCommandsMessage, 0, 0);
        settings::EnterBusyState(app, s.window);
        // The window's settings carry the format the later sizing relayouts start from.
        pageview::StorePageFormat(app.windowSettings, f);
        // One device context serves the fonts, the pagination, the background and the ruler. It is
        // released at the end of this branch, before the busy state is left.
        MeasureDc dc(s);
        if (pv.fontSets && pv.fontSets->current) {
            fonts::FontSet& set = *pv.fontSets->current;
            // Glyph widths are measured and the font settings stored only when the sets were
            // really recreated, so a failure does not overwrite the stored settings.
            if (fonts::RecreateFontSets(set, dc.dc, *s.scale, f.writingDirection, pv.pixelsPerDip,
                                        FontsUseDirectWrite(app))) {
                fonts::MeasureGdiGlyphWidths(set, dc.dc, *s.scale, pv.pixelsPerDip);
                // When the font is to be fitted to the area, this reset waits until after the fit
                // message below, because that step comes later and would follow a reset made here.
                if (!fit) pageview::ResetCharCellFonts(pv);
                fonts::StoreFontSettings(app, set, s.scale->conversionDpiY);
            }
        }
        if (fit) {
            SendSelf(s, kFitFontToAreaMessage, 0, 0);
            pageview::ResetCharCellFonts(pv);
        }
        // A laid-out document is paginated again and its current page looked up from the reading
        // position. Without a layout there are no pages to rebuild, so only the pagination state
        // is reset.
        if (pv.laidOut) {
            PaginateWindowDocument(s, dc.dc);
            uint8_t pageChanged = 0;
            pageview::UpdateCurrentPage(pv, s.view.position, pageChanged);
        } else {
            pageview::ResetPagination(pv, app.windowSettings.VScrollBar);
        }
        pageview::LoadBackgroundImageGdi(pv, dc.dc);
        InvalidateView(s, true);
        LayoutWindowRuler(s, dc.dc);
        GoToKeptPosition(s, s.view.topPosition);
        s.view.titlePageRole = kTitlePageResizing;
        // Stored a second time so that the window's settings match the format as it stands after
        // the fit and the pagination.
        pageview::StorePageFormat(app.windowSettings, f);
    } else {
        // 5. Cancel, or only the page-number display changed: shown without a relayout.
        InvalidateView(s, false);
        pageview::StorePageFormat(app.windowSettings, f);
    }
    // 6.
    settings::UpdateInstanceSlot(app, text::GetDisplayFileName(*s.documentFile));
    SendSelf(s, kRebuildBookmarkMenuMessage, 0, 0);
    app.relayoutFlag = 0;
    // Only the changed path entered the busy state, and leaving it performs a waiting close. The
    // other path has to send a close kept while the sheet was open itself.
    if (changed) {
        SendSelf(s, kEnableCommandsMessage, 0, 0);
        settings::LeaveBusyState(app, s.window);
    } else {
        CloseWithKeptReason(s);
    }
}

namespace {

// A print to a file is named after the document as its title bar shows it.
std::u16string PrintedTitle(MainWindowState& s) {
    std::u16string title(text::GetDisplayFileName(*s.documentFile));
    const std::u16string_view file = settings::GetOpenedFileName(*s.app);
    // An empty title takes the opened file's name, so it also passes the comparison below and
    // loses its extension.
    if (title.empty()) title = file;
    // A file name shown as the title loses its extension: the proposal adds ".pdf".
    const size_t dot = title.rfind(u'.');
    // "novel.txt" becomes "novel", while ".txt" stays whole because its dot is at index 0. A title
    // that differs from the file name, such as "Vol. 2", keeps its dots.
    if (title == file && dot != std::u16string::npos && dot > 0) title.resize(dot);
    return title;
}

} // namespace

void OnPrintCommand(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    // Printing draws with GDI only, with the GDI font sets the DirectWrite setting does not build.
    if (app.windowSettings.DWriteFlag) {
        platform::MessageBox(s.window, u"DirectWriteモードでは印刷できません。", kMainWindowTitle,
                             platform::kMbIconInformation);
        return;
    }
    app.relayoutFlag = 1;
    // The title is the name proposed for a print to a file. A cancelled dialog skips the block, so
    // neither the busy state nor the printing flag is touched.
    if (pageview::ShowPrintDialog(*s.pageView, s.window, PrintedTitle(s))) {
        settings::EnterBusyState(app, s.window);
        SendSelf(s, kDisableCommandsMessage, 0, 0);
        app.printingFlag = 1;
        pageview::PrintDocument(*s.pageView, s.window, app.windowSettings, settings::Text(app.documentPath),
                                settings::IsScrapbookWindow(app), s.progress.get(), s.measureDc.get());
    }
    app.relayoutFlag = 0;
    // The busy branch undoes the steps before printing in reverse order: printing flag, commands,
    // busy state. The flag must fall first, because leaving the busy state can already close the
    // window.
    if (app.busyFlag) {
        app.printingFlag = 0;
        SendSelf(s, kEnableCommandsMessage, 0, 0);
        settings::LeaveBusyState(app, s.window); // performs a close requested meanwhile
    } else if (app.closeRequested) {
        SendSelf(s, ui::WM_CLOSE, 0, kCloseByUser);
    } else if (app.keptCloseCode) {
        CloseWithKeptReason(s);
    } else {
        app.printingFlag = 0;
    }
}

} // namespace viewer
