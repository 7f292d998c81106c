// Device contexts, pens, brushes, regions, clipping, bitmaps and bit-block transfer.
#include <cairo-pdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "platform/base/strings.h"
#include "platform/gfx/gdi_internal.h"

namespace platform::gfx {
namespace {

// This mutex guards the registry, and every function that touches the set locks it first. It is
// not recursive, so code that holds it must not call RegisterObject, IsLiveObject or
// LiveObjectCount.
std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
std::unordered_set<GdiObject*>& Registry() {
    // The set is allocated once and never freed, so a handle lookup during program exit does not
    // meet a destroyed container.
    static auto* r = new std::unordered_set<GdiObject*>;
    return *r;
}

template <class T> T* Stock(T* object) {
    // The flag is set before registration, so no thread can find the object in the registry while
    // it still looks deletable.
    object->stock = true;
    RegisterObject(object);
    return object;
}

// The three pens are built together on first use, and call_once keeps concurrent first callers
// from building them twice. Index 0 is white, 1 is black and 2 draws nothing; GetStockObject and
// the DeviceContext constructor rely on this order.
PenImpl* StockPen(int index) {
    static PenImpl* pens[3] = {};
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < 3; ++i) {
            auto* p = new PenImpl;
            p->color = i == 0 ? RGB(255, 255, 255) : 0;
            p->style = i == 2 ? PS_NULL : PS_SOLID;
            pens[i] = Stock(p);
        }
    });
    return pens[index];
}

// Same scheme and index order as StockPen: white, black, then a brush whose null flag makes the
// fill functions skip drawing.
BrushImpl* StockBrush(int index) {
    static BrushImpl* brushes[3] = {};
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < 3; ++i) {
            auto* b = new BrushImpl;
            b->color = i == 0 ? RGB(255, 255, 255) : 0;
            b->null = i == 2;
            brushes[i] = Stock(b);
        }
    });
    return brushes[index];
}

cairo_surface_t* OneByOne() {
    return cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
}

bool IsImage(cairo_surface_t* s) {
    return s && cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE;
}

void SetBrushSource(cairo_t* cr, const BrushImpl* brush) {
    if (brush->pattern) {
        cairo_pattern_t* p = cairo_pattern_create_for_surface(brush->pattern);
        // Tiling starts at the origin of the device context, not at the shape being filled, so
        // neighbouring fills join without a seam. With an 8-pixel pattern, a fill that begins at x
        // = 10 starts with pattern column 2.
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
        cairo_set_source(cr, p);
        // The context holds its own reference to the pattern by now, so ours can go.
        cairo_pattern_destroy(p);
    } else {
        SetSourceColor(cr, brush->color);
    }
}

void SetPenStroke(cairo_t* cr, const PenImpl* pen) {
    SetSourceColor(cr, pen->color);
    // Widths 0 and 1 both give a one-unit line.
    double w = std::max(1, pen->width);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    static const double dash[] = {18, 6};
    static const double dot[] = {3, 3};
    static const double dashDot[] = {9, 6, 3, 6};
    static const double dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (pen->style) {
    case PS_DASH:
        cairo_set_dash(cr, dash, 2, 0);
        break;
    case PS_DOT:
        cairo_set_dash(cr, dot, 2, 0);
        break;
    case PS_DASHDOT:
        cairo_set_dash(cr, dashDot, 4, 0);
        break;
    case PS_DASHDOTDOT:
        cairo_set_dash(cr, dashDotDot, 6, 0);
        break;
    default:
        // The cairo context lives on between drawing calls and Cr() does not reset dashes, so a
        // solid pen has to clear what an earlier dashed pen left behind.
        cairo_set_dash(cr, nullptr, 0, 0);
        break;
    }
}

int RegionKind(const cairo_region_t* r) {
    int n = cairo_region_num_rectangles(r);
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Turns a caller's handle into a typed object, or null for a null, deleted or wrong-kind handle.
// The registry test must come before the read of kind, because a deleted handle may point at freed
// memory.
template <class T> T* As(HGDIOBJ o, ObjectKind kind) {
    return o && IsLiveObject(o) && o->kind == kind ? static_cast<T*>(o) : nullptr;
}

} // namespace

void RegisterObject(GdiObject* object) {
    std::lock_guard lock(RegistryMutex());
    Registry().insert(object);
}

// Compares the pointer value only and never dereferences it, which is why stale handles can be
// passed in.
bool IsLiveObject(GdiObject* object) {
    std::lock_guard lock(RegistryMutex());
    return Registry().count(object) != 0;
}

// The count includes those stock objects that have been created so far, so it depends on which
// ones have been used.
size_t LiveObjectCount() {
    std::lock_guard lock(RegistryMutex());
    return Registry().size();
}

void RetainObject(GdiObject* object) {
    if (object) object->refs.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseObject(GdiObject* object) {
    // Stock objects ignore their reference count on release, so an unmatched release, such as the
    // one in the DeviceContext destructor for its default pen, cannot free them.
    if (!object || object->stock) return;
    // Acquire-release ordering makes the writes of all earlier holders visible to the thread that
    // deletes the object.
    if (object->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete object;
}

void SetSourceColor(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// ---- DeviceContext --------------------------------------------------------------------------------------

DeviceContext::DeviceContext(Kind k, cairo_surface_t* s) : kind(k) {
    // The defaults are stock objects, so they are stored without RetainObject; ReleaseObject skips
    // them when they are later replaced or the context is destroyed.
    font = StockGuiFont();
    pen = StockPen(1);
    brush = StockBrush(0);
    SetSurface(s);
}

DeviceContext::~DeviceContext() {
    // The cairo context goes first because it draws on the surface that is finished or destroyed
    // below. A surface of kind Surface is not destroyed here and stays with whoever supplied it.
    if (cr) cairo_destroy(cr);
    if (kind == Kind::Pdf && surface) {
        // Finishing writes out the rest of the PDF, so it has to come before the callback that may
        // use the file and before the removal of an unused one.
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        if (endDocAction) endDocAction(jobName, false); // a job never ended is not sent
        // A printer DC given up before its job started (a cancelled print) leaves no file behind.
        if (!docTouched && !pdfPath.empty()) std::remove(pdfPath.c_str());
    }
    // Once a bitmap is selected, the surface belongs to that BitmapImpl and is let go through
    // ReleaseObject instead.
    if (kind == Kind::Memory && !bitmap && surface) cairo_surface_destroy(surface); // the initial 1×1 bitmap
    for (GdiObject* o : {static_cast<GdiObject*>(font), static_cast<GdiObject*>(pen),
                         static_cast<GdiObject*>(brush), static_cast<GdiObject*>(bitmap)})
        ReleaseObject(o);
    if (clip) cairo_region_destroy(clip);
}

// Replaces the drawing context but does not destroy the previous surface; the caller must deal
// with that, and only afterwards, since the old context is still attached to it until this call.
void DeviceContext::SetSurface(cairo_surface_t* s) {
    if (cr) cairo_destroy(cr);
    surface = s;
    cr = cairo_create(s);
}

// The rectangles are read in the current user space, so the device scale must already be set on
// the context. A null clip means unrestricted drawing, whereas an empty region leaves an empty
// path and clips everything away.
void DeviceContext::ApplyClip(cairo_t* c, const Rect* extra) {
    cairo_reset_clip(c);
    if (clip) {
        int n = cairo_region_num_rectangles(clip);
        // All rectangles go into one path before the single clip call, which gives their union.
        // Clipping to each in turn would give their intersection.
        for (int i = 0; i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(clip, i, &r);
            cairo_rectangle(c, r.x, r.y, r.width, r.height);
        }
        cairo_clip(c);
    }
    // A second clip call narrows the first, so drawing is limited to the overlap of the region and
    // this rectangle.
    if (extra) {
        cairo_rectangle(c, extra->left, extra->top, extra->right - extra->left, extra->bottom - extra->top);
        cairo_clip(c);
    }
}

// Drawing functions fetch the context through here each time. It rebuilds transform, clip,
// operator, antialiasing and path, so a caller may change these freely without restoring them.
// Source, line width and dashes are not reset and must be set by the caller.
cairo_t* DeviceContext::Cr() {
    cairo_identity_matrix(cr);
    // Drawing coordinates are device pixels; the scale maps them to surface units. It has to
    // precede ApplyClip, which uses the same coordinates.
    cairo_scale(cr, deviceScaleX, deviceScaleY);
    ApplyClip(cr, nullptr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_new_path(cr);
    return cr;
}

// On failure the surface is left untouched, and on success the context still does not take
// ownership, so the caller destroys it in both cases, after the context.
HDC CreateSurfaceDC(cairo_surface_t* surface) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    return new DeviceContext(DeviceContext::Kind::Surface, surface);
}

HDC CreateCompatibleDC(HDC reference) {
    auto* dc = new DeviceContext(DeviceContext::Kind::Memory, OneByOne());
    // The resolution of a PDF reference is not passed on; the memory context then keeps its
    // default one.
    if (reference && reference->kind != DeviceContext::Kind::Pdf) {
        dc->dpiX = reference->dpiX;
        dc->dpiY = reference->dpiY;
    }
    return dc;
}

HDC CreatePdfDC(const std::string& utf8Path, double widthPt, double heightPt, int dpiX, int dpiY) {
    // A vertical resolution of 0 means the same as the horizontal one.
    if (dpiY == 0) dpiY = dpiX;
    if (widthPt <= 0 || heightPt <= 0 || dpiX <= 0 || dpiX > 4800 || dpiY <= 0 || dpiY > 4800) return nullptr;
    cairo_surface_t* s = cairo_pdf_surface_create(utf8Path.c_str(), widthPt, heightPt);
    // Cairo reports failure through an error surface rather than a null pointer, so the status is
    // what has to be tested.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    auto* dc = new DeviceContext(DeviceContext::Kind::Pdf, s);
    dc->pdfPath = utf8Path;
    dc->dpiX = dpiX;
    dc->dpiY = dpiY;
    // PDF units are 1/72 inch. At 300 dpi the scale is 0.24, so 300 device pixels become 72
    // points, which is one inch.
    dc->deviceScaleX = 72.0 / dpiX;
    dc->deviceScaleY = 72.0 / dpiY;
    // The page size is kept in device pixels: 612 points at 300 dpi give 612 / 72 * 300 = 2550.
    dc->pageWidth = static_cast<int>(std::lround(widthPt / 72.0 * dpiX));
    dc->pageHeight = static_cast<int>(std::lround(heightPt / 72.0 * dpiY));
    return dc;
}

// The offsets are stored for GetDeviceCaps to report; the drawing functions here do not shift
// their output by them.
void SetPrintableOffset(HDC dc, int x, int y) {
    if (dc && dc->kind == DeviceContext::Kind::Pdf && x >= 0 && y >= 0) {
        dc->offsetX = x;
        dc->offsetY = y;
    }
}

bool DeleteDC(HDC dc) {
    delete dc;
    return dc != nullptr;
}

int GetDeviceCaps(HDC dc, int index) {
    if (!dc) return 0;
    int w = dc->pageWidth, h = dc->pageHeight;
    // For image surfaces the size is read at the time of the call, so a memory context reports the
    // bitmap that is selected now. Other contexts report the stored page size.
    if (dc->kind != DeviceContext::Kind::Pdf && IsImage(dc->surface)) {
        w = cairo_image_surface_get_width(dc->surface);
        h = cairo_image_surface_get_height(dc->surface);
    }
    switch (index) {
    case HORZRES:
    case PHYSICALWIDTH:
        return w;
    case VERTRES:
    case PHYSICALHEIGHT:
        return h;
    case LOGPIXELSX:
        return dc->dpiX;
    case LOGPIXELSY:
        return dc->dpiY;
    case PHYSICALOFFSETX:
        return dc->offsetX;
    case PHYSICALOFFSETY:
        return dc->offsetY;
    default:
        return 0;
    }
}

// Changes the reported resolution only; the drawing scale and the page size stay as they are.
void SetDeviceResolution(HDC dc, int dpiX, int dpiY) {
    if (dc && dpiX > 0 && dpiY > 0) {
        dc->dpiX = dpiX;
        dc->dpiY = dpiY;
    }
}

int StartDocW(HDC dc, std::u16string_view jobName) {
    if (!dc || dc->kind != DeviceContext::Kind::Pdf) return 0;
    dc->jobName = std::u16string(jobName);
    // From here on the destructor keeps the file, even if the job is never ended.
    dc->docTouched = true;
    cairo_pdf_surface_set_metadata(dc->surface, CAIRO_PDF_METADATA_TITLE, Utf16ToUtf8(jobName).c_str());
    dc->pageOpen = false;
    return 1;
}

int StartPage(HDC dc) {
    if (!dc || dc->kind != DeviceContext::Kind::Pdf) return 0;
    dc->pageOpen = true;
    return 1;
}

int EndPage(HDC dc) {
    // A page must have been opened by StartPage, so a repeated EndPage fails instead of emitting a
    // blank page.
    if (!dc || dc->kind != DeviceContext::Kind::Pdf || !dc->pageOpen) return 0;
    cairo_show_page(dc->cr);
    dc->pageOpen = false;
    return 1;
}

int EndDoc(HDC dc) {
    if (!dc || dc->kind != DeviceContext::Kind::Pdf) return 0;
    dc->docTouched = true;
    cairo_surface_finish(dc->surface);
    // The status is read after finishing because the last data is written then, and write errors
    // can surface that late.
    const bool ok = cairo_surface_status(dc->surface) == CAIRO_STATUS_SUCCESS;
    if (dc->endDocAction) {
        // The action is moved out and cleared before it runs, so it is called once per job and the
        // destructor does not report the same job again as unfinished.
        auto action = std::move(dc->endDocAction);
        dc->endDocAction = nullptr;
        action(dc->jobName, ok);
    }
    return ok ? 1 : 0;
}

void SetEndDocAction(HDC dc, std::function<void(std::u16string_view, bool)> action) {
    if (dc && dc->kind == DeviceContext::Kind::Pdf) dc->endDocAction = std::move(action);
}

cairo_surface_t* GetDCSurface(HDC dc) {
    return dc ? dc->surface : nullptr;
}

// ---- Objects ------------------------------------------------------------------------------------------

HGDIOBJ GetStockObject(int index) {
    switch (index) {
    case WHITE_BRUSH:
        return StockBrush(0);
    case BLACK_BRUSH:
        return StockBrush(1);
    case NULL_BRUSH:
        return StockBrush(2);
    case WHITE_PEN:
        return StockPen(0);
    case BLACK_PEN:
        return StockPen(1);
    case NULL_PEN:
        return StockPen(2);
    case DEFAULT_GUI_FONT:
        return StockGuiFont();
    default:
        return nullptr;
    }
}

// Puts an object into the slot for its kind and returns the one it replaces, or null for a dead
// handle. The context holds its own reference to what is selected, so the caller may delete an
// object while it is in use.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (!dc || !object || !IsLiveObject(object)) return nullptr;
    GdiObject** slot = nullptr;
    switch (object->kind) {
    case ObjectKind::Font:
        slot = reinterpret_cast<GdiObject**>(&dc->font);
        break;
    case ObjectKind::Pen:
        slot = reinterpret_cast<GdiObject**>(&dc->pen);
        break;
    case ObjectKind::Brush:
        slot = reinterpret_cast<GdiObject**>(&dc->brush);
        break;
    case ObjectKind::Bitmap: {
        // Only memory contexts can change their surface; the others are tied to the one they were
        // created with.
        if (dc->kind != DeviceContext::Kind::Memory) return nullptr;
        auto* bm = static_cast<BitmapImpl*>(object);
        GdiObject* old = dc->bitmap;
        cairo_surface_t* oldSurface = dc->surface;
        // Retaining before the old bitmap is released matters when the same bitmap is selected
        // again, as its count could otherwise reach zero in between.
        RetainObject(bm);
        dc->bitmap = bm;
        dc->SetSurface(bm->surface);
        // With no earlier bitmap, the old surface is the 1×1 placeholder that the context owned
        // itself. It is destroyed after SetSurface has dropped the context drawing on it. The
        // caller gets null back in this case.
        if (!old) cairo_surface_destroy(oldSurface);
        // The displaced bitmap is handed back; our reference to it goes.
        if (old) ReleaseObject(old);
        return old;
    }
    case ObjectKind::Region:
        // For a region the return value is not an object but the region kind code cast to a
        // handle, so it must not be dereferenced or selected back.
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(dc, static_cast<HRGN>(object))));
    }
    GdiObject* old = *slot;
    // Taken before the old reference is dropped, so reselecting the current object cannot free it.
    RetainObject(object);
    *slot = object;
    ReleaseObject(old);
    return old;
}

// Makes the handle invalid at once, but the memory lives on while a device context still has the
// object selected. Deleting a stock object succeeds and does nothing.
bool DeleteObject(HGDIOBJ object) {
    if (!object) return false;
    {
        std::lock_guard lock(RegistryMutex());
        if (!Registry().count(object)) return false;
        if (object->stock) return true;
        // Lookup and removal happen under one lock, so of two threads deleting the same handle
        // only one goes on to drop the reference.
        Registry().erase(object);
    }
    // Runs outside the lock, since it may delete the object and should not do so with the registry
    // held.
    ReleaseObject(object);
    return true;
}

// The result is borrowed: no reference is added. For a bitmap it is null until one has been
// selected.
HGDIOBJ GetCurrentObject(HDC dc, int type) {
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN:
        return dc->pen;
    case OBJ_BRUSH:
        return dc->brush;
    case OBJ_FONT:
        return dc->font;
    case OBJ_BITMAP:
        return dc->bitmap;
    default:
        return nullptr;
    }
}

// Returns the number of bytes written, or 0 when the handle is dead, the kind is not supported or
// the buffer is too small; a partial structure is never written.
int GetObjectW(HGDIOBJ object, int size, void* out) {
    if (!object || !out || !IsLiveObject(object)) return 0;
    if (object->kind == ObjectKind::Font && size >= static_cast<int>(sizeof(LogFontW))) {
        std::memcpy(out, &static_cast<FontImpl*>(object)->logFont, sizeof(LogFontW));
        return sizeof(LogFontW);
    }
    if (object->kind == ObjectKind::Bitmap && size >= static_cast<int>(sizeof(BitmapInfo))) {
        auto* s = static_cast<BitmapImpl*>(object)->surface;
        BitmapInfo info{cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
        std::memcpy(out, &info, sizeof info);
        return sizeof info;
    }
    return 0;
}

// ---- Pens, brushes, shapes ------------------------------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_NULL) return nullptr;
    auto* p = new PenImpl;
    p->style = style;
    p->width = std::max(0, width);
    // Keeps the three colour bytes and drops whatever the caller has in the top byte.
    p->color = color & 0xFFFFFF;
    RegisterObject(p);
    return p;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto* b = new BrushImpl;
    b->color = color & 0xFFFFFF;
    RegisterObject(b);
    return b;
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    auto* bm = As<BitmapImpl>(bitmap, ObjectKind::Bitmap);
    if (!bm) return nullptr;
    auto* b = new BrushImpl;
    int w = cairo_image_surface_get_width(bm->surface), h = cairo_image_surface_get_height(bm->surface);
    // The brush gets its own copy of the pixels, so the bitmap can be redrawn or deleted
    // afterwards without changing the brush.
    b->pattern = cairo_image_surface_create(cairo_image_surface_get_format(bm->surface), w, h);
    cairo_t* cr = cairo_create(b->pattern);
    cairo_set_source_surface(cr, bm->surface, 0, 0);
    // The source operator copies alpha as it is instead of blending it with the empty new surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    RegisterObject(b);
    return b;
}

bool MoveToEx(HDC dc, int x, int y, Point* previous) {
    if (!dc) return false;
    if (previous) *previous = dc->current;
    dc->current = {x, y};
    return true;
}

bool LineTo(HDC dc, int x, int y) {
    if (!dc) return false;
    Point from = dc->current;
    // The position moves even when nothing is drawn, as with a null pen or a zero-length line, so
    // chained calls stay connected.
    dc->current = {x, y};
    if (dc->pen->style == PS_NULL) return true;
    int dx = x - from.x, dy = y - from.y;
    if (dx == 0 && dy == 0) return true;
    cairo_t* cr = dc->Cr();
    int major = std::max(std::abs(dx), std::abs(dy));
    if (dc->pen->width <= 1 && dc->pen->style == PS_SOLID && dx != 0 && dy != 0) {
        // A thin slanted line is a pixel run from the start, one pixel per step along the longer axis; the
        // end pixel is left out whichever way the line runs.
        SetSourceColor(cr, dc->pen->color);
        // From (0,0) to (4,2) major is 4. For i = 1 the y step is (2*2*1 + 4) / 8 = 1, so the
        // pixels are (0,0), (1,1), (2,1) and (3,2), and the end pixel (4,2) is not drawn.
        for (int i = 0; i < major; ++i) {
            // Nearest pixel to the ideal line, ties rounded away from the start.
            auto along = [&](int d) {
                int q = (2 * std::abs(d) * i + major) / (2 * major);
                return d < 0 ? -q : q;
            };
            cairo_rectangle(cr, from.x + along(dx), from.y + along(dy), 1, 1);
        }
        cairo_fill(cr);
        return true;
    }
    SetPenStroke(cr, dc->pen);
    // Across the line a pen of odd width is centred on the pixel centres. Along it the stroke is moved back
    // half a pixel step, so that it covers the start pixel and stops short of the end pixel in either
    // direction.
    double w = std::max(1, dc->pen->width);
    double off = std::fmod(w, 2.0) == 1.0 ? 0.5 : 0.0;
    double stepX = static_cast<double>(dx) / major, stepY = static_cast<double>(dy) / major;
    bool alongX = std::abs(dx) >= std::abs(dy);
    // With width 1 from (10,5) to (20,5), stepX is 1 and the shift is (0, 0.5), which covers
    // pixels 10 to 19. In the other direction stepX is -1 and shiftX is 1, so the stroke runs from
    // 21 to 11 and covers pixels 20 down to 11.
    double baseX = alongX ? 0.5 : off, baseY = alongX ? off : 0.5;
    double shiftX = baseX - 0.5 * stepX, shiftY = baseY - 0.5 * stepY;
    cairo_move_to(cr, from.x + shiftX, from.y + shiftY);
    cairo_line_to(cr, x + shiftX, y + shiftY);
    cairo_stroke(cr);
    return true;
}

bool Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return false;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    cairo_t* cr = dc->Cr();
    bool hasPen = dc->pen->style != PS_NULL;
    // The fill is inset by the full pen width, so it does not run under the outline. For 0 to 10
    // with a pen of 3, the fill spans 3 to 7.
    int w = hasPen ? std::max(1, dc->pen->width) : 0;
    if (!dc->brush->null) {
        SetBrushSource(cr, dc->brush);
        // Without a pen GDI fills one pixel less to the right and bottom.
        if (hasPen)
            cairo_rectangle(cr, left + w, top + w, right - left - 2 * w, bottom - top - 2 * w);
        else
            cairo_rectangle(cr, left, top, right - left - 1, bottom - top - 1);
        cairo_fill(cr);
    }
    if (hasPen) {
        SetPenStroke(cr, dc->pen);
        // Cairo centres a stroke on its path, so the path is inset by half the width to keep the
        // outline inside the rectangle. For 0 to 10 with a pen of 3 it runs from 1.5 to 8.5 and
        // covers 0 to 3 and 7 to 10.
        cairo_rectangle(cr, left + w / 2.0, top + w / 2.0, right - left - w, bottom - top - w);
        cairo_stroke(cr);
    }
    return true;
}

int FillRect(HDC dc, const Rect* rect, HBRUSH brush) {
    auto* b = As<BrushImpl>(brush, ObjectKind::Brush);
    if (!dc || !rect || !b) return 0;
    // A null brush counts as success with nothing painted, as it does in PatBlt and FillRgn.
    if (b->null) return 1;
    cairo_t* cr = dc->Cr();
    SetBrushSource(cr, b);
    cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    cairo_fill(cr);
    return 1;
}

// Handles the raster operations that need no source: black, white and the selected brush. Any
// other code returns false without drawing.
bool PatBlt(HDC dc, int x, int y, int width, int height, uint32_t rop) {
    if (!dc) return false;
    cairo_t* cr = dc->Cr();
    if (rop == BLACKNESS)
        cairo_set_source_rgb(cr, 0, 0, 0);
    else if (rop == WHITENESS)
        cairo_set_source_rgb(cr, 1, 1, 1);
    else if (rop == PATCOPY) {
        if (dc->brush->null) return true;
        SetBrushSource(cr, dc->brush);
    } else
        return false;
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    return true;
}

// ---- Regions ------------------------------------------------------------------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* r = new RegionImpl;
    // Right and bottom are exclusive. An empty or inverted rectangle still gives a valid handle,
    // just with nothing added to the region.
    if (right > left && bottom > top) {
        cairo_rectangle_int_t rect{left, top, right - left, bottom - top};
        cairo_region_union_rectangle(r->region, &rect);
    }
    RegisterObject(r);
    return r;
}

HRGN CreateRectRgnIndirect(const Rect* rect) {
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    auto* d = As<RegionImpl>(dest, ObjectKind::Region);
    auto* a = As<RegionImpl>(src1, ObjectKind::Region);
    auto* b = As<RegionImpl>(src2, ObjectKind::Region);
    // The second source is needed by every mode except RGN_COPY, which ignores it.
    if (!d || !a || (mode != RGN_COPY && !b)) return RGN_ERROR;
    // The result is built in a separate copy, so dest may be the same region as either source, and
    // it keeps its old contents if the operation fails.
    cairo_region_t* result = cairo_region_copy(a->region);
    cairo_status_t st = CAIRO_STATUS_SUCCESS;
    switch (mode) {
    case RGN_AND:
        st = cairo_region_intersect(result, b->region);
        break;
    case RGN_OR:
        st = cairo_region_union(result, b->region);
        break;
    case RGN_XOR:
        st = cairo_region_xor(result, b->region);
        break;
    case RGN_DIFF:
        st = cairo_region_subtract(result, b->region);
        break;
    case RGN_COPY:
        break;
    default:
        // An unknown mode is turned into a failure status so that it shares the cleanup below.
        st = CAIRO_STATUS_INVALID_STATUS;
    }
    if (st != CAIRO_STATUS_SUCCESS) {
        cairo_region_destroy(result);
        return RGN_ERROR;
    }
    cairo_region_destroy(d->region);
    d->region = result;
    return RegionKind(result);
}

int SelectClipRgn(HDC dc, HRGN region) {
    if (!dc) return RGN_ERROR;
    if (dc->clip) {
        cairo_region_destroy(dc->clip);
        dc->clip = nullptr;
    }
    // A null region removes the clip, and drawing is then bounded by the surface alone.
    if (!region) return SIMPLEREGION;
    auto* r = As<RegionImpl>(region, ObjectKind::Region);
    if (!r) return RGN_ERROR;
    // The context keeps a copy, so later changes to the region or its deletion do not affect the
    // clip.
    dc->clip = cairo_region_copy(r->region);
    return RegionKind(dc->clip);
}

int GetRgnBox(HRGN region, Rect* box) {
    auto* r = As<RegionImpl>(region, ObjectKind::Region);
    if (!r || !box) return RGN_ERROR;
    cairo_rectangle_int_t e;
    cairo_region_get_extents(r->region, &e);
    *box = {e.x, e.y, e.x + e.width, e.y + e.height};
    return RegionKind(r->region);
}

bool PtInRegion(HRGN region, int x, int y) {
    auto* r = As<RegionImpl>(region, ObjectKind::Region);
    return r && cairo_region_contains_point(r->region, x, y);
}

bool FillRgn(HDC dc, HRGN region, HBRUSH brush) {
    auto* r = As<RegionImpl>(region, ObjectKind::Region);
    auto* b = As<BrushImpl>(brush, ObjectKind::Brush);
    if (!dc || !r || !b) return false;
    if (b->null) return true;
    cairo_t* cr = dc->Cr();
    SetBrushSource(cr, b);
    // The rectangles are gathered into one path and filled once, and a region with none paints
    // nothing.
    for (int i = 0, n = cairo_region_num_rectangles(r->region); i < n; ++i) {
        cairo_rectangle_int_t e;
        cairo_region_get_rectangle(r->region, i, &e);
        cairo_rectangle(cr, e.x, e.y, e.width, e.height);
    }
    cairo_fill(cr);
    return true;
}

// ---- Bitmaps ------------------------------------------------------------------------------------------

namespace {

// Cairo refuses image surfaces with a longer side.
constexpr int kMaxBitmapSide = 32767;

// Takes ownership of the surface in either case: it ends up in the returned bitmap or, if it is in
// an error state, is destroyed here.
HBITMAP WrapSurface(cairo_surface_t* s) {
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    auto* b = new BitmapImpl;
    b->surface = s;
    RegisterObject(b);
    return b;
}

} // namespace

HBITMAP CreateCompatibleBitmap(HDC reference, int width, int height) {
    // The side limit alone would admit about 2^30 pixels, so the area is capped at 2^28, which is
    // 1 GiB at four bytes per pixel. The product is computed in 64 bits so that it cannot overflow
    // before the comparison.
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
        int64_t{width} * height > (int64_t{1} << 28))
        return nullptr;
    // Opaque, as a device bitmap is; starts black.
    return WrapSurface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
}

// Pixels are copied unconverted, so they must be tightly packed rows, top row first, in cairo's
// ARGB32 layout with colours premultiplied by alpha.
HBITMAP CreateBitmapFromPixels(int width, int height, const uint32_t* pixels) {
    if (!pixels || width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
        int64_t{width} * height > (int64_t{1} << 28))
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        // Cairo requires a flush before direct access to the pixels and mark_dirty after it, so
        // that it does not work from outdated contents.
        cairo_surface_flush(s);
        int stride = cairo_image_surface_get_stride(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < height; ++y)
            std::memcpy(data + y * stride, pixels + size_t(y) * width, size_t(width) * 4);
        cairo_surface_mark_dirty(s);
    }
    // A surface that failed to be created skips the copy and is cleaned up in this call.
    return WrapSurface(s);
}

cairo_surface_t* GetBitmapSurface(HBITMAP bitmap) {
    auto* b = As<BitmapImpl>(bitmap, ObjectKind::Bitmap);
    return b ? b->surface : nullptr;
}

namespace {

// dest &= src per colour channel over the rectangle, under the destination's clip.
bool AndBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy) {
    if (!IsImage(src->surface)) return false;
    // Cairo has no bitwise operator, so both areas are copied to temporary images, combined word
    // by word, and the result is painted back. As both are copied first, source and destination
    // may overlap.
    cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_t* srcCopy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    {
        cairo_t* c = cairo_create(tmp);
        // The negative offset brings destination pixel (x, y) to (0, 0) of the temporary image;
        // the source copy below does the same with (sx, sy).
        cairo_set_source_surface(c, dest->surface, -x, -y);
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_paint(c);
        cairo_destroy(c);
        c = cairo_create(srcCopy);
        cairo_set_source_surface(c, src->surface, -sx, -sy);
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_paint(c);
        cairo_destroy(c);
    }
    cairo_surface_flush(tmp);
    cairo_surface_flush(srcCopy);
    auto* d = cairo_image_surface_get_data(tmp);
    auto* s = cairo_image_surface_get_data(srcCopy);
    // Both temporary images have the same format and width, so one stride serves for both.
    int stride = cairo_image_surface_get_stride(tmp);
    bool srcOpaque = cairo_image_surface_get_format(src->surface) == CAIRO_FORMAT_RGB24;
    for (int row = 0; row < h; ++row) {
        auto* dp = reinterpret_cast<uint32_t*>(d + row * stride);
        auto* sp = reinterpret_cast<const uint32_t*>(s + row * stride);
        for (int col = 0; col < w; ++col) {
            uint32_t sv = srcOpaque ? (sp[col] | 0xFF000000u) : sp[col];
            // Colour bits are combined and the destination's alpha byte is kept. A white source
            // pixel leaves 0xFF336699 as it is, and a black one turns it into 0xFF000000, which is
            // how a mask cuts out a shape.
            dp[col] = (dp[col] & sv & 0x00FFFFFFu) | (dp[col] & 0xFF000000u);
        }
    }
    cairo_surface_mark_dirty(tmp);
    cairo_t* cr = dest->Cr();
    cairo_identity_matrix(cr);
    cairo_scale(cr, dest->deviceScaleX, dest->deviceScaleY);
    // The combined pixels replace the old ones; blending would apply their alpha a second time.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, tmp, x, y);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_surface_destroy(tmp);
    cairo_surface_destroy(srcCopy);
    return true;
}

// Shared by the copying, stretching and blending functions. Callers must have checked that sw and
// sh are positive, as both are divisors here.
void PaintScaled(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                 cairo_operator_t op, double alpha, cairo_filter_t filter) {
    cairo_t* cr = dest->Cr();
    cairo_set_operator(cr, op);
    cairo_rectangle(cr, x, y, w, h);
    // The paint calls below cover everything inside the clip, and with the source operator that
    // would also overwrite pixels outside the target rectangle.
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    // After the move to (x, y), this scale stretches the source. With sw = 10 and w = 20 the
    // factor is 2, so the source column sx + 3 lands at x + 6.
    cairo_scale(cr, double(w) / sw, double(h) / sh);
    cairo_set_source_surface(cr, src->surface, -sx, -sy);
    // The filter belongs to the source pattern, so it can be set only after the source has been
    // installed.
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    if (alpha >= 1.0)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
}

} // namespace

bool BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, uint32_t rop) {
    // An empty area is a successful no-op as long as there is a destination; StretchBlt and
    // AlphaBlend return false for it.
    if (!dest || width <= 0 || height <= 0) return dest != nullptr;
    // Dispatched before the source is checked, because these operations are valid without one.
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) return PatBlt(dest, x, y, width, height, rop);
    if (!src || !src->surface) return false;
    if (rop == SRCAND) return AndBlt(dest, x, y, width, height, src, srcX, srcY);
    if (rop != SRCCOPY) return false;
    PaintScaled(dest, x, y, width, height, src, srcX, srcY, width, height, CAIRO_OPERATOR_SOURCE, 1.0,
                CAIRO_FILTER_NEAREST);
    return true;
}

bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, uint32_t rop) {
    // Sizes of zero or below are refused, so mirroring through negative sizes is not available.
    if (!dest || !src || rop != SRCCOPY || srcWidth <= 0 || srcHeight <= 0 || width <= 0 || height <= 0)
        return false;
    PaintScaled(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, CAIRO_OPERATOR_SOURCE, 1.0,
                CAIRO_FILTER_NEAREST);
    return true;
}

bool AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, BlendFunction blend) {
    if (!dest || !src || blend.BlendOp != AC_SRC_OVER || srcWidth <= 0 || srcHeight <= 0 || width <= 0 ||
        height <= 0)
        return false;
    // The constant alpha multiplies the alpha of each source pixel: 255 gives 1.0 and leaves it
    // unchanged, 128 gives about 0.5, and 0 leaves the destination as it was. Unlike the plain
    // copies, scaling here is smoothed.
    PaintScaled(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, CAIRO_OPERATOR_OVER,
                blend.SourceConstantAlpha / 255.0, CAIRO_FILTER_BILINEAR);
    return true;
}

} // namespace platform::gfx
