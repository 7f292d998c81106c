/*
 * Checks how a display line places text that is not drawn as plain running text: upright digits in
 * a vertical column, small raised or lowered characters, characters named by a note, and small
 * reading marks. Each test builds a LineFixture from a text and its runs, calls Draw once, then
 * compares the texts, positions and fonts the fake surface received. The runs cut the text in
 * order, so their lengths must add up to its length. Expected positions follow from the fake font
 * widths, 16 a unit for main text and 20 for the others.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/line_fixture.h"

namespace render {
namespace {

namespace gfx = platform::gfx;
using testing::LineFixture;
using testing::RunSpec;

// Length in UTF-16 units, brackets included, which is how the runs count their text.
int Count(const std::u16string& s) {
    return static_cast<int>(s.size());
}

// Vertical column: the baseline is 14 from the right edge (600), the ascent edge 0, the descent edge
// 19; non-main fonts measure 20 a unit, an upright cell is 18 high.
TEST(DrawDisplayLine, AutomaticTateChuYoko) {
    struct Case {
        const char* name;
        int autoChars;
        std::u16string firstDrawn;
        int x;
    };
    const std::vector<Case> cases = {
        {"two digits within the limit: one upright piece", 2, u"12", 600 - 19 / 2 - 20},
        {"beyond the limit: vertical text", 1, u"12", 600 - 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(u"12字", {{2, 0xF800}, {1}}, true);
        f.settings.AutoTate = 1;
        f.settings.AutoTateChars = static_cast<int16_t>(c.autoChars);
        f.Draw();
        // Stops here if the number of pieces is off, since the checks below index into the list.
        ASSERT_EQ(f.surface.texts.size(), 2u);
        EXPECT_EQ(f.surface.texts[0].text, c.firstDrawn);
        EXPECT_EQ(f.surface.texts[0].x, c.x);
        if (c.autoChars == 2) {
            EXPECT_EQ(f.surface.texts[0].font, f.set->gdiFonts[fonts::Upright]);
            EXPECT_EQ(f.surface.textAligns[0], gfx::TA_LEFT);
            EXPECT_EQ(f.surface.texts[1].y, 18) << "one upright cell";
        }
    }
}

TEST(DrawDisplayLine, TateChuYokoByNoteAndByRange) {
    const std::u16string note = u"［＃「12」は縦中横］";
    {
        // The run of the note has the value 0x40 and the digits it names have 0x4. The expected
        // texts hold the digits once and nothing of the note.
        LineFixture f(u"年12" + note + u"月", {{1}, {2, 0x4}, {Count(note), 0x40}, {1}}, true);
        f.Draw();
        ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"年", u"12", u"月"})) << "the target once";
        EXPECT_EQ(f.surface.texts[1].y, 16);
        EXPECT_EQ(f.surface.texts[1].x, 600 - 19 / 2 - 20);
        // The first character takes 16 and the upright cell 18, so the last one starts at 34.
        EXPECT_EQ(f.surface.texts[2].y, 16 + 18);
    }
    {
        const std::u16string open = u"［＃縦中横］", close = u"［＃縦中横終わり］";
        LineFixture f(open + u"12" + close + u"月",
                      {{Count(open), 0x40}, {2, 0x4}, {Count(close), 0x40}, {1}}, true);
        f.Draw();
        ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"12", u"月"}));
        EXPECT_EQ(f.surface.texts[0].font, f.set->gdiFonts[fonts::Upright]);
        EXPECT_EQ(f.surface.texts[1].y, 18);
        // The closing note must leave no open range to be carried on from this line.
        EXPECT_EQ(f.carried.rangeState, 0u);
    }
    {
        // Not in horizontal writing: the note draws nothing.
        LineFixture f(u"年12" + note, {{1}, {2, 0x4}, {Count(note), 0x40}});
        f.Draw();
        EXPECT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"年"}));
    }
}

TEST(DrawDisplayLine, SmallTextNotes) {
    const std::u16string sub = u"［＃「2」は下付き小文字］", sup = u"［＃「3」は上付き小文字］";
    {
        LineFixture f(u"H2" + sub + u"O", {{1}, {1, 0x4}, {Count(sub), 0x40}, {1}});
        f.Draw();
        ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"H", u"2", u"O"}));
        EXPECT_EQ(f.surface.texts[1].font, f.set->gdiFonts[fonts::MainRate5]);
        EXPECT_EQ(f.surface.texts[1].x, 16);
        EXPECT_EQ(f.surface.texts[1].y, 19) << "at the descent edge";
        EXPECT_EQ(f.surface.textAligns[1], gfx::TA_BOTTOM);
        EXPECT_EQ(f.surface.texts[2].x, 16 + 20) << "the pen moves once";
    }
    {
        // A raised and a lowered character in a row share one place: both start at 16, and the
        // text after them at 16 + 20 = 36, not at 56.
        LineFixture f(u"x3" + sup + u"2" + sub + u"y",
                      {{1}, {1, 0x4}, {Count(sup), 0x40}, {1, 0x4}, {Count(sub), 0x40}, {1}});
        f.Draw();
        ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"x", u"3", u"2", u"y"}));
        EXPECT_EQ(f.surface.texts[1].x, 16);
        EXPECT_EQ(f.surface.texts[1].y, 0) << "at the ascent edge";
        EXPECT_EQ(f.surface.texts[2].x, 16) << "the second starts where the first did";
        EXPECT_EQ(f.surface.texts[3].x, 36);
    }
}

} // namespace
} // namespace render

namespace render {
namespace {

TEST(DrawDisplayLine, GaijiNotesDrawTheCharacterTheyName) {
    struct Case {
        const char* name;
        std::u16string note;
        std::vector<std::u16string> drawn;
        // Counted in UTF-16 units: a character outside the basic plane takes two, so the text
        // after it starts at 32. When the note names nothing known, neither the mark nor the note
        // is drawn and the text starts at 0.
        int next; // where the text after it starts (the fake font measures 16 a unit)
    };
    const std::vector<Case> cases = {
        {"by description", u"［＃感嘆疑問符、1-8-78］", {u"⁉", u"字"}, 16},
        {"by code point", u"［＃「口＋世」、U+546D、12-3］", {u"呭", u"字"}, 16},
        {"outside the basic plane", u"［＃「土＋口」、U+20B9F］", {u"\U00020B9F", u"字"}, 32},
        {"names nothing known", u"［＃「謎の字」］", {u"字"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LineFixture f(u"※" + c.note + u"字", {{1, 0x2}, {static_cast<int>(c.note.size()), 0x40}, {1}});
        f.Draw();
        EXPECT_EQ(f.DrawnTexts(), c.drawn);
        EXPECT_EQ(f.surface.texts.back().x, c.next) << "the pen moves by what was drawn";
    }
}

} // namespace
} // namespace render

namespace render {
namespace {

TEST(DrawDisplayLine, KaeritenShareTheirPlace) {
    const std::u16string re = u"［＃レ］", one = u"［＃一］", two = u"［＃二レ］", word = u"［＃改ページ］";
    // The lengths are written out: 4 for a note with one mark, 5 with two, and 7 for the longer
    // note, brackets and sign included.
    testing::LineFixture f(u"読" + re + one + u"書" + two + word + u"字",
                           {{1}, {4, 0x40}, {4, 0x40}, {1}, {5, 0x40}, {7, 0x40}, {1}});
    f.Draw();
    ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"読", u"レ", u"一", u"書", u"二レ", u"字"}));
    EXPECT_EQ(f.surface.texts[1].font, f.set->gdiFonts[fonts::MainRate5]);
    EXPECT_EQ(f.surface.texts[1].y, 19) << "at the descent edge";
    EXPECT_EQ(f.surface.texts[1].x, 16);
    EXPECT_EQ(f.surface.texts[2].x, 16) << "the second mark starts where the first did";
    EXPECT_EQ(f.surface.texts[3].x, 36) << "the pen moved once, by one small mark";
    // The second main character runs from 36 to 52. The note after it has two marks of 20 each,
    // which brings the pen to 92, and the longer note adds nothing to that.
    EXPECT_EQ(f.surface.texts[4].x, 52);
    EXPECT_EQ(f.surface.texts[5].x, 92) << "a longer note is no kaeriten";
}

} // namespace
} // namespace render
