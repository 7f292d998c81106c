// The two print loops that put a view's laid-out pages onto printer sheets: one page a side or two a
// side (PrintPagesSingle), or saddle-stitched booklets imposed four pages to a sheet so that the folded
// stack reads in order (PrintPagesSaddleStitch). The device context is already at the printer's
// resolution (print_setup.h); the loops add page numbers and running heads.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/handles.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/print_dialog_ex.h"

namespace settings {
struct WindowSettings;
}
namespace text {
struct ProgressHolder;
}

namespace pageview {

struct PageView;

inline constexpr char16_t kPrintingCaption[] = u"印刷中";
inline constexpr char16_t kBookletNotShortEdge[] =
    u"中綴じ印刷で、両面印刷（短辺綴じ）が指定されていません。\n継続しますか?";
inline constexpr char16_t kBookletLeftOpeningForHorizontal[] =
    u"横書きですが、中綴じ（左開き）が指定されています。\n継続しますか?";
inline constexpr char16_t kBookletRightOpeningForVertical[] =
    u"縦書きですが、中綴じ（右開き）が指定されています。\n継続しますか?";

// Everything a loop prints with: the view, the window (title, message boxes), the printer DC, the window's
// settings, the document path (inline images), whether this is the scrapbook window, the factors from view
// pixels to printer pixels, the printable area's offset and the progress holder (may be null).
struct PrintJob {
    PageView* view = nullptr;
    platform::WindowHandle window = 0;
    platform::gfx::HDC dc = nullptr;
    const settings::WindowSettings* settings = nullptr;
    std::u16string documentPath;
    bool scrapbook = false;
    double scaleX = 1.0, scaleY = 1.0;
    int32_t offX = 0, offY = 0;
    // Where the pages of a side sit on the paper beyond its corner (a page scaled down to fit is centred).
    int32_t centreX = 0, centreY = 0;
    text::ProgressHolder* progress = nullptr;
};

// The factor (at most 1) by which pages of pageWidth × pageHeight printer pixels, laid columns × rows on
// a side, shrink to fit paper of paperWidth × paperHeight with the printable area offX, offY in from each
// edge; 1 when they fit as they are.
double PrintFitFactor(double pageWidth, double pageHeight, int columns, int rows, int32_t paperWidth,
                      int32_t paperHeight, int32_t offX, int32_t offY);

// What a test sees of a job: the document and side calls and every page drawn with its sheet rectangle
// and origin shift.
struct PrintTrace {
    virtual ~PrintTrace() = default;
    virtual void StartDoc(std::u16string_view name) {}
    virtual void StartPage() {}
    virtual void EndPage() {}
    virtual void EndDoc() {}
    virtual void DrawPage(int32_t page, const platform::Rect& sheet, platform::Point shift) {}
};
// Installs the process's trace (null: none).
void SetPrintTrace(PrintTrace* trace);

// Page count rounded up to a multiple of 4 (4 for none): the flag array and the slot table.
int32_t PrintTableSize(int32_t pageCount);

// The pages the dialog chose, one flag per page of the chain (1-based page k is flag k - 1), by the
// pairing rule of the print mode and the device's duplex setting; marks counts the pages marked.
struct PageChoice {
    uint32_t flags = 0; // the dialog's PD_PAGENUMS / PD_CURRENTPAGE
    std::span<const platform::ui::PrintPageRange> ranges;
    int16_t coverPages = 0;
    int32_t currentPage = 0;
    int32_t pageCount = 0;
    int16_t duplex = 0;
    int16_t printMode = 0;
};
std::vector<uint8_t> SelectPrintPages(const PageChoice& choice, int32_t& marks);

// One slot of the booklet: the page it holds and whether its sheet is printed.
struct BookletSlot {
    int32_t page = 0;
    uint8_t selected = 0;
};
// The imposition: slots 4s, 4s + 1 are sheet s's front (left, right half), 4s + 2, 4s + 3 its back.
std::vector<BookletSlot> ImposeBooklet(int32_t pageCount, int16_t numOfPage, int16_t printMode);
// Selects the sheets that hold the pages the dialog chose; marks counts the slots selected.
void SelectBookletSheets(std::vector<BookletSlot>& slots, const PageChoice& choice, int32_t& marks);

// The booklet questions before a saddle-stitched job, in order; the first one the user does not confirm
// ends the job before it starts (false).
bool ConfirmBookletJob(const PrintJob& job);

void PrintPagesSingle(const PrintJob& job);
void PrintPagesSaddleStitch(const PrintJob& job);

} // namespace pageview
