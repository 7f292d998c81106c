// The geometry passes against their renderers on a fixture of ours (ruby, emphasis, kaeriten, gaiji in
// and outside the BMP, tate-chu-yoko, warichu, small text, a missing image, tabs, indents, long paragraphs)
// in both writing directions, on both back ends, at spacing 0 and 2 and zoom steps 0 and 1: every piece a
// pass tests starts where its renderer drew a glyph of the same line.
#include <gtest/gtest.h>

#include <string>

#include "geometry/geometry_check.h"
#include "pageview/detached_layout.h"
#include "pageview/page_draw.h"
#include "pageview/page_frame.h"
#include "platform/gfx/gdi.h"
#include "render/line_surface_d2d.h"

namespace pageview {
namespace {

TEST(GeometryAgreement, EveryPieceStartsWhereItsRendererDrewIt) {
    struct Case {
        bool vertical, dwrite;
        int32_t spacing;
        int16_t zoom;
    };
    std::vector<Case> cases;
    for (bool vertical : {true, false})
        for (bool dwrite : {false, true})
            for (int32_t spacing : {0, 2})
                for (int16_t zoom : {0, 1})
                    cases.push_back({vertical, dwrite, spacing, zoom});
    const std::u16string fixture = u"" REKTA_FIXTURES "/mouse/agreement.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.vertical ? "vertical" : "horizontal") << (c.dwrite ? " d2d" : " gdi")
                                        << " spacing " << c.spacing << " zoom " << c.zoom);
        DetachedLayout layout;
        ASSERT_EQ(layout.LoadDocument(fixture), 0);
        layout.SetVertical(c.vertical);
        layout.ws.DWriteFlag = c.dwrite ? 1 : 0;
        layout.ws.Spacing = c.spacing;
        layout.scale.zoomLevel = c.zoom;
        layout.Build();
        layout.Paginate();
        ASSERT_GT(layout.PageCount(), 0);
        platform::gfx::UniqueDC dc(platform::gfx::CreateCompatibleDC(nullptr));
        render::GdiSurface gdi(dc.get());
        render::D2DLineContext context;
        context.pixelsPerDip = layout.view.pixelsPerDip;
        render::D2DSurface<float> dw(context);
        geometry::AgreementCount count;
        for (PageFrame* p = layout.view.firstPage; p; p = p->next) {
            const PageFormat& f = *p->format;
            settings::WindowSettings ws = layout.ws;
            ws.Aozora = f.Aozora;
            const std::u16string path = layout.paginator.documentPath;
            const render::AreaDrawRequest request = AreaDrawRequestOf(
                layout.scale, f.PageUnit, {p->left, p->top}, {}, nullptr, ws, path.c_str(), 0, 0, 0, 0,
                f.writingDirection);
            for (const TextArea* a = p->firstArea.get(); a; a = a->next.get()) {
                if (c.dwrite) geometry::CheckAreaAgreement(AreaLinesOf(*a), request, dw, c.vertical, count);
                else geometry::CheckAreaAgreement(AreaLinesOf(*a), request, gdi, c.vertical, count);
            }
        }
        EXPECT_GT(count.lines, 10);
        EXPECT_GT(count.pieces, count.lines);
        EXPECT_EQ(count.mismatches, 0) << (count.firstMismatches.empty() ? "" : count.firstMismatches[0]);
    }
}

} // namespace
} // namespace pageview
