/*
 * Puts a recorder in front of a real bitmap render target: a drawing, creation or state-setting
 * call is appended to `calls` and then forwarded to the inner target with the same arguments,
 * while getters and SetDpi pass straight through. The inner target keeps the real drawing state,
 * and Record reads the transform back from it for the entry it appends. That makes SetTransform
 * the exception in order, since it has to forward before it records. Glyph runs go through
 * RecordRun, which builds on Record and works out where each glyph lands with the transform just
 * stored. Stroked shapes pass their new entry on to KeepStroke.
 */
#include "recording_target.h"

#include <cstdio>
#include <sstream>
#include <utility>

namespace render::testing {

namespace {

// Multiplies the point as a row vector by the matrix, with _31 and _32 as the translation. With a
// scale of 2 and a translation of (10, 5), the point (3, 4) becomes (3 * 2 + 10, 4 * 2 + 5) = (16,
// 13).
dw::D2D1_POINT_2F Map(const dw::D2D1_MATRIX_3X2_F& m, dw::D2D1_POINT_2F p) {
    return {p.x * m._11 + p.y * m._21 + m._31, p.x * m._12 + p.y * m._22 + m._32};
}

// A null rectangle gives an empty list rather than four zeros, so a recorded call shows whether a
// rectangle was passed. Callers that append a width or opacity then have it at args[0] instead of
// args[4].
std::vector<float> RectArgs(const dw::D2D1_RECT_F* r) {
    if (!r) return {};
    return {r->left, r->top, r->right, r->bottom};
}

} // namespace

const char* D2DOpName(D2DOp op) {
    // Indexed by the enumerator's value, so the names must keep the order and the number of D2DOp:
    // a new operation needs its name at the same position here.
    static const char* const kNames[] = {
        "BeginDraw",
        "EndDraw",
        "Clear",
        "FillRectangle",
        "DrawRectangle",
        "DrawLine",
        "DrawBitmap",
        "DrawGlyphRun",
        "DrawColorBitmapGlyphRun",
        "DrawSvgGlyphRun",
        "SetTransform",
        "PushAxisAlignedClip",
        "PopAxisAlignedClip",
        "SetAntialiasMode",
        "SetTextAntialiasMode",
        "SetTextRenderingParams",
        "CreateBitmap",
        "CreateSolidColorBrush",
        "CreateCompatibleRenderTarget",
    };
    return kNames[static_cast<int>(op)];
}

platform::ComPtr<RecordingRenderTarget> RecordingRenderTarget::Create(dw::D2D1_SIZE_U pixelSize, float dpi) {
    platform::ComPtr<dw::ID2D1Factory> factory;
    // Either failing step ends in an empty pointer, so the caller has one check to make before
    // using the target.
    if (platform::FAILED(dw::D2D1CreateFactory(dw::D2D1_FACTORY_TYPE_SINGLE_THREADED, dw::ID2D1Factory::kIid,
                                               factory.PutVoid())))
        return {};
    dw::D2D1_RENDER_TARGET_PROPERTIES props;
    props.dpiX = props.dpiY = dpi;
    platform::ComPtr<dw::ID2D1BitmapRenderTarget> inner;
    if (platform::FAILED(factory->CreateBitmapRenderTarget(&props, pixelSize, inner.Put()))) return {};
    return platform::ComPtr<RecordingRenderTarget>(
        platform::MakeCom<RecordingRenderTarget>(std::move(inner)));
}

RecordingRenderTarget::RecordingRenderTarget(platform::ComPtr<dw::ID2D1BitmapRenderTarget> inner)
    : inner_(std::move(inner)) {}

// The pointers lead into `calls`, and the next recorded call may move that vector's storage. Read
// what is needed from them before drawing further, or ask again afterwards.
std::vector<const D2DCall*> RecordingRenderTarget::Of(D2DOp op) const {
    std::vector<const D2DCall*> out;
    for (const D2DCall& c : calls)
        if (c.op == op) out.push_back(&c);
    return out;
}

std::string RecordingRenderTarget::Dump() const {
    std::ostringstream out;
    for (const D2DCall& c : calls) {
        out << D2DOpName(c.op);
        for (float a : c.args)
            out << ' ' << a;
        // These operations get the brush colour after their numbers. It is the colour stored at
        // the call, so it stays right even if the brush has changed or gone since.
        if (c.op == D2DOp::FillRectangle || c.op == D2DOp::DrawRectangle || c.op == D2DOp::DrawLine ||
            c.op == D2DOp::DrawGlyphRun) {
            char colour[16];
            // Adding 0.5 before the cut to int rounds to the nearest step: a channel of 0.5 gives
            // 127.5 + 0.5 = 128, printed as 80. Alpha is left out of the text. For channels from 0
            // to 1 the result is 8 characters and the terminator, well within the buffer.
            std::snprintf(colour, sizeof colour, " #%02x%02x%02x", int(c.colour.r * 255 + 0.5f),
                          int(c.colour.g * 255 + 0.5f), int(c.colour.b * 255 + 0.5f));
            out << colour;
        }
        // Positions exist when RecordRun was given a run with at least one glyph, so this covers
        // the colour bitmap and SVG runs as well as the plain ones. They are printed after the
        // transform.
        if (!c.run.world.empty()) {
            out << " glyphs";
            for (const auto& p : c.run.world)
                out << " (" << p.x << ',' << p.y << ')';
        }
        out << '\n';
    }
    return out.str();
}

// Copies the dash style and lengths out of the style, because the stored pointer takes no
// reference and is good for comparing identity, not for calling later. With a null style the entry
// keeps its default dashStyle of -1 and no dashes.
void RecordingRenderTarget::KeepStroke(D2DCall& call, dw::ID2D1StrokeStyle* style) {
    call.strokeStyle = style;
    if (!style) return;
    call.dashStyle = style->GetDashStyle();
    call.dashes.resize(style->GetDashesCount());
    // The vector must have its full size before this call, as GetDashes writes into it. With no
    // dashes there is no storage to hand over, so the call is skipped.
    if (!call.dashes.empty()) style->GetDashes(call.dashes.data(), static_cast<uint32_t>(call.dashes.size()));
}

// Appends one entry and returns a reference to it, so that the caller can add a mode, stroke or
// glyph run. The reference holds until the next entry is appended, so fill it in before recording
// anything else.
D2DCall& RecordingRenderTarget::Record(D2DOp op, std::vector<float> args, dw::ID2D1Brush* brush) {
    D2DCall call{op, std::move(args)};
    inner_->GetTransform(&call.transform);
    if (brush) {
        platform::ComPtr<dw::ID2D1SolidColorBrush> solid;
        // Only a solid colour brush has a single colour to keep; with another kind, or with no
        // brush, the entry's colour stays at its zero default. The query's own reference is
        // dropped when `solid` leaves scope.
        if (platform::SUCCEEDED(brush->QueryInterface(dw::ID2D1SolidColorBrush::kIid, solid.PutVoid()))) {
            call.colour = solid->GetColor();
            // Folds the brush opacity into alpha, so one number tells how strongly it paints:
            // alpha 0.5 at opacity 0.5 is stored as 0.25.
            call.colour.a *= solid->GetOpacity();
        }
    }
    calls.push_back(std::move(call));
    return calls.back();
}

// Copies the run's arrays and scalars during the call, since the caller's run need not outlive it,
// and derives a position for each glyph. `mode` is the measuring mode for plain and SVG runs, but
// the image format for colour bitmap runs.
void RecordingRenderTarget::RecordRun(D2DOp op, dw::D2D1_POINT_2F origin, const dw::DWRITE_GLYPH_RUN* run,
                                      dw::ID2D1Brush* brush, int32_t mode) {
    D2DCall& call = Record(op, {origin.x, origin.y}, brush);
    call.mode = mode;
    // A null run still leaves an entry with its origin, brush colour and mode.
    if (!run) return;
    RecordedGlyphRun& r = call.run;
    r.fontFace = run->fontFace;
    if (run->fontFace) {
        r.faceGlyphCount = run->fontFace->GetGlyphCount();
        run->fontFace->GetMetrics(&r.faceMetrics);
    }
    r.emSize = run->fontEmSize;
    r.isSideways = run->isSideways != 0;
    r.bidiLevel = run->bidiLevel;
    float pen = 0;
    // An odd bidi level means right to left, so the lowest bit decides the direction.
    const bool rtl = run->bidiLevel & 1;
    for (uint32_t i = 0; i < run->glyphCount; ++i) {
        if (run->glyphIndices) r.indices.push_back(run->glyphIndices[i]);
        // A run without advances counts as zero for the pen, which leaves its glyphs at the same
        // origin unless offsets part them. The recorded `advances` stays empty in that case, so
        // the zeros are not mistaken for given values.
        const float advance = run->glyphAdvances ? run->glyphAdvances[i] : 0.0f;
        if (run->glyphAdvances) r.advances.push_back(advance);
        const dw::DWRITE_GLYPH_OFFSET off =
            run->glyphOffsets ? run->glyphOffsets[i] : dw::DWRITE_GLYPH_OFFSET{0, 0};
        if (run->glyphOffsets) r.offsets.push_back(off);
        // Right to left the pen runs leftwards and a glyph's origin is at its left edge, so its
        // own advance is taken off too. From x = 100 with advances 10 and 20 and no offsets, the
        // origins are 100 and 110 left to right, but 90 and 70 right to left. The advance offset
        // follows the reading direction, hence its changed sign.
        const float along = rtl ? -(pen + advance) - off.advanceOffset : pen + off.advanceOffset;
        // y grows downwards, so a positive ascender offset is subtracted: baseline 50 with offset
        // 5 gives 45.
        const dw::D2D1_POINT_2F p{origin.x + along, origin.y - off.ascenderOffset};
        r.local.push_back(p);
        r.world.push_back(Map(call.transform, p));
        pen += advance;
    }
}

// A caller asking for the bitmap target gets another object than this one, so what it draws
// through that pointer goes past the recorder. Other interfaces are answered by the base class.
platform::HRESULT RecordingRenderTarget::QueryInterface(const platform::Guid& iid, void** out) {
    if (iid == dw::ID2D1BitmapRenderTarget::kIid) {
        if (!out) return platform::E_POINTER;
        *out = nullptr;
        return inner_->QueryInterface(iid, out);
    }
    return RefCounted::QueryInterface(iid, out);
}

platform::HRESULT RecordingRenderTarget::CreateBitmap(dw::D2D1_SIZE_U size, const void* src, uint32_t pitch,
                                                      const dw::D2D1_BITMAP_PROPERTIES* props,
                                                      dw::ID2D1Bitmap** bitmap) {
    // Recorded before the inner call, so the entry is there even when the creation fails; the
    // returned HRESULT tells the outcome.
    Record(D2DOp::CreateBitmap, {float(size.width), float(size.height)});
    return inner_->CreateBitmap(size, src, pitch, props, bitmap);
}

platform::HRESULT RecordingRenderTarget::CreateBitmapFromWicBitmap(platform::image::IWICBitmapSource* source,
                                                                   const dw::D2D1_BITMAP_PROPERTIES* props,
                                                                   dw::ID2D1Bitmap** bitmap) {
    // Shares its operation with CreateBitmap; the empty argument list sets the two apart, as the
    // other one records width and height.
    Record(D2DOp::CreateBitmap, {});
    return inner_->CreateBitmapFromWicBitmap(source, props, bitmap);
}

platform::HRESULT RecordingRenderTarget::CreateSolidColorBrush(const dw::D2D1_COLOR_F& color,
                                                               dw::ID2D1SolidColorBrush** brush) {
    Record(D2DOp::CreateSolidColorBrush, {color.r, color.g, color.b, color.a});
    return inner_->CreateSolidColorBrush(color, brush);
}

platform::HRESULT RecordingRenderTarget::CreateCompatibleRenderTarget(
    const dw::D2D1_SIZE_F* size, const dw::D2D1_SIZE_U* pixelSize, const dw::D2D1_PIXEL_FORMAT* format,
    dw::D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS options, dw::ID2D1BitmapRenderTarget** target) {
    std::vector<float> args;
    // Only the size in DIPs is recorded. A request made by pixel size or format alone leaves an
    // entry without arguments, and draws on the new target do not appear in this recorder's
    // `calls`.
    if (size) args = {size->width, size->height};
    Record(D2DOp::CreateCompatibleRenderTarget, std::move(args));
    return inner_->CreateCompatibleRenderTarget(size, pixelSize, format, options, target);
}

void RecordingRenderTarget::DrawLine(dw::D2D1_POINT_2F p0, dw::D2D1_POINT_2F p1, dw::ID2D1Brush* brush,
                                     float width, dw::ID2D1StrokeStyle* style) {
    // KeepStroke works on the entry Record has just returned, before another one can be appended.
    KeepStroke(Record(D2DOp::DrawLine, {p0.x, p0.y, p1.x, p1.y, width}, brush), style);
    inner_->DrawLine(p0, p1, brush, width, style);
}

void RecordingRenderTarget::DrawRectangle(const dw::D2D1_RECT_F* rect, dw::ID2D1Brush* brush, float width,
                                          dw::ID2D1StrokeStyle* style) {
    std::vector<float> args = RectArgs(rect);
    args.push_back(width);
    KeepStroke(Record(D2DOp::DrawRectangle, std::move(args), brush), style);
    inner_->DrawRectangle(rect, brush, width, style);
}

void RecordingRenderTarget::FillRectangle(const dw::D2D1_RECT_F* rect, dw::ID2D1Brush* brush) {
    Record(D2DOp::FillRectangle, RectArgs(rect), brush);
    inner_->FillRectangle(rect, brush);
}

void RecordingRenderTarget::DrawBitmap(dw::ID2D1Bitmap* bitmap, const dw::D2D1_RECT_F* dest, float opacity,
                                       dw::D2D1_BITMAP_INTERPOLATION_MODE mode, const dw::D2D1_RECT_F* src) {
    std::vector<float> args = RectArgs(dest);
    args.push_back(opacity);
    // The destination and opacity go into the arguments and the interpolation mode into `mode`;
    // the source rectangle is forwarded but not kept.
    Record(D2DOp::DrawBitmap, std::move(args)).mode = mode;
    inner_->DrawBitmap(bitmap, dest, opacity, mode, src);
}

void RecordingRenderTarget::DrawGlyphRun(dw::D2D1_POINT_2F origin, const dw::DWRITE_GLYPH_RUN* run,
                                         dw::ID2D1Brush* brush, dw::DWRITE_MEASURING_MODE mode) {
    RecordRun(D2DOp::DrawGlyphRun, origin, run, brush, mode);
    inner_->DrawGlyphRun(origin, run, brush, mode);
}

void RecordingRenderTarget::DrawSvgGlyphRun(dw::D2D1_POINT_2F origin, const dw::DWRITE_GLYPH_RUN* run,
                                            dw::ID2D1Brush* fill, void* style, uint32_t palette,
                                            dw::DWRITE_MEASURING_MODE mode) {
    RecordRun(D2DOp::DrawSvgGlyphRun, origin, run, fill, mode);
    inner_->DrawSvgGlyphRun(origin, run, fill, style, palette, mode);
}

void RecordingRenderTarget::DrawColorBitmapGlyphRun(dw::DWRITE_GLYPH_IMAGE_FORMATS format,
                                                    dw::D2D1_POINT_2F origin, const dw::DWRITE_GLYPH_RUN* run,
                                                    dw::DWRITE_MEASURING_MODE mode,
                                                    dw::D2D1_COLOR_BITMAP_GLYPH_SNAP_OPTION snap) {
    // This call has no brush, so the colour stays at its default. The image format takes the place
    // of the measuring mode, which is forwarded but not kept.
    RecordRun(D2DOp::DrawColorBitmapGlyphRun, origin, run, nullptr, static_cast<int32_t>(format));
    inner_->DrawColorBitmapGlyphRun(format, origin, run, mode, snap);
}

void RecordingRenderTarget::SetTransform(const dw::D2D1_MATRIX_3X2_F* t) {
    // Forwarding comes first so that Record reads back the new matrix: the entry's `transform`
    // then agrees with its own arguments. The other way round it would show the matrix being
    // replaced. A null matrix is passed on without an entry.
    inner_->SetTransform(t);
    if (t) Record(D2DOp::SetTransform, {t->_11, t->_12, t->_21, t->_22, t->_31, t->_32});
}

void RecordingRenderTarget::GetTransform(dw::D2D1_MATRIX_3X2_F* t) {
    inner_->GetTransform(t);
}

void RecordingRenderTarget::SetAntialiasMode(dw::D2D1_ANTIALIAS_MODE mode) {
    Record(D2DOp::SetAntialiasMode, {}).mode = mode;
    inner_->SetAntialiasMode(mode);
}

dw::D2D1_ANTIALIAS_MODE RecordingRenderTarget::GetAntialiasMode() {
    return inner_->GetAntialiasMode();
}

void RecordingRenderTarget::SetTextAntialiasMode(dw::D2D1_TEXT_ANTIALIAS_MODE mode) {
    Record(D2DOp::SetTextAntialiasMode, {}).mode = mode;
    inner_->SetTextAntialiasMode(mode);
}

dw::D2D1_TEXT_ANTIALIAS_MODE RecordingRenderTarget::GetTextAntialiasMode() {
    return inner_->GetTextAntialiasMode();
}

void RecordingRenderTarget::SetTextRenderingParams(dw::IDWriteRenderingParams* params) {
    Record(D2DOp::SetTextRenderingParams, {});
    inner_->SetTextRenderingParams(params);
}

void RecordingRenderTarget::GetTextRenderingParams(dw::IDWriteRenderingParams** params) {
    inner_->GetTextRenderingParams(params);
}

void RecordingRenderTarget::PushAxisAlignedClip(const dw::D2D1_RECT_F* rect, dw::D2D1_ANTIALIAS_MODE mode) {
    Record(D2DOp::PushAxisAlignedClip, RectArgs(rect)).mode = mode;
    inner_->PushAxisAlignedClip(rect, mode);
}

void RecordingRenderTarget::PopAxisAlignedClip() {
    Record(D2DOp::PopAxisAlignedClip, {});
    inner_->PopAxisAlignedClip();
}

void RecordingRenderTarget::Clear(const dw::D2D1_COLOR_F* c) {
    std::vector<float> args;
    // A null colour leaves the arguments empty, which tells it from an explicit clear with four
    // zeros.
    if (c) args = {c->r, c->g, c->b, c->a};
    Record(D2DOp::Clear, std::move(args));
    inner_->Clear(c);
}

void RecordingRenderTarget::BeginDraw() {
    Record(D2DOp::BeginDraw, {});
    inner_->BeginDraw();
}

platform::HRESULT RecordingRenderTarget::EndDraw() {
    Record(D2DOp::EndDraw, {});
    const platform::HRESULT hr = inner_->EndDraw();
    // The inner EndDraw has already run, so its BeginDraw is closed even when a test forces a
    // failure here. The exchange resets the field, making the forced result last for one call.
    // S_OK in the field means nothing is forced, so it cannot hide a real failure.
    if (nextEndDrawResult != platform::S_OK) return std::exchange(nextEndDrawResult, platform::S_OK);
    return hr;
}

dw::D2D1_PIXEL_FORMAT RecordingRenderTarget::GetPixelFormat() {
    return inner_->GetPixelFormat();
}

void RecordingRenderTarget::SetDpi(float x, float y) {
    // Leaves no entry, so a change of DPI does not show in `calls` or in Dump.
    inner_->SetDpi(x, y);
}

void RecordingRenderTarget::GetDpi(float* x, float* y) {
    inner_->GetDpi(x, y);
}

dw::D2D1_SIZE_F RecordingRenderTarget::GetSize() {
    return inner_->GetSize();
}

dw::D2D1_SIZE_U RecordingRenderTarget::GetPixelSize() {
    return inner_->GetPixelSize();
}

} // namespace render::testing
