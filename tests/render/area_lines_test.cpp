/*
 * Paints an area's linked lines on the recording surface to check which state travels between
 * them, then checks the zoomed rectangle and the block width without drawing. A paint starts from
 * the state stored in the area and hands a running copy from line to line, while the stored one
 * stays, so repeated paints agree. Requests hold pointers to the fixture's scale and settings, so
 * the fixture must outlive them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/area_lines.h"
#include "support/line_fixture.h"

namespace render {
namespace {

using testing::LineFixture;

AreaDrawRequest RequestFor(const LineFixture& f) {
    AreaDrawRequest r;
    r.scale = &f.scale;
    r.settings = &f.settings;
    r.clip = {0, 0, 600, 400};
    return r;
}

TEST(DrawAreaLines, EachLineHandsItsStateToTheNextAndTheStoredStateStays) {
    const std::u16string open = u"［＃ここから太字］";
    LineFixture f({open + u"前\n", u"後\n"});
    f.AddLine(0, {{static_cast<int>(open.size()), 0x40}, {1}, {1, 0x8}});
    f.AddLine(1, {{1}, {1, 0x8}}).position = 0.25;
    AreaLines area;
    area.firstLine = &f.line;
    area.rect = {0, 0, 600, 400};
    DrawAreaLines(area, RequestFor(f), f.surface);
    ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"前", u"後"}));
    EXPECT_EQ(f.surface.texts[1].font, f.set->gdiFonts[fonts::Sub]) << "bold goes on into the next line";
    EXPECT_EQ(area.carried.rangeState, 0u);
    EXPECT_EQ(f.surface.texts[1].y - f.surface.texts[0].y, 24) << "a quarter inch further down at 96 dpi";
    area.carried.rangeState = 0x800; // larger text stored at the area's start
    f.surface.texts.clear();
    DrawAreaLines(area, RequestFor(f), f.surface);
    // A copy, because the list is cleared before the next paint; this paint, begun with the stored
    // 0x800, is the yardstick for the second.
    const std::vector<testing::TextCall> first = f.surface.texts;
    f.surface.texts.clear();
    DrawAreaLines(area, RequestFor(f), f.surface);
    ASSERT_EQ(f.surface.texts.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(f.surface.texts[i].font, first[i].font) << "a second paint draws the same";
    EXPECT_EQ(area.carried.rangeState, 0x800u);
}

TEST(DrawAreaLines, RectangleAndBlockWidthFollowTheZoom) {
    struct Case {
        const char* name;
        double zoomX, zoomY;
        int32_t shift;
        platform::Rect expected;
    };
    const std::vector<Case> cases = {
        {"no zoom keeps the stored rectangle", 0, 0, 7, {10, 20, 110, 220}},
        {"zoom 1.5 about the origin, shifted", 1.5, 1.5, 4, {11, 26, 161, 326}},
        // A printer of 600 by 1200 dpi: the width follows the across scale, the height the down one.
        {"across 6.25, down 12.5", 6.25, 12.5, 0, {62, 250, 687, 2750}},
        {"across 12.5, down 6.25", 12.5, 6.25, 0, {125, 125, 1375, 1375}},
    };
    settings::ScaleContext sc;
    settings::ConstructScaleContext(sc);
    settings::SetDeviceDpi(sc, 96, 96);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AreaLines area;
        area.rect = {10, 20, 110, 220};
        AreaDrawRequest r;
        r.scale = &sc;
        r.origin = {0, 0};
        r.zoomX = c.zoomX;
        r.zoomY = c.zoomY;
        r.shiftX = r.shiftY = c.shift;
        // The shift is taken off after scaling: 20 x 1.5 - 4 = 26 and 110 x 1.5 - 4 = 161. A zoom
        // of 0 leaves out both steps, so the shift of 7 has no effect. Fractions are cut: 10 x
        // 6.25 = 62.5 becomes 62.
        const platform::Rect got = ScaledAreaRect(area, r);
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.top, c.expected.top);
        EXPECT_EQ(got.right, c.expected.right);
        EXPECT_EQ(got.bottom, c.expected.bottom);
    }
    AreaLines area;
    area.blockWidth = 2.54;
    AreaDrawRequest r;
    r.scale = &sc;
    // Mode 0 reads the width in centimetres: 2.54 / 2.54 x 96 = 96.
    r.unitMode = 0;
    EXPECT_EQ(AreaBlockWidth(area, r), 96) << "2.54 cm is one inch";
}

} // namespace
} // namespace render
