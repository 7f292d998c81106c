// What the line walk draws on: the few device calls of a renderer behind one interface, so that the same
// walk can draw on a device context or a Direct2D render target, measure without drawing, or be recorded
// in tests.
#pragma once

#include <cstdint>

#include "fonts/font_set.h"
#include "platform/base/geometry.h"
#include "platform/gfx/gdi.h"
#include "render/image_runs.h"

namespace render {

struct Segment {
    platform::Point from;
    platform::Point to;
    bool operator==(const Segment& o) const {
        return from.x == o.from.x && from.y == o.from.y && to.x == o.to.x && to.y == o.to.y;
    }
};

struct PenSpec {
    platform::gfx::COLORREF colour = 0;
    int style = platform::gfx::PS_SOLID;
    float width = 0; // GDI: whole pixels, 0 draws one pixel wide; Direct2D: device-independent pixels
    bool doubleLine = false; // the second of two segments is the outer line of a double side line
};

// Number: the positions and advances of the walk's number model; Font: what selects a font of a set.
template <class Number, class Font> class BasicLineSurface {
public:
    virtual ~BasicLineSurface() = default;
    // Returns the font displaced.
    virtual Font SelectFont(Font font) = 0;
    virtual uint32_t SetTextAlign(uint32_t align) = 0; // returns the previous alignment
    virtual void SetTextColor(platform::gfx::COLORREF colour) = 0;
    // Cumulative extents of count units in the selected font, and the whole extent.
    virtual void Measure(const char16_t* text, int count, Number* extents, Number& total) = 0;
    // The advance of each unit, and the whole extent.
    virtual void MeasureAdvances(const char16_t* text, int count, Number* advances, Number& total) {
        Measure(text, count, advances, total);
        for (int i = count - 1; i > 0; --i)
            advances[i] -= advances[i - 1];
    }
    // Whether the next measuring keeps the glyph offsets of shaping (ligatures of colour fonts); only
    // surfaces that shape read it.
    virtual void KeepGlyphOffsets(bool) {}
    // Draws clipped to clip with explicit advances.
    virtual void DrawText(Number x, Number y, const platform::Rect& clip, const char16_t* text, int count,
                          const Number* advances) = 0;
    // A filled rectangle; blend: the colour at half opacity over what is drawn.
    virtual void FillRect(const platform::Rect& rect, platform::gfx::COLORREF colour, bool blend) = 0;
    // Separate lines, and one connected line through points.
    virtual void DrawLines(const PenSpec& pen, const Segment* segments, int count) = 0;
    virtual void DrawPolyline(const PenSpec& pen, const platform::Point* points, int count) = 0;
    // An inline picture drawn where PlaceImage puts it, its place given back; false when nothing was drawn
    // and the walk is to move nothing for it. Surfaces that draw no pictures place it by its header.
    virtual bool DrawPicture(const PictureRun& run, ImagePlace& place) {
        place = PlacePictureFromHeader(run);
        return true;
    }
    // One-pixel solid lines in a colour.
    void DrawSegments(platform::gfx::COLORREF colour, const Segment* segments, int count) {
        DrawLines(PenSpec{colour}, segments, count);
    }
};

// The surface of the GDI renderer: integer pixels, GDI fonts.
using LineSurface = BasicLineSurface<int32_t, fonts::GdiFontHandle>;

// Draws on a GDI device context.
class GdiSurface final : public LineSurface {
public:
    explicit GdiSurface(platform::gfx::HDC dc) : dc_(dc) {}
    fonts::GdiFontHandle SelectFont(fonts::GdiFontHandle font) override;
    uint32_t SetTextAlign(uint32_t align) override;
    void SetTextColor(platform::gfx::COLORREF colour) override;
    void Measure(const char16_t* text, int count, int32_t* extents, int32_t& total) override;
    void DrawText(int x, int y, const platform::Rect& clip, const char16_t* text, int count,
                  const int32_t* advances) override;
    void FillRect(const platform::Rect& rect, platform::gfx::COLORREF colour, bool blend) override;
    void DrawLines(const PenSpec& pen, const Segment* segments, int count) override;
    void DrawPolyline(const PenSpec& pen, const platform::Point* points, int count) override;
    bool DrawPicture(const PictureRun& run, ImagePlace& place) override;

private:
    platform::gfx::HDC dc_;
};

} // namespace render
