#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/line_fixture.h"

namespace render {
namespace {

using testing::LineFixture;
using testing::RunSpec;

TEST(DrawDisplayLine, LetterSpacingCarryAtZoomStepTwo) {
    LineFixture f(u"あいうえ", {{4}});
    f.set->Spacing = 1;
    f.scale.zoomLevel = 2;
    f.Draw();
    ASSERT_EQ(f.surface.texts.size(), 1u);
    EXPECT_EQ(f.surface.texts[0].advances, (std::vector<int32_t>{17, 18, 17, 18}));
}

TEST(DrawDisplayLine, SizeNotesChooseStepFonts) {
    struct Case {
        const char* name;
        std::u16string note;
        int step; // -1: main font
    };
    const std::vector<Case> cases = {
        {"three steps", u"［＃３段階大きな文字］", 2},
        {"ten steps", u"［＃１０段階大きな文字］", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(c.note + u"字", {{static_cast<int>(c.note.size()), 0x40}, {1}});
        f.Draw();
        ASSERT_EQ(f.surface.texts.size(), 1u);
        EXPECT_EQ(f.surface.texts[0].font,
                  f.set->gdiStepFonts[fonts::LargerMain * fonts::kFontStepCount + c.step]);
    }
    const std::u16string larger = u"［＃３段階大きな文字］";
    const std::u16string end = u"［＃ここで大きな文字終わり］";
    LineFixture f(larger + u"大" + end + u"小",
                  {{static_cast<int>(larger.size()), 0x40}, {1}, {static_cast<int>(end.size()), 0x40}, {1}});
    f.Draw();
    ASSERT_EQ(f.surface.texts.size(), 2u);
    EXPECT_EQ(f.surface.texts[1].font, f.set->gdiFonts[fonts::Base]);
    EXPECT_EQ(f.surface.font(), f.set->gdiFonts[fonts::Base]) << "the main font is back at the end";
}

TEST(DrawDisplayLine, RomanNumeralRun) {
    LineFixture f(u"１", {{1, 0x14}});
    f.Draw();
    EXPECT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"Ⅰ"}));
}

TEST(DrawDisplayLine, LineEndMarkOnlyAfterVisibleRunsInAnnotationMode) {
    struct Case {
        const char* name;
        bool aozora;
        bool notesFirst;
        size_t marks;
    };
    const std::vector<Case> cases = {
        {"line end alone", true, false, 1},
        {"notes then line end", true, true, 0},
        {"notes then line end, annotation off", false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string note = u"［＃改ページ］";
        std::vector<RunSpec> runs;
        if (c.notesFirst) runs.push_back({static_cast<int>(note.size()), 0x40});
        runs.push_back({1, 0x8});
        LineFixture f((c.notesFirst ? note : u"") + u"\n", runs);
        f.settings.Aozora = c.aozora;
        f.settings.Return = 1;
        f.Draw();
        EXPECT_EQ(f.surface.segmentCalls.size(), c.marks);
    }
}

TEST(DrawDisplayLine, MidLineBoldLastsToTheSourceLineEnd) {
    const std::u16string bold = u"［＃太字］";
    LineFixture f(u"前" + bold + u"後\n", {{1}, {static_cast<int>(bold.size()), 0x40}, {1}, {1, 0x8}});
    f.Draw();
    ASSERT_EQ(f.surface.texts.size(), 2u);
    EXPECT_EQ(f.surface.texts[0].font, f.set->gdiFonts[fonts::Base]);
    EXPECT_EQ(f.surface.texts[1].font, f.set->gdiFonts[fonts::Sub]);
    EXPECT_EQ(f.carried.rangeState, 0u) << "the line end closes the bold";
}

TEST(DrawDisplayLine, RunPastTheSourceEndStopsTheWalk) {
    LineFixture f(u"短", {{1}, {40}});
    EXPECT_EQ(f.Draw(), 0);
    EXPECT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"短"}));
    EXPECT_EQ(f.surface.font(), f.set->gdiFonts[fonts::Base]);
}

TEST(DrawDisplayLine, NoFontSetDrawsNothing) {
    LineFixture f(u"字", {{1}});
    f.line.firstRun->fontSet = nullptr;
    EXPECT_EQ(f.Draw(), 0);
    EXPECT_TRUE(f.surface.texts.empty());
}

} // namespace
} // namespace render
