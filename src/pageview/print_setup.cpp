// ShowPrintDialog and PrintDocument.
#include "pageview/print_setup.h"

#include <algorithm>

#include "fonts/font_set.h"
#include "fonts/gdi_font_set.h"
#include "fonts/glyph_metrics.h"
#include "pageview/page_format.h"
#include "pageview/page_numbers.h"
#include "pageview/page_view.h"
#include "pageview/print_loops.h"
#include "platform/ui/print_dialog_ex.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"

namespace pageview {
namespace gfx = platform::gfx;
namespace print = platform::print;
namespace ui = platform::ui;

namespace {

// Null when the view has no pages or its first page carries no format; both callers go on without
// one.
const PageFormat* FirstFormat(const PageView& view) {
    return view.firstPage ? view.firstPage->format : nullptr;
}

// Replaces the whole record, so a DC, device mode or range pointer left by an earlier use is gone.
// Whatever must survive has to be copied to the view first.
void ClearRecord(ui::PrintDialogRecord& r, platform::WindowHandle owner) {
    r = ui::PrintDialogRecord{};
    r.lStructSize = sizeof(ui::PrintDialogRecord);
    r.hwndOwner = owner;
}

// The fonts whose size depends on the conversion resolution: page numbers, running heads and the
// document's current set (GDI form; printers are always drawn with GDI).
void RebuildResolutionFonts(PageView& view, const settings::WindowSettings& ws, gfx::HDC dc, bool printer) {
    // These fonts are sized from the conversion resolution held in view.scale, so SetConversionDpi
    // has to run before this function, both on the way to the printer and on the way back.
    CreatePageNumberFont(view, ws.FaceNamePageN, ws.FontSizePageN);
    CreateRunningHeadFont(view, ws.FaceNamePole, ws.FontSizePole, ws.AntiAliasingPole, ws.FacePoleBold);
    if (!view.fontSets || !view.fontSets->current || !view.scale) return;
    fonts::FontSet& set = *view.fontSets->current;
    fonts::BuildGdiFontSet(set, dc, *view.scale, 0);
    if (printer) {
        // The two targets need different measurements: kerning for the printer, glyph widths for
        // the screen, where the character cell fonts are reset as well.
        fonts::MeasureGdiKerning(set, dc, *view.scale, view.pixelsPerDip);
    } else {
        fonts::MeasureGdiGlyphWidths(set, dc, *view.scale, view.pixelsPerDip);
        ResetCharCellFonts(view);
    }
}

} // namespace

// Looks the selector up by index: 2 gives A4, while -1 or 5 gives 0, which ImposePageFormat takes
// as no paper to impose.
int16_t PaperCodeOfPageSize(int16_t sel) {
    constexpr int16_t kCodes[] = {print::DMPAPER_A3, print::DMPAPER_B4, print::DMPAPER_A4, print::DMPAPER_B5,
                                  print::DMPAPER_A5};
    return sel >= 0 && sel <= 4 ? kCodes[sel] : 0;
}

// Leaves the mode untouched when there is no format. Otherwise paper, orientation and duplex are
// decided independently, so a printer that lacks one of them still gets the others.
void ImposePageFormat(const PageView& view, std::span<const int16_t> papers, print::DevMode& mode) {
    const PageFormat* f = FirstFormat(view);
    if (!f) return;
    const int16_t paper = PaperCodeOfPageSize(f->PageSizeSel);
    // A paper the printer does not list is not forced on it; the mode then keeps the paper size it
    // came with.
    if (paper != 0 && std::find(papers.begin(), papers.end(), paper) != papers.end()) {
        mode.paperSize = paper;
        mode.fields |= print::DM_PAPERSIZE;
    }
    // Orientation and duplex are set only where the mode already flags the field, unlike the paper
    // size, whose flag is added above.
    if (mode.fields & print::DM_ORIENTATION)
        mode.orientation = f->PageWay != 0 ? print::DMORIENT_LANDSCAPE : print::DMORIENT_PORTRAIT;
    if (mode.fields & print::DM_DUPLEX) {
        // Mode 1 turns duplex off, and modes 2 and 3 ask for short-edge binding, which
        // ConfirmBookletJob's question also expects. Mode 0 leaves the printer's own duplex
        // setting alone.
        if (f->PrintMode == 1) mode.duplex = print::DMDUP_SIMPLEX;
        if (f->PrintMode == 2 || f->PrintMode == 3) mode.duplex = print::DMDUP_HORIZONTAL;
    }
}

// Runs PrintDlgEx up to twice on the same record in the view: silently for the default printer,
// then visibly. On true the DC in the record belongs to the caller, and PrintDocument deletes it.
bool ShowPrintDialog(PageView& view, platform::WindowHandle owner, std::u16string_view documentTitle) {
    ui::PrintDialogRecord& r = view.printDialog;
    // 1. The default printer's settings at the first print, without showing anything.
    ClearRecord(r, owner);
    r.Flags = ui::PD_RETURNDEFAULT | ui::PD_NOPAGENUMS;
    r.nStartPage = ui::START_PAGE_GENERAL;
    r.hDevMode = view.keptDevMode;
    r.hDevNames = view.keptDevNames;
    // Both handles are needed to name a printer and its settings. With either missing both are
    // cleared, because PD_RETURNDEFAULT requires them to be empty on entry.
    if (!view.keptDevMode || !view.keptDevNames) {
        r.hDevMode.reset();
        r.hDevNames.reset();
        if (ui::PrintDlgEx(r) != ui::kSOk) return false;
    }
    // 2. The page format's paper, orientation and duplex imposed on the printer's current settings.
    if (r.hDevNames) {
        const std::u16string device = r.hDevNames->device;
        // A printer that reports no paper names is left with its settings as they are; the dialog
        // still opens for it.
        if (!print::PaperNames(device).empty()) {
            const std::vector<int16_t> papers = print::Papers(device);
            if (print::PrinterHandle printer = print::OpenPrinter(device)) {
                print::DevMode current;
                // DM_OUT_BUFFER alone only reads: current receives the printer's settings and its
                // field flags, which tell ImposePageFormat what it may change.
                if (print::DocumentProperties(printer.get(), &current, nullptr, print::DM_OUT_BUFFER) ==
                    print::kIdOk) {
                    ImposePageFormat(view, papers, current);
                    // Only these three flags survive, so the merge below takes nothing else from
                    // current as input.
                    current.fields &= print::DM_PAPERSIZE | print::DM_ORIENTATION | print::DM_DUPLEX;
                    if (r.hDevMode) {
                        // The merge writes the whole device mode, so the output file name is put
                        // aside and restored afterwards.
                        const std::u16string output = r.hDevMode->outputFile;
                        print::DocumentProperties(printer.get(), r.hDevMode.get(), &current,
                                                  print::DM_IN_BUFFER | print::DM_OUT_BUFFER);
                        r.hDevMode->outputFile = output;
                    }
                }
            }
        }
        // The view takes the adjusted settings now, because ClearRecord below wipes the record
        // before the visible dialog is seeded from the view.
        view.keptDevMode = r.hDevMode;
        view.keptDevNames = r.hDevNames;
    }
    // 3. The dialog proper.
    view.pageRanges = {};
    ClearRecord(r, owner);
    // Copies and collation are left to the device mode, the dialog returns a ready DC, and the
    // Selection choice is disabled.
    r.Flags = ui::PD_USEDEVMODECOPIESANDCOLLATE | ui::PD_RETURNDC | ui::PD_NOSELECTION;
    r.documentName = std::u16string(documentTitle);
    r.nCopies = 1;
    // The record only points at the view's array, so the chosen ranges stay readable through the
    // view after the dialog closes.
    r.lpPageRanges = view.pageRanges.data();
    r.nMaxPageRanges = static_cast<uint32_t>(view.pageRanges.size());
    r.nMinPage = 1;
    // The whole count: a 16-bit count would wrap above 65,535 pages.
    r.nMaxPage = static_cast<uint32_t>(std::max(1, view.pageCount));
    r.nStartPage = ui::START_PAGE_GENERAL;
    if (view.keptDevMode && view.keptDevNames) {
        r.hDevMode = view.keptDevMode;
        r.hDevNames = view.keptDevNames;
    }
    // 4.
    if (ui::PrintDlgEx(r) == ui::kSOk && r.dwResultAction == static_cast<uint32_t>(ui::PD_RESULT_PRINT) &&
        r.hDC)
        return true;
    // Closing the dialog without printing can still return a DC, which nobody would use, so it is
    // deleted and cleared here.
    if (r.hDC) gfx::DeleteDC(r.hDC);
    r.hDC = nullptr;
    // Settings applied without printing are kept for the next time. After a successful dialog
    // PrintDocument does the same once the job is over.
    if (r.hDevMode) view.keptDevMode = r.hDevMode;
    if (r.hDevNames) view.keptDevNames = r.hDevNames;
    return false;
}

// Expects the record as ShowPrintDialog left it after returning true. The resolution and fonts are
// changed for the job and must be restored on each way out after that point, including a declined
// booklet.
void PrintDocument(PageView& view, platform::WindowHandle window, const settings::WindowSettings& ws,
                   std::u16string_view documentPath, bool scrapbook, text::ProgressHolder* progress,
                   gfx::HDC windowDc) {
    ui::PrintDialogRecord& r = view.printDialog;
    gfx::HDC dc = r.hDC;
    if (!dc || !view.scale) return;
    settings::ScaleContext& scale = *view.scale;
    // 1, 2. The printer's resolution becomes the conversion resolution.
    const int dpiX = gfx::GetDeviceCaps(dc, gfx::LOGPIXELSX), dpiY = gfx::GetDeviceCaps(dc, gfx::LOGPIXELSY);
    const int offX = gfx::GetDeviceCaps(dc, gfx::PHYSICALOFFSETX),
              offY = gfx::GetDeviceCaps(dc, gfx::PHYSICALOFFSETY);
    // Needed twice: to compute the factor from view pixels to printer pixels, and to restore the
    // screen's resolution at the end.
    const double savedX = scale.conversionDpiX, savedY = scale.conversionDpiY;
    // A page larger than the paper's printable area is printed smaller, as on a printer of a lower
    // resolution: text, margins and page numbers shrink alike and the proportions stay.
    const PageFormat* first = FirstFormat(view);
    // Without a format the job counts as mode 0, one page a side.
    const int16_t printMode = first ? first->PrintMode : 0;
    // Two pages share a side in every mode but 0: side by side, or one above the other on portrait
    // paper when the single loop prints them.
    const bool booklet = (printMode == 2 || printMode == 3) && !scrapbook;
    // Mode 1 on portrait paper gives 1 column and 2 rows, mode 1 on landscape 2 columns and 1 row,
    // and a booklet 2 columns and 1 row. A scrapbook in mode 2 or 3 goes to the single loop, so it
    // is not a booklet here either.
    const bool stacked = printMode != 0 && !booklet && first && first->PageWay == 0;
    const int columns = printMode != 0 && !stacked ? 2 : 1;
    const int rows = stacked ? 2 : 1;
    // The largest width and height of the whole chain decide, so one factor serves every page and
    // sizes do not vary within a job.
    int32_t widest = 0, tallest = 0;
    for (const PageFrame* p = view.firstPage; p; p = p->next) {
        widest = std::max(widest, p->right - p->left);
        tallest = std::max(tallest, p->bottom - p->top);
    }
    // With a view at 96 and a printer at 600 dots per inch this is 600 / 96 = 6.25 printer pixels
    // per view pixel.
    const double toX = savedX > 0 ? dpiX / savedX : 1.0, toY = savedY > 0 ? dpiY / savedY : 1.0;
    const int32_t paperWidth = gfx::GetDeviceCaps(dc, gfx::PHYSICALWIDTH),
                  paperHeight = gfx::GetDeviceCaps(dc, gfx::PHYSICALHEIGHT);
    // The view's pages are whole pixels: one more than the paper (an A4 page on A4) still fits.
    const bool fits = PrintFitFactor((widest - 1) * toX, (tallest - 1) * toY, columns, rows, paperWidth,
                                     paperHeight, offX, offY) >= 1.0;
    // The one-pixel allowance decides only whether to shrink; the factor itself is taken from the
    // full sizes.
    const double fit = fits ? 1.0
                            : PrintFitFactor(widest * toX, tallest * toY, columns, rows, paperWidth,
                                             paperHeight, offX, offY);
    // A fit of 0.9 on a 600 dpi printer gives 540, so whatever is converted from now on, fonts
    // included, comes out at nine tenths.
    settings::SetConversionDpi(scale, dpiX * fit, dpiY * fit);
    // 3. Fonts at the printer's resolution.
    gfx::UniqueDC own;
    // The memory DC lives until the function returns, because the screen fonts are rebuilt with it
    // after printing too.
    if (!windowDc) {
        own.reset(gfx::CreateCompatibleDC(nullptr));
        windowDc = own.get();
    }
    RebuildResolutionFonts(view, ws, windowDc, true);
    // 4, 5.
    PrintJob job;
    job.view = &view;
    job.window = window;
    job.dc = dc;
    job.settings = &ws;
    job.documentPath = std::u16string(documentPath);
    job.scrapbook = scrapbook;
    // The same fit goes into the page factor, 6.25 * 0.9 = 5.625, to keep page positions in step
    // with the smaller fonts.
    job.scaleX = toX * fit;
    job.scaleY = toY * fit;
    job.offX = offX;
    job.offY = offY;
    // Pages that fit keep the zero offsets. For shrunk ones, a paper 4960 wide with one column of
    // 4700 leaves (4960 - 4700) / 2 = 130 on the left.
    if (fit < 1.0) {
        job.centreX = (paperWidth - columns * static_cast<int32_t>(widest * job.scaleX)) / 2;
        job.centreY = (paperHeight - rows * static_cast<int32_t>(tallest * job.scaleY)) / 2;
    }
    job.progress = progress;
    const int16_t mode = printMode;
    // The scrapbook test comes first, so a scrapbook is never asked the booklet questions. A
    // refused question prints nothing and falls through to the restoring steps.
    if (mode == 0 || mode == 1 || scrapbook)
        PrintPagesSingle(job);
    else if (ConfirmBookletJob(job))
        PrintPagesSaddleStitch(job);
    // 6. The screen's resolution and fonts again.
    settings::SetConversionDpi(scale, savedX, savedY);
    RebuildResolutionFonts(view, ws, windowDc, false);
    // 7.
    gfx::DeleteDC(dc);
    // Cleared so that a second call on this record returns at the top and does not use a deleted
    // DC.
    r.hDC = nullptr;
    if (r.hDevMode) view.keptDevMode = r.hDevMode;
    if (r.hDevNames) view.keptDevNames = r.hDevNames;
}

} // namespace pageview
