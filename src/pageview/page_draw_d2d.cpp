#include "pageview/page_draw_d2d.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "pageview/page_draw.h"
#include "pageview/page_format.h"
#include "pageview/page_frame.h"
#include "pageview/page_index.h"
#include "pageview/page_numbers.h"
#include "pageview/page_view.h"
#include "platform/ui/message_loop.h"
#include "render/area_lines_d2d.h"
#include "settings/color_rgb.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"

namespace pageview {

namespace dw = platform::dwrite;

namespace {

dw::D2D1_COLOR_F Colour(const settings::ColorRgb& c) {
    return dw::ColorF(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 1.0f);
}

dw::D2D1_RECT_F Dips(const platform::Rect& r, float ppd) {
    return dw::RectF(r.left / ppd, r.top / ppd, r.right / ppd, r.bottom / ppd);
}

bool SameRect(const platform::Rect& a, const platform::Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool Vertical(const PageFrame* page) {
    return page && page->format && page->format->writingDirection != 0;
}

// The page on the window with the stored right and bottom edges exclusive (GDI draws them inclusive).
platform::Rect FillRect(const PageFrame& page, platform::Point p) {
    return platform::Rect{page.left - p.x, page.top - p.y, page.right - p.x, page.bottom - p.y};
}

void SetBrush(dw::ID2D1SolidColorBrush* brush, const settings::ColorRgb& c) {
    const dw::D2D1_COLOR_F colour = Colour(c);
    brush->SetColor(&colour);
}

int16_t NumberPosition(const settings::WindowSettings& snapshot, const PageFormat& f) {
    return snapshot.PageNumberPosition == 8 ? f.PageNumberPosition : snapshot.PageNumberPosition;
}

// Frees the slots the paint did not draw; the timer stops when none is left in use.
void SweepAnimationSlots(PageView& view) {
    bool inUse = false;
    for (render::AnimationSlot& slot : view.animations.slots) {
        if (slot.key < 0) continue;
        if (!slot.drawn) {
            slot.key = render::kFreeAnimationSlot;
            slot.currentFrame = 0;
            slot.lastChange = 0;
            slot.drawn = 0;
            for (render::GifFrame& frame : slot.frames)
                frame.bitmap.Reset();
            slot.frames.clear(); // the storage is kept for the next image
            continue;
        }
        inUse = true;
    }
    if (!inUse && view.animations.timerStarted) {
        if (view.mainWindow) platform::ui::KillTimer(view.mainWindow, render::kAnimationTimerId);
        view.animations.timerStarted = 0;
    }
}

// Clears what lies outside the rectangle (DIPs) on the whole target.
void ClearOutside(dw::ID2D1RenderTarget* target, dw::D2D1_SIZE_F all, dw::D2D1_RECT_F kept,
                  const dw::D2D1_COLOR_F& colour) {
    const float top = std::clamp(kept.top, 0.0f, all.height),
                bottom = std::clamp(kept.bottom, top, all.height);
    const float left = std::clamp(kept.left, 0.0f, all.width),
                right = std::clamp(kept.right, left, all.width);
    const dw::D2D1_RECT_F strips[] = {{0, 0, all.width, top},
                                      {0, bottom, all.width, all.height},
                                      {0, top, left, bottom},
                                      {right, top, all.width, bottom}};
    for (const dw::D2D1_RECT_F& r : strips) {
        if (r.right <= r.left || r.bottom <= r.top) continue;
        target->PushAxisAlignedClip(&r, dw::D2D1_ANTIALIAS_MODE_ALIASED);
        target->Clear(&colour);
        target->PopAxisAlignedClip();
    }
}

// The layer a band is drawn on, kept from one band to the next while the target keeps its size: a new
// one at every step of a page turn cost its whole clearing.
platform::ComPtr<dw::ID2D1BitmapRenderTarget> BandLayer(dw::ID2D1RenderTarget* target) {
    thread_local platform::ComPtr<dw::ID2D1BitmapRenderTarget> kept;
    float dpiX = 0, dpiY = 0, keptX = 0, keptY = 0;
    target->GetDpi(&dpiX, &dpiY);
    if (kept) kept->GetDpi(&keptX, &keptY);
    const dw::D2D1_SIZE_U size = target->GetPixelSize();
    if (kept) {
        const dw::D2D1_SIZE_U had = kept->GetPixelSize();
        if (had.width != size.width || had.height != size.height || keptX != dpiX || keptY != dpiY)
            kept.Reset();
    }
    if (!kept && platform::FAILED(target->CreateCompatibleRenderTarget(
                     nullptr, nullptr, nullptr, dw::D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE, kept.Put())))
        return {};
    return kept;
}

// Keeps the picture (without outlines) for the next scroll; null when it cannot be copied. The last
// paint's bitmap takes it when its size and resolution still fit and nobody else holds it (the drawing
// ahead keeps the screen's picture aside): a new one at every paint cost the first touch of its memory.
void KeepPicture(PageView& view) {
    platform::ComPtr<dw::ID2D1Bitmap> bitmap = std::move(view.previousFrame);
    dw::ID2D1RenderTarget* target = view.renderTarget.Get();
    const platform::Rect& r = view.viewRect;
    if (r.right <= r.left || r.bottom <= r.top || r.left < 0 || r.top < 0) return;
    const dw::D2D1_SIZE_U size{static_cast<uint32_t>(r.right - r.left),
                               static_cast<uint32_t>(r.bottom - r.top)};
    dw::D2D1_BITMAP_PROPERTIES props{target->GetPixelFormat(), 0, 0};
    target->GetDpi(&props.dpiX, &props.dpiY);
    if (bitmap) {
        bitmap->AddRef();
        const bool ownedHere = bitmap->Release() == 1;
        const dw::D2D1_SIZE_U had = bitmap->GetPixelSize();
        float dpiX = 0, dpiY = 0;
        bitmap->GetDpi(&dpiX, &dpiY);
        if (!ownedHere || had.width != size.width || had.height != size.height || dpiX != props.dpiX ||
            dpiY != props.dpiY)
            bitmap.Reset();
    }
    if (!bitmap && platform::FAILED(target->CreateBitmap(size, nullptr, 0, &props, bitmap.Put()))) return;
    const dw::D2D1_POINT_2U at{0, 0};
    const dw::D2D1_RECT_U source{static_cast<uint32_t>(r.left), static_cast<uint32_t>(r.top),
                                 static_cast<uint32_t>(r.right), static_cast<uint32_t>(r.bottom)};
    if (platform::FAILED(bitmap->CopyFromRenderTarget(&at, target, &source))) return;
    view.previousFrame = std::move(bitmap);
}

} // namespace

void DrawAreaLinesD2D(PageView& view, const TextArea& area, const settings::ScaleContext& scale,
                      int16_t pageUnit, platform::Point scroll, const platform::Rect& clip,
                      const compose::SelectionRange* hit, const settings::WindowSettings& snapshot,
                      std::u16string_view documentPath, double sx, double sy, int16_t direction) {
    const std::u16string path(documentPath);
    render::D2DLineContext context;
    context.dwriteFactory = view.dwriteFactory;
    context.renderingParams = view.renderingParams.Get();
    context.d2dFactory = view.d2dFactory;
    context.renderTarget = view.renderTarget;
    context.brush = view.solidBrush;
    context.imagingFactory = view.wicFactory;
    context.pixelsPerDip = view.pixelsPerDip;
    view.animations.window = view.mainWindow;
    context.animations = render::InLookAheadDrawing() ? nullptr : &view.animations;
    render::DrawAreaLinesD2D(AreaLinesOf(area),
                             AreaDrawRequestOf(scale, pageUnit, scroll, clip, hit, snapshot, path.c_str(), sx,
                                               sy, 0, 0, direction),
                             context);
}

void DrawPageAreasD2D(PageView& view, PageFrame& page, const settings::ScaleContext& scale,
                      platform::Point scroll, const platform::Rect& clip, const compose::SelectionRange* hit,
                      settings::WindowSettings& snapshot, std::u16string_view documentPath, double sx,
                      double sy) {
    if (!page.format) return;
    const PageFormat& f = *page.format;
    snapshot.Aozora = f.Aozora;
    snapshot.RubiAdjust = f.RubiAdjust;
    snapshot.DotmarkAdjust = f.DotmarkAdjust;
    snapshot.LinemarkAdjust = f.LinemarkAdjust;
    dw::ID2D1RenderTarget* target = view.renderTarget.Get();
    const float ppd = view.pixelsPerDip;
    for (const TextArea* area = page.firstArea.get(); area; area = area->next.get()) {
        DrawAreaLinesD2D(view, *area, scale, f.PageUnit, scroll, clip, hit, snapshot, documentPath, sx, sy,
                         f.writingDirection);
        if (!snapshot.AreaSeparator || sx != 0.0 || !target) continue;
        SetBrush(view.solidBrush.Get(), snapshot.NormalColor.AreaSeparator);
        const dw::D2D1_MATRIX_3X2_F identity = dw::IdentityMatrix();
        target->SetTransform(&identity);
        const platform::Rect r{area->left - scroll.x, area->top - scroll.y, area->right - scroll.x,
                               area->bottom - scroll.y};
        for (const CornerLine& l : CornerMarkLines(r))
            target->DrawLine({l.from.x / ppd, l.from.y / ppd}, {l.to.x / ppd, l.to.y / ppd},
                             view.solidBrush.Get(), 1.0f, nullptr);
    }
}

platform::HRESULT DrawPagesD2D(PageView& view, platform::Point viewPosition,
                               const settings::WindowSettings& settings, std::u16string_view documentPath,
                               bool scrapbook) {
    dw::ID2D1RenderTarget* target = view.renderTarget.Get();
    dw::ID2D1SolidColorBrush* brush = view.solidBrush.Get();
    if (!target || !brush || !view.scale) return platform::E_POINTER;
    settings::ScaleContext& scale = *view.scale;
    auto snapshot = std::make_unique<settings::WindowSettings>(settings);
    auto work = std::make_unique<PageTextWork>();
    const settings::ColorTable& colours = snapshot->NormalColor;
    const float ppd = view.pixelsPerDip > 0 ? view.pixelsPerDip : 1.0f;
    const dw::D2D1_MATRIX_3X2_F identity = dw::IdentityMatrix();

    target->BeginDraw();
    const dw::D2D1_COLOR_F desk = Colour(colours.Border);

    const platform::Rect viewRect = PageAreaViewRect(view);
    // A band with no previous picture to shift would leave the rest of the view in the desk colour (after a
    // recreated target or a failed copy): the whole view is drawn instead.
    const bool vBand = !IsNoBand(view.redrawRects[0]);
    const bool hBand = !vBand && !IsNoBand(view.redrawRects[1]);
    if ((vBand || hBand) && !view.previousFrame) view.redrawRects = {};
    const int bandIndex = IsNoBand(view.redrawRects[0]) ? (IsNoBand(view.redrawRects[1]) ? -1 : 1) : 0;
    const platform::Rect paint =
        PaintRectangle(view.redrawRects, viewRect, scale.zoomLevel, Vertical(view.firstPage), scrapbook);
    const bool shifted = bandIndex >= 0 && !SameRect(view.redrawRects[bandIndex], viewRect);
    if (!shifted) target->Clear(&desk);
    target->SetTransform(&identity);
    if (shifted) {
        const float shift = static_cast<float>(view.scrollDistance) / ppd;
        const float dx = bandIndex == 1 ? shift : 0.0f, dy = bandIndex == 0 ? shift : 0.0f;
        // The moved picture is opaque and covers all but the strips it leaves: only those take the desk.
        const dw::D2D1_SIZE_F all = target->GetSize(), picture = view.previousFrame->GetSize();
        ClearOutside(target, all, {dx, dy, dx + picture.width, dy + picture.height}, desk);
        // At one pixel a DIP the picture moves by whole pixels: its rows are copied rather than drawn.
        const dw::D2D1_SIZE_U allPixels = target->GetPixelSize(),
                              picturePixels = view.previousFrame->GetPixelSize();
        const bool oneToOne = allPixels.width == all.width && allPixels.height == all.height &&
                              picturePixels.width == picture.width &&
                              picturePixels.height == picture.height && dx == std::floor(dx) &&
                              dy == std::floor(dy);
        if (!oneToOne || !dw::CopyBitmapToTarget(target, view.previousFrame.Get(), static_cast<int32_t>(dx),
                                                 static_cast<int32_t>(dy))) {
            const dw::D2D1_MATRIX_3X2_F moved{1, 0, 0, 1, dx, dy};
            target->SetTransform(&moved);
            target->DrawBitmap(view.previousFrame.Get(), nullptr, 1.0f,
                               dw::D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
        }
    }

    int32_t firstM = 0;
    PageFrame* first =
        FindPageAtPosition(view, platform::Point{viewRect.left, viewRect.top}, viewPosition, firstM);
    // A band is drawn on a layer without a clip and copied: text cut by a clip at the band's edge is
    // rasterised otherwise than in a full paint and would leave a seam. Without a layer, a clip.
    platform::ComPtr<dw::ID2D1BitmapRenderTarget> layer;
    const platform::ComPtr<dw::ID2D1RenderTarget> screen = view.renderTarget;
    dw::D2D1_RECT_F bandDips{};
    if (bandIndex >= 0) {
        bandDips = Dips(view.redrawRects[bandIndex], ppd);
        target->SetTransform(&identity);
        layer = BandLayer(target);
        if (layer) {
            platform::ComPtr<dw::IDWriteRenderingParams> params;
            target->GetTextRenderingParams(params.Put());
            layer->SetTextRenderingParams(params.Get());
            layer->SetTextAntialiasMode(target->GetTextAntialiasMode());
            layer->BeginDraw();
            // Only the band is copied from the layer, so only the band needs clearing.
            layer->SetTransform(&identity);
            layer->PushAxisAlignedClip(&bandDips, dw::D2D1_ANTIALIAS_MODE_ALIASED);
            layer->Clear(&desk);
            layer->PopAxisAlignedClip();
            float dpiX = 96, dpiY = 96;
            layer->GetDpi(&dpiX, &dpiY);
            const dw::D2D1_RECT_F bandPixels{bandDips.left * dpiX / 96, bandDips.top * dpiY / 96,
                                             bandDips.right * dpiX / 96, bandDips.bottom * dpiY / 96};
            dw::SetGlyphCullRect(layer.Get(), &bandPixels);
            view.renderTarget = platform::ComPtr<dw::ID2D1RenderTarget>(layer.Get(), true);
            target = layer.Get();
        } else {
            target->PushAxisAlignedClip(&bandDips, dw::D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
        }
    }
    // Only a full paint sweeps the animation slots: a band leaves images in view undrawn, and a drawing
    // ahead of the reader draws none. The timer's next frame change repaints the whole text part.
    const bool sweeps = bandIndex < 0 && !render::InLookAheadDrawing();
    if (sweeps)
        for (render::AnimationSlot& slot : view.animations.slots)
            if (slot.key >= 0) slot.drawn = 0;

    int32_t m = firstM;
    for (PageFrame* page = first; page; page = page->next, ++m) {
        const platform::Rect pageRect = PageWindowRect(*page, viewPosition);
        platform::Rect clip;
        const PageVisit visit = VisitPage(pageRect, paint, viewRect, clip);
        if (visit == PageVisit::Stop) break;
        if (visit == PageVisit::Skip) continue;
        const platform::Rect fill = FillRect(*page, viewPosition);
        const dw::D2D1_RECT_F fillDips = Dips(fill, ppd);
        target->SetTransform(&identity);
        SetBrush(brush, colours.Page);
        // On the band's layer only the band is kept: the page is filled there alone.
        if (layer) target->PushAxisAlignedClip(&bandDips, dw::D2D1_ANTIALIAS_MODE_ALIASED);
        target->FillRectangle(&fillDips, brush);
        if (!scrapbook && view.backgroundBitmapD2D)
            target->DrawBitmap(view.backgroundBitmapD2D.Get(), &fillDips, 1.0f,
                               dw::D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
        if (layer) target->PopAxisAlignedClip();
        PageFormat* f = page->format;
        if (f && f->dpiX > 0 && f->dpiY > 0) settings::SetConversionDpi(scale, f->dpiX, f->dpiY);
        if (Vertical(page)) clip.left -= 100; // for the renderer's own clip test; the target is not clipped
        DrawPageAreasD2D(view, *page, scale, viewPosition, clip, view.currentHit, *snapshot, documentPath,
                         0.0, 0.0);
        if (page == view.currentPage) view.currentPageNumber = m;
        if (!f) continue;
        const platform::Rect margins = PageMarginPixels(*f, scale, m);
        if (f->PageNumber)
            DrawPageNumberD2D(view, NumberPosition(*snapshot, *f), f->PagenumAdjustX, f->PagenumAdjustY, fill,
                              margins, m, *snapshot, *work);
        const float x = settings::CentimetersToPixelsXF(scale, snapshot->HashiraHoseiX + 0.5);
        const float y = settings::CentimetersToPixelsYF(scale, snapshot->HashiraHoseiY + 0.25);
        DrawRunningHeadsD2D(view, *page, TextAreaFrame(fill, margins), m, x, y, *snapshot, scrapbook, *work);
        if (!scrapbook && f->PageNumber && PageHasBookmark(view, m))
            DrawBookmarkMarkD2D(view, NumberPosition(*snapshot, *f), fill, m, *work);
    }

    if (sweeps) SweepAnimationSlots(view);
    if (layer) {
        dw::SetGlyphCullRect(layer.Get(), nullptr);
        layer->EndDraw();
        view.renderTarget = screen;
        target = screen.Get();
        platform::ComPtr<dw::ID2D1Bitmap> band;
        target->SetTransform(&identity);
        if (platform::SUCCEEDED(layer->GetBitmap(band.Put())))
            target->DrawBitmap(band.Get(), &bandDips, 1.0f, dw::D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR,
                               &bandDips);
    } else if (bandIndex >= 0) {
        target->SetTransform(&identity);
        target->PopAxisAlignedClip();
    }
    target->SetTransform(&identity);
    KeepPicture(view);

    if (snapshot->PageFrame) {
        m = firstM;
        for (PageFrame* page = first; page; page = page->next, ++m) {
            const platform::Rect pageRect = PageWindowRect(*page, viewPosition);
            // The previous picture holds no outline: every visible page gets its own again, also those
            // beyond a band's paint rectangle.
            if (pageRect.top > viewRect.bottom) break;
            platform::Rect clip;
            if (VisitPage(pageRect, viewRect, viewRect, clip) != PageVisit::Draw) continue;
            SetBrush(brush, page == view.currentPage ? colours.PageFrameC : colours.PageFrame);
            target->SetTransform(&identity);
            const dw::D2D1_RECT_F outline = Dips(FillRect(*page, viewPosition), ppd);
            target->DrawRectangle(&outline, brush, 1.0f, nullptr);
        }
    }
    const platform::HRESULT hr = target->EndDraw();
    view.redrawRects = {};
    return hr;
}

} // namespace pageview
