// Nested walks: a stretch of the line that a note sets small, with its ruby, drawn by a second walk of
// the same line. That walk goes over the runs before the piece only to reach the same pen, base text and
// carried state; a surface gate keeps it from drawing them a second time.
#pragma once

#include "render/line_surface.h"
#include "render/line_walk.h"

namespace render {

// Passes every call on while open; when closed it still selects fonts, aligns and measures, but draws
// nothing.
template <class Number, class Font> class GatedSurfaceOf final : public BasicLineSurface<Number, Font> {
public:
    using Surface = BasicLineSurface<Number, Font>;
    explicit GatedSurfaceOf(Surface& inner) : inner_(inner) {}
    void SetOpen(bool open) { open_ = open; }
    bool Open() const { return open_; }
    Surface& Inner() { return inner_; }

    Font SelectFont(Font font) override { return inner_.SelectFont(font); }
    uint32_t SetTextAlign(uint32_t align) override { return inner_.SetTextAlign(align); }
    void SetTextColor(platform::gfx::COLORREF colour) override { inner_.SetTextColor(colour); }
    void Measure(const char16_t* text, int count, Number* extents, Number& total) override {
        inner_.Measure(text, count, extents, total);
    }
    void MeasureAdvances(const char16_t* text, int count, Number* advances, Number& total) override {
        inner_.MeasureAdvances(text, count, advances, total);
    }
    void KeepGlyphOffsets(bool keep) override { inner_.KeepGlyphOffsets(keep); }
    void DrawText(Number x, Number y, const platform::Rect& clip, const char16_t* text, int count,
                  const Number* advances) override {
        if (open_) inner_.DrawText(x, y, clip, text, count, advances);
    }
    void FillRect(const platform::Rect& rect, platform::gfx::COLORREF colour, bool blend) override {
        if (open_) inner_.FillRect(rect, colour, blend);
    }
    void DrawLines(const PenSpec& pen, const Segment* segments, int count) override {
        if (open_) inner_.DrawLines(pen, segments, count);
    }
    void DrawPolyline(const PenSpec& pen, const platform::Point* points, int count) override {
        if (open_) inner_.DrawPolyline(pen, points, count);
    }
    // Closed, a picture is placed as its back end would place it, and neither decoded nor drawn.
    bool DrawPicture(const PictureRun& run, ImagePlace& place) override {
        if (open_) return inner_.DrawPicture(run, place);
        PictureRun placed = run;
        placed.lookAhead = true;
        return inner_.DrawPicture(placed, place);
    }

private:
    Surface& inner_;
    bool open_ = true;
};

using GatedSurface = GatedSurfaceOf<int32_t, fonts::GdiFontHandle>;

// The request of the walk that draws a piece: the caller's request with the carried values as they were
// when the caller began (a copy, so that the caller's stay untouched), the level (31 sets the piece on
// the ascent side, 32 on the descent side) and the runs where the piece starts and where it stops.
inline LineDrawRequest NestedPieceRequest(const LineDrawRequest& caller, CarriedValues& copy, int32_t level,
                                          const compose::TextRun* start, const compose::TextRun* stop) {
    LineDrawRequest r = caller;
    r.carried = &copy;
    r.level = level;
    r.startRun = start;
    r.stopRun = stop;
    return r;
}

} // namespace render
