// Invalid areas, WM_PAINT bracketing and the per-window backing surface.
#include "platform/ui/paint.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/ui/backend.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/ui/window_internal.h"

namespace platform::ui {
namespace {

// Smallest rectangle covering both. An empty operand is passed over, so it can't pull the result
// towards its own coordinates: {10,10,20,20} with {30,5,40,15} gives {10,5,40,20}, which also
// takes in pixels neither of them had.
Rect Union(const Rect& a, const Rect& b) {
    if (IsEmptyRect(a)) return b;
    if (IsEmptyRect(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// A rectangle wholly outside comes out inverted rather than zeroed: {-20,0,-5,10} becomes left 0,
// right -5. InvalidateRect therefore tests the result for emptiness before using it.
Rect Clip(const Rect& r, Size s) {
    return {std::max(0, r.left), std::max(0, r.top), std::min(s.cx, r.right), std::min(s.cy, r.bottom)};
}

// Moves the pixels of area by (dx, dy) in place, row by row in the order that never reads a row already
// overwritten; what would come from outside the area stays as it was (the caller repaints that band).
// A page turn moves the picture some twenty times, so no copy of the surface is made.
void MoveArea(cairo_surface_t* surface, const Rect& area, int32_t dx, int32_t dy) {
    // Cairo must finish its pending drawing before the pixels are touched directly, and must be
    // told afterwards which ones changed; hence the flush here and the dirty mark at the end.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    if (!data) return;
    // The destination is the area cut with itself shifted, so that both the pixels written and
    // those read lie inside it. With columns 0..100 and dx = 30 it is 30..100, read from 0..70.
    const int32_t left = std::max(area.left, area.left + dx), right = std::min(area.right, area.right + dx);
    const int32_t top = std::max(area.top, area.top + dy), bottom = std::min(area.bottom, area.bottom + dy);
    if (right <= left || bottom <= top) return;
    // Four bytes a pixel: the surface has to be in a 32-bit format.
    const size_t bytes = static_cast<size_t>(right - left) * 4;
    auto row = [&](int32_t y) {
        // With dy = 0 source and destination overlap within one row, which memmove allows and
        // memcpy does not. The offsets are widened before multiplying so that they can't overflow
        // an int.
        std::memmove(data + static_cast<ptrdiff_t>(y) * stride + static_cast<ptrdiff_t>(left) * 4,
                     data + static_cast<ptrdiff_t>(y - dy) * stride + static_cast<ptrdiff_t>(left - dx) * 4, bytes);
    };
    if (dy > 0)
        for (int32_t y = bottom - 1; y >= top; --y) row(y);
    else
        for (int32_t y = top; y < bottom; ++y) row(y);
    cairo_surface_mark_dirty_rectangle(surface, left, top, right - left, bottom - top);
}

} // namespace

// A null rect means the whole client area. A rectangle that clips to nothing succeeds without
// recording anything, its erase request included. Once asked for, erasing stays pending until
// BeginPaint or a full validation clears it.
bool InvalidateRect(WindowHandle h, const Rect* rect, bool erase) {
    detail::Window* w = detail::Find(h);
    if (!w) return false;
    Size s = w->ClientSize();
    Rect r = rect ? Clip(*rect, s) : Rect{0, 0, s.cx, s.cy};
    if (IsEmptyRect(r)) return true;
    // The stored rectangle counts only while needsPaint is set; otherwise the new area replaces it
    // instead of being joined to it.
    w->update = w->needsPaint ? Union(w->update, r) : r;
    w->needsPaint = true;
    w->eraseBackground = w->eraseBackground || erase;
    return true;
}

bool ValidateRect(WindowHandle h, const Rect* rect) {
    detail::Window* w = detail::Find(h);
    if (!w) return false;
    // The invalid area is kept as one rectangle, so a partial validation only ends it when it covers it.
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top &&
                  rect->right >= w->update.right && rect->bottom >= w->update.bottom)) {
        w->needsPaint = false;
        w->eraseBackground = false;
        w->update = {};
    }
    return true;
}

// False means either an unknown window or nothing pending. In the first case *rect is not written;
// in the second it is set to an empty rectangle.
bool GetUpdateRect(WindowHandle h, Rect* rect) {
    detail::Window* w = detail::Find(h);
    if (!w) return false;
    if (rect) *rect = w->needsPaint ? w->update : Rect{};
    return w->needsPaint;
}

// Paints synchronously by sending WM_PAINT instead of waiting for the message loop. A hidden
// window keeps its pending area, and the call still returns true.
bool UpdateWindow(WindowHandle h) {
    detail::Window* w = detail::Find(h);
    if (!w) return false;
    if (w->needsPaint && IsWindowVisible(h)) {
        SendMessage(h, WM_PAINT, 0, 0);
        // The handler may have destroyed the window, so it is looked up again. Whatever is still
        // pending, for instance because the handler never called BeginPaint, is dropped here.
        if ((w = detail::Find(h)) && w->needsPaint) ValidateRect(h, nullptr);
    }
    return true;
}

void ShowPaintNow(WindowHandle h) {
    if (detail::Window* w = detail::Find(h)) detail::CurrentBackend().ShowPaintNow(*w);
}

// Hands out two ways to draw on the same surface, a cairo context and a device context, both
// clipped to the pending area. With nothing pending the clip is empty and drawing has no effect.
// Each successful call needs an EndPaint, which releases both.
cairo_t* BeginPaint(WindowHandle h, PaintStruct* ps) {
    detail::Window* w = detail::Find(h);
    if (!w || !ps) return nullptr;
    cairo_surface_t* surface = detail::EnsureSurface(*w);
    w->surfaceDrawn = true;
    Size s = w->ClientSize();
    // Clipped again because the window may have shrunk since the area was recorded.
    ps->paint = w->needsPaint ? Clip(w->update, s) : Rect{};
    ps->erase = w->eraseBackground;
    // The pending state is taken over and reset before any handler runs, so an InvalidateRect made
    // while painting starts a new area instead of being lost.
    w->needsPaint = false;
    w->eraseBackground = false;
    w->update = {};
    ps->surface = surface;
    ps->cr = cairo_create(surface);
    cairo_rectangle(ps->cr, ps->paint.left, ps->paint.top, ps->paint.Width(), ps->paint.Height());
    cairo_clip(ps->cr);
    ps->hdc = gfx::CreateSurfaceDC(surface);
    if (ps->hdc) {
        gfx::HRGN clip = gfx::CreateRectRgn(ps->paint.left, ps->paint.top, ps->paint.right, ps->paint.bottom);
        gfx::SelectClipRgn(ps->hdc, clip);
        gfx::DeleteObject(reinterpret_cast<gfx::HGDIOBJ>(clip));
    }
    // The message carries the cairo context in wParam. A nonzero answer means the background is
    // done; ps->erase stays true only when the painter still has to fill it.
    if (ps->erase && SendMessage(h, WM_ERASEBKGND, reinterpret_cast<uintptr_t>(ps->cr), 0) != 0)
        ps->erase = false;
    return ps->cr;
}

bool EndPaint(WindowHandle h, const PaintStruct* ps) {
    if (!ps || !ps->cr) return false;
    if (ps->hdc) gfx::DeleteDC(ps->hdc);
    // The flush has to precede cairo_destroy: the context holds a reference on the surface, which
    // keeps it alive even if the window was destroyed during the paint.
    cairo_surface_flush(ps->surface);
    cairo_destroy(ps->cr);
    // Looked up only now, so the drawing objects are released even when the window is gone.
    if (detail::Window* w = detail::Find(h)) detail::CurrentBackend().WindowPainted(*w, ps->paint);
    return true;
}

// Drawing outside WM_PAINT: there is no clip to the invalid area, and that area stays pending.
// Pair it with ReleaseDC, which shows the result.
gfx::HDC GetDC(WindowHandle h) {
    detail::Window* w = detail::Find(h);
    if (!w) return nullptr;
    w->surfaceDrawn = true;
    return gfx::CreateSurfaceDC(detail::EnsureSurface(*w));
}

void ReleaseDC(WindowHandle h, gfx::HDC dc) {
    if (!dc) return;
    // The surface has to be fetched from the DC before DeleteDC ends it.
    if (cairo_surface_t* s = gfx::GetDCSurface(dc)) cairo_surface_flush(s);
    gfx::DeleteDC(dc);
    if (detail::Window* w = detail::Find(h)) {
        // What was drawn through the DC is not tracked, so the whole client area is reported as
        // painted.
        Size s = w->ClientSize();
        detail::CurrentBackend().WindowPainted(*w, Rect{0, 0, s.cx, s.cy});
    }
}

bool ScrollWindow(WindowHandle h, int32_t dx, int32_t dy) {
    detail::Window* w = detail::Find(h);
    if (!w) return false;
    cairo_surface_t* surface = detail::EnsureSurface(*w);
    Size s = w->ClientSize();
    // The picture goes through a copy because a surface can't be painted reliably onto itself. The
    // lower bound of 1 gives an empty client area a valid image size.
    cairo_surface_t* copy = cairo_surface_create_similar_image(surface, CAIRO_FORMAT_ARGB32,
                                                               std::max(1, s.cx), std::max(1, s.cy));
    cairo_t* c = cairo_create(copy);
    cairo_set_source_surface(c, surface, 0, 0);
    cairo_paint(c);
    cairo_destroy(c);
    c = cairo_create(surface);
    cairo_set_source_surface(c, copy, dx, dy);
    cairo_paint(c);
    cairo_destroy(c);
    cairo_surface_destroy(copy);
    // Each direction uncovers a strip at the edge the picture moved away from: in a client 200
    // wide, dx = 30 invalidates columns 0..30 and dx = -30 columns 170..200. When both dx and dy
    // are nonzero, InvalidateRect joins the two strips into one box, which is the whole client
    // area.
    if (dx > 0) {
        Rect r{0, 0, dx, s.cy};
        InvalidateRect(h, &r, true);
    } else if (dx < 0) {
        Rect r{s.cx + dx, 0, s.cx, s.cy};
        InvalidateRect(h, &r, true);
    }
    if (dy > 0) {
        Rect r{0, 0, s.cx, dy};
        InvalidateRect(h, &r, true);
    } else if (dy < 0) {
        Rect r{0, s.cy + dy, s.cx, s.cy};
        InvalidateRect(h, &r, true);
    }
    detail::CurrentBackend().WindowPainted(*w, Rect{0, 0, s.cx, s.cy});
    return true;
}

// Moves only the part of the client area inside both scroll and clip, where a null pointer sets no
// limit. Unlike ScrollWindow it works in place, and it invalidates the uncovered band only when
// kScrollInvalidate is given, without asking for an erase.
bool ScrollWindowEx(WindowHandle h, int32_t dx, int32_t dy, const Rect* scroll, const Rect* clip,
                    Rect* uncovered, uint32_t flags) {
    detail::Window* w = detail::Find(h);
    if (!w) return false;
    cairo_surface_t* surface = detail::EnsureSurface(*w);
    const Size s = w->ClientSize();
    const Rect client{0, 0, s.cx, s.cy};
    auto cut = [](const Rect& a, const Rect& b) {
        return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
    };
    // Rectangles that don't meet give a negative width or height, which the test below treats as
    // nothing to scroll.
    Rect area = cut(scroll ? *scroll : client, client);
    if (clip) area = cut(area, *clip);
    if (area.Width() <= 0 || area.Height() <= 0) {
        if (uncovered) *uncovered = {};
        return true;
    }
    // The band the move leaves uncovered: the rows (columns) it brings in at one edge.
    Rect band{};
    if (dy > 0)
        band = {area.left, area.top, area.right, std::min(area.bottom, area.top + dy)};
    else if (dy < 0)
        band = {area.left, std::max(area.top, area.bottom + dy), area.right, area.bottom};
    if (dx > 0)
        band = {area.left, area.top, std::min(area.right, area.left + dx), area.bottom};
    else if (dx < 0)
        band = {std::max(area.left, area.right + dx), area.top, area.right, area.bottom};
    // A move by the full width or height leaves no pixel of the old picture inside: with an area
    // 100 wide, dx = 100 makes all of it the band.
    if (std::abs(dx) < area.Width() && std::abs(dy) < area.Height()) {
        MoveArea(surface, area, dx, dy);
    } else {
        band = area; // moved out whole
    }
    if (uncovered) *uncovered = band;
    if ((flags & kScrollInvalidate) && band.Width() > 0 && band.Height() > 0) InvalidateRect(h, &band, false);
    // The moved pixels have to reach the screen even when no band was invalidated.
    detail::CurrentBackend().WindowPainted(*w, area);
    return true;
}

cairo_surface_t* GetWindowSurface(WindowHandle h) {
    detail::Window* w = detail::Find(h);
    return w ? detail::EnsureSurface(*w) : nullptr;
}

} // namespace platform::ui
