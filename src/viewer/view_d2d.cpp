/*
 * Decides when DirectWrite and Direct2D are used and looks after the resources they draw with,
 * which are kept in the window state and its page view. Creation makes the factories first and
 * then the window's target with its brush; the Recreate functions later renew what depends on the
 * settings or on the target. A paint makes a missing target, points it at the window's present
 * surface, draws, and sends the window a message when the target is lost. The look-ahead drawing
 * borrows the same page view with another target in it and then puts the view's state back.
 */
#include "viewer/view_d2d.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "pageview/background_image.h"
#include "pageview/page_draw_d2d.h"
#include "pageview/page_view.h"
#include "platform/base/version.h"
#include "platform/dwrite/d2d.h"
#include "platform/dwrite/dwrite.h"
#include "platform/image/wic.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"
#include "settings/scale_context.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/view_layout.h"

namespace viewer {

namespace dw = platform::dwrite;
namespace ui = platform::ui;
using platform::ComPtr;

namespace {

bool Windows81() {
    return platform::IsWindowsVersionOrGreater(6, 3);
}

bool AtFace(const settings::AppSettings& app) {
    return app.windowSettings.FaceNameMain[0] == u'@';
}

bool DWriteOn(const settings::AppSettings& app) {
    return app.windowSettings.DWriteFlag != 0;
}

platform::Rect Client(const MainWindowState& s) {
    platform::Rect r{};
    ui::GetClientRect(s.window, &r);
    return r;
}

// At least one pixel each way: a client area of 0 by 0 gives a size of 1 by 1.
dw::D2D1_SIZE_U PixelSize(const platform::Rect& r) {
    return {static_cast<uint32_t>(std::max(1, r.right - r.left)),
            static_cast<uint32_t>(std::max(1, r.bottom - r.top))};
}

// The parameters and the antialias mode are state of the target, so this runs again whenever
// either the target or the parameters are new. Without a target it does nothing, and
// CreateWindowTarget calls it later. Rendering mode 1 is DirectWrite's aliased mode and gets the
// matching antialias mode.
void ApplyTextRendering(MainWindowState& s) {
    pageview::PageView& pv = *s.pageView;
    if (!pv.renderTarget) return;
    pv.renderTarget->SetTextRenderingParams(pv.renderingParams.Get());
    pv.renderTarget->SetTextAntialiasMode(s.app->windowSettings.RenderingMode == 1
                                              ? dw::D2D1_TEXT_ANTIALIAS_MODE_ALIASED
                                              : dw::D2D1_TEXT_ANTIALIAS_MODE_DEFAULT);
}

// The window's render target on its backing surface, at the screen resolution, with the black brush.
void CreateWindowTarget(MainWindowState& s) {
    pageview::PageView& pv = *s.pageView;
    // A brush belongs to the target that made it, so both go together. They are released before
    // the checks, so a failure leaves both null, and the paint tests for that.
    pv.solidBrush.Reset();
    pv.renderTarget.Reset();
    cairo_surface_t* surface = ui::GetWindowSurface(s.window);
    if (!pv.d2dFactory || !surface) return;
    dw::D2D1_RENDER_TARGET_PROPERTIES props;
    const dw::D2D1_HWND_RENDER_TARGET_PROPERTIES window{surface, PixelSize(Client(s)), 0};
    ComPtr<dw::ID2D1HwndRenderTarget> target;
    if (platform::FAILED(pv.d2dFactory->CreateHwndRenderTarget(&props, &window, target.Put()))) return;
    target->QueryInterface(dw::ID2D1RenderTarget::kIid, pv.renderTarget.PutVoid());
    pv.renderTarget->SetDpi(static_cast<float>(kScreenDpi), static_cast<float>(kScreenDpi));
    pv.renderTarget->CreateSolidColorBrush(dw::ColorF(0, 0, 0, 1), pv.solidBrush.Put());
    ApplyTextRendering(s);
}

// The target draws on the surface the window layer paints now (it makes a new one when the size changes).
void FollowWindowSurface(MainWindowState& s) {
    pageview::PageView& pv = *s.pageView;
    cairo_surface_t* surface = ui::GetWindowSurface(s.window);
    // Nothing to do while the target already draws on this surface, or when the window has none
    // yet.
    if (!surface || dw::GetRenderTargetSurface(pv.renderTarget.Get()) == surface) return;
    ComPtr<dw::ID2D1HwndRenderTarget> window;
    if (platform::SUCCEEDED(pv.renderTarget.As(&window))) window->SetSurface(surface, PixelSize(Client(s)));
}

bool TraceOn() {
    return std::getenv("REKTA_PAINT_TRACE") != nullptr;
}

} // namespace

bool PaintsWithDirect2D(const settings::AppSettings& app) {
    if (settings::IsScrapbookWindow(app)) return Windows81();
    return DWriteOn(app) && (Windows81() || !AtFace(app));
}

// Ordered by Windows version instead of by window kind, but it comes to the same answers as
// PaintsWithDirect2D.
bool ScrollsWithDirect2D(const settings::AppSettings& app) {
    const bool scrap = settings::IsScrapbookWindow(app);
    if (Windows81()) return DWriteOn(app) || scrap;
    return DWriteOn(app) && !scrap && !AtFace(app);
}

bool HeadingFontsUseDirectWrite(const settings::AppSettings& app) {
    return ScrollsWithDirect2D(app);
}

bool FontsUseDirectWrite(const settings::AppSettings& app) {
    return DWriteOn(app) && (Windows81() || !AtFace(app));
}

bool CreateViewDirect2D(MainWindowState& s) {
    pageview::PageView& pv = *s.pageView;
    // Asks for the newest interface that the running Windows provides, so that the request can
    // succeed on older versions too.
    const platform::Guid& version = platform::IsWindowsVersionOrGreater(10, 0) ? dw::IDWriteFactory4::kIid
                                    : Windows81()                              ? dw::IDWriteFactory2::kIid
                                                                               : dw::IDWriteFactory1::kIid;
    ComPtr<platform::IUnknown> unknown;
    s.dwriteFactory.Reset();
    if (platform::SUCCEEDED(dw::DWriteCreateFactory(dw::DWRITE_FACTORY_TYPE_SHARED, version, unknown.Put())))
        unknown.As(&s.dwriteFactory);
    pv.dwriteFactory = s.dwriteFactory.Get();
    pv.pixelsPerDip = 1.0f; // the screen's resolution is the DIP resolution here
    // There is no target yet, so this just makes the parameters; CreateWindowTarget below hands
    // them over. Called after it, the new target would start without them.
    RecreateTextRendering(s);

    const platform::Guid& d2dVersion = Windows81() ? dw::ID2D1Factory2::kIid : dw::ID2D1Factory1::kIid;
    ComPtr<dw::ID2D1Factory> factory;
    if (platform::SUCCEEDED(
            dw::D2D1CreateFactory(dw::D2D1_FACTORY_TYPE_SINGLE_THREADED, d2dVersion, factory.PutVoid())))
        pv.d2dFactory = factory;
    CreateWindowTarget(s);

    s.wicFactory.Reset();
    platform::image::CreateImagingFactory(s.wicFactory.Put());
    pv.wicFactory = s.wicFactory.Get();
    return s.wicFactory.Get() != nullptr;
}

void RecreateTextRendering(MainWindowState& s) {
    pageview::PageView& pv = *s.pageView;
    const settings::WindowSettings& ws = s.app->windowSettings;
    pv.renderingParams.Reset();
    // With no factory the parameters stay null and the target keeps the ones it has.
    if (!s.dwriteFactory) return;
    s.dwriteFactory->CreateCustomRenderingParams(ws.Gamma, ws.EnhancedContrast, ws.ClearTypeLevel,
                                                 static_cast<dw::DWRITE_PIXEL_GEOMETRY>(ws.PixelGeometry),
                                                 static_cast<dw::DWRITE_RENDERING_MODE>(ws.RenderingMode),
                                                 pv.renderingParams.Put());
    ApplyTextRendering(s);
}

void RecreateRenderTarget(MainWindowState& s) {
    pageview::PageView& pv = *s.pageView;
    // Bitmaps made by a target cannot be used with another, so they are dropped before the target
    // is replaced, and the background is loaded after the new one exists.
    pv.previousFrame.Reset();
    pv.backgroundBitmapD2D.Reset();
    pv.animations.window = s.window;
    render::FreeAllAnimationSlots(pv.animations); // their frames lived on the old target
    CreateWindowTarget(s);
    pageview::LoadBackgroundBitmapD2D(pv);
}

// Each page geometry computation calls this. Only the size changes here; a new window surface is
// picked up at the next paint by FollowWindowSurface. A target that is not a window target is left
// alone.
void ResizeRenderTarget(MainWindowState& s) {
    pageview::PageView& pv = *s.pageView;
    if (!s.app->windowSettings.DWriteFlag || !pv.renderTarget) return;
    ComPtr<dw::ID2D1HwndRenderTarget> window;
    if (platform::FAILED(pv.renderTarget.As(&window))) return;
    const dw::D2D1_SIZE_U size = PixelSize(Client(s));
    window->Resize(&size);
}

bool DrawWindowPagesD2D(MainWindowState& s) {
    pageview::PageView& pv = *s.pageView;
    // A window made before its surface existed gets its target at its first paint.
    if (!pv.renderTarget && pv.d2dFactory) {
        CreateWindowTarget(s);
        pageview::LoadBackgroundBitmapD2D(pv);
    }
    if (!pv.renderTarget) return false;
    FollowWindowSurface(s);
    pv.mainWindow = s.window;
    const settings::AppSettings& app = *s.app;
    const bool scrap = settings::IsScrapbookWindow(app);
    // The first band is used if it has a bottom, else the second; a bottom of 0 marks an unused
    // one. Band and shift are copied before the drawing for the trace line alone, so that it
    // reports what the paint was asked for.
    const platform::Rect band = pv.redrawRects[0].bottom ? pv.redrawRects[0] : pv.redrawRects[1];
    const int32_t shift = pv.scrollDistance;
    const platform::HRESULT hr = pageview::DrawPagesD2D(
        pv, s.view.position, app.windowSettings,
        scrap ? settings::Text(app.scrapbookPath) : settings::Text(app.documentPath), scrap);
    if (TraceOn())
        std::fprintf(stderr, "paint path=d2d hr=0x%08x band=%d,%d,%d,%d shift=%d y=%d\n", static_cast<unsigned>(hr),
                     band.left, band.top, band.right, band.bottom, band.bottom ? shift : 0, s.view.position.y);
    // Still returns true, so GDI does not paint in place of the lost frame; the message has the
    // resources made again.
    if (hr == dw::D2DERR_RECREATE_TARGET) SendSelf(s, kRecreateRenderTargetMessage, 0, 0);
    return true;
}

// Draws with the screen's own page view, so whatever the drawing may change is copied first and
// put back after. There must be no return between the swap and the last restore, or the window
// would go on painting into the bitmap. The bitmap itself is never copied to the screen.
void DrawWindowPagesD2DAhead(MainWindowState& s, platform::Point position) {
    pageview::PageView& pv = *s.pageView;
    if (!pv.renderTarget) return;
    ComPtr<dw::ID2D1BitmapRenderTarget> ahead;
    if (platform::FAILED(pv.renderTarget->CreateCompatibleRenderTarget(
            nullptr, nullptr, nullptr, dw::D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE, ahead.Put())))
        return;
    ComPtr<dw::ID2D1RenderTarget> screen = pv.renderTarget;
    ComPtr<dw::ID2D1Bitmap> picture = pv.previousFrame;
    const render::AnimationTable animations = pv.animations;
    const auto bands = pv.redrawRects;
    const int32_t pageNumber = pv.currentPageNumber;
    pv.renderTarget = ComPtr<dw::ID2D1RenderTarget>(ahead.Get(), true);
    // With no bands set the whole view is drawn and not just a scrolled strip.
    pv.redrawRects = {};
    const settings::AppSettings& app = *s.app;
    pageview::DrawPagesD2D(pv, position, app.windowSettings, settings::Text(app.documentPath), false);
    pv.renderTarget = screen;
    pv.previousFrame = picture;
    pv.animations = animations;
    pv.redrawRects = bands;
    pv.currentPageNumber = pageNumber;
}

} // namespace viewer
