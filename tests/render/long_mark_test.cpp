#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/long_mark.h"
#include "support/line_fixture.h"

namespace render {
namespace {

using testing::LineFixture;
using testing::RunSpec;

int Count(const std::u16string& s) {
    return static_cast<int>(s.size());
}

// A vertical ruby written with "／＼" turns into "〳〵": the marks come from the iteration-mark face, one
// character at a time, each where the advances before it end (the fake fonts measure 20 a unit).
TEST(DrawDisplayLine, LongIterationMarkInSideTextSwitchesFontsPerCharacter) {
    struct Case {
        const char* name;
        std::u16string note;
        bool vertical;
        std::vector<std::u16string> drawn; // after the base
        bool marksFont;
    };
    const std::vector<Case> cases = {
        {"ruby, vertical", u"《や／＼》", true, {u"や", u"〳", u"〵"}, true},
        {"left ruby note, vertical",
         u"［＃「山」の左に「や／＼」のルビ］",
         true,
         {u"や", u"〳", u"〵"},
         true},
        {"ruby, horizontal: nothing converted, one call", u"《や／＼》", false, {u"や／＼"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(u"山" + c.note, {{1}, {Count(c.note), 0x40}}, c.vertical);
        f.settings.Rubi = 1;
        f.settings.RubiCentering = 3;
        f.Draw();
        std::vector<std::u16string> drawn = f.DrawnTexts();
        ASSERT_FALSE(drawn.empty());
        drawn.erase(drawn.begin());
        EXPECT_EQ(drawn, c.drawn);
        if (!c.marksFont) continue;
        const auto& t = f.surface.texts;
        EXPECT_EQ(t[1].font, f.set->gdiFonts[fonts::MainRate3]);
        EXPECT_EQ(t[2].font, f.set->gdiFonts[fonts::OdoriziRate3]);
        EXPECT_EQ(t[3].font, f.set->gdiFonts[fonts::OdoriziRate3]);
        // Never spread: centred on the base (16 wide) by (60 - 16) / 2.
        EXPECT_EQ(t[1].y, -22);
        EXPECT_EQ(t[2].y, -22 + 20);
        EXPECT_EQ(t[3].y, -22 + 40);
        EXPECT_EQ(f.surface.font(), f.set->gdiFonts[fonts::Base]) << "the fonts are put back";
    }
}

TEST(RubyFontsOf, MissingFontsFallBack) {
    auto set = testing::MakeFakeFontSet(true);
    RubyFonts f = RubyFontsOf(*set);
    EXPECT_EQ(f.ruby, set->gdiFonts[fonts::MainRate3]);
    EXPECT_EQ(f.mark, set->gdiFonts[fonts::OdoriziRate3]);
    set->gdiFonts[fonts::OdoriziRate3] = nullptr;
    set->gdiFonts[fonts::MainRate3] = nullptr;
    f = RubyFontsOf(*set);
    EXPECT_EQ(f.ruby, set->gdiFonts[fonts::Base]);
    EXPECT_EQ(f.mark, set->gdiFonts[fonts::Base]);
}

} // namespace
} // namespace render
