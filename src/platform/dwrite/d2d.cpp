// Direct2D on Cairo: factory, render targets (window surface, bitmap, compatible), brushes, stroke
// styles, bitmaps and glyph-run drawing.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/base/version.h"
#include "platform/dwrite/dwrite_internal.h"
#include "platform/image/wic.h"

namespace platform::dwrite {
namespace {

// Implements Direct2D drawing calls on Cairo surfaces. A factory makes render targets; a target
// makes brushes, bitmaps and further targets, and keeps its transform, DPI, clips and text
// settings in members. A drawing call goes through Prepare, which rebuilds the Cairo context from
// those members, so no call depends on the context state left by the one before. Errors met while
// drawing are kept by Fail and come out of EndDraw, which must follow a BeginDraw with the clips
// popped again. Bitmaps may lie over pixels shared with others and copy them before their first
// write. The free functions at the end reach through the interfaces to the surfaces underneath.
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kMaxBitmapSide = 16384;

// One flag for the whole process: the first EndDraw that gets past its state checks takes it,
// whichever target that belongs to.
std::atomic<bool> g_failNextEndDraw{false};

// Colour and opacity stay separate and are multiplied only when Prepare sets the source: an alpha
// of 0.5 with an opacity of 0.5 draws at 0.25. The opacity is clamped to 0..1, the colour is
// stored as given.
class SolidBrush final : public RefCounted<ID2D1SolidColorBrush> {
public:
    explicit SolidBrush(D2D1_COLOR_F c) : color_(c) {}
    void SetOpacity(float o) override { opacity_ = std::clamp(o, 0.0f, 1.0f); }
    float GetOpacity() override { return opacity_; }
    void SetColor(const D2D1_COLOR_F* c) override {
        if (c) color_ = *c;
    }
    D2D1_COLOR_F GetColor() override { return color_; }

private:
    D2D1_COLOR_F color_;
    float opacity_ = 1.0f;
};

// Holds the properties and a copy of the custom dash lengths; RenderTarget::Stroke reads both and
// turns them into Cairo settings at each stroke.
class StrokeStyle final : public RefCounted<ID2D1StrokeStyle> {
public:
    StrokeStyle(const D2D1_STROKE_STYLE_PROPERTIES& p, std::vector<float> dashes)
        : props_(p), dashes_(std::move(dashes)) {}
    D2D1_DASH_STYLE GetDashStyle() override { return props_.dashStyle; }
    D2D1_CAP_STYLE GetDashCap() override { return props_.dashCap; }
    uint32_t GetDashesCount() override { return static_cast<uint32_t>(dashes_.size()); }
    // Copies no more than the style holds, so entries of the caller's array beyond
    // GetDashesCount() stay untouched.
    void GetDashes(float* dashes, uint32_t count) override {
        std::copy_n(dashes_.begin(), std::min<size_t>(count, dashes_.size()), dashes);
    }
    const D2D1_STROKE_STYLE_PROPERTIES& props() const { return props_; }
    const std::vector<float>& dashes() const { return dashes_; }

private:
    D2D1_STROKE_STYLE_PROPERTIES props_;
    std::vector<float> dashes_;
};

// Owns one reference to an image surface, given up in the destructor. Sizes in DIPs follow from
// the bitmap's own DPI: 200 pixels at 192 DPI measure 100 DIPs.
class Bitmap final : public RefCounted<ID2D1Bitmap> {
public:
    // shared: the surface lies over pixels that others read (a kept picture); the first write copies them.
    Bitmap(cairo_surface_t* s, float dpiX, float dpiY, bool shared = false)
        : surface_(s), dpiX_(dpiX), dpiY_(dpiY), shared_(shared) {}
    ~Bitmap() override { cairo_surface_destroy(surface_); }
    D2D1_SIZE_F GetSize() override {
        D2D1_SIZE_U p = GetPixelSize();
        return {p.width * 96.0f / dpiX_, p.height * 96.0f / dpiY_};
    }
    D2D1_SIZE_U GetPixelSize() override {
        return {static_cast<uint32_t>(cairo_image_surface_get_width(surface_)),
                static_cast<uint32_t>(cairo_image_surface_get_height(surface_))};
    }
    D2D1_PIXEL_FORMAT GetPixelFormat() override {
        return {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
    }
    void GetDpi(float* x, float* y) override {
        if (x) *x = dpiX_;
        if (y) *y = dpiY_;
    }
    HRESULT CopyFromRenderTarget(const D2D1_POINT_2U* dest, ID2D1RenderTarget* target,
                                 const D2D1_RECT_U* src) override;
    HRESULT CopyFromMemory(const D2D1_RECT_U* rect, const void* data, uint32_t pitch) override;
    cairo_surface_t* surface() const { return surface_; }

private:
    // Must succeed before a write to surface_. It may replace surface_, so a surface pointer taken
    // earlier must not be used afterwards.
    HRESULT OwnPixels();
    cairo_surface_t* surface_;
    float dpiX_, dpiY_;
    bool shared_;
};

// DXGI_FORMAT_UNKNOWN passes as "no preference"; straight alpha is refused because the surfaces
// hold premultiplied pixels.
bool ValidFormat(const D2D1_PIXEL_FORMAT& f) {
    return (f.format == DXGI_FORMAT_UNKNOWN || f.format == DXGI_FORMAT_B8G8R8A8_UNORM) &&
           f.alphaMode != D2D1_ALPHA_MODE_STRAIGHT;
}

// On success the caller owns the new surface, whose pixels start transparent. *out is written only
// on success. Sides from 1 to kMaxBitmapSide are accepted, which also keeps the casts to int in
// range.
HRESULT NewSurface(uint32_t w, uint32_t h, cairo_surface_t** out) {
    if (w == 0 || h == 0 || w > kMaxBitmapSide || h > kMaxBitmapSide) return E_INVALIDARG;
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
    // Cairo reports a failed creation through the status of the returned object, not through a
    // null pointer.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return E_OUTOFMEMORY;
    }
    *out = s;
    return S_OK;
}

// Writes rows of 32-bit pixels straight into an image surface. The caller has to make sure that
// the rectangle fits the surface and that data holds h rows, pitch bytes apart; nothing is checked
// here.
void CopyRows(cairo_surface_t* s, uint32_t x, uint32_t y, uint32_t w, uint32_t h, const uint8_t* data,
              uint32_t pitch, bool opaque) {
    // Cairo needs the flush before its pixels are touched directly and the mark_dirty after it, or
    // it may work with stale contents.
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (uint32_t row = 0; row < h; ++row) {
        auto* d = reinterpret_cast<uint32_t*>(dst + size_t(y + row) * stride) + x;
        std::memcpy(d, data + size_t(row) * pitch, size_t(w) * 4);
        // For sources whose alpha byte carries no meaning: 0x00112233 is stored as 0xFF112233.
        if (opaque)
            for (uint32_t i = 0; i < w; ++i)
                d[i] |= 0xFF000000u;
    }
    cairo_surface_mark_dirty(s);
}

HRESULT Bitmap::OwnPixels() {
    if (!shared_) return S_OK;
    const D2D1_SIZE_U size = GetPixelSize();
    cairo_surface_t* own = nullptr;
    // The new surface is made before the old one is let go, so on failure the bitmap still shows
    // its shared pixels.
    if (HRESULT hr = NewSurface(size.width, size.height, &own); FAILED(hr)) return hr;
    CopyRows(own, 0, 0, size.width, size.height, cairo_image_surface_get_data(surface_),
             static_cast<uint32_t>(cairo_image_surface_get_stride(surface_)), false);
    cairo_surface_destroy(surface_);
    surface_ = own;
    shared_ = false;
    return S_OK;
}

HRESULT Bitmap::CopyFromMemory(const D2D1_RECT_U* rect, const void* data, uint32_t pitch) {
    D2D1_SIZE_U size = GetPixelSize();
    D2D1_RECT_U r = rect ? *rect : D2D1_RECT_U{0, 0, size.width, size.height};
    // A null rect means the whole bitmap. Right and bottom are exclusive, and a row must cover the
    // rectangle: one 10 pixels wide needs a pitch of at least 40 bytes.
    if (!data || r.right <= r.left || r.bottom <= r.top || r.right > size.width || r.bottom > size.height ||
        pitch < (r.right - r.left) * 4)
        return E_INVALIDARG;
    // Comes after the argument checks, so a refused call does not cost a copy of shared pixels.
    if (HRESULT hr = OwnPixels(); FAILED(hr)) return hr;
    CopyRows(surface_, r.left, r.top, r.right - r.left, r.bottom - r.top, static_cast<const uint8_t*>(data),
             pitch, false);
    return S_OK;
}

// The render target: one implementation for the three kinds of target (they differ in how they get
// their surface).
// A rectangle (device pixels) outside which no glyph needs drawing: glyphs whose origin lies farther
// from it than their ink can reach are left out.
struct GlyphCull {
    // The virtual destructor makes this a polymorphic base that does not depend on the target's
    // Interface, which lets SetGlyphCullRect find it with one dynamic_cast.
    virtual ~GlyphCull() = default;
    bool cullOn = false;
    double cullX0 = 0, cullY0 = 0, cullX1 = 0, cullY1 = 0;
};

// Drawing state lives in members and reaches Cairo only in Prepare and DrawRun, so setters take
// effect with the next drawing call. Derived classes add only how the surface is supplied, resized
// or handed out.
template <class Interface> class RenderTarget : public RefCounted<Interface>, public GlyphCull {
public:
    // Takes a reference of its own, so the creator still has to release the one it holds. A DPI of
    // zero or less means 96.
    RenderTarget(cairo_surface_t* surface, float dpiX, float dpiY)
        : surface_(cairo_surface_reference(surface)) {
        dpiX_ = dpiX > 0 ? dpiX : 96.0f;
        dpiY_ = dpiY > 0 ? dpiY : 96.0f;
        cr_ = cairo_create(surface_);
    }
    ~RenderTarget() override {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
        if (params_) params_->Release();
    }

    // Without src the bitmap stays transparent, and without props it is premultiplied at 96 DPI.
    // From NewSurface on, each way out must destroy s or pass it to Wrap.
    HRESULT CreateBitmap(D2D1_SIZE_U size, const void* src, uint32_t pitch,
                         const D2D1_BITMAP_PROPERTIES* props, ID2D1Bitmap** bitmap) override {
        if (!bitmap) return E_INVALIDARG;
        *bitmap = nullptr;
        if (props && !ValidFormat(props->pixelFormat)) return D2DERR_UNSUPPORTED_PIXEL_FORMAT;
        cairo_surface_t* s = nullptr;
        if (HRESULT hr = NewSurface(size.width, size.height, &s); FAILED(hr)) return hr;
        if (src) {
            if (pitch < size.width * 4) {
                cairo_surface_destroy(s);
                return E_INVALIDARG;
            }
            CopyRows(s, 0, 0, size.width, size.height, static_cast<const uint8_t*>(src), pitch,
                     props && props->pixelFormat.alphaMode == D2D1_ALPHA_MODE_IGNORE);
        }
        return Wrap(s, props, bitmap);
    }
    HRESULT CreateBitmapFromWicBitmap(image::IWICBitmapSource* source, const D2D1_BITMAP_PROPERTIES* props,
                                      ID2D1Bitmap** bitmap) override {
        if (!bitmap) return E_INVALIDARG;
        *bitmap = nullptr;
        if (!source) return E_INVALIDARG;
        if (props && !ValidFormat(props->pixelFormat)) return D2DERR_UNSUPPORTED_PIXEL_FORMAT;
        uint32_t w = 0, h = 0;
        Guid format;
        if (FAILED(source->GetSize(&w, &h)) || FAILED(source->GetPixelFormat(&format))) return E_FAIL;
        // Only this format has the pixel layout of the Cairo surface, so the pixels can be used
        // without conversion.
        if (!(format == image::GUID_WICPixelFormat32bppPBGRA)) return D2DERR_UNSUPPORTED_PIXEL_FORMAT;
        // NewSurface has the same limits, but a shared surface does not pass through it.
        if (w == 0 || h == 0 || w > kMaxBitmapSide || h > kMaxBitmapSide) return E_INVALIDARG;
        // A kept picture is drawn from its own pixels: copying them at every paint cost more than the rest.
        if (cairo_surface_t* shared = source->SharedSurface()) return Wrap(shared, props, bitmap, true);
        cairo_surface_t* s = nullptr;
        if (HRESULT hr = NewSurface(w, h, &s); FAILED(hr)) return hr;
        cairo_surface_flush(s);
        uint32_t stride = static_cast<uint32_t>(cairo_image_surface_get_stride(s));
        // The null rectangle asks for the whole picture, written directly into the surface with
        // its own stride.
        HRESULT hr = source->CopyPixels(nullptr, stride, stride * h, cairo_image_surface_get_data(s));
        cairo_surface_mark_dirty(s);
        if (FAILED(hr)) {
            cairo_surface_destroy(s);
            return hr;
        }
        return Wrap(s, props, bitmap);
    }
    HRESULT CreateSolidColorBrush(const D2D1_COLOR_F& color, ID2D1SolidColorBrush** brush) override {
        if (!brush) return E_INVALIDARG;
        *brush = MakeCom<SolidBrush>(color);
        return *brush ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT CreateCompatibleRenderTarget(const D2D1_SIZE_F* size, const D2D1_SIZE_U* pixelSize,
                                         const D2D1_PIXEL_FORMAT* format,
                                         D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS,
                                         ID2D1BitmapRenderTarget** target) override;

    // Stroke comes after Prepare because Cairo applies the current matrix to the pen: under a
    // transform that doubles sizes, a width of 1 is drawn as 2.
    void DrawLine(D2D1_POINT_2F p0, D2D1_POINT_2F p1, ID2D1Brush* brush, float width,
                  ID2D1StrokeStyle* style) override {
        cairo_t* cr = Prepare(brush, false);
        if (!cr) return;
        Stroke(cr, width, style);
        cairo_move_to(cr, p0.x, p0.y);
        cairo_line_to(cr, p1.x, p1.y);
        cairo_stroke(cr);
    }
    void DrawRectangle(const D2D1_RECT_F* r, ID2D1Brush* brush, float width,
                       ID2D1StrokeStyle* style) override {
        // A null rectangle draws nothing and records no error. The outline is centred on the
        // edges: 0..10 with a width of 2 covers -1..11.
        cairo_t* cr = r ? Prepare(brush, false) : nullptr;
        if (!cr) return;
        Stroke(cr, width, style);
        cairo_rectangle(cr, r->left, r->top, r->right - r->left, r->bottom - r->top);
        cairo_stroke(cr);
    }
    void FillRectangle(const D2D1_RECT_F* r, ID2D1Brush* brush) override {
        cairo_t* cr = r ? Prepare(brush, false) : nullptr;
        if (!cr) return;
        cairo_rectangle(cr, r->left, r->top, r->right - r->left, r->bottom - r->top);
        cairo_fill(cr);
    }
    void DrawBitmap(ID2D1Bitmap* bitmap, const D2D1_RECT_F* dest, float opacity,
                    D2D1_BITMAP_INTERPOLATION_MODE mode, const D2D1_RECT_F* src) override {
        auto* bm = dynamic_cast<Bitmap*>(bitmap);
        // Accepts only bitmaps of this implementation, since the surface is needed; anything else
        // shows up as the result of EndDraw.
        if (!bm) return Fail(E_INVALIDARG);
        D2D1_SIZE_F size = bm->GetSize();
        D2D1_RECT_F d = dest ? *dest : D2D1_RECT_F{0, 0, size.width, size.height};
        D2D1_RECT_F s = src ? *src : D2D1_RECT_F{0, 0, size.width, size.height};
        if (s.right <= s.left || s.bottom <= s.top || d.right <= d.left || d.bottom <= d.top) return;
        // Without a brush Prepare does not return null, so no check follows.
        cairo_t* cr = Prepare(nullptr, false);
        // The paint below is unbounded, and the padded source would fill the whole target without
        // this clip. The next Prepare removes it.
        cairo_rectangle(cr, d.left, d.top, d.right - d.left, d.bottom - d.top);
        cairo_clip(cr);
        // Cairo applies the matrix steps last to first. Pixel 100 of a 192 DPI bitmap is DIP 50;
        // with s.left 10 that leaves 40, a scale of 2 makes it 80, and d.left 20 puts it at 100.
        cairo_translate(cr, d.left, d.top);
        cairo_scale(cr, (d.right - d.left) / (s.right - s.left), (d.bottom - d.top) / (s.bottom - s.top));
        // Source rectangle in DIPs of the bitmap; its pixels are dpi/96 per DIP.
        float bx, by;
        bm->GetDpi(&bx, &by);
        cairo_translate(cr, -s.left, -s.top);
        cairo_scale(cr, 96.0 / bx, 96.0 / by);
        // The source is fixed to the matrix in force at this call, so it has to follow the
        // translate and scale steps.
        cairo_set_source_surface(cr, bm->surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), mode == D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR
                                                           ? CAIRO_FILTER_NEAREST
                                                           : CAIRO_FILTER_BILINEAR);
        // Repeats the edge pixels outwards; otherwise bilinear filtering would blend the bitmap's
        // border with transparency.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint_with_alpha(cr, std::clamp(opacity, 0.0f, 1.0f));
    }
    void DrawGlyphRun(D2D1_POINT_2F origin, const DWRITE_GLYPH_RUN* run, ID2D1Brush* brush,
                      DWRITE_MEASURING_MODE) override {
        DrawRun(origin, run, brush, false);
    }
    void SetTransform(const D2D1_MATRIX_3X2_F* t) override {
        if (t) transform_ = *t;
    }
    void GetTransform(D2D1_MATRIX_3X2_F* t) override {
        if (t) *t = transform_;
    }
    void SetAntialiasMode(D2D1_ANTIALIAS_MODE m) override { aa_ = m; }
    D2D1_ANTIALIAS_MODE GetAntialiasMode() override { return aa_; }
    void SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE m) override { textAa_ = m; }
    D2D1_TEXT_ANTIALIAS_MODE GetTextAntialiasMode() override { return textAa_; }
    void SetTextRenderingParams(IDWriteRenderingParams* p) override {
        // AddRef comes before Release, so setting the object already held cannot drop its count to
        // zero in between.
        if (p) p->AddRef();
        if (params_) params_->Release();
        params_ = p;
    }
    // Hands out a counted reference the caller must release, or null when no parameters are set.
    void GetTextRenderingParams(IDWriteRenderingParams** p) override {
        if (!p) return;
        *p = params_;
        if (params_) params_->AddRef();
    }
    // The clip is fixed in device pixels under the transform and DPI of this moment; a later
    // SetTransform does not move it. A rotated rectangle clips to its bounding box: a 10 by 10
    // square turned by 45 degrees gives about 14.1 by 14.1.
    void PushAxisAlignedClip(const D2D1_RECT_F* r, D2D1_ANTIALIAS_MODE mode) override {
        if (!r) return Fail(E_INVALIDARG);
        // Bounds of the rectangle under the transform, in device pixels.
        double xs[4] = {r->left, r->right, r->left, r->right}, ys[4] = {r->top, r->top, r->bottom, r->bottom};
        double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
        for (int i = 0; i < 4; ++i) {
            double x = xs[i] * transform_._11 + ys[i] * transform_._21 + transform_._31;
            double y = xs[i] * transform_._12 + ys[i] * transform_._22 + transform_._32;
            x *= dpiX_ / 96.0;
            y *= dpiY_ / 96.0;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        // Whole-pixel edges leave no partly covered pixels: 10.4..20.6 becomes 10..21.
        if (mode == D2D1_ANTIALIAS_MODE_ALIASED) {
            x0 = std::round(x0), y0 = std::round(y0), x1 = std::round(x1), y1 = std::round(y1);
        }
        clips_.push_back({x0, y0, x1, y1});
    }
    void PopAxisAlignedClip() override {
        if (clips_.empty()) return Fail(D2DERR_WRONG_STATE);
        clips_.pop_back();
    }
    void Clear(const D2D1_COLOR_F* color) override {
        cairo_t* cr = Prepare(nullptr, false);
        D2D1_COLOR_F c = color ? *color : D2D1_COLOR_F{0, 0, 0, 0};
        // SOURCE replaces the pixels, alpha included, so a null color makes the area transparent
        // where OVER would change nothing. Pushed clips still limit the area.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    void BeginDraw() override {
        drawing_ = true;
        error_ = S_OK;
    }
    // Ends the drawing even when it returns an error. Left-over clips are dropped, so they do not
    // reach the next BeginDraw, and give D2DERR_WRONG_STATE ahead of an error recorded by Fail.
    HRESULT EndDraw() override {
        if (!drawing_) return D2DERR_WRONG_STATE;
        drawing_ = false;
        if (!clips_.empty()) {
            clips_.clear();
            return D2DERR_WRONG_STATE;
        }
        cairo_surface_flush(surface_);
        // exchange reads and clears the flag in one step, so one request fails one EndDraw.
        if (g_failNextEndDraw.exchange(false)) return D2DERR_RECREATE_TARGET;
        // An error status stays with a Cairo object for good, so the caller is told to make a new
        // target instead of trying again.
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS ||
            cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
            return D2DERR_RECREATE_TARGET;
        return error_;
    }
    D2D1_PIXEL_FORMAT GetPixelFormat() override {
        return {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
    }
    // Two zeros restore 96. Otherwise both values must be positive or the call changes nothing: 0
    // and 120 leave the old DPI.
    void SetDpi(float x, float y) override {
        if (x == 0 && y == 0) x = y = 96;
        if (x > 0 && y > 0) dpiX_ = x, dpiY_ = y;
    }
    void GetDpi(float* x, float* y) override {
        if (x) *x = dpiX_;
        if (y) *y = dpiY_;
    }
    D2D1_SIZE_F GetSize() override {
        D2D1_SIZE_U p = GetPixelSize();
        return {p.width * 96.0f / dpiX_, p.height * 96.0f / dpiY_};
    }
    D2D1_SIZE_U GetPixelSize() override {
        // An image surface knows its size; for other kinds the size noted in pixelSize_ by the
        // window target is the answer.
        if (cairo_surface_get_type(surface_) == CAIRO_SURFACE_TYPE_IMAGE)
            return {static_cast<uint32_t>(cairo_image_surface_get_width(surface_)),
                    static_cast<uint32_t>(cairo_image_surface_get_height(surface_))};
        return pixelSize_;
    }

    void DrawSvgGlyphRun(D2D1_POINT_2F origin, const DWRITE_GLYPH_RUN* run, ID2D1Brush* fill, void*, uint32_t,
                         DWRITE_MEASURING_MODE) override {
        DrawRun(origin, run, fill, false); // no SVG glyphs here: their outline form in the fill colour
    }
    void DrawColorBitmapGlyphRun(DWRITE_GLYPH_IMAGE_FORMATS, D2D1_POINT_2F origin,
                                 const DWRITE_GLYPH_RUN* run, DWRITE_MEASURING_MODE,
                                 D2D1_COLOR_BITMAP_GLYPH_SNAP_OPTION) override {
        // No brush is needed, because the pixels come from the glyph images themselves.
        DrawRun(origin, run, nullptr, true);
    }

    cairo_surface_t* surface() const { return surface_; }

protected:
    bool Accepts(const Guid& iid) const override {
        // Hides the newer interface below Windows 10: QueryInterface then answers E_NOINTERFACE
        // and callers take their older path.
        if (iid == ID2D1DeviceContext4::kIid) return IsWindowsVersionOrGreater(10, 0);
        return true;
    }
    // Swaps surface and context. Transform, DPI and clips survive because Prepare applies them
    // afresh to whatever context is current.
    void Retarget(cairo_surface_t* s, D2D1_SIZE_U size) {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
        surface_ = cairo_surface_reference(s);
        cr_ = cairo_create(surface_);
        pixelSize_ = size;
    }
    D2D1_SIZE_U pixelSize_{0, 0};

private:
    struct Clip {
        double x0, y0, x1, y1;
    };
    // Keeps the first error since BeginDraw; later ones are often just its consequences.
    void Fail(HRESULT hr) {
        if (SUCCEEDED(error_)) error_ = hr;
    }
    // Takes over the caller's reference to s in both outcomes: the bitmap keeps it, or it is
    // destroyed here when the bitmap cannot be made.
    HRESULT Wrap(cairo_surface_t* s, const D2D1_BITMAP_PROPERTIES* props, ID2D1Bitmap** bitmap,
                 bool shared = false) {
        float dx = props && props->dpiX > 0 ? props->dpiX : 96.0f;
        float dy = props && props->dpiY > 0 ? props->dpiY : 96.0f;
        *bitmap = MakeCom<Bitmap>(s, dx, dy, shared);
        if (!*bitmap) {
            cairo_surface_destroy(s);
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    // The context set up for one drawing call: clip stack, DPI scale and transform, source from the brush.
    cairo_t* Prepare(ID2D1Brush* brush, bool text) {
        cairo_t* cr = cr_;
        // The context outlives the call, so matrix, clip and path left by the previous drawing are
        // removed first.
        cairo_identity_matrix(cr);
        cairo_reset_clip(cr);
        cairo_new_path(cr);
        // Clips are in device pixels and must be set while the matrix is still the identity. Each
        // cairo_clip intersects with the one before, so nested clips only shrink the area.
        for (const Clip& c : clips_) {
            cairo_rectangle(cr, c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0);
            cairo_clip(cr);
        }
        // The transform acts on DIPs first and the DPI scale on its result: a translation of 10 at
        // 144 DPI moves the drawing by 15 pixels.
        cairo_scale(cr, dpiX_ / 96.0, dpiY_ / 96.0);
        cairo_matrix_t m{transform_._11, transform_._12, transform_._21,
                         transform_._22, transform_._31, transform_._32};
        cairo_transform(cr, &m);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        // Text is left out because DrawRun chooses its antialiasing through font options.
        cairo_set_antialias(cr, !text && aa_ == D2D1_ANTIALIAS_MODE_ALIASED ? CAIRO_ANTIALIAS_NONE
                                                                            : CAIRO_ANTIALIAS_DEFAULT);
        if (brush) {
            auto* b = dynamic_cast<SolidBrush*>(brush);
            if (!b) {
                Fail(E_INVALIDARG);
                return nullptr;
            }
            D2D1_COLOR_F c = b->GetColor();
            cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * b->GetOpacity());
        }
        return cr;
    }
    void Stroke(cairo_t* cr, float width, ID2D1StrokeStyle* style) {
        cairo_set_line_width(cr, width);
        // Plain values first: width, caps, joins and dashes would otherwise carry over from an
        // earlier stroke. A null style stops after them and gives a solid line.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_set_dash(cr, nullptr, 0, 0);
        auto* s = dynamic_cast<StrokeStyle*>(style);
        if (!s) return;
        const D2D1_STROKE_STYLE_PROPERTIES& p = s->props();
        auto cap = [](D2D1_CAP_STYLE c) {
            return c == D2D1_CAP_STYLE_ROUND    ? CAIRO_LINE_CAP_ROUND
                   : c == D2D1_CAP_STYLE_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                : CAIRO_LINE_CAP_BUTT;
        };
        // Cairo has a single cap setting for both line ends, and the start cap supplies it. Cap
        // styles other than round and square become butt.
        cairo_set_line_cap(cr, cap(p.startCap));
        cairo_set_line_join(cr, p.lineJoin == D2D1_LINE_JOIN_ROUND   ? CAIRO_LINE_JOIN_ROUND
                                : p.lineJoin == D2D1_LINE_JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL
                                                                     : CAIRO_LINE_JOIN_MITER);
        // Dash lengths are in stroke widths; with flat dash caps a dot is one width long.
        bool flat = p.dashCap == D2D1_CAP_STYLE_FLAT;
        // With round or square caps a dot has no length and consists of its two caps. At width 3 a
        // flat dot is 3 on, 3 off; a round one is 0 on, 6 off, and the caps add 1.5 on each side,
        // so 3 and 3 are seen again.
        double dot = flat ? 1 : 0, gap = flat ? 1 : 2;
        std::vector<double> pattern;
        switch (p.dashStyle) {
        case D2D1_DASH_STYLE_DASH:
            pattern = {2, 2};
            break;
        case D2D1_DASH_STYLE_DOT:
            pattern = {dot, gap};
            break;
        case D2D1_DASH_STYLE_DASH_DOT:
            pattern = {2, 2, dot, gap};
            break;
        case D2D1_DASH_STYLE_DASH_DOT_DOT:
            pattern = {2, 2, dot, gap, dot, gap};
            break;
        case D2D1_DASH_STYLE_CUSTOM:
            for (float d : s->dashes())
                pattern.push_back(d);
            break;
        default:
            break;
        }
        // A solid style ends here, with dashing switched off by the reset above.
        if (pattern.empty()) return;
        // Cairo draws dash ends with the line cap, so the dash cap replaces the start cap for the
        // whole line.
        if (!flat) cairo_set_line_cap(cr, cap(p.dashCap));
        // Cairo wants lengths in user units: at width 2 the pattern 2, 2 becomes 4, 4 and an
        // offset of 1 becomes 2.
        for (double& d : pattern)
            d *= width;
        cairo_set_dash(cr, pattern.data(), static_cast<int>(pattern.size()), p.dashOffset * width);
    }
    // Draws a glyph run along +x of the transform. color: the glyphs' own colour images; otherwise the
    // brush colour (colour-bitmap glyphs then show as their silhouette).
    void DrawRun(D2D1_POINT_2F origin, const DWRITE_GLYPH_RUN* run, ID2D1Brush* brush, bool color) {
        // An empty run is no error, whereas a foreign font face or missing glyph indices is
        // recorded for EndDraw.
        if (!run || run->glyphCount == 0) return;
        FontFace* face = AsFontFace(run->fontFace);
        if (!face || !run->glyphIndices) return Fail(E_INVALIDARG);
        cairo_t* cr = Prepare(color ? nullptr : brush, true);
        if (!cr) return;
        const gfx::FaceData& fd = face->face();
        double em = run->fontEmSize, k = em / fd.metrics().upem;
        bool rtl = run->bidiLevel & 1;
        // Scratch space kept for each thread, so its memory is reused from run to run. The loop
        // below overwrites each entry that resize leaves in it.
        thread_local std::vector<cairo_glyph_t> glyphs;
        glyphs.resize(run->glyphCount);
        double pen = 0;
        for (uint32_t i = 0; i < run->glyphCount; ++i) {
            uint16_t g = run->glyphIndices[i];
            double adv = run->glyphAdvances ? run->glyphAdvances[i]
                                            : (run->isSideways ? fd.VAdvance(g) : fd.HAdvance(g)) * k;
            DWRITE_GLYPH_OFFSET off = run->glyphOffsets ? run->glyphOffsets[i] : DWRITE_GLYPH_OFFSET{0, 0};
            // Cairo places a glyph by its left origin, so a right-to-left glyph steps back by its
            // own advance too: from 100, advances of 10 and 8 put the glyphs at 90 and 82.
            double along = rtl ? -(pen + adv + off.advanceOffset) : pen + off.advanceOffset;
            // The ascender offset points up while y grows downwards, hence the minus sign.
            double px = origin.x + along, py = origin.y - off.ascenderOffset;
            if (run->isSideways) {
                // The glyph turns back a quarter turn with its vertical origin on the point.
                int32_t vx, vy;
                fd.VOrigin(g, &vx, &vy);
                // The quarter turn takes the vertical origin (vx, vy), measured with y upwards, to
                // (-vy, -vx) from the glyph's position; adding vy and vx brings it back onto the
                // point.
                px += vy * k;
                py += vx * k;
                if (rtl) px += adv;
            }
            glyphs[i] = {g, px, py};
            pen += adv;
        }
        if (cullOn) {
            // Ink stays within a few em of a glyph's origin; glyphs wholly outside the rectangle touch none
            // of its pixels, and leaving them out changes none there.
            const D2D1_MATRIX_3X2_F& t = transform_;
            const double sx = dpiX_ / 96.0, sy = dpiY_ / 96.0;
            // The distance in device pixels, from the largest matrix entry and the larger DPI
            // scale. An em of 16 without transform at 96 DPI gives 48: with cullX0 at 0, a glyph
            // at x -50 is dropped and one at -40 stays.
            const double reach =
                3 * em * std::max({std::abs(t._11), std::abs(t._12), std::abs(t._21), std::abs(t._22)}) *
                std::max(sx, sy);
            size_t kept = 0;
            for (const cairo_glyph_t& glyph : glyphs) {
                // The same mapping that Prepare gives Cairo, transform first and DPI second,
                // because the cull rectangle is in device pixels.
                const double x = (glyph.x * t._11 + glyph.y * t._21 + t._31) * sx;
                const double y = (glyph.x * t._12 + glyph.y * t._22 + t._32) * sy;
                if (x + reach < cullX0 || x - reach > cullX1 || y + reach < cullY0 || y - reach > cullY1)
                    continue;
                // Packs the kept glyphs to the front in their order. kept does not run ahead of
                // the glyph being read, so none is overwritten unread.
                glyphs[kept++] = glyph;
            }
            glyphs.resize(kept);
            if (kept == 0) return;
        }
        cairo_matrix_t fm;
        // Text size and the quarter turn go into the font matrix, not the context's matrix, so the
        // glyph positions above stay in the run's coordinates.
        cairo_matrix_init_rotate(&fm, run->isSideways ? -kPi / 2 : 0.0);
        cairo_matrix_scale(&fm, em, em);
        // Simulated bold is a property of the face asked for here, while the simulated slant is
        // worked into the font matrix.
        cairo_set_font_face(cr, fd.cairoFace(face->simBold()));
        if (face->simOblique()) gfx::ShearForSlant(&fm);
        cairo_set_font_matrix(cr, &fm);
        cairo_font_options_t* fo = cairo_font_options_create();
        // Glyphs stand at the positions worked out above, so font metrics are not to be rounded to
        // whole pixels.
        cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
        DWRITE_RENDERING_MODE mode = params_ ? params_->GetRenderingMode() : DWRITE_RENDERING_MODE_DEFAULT;
        // Either setting is enough to switch smoothing off: the target's text mode or the
        // rendering parameters.
        bool aliased = textAa_ == D2D1_TEXT_ANTIALIAS_MODE_ALIASED || mode == DWRITE_RENDERING_MODE_ALIASED;
        cairo_font_options_set_antialias(fo, aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(fo,
                                          mode == DWRITE_RENDERING_MODE_GDI_CLASSIC ? CAIRO_HINT_STYLE_FULL
                                          : mode == DWRITE_RENDERING_MODE_OUTLINE   ? CAIRO_HINT_STYLE_NONE
                                                                                  : CAIRO_HINT_STYLE_SLIGHT);
        cairo_set_font_options(cr, fo);
        // The context has copied the options, so this object can go.
        cairo_font_options_destroy(fo);
        int n = static_cast<int>(glyphs.size());
        if (!fd.HasColorBitmaps()) {
            cairo_show_glyphs(cr, glyphs.data(), n);
            return;
        }
        // Colour-bitmap faces: their images, or drawn plainly their shapes in the brush colour.
        gfx::PaintBitmapGlyphs(cr, fd, glyphs.data(), n, fm, !color);
    }

    // A counted reference, exchanged only together with cr_ in Retarget.
    cairo_surface_t* surface_;
    cairo_t* cr_;
    float dpiX_ = 96, dpiY_ = 96;
    D2D1_MATRIX_3X2_F transform_ = IdentityMatrix();
    D2D1_ANTIALIAS_MODE aa_ = D2D1_ANTIALIAS_MODE_PER_PRIMITIVE;
    D2D1_TEXT_ANTIALIAS_MODE textAa_ = D2D1_TEXT_ANTIALIAS_MODE_DEFAULT;
    IDWriteRenderingParams* params_ = nullptr;
    std::vector<Clip> clips_;
    bool drawing_ = false;
    HRESULT error_ = S_OK;
};

class BitmapTarget final : public RenderTarget<ID2D1BitmapRenderTarget> {
public:
    using RenderTarget::RenderTarget;
    // The bitmap lies over the target's own surface, not a copy, so later drawing into the target
    // shows in it. It takes the target's DPI, which keeps its size in DIPs equal to the target's.
    HRESULT GetBitmap(ID2D1Bitmap** bitmap) override {
        if (!bitmap) return E_INVALIDARG;
        float x, y;
        GetDpi(&x, &y);
        *bitmap = MakeCom<Bitmap>(cairo_surface_reference(surface()), x, y);
        return *bitmap ? S_OK : E_OUTOFMEMORY;
    }
};

// Draws on a surface supplied from outside. Its size is noted in pixelSize_, since a surface that
// is no image cannot be asked for it.
class WindowTarget final : public RenderTarget<ID2D1HwndRenderTarget> {
public:
    WindowTarget(cairo_surface_t* s, D2D1_SIZE_U size, float dx, float dy) : RenderTarget(s, dx, dy) {
        pixelSize_ = size;
    }
    // Changes only the reported size for non-image surfaces; the surface itself is exchanged
    // through SetSurface.
    HRESULT Resize(const D2D1_SIZE_U* size) override {
        if (!size) return E_INVALIDARG;
        pixelSize_ = *size;
        return S_OK;
    }
    HRESULT SetSurface(cairo_surface_t* s, D2D1_SIZE_U size) override {
        // Checked before Retarget, so a bad surface leaves the old one in use.
        if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return E_INVALIDARG;
        Retarget(s, size);
        return S_OK;
    }
};

// The pixel size comes from pixelSize, else from size rounded up at this target's DPI, else from
// this target. A width of 50.5 DIPs at 144 DPI is 75.75 and becomes 76 pixels.
template <class I>
HRESULT RenderTarget<I>::CreateCompatibleRenderTarget(const D2D1_SIZE_F* size, const D2D1_SIZE_U* pixelSize,
                                                      const D2D1_PIXEL_FORMAT* format,
                                                      D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS,
                                                      ID2D1BitmapRenderTarget** target) {
    if (!target) return E_INVALIDARG;
    *target = nullptr;
    if (format && !ValidFormat(*format)) return D2DERR_UNSUPPORTED_PIXEL_FORMAT;
    float dx = dpiX_, dy = dpiY_;
    D2D1_SIZE_U px;
    if (pixelSize)
        px = *pixelSize;
    else if (size)
        px = {static_cast<uint32_t>(std::ceil(std::max(0.0f, size->width) * dx / 96)),
              static_cast<uint32_t>(std::ceil(std::max(0.0f, size->height) * dy / 96))};
    else
        px = GetPixelSize();
    // With both sizes given, the DPI follows from their ratio: 300 pixels for 200 DIPs make 144.
    if (size && pixelSize && size->width > 0 && size->height > 0) {
        dx = pixelSize->width * 96.0f / size->width;
        dy = pixelSize->height * 96.0f / size->height;
    }
    cairo_surface_t* s = nullptr;
    if (HRESULT hr = NewSurface(px.width, px.height, &s); FAILED(hr)) return hr;
    *target = MakeCom<BitmapTarget>(s, dx, dy);
    // The new target holds its own reference; when none could be made, this call frees the
    // surface.
    cairo_surface_destroy(s);
    return *target ? S_OK : E_OUTOFMEMORY;
}

// Returns a borrowed surface without adding a reference, or null if the target cannot be traced to
// one of the classes here.
cairo_surface_t* SurfaceOf(ID2D1RenderTarget* t) {
    if (auto* b = dynamic_cast<BitmapTarget*>(t)) return b->surface();
    if (auto* w = dynamic_cast<WindowTarget*>(t)) return w->surface();
    // A target of another implementation draws through one of ours.
    ComPtr<ID2D1BitmapRenderTarget> inner;
    if (t && SUCCEEDED(t->QueryInterface(ID2D1BitmapRenderTarget::kIid, inner.PutVoid())))
        if (auto* b = dynamic_cast<BitmapTarget*>(inner.Get())) return b->surface();
    return nullptr;
}

// Copies device pixels without scaling, transform or clipping. Null arguments stand for the top
// left corner and the whole target; a rectangle that does not fit on both sides is refused, not
// cut.
HRESULT Bitmap::CopyFromRenderTarget(const D2D1_POINT_2U* dest, ID2D1RenderTarget* target,
                                     const D2D1_RECT_U* src) {
    cairo_surface_t* from = target ? SurfaceOf(target) : nullptr;
    if (!from) return E_INVALIDARG;
    D2D1_SIZE_U ts = target->GetPixelSize();
    D2D1_RECT_U r = src ? *src : D2D1_RECT_U{0, 0, ts.width, ts.height};
    D2D1_POINT_2U at = dest ? *dest : D2D1_POINT_2U{0, 0};
    D2D1_SIZE_U mine = GetPixelSize();
    if (r.right <= r.left || r.bottom <= r.top || r.right > ts.width || r.bottom > ts.height ||
        at.x + (r.right - r.left) > mine.width || at.y + (r.bottom - r.top) > mine.height)
        return E_INVALIDARG;
    // Has to come before surface_ is used below: it may exchange the surface, and a write without
    // it would change pixels that others read.
    if (HRESULT hr = OwnPixels(); FAILED(hr)) return hr;
    cairo_surface_flush(from);
    auto argb = [](cairo_surface_t* s) {
        return cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE &&
               cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
    };
    // A bitmap from GetBitmap can share the target's surface. Row copies use memcpy, which does
    // not allow overlap, so that case goes through Cairo below.
    if (from != surface_ && argb(from) && argb(surface_)) {
        // Pixels of one format move as rows: the compositor's general path cost several times more.
        const int fromStride = cairo_image_surface_get_stride(from);
        // First pixel of the source rectangle: with a stride of 400, top 2 and left 5 it lies 820
        // bytes in.
        const uint8_t* rows =
            cairo_image_surface_get_data(from) + size_t(r.top) * fromStride + size_t(r.left) * 4;
        CopyRows(surface_, at.x, at.y, r.right - r.left, r.bottom - r.top, rows,
                 static_cast<uint32_t>(fromStride), false);
        return S_OK;
    }
    cairo_t* cr = cairo_create(surface_);
    // SOURCE carries alpha over as it is instead of blending with the old pixels. The source is
    // shifted so that r.left lands on at.x: 30 to 10 places its origin at -20.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, from, double(at.x) - r.left, double(at.y) - r.top);
    cairo_rectangle(cr, at.x, at.y, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr);
    cairo_destroy(cr);
    return S_OK;
}

class D2DFactory final : public RefCounted<ID2D1Factory2> {
public:
    HRESULT CreateStrokeStyle(const D2D1_STROKE_STYLE_PROPERTIES* p, const float* dashes, uint32_t count,
                              ID2D1StrokeStyle** style) override {
        // Custom dashes and the custom style go together: lengths with another style are refused,
        // and so is a custom style without lengths.
        if (!p || !style || (count && !dashes) || (p->dashStyle == D2D1_DASH_STYLE_CUSTOM) != (count > 0))
            return E_INVALIDARG;
        *style = MakeCom<StrokeStyle>(*p, std::vector<float>(dashes, dashes + count));
        return *style ? S_OK : E_OUTOFMEMORY;
    }
    // Without props the DPI is passed as 0, which the target's constructor turns into 96. The
    // window's surface must be free of errors; the target adds its own reference to it.
    HRESULT CreateHwndRenderTarget(const D2D1_RENDER_TARGET_PROPERTIES* props,
                                   const D2D1_HWND_RENDER_TARGET_PROPERTIES* window,
                                   ID2D1HwndRenderTarget** target) override {
        if (!target) return E_INVALIDARG;
        *target = nullptr;
        if (!window || !window->surface || cairo_surface_status(window->surface) != CAIRO_STATUS_SUCCESS)
            return E_INVALIDARG;
        if (props && !ValidFormat(props->pixelFormat)) return D2DERR_UNSUPPORTED_PIXEL_FORMAT;
        *target = MakeCom<WindowTarget>(window->surface, window->pixelSize, props ? props->dpiX : 0,
                                        props ? props->dpiY : 0);
        return *target ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT CreateBitmapRenderTarget(const D2D1_RENDER_TARGET_PROPERTIES* props, D2D1_SIZE_U size,
                                     ID2D1BitmapRenderTarget** target) override {
        if (!target) return E_INVALIDARG;
        *target = nullptr;
        if (props && !ValidFormat(props->pixelFormat)) return D2DERR_UNSUPPORTED_PIXEL_FORMAT;
        cairo_surface_t* s = nullptr;
        if (HRESULT hr = NewSurface(size.width, size.height, &s); FAILED(hr)) return hr;
        *target = MakeCom<BitmapTarget>(s, props ? props->dpiX : 0, props ? props->dpiY : 0);
        // Drops the creation reference: the target has its own, and on failure this frees the
        // surface.
        cairo_surface_destroy(s);
        return *target ? S_OK : E_OUTOFMEMORY;
    }

protected:
    bool Accepts(const Guid& iid) const override {
        // The newer factory interface is offered from version 6.3 (Windows 8.1) on; the others in
        // the chain are not held back.
        return !(iid == ID2D1Factory2::kIid) || IsWindowsVersionOrGreater(6, 3);
    }
};

} // namespace

HRESULT D2D1CreateFactory(D2D1_FACTORY_TYPE, const Guid& iid, void** factory) {
    if (!factory) return E_INVALIDARG;
    *factory = nullptr;
    D2DFactory* f = MakeCom<D2DFactory>();
    if (!f) return E_OUTOFMEMORY;
    HRESULT hr = f->QueryInterface(iid, factory);
    // Gives up the creator's reference. After a successful query the caller's reference remains;
    // after a refused one this deletes the factory.
    f->Release();
    return hr;
}

cairo_surface_t* GetRenderTargetSurface(ID2D1RenderTarget* target) {
    return SurfaceOf(target);
}

// The rectangle is in device pixels, not DIPs, and null turns culling off. Targets without a
// GlyphCull base are left alone, as culling changes only speed inside the rectangle.
void SetGlyphCullRect(ID2D1RenderTarget* target, const D2D1_RECT_F* rect) {
    auto* cull = dynamic_cast<GlyphCull*>(target);
    if (!cull) return;
    cull->cullOn = rect != nullptr;
    if (rect) {
        cull->cullX0 = rect->left;
        cull->cullY0 = rect->top;
        cull->cullX1 = rect->right;
        cull->cullY1 = rect->bottom;
    }
}

// Puts a bitmap's pixels on the target at device pixel x, y. They replace what is there, alpha
// included, and the target's transform and clips play no part. False means nothing was copied and
// the caller has to draw in another way.
bool CopyBitmapToTarget(ID2D1RenderTarget* target, ID2D1Bitmap* bitmap, int32_t x, int32_t y) {
    auto* from = dynamic_cast<Bitmap*>(bitmap);
    // Only a target of ours: another implementation must see the drawing it is asked for.
    cairo_surface_t* to = nullptr;
    if (auto* b = dynamic_cast<BitmapTarget*>(target)) to = b->surface();
    if (auto* w = dynamic_cast<WindowTarget*>(target)) to = w->surface();
    if (!from || !to) return false;
    cairo_surface_t* source = from->surface();
    auto argb = [](cairo_surface_t* s) {
        return s && cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE &&
               cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
    };
    // The same surface on both sides is turned down because the row copy does not allow overlap.
    if (!argb(source) || !argb(to) || source == to) return false;
    // 64-bit values keep x + bw from overflowing when x is near the limit of int32_t.
    const int64_t tw = cairo_image_surface_get_width(to), th = cairo_image_surface_get_height(to);
    const int64_t bw = cairo_image_surface_get_width(source), bh = cairo_image_surface_get_height(source);
    // Cuts the bitmap to the target: with x -10 and a width of 100, columns 0 to 90 are filled and
    // reading starts 10 pixels into each source row.
    const int64_t left = std::max<int64_t>(0, x), top = std::max<int64_t>(0, y);
    const int64_t right = std::min<int64_t>(tw, int64_t{x} + bw),
                  bottom = std::min<int64_t>(th, int64_t{y} + bh);
    // Wholly outside the target there is nothing to copy, which counts as done.
    if (right <= left || bottom <= top) return true;
    cairo_surface_flush(source);
    const int stride = cairo_image_surface_get_stride(source);
    const uint8_t* rows =
        cairo_image_surface_get_data(source) + size_t(top - y) * stride + size_t(left - x) * 4;
    CopyRows(to, static_cast<uint32_t>(left), static_cast<uint32_t>(top), static_cast<uint32_t>(right - left),
             static_cast<uint32_t>(bottom - top), rows, static_cast<uint32_t>(stride), false);
    return true;
}

// Lets a caller exercise its handling of a lost target without a real failure. The request waits
// until an EndDraw with matching BeginDraw and popped clips takes it.
void FailNextEndDrawWithRecreateTarget() {
    g_failNextEndDraw = true;
}

} // namespace platform::dwrite
