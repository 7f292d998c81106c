/*
 * Finds, for one display line, either the selection between two points or the rectangle of one
 * selection range, by running the renderer's walk over a shut gate. Begin refuses lines that
 * cannot be walked, WalkRequest points a copy of the caller's request at a GeometrySink, the walk
 * feeds that sink its placed pieces, and End turns the outcome into the return value or the page
 * hints. GDI walks deliver integer positions and DirectWrite walks float ones; templates in the
 * sink serve both. The remaining entry points only choose or build the measuring surface.
 */
#include "geometry/line_geometry.h"

#include <algorithm>
#include <array>
#include <climits>
#include <type_traits>
#include <vector>

#include "compose/selection_range.h"
#include "geometry/run_hit_tests.h"
#include "platform/base/version.h"
#include "render/gated_surface.h"
#include "render/highlights.h"
#include "render/line_surface_d2d.h"
#include "render/line_walk_d2d.h"
#include "render/line_walk_gdi.h"

namespace geometry {

namespace {

using platform::Point;
using platform::Rect;

// Stands in for the far edge of a line-end piece in selection mode, so a point well beyond the
// text still falls inside the piece.
constexpr int32_t kFarEdge = 9999999;

Rect RangeRectOf(bool vertical, int32_t along, int first, int count, int start, int length, const Rect& piece,
                 const int32_t* advances) {
    return render::RangeRect(vertical, along, first, count, start, length, piece, advances);
}
// Wraps the out parameter of the float version, so that Measure can call one name for either
// number type.
Rect RangeRectOf(bool vertical, float along, int first, int count, int start, int length, const Rect& piece,
                 const float* advances) {
    Rect out{};
    render::RangeRectD2D(vertical, along, first, count, start, length, piece, advances, out);
    return out;
}

// Receives the walk's pieces: hit tests in selection mode, the wanted range's rectangle in range mode.
class GeometrySink final : public render::PieceSink {
public:
    GeometrySink(compose::DisplayLine& line, const GeometryRequest& r) : line_(line), r_(r) {
        cursor_ = line.selectionRanges.get();
    }
    void Piece(const render::PlacedPiece<int32_t>& p) override { Take(p); }
    void Piece(const render::PlacedPiece<float>& p) override { Take(p); }
    bool Done() const override { return found_; }
    // Replaced by each hit test, so after the walk it holds what the last tested piece returned,
    // or null if none was tested.
    compose::SelectionRange* last = nullptr;

private:
    template <class Number> void Take(const render::PlacedPiece<Number>& p) {
        if (p.count <= 0) return;
        Rect piece = p.piece;
        // A selection that runs past the line's end takes in its line break.
        if (p.lineEnd && r_.mode == kSelectionMode) (p.vertical ? piece.bottom : piece.right) = kFarEdge;
        if (r_.mode == kSelectionMode) Select(p, piece);
        else Measure(p, piece);
    }

    // Positions are narrowed to 16 bits for the hit tests, so they must not exceed 32767. Begin
    // has already refused a request without both points, which is why they are dereferenced
    // unchecked. An across piece is tested for first, since it can belong to a vertical line as
    // well.
    template <class Number> void Select(const render::PlacedPiece<Number>& p, const Rect& piece) {
        const auto first = static_cast<int16_t>(p.first);
        const auto count = static_cast<int16_t>(p.count);
        const Point a = *r_.anchor, c = *r_.current;
        if constexpr (std::is_floating_point_v<Number>) {
            if (p.across) last = HitTestRunDWriteAcross(line_, p.along, first, count, p.advances, piece, p.line, a, c);
            else if (p.vertical)
                last = HitTestRunDWriteV(line_, p.along, first, count, p.advances, piece, p.line, a, c, p.fromFirst);
            else last = HitTestRunDWriteH(line_, p.along, first, count, p.advances, piece, p.line, a, c, p.fromFirst);
        } else {
            if (p.across) last = HitTestRunGdiAcross(line_, p.along, first, count, p.advances, piece, p.line, a, c);
            else if (p.vertical) last = HitTestRunGdiV(line_, p.along, first, count, p.advances, piece, p.line, a, c);
            else last = HitTestRunGdiH(line_, p.along, first, count, p.advances, piece, p.line, a, c);
        }
    }

    // The range cursor moves forward only; the wanted range yields the part that lies in the first piece
    // holding it.
    template <class Number> void Measure(const render::PlacedPiece<Number>& p, const Rect& piece) {
        if (found_ || !r_.wantedRange || !r_.outRect) return;
        const int p0 = p.first, end = p.first + p.count;
        // Drops ranges that end at or before this piece: with p0 = 10, a range of start 4 and
        // length 6 is passed. This relies on ranges and pieces both coming in ascending line
        // position.
        while (cursor_ && cursor_->start + cursor_->length <= p0)
            cursor_ = cursor_->next.get();
        for (const compose::SelectionRange* range = cursor_; range && range->start < end; range = range->next.get()) {
            // Compared by address, so wantedRange must be a node of this line's own list; an equal
            // copy would not be found.
            if (range == r_.wantedRange) {
                int start = range->start, length = range->length;
                // A line end yields its whole piece.
                if (p.lineEnd) {
                    start = p0;
                    length = p.count;
                }
                // A piece set across a column is measured along x, like one in a horizontal line.
                const bool alongX = p.across || !p.vertical;
                *r_.outRect = RangeRectOf(!alongX, p.along, p0, p.count, start, length, piece, p.advances);
                found_ = true;
                return;
            }
            // A range running past the piece stays under the cursor, because the next piece may
            // hold its rest. With a piece ending at 15, a range 10 to 12 is passed, but one from
            // 12 to 18 is kept.
            if (range->start + range->length > end) return;
            cursor_ = range->next.get();
        }
    }

    compose::DisplayLine& line_;
    const GeometryRequest& r_;
    const compose::SelectionRange* cursor_ = nullptr;
    bool found_ = false;
};

// Starts a call: false when the line is not walked (no font set, no anchor, no source).
bool Begin(compose::DisplayLine& line, const GeometryRequest& r) {
    const compose::TextRun* first = line.firstRun.get();
    if (!first || !first->fontSet) return false;
    if (r.mode == kSelectionMode) {
        // Cleared before the points are checked, so a call without an anchor or current point
        // still leaves the line with no selection.
        compose::ClearLineSelection(line);
        if (!r.anchor || !r.current) return false;
    }
    return line.textBlock != nullptr && r.draw.scale && r.draw.settings && r.draw.carried;
}

// Works on a copy, but the carried values are reached through a pointer, so the caller's own
// advance. The clip limits are halved so that even its width, 1073741823 + 1073741824 =
// 2147483647, still fits in 32 bits.
render::LineDrawRequest WalkRequest(compose::DisplayLine& line, const GeometryRequest& r, GeometrySink& sink) {
    render::LineDrawRequest d = r.draw;
    d.line = &line;
    d.pieces = &sink;
    // No clip test: every run is handled.
    d.clip = Rect{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
    d.level = 0;
    d.startRun = d.stopRun = nullptr;
    d.currentRange = nullptr;
    return d;
}

compose::SelectionRange* End(compose::DisplayLine& line, const GeometryRequest& r, const GeometrySink& sink) {
    if (r.mode == kSelectionMode) return (line.lineFlags & compose::kLineNotParagraphEnd) ? sink.last : nullptr;
    // Reads the rectangle as it stands after the walk; if no piece held the range, that is
    // whatever the caller put there.
    if (r.outRect && r.hintY && r.hintX) RangeHints(r.pageRect, r.draw.origin, *r.outRect, *r.hintY, *r.hintX);
    return nullptr;
}

} // namespace

void RangeHints(const Rect& pageRect, Point origin, const Rect& rect, int16_t& hintY, int16_t& hintX) {
    // Integer thirds, with the remainder falling to the last: for 0 to 100 the bounds are 33 and
    // 66, so 33 gives 0, 34 and 66 give 1, and 67 or -1 gives 2.
    auto third = [](int32_t lo, int32_t hi, int32_t v) -> int16_t {
        const int32_t t1 = lo + (hi - lo) / 3, t2 = lo + 2 * ((hi - lo) / 3);
        if (v < lo || v > t2) return 2;
        return v > t1 ? 1 : 0;
    };
    // The page is moved into the rectangle's coordinates first: top 50 and bottom 350 with
    // origin.y 20 become 30 to 330, so a rect.top of 200 gives 1.
    hintY = third(pageRect.top - origin.y, pageRect.bottom - origin.y, rect.top);
    hintX = third(pageRect.left - origin.x, pageRect.right - origin.x, rect.left);
}

// The scrapbook window forces DirectWrite on from 6.3 and off before it; vertical writing counts
// only before it.
bool GeometryUsesDWrite(bool dwriteFlag, bool verticalWriting, bool scrapbook) {
    if (platform::IsWindowsVersionOrGreater(6, 3)) return scrapbook || dwriteFlag;
    return dwriteFlag && !verticalWriting && !scrapbook;
}

compose::SelectionRange* MapLineGeometry(compose::DisplayLine& line, const GeometryRequest& request,
                                         render::LineSurface& device) {
    if (!Begin(line, request)) return nullptr;
    GeometrySink sink(line, request);
    const render::LineDrawRequest d = WalkRequest(line, request, sink);
    render::GatedSurface measuring(device);
    // Must be shut before the walk starts, as the renderer's walk issues its drawing calls to this
    // surface.
    measuring.SetOpen(false);
    render::DrawDisplayLine(d, measuring);
    return End(line, request, sink);
}

compose::SelectionRange* MapLineGeometry(compose::DisplayLine& line, const GeometryRequest& request,
                                         render::D2DLineSurface& device) {
    if (!Begin(line, request)) return nullptr;
    GeometrySink sink(line, request);
    const render::LineDrawRequest d = WalkRequest(line, request, sink);
    render::GatedSurfaceOf<float, fonts::FlowLayout*> measuring(device);
    measuring.SetOpen(false);
    render::DrawDisplayLineD2D(d, measuring);
    return End(line, request, sink);
}

compose::SelectionRange* MapLineGeometryGdi(compose::DisplayLine& line, platform::gfx::HDC dc,
                                            const GeometryRequest& request) {
    render::GdiSurface device(dc);
    return MapLineGeometry(line, request, device);
}

compose::SelectionRange* MapLineGeometryDWrite(compose::DisplayLine& line, const GeometryRequest& request,
                                               float pixelsPerDip) {
    // Measuring needs the layouts and the scale only; with no target nothing can be drawn.
    render::D2DLineContext context;
    // Zero, negative and NaN scales all fail the comparison and become 1.
    context.pixelsPerDip = pixelsPerDip > 0 ? pixelsPerDip : 1.0f;
    render::D2DSurface<float> device(context);
    return MapLineGeometry(line, request, device);
}

compose::SelectionRange* MapLineGeometryWith(bool dwrite, compose::DisplayLine& line,
                                             const GeometryRequest& request, const PassDevices& devices) {
    // A given surface is used only for its own kind of pass: with dwrite set, gdiSurface and dc
    // are ignored.
    if (dwrite) {
        if (devices.d2dSurface) return MapLineGeometry(line, request, *devices.d2dSurface);
        return MapLineGeometryDWrite(line, request, devices.pixelsPerDip);
    }
    if (devices.gdiSurface) return MapLineGeometry(line, request, *devices.gdiSurface);
    return MapLineGeometryGdi(line, devices.dc, request);
}

} // namespace geometry
