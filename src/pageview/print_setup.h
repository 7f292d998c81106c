// Print set-up and the print driver. ShowPrintDialog imposes the page format's paper, orientation and
// duplex on the printer's kept settings (the default printer's at the first print) and shows the print
// dialog; PrintDocument switches the unit conversions and fonts to the printer's resolution, runs the
// single-page or the booklet loop (print_loops.h) and switches everything back. The printer chosen and its
// settings stay in the view from one print to the next.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/base/handles.h"
#include "platform/print/printer.h"

namespace settings {
struct WindowSettings;
}
namespace text {
struct ProgressHolder;
}

namespace pageview {

struct PageView;

// The printer paper of a page format's PageSizeSel (0 A3, 1 B4, 2 A4, 3 B5, 4 A5); 0 for the others.
int16_t PaperCodeOfPageSize(int16_t pageSizeSel);

// Imposes paper (when the printer lists it), orientation and duplex of the view's first page format on a
// device mode of a printer whose papers are given.
void ImposePageFormat(const PageView& view, std::span<const int16_t> papers, platform::print::DevMode& mode);

// True when the user chose to print; the dialog record then holds the printer device context. A print to
// a file proposes a file named after the document title.
bool ShowPrintDialog(PageView& view, platform::WindowHandle owner, std::u16string_view documentTitle = {});

// Prints the pages chosen in the dialog and deletes the printer device context. windowDc: a device
// context of the window the fonts are rebuilt with (null: a memory one).
void PrintDocument(PageView& view, platform::WindowHandle window, const settings::WindowSettings& ws,
                   std::u16string_view documentPath, bool scrapbook, text::ProgressHolder* progress,
                   platform::gfx::HDC windowDc);

} // namespace pageview
