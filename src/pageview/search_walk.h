// The walk every search of the laid-out document takes: one unit per text area, page by page. A unit's
// text is the part of the paragraph still open where the area begins (context only), the area's own
// lines, and, when its last line's paragraph goes on, the lines of the following areas up to the end of
// that paragraph. Each unit of text keeps the display line it came from, with that line's page, area and
// place in document order, and its running source position, so that a hit maps back to SelectionRanges.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/line_text.h"
#include "pageview/pagination.h"

namespace compose {
struct DisplayLine;
}

namespace pageview {

struct PageView;
struct PageFrame;
struct TextArea;

// One display line of a unit's text.
struct SearchSegment {
    compose::DisplayLine* line = nullptr;
    PageFrame* page = nullptr;
    TextArea* area = nullptr;
    int64_t ordinal = 0;      // the area's place in document order, from 0
    int32_t startCounter = 0; // the buffer's source counter where the line begins and ends
    int32_t endCounter = 0;
    int32_t textStart = 0;  // where the line's units begin in the unit's text
    int32_t lineNumber = 1; // with SearchWalkOptions::segmentLineNumbers: the file's number of its line
};

struct SearchUnit {
    PageFrame* page = nullptr;
    TextArea* area = nullptr;
    int64_t ordinal = 0;
    int32_t prefixLength = 0; // text[0, prefixLength) is context only
    int32_t ownEnd = 0;       // text[prefixLength, ownEnd) is the area's own text; the rest continues it
    geometry::LineTextBuffer buffer;
    std::vector<int32_t> segmentOf; // per unit of text, its index into segments
    std::vector<SearchSegment> segments;

    int32_t Size() const { return static_cast<int32_t>(buffer.text.size()); }
    char16_t At(int32_t i) const { return buffer.text[static_cast<size_t>(i)]; }
    const SearchSegment& SegmentAt(int32_t i) const { return segments[static_cast<size_t>(segmentOf[i])]; }
    // Calls piece(segment, start on the line, length in source units) for each display line that the
    // characters [start, start + count) cover, in order.
    template <class Piece> void ForEachPiece(int32_t start, int32_t count, Piece&& piece) const;
    // The end of the line from p on: after its CR, LF or CR LF, or the text's end.
    int32_t LineEnd(int32_t p) const;
};

struct SearchWalkOptions {
    bool withPrefix = true;
    // With text.lineNumbers, each unit of text carries the file's own number of its source line, taken
    // from its display line's place in the view's store.
    geometry::LineTextOptions text;
    // When set, a unit none of whose display lines may hit is passed over without building its text.
    std::function<bool(const compose::DisplayLine&)> lineMayHit;
    // Off: segmentOf is left empty (SegmentAt and ForEachPiece cannot be used), for a search that needs
    // only the text and its line numbers.
    bool unitSegments = true;
    // Each segment's lineNumber is the file's own number of its source line (as text.lineNumbers gives
    // each unit).
    bool segmentLineNumbers = false;
    // Copies the text of a line marked compose::kLineTextFromSource, as CopyLineText copies a composed
    // line's, and returns the units written.
    std::function<int32_t(const compose::DisplayLine&, geometry::LineTextBuffer&)> sourceText;
};

// The extraction options of the searches: [OtherSetting] FindOptionGaiji and FindOptionAccent of the
// view's settings (both on without settings, as their defaults).
geometry::LineTextOptions SearchTextOptions(const PageView& view);

// Visits every unit in document order (visit returns false to stop); pageDone(page index from 0) runs
// after the last area of each page and returns false to stop. Units without any text are skipped.
// Returns false when stopped.
bool WalkSearchUnits(PageView& view, const SearchWalkOptions& options,
                     const std::function<bool(SearchUnit&)>& visit,
                     const std::function<bool(int32_t)>& pageDone);

// The area after (page, area) in document order, across pages, and the one before; the page is updated.
TextArea* NextArea(PageFrame*& page, TextArea* area);
TextArea* PreviousArea(PageFrame*& page, TextArea* area);

// Progress of a search over more than 500 pages: the caption "検索中" at the start and a percentage
// whenever it changes (the hook also dispatches pending messages).
class SearchProgress {
public:
    SearchProgress(const PaginationHooks& hooks, int32_t pages);
    void Page(int32_t pageIndex);
    void Finish();

private:
    const PaginationHooks& hooks_;
    int32_t pages_;
    bool shown_ = false;
    int last_ = -1;
};

template <class Piece> void SearchUnit::ForEachPiece(int32_t start, int32_t count, Piece&& piece) const {
    const int32_t end = start + count;
    for (int32_t a = start; a < end;) {
        const int32_t seg = segmentOf[static_cast<size_t>(a)];
        int32_t b = a + 1;
        while (b < end && segmentOf[static_cast<size_t>(b)] == seg)
            ++b;
        const SearchSegment& s = segments[static_cast<size_t>(seg)];
        const int32_t from = buffer.sourcePositions[static_cast<size_t>(a)];
        const int32_t to = b < Size() && segmentOf[static_cast<size_t>(b)] == seg
                               ? buffer.sourcePositions[static_cast<size_t>(b)]
                               : s.endCounter;
        piece(s, from - s.startCounter, to - from);
        a = b;
    }
}

} // namespace pageview
