/*
 * Paints the list of hits with Direct2D and answers the mouse over it; positions are device pixels
 * and become DIPs at the drawing calls. A paint calls DrawResultListHeader and then
 * DrawResultList: the first saves the reusable part of the last picture before it clears the
 * target, the second puts that part back and draws the band still missing. All text passes through
 * the style's one layout, so each text must be drawn before the next is measured. The mouse
 * functions take the list's lock themselves, while the drawing functions take none and rely on the
 * caller holding it, because they read rows and also add line anchors and widen the text column.
 */
#include "grep/result_list_view.h"

#include <algorithm>
#include <cmath>

#include "compose/measure_cells.h"
#include "fonts/dwrite_variant.h"
#include "grep/grep_paths.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "settings/numbers.h"

namespace grep {

namespace ui = platform::ui;

namespace {

// One title for each of the six columns; the seventh column position is the right end of the text
// column and has no title.
constexpr std::u16string_view kColumnTitles[6] = {u"№",    u"ファイルパス", u"タイトル",
                                                  u"作家", u"行番号",       u"テキスト"};
constexpr uint32_t kHeaderLineColor = 0xB4B4B4;
constexpr uint32_t kHoverColor = 0x0000FF;
// Pixels to either side of a column edge that still count as the edge: one at x 120 is caught from
// 115 to 125.
constexpr int kBorderReach = 5;
// Blank pixels kept before a column edge in the rows and after it in the header titles.
constexpr int kCellGap = 8;

// Packs a colour the way the constants above are written: red 0x12, green 0x34, blue 0x56 gives
// 0x123456.
uint32_t Rgb(settings::ColorRgb c) {
    return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
}

// Left, top, right and bottom in device pixels; Fill converts them.
struct Box {
    float l, t, r, b;
};

// Divides by the scale, so pixel 150 at scale 1.5 becomes 100. A scale of zero or less counts as
// 1, which avoids the division by zero.
dw::D2D1_RECT_F Dips(const ResultListView& v, float l, float t, float r, float b) {
    const float s = v.dpiScale > 0 ? v.dpiScale : 1.0f;
    return dw::RectF(l / s, t / s, r / s, b / s);
}

// Draws nothing for an empty or inverted box, so callers may pass ranges they have cut down
// without testing them. The brush is shared with the lines and the text, hence the opacity goes
// back to 1 at the end; Line does not set it.
void Fill(ResultListView& v, dw::ID2D1RenderTarget* target, Box box, uint32_t rgb, float opacity = 1.0f) {
    if (!v.brush || box.r <= box.l || box.b <= box.t) return;
    // Text drawn before leaves its run's transform on the target.
    const dw::D2D1_MATRIX_3X2_F identity = dw::IdentityMatrix();
    target->SetTransform(&identity);
    const dw::D2D1_COLOR_F color = dw::ColorFromRgb(rgb);
    v.brush->SetColor(&color);
    v.brush->SetOpacity(opacity);
    const dw::D2D1_RECT_F r = Dips(v, box.l, box.t, box.r, box.b);
    target->FillRectangle(&r, v.brush.Get());
    v.brush->SetOpacity(1.0f);
}

// Takes its ends and its width in pixels. The brush keeps the colour set here until the next user
// sets its own.
void Line(ResultListView& v, dw::ID2D1RenderTarget* target, float x0, float y0, float x1, float y1,
          uint32_t rgb, float widthPixels) {
    if (!v.brush) return;
    const dw::D2D1_MATRIX_3X2_F identity = dw::IdentityMatrix();
    target->SetTransform(&identity);
    const dw::D2D1_COLOR_F color = dw::ColorFromRgb(rgb);
    v.brush->SetColor(&color);
    const float s = v.dpiScale > 0 ? v.dpiScale : 1.0f;
    target->DrawLine({x0 / s, y0 / s}, {x1 / s, y1 / s}, v.brush.Get(), widthPixels / s, nullptr);
}

ResultTextStyle& Style(ResultListView& v) {
    return v.list->style;
}

// Measures a piece of text into the view's advance buffers; the width in pixels.
float Measure(ResultListView& v, std::u16string_view text) {
    // One unit more than the longest stored line is still accepted; anything beyond is left out of
    // the width and the drawing.
    const int32_t n = static_cast<int32_t>(std::min<size_t>(text.size(), kMaxLineTextUnits + 1));
    // The buffers only grow here, so they settle at the longest text met and later texts need no
    // allocation.
    if (v.advances.size() < size_t(n) + 1) {
        v.advances.resize(size_t(n) + 1);
        v.glyphs.resize(size_t(n) + 1);
    }
    // An empty text never reaches the layout, which goes on holding the text before it; drawing
    // now would repeat that one.
    if (n == 0) return 0;
    return GrepMeasureRunAdvances(text.data(), n, Style(v), v.dpiScale, v.advances.data(), v.glyphs.data());
}

// Draws the text last measured (the layout holds it) with its left edge at x, its top at y.
void DrawMeasured(ResultListView& v, dw::ID2D1RenderTarget* target, float x, float y, uint32_t rgb) {
    // A style whose layout could not be built draws no text, while fills and lines still appear.
    ResultTextStyle& s = Style(v);
    if (!s.ready || !s.layout || !v.brush) return;
    s.layout->DrawRuns(target, v.params.Get(), v.dwrite.Get(), v.brush.Get(), 0, 0, x, y, v.dpiScale, rgb);
}

// Measuring is needed even for left-aligned text, since it is what puts the text into the layout.
// With alignRight x is the right edge: x 200 and a width of 30 start the text at 170.
void DrawText(ResultListView& v, dw::ID2D1RenderTarget* target, std::u16string_view text, float x, float y,
              uint32_t rgb, bool alignRight) {
    if (text.empty()) return;
    const float width = Measure(v, text);
    DrawMeasured(v, target, alignRight ? x - width : x, y, rgb);
}

// Letters and ideographs that stand on their own: shaping never joins them with a neighbour and both
// read left to right, so a line cut between two of them measures and draws as the whole line does.
bool StandsAlone(char16_t c) {
    // The combining voiced sound marks from U+3099 and the middle dot U+30FB are left out, as are
    // surrogates, so a cut between two accepted units parts neither a mark from its kana nor a
    // surrogate pair.
    return (c >= 0x3041 && c <= 0x3096) || (c >= 0x309D && c <= 0x309F) || (c >= 0x30A1 && c <= 0x30FA) ||
           (c >= 0x30FC && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF);
}

bool AsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The end of the piece of a line that starts at `from`: the first place at or after `from + kPieceUnits`
// between two such characters (or before a blank between two ASCII letters), else the end.
int32_t PieceEnd(std::u16string_view text, int32_t from) {
    constexpr int32_t kPieceUnits = 64;
    const int32_t n = static_cast<int32_t>(text.size());
    // The search starts 64 units on, so every piece but the last has at least 64 units. A line of
    // 200 kana is cut at 64, 128 and 192, and the last piece has 8. Text without a cutting place
    // stays one piece, however long.
    for (int32_t p = from + kPieceUnits; p < n; ++p) {
        const char16_t before = text[size_t(p - 1)], at = text[size_t(p)];
        if (StandsAlone(before) && StandsAlone(at)) return p;
        // The blank goes to the following piece. The test of p + 1 keeps the look ahead inside the
        // text.
        if (at == u' ' && AsciiLetter(before) && p + 1 < n && AsciiLetter(text[size_t(p + 1)])) return p;
    }
    return n;
}

// True when less than the whole area may need drawing: a rectangle was marked for update, or the
// list was scrolled since the last paint.
bool PartialPaintPending(const ResultListView& v) {
    return v.hasUpdateRect || v.scrollDistanceX || v.scrollDistanceY;
}

// Copies the list rectangle of the target into the snapshot bitmap (made again only for a new size).
// The part of the list area that a scroll keeps, where it stands in the last picture (empty: nothing
// is kept, or the picture moved both ways, and the area is drawn whole).
ui::Rect KeptSource(const ResultListView& v) {
    const ui::Rect area = ResultListArea(v);
    // An update rectangle outranks a scroll: the distances then count as 0 and the whole area is
    // kept in place.
    const int32_t dx = v.hasUpdateRect ? 0 : v.scrollDistanceX, dy = v.hasUpdateRect ? 0 : v.scrollDistanceY;
    if (dx && dy) return {};
    // A positive distance means the content moves up or left. With an area from 100 to 500 and dy
    // 40, the rows at 140 to 500 are kept and will be put back at 100 to 460.
    ui::Rect r{std::max(area.left, area.left + dx), std::max(area.top, area.top + dy),
               std::min(area.right, area.right + dx), std::min(area.bottom, area.bottom + dy)};
    // A scroll by the area's height or more leaves nothing to keep.
    if (r.right <= r.left || r.bottom <= r.top) return {};
    return r;
}

// Copies the kept part of the target into the snapshot bitmap (made once for the list's size).
bool TakeSnapshot(ResultListView& v, dw::ID2D1RenderTarget* target) {
    // The rectangle is stored in the view because DrawResultList needs it to know where the copied
    // part belongs. A false result makes that step draw the whole area.
    v.snapshotSource = KeptSource(v);
    const ui::Rect& k = v.snapshotSource;
    // The copy takes unsigned coordinates, so a part that begins left of or above the target
    // cannot be taken.
    if (k.right <= k.left || k.left < 0 || k.top < 0) return false;
    // The bitmap gets the size of the whole list rectangle, not of the kept part, so scrolls of
    // different distances can share it.
    const uint32_t w = uint32_t(std::max(0, v.listRect.right - v.listRect.left));
    const uint32_t h = uint32_t(std::max(0, v.listRect.bottom - v.listRect.top));
    if (v.snapshot) {
        const dw::D2D1_SIZE_U size = v.snapshot->GetPixelSize();
        if (size.width != w || size.height != h) v.snapshot.Reset();
    }
    if (!v.snapshot) {
        // Direct2D copies from a target only into a bitmap of the same pixel format, so the format
        // is taken from the target itself.
        dw::D2D1_BITMAP_PROPERTIES props{};
        props.pixelFormat = target->GetPixelFormat();
        target->GetDpi(&props.dpiX, &props.dpiY);
        if (platform::FAILED(target->CreateBitmap({w, h}, nullptr, 0, &props, v.snapshot.Put())))
            return false;
    }
    // This rectangle is in pixels, unlike those of the drawing calls, so it does not go through
    // Dips. The copy lands at the bitmap's origin wherever it came from.
    const dw::D2D1_RECT_U src{uint32_t(k.left), uint32_t(k.top), uint32_t(k.right), uint32_t(k.bottom)};
    const dw::D2D1_POINT_2U origin{0, 0};
    return platform::SUCCEEDED(v.snapshot->CopyFromRenderTarget(&origin, target, &src));
}

int32_t HeaderBottom(const ResultListView& v) {
    return v.listRect.top + v.list->headerHeight;
}

// The first record whose bottom, on screen, is at or below y (list rows only), or null.
HitRecord* FirstRowFrom(ResultListView& v, int32_t screenY, int32_t scrollY) {
    ResultList& l = *v.list;
    const int32_t listY = screenY - v.listRect.top + scrollY;
    // The binary search needs the index in ascending order of bottom. With bottoms 19, 38 and 57,
    // y 38 finds the second row and y 39 the third, so a shared boundary belongs to the upper row.
    auto it = std::lower_bound(l.rowIndex.begin(), l.rowIndex.end(), listY,
                               [](const RowIndexEntry& e, int32_t y) { return e.bottom < y; });
    if (it == l.rowIndex.end()) return nullptr;
    return it->record;
}

ui::Rect RowRect(const ResultListView& v, const HitRecord& row, int32_t scrollY) {
    // The bottom gets one pixel more because a rectangle ends before its bottom, while RowAt
    // counts the row's bottom line as part of the row.
    const int32_t top = v.listRect.top + row.top - scrollY;
    return {v.listRect.left, top, v.listRect.right, v.listRect.top + row.bottom - scrollY + 1};
}

ui::Rect Union(const ui::Rect& a, const ui::Rect& b) {
    // An empty rectangle must not take part: its zeros would stretch the result to the origin.
    if (a.right <= a.left || a.bottom <= a.top) return b;
    if (b.right <= b.left || b.bottom <= b.top) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

void ClearHovered(ResultListView& v, int32_t scrollY, ui::Rect* out) {
    // Writes the rectangle only when a row was marked, so callers set it to empty first. They then
    // join the newly marked row to it, and one repaint covers both the old and the new mark.
    ResultList& l = *v.list;
    if (!l.hovered) return;
    l.hovered->hovered = 0;
    *out = RowRect(v, *l.hovered, scrollY);
    l.hovered = nullptr;
}

// The row under a point below the header: top <= y <= bottom on screen, the upper row on a boundary.
HitRecord* RowAt(ResultListView& v, ui::Point p, int32_t scrollY) {
    ResultList& l = *v.list;
    const ui::Rect area = ResultListArea(v);
    // The search already skips the rows that end above the point, so the loop normally settles on
    // its first row.
    for (HitRecord* row = FirstRowFrom(v, p.y, scrollY); row; row = row->next) {
        const int32_t top = v.listRect.top + row->top - scrollY;
        const int32_t bottom = v.listRect.top + row->bottom - scrollY;
        // A row that starts below the point means the point lies in no row, and the rows after it
        // start lower still.
        if (top > p.y || top >= area.bottom) break;
        if (p.y <= bottom) return row;
    }
    (void)l;
    return nullptr;
}

int BorderNear(const ResultListView& v, int32_t x, int32_t scrollX) {
    // Returns the number of an edge counted from 1, the numbering dragMode uses, or 0 for none.
    // Edge 1, the left end of the first column, is not offered. When two edges are in reach, the
    // left one wins.
    for (int k = 2; k <= 7; ++k) {
        const int32_t at = v.list->columnPositions[k - 1] - scrollX + v.listRect.left;
        if (std::abs(x - at) <= kBorderReach) return k;
    }
    return 0;
}

// The strips that the insets cut off at the bottom and the right, where no row can be pointed at.
bool InBottomOrRightBand(const ResultListView& v, ui::Point p) {
    return p.y >= v.listRect.bottom - v.bottomInset || p.x >= v.listRect.right - v.rightInset;
}

// The pieces of a row's line (cut by PieceEnd) with where each starts in the whole line: measured once,
// by the whole line, so that a piece drawn on its own stands where the whole line would put it (a
// kerning pair across a cut moves nothing further on).
void MeasureLineAnchors(ResultListView& v, HitRecord& row, std::u16string_view text) {
    // The caller must have grown the advance buffers to the text's length. The row's anchors are
    // added in one go, since the row finds them by its first index and their count alone.
    ResultList& l = *v.list;
    const int32_t n = static_cast<int32_t>(text.size());
    GrepMeasureRunAdvances(text.data(), n, Style(v), v.dpiScale, v.advances.data(), v.glyphs.data());
    // Summed in double: the measured width is a float sum, which drifts by pixels along a long line.
    row.firstAnchor = static_cast<uint32_t>(l.lineAnchors.size());
    double x = 0;
    // With 200 kana of 20 pixels each the anchors are (0, 0), (64, 1280), (128, 2560), (192, 3840)
    // and, after the loop, the end (200, 4000): five anchors for four pieces.
    for (int32_t at = 0; at < n;) {
        l.lineAnchors.push_back({at, float(x)});
        const int32_t end = PieceEnd(text, at);
        for (int32_t i = at; i < end; ++i)
            x += v.advances[size_t(i)];
        at = end;
    }
    l.lineAnchors.push_back({n, float(x)});
    // An empty line still gets its end anchor, so its count is 1 rather than -1 and it is not
    // measured again.
    row.anchorCount = static_cast<int32_t>(l.lineAnchors.size() - row.firstAnchor);
    // Anchors appear as rows are drawn, so the list's memory count also rises through painting.
    l.memoryUsed += sizeof(LineAnchor) * uint64_t(row.anchorCount);
    row.textWidth = float(x);
}

// The line text with its matches highlighted: only the pieces that reach the visible part of the cell
// are shaped and drawn.
void DrawLineTextCell(ResultListView& v, dw::ID2D1RenderTarget* target, HitRecord& row, int32_t cellLeft,
                      int32_t top, int32_t visibleLeft, int32_t visibleRight, int32_t rowExtent,
                      uint32_t ink) {
    ResultList& l = *v.list;
    const std::u16string whole = LineTextOf(l, row);
    const std::u16string_view text = std::u16string_view(whole).substr(0, kMaxLineTextUnits);
    const int32_t n = static_cast<int32_t>(text.size());
    if (v.advances.size() < size_t(n) + 1) {
        v.advances.resize(size_t(n) + 1);
        v.glyphs.resize(size_t(n) + 1);
    }
    // Done the first time the row's text cell is drawn; later paints reuse the anchors for as long
    // as the count is not -1.
    if (row.anchorCount < 0) MeasureLineAnchors(v, row, text);
    // The text column widens to the longest line drawn.
    const int32_t needed = l.columnPositions[5] + static_cast<int32_t>(std::ceil(row.textWidth));
    if (needed > l.columnPositions[6]) l.columnPositions[6] = needed + kCellGap;
    if (n == 0) return;
    // The anchors are not contiguous (a deque keeps them in place as it grows): by index.
    auto anchors = [&](int32_t k) -> const LineAnchor& {
        return l.lineAnchors[row.firstAnchor + uint32_t(k)];
    };
    const int32_t pieces = row.anchorCount - 1; // the last anchor is the line's end
    // Relative to the cell's left edge, as the anchors are, so the two compare directly.
    const float left = float(visibleLeft - cellLeft), right = float(visibleRight - cellLeft);
    // The first piece that ends right of the visible part's left edge.
    int32_t first = 0;
    while (first < pieces && anchors(first + 1).x <= left)
        ++first;
    const std::vector<MatchRange> matches = MatchesOf(l, row);
    const uint32_t highlight = Rgb(v.settings->own.Highlight);
    for (int32_t k = first; k < pieces && anchors(k).x < right; ++k) {
        const int32_t start = anchors(k).unit, end = anchors(k + 1).unit;
        // Measures the piece again to bring it into the layout. The results go to the piece's own
        // place in the buffers, so the offsets of the matches index them without conversion.
        GrepMeasureRunAdvances(text.data() + start, end - start, Style(v), v.dpiScale,
                               v.advances.data() + start, v.glyphs.data() + start);
        const float x = float(cellLeft) + anchors(k).x;
        // The piece's share of each match; a share reaching the piece's end ends where the next begins.
        for (const MatchRange& m : matches) {
            // A match at 60 of length 10 over pieces cut at 64 gives the shares 60 to 64 and 64 to
            // 70, each filled with its piece.
            const int32_t a = std::max(start, m.start), b = std::min(end, m.start + m.length);
            if (a >= b) continue;
            double from = x, to;
            for (int32_t i = start; i < a; ++i)
                from += v.advances[size_t(i)];
            // The end comes from the next anchor and not from the sum, as the piece's own advances
            // may add up slightly differently; a gap or a doubly tinted stripe would show in the
            // half-transparent fill.
            if (b == end) {
                to = float(cellLeft) + anchors(k + 1).x;
            } else {
                to = from;
                for (int32_t i = a; i < b; ++i)
                    to += v.advances[size_t(i)];
            }
            Fill(v, target, {float(from), float(top), float(to), float(top + rowExtent)}, highlight, 0.5f);
        }
        // Comes after the fills so that the ink lies over the highlight. Fill leaves the layout
        // alone, so it still holds this piece.
        DrawMeasured(v, target, x, float(top), ink);
    }
}

} // namespace

float GrepMeasureRunAdvances(const char16_t* text, int32_t count, ResultTextStyle& style, float scale,
                             float* advances, int32_t* glyphs) {
    // Without a layout every advance becomes 0 and so does the width, which keeps callers from
    // summing stale values; the glyph buffer is not touched.
    if (!style.ready || !style.layout || count <= 0) {
        std::fill(advances, advances + std::max(count, 0), 0.0f);
        return 0;
    }
    // The measuring call counts in 16 bits. The longest text the list draws, 16,384 units, is well
    // within 32,767.
    const int16_t n = static_cast<int16_t>(std::min<int32_t>(count, INT16_MAX));
    return compose::MeasureRunWidthDWrite(text, style.layout.Get(), advances, glyphs, n, scale, false, false);
}

bool BuildResultStyleLayout(ResultTextStyle& s, dw::IDWriteFactory* factory, double conversionDpiY,
                            double deviceDpiY, float pixelsPerDip) {
    // Cleared first, so each early return leaves a style that measures as 0 and draws no text.
    s.ready = false;
    s.layout.Reset();
    s.sink.Reset();
    s.source.Reset();
    if (!factory || deviceDpiY <= 0) return false;
    platform::ComPtr<dw::IDWriteGdiInterop> interop;
    factory->GetGdiInterop(interop.Put());
    const fonts::ResolvedFamily family =
        fonts::ResolveFamilyOfFace(interop.Get(), s.logFont.lfFaceName, s.bold != 0);
    fonts::DWriteVariantSpec spec;
    spec.family = family.name.data();
    spec.weight = family.weight;
    // Points to DIPs: with both resolutions at 96, 10.5 points become 14. A conversion resolution
    // of 144 on a 96 device gives 21.
    spec.size = static_cast<float>(s.pointSize * 96.0 * conversionDpiY / 72.0 / deviceDpiY);
    spec.fallback = fonts::FallbackKind::Main;
    spec.fallbackBold = s.bold != 0;
    if (platform::FAILED(fonts::MakeDWriteVariant(factory, interop.Get(), spec, s.source, s.sink, s.layout)))
        return false;
    const dw::DWRITE_FONT_METRICS& m = s.layout->mainMetrics;
    // Guards the division below.
    if (m.designUnitsPerEm == 0) return false;
    // Pixels per design unit. With an em of 14 DIPs, 1000 design units and 1.5 pixels per DIP it
    // is 0.021, so an ascent of 880 becomes 18.48 pixels.
    const double unit = double(s.layout->emSize[0]) / m.designUnitsPerEm * pixelsPerDip;
    s.ascent = m.ascent * unit;
    s.descent = m.descent * unit;
    s.lineGap = m.lineGap * unit;
    // Set last, when the layout and the metrics the row heights depend on are both in place.
    s.ready = true;
    return true;
}

// The part that holds rows: below the header and inside the insets. Painting, keeping the old
// picture and hit-testing all use it, so they agree on its edges.
ui::Rect ResultListArea(const ResultListView& v) {
    return {v.listRect.left + v.leftInset, HeaderBottom(v), v.listRect.right - v.rightInset,
            v.listRect.bottom - v.bottomInset};
}

ui::Rect GetResultListPaintRect(const ResultListView& v) {
    ui::Rect r = v.listRect;
    // Only the left and top edges move: a list at (100, 200) gives a rectangle from (90, 190) to
    // the same right and bottom.
    r.left -= 10;
    r.top -= 10;
    return r;
}

// Decides whether the last picture can be reused and leaves the answer in snapshotTaken. It is
// true only if a picture was drawn before, a partial paint is pending and the copy succeeded.
void DrawResultListHeader(ResultListView& v, dw::ID2D1RenderTarget* target, int32_t scrollX) {
    const GrepOwnSettings& o = v.settings->own;
    // The target still shows the last paint: a partial paint keeps it before the target is cleared.
    v.snapshotTaken = v.pictureShown && PartialPaintPending(v) && TakeSnapshot(v, target);
    target->SetAntialiasMode(dw::D2D1_ANTIALIAS_MODE_ALIASED);
    const dw::D2D1_MATRIX_3X2_F identity = dw::IdentityMatrix();
    target->SetTransform(&identity);
    const dw::D2D1_COLOR_F border = dw::ColorFromRgb(Rgb(o.Border));
    // This clears the whole target, rows included, so DrawResultList has to follow in the same
    // paint.
    target->Clear(&border);
    ResultList& l = *v.list;
    const float left = float(v.listRect.left + v.leftInset);
    const float right = float(v.listRect.right - v.rightInset);
    const float top = float(v.listRect.top);
    const float bottom = float(HeaderBottom(v));
    Fill(v, target, {left, top, right, bottom}, Rgb(o.HeaderBorder));
    // A line is centred on its coordinates, so half a pixel is taken off to fill one pixel row:
    // with the bottom at 60 it runs at 59.5 and covers 59 to 60.
    Line(v, target, left, bottom - 0.5f, right, bottom - 0.5f, kHeaderLineColor, 1.0f);
    // Starts at 1, as the first column has no line at its left edge.
    for (int k = 1; k < kColumnCount; ++k) {
        const float x = float(l.columnPositions[k] - scrollX + v.listRect.left) + 0.5f;
        Line(v, target, x, top, x, bottom, kHeaderLineColor, 1.0f);
    }
    for (int k = 0; k < 6; ++k) {
        const float x = float(l.columnPositions[k] + kCellGap - scrollX + v.listRect.left);
        DrawText(v, target, kColumnTitles[k], x, top, Rgb(o.Header), false);
    }
}

void DrawResultList(ResultListView& v, dw::ID2D1RenderTarget* target, int32_t scrollX, int32_t scrollY,
                    int16_t pathMode) {
    ResultList& l = *v.list;
    const GrepOwnSettings& o = v.settings->own;
    const ui::Rect area = ResultListArea(v);
    ui::Rect clip = area;
    // A partial paint puts the last picture back first (the header step cleared the target).
    const bool partial = v.snapshotTaken && PartialPaintPending(v);
    // A snapshot serves one paint; the next header step must take its own.
    v.snapshotTaken = false;
    if (partial) {
        // The header's text left the transform of its last title behind.
        const dw::D2D1_MATRIX_3X2_F identity = dw::IdentityMatrix();
        target->SetTransform(&identity);
        const dw::D2D1_RECT_F areaDips = Dips(v, area.left, area.top, area.right, area.bottom);
        target->PushAxisAlignedClip(&areaDips, dw::D2D1_ANTIALIAS_MODE_ALIASED);
        // The kept part goes back where the scroll moved it.
        const ui::Rect& k = v.snapshotSource;
        // The same rule as in KeptSource; the two must agree, or the kept part lands in the wrong
        // place.
        const int32_t dx = v.hasUpdateRect ? 0 : v.scrollDistanceX,
                      dy = v.hasUpdateRect ? 0 : v.scrollDistanceY;
        const dw::D2D1_RECT_F dest = Dips(v, k.left - dx, k.top - dy, k.right - dx, k.bottom - dy);
        // Read from the bitmap's origin, where TakeSnapshot put the part whatever its place on the
        // target.
        const dw::D2D1_RECT_F src = Dips(v, 0, 0, k.right - k.left, k.bottom - k.top);
        target->DrawBitmap(v.snapshot.Get(), &dest, 1.0f, dw::D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR,
                           &src);
        target->PopAxisAlignedClip();
        // What is left to draw is the marked rectangle or the strip the scroll uncovered. With an
        // area from 100 to 500, a distance of 40 leaves 460 to 500 and one of -40 leaves 100 to
        // 140.
        if (v.hasUpdateRect) {
            clip = {std::max(area.left, v.updateRect.left), std::max(area.top, v.updateRect.top),
                    std::min(area.right, v.updateRect.right), std::min(area.bottom, v.updateRect.bottom)};
        } else if (v.scrollDistanceY > 0) {
            clip.top = std::max(area.top, area.bottom - v.scrollDistanceY);
        } else if (v.scrollDistanceY < 0) {
            clip.bottom = std::min(area.bottom, area.top - v.scrollDistanceY);
        } else if (v.scrollDistanceX > 0) {
            clip.left = std::max(area.left, area.right - v.scrollDistanceX);
        } else if (v.scrollDistanceX < 0) {
            clip.right = std::min(area.right, area.left - v.scrollDistanceX);
        }
    }
    // Reset after a whole paint too, since that has also covered whatever was pending.
    v.hasUpdateRect = false;
    v.scrollDistanceX = v.scrollDistanceY = 0;
    if (clip.right > clip.left && clip.bottom > clip.top) {
        // The band is cleared first: the restored picture may show rows there that moved away.
        Fill(v, target, {float(clip.left), float(clip.top), float(clip.right), float(clip.bottom)},
             Rgb(o.Border));
        // While the run goes on an empty list stays blank; the message waits until the run has
        // finished.
        if (!l.first) {
            if (l.runFinished)
                DrawText(v, target, kNoHitsText, float(10 - scrollX + v.listRect.left), float(area.top),
                         Rgb(o.Standard), false);
        } else {
            // The height of the highlight and the place of the hover line, without the line gap:
            // 14.6 and 3.9 give 18.
            const int32_t rowExtent = static_cast<int32_t>(std::floor(l.style.ascent + l.style.descent));
            std::u16string pathText;
            for (HitRecord* row = FirstRowFrom(v, clip.top, scrollY); row; row = row->next) {
                const int32_t top = v.listRect.top + row->top - scrollY;
                if (top >= clip.bottom) break;
                // The clip reaches five pixels past the row's bottom, so that what is drawn just
                // below the text is not cut at the row's edge.
                const int32_t bottom = v.listRect.top + row->bottom - scrollY + 5;
                const HitFile& file = FileOf(l, *row);
                for (int k = 0; k < 6; ++k) {
                    const int32_t cellLeft = l.columnPositions[k] - scrollX + v.listRect.left;
                    const int32_t cellRight = l.columnPositions[k + 1] - kCellGap - scrollX + v.listRect.left;
                    const int32_t l0 = std::max(cellLeft, clip.left), r0 = std::min(cellRight, clip.right);
                    const int32_t t0 = std::max(top, clip.top), b0 = std::min(bottom, clip.bottom);
                    // Cells outside the band are skipped before any text is measured. A row whose
                    // text column is out of view therefore gets no anchors and does not widen the
                    // column yet.
                    if (r0 <= l0 || b0 <= t0) continue;
                    // The clip rectangle is subject to the current transform, and the cell before
                    // may have left its text's transform behind.
                    const dw::D2D1_MATRIX_3X2_F identity = dw::IdentityMatrix();
                    target->SetTransform(&identity);
                    const dw::D2D1_RECT_F cell = Dips(v, l0, t0, r0, b0);
                    target->PushAxisAlignedClip(&cell, dw::D2D1_ANTIALIAS_MODE_ALIASED);
                    const uint32_t ink = Rgb(o.Standard);
                    switch (k) {
                    case 0:
                        DrawText(v, target, settings::FormatIntThousands(row->number, 15), float(cellRight),
                                 float(top), ink, true);
                        break;
                    case 1:
                        ExtractPathPart(pathMode, file.path, pathText);
                        DrawText(v, target, platform::DisplayName(pathText), float(cellLeft), float(top), ink,
                                 false);
                        break;
                    case 2:
                        DrawText(v, target, file.title, float(cellLeft), float(top), ink, false);
                        break;
                    case 3:
                        DrawText(v, target, file.author, float(cellLeft), float(top), ink, false);
                        break;
                    case 4:
                        DrawText(v, target, settings::FormatIntThousands(row->lineNumber, 15),
                                 float(cellRight), float(top), ink, true);
                        break;
                    case 5:
                        DrawLineTextCell(v, target, *row, cellLeft, top, std::max(cellLeft, clip.left),
                                         std::min(cellRight, clip.right), rowExtent, ink);
                        break;
                    }
                    // Drawn within each cell's clip, so the line is interrupted at the gaps
                    // between the columns.
                    if (row->hovered) {
                        const float y = float(top + rowExtent);
                        Line(v, target, float(l0), y, float(r0), y, kHoverColor, 2.0f);
                    }
                    // Must pair with the push above; a way out of the cell between the two would
                    // leave the target clipped.
                    target->PopAxisAlignedClip();
                }
            }
        }
    }
    v.pictureShown = true;
}

void FillResultListFooter(ResultListView& v, dw::ID2D1RenderTarget* target) {
    // The fill starts below the horizontal bar when that is shown: a bottom of 600, an inset of 40
    // and a bar of 17 give 577, and without the bar 560.
    const float top = float(v.listRect.bottom - v.bottomInset + (v.hBarShown ? v.hBarHeight : 0));
    Fill(v, target, {float(v.listRect.left), top, float(v.listRect.right - 1), float(v.listRect.bottom - 1)},
         Rgb(v.settings->own.FooterBorder));
}

// Returns 0 over a column edge or during a drag, 1 on a row, 2 when busy over the list area and 3
// elsewhere. The out rectangle receives what needs repainting.
int TrackResultListMouse(ResultListView& v, ui::Point p, int32_t scrollX, int32_t scrollY, ui::Rect* out,
                         bool busy) {
    ResultList& l = *v.list;
    const auto guard = LockResultListForWindow(l);
    *out = {};
    ClearHovered(v, scrollY, out);
    if (v.dragging && v.dragMode >= 2 && v.dragMode <= 7) {
        const int m = v.dragMode - 1;
        const int32_t wanted = p.x - v.listRect.left + scrollX;
        // A column cannot be dragged narrower than 50 pixels; below that the edge stays where it
        // last was.
        if (wanted >= l.columnPositions[m - 1] + 50) {
            const int32_t shift = wanted - l.columnPositions[m];
            // Every edge from the dragged one on moves by the same shift, so the columns to its
            // right keep their widths: moving 120 to 150 also moves 900 to 930.
            for (int k = m; k < kColumnCount; ++k)
                l.columnPositions[k] += shift;
        }
        *out = ResultListArea(v);
        // The header's lines and titles move with the edge, so the rectangle is extended to cover
        // it.
        out->top = v.listRect.top;
        return 0;
    }
    if (p.y >= HeaderBottom(v)) {
        v.dragging = false;
        if (InBottomOrRightBand(v, p)) return 3;
        if (busy) return 2;
        if (!l.first) return 3;
        HitRecord* row = RowAt(v, p, scrollY);
        if (!row) return 3;
        // The row's flag is what painting reads and the list's pointer is what ClearHovered
        // follows, so both must be set together.
        row->hovered = 1;
        l.hovered = row;
        *out = Union(*out, RowRect(v, *row, scrollY));
        return 1;
    }
    return BorderNear(v, p.x, scrollX) ? 0 : 3;
}

int HitTestResultList(ResultListView& v, ui::Point p, int32_t scrollX, int32_t scrollY, ui::Rect* out,
                      bool refuse) {
    ResultList& l = *v.list;
    const auto guard = LockResultListForWindow(l);
    *out = {};
    ClearHovered(v, scrollY, out);
    if (p.y >= HeaderBottom(v)) {
        // The old mark is already gone here, so the out rectangle can hold an area to repaint even
        // when the click is refused.
        if (refuse) return 2;
        if (!l.first) return 3;
        HitRecord* row = RowAt(v, p, scrollY);
        if (!row) return 3;
        // Called with the list locked, so a run cannot append until it returns. The callback must
        // not clear the list, because the row is used again right after.
        if (v.openHit) v.openHit(FileOf(l, *row).path, row->lineNumber);
        row->hovered = 1;
        l.hovered = row;
        *out = Union(*out, RowRect(v, *row, scrollY));
        return 1;
    }
    if (const int k = BorderNear(v, p.x, scrollX)) {
        // Only records which edge was caught; TrackResultListMouse moves it once v.dragging is set
        // as well.
        v.dragMode = k;
        return 0;
    }
    return 3;
}

bool MarkLastResultRow(ResultListView& v, int32_t scrollY, ui::Rect* out) {
    ResultList& l = *v.list;
    const auto guard = LockResultListForWindow(l);
    *out = {};
    ClearHovered(v, scrollY, out);
    // On an empty list nothing is marked.
    if (!l.last) return false;
    l.last->hovered = 1;
    l.hovered = l.last;
    *out = Union(*out, RowRect(v, *l.last, scrollY));
    return true;
}

// False during a drag, over the list area outside the bands even where no row lies, and near a
// column edge in the header.
bool IsResultListPlainCursor(const ResultListView& v, ui::Point p, int32_t scrollX) {
    if (v.dragging) return false;
    if (p.y >= HeaderBottom(v)) return InBottomOrRightBand(v, p);
    return BorderNear(v, p.x, scrollX) == 0;
}

} // namespace grep
