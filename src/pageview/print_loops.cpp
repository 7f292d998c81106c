// The single-page and booklet print loops: page choice, imposition, sheet halves, page numbers and
// running heads on the sheet, progress and the close request.
#include "pageview/print_loops.h"

#include <algorithm>
#include <memory>

#include "pageview/page_draw.h"
#include "pageview/page_format.h"
#include "pageview/page_numbers.h"
#include "pageview/page_view.h"
#include "pageview/pagination_hooks.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"
#include "text/progress_holder.h"

namespace pageview {
namespace gfx = platform::gfx;
namespace ui = platform::ui;

namespace {

// Shared by all jobs here and not owned: the object must live until SetPrintTrace replaces it or
// sets null, which turns tracing off.
PrintTrace* g_trace = nullptr;
constexpr size_t kMaxRanges = 100;
constexpr size_t kJobNameLimit = 128;

gfx::COLORREF Colour(const settings::ColorRgb& c) {
    return gfx::RGB(c.red, c.green, c.blue);
}

// Calls a visitor for every page m of the dialog's choice (ranges in shown numbers, the current page,
// or every page), in order; a range's ends beyond the document are cut.
template <class Visit> void ForEachChosenPage(const PageChoice& c, Visit visit) {
    // Page ranges win over the current page. With neither flag set nothing is visited, so callers
    // deal with the whole-document case before they call.
    if (c.flags & ui::PD_PAGENUMS) {
        for (size_t i = 0; i < c.ranges.size() && i < kMaxRanges; ++i) {
            // A zero start ends the list, even when later entries are filled.
            if (c.ranges[i].nFromPage == 0) break;
            // Shown numbers leave out the cover pages, so adding them gives the page's place in
            // the document. With 2 cover pages, a range of 3 to 1 becomes 5 to 3 and, after the
            // swap, 3 to 5.
            int64_t a = int64_t{c.ranges[i].nFromPage} + c.coverPages;
            int64_t b = int64_t{c.ranges[i].nToPage} + c.coverPages;
            if (a > b) std::swap(a, b);
            // A range wholly past the end leaves a above b, so the loop does not run: in a 10-page
            // document, 12 to 15 becomes 12 to 10.
            a = std::max<int64_t>(a, 1);
            b = std::min<int64_t>(b, c.pageCount);
            for (int64_t m = a; m <= b; ++m)
                visit(static_cast<int32_t>(m));
        }
    } else if (c.flags & ui::PD_CURRENTPAGE) {
        visit(c.currentPage);
    }
}

// Owns both pens for the length of one job.
struct Pens {
    gfx::HPEN corner, frame;
    explicit Pens(const settings::WindowSettings& ws)
        : corner(gfx::CreatePen(gfx::PS_SOLID, 1, Colour(ws.NormalColor.AreaSeparator))),
          frame(gfx::CreatePen(gfx::PS_SOLID, 1, Colour(ws.NormalColor.PageFrame))) {}
    ~Pens() {
        gfx::DeleteObject(corner);
        gfx::DeleteObject(frame);
    }
};

// The state of one running job: the DC's sides, the progress, the window's settings copy.
class Job {
public:
    // Construction opens the document and destruction ends it, so every way out of a print loop
    // finishes the job. The PrintJob is kept by reference and must outlive this object. Drawing
    // works on a private copy of the settings.
    Job(const PrintJob& job, int32_t marks)
        : job_(job), view_(*job.view), copy_(std::make_unique<settings::WindowSettings>(*job.settings)),
          pens_(*job.settings), marks_(marks) {
        std::u16string name = job.window ? ui::GetWindowText(job.window) : std::u16string();
        // Cuts the window title to 128 UTF-16 units for the job name.
        if (name.size() > kJobNameLimit) name.resize(kJobNameLimit);
        gfx::StartDocW(job.dc, name);
        if (g_trace) g_trace->StartDoc(name);
        gfx::SetBkMode(job.dc, gfx::TRANSPARENT);
        gfx::SetTextAlign(job.dc, gfx::TA_BASELINE);
        if (marks_ > 10) {
            text::SendProgressCaption(job.progress, kPrintingCaption);
            text::ShowProgress(job.progress, true);
        }
    }
    // This body runs before the members are destroyed, so the document ends while the pens still
    // exist. It does not end an open side; the loops call EndSide first.
    ~Job() {
        if (marks_ > 10) text::ShowProgress(job_.progress, false);
        gfx::EndDoc(job_.dc);
        if (g_trace) g_trace->EndDoc();
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    bool CloseRequested() const { return view_.settings && view_.settings->closeRequested; }
    void StartSide() {
        gfx::StartPage(job_.dc);
        open_ = true;
        if (g_trace) g_trace->StartPage();
    }
    void EndSide() {
        // Doing nothing when no side is open lets the loops call this freely, without tracking
        // whether a side was started.
        if (!open_) return;
        gfx::EndPage(job_.dc);
        open_ = false;
        if (g_trace) g_trace->EndPage();
    }
    bool SideOpen() const { return open_; }

    // Pumps the window's messages and reports when the percentage moves.
    void Progress() {
        // The same limit as in the constructor: a job of ten marks or fewer shows no progress and
        // pumps no messages here.
        if (marks_ <= 10) return;
        // Counts the page about to be drawn: with 40 marks the first page gives 100 / 40 = 2 and
        // the fortieth 4000 / 40 = 100. The 64-bit product cannot overflow.
        const int percent = static_cast<int>((int64_t{printed_} * 100 + 100) / marks_);
        if (percent != lastPercent_) {
            DispatchPendingMessages();
            text::SendProgressPercent(job_.progress, percent);
            lastPercent_ = percent;
        }
    }

    // The page's sheet rectangle before it is moved to a half, and the origin shift.
    void Sheet(const PageFrame& page, platform::Rect& rect, platform::Point& shift) const {
        // With centreX 300 and offX 100 the left edge is 200; a page 800 wide at scale 6 then ends
        // at 4800 - 100 + 300 = 5000.
        rect.left = job_.centreX - job_.offX;
        rect.top = job_.centreY - job_.offY;
        rect.right = static_cast<int32_t>((page.right - page.left) * job_.scaleX) - job_.offX + job_.centreX;
        rect.bottom = static_cast<int32_t>((page.bottom - page.top) * job_.scaleY) - job_.offY + job_.centreY;
        // The shift is the negated top left corner of the rectangle. MoveRight and MoveDown keep
        // that relation, so page content and sheet rectangle stay aligned.
        shift = {job_.offX - job_.centreX, job_.offY - job_.centreY};
    }

    void Draw(PageFrame& page, int32_t k, const platform::Rect& sheet, platform::Point shift);

private:
    const PrintJob& job_;
    PageView& view_;
    std::unique_ptr<settings::WindowSettings> copy_;
    Pens pens_;
    int32_t marks_;
    int32_t printed_ = 0;
    int lastPercent_ = 0;
    bool open_ = false;
};

// Moves the sheet by its own width to the second half: 200 to 5000 becomes 5000 to 9800, and the
// shift goes from -200 to -5000.
void MoveRight(platform::Rect& rect, platform::Point& shift) {
    const int32_t w = rect.right - rect.left;
    rect.left += w;
    rect.right += w;
    shift.x -= w;
}

void MoveDown(platform::Rect& rect, platform::Point& shift) {
    const int32_t h = rect.bottom - rect.top;
    rect.top += h;
    rect.bottom += h;
    shift.y -= h;
}

void Job::Draw(PageFrame& page, int32_t k, const platform::Rect& sheet, platform::Point shift) {
    if (g_trace) g_trace->DrawPage(k, sheet, shift);
    // Counted before the early return, so a page without a format still advances the progress.
    ++printed_;
    if (!page.format || !view_.scale) return;
    const PageFormat& f = *page.format;
    settings::ScaleContext& scale = *view_.scale;
    settings::WindowSettings& ws = *copy_;
    DrawPageAreasGdi(page, job_.dc, scale, platform::Point{page.left, page.top}, pens_.corner, pens_.frame,
                     sheet, nullptr, ws, job_.documentPath, job_.scaleX, job_.scaleY, shift.x, shift.y);
    // Margins and offsets convert at the printer's resolution with the context's own scale (1.0): the
    // view-to-printer factors apply to view pixels only.
    const platform::Rect margins = PageMarginPixels(f, scale, k);
    if (f.PageNumber) {
        // Position 8 in the window settings defers to the page format's own position; other values
        // override it.
        const int16_t code = ws.PageNumberPosition == 8 ? f.PageNumberPosition : ws.PageNumberPosition;
        DrawPageNumberGdi(view_, job_.dc, code, f.PagenumAdjustX, f.PagenumAdjustY, sheet, margins, k, ws);
    }
    // The user's corrections are in centimetres and add to a base distance of 0.5 across and 0.25
    // up from the text area's corner.
    const int32_t x = settings::CentimetersToPixelsX(scale, ws.HashiraHoseiX + 0.5);
    const int32_t y = settings::CentimetersToPixelsY(scale, ws.HashiraHoseiY + 0.25);
    const platform::Rect frame = TextAreaFrame(sheet, margins);
    if (job_.scrapbook) {
        if (ws.Hashira) {
            const auto& t = f.documentTitle;
            // The title sits in a fixed array: the text stops at the first NUL, or at the array's
            // end if there is none.
            const std::u16string title(t.data(), std::find(t.begin(), t.end(), u'\0') - t.begin());
            PlacedText at{frame.left + x, frame.top - y, gfx::TA_LEFT | gfx::TA_TOP, true};
            DrawPlacedText(job_.dc, view_.runningHeadFont.get(), Colour(ws.NormalColor.Hashira), at, title);
        }
    } else {
        DrawRunningHeadsGdi(view_, job_.dc, page, frame, k, x, y, ws, false);
    }
}

// Gives 0 when the dialog record lacks either device handle, which ConfirmBookletJob treats as not
// short-edge and asks about.
int16_t DuplexOf(const PageView& view) {
    const ui::PrintDialogRecord& r = view.printDialog;
    return r.hDevNames && r.hDevMode ? r.hDevMode->duplex : 0;
}

// Gathers the dialog's answer and the document's counts for the selection functions. The ranges
// are a view into the PageView's own storage, so the result must not outlive it.
PageChoice ChoiceOf(const PageView& view) {
    PageChoice c;
    c.flags = view.printDialog.Flags;
    c.ranges = std::span<const ui::PrintPageRange>(
        view.pageRanges.data(), std::min<size_t>(view.printDialog.nPageRanges, kMaxRanges));
    c.coverPages = view.coverPages;
    c.currentPage = view.currentPageNumber;
    c.pageCount = view.pageCount;
    c.duplex = DuplexOf(view);
    // The first page's mode stands for the whole document; without a first page or format it is 0,
    // one page per side.
    c.printMode = view.firstPage && view.firstPage->format ? view.firstPage->format->PrintMode : 0;
    return c;
}

// Gives the linked pages an index, page m at m - 1, because booklet order jumps back and forth.
std::vector<PageFrame*> PagesOf(const PageView& view) {
    std::vector<PageFrame*> pages;
    for (PageFrame* p = view.firstPage; p; p = p->next)
        pages.push_back(p);
    return pages;
}

} // namespace

void SetPrintTrace(PrintTrace* trace) {
    g_trace = trace;
}

// Finds the scale at which a grid of pages fits between the paper's offsets, taken off on both
// sides. Two columns of 1000 x 1400 on 1800 x 1500 paper with offsets of 50 leave 1700 x 1400, so
// the factor is min(1, 0.85, 1) = 0.85.
double PrintFitFactor(double pageWidth, double pageHeight, int columns, int rows, int32_t paperWidth,
                      int32_t paperHeight, int32_t offX, int32_t offY) {
    const double across = columns * pageWidth, down = rows * pageHeight;
    const double roomX = paperWidth - 2.0 * offX, roomY = paperHeight - 2.0 * offY;
    // Sizes that leave nothing to divide, or no room, give 1.0 rather than a zero, negative or
    // infinite factor.
    if (across <= 0 || down <= 0 || roomX <= 0 || roomY <= 0) return 1.0;
    return std::min({1.0, roomX / across, roomY / down});
}

// Rounds up to a multiple of four, the pages on one booklet sheet: 5 gives 8 and 8 stays 8. Zero
// gives 4, because -1 / 4 truncates to 0.
int32_t PrintTableSize(int32_t n) {
    return (n - 1) / 4 * 4 + 4;
}

std::vector<uint8_t> SelectPrintPages(const PageChoice& c, int32_t& marks) {
    const int32_t n = std::max(0, c.pageCount);
    std::vector<uint8_t> flags(static_cast<size_t>(PrintTableSize(n)), 0);
    marks = 0;
    if (!(c.flags & (ui::PD_PAGENUMS | ui::PD_CURRENTPAGE))) {
        // The table may be longer than the document; the padding entries past n stay 0.
        std::fill(flags.begin(), flags.begin() + n, 1);
        marks = n;
        return flags;
    }
    auto mark = [&](int64_t m) {
        if (m >= 1 && m <= n) {
            flags[static_cast<size_t>(m - 1)] = 1;
            ++marks;
        }
    };
    ForEachChosenPage(c, [&](int32_t m) {
        // Pages pair as 1-2, 3-4 and so on: 5 and 6 are each other's partner. The partner shares
        // the side in two-up printing and the sheet in duplex, so it is printed along with the
        // chosen page.
        const int32_t partner = m % 2 ? m + 1 : m - 1;
        if (c.duplex == platform::print::DMDUP_SIMPLEX) {
            mark(m);
            if (c.printMode != 0) mark(partner);
        } else if (c.printMode == 0) {
            mark(m);
            mark(partner);
        } else {
            // Two-up duplex puts four pages on a sheet, so the whole group is taken: page 6 gives
            // first = 5 and marks 5 to 8. Those beyond the document are dropped by mark.
            const int32_t first = (m - 1) / 4 * 4 + 1;
            for (int32_t p = first; p < first + 4; ++p)
                mark(p);
        }
    });
    return flags;
}

// Orders the pages so that folded sheets read in sequence. Each two slots are the left and right
// half of one side, and each four are one sheet. Slots may name pages past pageCount; those halves
// stay blank.
std::vector<BookletSlot> ImposeBooklet(int32_t pageCount, int16_t numOfPage, int16_t printMode) {
    const int32_t t = PrintTableSize(std::max(0, pageCount));
    std::vector<BookletSlot> slots(static_cast<size_t>(t));
    // numOfPage is the number of sheets per booklet when it is 1 to 10; otherwise the whole
    // document becomes one booklet.
    const int32_t b = numOfPage >= 1 && numOfPage <= 10 ? 4 * numOfPage : t;
    const int32_t full = t / b, rest = t % b;
    auto build = [&](int32_t first, int32_t size, int32_t slot) {
        const int32_t last = first + size - 1;
        for (int32_t i = 0; i < size / 2; ++i) {
            const int32_t lo = first + i, hi = last - i;
            // The outer pair comes first and the order flips on each side. For 8 pages, mode 2
            // gives 8,1 2,7 6,3 4,5, while the other modes start 1,8 7,2.
            const bool hiFirst = (printMode == 2) == (i % 2 == 0);
            slots[static_cast<size_t>(slot + 2 * i)].page = hiFirst ? hi : lo;
            slots[static_cast<size_t>(slot + 2 * i + 1)].page = hiFirst ? lo : hi;
        }
    };
    for (int32_t k = 0; k < full; ++k)
        build(k * b + 1, b, k * b);
    // Both sizes are multiples of four, so the remainder is whole sheets. With 20 pages and 2
    // sheets per booklet, the booklets are 1-8, 9-16 and 17-20.
    if (rest > 0) build(full * b + 1, rest, full * b);
    return slots;
}

void SelectBookletSheets(std::vector<BookletSlot>& slots, const PageChoice& c, int32_t& marks) {
    marks = 0;
    if (!(c.flags & (ui::PD_PAGENUMS | ui::PD_CURRENTPAGE))) {
        for (BookletSlot& s : slots)
            s.selected = 1;
        marks = static_cast<int32_t>(slots.size());
        return;
    }
    ForEachChosenPage(c, [&](int32_t m) {
        auto it = std::find_if(slots.begin(), slots.end(), [m](const BookletSlot& s) { return s.page == m; });
        if (it == slots.end()) return;
        // A sheet can only be printed whole. In the mode 2 order for 8 pages, page 3 is at index
        // 5, so slots 4 to 7 with pages 6, 3, 4 and 5 are selected.
        const size_t sheet = static_cast<size_t>(it - slots.begin()) / 4 * 4;
        for (size_t i = sheet; i < sheet + 4; ++i)
            slots[i].selected = 1;
        marks += 4;
    });
}

// Asks only about settings that conflict with a booklet, and the first refusal cancels the job
// without further questions.
bool ConfirmBookletJob(const PrintJob& job) {
    const PageView& view = *job.view;
    auto ask = [&](const char16_t* text) {
        return platform::MessageBox(job.window, text, u"RektaViewer",
                                    platform::kMbOkCancel | platform::kMbIconQuestion) == platform::kIdOk;
    };
    if (DuplexOf(view) != platform::print::DMDUP_HORIZONTAL && !ask(kBookletNotShortEdge)) return false;
    const PageFormat* f = view.firstPage ? view.firstPage->format : nullptr;
    // Mode 3 puts page 1 on the left half of the outer sheet, mode 2 on the right; the question
    // comes when that does not match the writing direction.
    if (f && f->writingDirection == 0 && f->PrintMode == 3 && !ask(kBookletLeftOpeningForHorizontal))
        return false;
    if (f && f->writingDirection != 0 && f->PrintMode == 2 && !ask(kBookletRightOpeningForVertical))
        return false;
    return true;
}

// Prints pages in document order, one or two to a side. The first page's format decides the layout
// for the whole job.
void PrintPagesSingle(const PrintJob& pj) {
    PageView& view = *pj.view;
    const PageChoice choice = ChoiceOf(view);
    int32_t marks = 0;
    const std::vector<uint8_t> flags = SelectPrintPages(choice, marks);
    const PageFormat* first = view.firstPage ? view.firstPage->format : nullptr;
    const int16_t pm = choice.printMode;
    const bool landscape = first && first->PageWay == 1;
    const bool vertical = first && first->writingDirection != 0;
    Job job(pj, marks);
    int32_t k = 1;
    for (PageFrame* page = view.firstPage; page; page = page->next, ++k) {
        // Progress can pump a close request in after this test, so the current page is still drawn
        // and the loop ends at the next one.
        if (job.CloseRequested()) break;
        const bool flagged = static_cast<size_t>(k - 1) < flags.size() && flags[static_cast<size_t>(k - 1)];
        if (!flagged) {
            job.EndSide(); // a half sheet whose partner is not printed
            continue;
        }
        job.Progress();
        platform::Rect sheet;
        platform::Point shift;
        job.Sheet(*page, sheet, shift);
        // In two-up printing odd pages open a side. Landscape vertical text runs right to left, so
        // there the odd page takes the right half and the even page stays on the left.
        if (pm == 0 || k % 2 == 1) {
            job.EndSide();
            job.StartSide();
            if (pm != 0 && landscape && vertical) MoveRight(sheet, shift);
        } else {
            // The odd partner may not have been selected; the even page then opens the side itself
            // but keeps its usual half.
            if (!job.SideOpen()) job.StartSide();
            if (!landscape)
                MoveDown(sheet, shift);
            else if (!vertical)
                MoveRight(sheet, shift);
        }
        job.Draw(*page, k, sheet, shift);
        // The side stays open only after an odd two-up page that has a successor, which will
        // either fill the other half or close the side.
        if (!(page->next && pm != 0 && k % 2 == 1)) job.EndSide();
    }
    // Closes a side left half filled when a close request broke the loop.
    job.EndSide();
}

// Walks the imposed slots instead of the page list: even slots open a side on the left half, odd
// slots fill the right half and close it.
void PrintPagesSaddleStitch(const PrintJob& pj) {
    PageView& view = *pj.view;
    const PageChoice choice = ChoiceOf(view);
    const PageFormat* first = view.firstPage ? view.firstPage->format : nullptr;
    std::vector<BookletSlot> slots =
        ImposeBooklet(view.pageCount, first ? first->NumOfPage : 0, choice.printMode);
    int32_t marks = 0;
    SelectBookletSheets(slots, choice, marks);
    const std::vector<PageFrame*> pages = PagesOf(view);
    Job job(pj, marks);
    for (size_t e = 0; e < slots.size(); ++e) {
        if (job.CloseRequested()) break;
        const BookletSlot& slot = slots[e];
        // Sides open and close by slot, not by page, so a side with two blank halves is still fed
        // and fronts and backs stay matched.
        if (slot.selected && e % 2 == 0) job.StartSide();
        if (slot.selected && slot.page >= 1 && static_cast<size_t>(slot.page) <= pages.size()) {
            PageFrame& page = *pages[static_cast<size_t>(slot.page - 1)];
            job.Progress();
            platform::Rect sheet;
            platform::Point shift;
            job.Sheet(page, sheet, shift);
            if (e % 2 == 1) MoveRight(sheet, shift);
            job.Draw(page, slot.page, sheet, shift);
        }
        if (slot.selected && e % 2 == 1) job.EndSide();
    }
    job.EndSide();
}

} // namespace pageview
