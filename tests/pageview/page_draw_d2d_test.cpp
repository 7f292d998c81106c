// The Direct2D page painter on a bitmap render target: clear, page fill and outline widths, the shifted
// previous picture after a scroll (compared with a full paint pixel for pixel), the band without a
// previous picture, a lost target, the animation sweep, and the page texts against their GDI twins.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../render/support/recording_target.h"
#include "pageview/background_image.h"
#include "pageview/detached_layout.h"
#include "pageview/page_draw.h"
#include "pageview/page_draw_d2d.h"
#include "pageview/page_format.h"
#include "pageview/page_frame.h"
#include "pageview/page_numbers.h"
#include "pageview/page_view.h"
#include "platform/base/strings.h"
#include "platform/dwrite/d2d.h"
#include "platform/dwrite/dwrite.h"
#include "platform/gfx/gdi.h"
#include "render/area_lines.h"
#include "platform/image/wic.h"
#include "settings/app_settings.h"
#include "settings/ini_keys.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"

namespace pageview {
namespace {

namespace dw = platform::dwrite;
namespace gfx = platform::gfx;
using platform::ComPtr;
using render::testing::D2DOp;
using render::testing::RecordingRenderTarget;

constexpr int kW = 400, kH = 300;

// Pixels of a cairo image surface, as 0xRRGGBB.
struct Pixels {
    std::vector<uint32_t> rgb;
    int w = 0, h = 0;
    explicit Pixels(cairo_surface_t* s) {
        cairo_surface_flush(s);
        w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rgb.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF);
    }
    uint32_t At(int x, int y) const { return rgb[size_t(y) * w + x]; }
    // The first pixel that differs from the other picture, as text (empty when none).
    std::string FirstDifference(const Pixels& o) const {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (At(x, y) != o.At(x, y)) {
                    char text[80];
                    std::snprintf(text, sizeof text, "(%d,%d): %06x vs %06x", x, y, At(x, y), o.At(x, y));
                    return text;
                }
        return {};
    }
    // Bounds of pixels of one colour inside a rectangle (right and bottom exclusive); left > right: none.
    platform::Rect BoundsOf(uint32_t colour, const platform::Rect& in) const {
        platform::Rect b{1 << 20, 1 << 20, -1, -1};
        for (int y = std::max(0, in.top); y < std::min(h, in.bottom); ++y)
            for (int x = std::max(0, in.left); x < std::min(w, in.right); ++x)
                if (At(x, y) == colour)
                    b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1),
                         std::max(b.bottom, y + 1)};
        return b;
    }
};

// A view of hand-placed pages with one text area 20 px inside each, drawn on a bitmap render target.
struct D2DView {
    settings::ScaleContext scale;
    PageFormatList formats;
    settings::AppSettings app{};
    PageView view;
    settings::WindowSettings ws{};
    ComPtr<dw::ID2D1Factory> factory;
    ComPtr<dw::ID2D1BitmapRenderTarget> target;
    ComPtr<dw::IDWriteFactory> dwrite;

    explicit D2DView(ComPtr<dw::ID2D1RenderTarget> on = {}) {
        settings::ConstructScaleContext(scale);
        settings::SetDeviceDpi(scale, 96, 96);
        settings::SetConversionDpi(scale, 96, 96);
        PageFormat& f = AppendPageFormat(formats);
        SetPageFormatDefaults(f);
        f.PageMargineLeft = f.PageMargineTop = f.PageMargineRight = f.PageMargineBottom = 1.0;
        f.dpiX = f.dpiY = 96;
        f.PageNumber = 0;
        settings::SetDefaults(ws);
        ws.NormalColor.Border = {0x40, 0x50, 0x60};
        ws.NormalColor.Page = {0xF0, 0xF0, 0xE0};
        ws.NormalColor.PageFrame = {0x00, 0x00, 0xFF};
        ws.NormalColor.PageFrameC = {0xFF, 0x00, 0x00};
        ws.NormalColor.AreaSeparator = {0x00, 0x80, 0x00};
        ws.PageFrame = 1;
        ws.AreaSeparator = 1;
        view.scale = &scale;
        view.pageFormats = &formats;
        view.settings = &app;
        view.viewRect = {0, 0, kW, kH};
        dw::D2D1CreateFactory(dw::D2D1_FACTORY_TYPE_SINGLE_THREADED, dw::ID2D1Factory::kIid,
                              factory.PutVoid());
        if (on) {
            view.renderTarget = on;
        } else {
            dw::D2D1_RENDER_TARGET_PROPERTIES props;
            factory->CreateBitmapRenderTarget(&props, {kW, kH}, target.Put());
            view.renderTarget = ComPtr<dw::ID2D1RenderTarget>(target.Get(), true);
        }
        view.d2dFactory = factory;
        view.renderTarget->CreateSolidColorBrush(dw::ColorF(0, 0, 0), view.solidBrush.Put());
    }
    ~D2DView() { FreePageChain(view); }
    PageFormat& Format() { return *GetCurrentEntry(formats); }
    PageFrame& AddPage(int left, int top, int right, int bottom) {
        PageFrame* page = AppendPageFrame(view);
        page->format = &Format();
        page->left = left, page->top = top, page->right = right, page->bottom = bottom;
        TextArea& a = *page->firstArea;
        a.left = left + 20, a.top = top + 20, a.right = right - 20, a.bottom = bottom - 20;
        view.pageIndex.push_back({bottom, page});
        view.pageCount = static_cast<int32_t>(view.pageIndex.size());
        return *page;
    }
    // Pages 150 px high with gaps, the second current: enough features for a scroll to show a seam.
    void AddColumnOfPages(int count) {
        for (int i = 0; i < count; ++i)
            AddPage(20 + (i % 2) * 7, 10 + i * 160, 300 + (i % 2) * 7, 160 + i * 160);
        view.currentPage = view.firstPage->next;
    }
    void WithPageTexts() {
        ComPtr<platform::IUnknown> unknown;
        dw::DWriteCreateFactory(dw::DWRITE_FACTORY_TYPE_SHARED, dw::IDWriteFactory::kIid, unknown.Put());
        if (unknown) unknown.As(&dwrite);
        view.dwriteFactory = dwrite.Get();
        ASSERT_EQ(CreatePageNumberTextFormat(view, u"Noto Sans CJK JP", 9.0, scale), platform::S_OK);
        ASSERT_EQ(CreateRunningHeadTextFormat(view, u"Noto Sans CJK JP", 10.5, 0, 1, scale), platform::S_OK);
    }
    platform::HRESULT Draw(platform::Point scroll = {0, 0}, bool scrapbook = false) {
        return DrawPagesD2D(view, scroll, ws, u"", scrapbook);
    }
    Pixels Picture() const { return Pixels(dw::GetRenderTargetSurface(view.renderTarget.Get())); }
};

// What the main window does on a line scroll: the band of uncovered rows or columns and the distance.
void ScrollBand(PageView& view, bool vertical, int delta) {
    platform::Rect band{0, 0, kW, kH};
    if (vertical) {
        if (delta < 0)
            band.top = std::max(0, band.bottom + delta);
        else
            band.bottom = std::min(kH, band.top + delta + 1);
    } else {
        if (delta < 0)
            band.left = std::max(0, band.right + delta);
        else
            band.right = std::min(kW, band.left + delta + 1);
    }
    view.redrawRects = {};
    view.redrawRects[vertical ? 0 : 1] = band;
    view.scrollDistance = delta;
}

TEST(DrawPagesD2D, ClearsToTheDeskThenFillsAndOutlinesAsWideAsTheStoredPage) {
    auto recorder = RecordingRenderTarget::Create({kW, kH});
    ASSERT_TRUE(recorder);
    D2DView d(ComPtr<dw::ID2D1RenderTarget>(recorder.Get(), true));
    d.AddPage(10, 10, 110, 210); // 100 wide as stored
    d.view.currentPage = d.view.firstPage;
    recorder->calls.clear();
    ASSERT_EQ(d.Draw(), platform::S_OK);

    const auto& calls = recorder->calls;
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, D2DOp::BeginDraw);
    ASSERT_EQ(calls[1].op, D2DOp::Clear) << recorder->Dump();
    EXPECT_FLOAT_EQ(calls[1].args[0], 0x40 / 255.0f);
    EXPECT_FLOAT_EQ(calls[1].args[2], 0x60 / 255.0f);
    const auto fills = recorder->Of(D2DOp::FillRectangle);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->args, (std::vector<float>{10, 10, 110, 210}));
    EXPECT_FLOAT_EQ(fills[0]->colour.r, 0xF0 / 255.0f);
    const auto outlines = recorder->Of(D2DOp::DrawRectangle);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0]->args, (std::vector<float>{10, 10, 110, 210, 1.0f}));
    EXPECT_FLOAT_EQ(outlines[0]->colour.r, 1.0f); // the current page's colour
    // The outline comes after the picture was kept, so no previous picture ever holds it.
    const auto bitmaps = recorder->Of(D2DOp::CreateBitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_LT(bitmaps[0], outlines[0]);
    EXPECT_EQ(calls.back().op, D2DOp::EndDraw);
    // Eight corner lines for the one area, 10 px from its corners.
    const auto lines = recorder->Of(D2DOp::DrawLine);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0]->args, (std::vector<float>{30, 30, 20, 30, 1.0f}));
    EXPECT_TRUE(d.view.previousFrame);
    EXPECT_EQ(d.view.currentPageNumber, 1);
}

TEST(DrawPagesD2D, PixelsPerDipDivideEveryCoordinate) {
    auto recorder = RecordingRenderTarget::Create({kW, kH}, 144.0f);
    ASSERT_TRUE(recorder);
    D2DView d(ComPtr<dw::ID2D1RenderTarget>(recorder.Get(), true));
    d.view.pixelsPerDip = 1.5f;
    d.AddPage(30, 15, 180, 150);
    d.ws.AreaSeparator = 0;
    ASSERT_EQ(d.Draw(), platform::S_OK);
    const auto fills = recorder->Of(D2DOp::FillRectangle);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->args, (std::vector<float>{20, 10, 120, 100}));
}

// The areas' text too: laid out once, drawn at two pixels per DIP every run starts at half the DIP
// coordinates it has at one.
TEST(DrawPagesD2D, PixelsPerDipDivideTheTextsCoordinates) {
    DetachedLayout layout;
    layout.ws.DWriteFlag = 1;
    std::u16string text = u"雪の停車場\n\n";
    for (int i = 0; i < 6; ++i)
        text += u"　雪は夜どおし降りつづけ、小さな停車場の屋根を白く埋めていった。\n";
    layout.SetText(text);
    layout.Build();
    layout.Paginate();
    PageView& view = layout.view;
    view.viewRect = {0, 0, 1200, 1800};
    std::vector<dw::D2D1_POINT_2F> runs[2];
    for (int k = 0; k < 2; ++k) {
        const float ppd = 1.0f + k;
        auto recorder = RecordingRenderTarget::Create({1200, 1800}, 96.0f * ppd);
        ASSERT_TRUE(recorder);
        view.renderTarget = ComPtr<dw::ID2D1RenderTarget>(recorder.Get(), true);
        view.solidBrush = nullptr;
        view.renderTarget->CreateSolidColorBrush(dw::ColorF(0, 0, 0), view.solidBrush.Put());
        view.previousFrame = nullptr;
        view.pixelsPerDip = ppd;
        ASSERT_EQ(DrawPagesD2D(view, {0, 0}, layout.ws, u"", false), platform::S_OK);
        for (const render::testing::D2DCall* c : recorder->Of(D2DOp::DrawGlyphRun))
            if (!c->run.world.empty()) runs[k].push_back(c->run.world.front());
    }
    ASSERT_GT(runs[0].size(), 5u);
    ASSERT_EQ(runs[1].size(), runs[0].size());
    for (size_t i = 0; i < runs[0].size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(runs[1][i].x, runs[0][i].x / 2, 0.01);
        EXPECT_NEAR(runs[1][i].y, runs[0][i].y / 2, 0.01);
    }
}

struct ScrollCase {
    const char* name;
    bool vertical;
    int delta;        // how the picture moves (the position moves by -delta)
    bool bandIsWhole; // a band equal to the view: no previous picture is drawn
};

class ScrolledPicture : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrolledPicture, EqualsAFullPaintAtTheNewPosition) {
    const ScrollCase& c = GetParam();
    const platform::Point before{c.vertical ? 0 : 70, c.vertical ? 126 : 0};
    const platform::Point after{before.x - (c.vertical ? 0 : c.delta), before.y - (c.vertical ? c.delta : 0)};

    auto recorder = RecordingRenderTarget::Create({kW, kH});
    D2DView scrolled(ComPtr<dw::ID2D1RenderTarget>(recorder.Get(), true));
    scrolled.AddColumnOfPages(5);
    scrolled.ws.NormalColor.PageFrameC = {0xFF, 0, 0};
    ASSERT_EQ(scrolled.Draw(before), platform::S_OK);
    if (c.bandIsWhole) {
        scrolled.view.redrawRects = {};
        scrolled.view.redrawRects[0] = scrolled.view.viewRect;
        scrolled.view.scrollDistance = c.delta;
    } else {
        ScrollBand(scrolled.view, c.vertical, c.delta);
    }
    // The current page moves on with the scroll: its outline must follow, not stay in the old picture.
    scrolled.view.currentPage = scrolled.view.firstPage->next->next;
    recorder->calls.clear();
    ASSERT_EQ(scrolled.Draw(after), platform::S_OK);
    // The previous picture is drawn shifted by the distance (the band itself comes unshifted from its layer).
    size_t shifted = 0;
    for (const auto* call : recorder->Of(D2DOp::DrawBitmap))
        shifted += call->transform._31 != 0 || call->transform._32 != 0;
    EXPECT_EQ(shifted, c.bandIsWhole ? 0u : 1u) << recorder->Dump();
    EXPECT_TRUE(IsNoBand(scrolled.view.redrawRects[0]) && IsNoBand(scrolled.view.redrawRects[1]));

    D2DView full;
    full.AddColumnOfPages(5);
    full.view.currentPage = full.view.firstPage->next->next;
    ASSERT_EQ(full.Draw(after), platform::S_OK);
    EXPECT_EQ(scrolled.Picture().FirstDifference(full.Picture()), "");
}

INSTANTIATE_TEST_SUITE_P(LineScrolls, ScrolledPicture,
                         ::testing::Values(ScrollCase{"LineDown", true, -63, false},
                                           ScrollCase{"LineUp", true, 63, false},
                                           ScrollCase{"LineRight", false, -63, false},
                                           ScrollCase{"LineLeft", false, 63, false},
                                           ScrollCase{"WholeView", true, -63, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Real lines of text: line scrolls and a page step, each shifting the previous picture and drawing the band
// the viewer gives (uncovered rows and the seam beside them), leave what a full paint draws.
TEST(DrawPagesD2D, ScrolledTextEqualsAFullPaint) {
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        DetachedLayout layout;
        layout.ws.DWriteFlag = 1;
        layout.SetVertical(vertical);
        std::u16string text = u"雪の停車場\n水木 遥\n\n";
        for (int i = 0; i < 40; ++i)
            text += u"　雪は夜どおし｜降《ふ》りつづけ、小さな停車場の屋根を白く埋めていった。駅員の老人は、"
                    u"ストーブに薪をくべながら、最後の列車を待っていた。\n";
        layout.SetText(text);
        layout.Build();
        layout.Paginate();
        ASSERT_GT(layout.PageCount(), 2);
        PageView& view = layout.view;
        view.viewRect = {0, 0, kW, kH};
        ComPtr<dw::ID2D1Factory> factory;
        dw::D2D1CreateFactory(dw::D2D1_FACTORY_TYPE_SINGLE_THREADED, dw::ID2D1Factory::kIid, factory.PutVoid());
        auto paint = [&](platform::Point at) {
            ComPtr<dw::ID2D1BitmapRenderTarget> target;
            dw::D2D1_RENDER_TARGET_PROPERTIES props;
            factory->CreateBitmapRenderTarget(&props, {kW, kH}, target.Put());
            return target;
        };
        ComPtr<dw::ID2D1BitmapRenderTarget> shown = paint({});
        view.renderTarget = ComPtr<dw::ID2D1RenderTarget>(shown.Get(), true);
        view.renderTarget->CreateSolidColorBrush(dw::ColorF(0, 0, 0), view.solidBrush.Put());
        platform::Point at{0, 0};
        ASSERT_EQ(DrawPagesD2D(view, at, layout.ws, u"", false), platform::S_OK);
        for (int step : {63, 63, 63, 358, 63}) {
            SCOPED_TRACE(step);
            at.y += step;
            ScrollBand(view, true, -step);
            view.redrawRects[0].top = std::max(0, view.redrawRects[0].top - 30); // the viewer's seam
            ASSERT_EQ(DrawPagesD2D(view, at, layout.ws, u"", false), platform::S_OK);
            const Pixels scrolled(dw::GetRenderTargetSurface(shown.Get()));
            ComPtr<dw::ID2D1BitmapRenderTarget> full = paint(at);
            ComPtr<dw::ID2D1RenderTarget> keep = view.renderTarget;
            ComPtr<dw::ID2D1Bitmap> picture = view.previousFrame;
            view.renderTarget = ComPtr<dw::ID2D1RenderTarget>(full.Get(), true);
            ASSERT_EQ(DrawPagesD2D(view, at, layout.ws, u"", false), platform::S_OK);
            EXPECT_EQ(scrolled.FirstDifference(Pixels(dw::GetRenderTargetSurface(full.Get()))), "");
            view.renderTarget = keep;
            view.previousFrame = picture;
        }
    }
}

// The picture kept for the next scroll goes into the last paint's bitmap, unless someone else still holds
// that one (the drawing ahead sets the screen's picture aside while it paints off screen).
TEST(DrawPagesD2D, TheKeptPictureReusesItsBitmapOnlyWhenNothingElseHoldsIt) {
    D2DView d;
    d.AddColumnOfPages(3);
    ASSERT_EQ(d.Draw({0, 0}), platform::S_OK);
    dw::ID2D1Bitmap* first = d.view.previousFrame.Get();
    ASSERT_TRUE(first);
    ASSERT_EQ(d.Draw({0, 40}), platform::S_OK);
    EXPECT_EQ(d.view.previousFrame.Get(), first);
    // What a bitmap shows, drawn on a target of its own.
    auto shown = [&](dw::ID2D1Bitmap* bitmap) {
        ComPtr<dw::ID2D1BitmapRenderTarget> probe;
        dw::D2D1_RENDER_TARGET_PROPERTIES props;
        d.factory->CreateBitmapRenderTarget(&props, {kW, kH}, probe.Put());
        probe->BeginDraw();
        probe->DrawBitmap(bitmap, nullptr, 1.0f, dw::D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR,
                          nullptr);
        probe->EndDraw();
        return Pixels(dw::GetRenderTargetSurface(probe.Get()));
    };
    const ComPtr<dw::ID2D1Bitmap> aside = d.view.previousFrame;
    const Pixels before = shown(aside.Get());
    ASSERT_EQ(d.Draw({0, 200}), platform::S_OK);
    EXPECT_NE(d.view.previousFrame.Get(), aside.Get());
    EXPECT_EQ(before.FirstDifference(shown(aside.Get())), "")
        << "what was set aside still shows the paint at 40";
    EXPECT_NE(before.FirstDifference(shown(d.view.previousFrame.Get())), "");
}

// After a recreated target (or a failed copy) there is no previous picture: a band alone would leave the
// rest of the view in the desk colour, so the whole view is painted.
TEST(DrawPagesD2D, ABandWithoutAPreviousPicturePaintsTheWholeView) {
    D2DView scrolled;
    scrolled.AddColumnOfPages(3);
    ScrollBand(scrolled.view, true, -63);
    ASSERT_FALSE(scrolled.view.previousFrame);
    ASSERT_EQ(scrolled.Draw({0, 63}), platform::S_OK);
    D2DView full;
    full.AddColumnOfPages(3);
    ASSERT_EQ(full.Draw({0, 63}), platform::S_OK);
    EXPECT_EQ(scrolled.Picture().FirstDifference(full.Picture()), "");
    EXPECT_TRUE(scrolled.view.previousFrame);
}

TEST(DrawPagesD2D, ALostTargetIsReportedAndTheNextPaintDrawsNormally) {
    D2DView d;
    d.AddColumnOfPages(2);
    dw::FailNextEndDrawWithRecreateTarget();
    EXPECT_EQ(d.Draw(), dw::D2DERR_RECREATE_TARGET);
    EXPECT_TRUE(IsNoBand(d.view.redrawRects[0]));
    EXPECT_EQ(d.Draw(), platform::S_OK);
    EXPECT_EQ(d.Picture().At(100, 50), 0xF0F0E0u);
    D2DView none;
    none.view.renderTarget.Reset();
    EXPECT_EQ(none.Draw(), platform::E_POINTER);
}

TEST(DrawPagesD2D, UndrawnAnimationSlotsAreFreedAndTheTimerStops) {
    D2DView d;
    d.AddColumnOfPages(1);
    render::AnimationSlot& slot = d.view.animations.slots[3];
    slot.key = 1234;
    slot.currentFrame = 2;
    slot.frames.resize(2);
    d.view.animations.timerStarted = 1;
    ASSERT_EQ(d.Draw(), platform::S_OK);
    EXPECT_EQ(slot.key, render::kFreeAnimationSlot);
    EXPECT_EQ(slot.currentFrame, 0);
    EXPECT_TRUE(slot.frames.empty());
    EXPECT_EQ(d.view.animations.timerStarted, 0);
}

// A band leaves the images outside it undrawn, though they are still in view: only a full paint sweeps,
// and a drawing ahead of the reader sweeps never.
TEST(DrawPagesD2D, OnlyAFullPaintFreesUndrawnAnimationSlots) {
    D2DView d;
    d.AddColumnOfPages(3);
    ASSERT_EQ(d.Draw(), platform::S_OK);
    ASSERT_TRUE(d.view.previousFrame);
    render::AnimationSlot& slot = d.view.animations.slots[0];
    slot.key = int64_t{5} << 32; // a far position: its key does not fit 32 bits
    slot.frames.resize(1);
    d.view.animations.timerStarted = 1;
    ScrollBand(d.view, true, -63);
    ASSERT_EQ(d.Draw({0, 63}), platform::S_OK);
    EXPECT_EQ(slot.key, int64_t{5} << 32) << "a band frees no slot";
    {
        const render::LookAheadDrawing ahead;
        ASSERT_EQ(d.Draw({0, 200}), platform::S_OK);
    }
    EXPECT_EQ(slot.key, int64_t{5} << 32) << "a drawing ahead frees no slot";
    EXPECT_EQ(d.view.animations.timerStarted, 1);
    d.view.redrawRects = {};
    ASSERT_EQ(d.Draw({0, 63}), platform::S_OK);
    EXPECT_EQ(slot.key, render::kFreeAnimationSlot) << "the full paint did not draw it";
    EXPECT_EQ(d.view.animations.timerStarted, 0);
}

TEST(DrawPagesD2D, ScrapbookPagesShowNoBackgroundPicture) {
    D2DView d;
    d.AddColumnOfPages(1);
    const uint32_t black[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    dw::D2D1_BITMAP_PROPERTIES props{
        {dw::DXGI_FORMAT_B8G8R8A8_UNORM, dw::D2D1_ALPHA_MODE_PREMULTIPLIED}, 0, 0};
    ASSERT_EQ(d.view.renderTarget->CreateBitmap({2, 2}, black, 8, &props, d.view.backgroundBitmapD2D.Put()),
              platform::S_OK);
    ASSERT_EQ(d.Draw({0, 0}, true), platform::S_OK);
    EXPECT_EQ(d.Picture().At(100, 50), 0xF0F0E0u);
    ASSERT_EQ(d.Draw({0, 0}, false), platform::S_OK);
    EXPECT_EQ(d.Picture().At(100, 50), 0x000000u); // stretched over the whole page
    EXPECT_EQ(d.Picture().At(29, 158), 0x000000u);
}

// The page texts stand where the GDI painter puts them: the number's ink, centred under the text area,
// and the bookmark mark at the page's top right corner.
TEST(DrawPagesD2D, PageNumberRunningHeadAndBookmarkMarkStandAsInGdi) {
    D2DView d;
    d.WithPageTexts();
    PageFormat& f = d.Format();
    f.PageNumber = 1;
    f.PrintMode = 0;
    f.PageSizeSel = 6; // the screen page: heading and title on every page
    f.writingDirection = 0;
    d.ws.TotalPageNumber = 1;
    d.ws.PageNumberPosition = 0;
    d.ws.Hashira = 1;
    d.ws.AreaSeparator = 0;
    d.ws.NormalColor.Pagenumber = {0x10, 0x10, 0x10};
    d.ws.NormalColor.Hashira = {0x20, 0x20, 0x20};
    d.AddPage(10, 10, 390, 290);
    d.view.pageCount = 1236;
    d.view.coverPages = 2;
    d.view.currentPage = d.view.firstPage;
    // Place 3 of the 1,236 pages, so that it shows 1 / 1,234.
    PageFrame& page = *d.view.firstPage;
    d.view.headings.entries.push_back({1, 0, u"第一章"});
    page.runningHead = 0;
    d.view.bookmarks[0].position = 5;
    d.view.bookmarks[0].page = 1;
    // Drawn as the third page: the index walk starts at 1, so draw through the page-number texts alone.
    auto work = std::make_unique<PageTextWork>();
    d.view.renderTarget->BeginDraw();
    const dw::D2D1_COLOR_F white = dw::ColorF(1, 1, 1);
    d.view.renderTarget->Clear(&white);
    const platform::Rect pageRect{10, 10, 390, 290};
    const platform::Rect margins = PageMarginPixels(f, d.scale, 3);
    DrawPageNumberD2D(d.view, 0, 0.0, 0.0, pageRect, margins, 3, d.ws, *work);
    const float x = settings::CentimetersToPixelsXF(d.scale, 0.5),
                y = settings::CentimetersToPixelsYF(d.scale, 0.25);
    DrawRunningHeadsD2D(d.view, page, TextAreaFrame(pageRect, margins), 3, x, y, d.ws, false, *work);
    DrawBookmarkMarkD2D(d.view, 0, pageRect, 3, *work);
    ASSERT_EQ(d.view.renderTarget->EndDraw(), platform::S_OK);
    EXPECT_EQ(PageNumberText(3, 2, true, 1236), u"1 / 1,234");

    const Pixels p = d.Picture();
    const platform::Rect frame = TextAreaFrame(pageRect, margins);
    // Number: below the frame, centred on it.
    auto inkBounds = [&](const platform::Rect& in) {
        platform::Rect b{1 << 20, 1 << 20, -1, -1};
        for (int yy = std::max(0, in.top); yy < std::min(p.h, in.bottom); ++yy)
            for (int xx = std::max(0, in.left); xx < std::min(p.w, in.right); ++xx)
                if (p.At(xx, yy) != 0xFFFFFF)
                    b = {std::min(b.left, xx), std::min(b.top, yy), std::max(b.right, xx + 1),
                         std::max(b.bottom, yy + 1)};
        return b;
    };
    const platform::Rect number = inkBounds({frame.left, frame.bottom, frame.right, pageRect.bottom});
    ASSERT_LT(number.left, number.right) << "no page number drawn";
    EXPECT_NEAR((number.left + number.right) / 2.0, (frame.left + frame.right) / 2.0, 3.0);
    EXPECT_GE(number.top, frame.bottom + settings::CentimetersToPixelsY(d.scale, 0.25) - 1);
    // Heading: above the frame at its right (horizontal writing, screen page), ending 0.5 cm inside.
    const platform::Rect head = inkBounds({frame.left, pageRect.top, frame.right, frame.top});
    ASSERT_LT(head.left, head.right) << "no running head drawn";
    EXPECT_LE(head.right, frame.right - static_cast<int>(x) + 1);
    EXPECT_GT(head.right, frame.right - static_cast<int>(x) - 6);
    EXPECT_LE(head.bottom, frame.top - static_cast<int>(y) + 1);
    // Bookmark mark: inside the page's top right corner, in red.
    const platform::Rect mark = inkBounds({frame.right, pageRect.top, pageRect.right, frame.top});
    ASSERT_LT(mark.left, mark.right) << "no bookmark mark drawn";
    EXPECT_LE(mark.right, pageRect.right + 1);
    EXPECT_GE(mark.top, pageRect.top - 1);
}

// A heading longer than the page-text work buffer is drawn cut at the buffer's length: the head, which
// ends at the frame's right, shows the same as that much of the heading and not one unit more.
TEST(DrawPagesD2D, ARunningHeadLongerThanItsBufferIsCutAtIt) {
    auto draw = [](const std::u16string& heading) {
        D2DView d;
        d.WithPageTexts();
        PageFormat& f = d.Format();
        f.PrintMode = 0;
        f.PageSizeSel = 6; // the screen page: the heading on every page, at the right
        f.writingDirection = 0;
        d.ws.Hashira = 1;
        d.ws.AreaSeparator = 0;
        PageFrame& page = d.AddPage(10, 10, 390, 290);
        d.view.currentPage = d.view.firstPage;
        d.view.headings.entries.push_back({1, 0, heading});
        page.runningHead = 0;
        auto work = std::make_unique<PageTextWork>();
        d.view.renderTarget->BeginDraw();
        const dw::D2D1_COLOR_F white = dw::ColorF(1, 1, 1);
        d.view.renderTarget->Clear(&white);
        const platform::Rect pageRect{10, 10, 390, 290};
        const platform::Rect margins = PageMarginPixels(f, d.scale, 1);
        DrawRunningHeadsD2D(d.view, page, TextAreaFrame(pageRect, margins), 1,
                            settings::CentimetersToPixelsXF(d.scale, 0.5),
                            settings::CentimetersToPixelsYF(d.scale, 0.25), d.ws, false, *work);
        EXPECT_EQ(d.view.renderTarget->EndDraw(), platform::S_OK);
        return d.Picture();
    };
    const std::u16string cut(PageTextWork::kUnits - 1, u'一');
    const Pixels exact = draw(cut);
    EXPECT_NE(exact.FirstDifference(draw(u"")), "") << "no running head drawn";
    EXPECT_EQ(draw(cut + u"二三").FirstDifference(exact), "");
}

TEST(PageTextsD2D, EmojiSequencesAndCreatorsThatFreeTheOtherForm) {
    struct Case {
        std::u16string text;
        bool emoji;
    } const cases[] = {{u"第一章", false},
                       {u"a\u200Db", true},
                       {u"\U0001F44D\U0001F3FB", true},
                       {u"\U0001F44D", false},
                       {u"\xD83C", false}};
    for (const Case& c : cases)
        EXPECT_EQ(HasEmojiSequence(c.text), c.emoji) << c.text.size();

    D2DView d;
    d.WithPageTexts();
    EXPECT_TRUE(d.view.pageNumberLayout && d.view.runningHeadLayout);
    EXPECT_TRUE(d.view.runningHeadLayout->colorFont);
    CreatePageNumberFont(d.view, u"Noto Sans CJK JP", 9.0);
    EXPECT_FALSE(d.view.pageNumberLayout);
    EXPECT_FALSE(d.view.pageNumberSource);
    EXPECT_TRUE(d.view.pageNumberFont);
    ASSERT_EQ(CreatePageNumberTextFormat(d.view, u"Noto Sans CJK JP", 9.0, d.scale), platform::S_OK);
    EXPECT_FALSE(d.view.pageNumberFont);
    // The size in DIPs follows the conversion resolution over the device's.
    settings::SetConversionDpi(d.scale, 192, 192);
    ASSERT_EQ(CreatePageNumberTextFormat(d.view, u"Noto Sans CJK JP", 9.0, d.scale), platform::S_OK);
    EXPECT_FLOAT_EQ(d.view.pageNumberLayout->emSize[0], 24.0f);
}

class BackgroundBitmapD2D : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rekta-bgd2d-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 100);
        cairo_t* cr = cairo_create(png);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(png, (folder_ + "/paper.png").c_str());
        cairo_surface_destroy(png);
        std::FILE* broken = std::fopen((folder_ + "/broken.png").c_str(), "w");
        std::fputs("not a picture", broken);
        std::fclose(broken);
        platform::image::CreateImagingFactory(wic_.Put());
        d_.view.wicFactory = wic_.Get();
        const std::u16string folder = platform::Utf8ToUtf16(folder_ + "/");
        std::copy(folder.begin(), folder.end(), d_.app.imageFolder);
        d_.app.sharedSettings.EnableBackground = 1;
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + folder_ + "'";
        (void)std::system(command.c_str());
    }
    void Name(const char16_t* name) {
        std::fill(std::begin(d_.app.sharedSettings.BackgroundImage),
                  std::end(d_.app.sharedSettings.BackgroundImage), u'\0');
        std::u16string_view n(name);
        std::copy(n.begin(), n.end(), d_.app.sharedSettings.BackgroundImage);
    }
    std::string folder_;
    ComPtr<platform::image::IWICImagingFactory> wic_;
    D2DView d_;
};

TEST_F(BackgroundBitmapD2D, APictureAtItsOwnSizeOrNothing) {
    Name(u"paper.png");
    LoadBackgroundBitmapD2D(d_.view);
    ASSERT_TRUE(d_.view.backgroundBitmapD2D);
    EXPECT_EQ(d_.view.backgroundBitmapD2D->GetPixelSize().width, 100u);
    // Stretched over every page, whatever its size.
    d_.AddPage(10, 10, 110, 60);
    d_.AddPage(10, 70, 300, 290);
    d_.ws.AreaSeparator = 0;
    d_.ws.PageFrame = 0;
    ASSERT_EQ(d_.Draw(), platform::S_OK);
    const Pixels p = d_.Picture();
    EXPECT_EQ(p.BoundsOf(0x0000FF, {0, 0, kW, 65}).right, 110);
    EXPECT_EQ(p.BoundsOf(0x0000FF, {0, 65, kW, kH}).right, 300);
    EXPECT_EQ(p.BoundsOf(0x0000FF, {0, 65, kW, kH}).bottom, 290);

    for (const char16_t* name : {u"", u"missing.png", u"broken.png"}) {
        Name(name);
        LoadBackgroundBitmapD2D(d_.view);
        EXPECT_FALSE(d_.view.backgroundBitmapD2D);
    }
    Name(u"paper.png");
    d_.app.sharedSettings.EnableBackground = 0;
    LoadBackgroundBitmapD2D(d_.view);
    EXPECT_FALSE(d_.view.backgroundBitmapD2D);
}

} // namespace
} // namespace pageview
