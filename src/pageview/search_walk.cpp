/*
 * Walks the laid-out document area by area and gives each search one unit of text per area, with
 * the context before it and the rest of its last paragraph after it. For each area WalkSearchUnits
 * first finds the unit's first and last line with SpanOf, then either reuses the text already
 * built or lets ForEachUnitLine feed the lines to UnitBuilder. A single SearchUnit is refilled
 * throughout, and the list of open areas carries the unfinished paragraph from one area to the
 * next. NextArea and PreviousArea step across pages, and SearchProgress reports long searches.
 */
#include "pageview/search_walk.h"

#include <algorithm>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compose/display_line.h"
#include "pageview/page_frame.h"
#include "pageview/page_view.h"
#include "settings/app_settings.h"
#include "text/source_lines.h"

namespace pageview {

namespace {

bool GoesOn(const compose::DisplayLine& l) {
    return (l.lineFlags & compose::kLineNotParagraphEnd) != 0;
}
// True for a line inside a paragraph, with text of it both before and after. As an area's first
// line it tells the walk that the paragraph began in an earlier area.
bool IsMiddleLine(const compose::DisplayLine& l) {
    return GoesOn(l) && (l.lineFlags & compose::kLineContinuesParagraph);
}

// Fills the caller's SearchUnit and keeps references to it and to the options, so both must
// outlive the builder. Reset comes before the first Add of a new unit; Reuse needs the segments of
// the last build untouched.
class UnitBuilder {
public:
    UnitBuilder(SearchUnit& unit, const SearchWalkOptions& options, const text::SourceLineIndex* sourceLines)
        : unit_(unit), options_(options.text), unitSegments_(options.unitSegments),
          sourceText_(options.sourceText), sourceLines_(sourceLines) {}

    void Reset(PageFrame* page, TextArea* area, int64_t ordinal) {
        unit_.page = page;
        unit_.area = area;
        unit_.ordinal = ordinal;
        unit_.buffer.Clear();
        unit_.segmentOf.clear();
        unit_.segments.clear();
        unit_.prefixLength = unit_.ownEnd = 0;
    }

    void Add(compose::DisplayLine& line, PageFrame* page, TextArea* area, int64_t ordinal, uint32_t& state) {
        // The segment is opened before the copy, while the source counter and the text size still
        // stand at the line's start; the end counter can only be read afterwards.
        SearchSegment s{&line, page, area, ordinal, unit_.buffer.sourceCounter, 0, unit_.Size()};
        // A display line never runs past its source line's end, so its units share the line's number.
        if (sourceLines_)
            unit_.buffer.lineCounter = sourceLines_->LineAt(line.textBlock, line.lineIndex, line.charIndex);
        // The state is passed by reference so that CopyLineText can carry it from line to line;
        // the sourceText branch leaves it as it is.
        const int32_t n = sourceText_ && (line.lineFlags & compose::kLineTextFromSource)
                              ? sourceText_(line, unit_.buffer)
                              : geometry::CopyLineText(line, unit_.buffer, options_, state);
        s.endCounter = unit_.buffer.sourceCounter;
        s.lineNumber = unit_.buffer.lineCounter;
        const int32_t index = static_cast<int32_t>(unit_.segments.size());
        unit_.segments.push_back(s);
        // One entry for each unit copied keeps segmentOf as long as the text. This relies on n
        // being exactly the number of units the copy wrote.
        if (unitSegments_) unit_.segmentOf.insert(unit_.segmentOf.end(), static_cast<size_t>(n), index);
    }

    int32_t Size() const { return unit_.Size(); }

    // The unit of the next area over the very lines the last one was built from: only the split and the
    // area change (the lines of one long paragraph are copied once, not once for each of its areas).
    void Reuse(PageFrame* page, TextArea* area, int64_t ordinal) {
        unit_.page = page;
        unit_.area = area;
        unit_.ordinal = ordinal;
        unit_.prefixLength = unit_.ownEnd = 0;
        const auto& segs = unit_.segments;
        auto before = [](const SearchSegment& s, int64_t o) { return s.ordinal < o; };
        auto after = [](int64_t o, const SearchSegment& s) { return o < s.ordinal; };
        // The segments were added in document order, so their ordinals never fall and can be
        // searched by halves. With ordinals 3, 3, 4, 5 starting at 0, 40, 80, 120, area 4 gets a
        // prefix of 80 and an own end of 120. An area without segments keeps both at 0.
        const auto first = std::lower_bound(segs.begin(), segs.end(), ordinal, before);
        const auto last = std::upper_bound(first, segs.end(), ordinal, after);
        if (first == last) return;
        unit_.prefixLength = first->textStart;
        unit_.ownEnd = last == segs.end() ? unit_.Size() : last->textStart;
    }

private:
    SearchUnit& unit_;
    const geometry::LineTextOptions& options_;
    const bool unitSegments_;
    const std::function<int32_t(const compose::DisplayLine&, geometry::LineTextBuffer&)>& sourceText_;
    const text::SourceLineIndex* sourceLines_;
};

struct OpenArea {
    PageFrame* page;
    TextArea* area;
    int64_t ordinal;
};

} // namespace

int32_t SearchUnit::LineEnd(int32_t p) const {
    int32_t i = p;
#if defined(__SSE2__)
    // Eight units without a CR or an LF at a time.
    const char16_t* units = buffer.text.data();
    const __m128i cr = _mm_set1_epi16(u'\r'), lf = _mm_set1_epi16(u'\n');
    // The bound keeps the load inside the text. A block holding a line end is left to the loop
    // below, which finds the exact unit: with CR LF at 10 and 11 and p at 0, block 0 to 7 is
    // passed, block 8 to 15 stops, and the result is 12.
    for (; i + 8 <= Size(); i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)))) break;
    }
#endif
    for (; i < Size(); ++i) {
        if (At(i) == u'\r') return i + 1 < Size() && At(i + 1) == u'\n' ? i + 2 : i + 1;
        if (At(i) == u'\n') return i + 1;
    }
    return Size();
}

geometry::LineTextOptions SearchTextOptions(const PageView& view) {
    geometry::LineTextOptions o;
    o.gaiji = o.accent = true;
    if (view.settings) {
        o.gaiji = view.settings->sharedSettings.FindOptionGaiji != 0;
        o.accent = view.settings->sharedSettings.FindOptionAccent != 0;
    }
    return o;
}

// Keeps a reference to the hooks, which must outlive this object. shown_ is set only when the
// caption was really shown, so Finish hides it only then, and only once.
SearchProgress::SearchProgress(const PaginationHooks& hooks, int32_t pages) : hooks_(hooks), pages_(pages) {
    if (pages_ > 500 && hooks_.showProgress) {
        hooks_.showProgress(u"検索中");
        shown_ = true;
    }
}

void SearchProgress::Page(int32_t pageIndex) {
    if (pages_ <= 500) return;
    // The page just done is counted, so the last one gives 100; of 800 pages, index 7 is the first
    // to give 1. The product is taken in 64 bits so that it cannot overflow. As last_ starts at
    // -1, a first value of 0 is reported too.
    const int percent = static_cast<int>((static_cast<int64_t>(pageIndex) + 1) * 100 / pages_);
    if (percent == last_) return;
    last_ = percent;
    if (hooks_.setProgress) hooks_.setProgress(percent);
}

void SearchProgress::Finish() {
    if (shown_ && hooks_.hideProgress) hooks_.hideProgress();
    shown_ = false;
}

// The page changes only when the step leads to another one, and pages without areas are passed
// over. At the end of the document the result is null and the page stays as it was.
TextArea* NextArea(PageFrame*& page, TextArea* area) {
    if (area && area->next) return area->next.get();
    for (PageFrame* p = page ? page->next : nullptr; p; p = p->next) {
        if (p->firstArea) {
            page = p;
            return p->firstArea.get();
        }
    }
    return nullptr;
}

TextArea* PreviousArea(PageFrame*& page, TextArea* area) {
    if (area && area->prev) return area->prev;
    for (PageFrame* p = page ? page->prev : nullptr; p; p = p->prev) {
        if (p->lastArea) {
            page = p;
            return p->lastArea;
        }
    }
    return nullptr;
}

namespace {

// Calls add(line, page, area, ordinal, first) for each line of the unit of (page, area) in text order:
// the open paragraph's part in earlier areas, the area's own lines, then the lines that end its last
// paragraph; first starts each area's stretch (its range state starts afresh there). own(true) runs
// between the prefix and the area's lines, own(false) after them.
template <class Add, class Own>
void ForEachUnitLine(const std::vector<OpenArea>& open, bool withPrefix, PageFrame* page, TextArea* area,
                     int64_t ordinal, Add&& add, Own&& own) {
    if (withPrefix) {
        for (const OpenArea& o : open) {
            compose::DisplayLine* from = o.area->firstLine.get();
            // Moves the start past each line that ends a paragraph, leaving the area's unfinished
            // tail. If the second of four lines ends a paragraph, the third and fourth are walked.
            for (compose::DisplayLine* l = from; l; l = LineAfter(*l))
                if (!GoesOn(*l)) from = LineAfter(*l);
            for (compose::DisplayLine* l = from; l; l = LineAfter(*l))
                add(*l, o.page, o.area, o.ordinal, l == from);
        }
    }
    own(true);
    for (compose::DisplayLine* l = area->firstLine.get(); l; l = LineAfter(*l))
        add(*l, page, area, ordinal, l == area->firstLine.get());
    own(false);
    if (area->lastLine && GoesOn(*area->lastLine)) {
        PageFrame* p = page;
        int64_t o = ordinal;
        // Works on copies of the page and ordinal, advanced together with the area. NextArea meets
        // the areas in the order of the main walk, so each gets the ordinal it will have there.
        // The line that ends the paragraph is still added before the return.
        for (TextArea* a = NextArea(p, area); a; a = NextArea(p, a)) {
            ++o;
            for (compose::DisplayLine* l = a->firstLine.get(); l; l = LineAfter(*l)) {
                add(*l, p, a, o, l == a->firstLine.get());
                if (!GoesOn(*l)) return;
            }
        }
    }
}

// The first and the last line a unit walks (null when it walks none). An area that one paragraph fills
// ends its unit where the unit of the area before ended.
struct UnitSpan {
    const compose::DisplayLine* first = nullptr;
    const compose::DisplayLine* last = nullptr;
    bool operator==(const UnitSpan&) const = default;
};

// Finds the ends of the unit without copying text. It must choose the same lines as
// ForEachUnitLine, because WalkSearchUnits takes equal spans to mean equal text. An area without
// lines gives an empty span, which is never reused.
UnitSpan SpanOf(const std::vector<OpenArea>& open, bool withPrefix, PageFrame* page, TextArea* area,
                const UnitSpan& before, bool beforeWentOn) {
    UnitSpan span;
    if (withPrefix && !open.empty()) {
        // The front entry is the earliest open area, so the prefix begins in its unfinished tail;
        // later entries only lengthen it.
        const compose::DisplayLine* from = open.front().area->firstLine.get();
        for (const compose::DisplayLine* l = from; l; l = LineAfter(*l))
            if (!GoesOn(*l)) from = LineAfter(*l);
        span.first = from;
    }
    if (!span.first) span.first = area->firstLine.get();
    if (!area->firstLine || !area->lastLine) return {};
    // The paragraph the area before went on with runs through this whole area: the same last line.
    bool through = beforeWentOn && before.last;
    for (const compose::DisplayLine* l = area->firstLine.get(); l && through; l = LineAfter(*l))
        through = GoesOn(*l);
    if (!GoesOn(*area->lastLine)) {
        span.last = area->lastLine;
    } else if (through) {
        // Taking over the known end spares another walk to it. For a paragraph filling areas 0 to
        // 9, only area 0 looks ahead; areas 1 to 8 take its answer, and area 9 ends on its own
        // last line.
        span.last = before.last;
    } else {
        span.last = area->lastLine;
        PageFrame* p = page;
        for (TextArea* a = NextArea(p, area); a; a = NextArea(p, a)) {
            for (const compose::DisplayLine* l = a->firstLine.get(); l; l = LineAfter(*l)) {
                span.last = l;
                if (!GoesOn(*l)) return span;
            }
        }
    }
    return span;
}

} // namespace

bool WalkSearchUnits(PageView& view, const SearchWalkOptions& options,
                     const std::function<bool(SearchUnit&)>& visit,
                     const std::function<bool(int32_t)>& pageDone) {
    SearchUnit unit;
    std::optional<text::SourceLineIndex> sourceLines;
    // The index is built once for the whole walk, and only when line numbers are asked for and
    // there is a store to number.
    if ((options.text.lineNumbers || options.segmentLineNumbers) && view.textStore)
        sourceLines.emplace(*view.textStore);
    UnitBuilder builder(unit, options, sourceLines ? &*sourceLines : nullptr);
    std::vector<OpenArea> open; // the areas holding the part of the paragraph open at the next area
    int64_t ordinal = 0;
    int32_t pageIndex = 0;
    UnitSpan last; // the lines of the unit before
    bool lastWanted = false, lastWentOn = false;
    for (PageFrame* page = view.firstPage; page; page = page->next, ++pageIndex) {
        for (TextArea* area = page->firstArea.get(); area; area = area->next.get(), ++ordinal) {
            const UnitSpan span = SpanOf(open, options.withPrefix, page, area, last, lastWentOn);
            // Equal spans come from one paragraph running across areas: if it fills areas 0 to 2,
            // the text is built at area 0 and reused for 1 and 2. Without the prefix each unit
            // starts at its own area's first line, so nothing is shared.
            const bool same = span.first && span == last;
            // This and last are updated only now, since SpanOf and the comparison above need the
            // values of the area before.
            lastWentOn = area->lastLine && GoesOn(*area->lastLine);
            last = span;
            if (same) {
                builder.Reuse(page, area, ordinal);
                // A unit that lineMayHit ruled out was never built, so the other areas over the
                // same lines are passed over as well.
                if (!lastWanted) unit.ownEnd = 0;
            }
            bool wanted = same ? lastWanted : !options.lineMayHit;
            if (!same) builder.Reset(page, area, ordinal);
            if (!same && !wanted) {
                ForEachUnitLine(
                    open, options.withPrefix, page, area, ordinal,
                    [&](const compose::DisplayLine& l, PageFrame*, TextArea*, int64_t, bool) {
                        // The whole unit is tested, prefix and continuation included, since a hit
                        // may reach into lines outside the area.
                        wanted = wanted || options.lineMayHit(l);
                    },
                    [](bool) {});
            }
            lastWanted = wanted;
            if (wanted && !same) {
                uint32_t state = 0;
                ForEachUnitLine(
                    open, options.withPrefix, page, area, ordinal,
                    [&](compose::DisplayLine& l, PageFrame* p, TextArea* a, int64_t o, bool first) {
                        if (first) state = a->startRangeState;
                        builder.Add(l, p, a, o, state);
                    },
                    [&](bool before) {
                        if (before) {
                            unit.prefixLength = builder.Size();
                        } else {
                            unit.ownEnd = builder.Size();
                        }
                    });
            }
            // An unbuilt unit has an own end of 0 and is not visited. The next area may reuse this
            // very text, so visit must leave the buffer and segments unchanged and copy whatever
            // it wants to keep.
            if (unit.ownEnd > 0 && !visit(unit)) return false;
            const compose::DisplayLine* first = area->firstLine.get();
            if (!area->lastLine || !GoesOn(*area->lastLine)) {
                open.clear();
            } else if (first && !IsMiddleLine(*first)) {
                // For a paragraph filling areas 0 to 2, area 0 starts the list, area 1 opens on a
                // middle line and is appended, and area 2, having used both as its prefix, clears
                // it.
                open.assign(1, {page, area, ordinal});
            } else {
                open.push_back({page, area, ordinal});
            }
        }
        if (pageDone && !pageDone(pageIndex)) return false;
    }
    return true;
}

} // namespace pageview
