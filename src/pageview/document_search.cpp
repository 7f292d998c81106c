/*
 * Finds the text of a FindEngine in the laid-out document, marks each hit on its display lines and
 * moves the view to one of them. SearchDocument drops the earlier marks, then walks the search
 * units and gives each to SearchPlain or SearchRegex, which report hits to HitRecorder::Add. Add
 * also picks the current hit, kept in the PageView as range, line, area and page, and ScrollToHit
 * turns that into a scroll delta for the caller. GoToNextHit and GoToPrevHit only follow marks
 * already set, so they depend on an earlier search and on its ranges still being there.
 */
#include "pageview/document_search.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "compose/display_line.h"
#include "compose/selection_range.h"
#include "pageview/find_engine.h"
#include "pageview/page_draw.h"
#include "pageview/page_format.h"
#include "pageview/page_frame.h"
#include "pageview/page_view.h"
#include "pageview/search_pattern.h"
#include "pageview/search_walk.h"
#include "platform/ui/message_box.h"
#include "settings/app_settings.h"
#include "settings/scale_context.h"

namespace pageview {

namespace {

using compose::DisplayLine;
using compose::SelectionRange;

// The four fields describe one hit and are set together, because ScrollToHit and the steps read
// them as a set.
void SetCurrentHit(PageView& view, SelectionRange* range, const SearchSegment& at) {
    view.currentHit = range;
    view.hitLine = at.line;
    view.hitArea = at.area;
    view.hitPage = at.page;
}

// Plain matching at every position of the unit's own text; returns where the last hit ended.
int32_t SearchPlain(PageView& view, const SearchUnit& unit, std::u16string_view needle, bool caseSensitive,
                    bool wordUnit, int32_t from, HitRecorder& recorder) {
    // The needle must not be empty, or i would stop advancing, and must already be folded when
    // caseSensitive is false, since only the text is folded here.
    const int32_t n = static_cast<int32_t>(needle.size());
    const int32_t size = unit.Size();
    const char16_t* text = unit.buffer.text.data();
    int32_t lastEnd = 0;
    // A hit has to begin before ownEnd but may run past it up to size, so a word split between two
    // areas is found once, in the unit where it begins.
    for (int32_t i = from; i < unit.ownEnd;) {
        int32_t k = 0;
        if (caseSensitive) {
            while (k < n && i + k < size && text[i + k] == needle[static_cast<size_t>(k)])
                ++k;
        } else {
            while (k < n && i + k < size && FoldSearchUnit(text[i + k]) == needle[static_cast<size_t>(k)])
                ++k;
        }
        bool match = k == n;
        if (match && wordUnit) {
            // The start and end of the unit's text count as word boundaries. Searching "cat"
            // accepts "(cat)" but rejects "cats", and the scan then moves on by one character.
            if (i > 0 && !IsWordSeparator(text[i - 1])) match = false;
            if (i + n < size && !IsWordSeparator(text[i + n])) match = false;
        }
        if (!match) {
            ++i;
            continue;
        }
        recorder.Add(view, unit, i, n);
        // Hits do not overlap: "aa" in "aaaa" is found at 0 and 2, not at 1.
        i += n;
        lastEnd = i;
    }
    return lastEnd;
}

// State of one regular expression across all units of a search. The pattern is passed on the first
// call only; later calls pass null and reuse what the library keeps in slot, so one RegexRun must
// serve the whole walk, and SearchDocument frees the slot after it.
struct RegexRun {
    const platform::RegexLibrary& library;
    std::u16string pattern;
    const char16_t* options;
    platform::BRegexp* slot = nullptr;
    bool firstCall = true;
    bool failed = false;
};

int32_t SearchRegex(PageView& view, const SearchUnit& unit, RegexRun& run, int32_t from,
                    HitRecorder& recorder) {
    const char16_t* text = unit.buffer.text.data();
    const int32_t size = unit.Size();
    int32_t lastEnd = 0;
    for (int32_t i = from; i < unit.ownEnd;) {
        // The target is the line from i on. The text starts at the unit's start, so that look-behind sees
        // the line break before the line's start: "$" never matches right after one, and an expression
        // for an empty line never matches.
        const int32_t le = unit.LineEnd(i);
        std::u16string message;
        const int r = run.library.boMatch(run.firstCall ? run.pattern.c_str() : nullptr, run.options, text,
                                          text + i, text + le, 0, &run.slot, &message);
        run.firstCall = false;
        // A pattern that does not compile fails at the first call; a later failure is the search's budget
        // spent, which ends the search: either is said once.
        if (r < 0) {
            platform::MessageBox(platform::kNoWindow, message, kRegexErrorTitle, platform::kMbIconWarning);
            // Makes the walk callback in SearchDocument return false, so the message is not
            // repeated for the next unit.
            run.failed = true;
            break;
        }
        if (r <= 0 || !run.slot || !run.slot->startp) {
            // No match on the rest of this line, so the search goes on at its end; i + 1
            // guarantees progress when le equals i.
            i = std::max(le, i + 1);
            continue;
        }
        const int32_t ms = static_cast<int32_t>(run.slot->startp - text);
        const int32_t me = static_cast<int32_t>(run.slot->endp - text);
        // A match that begins in the continuation is found in its own area's unit.
        if (ms >= unit.ownEnd || ms >= size) break;
        // The length is also cut at the end of the text. A match from 5 to 8 gives 3, an empty one
        // at 5 gives 1, and the search resumes at 8 or 6.
        const int32_t length = std::min(std::max(1, me - ms), size - ms); // an empty match is one character
        recorder.Add(view, unit, ms, length);
        i = std::max(ms + length, i + 1);
        lastEnd = ms + length;
    }
    return lastEnd;
}

bool CloseRequested(const PageView& view, const SearchCall& call) {
    // A hook, when present, decides alone; the flag in the settings is read only without one.
    if (call.hooks.closeRequested) return call.hooks.closeRequested();
    return view.settings && view.settings->closeRequested;
}

// Lines of an area in order, for walking it backwards.
std::vector<DisplayLine*> AreaLines(TextArea& area) {
    std::vector<DisplayLine*> lines;
    for (DisplayLine* l = area.firstLine.get(); l; l = LineAfter(*l))
        lines.push_back(l);
    return lines;
}

// Makes the range the current hit and brings it into view; the steps' result.
bool ChooseHit(PageView& view, SearchCall& call, PageFrame* page, TextArea* area, DisplayLine* line,
               SelectionRange* range) {
    view.currentHit = range;
    view.hitLine = line;
    view.hitArea = area;
    view.hitPage = page;
    // The hit fields above must be set before ScrollToHit, which takes page, area, line and range
    // from the view.
    page->currentArea = area;
    call.formatChanged = ScrollToHit(view, call) ? 1 : 0;
    return true;
}

} // namespace

char16_t FoldSearchUnit(char16_t c) {
    // Capitals lie 0x20 below their small letters: 0x61 becomes 0x41 and 0xFF41 becomes 0xFF21.
    // The gap at 0xF7 keeps the division sign from turning into the multiplication sign 0xD7.
    if ((c >= 0x61 && c <= 0x7A) || (c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFE) ||
        (c >= 0xFF41 && c <= 0xFF5A))
        return static_cast<char16_t>(c - 0x20);
    // Subtracting 0x20 would give 0xDF, the sharp s, so this letter is mapped on its own.
    if (c == 0xFF) return 0x178;
    return c;
}

// Hyphen, underscore and "@" are not in the list, so "cat" is no whole word in "cat-like". Neither
// are Japanese punctuation marks or the full-width space.
bool IsWordSeparator(char16_t c) {
    static constexpr std::u16string_view kSeparators =
        u"\t\n\r !\"#$%&'()*+,./:;<=>?[\\]^{|}~\u00AB\u00BB\u00D7\u00F7";
    return c == 0 || kSeparators.find(c) != std::u16string_view::npos;
}

// Counts areas from 0 through the whole document. With two areas on page 1 and three on page 2, a
// search from page 2 starts at 2 forwards and at 4 backwards.
int64_t StartOrdinal(const PageView& view, bool forward) {
    int64_t ordinal = 0;
    for (const PageFrame* p = view.firstPage; p; p = p->next) {
        if (p == view.currentPage) {
            const TextArea* target = forward ? p->firstArea.get() : p->lastArea;
            for (const TextArea* a = p->firstArea.get(); a && a != target; a = a->next.get())
                ++ordinal;
            return ordinal;
        }
        for (const TextArea* a = p->firstArea.get(); a; a = a->next.get())
            ++ordinal;
    }
    // No current page was met. Forwards the search starts at 0; backwards the total count lies
    // past the last area, so every hit qualifies and the last one wins.
    return forward ? 0 : ordinal;
}

SelectionRange* HitRecorder::Add(PageView& view, const SearchUnit& unit, int32_t start, int32_t count) {
    SelectionRange* first = nullptr;
    const SearchSegment* firstSegment = nullptr;
    const SearchSegment* lastSegment = nullptr;
    unit.ForEachPiece(start, count, [&](const SearchSegment& s, int32_t at, int32_t length) {
        // A hit over several lines becomes one range per piece. The first range is handed to the
        // later pieces as their head, which is how the steps tell the start of a hit from its
        // continuation.
        SelectionRange* r = compose::AddSelectionRange(*s.line, at, length, first, 0);
        if (r && added) added->emplace_back(s.line, r);
        if (!firstSegment) {
            first = r;
            firstSegment = &s;
        }
        lastSegment = &s;
    });
    if (!first || !firstSegment) return first;
    anyHit = true;
    if (forward) {
        // The first hit that reaches the start area or a later one wins, judged by its last piece,
        // so a hit running into the start area counts. With start ordinal 4 and hits in areas 1, 3
        // and 6, forwards takes 6 and backwards ends on 3. This relies on hitPage being empty when
        // the search begins.
        if (!view.hitPage && lastSegment->ordinal >= startOrdinal) SetCurrentHit(view, first, *firstSegment);
    } else if (firstSegment->ordinal <= startOrdinal) {
        // Every hit up to the start area becomes current in turn: the last one before it wins.
        SetCurrentHit(view, first, *firstSegment);
    }
    if (!view.firstSelectedPage) view.firstSelectedPage = lastSegment->page;
    view.lastSelectedPage = lastSegment->page;
    return first;
}

bool SearchDocument(PageView& view, const FindEngine& engine, SearchCall& call, bool forward) {
    call.delta = {0, 0};
    call.formatChanged = 0;
    ForgetSearchHit(view);
    int32_t pages = 0;
    // One pass both clears the old marks and counts the pages for the progress.
    for (PageFrame* p = view.firstPage; p; p = p->next, ++pages)
        ClearPageSelection(*p, forward ? 1 : 0);

    const FindDialogBlock& b = engine.block;
    const std::u16string_view needle(b.SearchText.data());
    // Without a loaded boMatch the expression is searched as plain text.
    const bool regex = b.RegularExpression != 0 && engine.library.boMatch;
    RegexRun run{engine.library, RewritePatternForCrlf(needle, regex), b.Uppercase ? u"m" : u"mi"};
    std::u16string folded(needle);
    // The needle is folded once here, as SearchPlain expects; the regular expression gets the "i"
    // option instead.
    if (!b.Uppercase)
        for (char16_t& c : folded)
            c = FoldSearchUnit(c);

    SearchProgress progress(call.hooks, pages);
    HitRecorder recorder{StartOrdinal(view, forward), forward};
    SearchWalkOptions options;
    options.text = SearchTextOptions(view);
    int32_t skip = 0; // characters of the next unit that a hit of the one before already covers
    bool closed = false;
    if (!needle.empty()) {
        WalkSearchUnits(
            view, options,
            [&](SearchUnit& unit) {
                const int32_t ownLength = unit.ownEnd - unit.prefixLength;
                // Own text starts after the prefix, and skip is capped at its length. If a hit
                // ends 3 characters past ownEnd, the next unit with prefix 2 is searched from 5.
                const int32_t from = unit.prefixLength + std::min(skip, ownLength);
                const int32_t end = regex ? SearchRegex(view, unit, run, from, recorder)
                                          : SearchPlain(view, unit, folded, b.Uppercase != 0, b.WordUnit != 0,
                                                        from, recorder);
                // When the next unit is shorter than the overlap, the rest carries over: skip 3
                // over a unit of 2 own characters leaves 1 for the one after.
                skip = end > unit.ownEnd ? end - unit.ownEnd : std::max(0, skip - ownLength);
                return !run.failed;
            },
            [&](int32_t pageIndex) {
                if (CloseRequested(view, call)) {
                    closed = true;
                    return false;
                }
                progress.Page(pageIndex);
                return true;
            });
    }
    // The slot stays null for a plain search or when no unit was matched, so there is nothing to
    // free then.
    if (run.slot && engine.library.bRegfree) engine.library.bRegfree(run.slot);
    progress.Finish();
    // After a failed expression the hits found before it still count, and the view goes to the
    // current one; after a close request it does not move.
    if (closed || !view.hitPage) return false;
    call.formatChanged = ScrollToHit(view, call) ? 1 : 0;
    return true;
}

// Writes call.delta only for an axis that has to move, so the caller must zero it first, as the
// search and both steps do.
bool ScrollToHit(PageView& view, SearchCall& call) {
    PageFrame* page = view.hitPage;
    if (!page) return false;
    PageFrame* before = view.currentPage;
    const PageFormat* format = page->format;
    // The size test below divides by the conversion DPI, so it is switched to the hit page's
    // format first.
    if (format && view.scale) {
        double dpi[2];
        GetPageFormatDpi(*format, dpi);
        if (dpi[0] > 0 && dpi[1] > 0) settings::SetConversionDpi(*view.scale, dpi[0], dpi[1]);
    }
    const platform::Rect& client = view.viewRect;
    // Stays false when the format, the scale or a valid DPI is missing; the hit's own rectangle is
    // then tried.
    bool fits = false;
    if (format && view.scale && view.scale->conversionDpiX > 0 && view.scale->conversionDpiY > 0) {
        const bool vBarOption = view.settings && view.settings->windowSettings.VScrollBar != 0;
        const int32_t freeWidth = client.right - client.left - call.verticalRulerRight -
                                  (!vBarOption && !view.vScrollBarShown ? view.vScrollBarWidth : 0) - 10;
        const int32_t freeHeight = client.bottom - client.top - call.horizontalRulerBottom - 10 +
                                   (view.hScrollBarShown ? view.hScrollBarHeight : 0);
        // Converts pixels to the unit of the page size: inches, or centimetres when PageUnit is 0.
        // At scale 1 and 96 DPI, 960 pixels are 10 inches or 25.4 cm.
        auto toUnit = [&](int32_t pixels, double scale, double dpi) {
            double v = pixels / (scale != 0 ? scale : 1.0) / dpi;
            if (format->PageUnit == 0) v *= 2.54;
            return std::round(v * 1000.0) / 1000.0;
        };
        fits = GetEffectivePageHeight(*format) <=
                   toUnit(freeHeight, view.scale->scaleY, view.scale->conversionDpiY) &&
               GetEffectivePageWidth(*format) <=
                   toUnit(freeWidth, view.scale->scaleX, view.scale->conversionDpiX);
    }
    platform::Rect hit{};
    int16_t hintX = 0, hintY = 0;
    if (!fits && call.selection.settings && view.hitArea && view.currentHit)
        ComputeAreaHighlightRects(view, *view.hitArea, *page, call.scroll, view.currentHit, view.hitLine, hit,
                                  hintX, hintY, call.selection);
    if (fits) {
        // The caller subtracts the delta, so the page's top lands at client.top plus the offset.
        // With scroll 500, client top 0, offset 20 and page top 1500 the delta is -980 and the new
        // scroll position 1480.
        call.delta.y = call.scroll.y + client.top + view.pageAreaOffsetY - page->top;
    } else if (hit.right > hit.left || hit.bottom > hit.top) {
        // The page is larger than the view: the hit itself is brought in, placed as its hints say.
        const platform::Rect text = PageAreaViewRect(view);
        // Hint 0 puts the hit's start at the low edge, 1 puts it in the middle, and other values
        // put its end at the high edge. For a view of 0 to 800 and a hit at 1000 to 1020 the
        // deltas are -1000, -600 and -220.
        auto place = [](int16_t hint, int32_t low, int32_t high, int32_t first, int32_t last) {
            if (hint == 0) return low - first;
            if (hint == 1) return (high - low) / 2 - first + low;
            return high - last;
        };
        // Each axis moves only if the hit sticks out on it, so a hit already in view causes no
        // scrolling.
        if (hit.top < text.top || hit.bottom > text.bottom)
            call.delta.y = place(hintY, text.top, text.bottom, hit.top, hit.bottom);
        if (hit.left < text.left || hit.right > text.right)
            call.delta.x = place(hintX, text.left, text.right, hit.left, hit.right);
    } else if (page != before) {
        // No rectangle for the hit: its page is shown from its top.
        call.delta.y = call.scroll.y + client.top + view.pageAreaOffsetY - page->top;
    }
    // Compares pointers, so two separate PageFormat objects count as different even with equal
    // contents. Without a page shown before, the result is false.
    const bool otherFormat = before && before->format != page->format;
    view.currentPage = page;
    if (view.hitArea) page->currentArea = view.hitArea;
    return otherFormat;
}

// Scans forward from the current hit, or from the top of the current page if the hit lies on
// another page. There is no wrap to the start: past the last hit the result is false and the delta
// stays zero.
bool GoToNextHit(PageView& view, SearchCall& call, bool recordMode) {
    call.delta = {0, 0};
    call.formatChanged = 0;
    PageFrame* page = view.currentPage;
    if (!page) return false;
    TextArea* area = nullptr;
    DisplayLine* line = nullptr;
    if (view.hitPage != page || !view.currentHit) {
        ForgetSearchHit(view);
        area = page->firstArea.get();
        line = area ? area->firstLine.get() : nullptr;
    } else {
        area = view.hitArea;
        line = view.hitLine;
    }
    // Armed means that the next range starting a hit is the answer. It is read after the branch
    // above, which may just have dropped the current hit.
    bool armed = view.currentHit == nullptr;
    const SelectionRange* current = view.currentHit;
    while (area) {
        for (; line; line = LineAfter(*line)) {
            for (SelectionRange* r = line->selectionRanges.get(); r; r = r->next.get()) {
                // A range with a head continues a hit from an earlier line; skipping it makes a
                // hit over two lines take one step, not two.
                if (armed && !r->head) return ChooseHit(view, call, page, area, line, r);
                if (r == current) {
                    if (!recordMode && r->next) return ChooseHit(view, call, page, area, line, r->next.get());
                    armed = true;
                    if (recordMode) break; // the record's other fields lie on the same line
                }
            }
        }
        area = NextArea(page, area);
        line = area ? area->firstLine.get() : nullptr;
    }
    return false;
}

// Mirror of GoToNextHit. Lines and ranges are followed forwards only, so each area's lines are
// collected first and walked by index from the end.
bool GoToPrevHit(PageView& view, SearchCall& call, bool recordMode) {
    call.delta = {0, 0};
    call.formatChanged = 0;
    PageFrame* page = view.currentPage;
    if (!page) return false;
    TextArea* area = nullptr;
    DisplayLine* startLine = nullptr;
    if (view.hitPage != page || !view.currentHit) {
        ForgetSearchHit(view);
        area = page->lastArea;
        startLine = area ? area->lastLine : nullptr;
    } else {
        area = view.hitArea;
        startLine = view.hitLine;
    }
    const SelectionRange* current = view.currentHit;
    bool onStartLine = true;
    for (; area; area = PreviousArea(page, area)) {
        std::vector<DisplayLine*> lines = AreaLines(*area);
        int32_t i = static_cast<int32_t>(lines.size()) - 1;
        if (onStartLine && startLine) {
            while (i >= 0 && lines[static_cast<size_t>(i)] != startLine)
                --i;
            // The start line is not in this area, so the walk begins at the area's last line.
            if (i < 0) i = static_cast<int32_t>(lines.size()) - 1;
        }
        for (; i >= 0; --i) {
            DisplayLine* line = lines[static_cast<size_t>(i)];
            SelectionRange* choice = nullptr;
            // True only for the line holding the current hit, where just the ranges before it may
            // be chosen. Without a current hit the start line is treated like any other.
            const bool ownLine = onStartLine && current && line == startLine;
            onStartLine = false;
            if (ownLine) {
                if (recordMode) continue;
                for (SelectionRange* r = line->selectionRanges.get(); r && r != current; r = r->next.get())
                    if (!r->head) choice = r;
            } else {
                // With hits A, B and C on a line, a plain step back lands on C, the nearest. In
                // record mode it lands on A, the same field a forward record step reaches.
                for (SelectionRange* r = line->selectionRanges.get(); r; r = r->next.get()) {
                    if (r->head) continue;
                    choice = r;
                    if (recordMode) break;
                }
            }
            if (choice) return ChooseHit(view, call, page, area, line, choice);
        }
        // An area without lines does not enter the loop above, so the flag is cleared here as
        // well.
        onStartLine = false;
    }
    return false;
}

} // namespace pageview
