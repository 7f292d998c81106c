/*
 * Breaks a document into pages by having a composer callback make one display line after another.
 * Paginate loops over pages, FillPageAreas over the areas of a page and FillAreaWithLines over the
 * lines of an area, each appending or moving on when the level below stops. They talk through the
 * shared ComposerState: its break bits say why an area ended, and LineWaiting says that a composed
 * line did not fit and is held in pending_ to open the next area. A run that does not continue an
 * earlier one first empties the view, and after the last page the headings get their pages and
 * links are marked.
 */
#include "pageview/pagination.h"

#include <algorithm>

#include "compose/display_line.h"
#include "compose/line_flags.h"
#include "compose/navigation_records.h"
#include "fonts/font_set.h"
#include "pageview/page_format.h"
#include "pageview/page_index.h"
#include "pageview/page_view.h"
#include "pageview/pattern_links.h"
#include "pageview/text_area_layout.h"
#include "pageview/view_position.h"
#include "platform/ui/message_loop.h"
#include "settings/app_settings.h"
#include "settings/window_settings.h"
#include "text/text_store.h"

namespace pageview {

namespace {

namespace LS = compose::LayoutState;
namespace RS = compose::RangeState;
namespace PF = compose::ParagraphFlags;
namespace LR = compose::LineComposeResult;

// Each of these bits ends the area being filled. NewColumn is used up there; the other three stay
// set for FillPageAreas, and NewLeaf and NewSpread may go on to Paginate.
constexpr uint32_t kAreaBreaks = LS::NewPage | LS::NewColumn | LS::NewLeaf | LS::NewSpread;
// The flag for a level is found by shifting Heading1Recorded left by level - 1, so the three have
// to stay neighbouring bits in this order.
constexpr int16_t kHeadingRecorded = PF::Heading1Recorded | PF::Heading2Recorded | PF::Heading3Recorded;
constexpr uint16_t kParagraphEnded = LR::LineEndReached | LR::TextEndReached;

struct AreaSize {
    double width = 0, height = 0;
    bool operator==(const AreaSize&) const = default;
};

AreaSize SizeOf(const PageFrame& page) {
    return {page.format->textAreaWidth, page.format->textAreaHeight};
}

bool IsPaperSize(int16_t sel) {
    return sel != kPaperSpread && sel != kPaperScreen;
}

// An unset extent is a marker, not a measurement, so it is kept out of the comparison: a minimum
// of -3 joined with an unset one stays -3.
void WidenExtents(int16_t& min, int16_t& max, int16_t otherMin, int16_t otherMax) {
    if (otherMin != kExtentUnsetMin) min = std::min(min, otherMin);
    if (otherMax != kExtentUnsetMax) max = std::max(max, otherMax);
}

// One run of PaginateDocument.
class Run {
public:
    // The settings are copied because the run switches some of them off, while the state is a
    // reference: what the run leaves in it is what a continuing run starts from.
    Run(PageView& view, const Paginator& p, const settings::WindowSettings& ws, uint8_t continueLayout,
        ComposerState& state)
        : view_(view), p_(p), ws_(ws), continue_(continueLayout), s_(state) {}

    void Paginate(SourcePosition start, int32_t blockCount, int32_t lineCount);

private:
    void FillPageAreas(PageFrame& page, AreaSize size, AreaSize nextPageSize);
    void FillAreaWithLines(PageFrame& page, TextArea& area, AreaSize size, AreaSize nextSize);
    std::unique_ptr<compose::DisplayLine> NewLine(double position);
    uint16_t Compose(compose::DisplayLine& line, double extentLeft, double extent, double length,
                     int16_t unit);
    void SelectMainFont();
    void RestoreFont();
    bool AppendPage(PageFormat* format);
    void PlaceCurrent() { PlaceCurrentPage(view_, ws_.VScrollBar); }
    PageFormat* CurrentFormat() { return view_.pageFormats ? GetCurrentEntry(*view_.pageFormats) : nullptr; }
    void Progress();
    void AddNavigationHeadings();

    PageView& view_;
    const Paginator& p_;
    settings::WindowSettings ws_; // the composer sees only this copy
    uint8_t continue_;
    ComposerState& s_;

    SourcePosition next_;
    // The filling loop dereferences this whenever LineWaiting is set, so the line and the flag
    // have to be set together.
    std::unique_ptr<compose::DisplayLine> pending_; // composed for the next area
    double pendingAdvance_ = 0;
    double lastAdvance_ = 0;
    // Starts at 1 for the page a run begins on and grows with every appended page, blank ones
    // included; its parity decides where blank pages go.
    int64_t pageCounter_ = 1;
    bool full_ = false; // the page index has no room left

    bool progressShown_ = false;
    int64_t progressTotal_ = 0;
    int32_t firstBlockNumber_ = 0;
    int lastPercent_ = -1;
    platform::gfx::HGDIOBJ previousFont_ = nullptr;
};

// The line takes its starting place from next_, which is why next_ must still point at this line
// when it is made.
std::unique_ptr<compose::DisplayLine> Run::NewLine(double position) {
    auto line = std::make_unique<compose::DisplayLine>();
    line->firstRun = std::make_unique<compose::TextRun>();
    line->textBlock = next_.block;
    line->lineIndex = next_.line;
    line->charIndex = next_.column;
    line->position = position;
    line->paragraphFormat = view_.paragraphFormats.current;
    // Bit 0x2 records that the paragraph began before this line. Its counterpart 0x1, which says
    // that the paragraph goes on afterwards, can be set only once the line has been composed.
    if (s_.paragraphFlags & (PF::ContinuesParagraph | PF::ParagraphCut)) line->lineFlags |= 0x2;
    return line;
}

// Hands one line to the composer and takes back where the following line starts and how far this
// one advances. No start is set in the request; the line itself holds it. next_ therefore moves on
// even when the line does not fit, and the same line can still be composed a second time from its
// own start.
uint16_t Run::Compose(compose::DisplayLine& line, double extentLeft, double extent, double length,
                      int16_t unit) {
    ComposeRequest request;
    request.extentLeft = extentLeft;
    request.areaExtent = extent;
    request.lineLength = length;
    request.unit = unit;
    request.settings = &ws_;
    request.continueLayout = continue_;
    request.documentPath = p_.documentPath;
    uint16_t result = p_.compose ? p_.compose(line, request, s_) : 0;
    next_ = request.next;
    lastAdvance_ = request.advance;
    return result;
}

// Stacks lines along the extent of the area until one does not fit, a row is cut, a break is asked
// for or the text ends. In vertical writing lines run down the page and stack across it, so an
// area 400 wide and 600 high gives a line length of 600 and an extent of 400.
void Run::FillAreaWithLines(PageFrame& page, TextArea& area, AreaSize size, AreaSize nextSize) {
    const bool vertical = page.format->writingDirection == 1;
    const double length = vertical ? size.height : size.width;
    const double extent = vertical ? size.width : size.height;
    const double nextLength = vertical ? nextSize.height : nextSize.width;
    const double nextExtent = vertical ? nextSize.width : nextSize.height;

    double position = 0;
    // An area that already holds lines goes on below its insert line, and the start values saved
    // when it was first filled are left alone.
    if (area.insertLine) {
        position = area.insertLine->position +
                   (p_.lineAdvance ? p_.lineAdvance(*area.insertLine, ws_, page.format->PageUnit) : 0);
    } else {
        // No picture stands above an area's first line; a line waiting from the last area was composed so.
        if (!(s_.paragraphFlags & PF::LineWaiting)) s_.rangeState &= ~RS::PictureBits;
        // Saved before the first line changes the state. FillPageAreas later reads startRangeState
        // to see whether a box was already open here.
        area.startLayoutState = s_.layoutState;
        area.startRangeState = s_.rangeState;
        area.startCarry = s_.carry;
        area.startParagraphFlags = static_cast<uint16_t>(s_.paragraphFlags);
        area.startExtentMin = s_.extentMin;
        area.startExtentMax = s_.extentMax;
    }
    lastAdvance_ = 0;
    double cutAdvance = 0; // a line cut at a row boundary stands in the area without moving the position

    for (;;) {
        // The waiting line goes in without another fit test, so a line larger than any area is
        // still placed once and cannot be pushed from page to page for ever. Breaks it asked for
        // take effect now, after it is in place.
        if (s_.paragraphFlags & PF::LineWaiting) {
            pending_->position = position;
            InsertAreaLine(area, std::move(pending_));
            position += pendingAdvance_;
            s_.paragraphFlags &= ~PF::LineWaiting;
            bool ends = (s_.paragraphFlags & PF::ParagraphCut) || !next_.block;
            if (!ends) s_.carry = 0;
            if (s_.layoutState & kAreaBreaks) ends = true;
            // Cleared only after the test above has seen it; left set, it would end the next area
            // after a single line.
            s_.layoutState &= ~LS::NewColumn;
            if (ends) break;
            continue;
        }

        std::unique_ptr<compose::DisplayLine> line = NewLine(position);
        // From here on a recorded flag can only come from a line that ends up waiting, which is
        // what the running head choice relies on.
        s_.paragraphFlags &= ~kHeadingRecorded;
        const size_t headingsBefore = view_.headings.entries.size();
        const int titlesBefore = view_.titleLines.count;
        // The state and the two table sizes are taken together before composing, so that a line
        // composed twice can be undone in all three.
        const ComposerState before = s_;
        // The first extent is the room still left, the second the whole area: with 560 of 600
        // used, the composer gets 40 and 600.
        uint16_t result = Compose(*line, extent - position, extent, length, page.format->PageUnit);

        if (result & LR::DoesNotFit) {
            // The line opens the next area, where no picture stands above it.
            if (!(nextSize == size) || (before.rangeState & RS::PictureBits)) {
                // The same line again, from the same state, for the next area's size: what the first
                // composition recorded would otherwise be recorded twice.
                s_ = before;
                s_.rangeState &= ~RS::PictureBits;
                view_.headings.entries.resize(headingsBefore);
                while (view_.titleLines.count > titlesBefore)
                    view_.titleLines.lines[--view_.titleLines.count].clear();
                // The first attempt may have filled the run and the mark ranges, so the second
                // starts with fresh ones. The position is 0 because the whole of the next area is
                // open to it.
                line->firstRun = std::make_unique<compose::TextRun>();
                line->markRanges.reset();
                line->position = 0;
                result = Compose(*line, nextExtent, nextExtent, nextLength, page.format->PageUnit);
            }
            s_.paragraphFlags |= PF::LineWaiting;
            if (result & LR::RowCut) {
                line->lineFlags |= 0x1;
                s_.paragraphFlags |= PF::ParagraphCut;
            } else {
                s_.carry = 0;
                // The waiting line is the paragraph's next line wherever it lands: it must say whether
                // the paragraph goes on after it, as a line that fits does.
                if (result & kParagraphEnded) {
                    s_.paragraphFlags &= ~(PF::ParagraphCut | PF::ContinuesParagraph);
                } else {
                    line->lineFlags |= 0x1;
                    s_.paragraphFlags |= PF::ContinuesParagraph;
                }
            }
            // The heading belongs to a line that will stand in the next area, so its level is
            // noted for the running head of the page being left. A level 3 heading sets
            // Heading1Recorded shifted by two.
            if (view_.headings.entries.size() > headingsBefore) {
                int16_t level = view_.headings.entries.back().level;
                if (level >= 1 && level <= 3)
                    s_.paragraphFlags |= static_cast<int16_t>(PF::Heading1Recorded << (level - 1));
            }
            pendingAdvance_ = lastAdvance_;
            pending_ = std::move(line);
            break;
        }

        if (s_.rangeState & RS::BoxExtentsUpdated)
            s_.rangeState &= ~(RS::BoxExtentsUpdated | RS::BlockBoxFirstLine);
        // The area owns the line after the move and the local pointer is empty, so the flags below
        // are set through this reference.
        compose::DisplayLine& placed = *line;
        InsertAreaLine(area, std::move(line));
        if (result & LR::RowCut) {
            placed.lineFlags |= 0x1;
            s_.paragraphFlags |= PF::ParagraphCut;
            cutAdvance = lastAdvance_;
            // Leaving here skips the reset of carry and the step in position: the rest of the cut
            // line continues in the next area with carry as the composer left it.
            break;
        }
        s_.carry = 0;
        position += lastAdvance_;
        if (result & kParagraphEnded) {
            s_.paragraphFlags &= ~PF::ContinuesParagraph;
        } else {
            placed.lineFlags |= 0x1;
            s_.paragraphFlags |= PF::ContinuesParagraph;
        }
        s_.paragraphFlags &= ~PF::ParagraphCut;
        bool ends = (s_.layoutState & kAreaBreaks) || !next_.block;
        s_.layoutState &= ~LS::NewColumn;
        if (ends) break;
    }

    WidenExtents(area.extentMin, area.extentMax, s_.extentMin, s_.extentMax);
    // An open block box runs on into the next area and keeps gathering its extents; otherwise the
    // next area starts with unset ones.
    if (!(s_.rangeState & RS::BlockBox)) {
        s_.extentMin = kExtentUnsetMin;
        s_.extentMax = kExtentUnsetMax;
    }
    // Lines reaching 560 and a cut part advancing 40 give a used extent of 600, although position
    // itself stopped at 560.
    area.usedExtent = position + cutAdvance;
}

// Fills the areas of one page in order and decides which breaks end the page. The layout switches
// come from the page's own format, so they can change from page to page within a run.
void Run::FillPageAreas(PageFrame& page, AreaSize size, AreaSize nextPageSize) {
    const PageFormat& f = *page.format;
    ws_.Aozora = f.Aozora;
    ws_.RubiAdjust = f.RubiAdjust;
    ws_.DotmarkAdjust = f.DotmarkAdjust;
    ws_.LinemarkAdjust = f.LinemarkAdjust;

    TextArea* area = continue_ && page.currentArea ? page.currentArea : page.firstArea.get();
    TextArea* previous = nullptr;
    while (area) {
        // A line that does not fit lands in the next area, which has this page's size, or, after
        // the last area, the size of the next page.
        FillAreaWithLines(page, *area, size, area->next ? size : nextPageSize);
        // A box open at the start of this area also stood in the one before, so the earlier area
        // is widened to hold the extents found here. A search layout does this for all
        // neighbouring areas.
        if (previous && (p_.search || (area->startRangeState & (RS::BlockBox | RS::InlineBox))))
            WidenExtents(previous->extentMin, previous->extentMax, area->extentMin, area->extentMax);
        previous = area;

        // While a line waits, a break bit may be that line's own request. It stays set until the
        // line has been placed in the next area.
        if (!(s_.paragraphFlags & PF::LineWaiting)) {
            if (s_.layoutState & LS::NewPage) {
                s_.layoutState &= ~LS::NewPage;
                break;
            }
            if (s_.layoutState & LS::NewLeaf) {
                if (f.PageSizeSel == kPaperScreen) s_.layoutState &= ~LS::NewLeaf; // a plain page break there
                break;
            }
            if (s_.layoutState & LS::NewSpread) {
                // Only a spread format passes this break on to Paginate; elsewhere clearing the
                // bit turns it into a plain page break.
                if (f.PageSizeSel != kPaperSpread) s_.layoutState &= ~LS::NewSpread;
                break;
            }
        }
        if (!area->next) break;
        if (!(s_.paragraphFlags & PF::LineWaiting) && !next_.block) break;
        area = area->next.get();
        page.currentArea = area;
    }
}

// Adds a page after the current one and makes it current. Search layouts have no page index, so
// they get areas but no place and no limit. Otherwise a full index returns false, and full_ keeps
// the warning from being shown twice.
bool Run::AppendPage(PageFormat* format) {
    if (p_.search) {
        PageFrame* page = AppendPageFrame(view_);
        page->format = format;
        ++pageCounter_;
        if (format && view_.scale) LayoutPageAreas(*page, *view_.scale, kSwapNone);
        return true;
    }
    if (full_ || PageIndexFull(view_)) {
        if (!full_ && p_.hooks.showWarning) p_.hooks.showWarning(kTooManyPagesMessage);
        full_ = true;
        return false;
    }
    PageFrame* page = AppendPageFrame(view_);
    page->format = format;
    ++pageCounter_;
    PlaceCurrent();
    return true;
}

void Run::Progress() {
    if (!progressShown_ || !next_.block) return;
    int64_t passed = static_cast<int64_t>(next_.block->number) - firstBlockNumber_;
    int64_t percent = progressTotal_ > 0 ? (passed * 1024 + next_.line) * 100 / progressTotal_ : 100;
    percent = std::clamp<int64_t>(percent, 0, 100);
    if (percent == lastPercent_) return;
    lastPercent_ = static_cast<int>(percent);
    if (p_.hooks.setProgress) p_.hooks.setProgress(lastPercent_);
}

// Prepares the view and the settings, fills and appends pages until the text ends or no page can
// be added, then finishes headings and links. parityMode says which places in the chain a leaf or
// spread break has to reach.
void Run::Paginate(SourcePosition start, int32_t blockCount, int32_t lineCount) {
    view_.coverPages = 0;
    int parityMode = 0;
    // Read before the first page is filled, because FillPageAreas overwrites this setting with the
    // page format's value.
    bool coverCheck = ws_.Aozora == 1;
    next_ = start;
    firstBlockNumber_ = start.block ? start.block->number : 0;

    if (p_.search) ws_.Ligature = 0;
    if (!continue_) {
        if (p_.search) {
            // A search layout is emptied on every fresh run, the ordinary one only if it was laid
            // out before; otherwise its existing chain is filled as it stands.
            ResetSearchLayout(view_);
        } else if (view_.laidOut) {
            ResetPagination(view_, ws_.VScrollBar);
        }
        view_.laidOut = 1;
        view_.currentPage = view_.firstPage;
        PageFormat* cf = CurrentFormat();
        bool verticalFormat = view_.currentPage && view_.currentPage->format
                                  ? view_.currentPage->format->writingDirection == 1
                                  : cf && cf->writingDirection == 1;
        // The three switches depend on each other: Ligature needs ColorFont, and ColorFont needs
        // DWriteFlag, so turning off DWriteFlag turns off all three. Vertical text before Windows
        // 8.1 goes without any of them, and before Windows 10 ligatures are off in either
        // direction.
        if (p_.olderThanWindows81 && verticalFormat) {
            ws_.DWriteFlag = ws_.ColorFont = ws_.Ligature = 0;
        } else {
            if (!ws_.DWriteFlag) ws_.ColorFont = ws_.Ligature = 0;
            if (!ws_.ColorFont) ws_.Ligature = 0;
        }
        if (p_.olderThanWindows10) ws_.Ligature = 0;
        s_ = ComposerState{};
        ResetCharCellFonts(view_);
        SelectMainFont();
    } else {
        view_.laidOut = 1;
    }
    if (!view_.currentPage || !view_.currentPage->format) return;

    if (!p_.search && (blockCount > 1 || lineCount > 200)) {
        progressShown_ = true;
        progressTotal_ = static_cast<int64_t>(blockCount) * 1024 - 1024 + lineCount;
        if (p_.hooks.showProgress) p_.hooks.showProgress(kPaginationCaption);
    }

    bool exhausted = false;
    while (!exhausted) {
        PageFrame* page = view_.currentPage;
        AreaSize size = SizeOf(*page);
        // Without a formatted page after this one, the next is taken to have this page's size.
        FillPageAreas(*page, size, page->next && page->next->format ? SizeOf(*page->next) : size);

        // Runs once, after the first page is filled, because only then does the layout state tell
        // what that page held.
        if (coverCheck && pageCounter_ == 1 && p_.windowNumber != 888) {
            coverCheck = false;
            int16_t sel = CurrentFormat() ? CurrentFormat()->PageSizeSel : page->format->PageSizeSel;
            if (!ws_.AozoraCover) {
                parityMode = IsPaperSize(sel) ? 1 : 0;
            } else if ((s_.layoutState & 0x3) == 0x3) {
                if (!IsPaperSize(sel)) {
                    view_.coverPages = (s_.paragraphFlags & PF::NoExplanationBlock) ? 0 : 1;
                    parityMode = 0;
                } else {
                    // The first page and the blank one after it are both left out of the count, so
                    // the third page in the chain is shown as number 3 - 2 = 1.
                    view_.coverPages = 2;
                    parityMode = 1;
                    AppendPage(CurrentFormat());
                    page = view_.currentPage; // the blank page stands in for the cover from here
                }
            }
        }

        // The waiting line will stand on the next page. The page being left is therefore given a
        // running head without that line's heading, while the new page may already use it.
        if (s_.paragraphFlags & PF::LineWaiting) {
            page->runningHead =
                ChooseRunningHead(view_, ws_.HeadingPriority, s_.paragraphFlags & kHeadingRecorded);
            if (!AppendPage(CurrentFormat())) break;
            view_.currentPage->runningHead = ChooseRunningHead(view_, ws_.HeadingPriority, 0);
        } else {
            page->runningHead = ChooseRunningHead(view_, ws_.HeadingPriority, 0);
            if (!next_.block) {
                exhausted = true;
            } else if (!AppendPage(CurrentFormat())) {
                break;
            }
        }

        if (!exhausted && !p_.search && p_.hooks.pageFilled) p_.hooks.pageFilled();
        // A close request ends the run early: the font is put back and the progress display
        // hidden, but headings get no pages, links are not marked and the finished hook is not
        // called.
        if (p_.hooks.closeRequested && p_.hooks.closeRequested()) {
            RestoreFont();
            if (progressShown_ && p_.hooks.hideProgress) p_.hooks.hideProgress();
            return;
        }
        Progress();
        if (exhausted) break;
        // Leaf and spread breaks are left for a later pass, once the waiting line is on its page.
        if (s_.paragraphFlags & PF::LineWaiting) continue;

        // pageCounter_ already includes the page appended above. With parityMode 0 the text must
        // go on at an even place: if the new page is 3, it stays blank and page 4 is added; if it
        // is 4, nothing is added. parityMode 1 asks for an odd place.
        if (s_.layoutState & LS::NewLeaf) {
            bool odd = pageCounter_ % 2 == 1;
            if ((odd && parityMode == 0) || (!odd && parityMode == 1)) {
                if (!AppendPage(CurrentFormat())) break;
            }
            s_.layoutState &= ~LS::NewLeaf;
        } else if (s_.layoutState & LS::NewSpread) {
            // The reverse of a leaf break: parityMode 0 goes on at an odd place, parityMode 1 at
            // an even one.
            bool odd = pageCounter_ % 2 == 1;
            if ((!odd && parityMode == 0) || (odd && parityMode == 1)) {
                if (!AppendPage(CurrentFormat())) break;
            }
            s_.layoutState &= ~LS::NewSpread;
        }
    }

    // A line still waiting when no page could be added has nowhere to go.
    pending_.reset();
    if (progressShown_ && p_.hooks.hideProgress) p_.hooks.hideProgress();
    if (!continue_ && !p_.search) {
        // The navigation entries have to be in the table before pages are assigned to its
        // headings. A run stopped by a full page index gets here too.
        AddNavigationHeadings();
        AssignHeadingPages(view_);
    }
    RestoreFont();
    if (!p_.search && !ws_.DisableHyperlink) {
        const char16_t* pattern = view_.settings ? view_.settings->linkPattern : settings::kDefaultLinkPattern;
        MarkPatternLinks(view_, pattern, p_.hooks.closeRequested);
    }
    if (p_.hooks.finished) p_.hooks.finished();
}

// A null previousFont_ means that nothing was selected, and RestoreFont then leaves the device
// context's font alone. A continuing run does not call this.
void Run::SelectMainFont() {
    const fonts::FontSet* set = view_.fontSets ? view_.fontSets->current : nullptr;
    if (!p_.dc || !set || !set->gdiFonts[fonts::Base]) return;
    previousFont_ = platform::gfx::SelectObject(
        p_.dc, reinterpret_cast<platform::gfx::HGDIOBJ>(set->gdiFonts[fonts::Base]));
}

// The measuring context first puts back what it displaced, then the run's own selection is undone.
void Run::RestoreFont() {
    if (view_.measure) view_.measure->Restore();
    if (p_.dc && previousFont_) platform::gfx::SelectObject(p_.dc, previousFont_);
    previousFont_ = nullptr;
}

// Builds the headings from the book's navigation list when the text itself yielded none, all at
// level 2. The lists and the anchor map are shared globals, so they are emptied even when unused,
// or the next document would find these entries.
void Run::AddNavigationHeadings() {
    auto& nav = compose::EpubNavEntries;
    if (compose::NavigationMode && !nav.navTargets.empty() && view_.headings.entries.empty()) {
        for (size_t i = 0; i < nav.navTargets.size(); ++i) {
            // A target with a fragment names its document by its path in the book ("text/ch1.xhtml$p3")
            // while the labels of ids carry the file name alone ("ch1.xhtml$p3").
            const std::u16string& target = nav.navTargets[i];
            const size_t mark = target.find(u'$');
            // Searching backwards from the mark ignores any slash inside the fragment. In
            // "text/ch1.xhtml$p3" the slash is at 4 and the mark at 14, so the name looked up is
            // "ch1.xhtml$p3". A target without a mark is tried only as a whole.
            const size_t slash =
                mark == std::u16string::npos ? std::u16string::npos : target.rfind(u'/', mark);
            if (!compose::AnchorPositionMap.contains(target) && slash != std::u16string::npos) {
                auto byName = compose::AnchorPositionMap.find(target.substr(slash + 1));
                if (byName != compose::AnchorPositionMap.end()) {
                    // There may be fewer titles than targets; the surplus targets get an empty
                    // label.
                    std::u16string label = i < nav.navTitles.size() ? nav.navTitles[i] : std::u16string();
                    if (!view_.headings.Add(2, byName->second, std::move(label))) break;
                    continue;
                }
            }
            // An anchor the composer never met counts as the document's start.
            auto [it, added] = compose::AnchorPositionMap.try_emplace(target, 0);
            std::u16string label = i < nav.navTitles.size() ? nav.navTitles[i] : std::u16string();
            if (!view_.headings.Add(2, it->second, std::move(label))) break; // the table is full
        }
    }
    nav.navTargets.clear();
    nav.navTitles.clear();
    compose::AnchorPositionMap.clear();
}

} // namespace

// With continueLayout set, the state must be the one an earlier run left for this view, since it
// is used as it is; otherwise it is cleared first.
void PaginateDocument(PageView& view, const Paginator& paginator, SourcePosition start,
                      const settings::WindowSettings& settings, uint8_t continueLayout, ComposerState& state,
                      int32_t blockCount, int32_t lineCount) {
    Run run(view, paginator, settings, continueLayout, state);
    run.Paginate(start, blockCount, lineCount);
}

// Brings the view back to a single empty page. Freeing the chain leaves no current page, so the
// appended one becomes both first and last, and it is placed according to its writing direction.
void ResetPagination(PageView& view, uint8_t vScrollBarOption) {
    ClearHeadings(view);
    view.titleLines.Clear();
    FreePageChain(view);
    PageFrame* page = AppendPageFrame(view);
    page->format = view.pageFormats ? GetCurrentEntry(*view.pageFormats) : nullptr;
    if (page->format) {
        if (page->format->writingDirection == 1) {
            PlaceFirstPageVertical(view, vScrollBarOption);
        } else {
            PlaceFirstPageHorizontal(view);
        }
    }
    view.laidOut = 0;
    // The selection lines belonged to the pages just freed, so no pointer to them may stay behind.
    view.selectionLines = {};
    view.coverPages = 0;
    view.hoveredLinkCount = 0;
    view.animations.window = view.mainWindow;
    render::FreeAllAnimationSlots(view.animations);
}

// The counterpart of ResetPagination for search: the page only gets its areas laid out, without
// being placed, and animations are not touched.
void ResetSearchLayout(PageView& view) {
    ClearHeadings(view);
    view.titleLines.Clear();
    FreePageChain(view);
    PageFrame* page = AppendPageFrame(view);
    page->format = view.pageFormats ? GetCurrentEntry(*view.pageFormats) : nullptr;
    if (page->format && view.scale) LayoutPageAreas(*page, *view.scale, kSwapNone);
    view.laidOut = 0;
    view.selectionLines = {};
    view.coverPages = 0;
}

// Only the value 1 picks the first area and returns 0; any other value picks the last area and
// returns 1.
int ClearPageSelection(PageFrame& page, int first) {
    ForEachPageLine(page, [](compose::DisplayLine& l) {
        l.selectionRanges.reset();
        return true;
    });
    page.currentArea = first == 1 ? page.firstArea.get() : page.lastArea;
    return first == 1 ? 0 : 1;
}

// Returns an index into the heading table, or -1 for no running head. pendingFlags names the level
// of a heading whose line is waiting for the next page, so that this heading can be passed over.
int32_t ChooseRunningHead(const PageView& view, uint8_t headingPriority, int16_t pendingFlags) {
    const auto& h = view.headings.entries;
    const int32_t n = static_cast<int32_t>(h.size());
    if (n == 0) return -1;
    if (headingPriority) {
        // The waiting line's heading is the newest entry: of five headings, index 3 is chosen
        // instead of 4.
        if (pendingFlags & kHeadingRecorded) return n >= 2 ? n - 2 : -1;
        return n - 1;
    }
    // The highest level present wins, even over newer headings below it. With levels 1, 2, 1 the
    // result is index 2, or index 0 if Heading1Recorded is pending. If the pending heading is the
    // only one of its level, the answer is -1 and lower levels are not tried.
    for (int16_t level = 1; level <= 3; ++level) {
        int32_t last = -1;
        for (int32_t i = n - 1; i >= 0; --i) {
            if (h[static_cast<size_t>(i)].level == level) {
                last = i;
                break;
            }
        }
        if (last < 0) continue;
        int16_t flag = static_cast<int16_t>(PF::Heading1Recorded << (level - 1));
        if (!(pendingFlags & flag)) return last;
        for (int32_t i = last - 1; i >= 0; --i) {
            if (h[static_cast<size_t>(i)].level == level) return i;
        }
        return -1;
    }
    return -1;
}

} // namespace pageview
