/*
 * Draws whole lines through LineFixture and checks the emphasis marks, side lines and boxes added
 * to the characters. The run's flags choose the decoration and its kind, the settings switch it
 * on, and the carried range state can suppress it. The recording surface then shows the text,
 * segment and polyline calls, and also whether font and alignment were put back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/line_flags.h"
#include "support/line_fixture.h"

namespace render {
namespace {

using testing::LineFixture;
using testing::Style;

// The main font is 16 a unit; the baseline is 14 from the top (or the right edge), the descent 5.
TEST(DrawDisplayLine, EmphasisMarksBesideTheirCharacters) {
    namespace gfx = platform::gfx;
    struct Case {
        const char* name;
        bool vertical;
        int kind;
        std::u16string marks;
        // Marks on the ascent side stand with their bottom on the edge. On the descent side they
        // hang from it, as TA_LEFT is zero in GDI, the same as TA_TOP.
        uint32_t align;
        int across;
    };
    const std::vector<Case> cases = {
        {"above", false, 0, u"﹅﹅ ﹅", gfx::TA_BOTTOM, 14 - 14},
        {"below", false, 12, u"○○ ○", gfx::TA_LEFT, 14 + 5},
        {"right of the column", true, 0, u"﹅﹅ ﹅", gfx::TA_BOTTOM, 586 + 14},
        {"left of the column", true, 12, u"○○ ○", gfx::TA_LEFT, 586 - 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is four UTF-16 units but three visible characters. The combining mark gets a
        // space in the marks string, which keeps marks and advances in step.
        LineFixture f(u"かか\u3099み", {{4, Style(0x80, c.kind)}}, c.vertical);
        f.settings.Dotmark = 1;
        f.settings.Font2Rate = 50;
        f.Draw();
        ASSERT_EQ(f.surface.texts.size(), 2u);
        const testing::TextCall& m = f.surface.texts[1];
        EXPECT_EQ(m.text, c.marks);
        EXPECT_EQ(m.font, f.set->gdiFonts[fonts::Dotmark]);
        EXPECT_EQ(f.surface.textAligns[1], c.align);
        EXPECT_EQ(c.vertical ? m.x : m.y, c.across);
        EXPECT_EQ(c.vertical ? m.y : m.x, 4) << "a quarter of the first advance into the cell";
        // Reusing the text's advances is what keeps each mark beside its own character, shifted by
        // a quarter of 16, which is 4.
        EXPECT_EQ(m.advances, f.surface.texts[0].advances);
        // The character font and baseline alignment have to be back, or text drawn later would
        // take those of the marks.
        EXPECT_EQ(f.surface.font(), f.set->gdiFonts[fonts::Base]);
        EXPECT_EQ(f.surface.align(), gfx::TA_BASELINE);
    }
    LineFixture off(u"か", {{1, Style(0x80, 0)}});
    off.Draw();
    EXPECT_EQ(off.surface.texts.size(), 1u) << "marks are drawn only when asked for";
}

TEST(DrawDisplayLine, SideLinesAndBoxes) {
    struct Case {
        const char* name;
        uint16_t flags;
        uint32_t rangeState;
        std::vector<std::vector<Segment>> lines;
    };
    // Two characters: 32 pixels from x 0; the band runs from 0 to 19 down the line.
    const std::vector<Case> cases = {
        {"double line below", Style(0x100, 1), 0, {{{{0, 19}, {32, 19}}, {{0, 21}, {32, 21}}}}},
        {"strike-through", Style(0x100, 10), 0, {{{{0, 9}, {32, 9}}}}},
        {"side line, then box",
         Style(0x500, 5),
         0,
         {{{{0, -4}, {32, -4}}},
          {{{0, 19}, {32, 19}}, {{0, -4}, {32, -4}}, {{0, 19}, {0, -4}}, {{32, 19}, {32, -4}}}}},
        {"no box in warichu", 0x400, compose::RangeState::Warichu, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(u"傍線", {{2, c.flags}});
        f.settings.Linemark = 1;
        // The Warichu state has to be in place before Draw; it alone keeps the box from being
        // drawn in the last case.
        f.carried.rangeState = c.rangeState;
        f.Draw();
        EXPECT_EQ(f.surface.segmentCalls, c.lines);
    }
}

TEST(DrawDisplayLine, WavySideLine) {
    LineFixture f(u"波線", {{2, Style(0x100, 4)}});
    f.settings.Linemark = 1;
    f.Draw();
    ASSERT_EQ(f.surface.polylines.size(), 1u);
    const auto& wave = f.surface.polylines[0];
    ASSERT_EQ(wave.size(), 33u) << "one point a pixel, the end included";
    int low = wave[0].y, high = wave[0].y;
    for (const auto& p : wave) {
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    EXPECT_GE(low, 21 - 2) << "it swings two pixels either way of band bottom + 2";
    EXPECT_LE(high, 21 + 2);
    // A flat line would satisfy the two limits above, so this asks for a real swing.
    EXPECT_GE(high - low, 2);
}

} // namespace
} // namespace render
