// The Direct2D twins of the drawing primitives on a recording target.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/d2d_drawing.h"
#include "render/decorations.h"
#include "render/line_marks.h"
#include "support/primitive_target.h"

namespace render {
namespace {

using testing::PrimitiveBrush;
using testing::PrimitiveTarget;

// Takes the expected colour through the same two conversions a settings colour needs, so that it
// can be compared exactly.
d2d::D2D1_COLOR_F ColourOf(const settings::ColorRgb& c) {
    return d2d::ColorFromRgb(RgbOf(c));
}

// Compares without a tolerance, alpha included; a colour reached by different rounding would count
// as different.
bool Same(const d2d::D2D1_COLOR_F& a, const d2d::D2D1_COLOR_F& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Each role has a colour of its own, so a drawing function that reads the wrong setting fails the
// colour check.
settings::WindowSettings Colours() {
    settings::WindowSettings ws{};
    ws.NormalColor.Select = {10, 20, 30};
    ws.NormalColor.SelectHighlight = {40, 50, 60};
    ws.NormalColor.Tab = {1, 2, 3};
    ws.NormalColor.Return = {4, 5, 6};
    ws.NormalColor.Linemark = {7, 8, 9};
    ws.NormalColor.Rule = {11, 12, 13};
    ws.NormalColor.Hyperlink = {14, 15, 16};
    return ws;
}

// Distances go in as pixels and come out in DIPs, divided by the pixels per DIP. The run starts at
// 15 and the range is one character from index 1, so it covers pixels 15 + 15 = 30 to 45, which is
// 20 to 30 DIPs at 1.5. The band gives the other two edges.
TEST(DrawingD2D, HighlightFillsArePixelRectanglesOverThePixelsPerDip) {
    const settings::WindowSettings ws = Colours();
    const float advances[3] = {15, 15, 15};
    const platform::Rect band{0, 30, 300, 60};
    struct Case {
        const char* name;
        bool blend, current;
        float opacity;
    };
    for (const Case& c : {Case{"opaque", false, false, 1.0f}, Case{"blend", true, false, 0.5f},
                          Case{"current range", false, true, 1.0f}}) {
        SCOPED_TRACE(c.name);
        // A new target for each case keeps the count of fills at one.
        PrimitiveTarget target;
        PrimitiveBrush brush;
        (c.blend ? FillHighlightBlendD2DH : FillHighlightOpaqueD2DH)(&target, &brush, 1.5f, 15.0f, 0, 3, 1, 1, band,
                                                                     c.current, advances, ws);
        ASSERT_EQ(target.fills.size(), 1u);
        const auto& f = target.fills[0];
        EXPECT_EQ(f.rect.left, 30 / 1.5f);
        EXPECT_EQ(f.rect.right, 45 / 1.5f);
        EXPECT_EQ(f.rect.top, 30 / 1.5f);
        EXPECT_EQ(f.rect.bottom, 60 / 1.5f);
        // This is the opacity at the moment of the fill. The brush is shared between calls, so the
        // blend has to put it back to 1 afterwards or the next drawing would come out half
        // transparent.
        EXPECT_EQ(f.opacity, c.opacity);
        EXPECT_EQ(brush.opacity, 1.0f) << "the brush is opaque again";
        EXPECT_TRUE(Same(f.colour, ColourOf(c.current ? ws.NormalColor.SelectHighlight : ws.NormalColor.Select)));
    }
    // The vertical twin spans the range along y.
    PrimitiveTarget target;
    PrimitiveBrush brush;
    // Two characters from 10.5 end at 40.5; truncating gives 10 and 40, so the length stays 30.
    FillHighlightOpaqueD2DV(&target, &brush, 1.0f, 10.5f, 0, 3, 0, 2, band, false, advances, ws);
    ASSERT_EQ(target.fills.size(), 1u);
    EXPECT_EQ(target.fills[0].rect.top, 10.0f) << "the edges are truncated";
    EXPECT_EQ(target.fills[0].rect.bottom, 40.0f);
}

TEST(DrawingD2D, MarksSideLinesBoxesAndUnderlines) {
    const settings::WindowSettings ws = Colours();
    const platform::Rect band{0, 20, 400, 40};
    platform::ComPtr<d2d::ID2D1Factory> factory;
    // The side line functions need a real factory, because Direct2D stroke styles are created by
    // one.
    d2d::D2D1CreateFactory(d2d::D2D1_FACTORY_TYPE_SINGLE_THREADED, d2d::ID2D1Factory::kIid, factory.PutVoid());
    {
        PrimitiveTarget target;
        PrimitiveBrush brush;
        DrawTabMarkD2DH(&target, &brush, 2.0f, 10, 30, 12, 12, ws);
        // The expected lines come from the segment function itself with the same arguments. The
        // test therefore pins the scaling by 2, the width and the colour, not the shape of the
        // mark.
        const auto segments = TabMarkSegments(false, 10, 30, 12, 12);
        ASSERT_EQ(target.lines.size(), segments.size());
        for (size_t i = 0; i < segments.size(); ++i) {
            EXPECT_EQ(target.lines[i].from.x, segments[i].from.x / 2.0f);
            EXPECT_EQ(target.lines[i].to.y, segments[i].to.y / 2.0f);
            // The width is not divided by the pixels per DIP as the coordinates are.
            EXPECT_EQ(target.lines[i].width, 1.0f);
            EXPECT_TRUE(target.lines[i].identity);
            EXPECT_TRUE(Same(target.lines[i].colour, ColourOf(ws.NormalColor.Tab)));
        }
        // Draws on the same target, after the tab mark's lines; only the last line belongs to the
        // return mark for certain.
        DrawReturnMarkD2DV(&target, &brush, 1.0f, 10, 30, 12, 12, ws);
        EXPECT_TRUE(Same(target.lines.back().colour, ColourOf(ws.NormalColor.Return)));
    }
    // A double line's second line lies max(0, 2 - pixels per DIP) further out than GDI puts it.
    for (float p : {1.0f, 1.5f, 2.0f, 3.0f}) {
        SCOPED_TRACE(p);
        // Code 1 has its second line below the first and code 6 above, hence the opposite signs of
        // the extra distance.
        for (int code : {1, 6}) {
            PrimitiveTarget target;
            PrimitiveBrush brush;
            DrawSideLineD2DH(factory.Get(), &target, &brush, p, 1.0, 1.0, code, band, 10, 50, 0, ws);
            const SideLine gdi = SideLineGeometry(false, 1.0, 1.0, code, band, 10, 50, 0);
            ASSERT_EQ(target.lines.size(), 2u);
            EXPECT_EQ(target.lines[0].from.y, gdi.straight[0].from.y / p);
            // The extra shrinks as the scale grows: 1 at 1.0, 0.5 at 1.5 and 0 from 2.0 on. With
            // code 1 at 1.0, the lines lie at 40 and 42 + 1 = 43.
            const float extra = std::max(0.0f, 2 - p) * (code == 1 ? 1 : -1);
            // Compared with a float tolerance because the sum is divided here and the order of
            // rounding may differ.
            EXPECT_FLOAT_EQ(target.lines[1].from.y, (gdi.straight[1].from.y + extra) / p);
            EXPECT_EQ(target.lines[1].width, 1.0f);
        }
    }
    // Dotted (2, 7) and dashed (3, 8) lines through a stroke style of their own dash pattern.
    struct Styled {
        int code;
        std::vector<float> dashes; // empty: a plain line
    };
    // Lengths of stroke and gap in turn. Direct2D measures them in stroke widths, not in DIPs.
    const std::vector<float> dots{2, 2}, dashes{10, 3};
    for (const Styled& s : {Styled{0, {}}, Styled{2, dots}, Styled{3, dashes}, Styled{7, dots}, Styled{8, dashes},
                            Styled{5, {}}}) {
        SCOPED_TRACE(s.code);
        PrimitiveTarget target;
        PrimitiveBrush brush;
        DrawSideLineD2DV(factory.Get(), &target, &brush, 1.0f, 1.0, 1.0, s.code, band, 10, 50, 0, ws);
        ASSERT_EQ(target.lines.size(), 1u);
        // Plain lines, codes 0 and 5 here, have to go out without any stroke style.
        EXPECT_EQ(target.lines[0].styled, !s.dashes.empty());
        EXPECT_EQ(target.lines[0].dashes, s.dashes);
        EXPECT_TRUE(Same(target.lines[0].colour, ColourOf(ws.NormalColor.Linemark)));
    }
    {
        PrimitiveTarget target;
        PrimitiveBrush brush;
        DrawWavyLineD2D(&target, &brush, 1.0f, 1.0, 0.0, 0, 10, 50, 10);
        EXPECT_TRUE(target.lines.empty()) << "no wave when ratio x zoom is not above 0";
        DrawWavyLineD2D(&target, &brush, 1.0f, 1.0, 1.0, 0, 10, 50, 10);
        // Fifty pixels give 51 points, the end included, and so 50 segments. The count also relies
        // on the call before having drawn nothing on this target.
        EXPECT_EQ(target.lines.size(), 50u) << "segments from each point to the next";
    }
    {
        PrimitiveTarget target;
        PrimitiveBrush brush;
        DrawBoxD2DH(&target, &brush, 1.5f, 1.5, 0, band, 10, 50, 0, ws);
        ASSERT_EQ(target.lines.size(), 4u);
        for (const auto& l : target.lines) {
            // The pixels per DIP are 1.5 as well; a width that had been divided by them would show
            // up as 1.
            EXPECT_EQ(l.width, 1.5f) << "the stroke width as passed";
            EXPECT_TRUE(Same(l.colour, ColourOf(ws.NormalColor.Rule)));
        }
        DrawLinkUnderlineD2D(&target, &brush, true, platform::Rect{10, 20, 60, 40}, platform::Point{0, 0}, ws, 1.0f);
        EXPECT_EQ(target.lines.back().width, 2.0f);
        // The underline lies on the bottom edge of the rectangle, 40. It is read from the back
        // because the four box lines come first on this target.
        EXPECT_EQ(target.lines.back().from.y, 40.0f);
        EXPECT_TRUE(Same(target.lines.back().colour, ColourOf(ws.NormalColor.Hyperlink)));
    }
}

} // namespace
} // namespace render
