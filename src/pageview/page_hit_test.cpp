/*
 * Maps points in the view to links, selected text and area corners, and gathers the selected text.
 * Searches by position start at the first page in view and go through areas to lines;
 * WalkAreaLines runs the line geometry with the settings the page is drawn with. UpdateSelection
 * finds the page for the pointer, extends page by page towards the drag anchor and lets
 * HitTestPageAreas clamp, test and join the ranges. The view keeps the hovered links and the first
 * and last selected page between calls, and GetSelectionText reads that page span.
 */
#include "pageview/page_hit_test.h"

#include <memory>

#include "compose/display_line.h"
#include "geometry/line_text.h"
#include "pageview/page_draw.h"
#include "pageview/page_format.h"
#include "pageview/page_index.h"

namespace pageview {

namespace {

using compose::DisplayLine;
using compose::MarkRange;
using compose::SelectionRange;
using platform::Point;
using platform::Rect;

// Sits above the low four bits of MarkRange::kind, which hold the kind number, so it can be set
// and cleared without changing that.
constexpr int16_t kHovered = 0x10;

bool Vertical(const PageFrame& page) {
    return page.format && page.format->writingDirection == 1;
}

Rect ViewRectOf(const PageFrame& p, Point scroll) {
    return Rect{p.left - scroll.x, p.top - scroll.y, p.right - scroll.x, p.bottom - scroll.y};
}

Rect ViewRectOf(const TextArea& a, Point scroll) {
    return Rect{a.left - scroll.x, a.top - scroll.y, a.right - scroll.x, a.bottom - scroll.y};
}

bool HitsInclusive(const Rect& r, Point scroll, Point p) {
    return r.left - scroll.x <= p.x && p.x <= r.right - scroll.x && r.top - scroll.y <= p.y &&
           p.y <= r.bottom - scroll.y;
}

bool HitsPiece(const MarkRange& m, Point scroll, Point p) {
    if (HitsInclusive(m.firstRect, scroll, p)) return true;
    for (const compose::MarkRect* r = m.rects.get(); r; r = r->next.get())
        if (HitsInclusive(r->rect, scroll, p)) return true;
    return false;
}

// The settings a page is drawn with: the window's, with the page format's annotation values.
std::unique_ptr<settings::WindowSettings> PageSettings(const PageFormat& f, const settings::WindowSettings& ws) {
    auto s = std::make_unique<settings::WindowSettings>(ws);
    s->Aozora = f.Aozora;
    s->RubiAdjust = f.RubiAdjust;
    s->DotmarkAdjust = f.DotmarkAdjust;
    s->LinemarkAdjust = f.LinemarkAdjust;
    return s;
}

DisplayLine* LastLineOf(TextArea& area) {
    DisplayLine* last = nullptr;
    for (DisplayLine* l = area.firstLine.get(); l; l = l->next.get())
        last = l;
    return last;
}

SelectionRange* LastRangeOf(DisplayLine& line) {
    SelectionRange* last = nullptr;
    for (SelectionRange* r = line.selectionRanges.get(); r; r = r->next.get())
        last = r;
    return last;
}

// The walk of one area's lines by the pass of the painting back end, in either mode.
SelectionRange* WalkAreaLines(PageView& view, TextArea& area, const PageFrame& page, Point scroll,
                              geometry::GeometryRequest g, const DisplayLine* lastLine, const SelectionContext& c) {
    const PageFormat* f = page.format;
    if (!f || !c.settings || !view.scale) return nullptr;
    // The snapshot and the path are locals that live until the walk ends, because the request is
    // given a pointer into the path.
    const auto snapshot = PageSettings(*f, *c.settings);
    const std::u16string path(c.documentPath);
    const render::AreaDrawRequest request = AreaDrawRequestOf(*view.scale, f->PageUnit, scroll, Rect{}, nullptr,
                                                              *snapshot, path.c_str(), 0, 0, 0, 0,
                                                              f->writingDirection);
    const render::AreaLines lines = AreaLinesOf(area);
    // Starts from the area's own carried values, so the walk has to begin at firstLine even when a
    // later line is wanted.
    render::CarriedValues carried = lines.carried;
    render::ImageRecord image{};
    g.draw = render::AreaLineRequest(lines, request, carried, image);
    g.draw.imageOut = nullptr;
    g.pageRect = ViewRectOf(page, Point{0, 0});
    const bool dwrite = geometry::GeometryUsesDWrite(c.settings->DWriteFlag != 0, f->writingDirection == 1,
                                                     c.scrapbook);
    // Overwritten for each line, so the caller gets the answer for the last line walked and
    // nothing from the lines before it.
    SelectionRange* result = nullptr;
    for (DisplayLine* l = area.firstLine.get(); l; l = l->next.get()) {
        result = geometry::MapLineGeometryWith(dwrite, *l, g, c.devices);
        // The named line is still mapped before the stop; a null lastLine matches none and the
        // whole area is walked.
        if (l == lastLine) break;
    }
    return result;
}

// Where a point stands against an area in reading order: before it, inside, or after it.
enum class Side { Before, Inside, After };

// The band rules of multi-column pages: points outside the area's part of the page move to its start or
// end, so that each area gets the part of the drag that crosses it.
void ClampToBand(const PageFrame& page, const TextArea& area, Point scroll, Point& a, Point& b) {
    const PageFormat& f = *page.format;
    const bool vertical = f.writingDirection == 1;
    const int16_t pattern = f.Pattern;
    // Clamping applies where areas lie next to each other along the direction of a line: columns
    // in horizontal writing, tiers in vertical. Elsewhere the points pass through unchanged.
    const bool columns = !vertical && (pattern == 1 || pattern == 2 || pattern == 5 || pattern == 6);
    const bool tiers = vertical && (pattern == 3 || pattern == 4 || pattern == 5 || pattern == 6);
    if (!columns && !tiers) return;
    const Rect pr = ViewRectOf(page, scroll), ar = ViewRectOf(area, scroll);
    // Areas of another row (pattern 6 across) or column (pattern 5 down) are compared first.
    const bool grouped = (columns && pattern == 6) || (tiers && pattern == 5);
    auto sameGroup = [&](const TextArea& o) { return columns ? o.top == area.top : o.left == area.left; };
    // The band runs from k to i and starts as the whole page side. A neighbour moves the edge to
    // the middle of the gap: columns at 100 to 400 and 440 to 740 meet at (400 + 440) / 2 = 420.
    int32_t k = columns ? pr.left : pr.top, i = columns ? pr.right : pr.bottom;
    for (const TextArea* o = area.prev; o; o = o->prev) {
        if (grouped && !sameGroup(*o)) continue;
        // An area in the same column or tier gives no boundary on this axis.
        if (columns ? o->left == area.left : o->top == area.top) continue;
        const Rect r = ViewRectOf(*o, scroll);
        k = columns ? (r.right + ar.left) / 2 : (r.bottom + ar.top) / 2;
        break;
    }
    for (const TextArea* o = area.next.get(); o; o = o->next.get()) {
        if (grouped && !sameGroup(*o)) continue;
        if (columns ? o->right == area.right : o->top == area.top) continue;
        const Rect r = ViewRectOf(*o, scroll);
        i = columns ? (ar.right + r.left) / 2 : (ar.bottom + r.top) / 2;
        break;
    }
    // The boundaries to the groups before and after this area's.
    bool hasEarlier = false, hasLater = false;
    int32_t earlierEdge = 0, laterEdge = 0;
    if (grouped) {
        // The last earlier area in the list and the first later one win, which are the nearest
        // when areas are listed in reading order.
        for (const TextArea* o = page.firstArea.get(); o; o = o->next.get()) {
            if (sameGroup(*o)) continue;
            const Rect r = ViewRectOf(*o, scroll);
            if (columns) {
                if (r.top < ar.top) hasEarlier = true, earlierEdge = (r.bottom + ar.top) / 2;
                else if (!hasLater) hasLater = true, laterEdge = (ar.bottom + r.top) / 2;
            } else {
                // Vertical writing reads its columns from right to left.
                if (r.left > ar.left) hasEarlier = true, earlierEdge = (ar.right + r.left) / 2;
                else if (!hasLater) hasLater = true, laterEdge = (r.right + ar.left) / 2;
            }
        }
    }
    auto sideOf = [&](Point p) {
        // The other row or column is decided first: a point in it is before or after, whatever its
        // place along the band.
        if (grouped) {
            if (columns ? (hasEarlier && p.y < earlierEdge) : (hasEarlier && p.x >= earlierEdge)) return Side::Before;
            if (columns ? (hasLater && p.y >= laterEdge) : (hasLater && p.x < laterEdge)) return Side::After;
        }
        const int32_t v = columns ? p.x : p.y;
        if (v < k) return Side::Before;
        if (v >= i) return Side::After;
        return Side::Inside;
    };
    // The corners take the page's full extent on the other axis, so a drag cut at the band edge
    // reaches past the area's first or last line.
    const Point startCorner = columns ? Point{k, pr.top} : Point{pr.right, k};
    const Point endCorner = columns ? Point{i, pr.bottom} : Point{pr.left, i};
    const Side sa = sideOf(a), sb = sideOf(b);
    // A drag that lies wholly after the area collapses to one point. Two points before the band
    // end up at the start corner as well, through the steps below.
    if (sa == Side::After && sb == Side::After) {
        a = b = startCorner;
        return;
    }
    // A drag from x = 200 to x = 600 over the columns above becomes 200 to the end corner at 420
    // in the first, and the start corner at 420 to 600 in the second.
    if (sa == Side::Before) a = startCorner;
    else if (sa == Side::After) a = endCorner;
    if (sb == Side::Before) b = startCorner;
    else if (sb == Side::After) b = endCorner;
}

} // namespace

// The tens digit gives the row (1 top, 2 bottom, 3 between) and the units digit the side (1 left,
// 2 right, 0 neither); a plain 0 means away from the edges. Points outside the rectangle count as
// well. In an 800 by 600 area at the origin, (5, 300) gives 31 and (795, 595) gives 22.
int16_t EdgeCode(const Rect& t, Point p) {
    constexpr int m = 10;
    const bool left = p.x < t.left + m, right = p.x > t.right - m;
    if (p.y < t.top + m) return left ? 11 : right ? 12 : 10;
    if (p.y > t.bottom - m) return left ? 21 : right ? 22 : 20;
    if (left) return 31;
    if (right) return 32;
    return 0;
}

// The marks of a page are tried before the page itself, so a link wins over the plain page. The
// hover flags and view.hoveredLinks are replaced on each call, and the marks stored by the
// previous call are written to first, so they must still exist.
int HitTestLink(PageView& view, Point point, Point scroll, LinkHit& out) {
    const std::array<MarkRange*, 3> before = view.hoveredLinks;
    const int16_t beforeCount = std::clamp<int16_t>(view.hoveredLinkCount, 0, 3);
    for (int16_t i = 0; i < beforeCount; ++i)
        if (before[static_cast<size_t>(i)]) before[static_cast<size_t>(i)]->kind &= ~kHovered;
    view.hoveredLinkCount = 0;
    view.hoveredLinks = {};
    out.kind = 0;
    out.target.clear();
    auto add = [&](MarkRange* m) {
        // Further pieces of a long link are not stored once three are held.
        if (view.hoveredLinkCount < 3) view.hoveredLinks[static_cast<size_t>(view.hoveredLinkCount++)] = m;
    };
    const Rect t = PageAreaViewRect(view);
    int32_t number = 0;
    int state = kOnNoPage;
    MarkRange* open = nullptr;
    bool done = false;
    for (PageFrame* p = FindPageAtPosition(view, Point{t.left, t.top}, scroll, number); p && !done; p = p->next) {
        if (p->top - scroll.y > t.bottom) break;
        for (TextArea* a = p->firstArea.get(); a && !done; a = a->next.get())
            for (DisplayLine* l = a->firstLine.get(); l && !done; l = l->next.get())
                for (MarkRange* m = l->markRanges.get(); m; m = m->next.get()) {
                    if ((m->kind & 0xF) >= 10) continue;
                    if (state == kOnLink) {
                        // The piece that continues the hit one on the next line.
                        m->kind |= kHovered;
                        add(m);
                        done = true;
                        break;
                    }
                    if (m->length == -1) open = m;
                    if (!HitsPiece(*m, scroll, point)) continue;
                    m->kind |= kHovered;
                    if (view.hoveredLinkCount < 3) {
                        // The head is added before the piece, so two free slots are needed. A
                        // pointer on the second line of a link stores head and piece and reports
                        // the head's text.
                        const MarkRange* reported = m;
                        // A continuation without text of its own stands for its head.
                        if (m->textLength == 0 && open && open != m && view.hoveredLinkCount < 2) {
                            open->kind |= kHovered;
                            add(open);
                            reported = open;
                        }
                        // Without text the result keeps kind 0 and an empty target, though the
                        // state still says a link was hit.
                        if (reported->textLength > 0 && !reported->text.empty()) {
                            out.kind = static_cast<int16_t>(reported->kind & 0xF);
                            out.target = reported->text;
                        }
                        add(m);
                    }
                    state = kOnLink;
                    // A length of -1 keeps the loops going for one more mark, which may lie in the
                    // next area or on the next page.
                    if (m->length != -1) {
                        done = true;
                        break;
                    }
                }
        if (done) break;
        if (state != kOnNoPage) continue; // a hit link goes on over the next page
        const Rect r = ViewRectOf(*p, scroll);
        if (r.left <= point.x && point.x <= r.right + 1 && r.top <= point.y && point.y <= r.bottom + 1) {
            state = Vertical(*p) ? kOnVerticalPage : kOnHorizontalPage;
            done = true;
        }
    }
    out.changed = view.hoveredLinkCount != beforeCount;
    for (int16_t i = 0; !out.changed && i < beforeCount; ++i)
        out.changed = view.hoveredLinks[static_cast<size_t>(i)] != before[static_cast<size_t>(i)];
    // The hover is updated even while an import runs; the returned state alone is replaced.
    return view.importRunning ? kDocumentLoading : state;
}

SelectionRange* HitTestAreaLines(PageView& view, TextArea& area, const PageFrame& page, Point scroll,
                                 const Point* start, const Point* end, const SelectionContext& c) {
    geometry::GeometryRequest g;
    g.mode = geometry::kSelectionMode;
    g.anchor = start;
    g.current = end;
    return WalkAreaLines(view, area, page, scroll, g, nullptr, c);
}

void ComputeAreaHighlightRects(PageView& view, TextArea& area, const PageFrame& page, Point scroll,
                               const SelectionRange* range, const DisplayLine* lastLine, Rect& outRect,
                               int16_t& hintX, int16_t& hintY, const SelectionContext& c) {
    // The hints come from whatever the rectangle holds after the last line: start it empty.
    outRect = Rect{};
    hintX = hintY = 0;
    geometry::GeometryRequest g;
    g.mode = geometry::kRangeMode;
    g.wantedRange = range;
    g.outRect = &outRect;
    g.hintX = &hintX;
    g.hintY = &hintY;
    WalkAreaLines(view, area, page, scroll, g, lastLine, c);
}

int16_t HitTestPageAreas(PageView& view, PageFrame& page, Point scroll, SelectionRange* previous,
                         SelectionRange** first, SelectionRange** last, const Point* start, const Point* end,
                         int16_t mode, int16_t linkType, const SelectionContext& c) {
    if (first) *first = nullptr;
    if (last) *last = nullptr;
    if (!page.format) return 0;
    SelectionRange* areaLast = nullptr;
    for (TextArea* a = page.firstArea.get(); a; a = a->next.get()) {
        Point s{}, e{};
        const Point *ps = nullptr, *pe = nullptr;
        if (start && end) {
            // Fresh copies for each area, because the clamp moves the points and the next area
            // needs the whole drag.
            s = *start;
            e = *end;
            ClampToBand(page, *a, scroll, s, e);
            ps = &s;
            pe = &e;
        }
        SelectionRange* result = HitTestAreaLines(view, *a, page, scroll, ps, pe, c);
        DisplayLine* firstLine = a->firstLine.get();
        DisplayLine* lastLine = LastLineOf(*a);
        const bool continues = firstLine && (firstLine->lineFlags & compose::kLineContinuesParagraph);
        // A selection running over the areas of a page links each area's first range to the one before.
        if (a != page.firstArea.get() && continues && firstLine->selectionRanges)
            firstLine->selectionRanges->head = areaLast;
        if (a == page.firstArea.get() && continues && first) {
            SelectionRange* r = firstLine->selectionRanges.get();
            *first = r && r->start == 0 ? r : nullptr;
        }
        if (!a->next && lastLine && (lastLine->lineFlags & compose::kLineNotParagraphEnd) && last)
            *last = LastRangeOf(*lastLine);
        areaLast = result;
    }
    // Across pages: this page's first range continues the previous one, or the previous one continues
    // into this page's last range.
    TextArea* firstArea = page.firstArea.get();
    DisplayLine* head = firstArea ? firstArea->firstLine.get() : nullptr;
    // With mode 1 or link type 2, previous is the last range of the page before, so it becomes the
    // head of this page's first range.
    if ((mode == 1 || (mode == 0 && linkType == 2)) && head && (head->lineFlags & compose::kLineContinuesParagraph) &&
        head->selectionRanges)
        head->selectionRanges->head = previous;
    // With mode 2 or link type 1, previous is the first range of the page after and takes this
    // page's last range as its head. In both cases head points back towards the start of the text.
    if ((mode == 2 || (mode == 0 && linkType == 1)) && previous && page.lastArea) {
        DisplayLine* tail = LastLineOf(*page.lastArea);
        if (tail && (tail->lineFlags & compose::kLineNotParagraphEnd)) previous->head = LastRangeOf(*tail);
    }
    const PageFormat& f = *page.format;
    // Codes other than 0 are given for spread and screen papers alone, and for the page chosen for
    // the pointer (mode 0).
    if (!start || !end || mode != 0 || (f.PageSizeSel != 5 && f.PageSizeSel != 6)) return 0;
    const Rect pr = ViewRectOf(page, scroll);
    const bool vertical = f.writingDirection == 1;
    // Above the page gives 2 or 1 and below it 3 or 4, for vertical and horizontal writing; 99 is
    // a point within its height.
    if (end->y < pr.top) return vertical ? 2 : 1;
    if (end->y >= pr.bottom) return vertical ? 3 : 4;
    return 99;
}

// Rebuilds the selection between view.dragAnchor and the point. With the anchor on page 2 and the
// pointer on page 4, page 3 is taken whole, page 2 from the anchor to its end and page 4 from its
// start to the pointer. The anchor is compared with scrolled rectangles, so it has to be in view
// pixels for the same scroll.
int16_t UpdateSelection(PageView& view, Point point, Point scroll, const SelectionContext& c) {
    const Rect t = PageAreaViewRect(view);
    const int16_t edge = EdgeCode(t, point);
    view.currentHit = nullptr;
    view.hitPage = nullptr;
    view.hitArea = nullptr;
    view.hitLine = nullptr;
    SelectionRange *f = nullptr, *l = nullptr;
    // The pages selected so far are tested again without points before the new span is chosen,
    // because some may not be part of it.
    for (PageFrame* p = view.firstSelectedPage; p; p = p->next) {
        HitTestPageAreas(view, *p, scroll, nullptr, &f, &l, nullptr, nullptr, 1, 0, c);
        if (p == view.lastSelectedPage) break;
    }
    view.firstSelectedPage = view.lastSelectedPage = nullptr;

    int32_t number = 0;
    int flag = 0;
    PageFrame* page = nullptr;
    PageFrame* before = nullptr;
    for (PageFrame* p = FindPageAtPosition(view, Point{t.left, t.top}, scroll, number); p; p = p->next) {
        const Rect r = ViewRectOf(*p, scroll);
        // No page was chosen before the view's lower edge: the page before is used, or the
        // selection stays empty when there is none.
        if (r.top >= t.bottom) {
            flag = 2;
            page = before;
            if (!page) return 0;
            break;
        }
        if (point.y < r.top) {
            flag = 1;
            page = p;
            break;
        }
        if (r.left <= point.x && point.x <= r.right && point.y <= r.bottom) {
            page = p;
            break;
        }
        before = p;
    }
    if (!page) page = before;
    if (!page) return 0;
    view.firstSelectedPage = view.lastSelectedPage = page;
    const Point anchor = view.dragAnchor;
    auto startCorner = [&](const PageFrame& p) {
        const Rect r = ViewRectOf(p, scroll);
        return Vertical(p) ? Point{r.right, r.top} : Point{r.left, r.top};
    };
    auto endCorner = [&](const PageFrame& p) {
        const Rect r = ViewRectOf(p, scroll);
        return Vertical(p) ? Point{r.left, r.bottom} : Point{r.right, r.bottom};
    };
    // Started on an earlier page: those pages from the anchor to their end.
    bool earlier = false, later = false;
    SelectionRange* nextPrevious = nullptr;
    SelectionRange* pageBeforeLast = nullptr;
    // Stops at the first page that ends before the anchor: one above it, or one level with it when
    // the anchor lies past the page's final side (right in horizontal, left in vertical writing).
    for (PageFrame* p = page->prev; p; p = p->prev) {
        const Rect r = ViewRectOf(*p, scroll);
        const bool v = Vertical(*p);
        if (anchor.y > r.bottom) break;
        if (anchor.y >= r.top && (v ? anchor.x < r.left : anchor.x > r.right)) break;
        // An anchor above the page or before its starting side selects it from its first corner;
        // otherwise the anchor lies on it.
        const Point from = anchor.y < r.top || (v ? anchor.x > r.right : anchor.x < r.left) ? startCorner(*p) : anchor;
        const Point to = endCorner(*p);
        HitTestPageAreas(view, *p, scroll, nextPrevious, &f, &l, &from, &to, 2, 0, c);
        // The first pass handles the page directly before the pointer's, whose last range the
        // pointer's page continues.
        if (!earlier) pageBeforeLast = l;
        nextPrevious = f;
        view.firstSelectedPage = p;
        earlier = true;
    }
    // Started on a later page: those pages from their start to the anchor.
    SelectionRange* pageAfterFirst = nullptr;
    SelectionRange* previousLast = nullptr;
    // Skipped when the walk back found something, as the anchor lies on one side of the pointer's
    // page.
    for (PageFrame* p = earlier ? nullptr : page->next; p; p = p->next) {
        const Rect r = ViewRectOf(*p, scroll);
        const bool v = Vertical(*p);
        if (anchor.y < r.top) break;
        if (anchor.y <= r.bottom && (v ? anchor.x > r.right : anchor.x < r.left)) break;
        const Point from = startCorner(*p);
        const Point to = anchor.y > r.bottom || (v ? anchor.x < r.left : anchor.x > r.right) ? endCorner(*p) : anchor;
        HitTestPageAreas(view, *p, scroll, previousLast, &f, &l, &from, &to, 1, 0, c);
        // The first pass keeps the first range of the page directly after, which is joined to the
        // pointer's page below; later passes join to the last range of the pass before.
        if (!later) pageAfterFirst = f;
        previousLast = l;
        view.lastSelectedPage = p;
        later = true;
    }
    const Rect r = ViewRectOf(*page, scroll);
    Point b = point;
    if (b.y > r.bottom) b = Point{Vertical(*page) ? r.left : r.right, r.bottom};
    const Point a = earlier ? startCorner(*page) : later ? endCorner(*page) : anchor;
    const int16_t result = HitTestPageAreas(view, *page, scroll, earlier ? pageBeforeLast : later ? pageAfterFirst : nullptr,
                                            &f, &l, &a, &b, 0, earlier ? 2 : later ? 1 : 0, c);
    // A 0 means no page code applies, so the edge of the view is reported. A page code is passed
    // on only if flag was set above; otherwise the result is 0.
    if (result == 0) return edge;
    return flag != 0 ? result : 0;
}

bool GetTextAreaCorner(const PageView& view, int kind, Point scroll, Point& out) {
    const Rect t = PageAreaViewRect(view);
    int32_t number = 0;
    bool found = false;
    for (const PageFrame* p = FindPageAtPosition(view, Point{t.left, t.top}, scroll, number); p; p = p->next) {
        const int32_t top = p->top - scroll.y;
        if (top >= t.bottom) break;
        if (top < t.top) continue;
        for (const TextArea* a = p->firstArea.get(); a; a = a->next.get()) {
            const Rect r = ViewRectOf(*a, scroll);
            if (r.top < t.top || r.top >= t.bottom) continue;
            // Kinds 1 and 2 let the search go on and keep the last area's lower corner; 3 and 4
            // stop at the first area's upper corner.
            switch (kind) {
            case 1: out = Point{r.right, r.bottom}; found = true; break;
            case 2: out = Point{r.left, r.bottom}; found = true; break;
            case 3: out = Point{r.right, r.top}; return true;
            case 4: out = Point{r.left, r.top}; return true;
            default: return false;
            }
        }
    }
    return found;
}

int32_t GetSelectionText(const PageView& view, std::u16string* buffer, int32_t& index,
                         const settings::WindowSettings& settings) {
    int32_t total = 0;
    for (const PageFrame* p = view.firstSelectedPage; p; p = p->next) {
        for (const TextArea* a = p->firstArea.get(); a; a = a->next.get()) {
            // Each area starts from its own saved state, so the walk needs nothing from the areas
            // before it.
            uint32_t state = a->startRangeState;
            for (const DisplayLine* l = a->firstLine.get(); l; l = l->next.get())
                total += geometry::CopyColumnText(*l, buffer, index, state, settings);
        }
        if (p == view.lastSelectedPage) break;
    }
    return total;
}

} // namespace pageview
