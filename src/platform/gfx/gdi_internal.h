// Internals of the GDI objects, shared by the device-context, text and GDI+ files.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/gfx/font_face.h"
#include "platform/gfx/font_lookup.h"
#include "platform/gfx/gdi.h"

namespace platform::gfx {

using ObjectKind = GdiObject::Kind;

struct FontImpl : Font {
    uint64_t serial = 0; // unique per font made, never reused (keys of laid-out texts)
    LogFontW logFont{};
    bool vertical = false; // face name began with '@'
    FacePtr face;
    double scale = 1;  // pixels per font unit
    double xScale = 1; // lfWidth stretch
    int emPx = 16;
    TextMetricW metrics{};
    bool wantBold = false;   // weight of 600 or more asked for
    bool wantItalic = false; // italic asked for
    cairo_antialias_t antialias = CAIRO_ANTIALIAS_GRAY;
    // Faces for characters the face lacks.
    mutable std::mutex fallbackMutex;
    mutable std::unordered_map<char32_t, FacePtr> fallback;
    const FaceData* FaceFor(char32_t cp) const;
};

struct PenImpl : Pen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct BitmapImpl : Bitmap {
    ~BitmapImpl() override {
        if (surface) cairo_surface_destroy(surface);
    }
    cairo_surface_t* surface = nullptr;
};

struct BrushImpl : Brush {
    ~BrushImpl() override {
        if (pattern) cairo_surface_destroy(pattern);
    }
    bool null = false;
    COLORREF color = 0;
    cairo_surface_t* pattern = nullptr; // pattern brush
};

struct RegionImpl : Region {
    RegionImpl() : region(cairo_region_create()) {}
    ~RegionImpl() override { cairo_region_destroy(region); }
    cairo_region_t* region;
};

class DeviceContext {
public:
    enum class Kind : uint8_t { Surface, Memory, Pdf };
    DeviceContext(Kind k, cairo_surface_t* s);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Sets the target surface (a memory DC's bitmap) and rebuilds the drawing context.
    void SetSurface(cairo_surface_t* s);
    // The Cairo context with the DC's clip applied (and its device scale for PDF pages).
    cairo_t* Cr();
    void ApplyClip(cairo_t* cr, const Rect* extra);

    Kind kind;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    double deviceScaleX = 1.0; // user units per device pixel (PDF: 72 / dpi of the axis)
    double deviceScaleY = 1.0;
    FontImpl* font = nullptr;
    PenImpl* pen = nullptr;
    BrushImpl* brush = nullptr;
    BitmapImpl* bitmap = nullptr;
    cairo_region_t* clip = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    uint32_t textAlign = 0;
    Point current{0, 0};
    int dpiX = 96;
    int dpiY = 96;
    int pageWidth = 0; // device pixels (PDF)
    int pageHeight = 0;
    bool pageOpen = true;
    std::u16string jobName;
    std::string pdfPath;     // the PDF file a printer DC writes
    bool docTouched = false; // StartDocW or EndDoc was called: the file is the job's
    std::function<void(std::u16string_view, bool)> endDocAction;
    int offsetX = 0; // printable area's offset from the paper's corner (PDF)
    int offsetY = 0;
};

// Object registry: a handle is valid while registered, so a stale or double DeleteObject is harmless.
void RegisterObject(GdiObject* object);
bool IsLiveObject(GdiObject* object);
// How many objects are alive now: a leak shows as a count that grows.
size_t LiveObjectCount();
void RetainObject(GdiObject* object);
void ReleaseObject(GdiObject* object);

void SetSourceColor(cairo_t* cr, COLORREF color);
// Font objects (gdi_text.cpp).
FontImpl* StockGuiFont();

} // namespace platform::gfx
