#include "render/line_surface.h"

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
    gfx::GetTextExtentExPointW(dc_, text, count, -1, nullptr, extents, &size);
    total = size.cx;
}

void GdiSurface::DrawText(int x, int y, const platform::Rect& clip, const char16_t* text, int count,
                          const int32_t* advances) {
    gfx::ExtTextOutW(dc_, x, y, gfx::ETO_CLIPPED, &clip, text, static_cast<uint32_t>(count), advances);
}

void GdiSurface::DrawLines(const PenSpec& spec, const Segment* segments, int count) {
    gfx::HPEN pen = gfx::CreatePen(spec.style, spec.width, spec.colour);
    gfx::HGDIOBJ previous = gfx::SelectObject(dc_, pen);
    for (int i = 0; i < count; ++i) {
        gfx::MoveToEx(dc_, segments[i].from.x, segments[i].from.y, nullptr);
        gfx::LineTo(dc_, segments[i].to.x, segments[i].to.y);
    }
    gfx::SelectObject(dc_, previous);
    gfx::DeleteObject(pen);
}

void GdiSurface::DrawPolyline(const PenSpec& spec, const platform::Point* points, int count) {
    if (count <= 0) return;
    gfx::HPEN pen = gfx::CreatePen(spec.style, spec.width, spec.colour);
    gfx::HGDIOBJ previous = gfx::SelectObject(dc_, pen);
    gfx::MoveToEx(dc_, points[0].x, points[0].y, nullptr);
    for (int i = 1; i < count; ++i)
        gfx::LineTo(dc_, points[i].x, points[i].y);
    gfx::SelectObject(dc_, previous);
    gfx::DeleteObject(pen);
}

} // namespace render
