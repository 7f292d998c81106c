// Drawing a laid-out text with both line renderers. The first byte chooses the writing (bit 0:
// vertical), the DirectWrite setting (bit 1), letter spacing (bits 2-3) and the zoom step (bits 4-5); the
// rest is the file. Holds: every top-level line call returns 0; the two renderers hand the same carried
// values from line to line (only the number model differs between them); the Direct2D calls give back
// every counted reference they were handed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "pageview/detached_layout.h"
#include "pageview/page_draw.h"
#include "pageview/page_frame.h"
#include "platform/base/strings.h"
#include "platform/dwrite/d2d.h"
#include "render/line_walk_d2d.h"
#include "render/line_walk_gdi.h"
#include "support/scratch_folder.h"

namespace {

namespace d2d = platform::dwrite;

// Length limit for the text alone; the size test in the entry point allows one byte more for the
// options byte in front.
constexpr size_t kMaxText = 16 * 1024;

// COM offers no plain read of a reference count, so this takes one reference and drops it again:
// Release returns the count that is left, which is the count before the call. The pointer must not
// be null.
uint32_t RefCount(platform::IUnknown* p) {
    p->AddRef();
    return p->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxText + 1) return 0;
    const uint8_t options = data[0];
    const std::string path = fuzz::WriteScratchFile("draw.txt", data + 1, size - 1);

    pageview::DetachedLayout layout;
    layout.ws.DWriteFlag = (options & 2) ? 1 : 0;
    layout.ws.PageSizeSel = 7;
    layout.ws.PageUnit = 0;
    layout.ws.PageSizeX = 10.5;
    layout.ws.PageSizeY = 14.8;
    layout.ws.Rubi = layout.ws.Dotmark = layout.ws.Linemark = layout.ws.Tab = layout.ws.Return = 1;
    layout.SetVertical(options & 1);
    // Only a load that returns 0 is drawn; any other result ends the run before a layout is built.
    if (layout.LoadDocument(platform::Utf8ToUtf16(path)) != 0) return 0;
    layout.Build();
    layout.Paginate();
    // Set after Build and Paginate, so the lines were broken without this spacing and only the
    // drawing sees it. An options byte of 0x2C gives spacing 3 here and zoom level 2 below. A view
    // without font sets skips the loop.
    for (fonts::FontSet* set = layout.view.fontSets ? layout.view.fontSets->head : nullptr; set; set = set->next)
        set->Spacing = (options >> 2) & 3;
    layout.scale.zoomLevel = static_cast<int16_t>((options >> 4) & 3);

    platform::ComPtr<d2d::ID2D1Factory> factory;
    d2d::D2D1CreateFactory(d2d::D2D1_FACTORY_TYPE_SINGLE_THREADED, d2d::ID2D1Factory::kIid, factory.PutVoid());
    FUZZ_CHECK(factory);
    platform::ComPtr<d2d::ID2D1BitmapRenderTarget> target;
    d2d::D2D1_RENDER_TARGET_PROPERTIES props{};
    factory->CreateBitmapRenderTarget(&props, d2d::D2D1_SIZE_U{64, 64}, target.Put());
    FUZZ_CHECK(target);
    platform::ComPtr<d2d::ID2D1SolidColorBrush> brush;
    target->CreateSolidColorBrush(d2d::ColorF(0, 0, 0), brush.Put());
    FUZZ_CHECK(brush);
    platform::gfx::UniqueDC dc(platform::gfx::CreateCompatibleDC(nullptr));
    // Starting counts, taken while nothing is being drawn. They are compared with later readings
    // rather than with fixed numbers, since the objects may hold references to each other.
    const uint32_t refs[3] = {RefCount(factory.Get()), RefCount(target.Get()), RefCount(brush.Get())};

    target->BeginDraw();
    for (const pageview::PageFrame* p = layout.view.firstPage; p; p = p->next) {
        // The very wide clip rectangle is there so that lines are not left out for lying outside
        // it. A page without a format falls back to unit 0.
        const render::AreaDrawRequest area = pageview::AreaDrawRequestOf(
            layout.scale, p->format ? p->format->PageUnit : 0, platform::Point{0, 0},
            platform::Rect{-100000, -100000, 100000, 100000}, nullptr, layout.ws, u"/fuzz/draw.txt", 0, 0, 0, 0,
            static_cast<int16_t>(options & 1));
        for (const pageview::TextArea* a = p->firstArea.get(); a; a = a->next.get()) {
            const render::AreaLines lines = pageview::AreaLinesOf(*a);
            // Each renderer carries its own copy from line to line, both starting from the area's
            // values. They live outside the line loop because a line's result is the next line's
            // input, and they start afresh with every area.
            render::CarriedValues gdi = lines.carried, dwrite = lines.carried;
            render::ImageRecord gdiImage{}, dwriteImage{};
            render::LineDrawRequest r;
            r.area = render::ScaledAreaRect(lines, area);
            r.scale = area.scale;
            r.unitMode = area.unitMode;
            r.clip = area.clip;
            r.settings = area.settings;
            r.ruledStart = lines.ruledStart;
            r.ruledEnd = lines.ruledEnd;
            r.documentPath = area.documentPath;
            r.blockWidth = render::AreaBlockWidth(lines, area);
            // The request is shared by all lines of the area; only the line and the two output
            // pointers change, and the pointers must be switched before each renderer's call.
            for (compose::DisplayLine* l = lines.firstLine; l; l = l->next.get()) {
                r.line = l;
                r.carried = &gdi;
                r.imageOut = &gdiImage;
                FUZZ_CHECK(render::DrawDisplayLineGdi(dc.get(), r) == 0);
                r.carried = &dwrite;
                r.imageOut = &dwriteImage;
                // Built anew for each line because the call takes it by move. Its references have
                // to be gone when the loops end, or the final counts differ.
                render::D2DLineContext context;
                context.d2dFactory = factory;
                context.renderTarget = platform::ComPtr<d2d::ID2D1RenderTarget>(target.Get(), true);
                context.brush = brush;
                FUZZ_CHECK(render::DrawDisplayLineD2D(r, std::move(context)) == 0.0f);
                // Compared after every line, so a difference shows at the line that caused it.
                FUZZ_CHECK(gdi.rangeState == dwrite.rangeState && gdi.blockIndent == dwrite.blockIndent &&
                           gdi.nextLineShift == dwrite.nextLineShift &&
                           gdi.blockPlacement == dwrite.blockPlacement);
            }
        }
    }
    // Direct2D may batch drawing until EndDraw, so the counts are read only after it.
    target->EndDraw();
    FUZZ_CHECK(RefCount(factory.Get()) == refs[0] && RefCount(target.Get()) == refs[1] &&
               RefCount(brush.Get()) == refs[2]);
    return 0;
}
