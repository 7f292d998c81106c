/*
 * Carries out the line walk's drawing calls on a GDI device context. The selected font, alignment
 * and text colour live in the context itself, so they must be set before the measuring and drawing
 * that depend on them. Half-opaque fills go through GDI+, the rest through plain GDI.
 */
#include "render/line_surface.h"

#include "platform/gfx/gdiplus.h"

namespace render {

namespace gfx = platform::gfx;

fonts::GdiFontHandle GdiSurface::SelectFont(fonts::GdiFontHandle font) {
    return static_cast<fonts::GdiFontHandle>(gfx::SelectObject(dc_, font));
}

uint32_t GdiSurface::SetTextAlign(uint32_t align) {
    return gfx::SetTextAlign(dc_, align);
}

void GdiSurface::SetTextColor(gfx::COLORREF colour) {
    gfx::SetTextColor(dc_, colour);
}

void GdiSurface::Measure(const char16_t* text, int count, int32_t* extents, int32_t& total) {
    platform::Size size{};
    // With no fit count asked for, the maximum extent is ignored and all count units are measured.
    // The extents are cumulative, as the interface wants them.
    gfx::GetTextExtentExPointW(dc_, text, count, -1, nullptr, extents, &size);
    total = size.cx;
}

void GdiSurface::DrawText(int x, int y, const platform::Rect& clip, const char16_t* text, int count,
                          const int32_t* advances) {
    gfx::ExtTextOutW(dc_, x, y, gfx::ETO_CLIPPED, &clip, text, static_cast<uint32_t>(count), advances);
}

void GdiSurface::FillRect(const platform::Rect& rect, gfx::COLORREF colour, bool blend) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    if (!blend) {
        gfx::HBRUSH brush = gfx::CreateSolidBrush(colour);
        gfx::FillRect(dc_, &rect, brush);
        gfx::DeleteObject(brush);
        return;
    }
    gfx::GpGraphics* graphics = nullptr;
    if (gfx::GdipCreateFromHDC(dc_, &graphics) != gfx::Ok || !graphics) return;
    // COLORREF holds red in its lowest byte and ARGB holds blue there, so the channels are
    // reordered under an alpha of 0x80: red 0x000000FF becomes 0x80FF0000.
    const gfx::ARGB argb = 0x80000000u | (uint32_t{gfx::GetRValue(colour)} << 16) |
                           (uint32_t{gfx::GetGValue(colour)} << 8) | gfx::GetBValue(colour);
    gfx::GpSolidFill* brush = nullptr;
    if (gfx::GdipCreateSolidFill(argb, &brush) == gfx::Ok && brush) {
        gfx::GdipFillRectangleI(graphics, brush, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top);
        gfx::GdipDeleteBrush(brush);
    }
    gfx::GdipDeleteGraphics(graphics);
}

void GdiSurface::DrawLines(const PenSpec& spec, const Segment* segments, int count) {
    // The width is cut to whole pixels, so 1.5 draws as 1.
    gfx::HPEN pen = gfx::CreatePen(spec.style, static_cast<int>(spec.width), spec.colour);
    gfx::HGDIOBJ previous = gfx::SelectObject(dc_, pen);
    for (int i = 0; i < count; ++i) {
        gfx::MoveToEx(dc_, segments[i].from.x, segments[i].from.y, nullptr);
        gfx::LineTo(dc_, segments[i].to.x, segments[i].to.y);
    }
    // The old pen goes back first, because a pen must not be deleted while it is selected into a
    // context.
    gfx::SelectObject(dc_, previous);
    gfx::DeleteObject(pen);
}

void GdiSurface::DrawPolyline(const PenSpec& spec, const platform::Point* points, int count) {
    if (count <= 0) return;
    gfx::HPEN pen = gfx::CreatePen(spec.style, static_cast<int>(spec.width), spec.colour);
    gfx::HGDIOBJ previous = gfx::SelectObject(dc_, pen);
    gfx::MoveToEx(dc_, points[0].x, points[0].y, nullptr);
    // Each LineTo starts where the last one ended, which joins the points; a single point draws no
    // line.
    for (int i = 1; i < count; ++i)
        gfx::LineTo(dc_, points[i].x, points[i].y);
    gfx::SelectObject(dc_, previous);
    gfx::DeleteObject(pen);
}

} // namespace render
