// Gaiji characters: how a named character stands in a column, and where the walk draws it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/line_flags.h"
#include "render/gaiji_glyph.h"
#include "support/line_fixture.h"

namespace render {
namespace {

namespace RS = compose::RangeState;
using testing::Count;
using testing::LineFixture;

TEST(GaijiGlyph, NamedRowsStandAsTheirShapeAsks) {
    struct Case {
        const char* name;
        std::u16string description, replacement;
        std::u16string text;
        bool reduced, upright, sideways, voicedKana, splitMark;
    };
    const std::vector<Case> cases = {
        {"no code of its own: the name's last character, reduced", u"小書き平仮名こ", u"", u"こ", true, false,
         false, false, false},
        {"an ideograph", u"「めへん＋匡」", u"眶", u"眶", false, false, false, false, false},
        {"Latin reads upright", u"逆感嘆符", u"¡", u"¡", false, true, false, false, false},
        {"two-letter Roman numeral", u"ローマ数字11", u"Ⅺ", u"Ⅺ", false, true, false, false, false},
        {"one-letter Roman numeral stays", u"ローマ数字1", u"Ⅰ", u"Ⅰ", false, false, false, false, false},
        {"guillemets lie sideways, though below U+0100", u"始め二重山括弧引用記号", u"«", u"«", false, false,
         true, false, false},
        {"kana with combining voiced mark", u"濁点付き平仮名え", u"え\u3099", u"え\u3099", false, true, false,
         true, true},
        {"kana with spacing voiced mark", u"濁点付き平仮名え", u"え゛", u"え゛", false, true, false, true,
         true},
        {"kana with semi-voiced mark: drawn together", u"半濁点付き平仮名か", u"か\u309A", u"か\u309A", false,
         true, false, true, false},
        {"an ideograph with a voiced mark is no kana", u"「井に濁点」", u"井\u3099", u"井\u3099", false,
         false, false, false, false},
        {"outside the basic plane", u"「土＋口」", u"\U00020B9F", u"\U00020B9F", false, true, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GaijiGlyph g;
        EXPECT_TRUE(ClassifyNamedGaiji(c.description, c.replacement, g));
        EXPECT_EQ(g.text, c.text);
        EXPECT_EQ(g.reduced, c.reduced);
        EXPECT_EQ(g.upright, c.upright);
        EXPECT_EQ(g.sideways, c.sideways);
        EXPECT_EQ(g.voicedKana, c.voicedKana);
        EXPECT_EQ(g.splitMark, c.splitMark);
    }
    GaijiGlyph none;
    EXPECT_FALSE(ClassifyNamedGaiji(u"", u"", none));
}

TEST(GaijiGlyph, NotesResolveByNameCodeOrCodePoint) {
    struct Case {
        const char* name;
        std::u16string note;
        bool resolved;
        std::u16string text;
        bool upright;
    };
    const std::vector<Case> cases = {
        {"by name", u"［＃感嘆疑問符、1-8-78］", true, u"⁉", false},
        {"the quoted-marker form", u"［＃「※」は感嘆疑問符、1-8-78］", true, u"⁉", false},
        {"by code point", u"［＃「口＋世」、U+546D、12-3］", true, u"呭", false},
        {"by code point outside the basic plane", u"［＃「謎＋字」、U+20B9F］", true, u"\U00020B9F", true},
        {"names nothing known", u"［＃「謎の字」］", false, u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GaijiGlyph g;
        EXPECT_EQ(ResolveGaijiGlyph(c.note, g), c.resolved);
        EXPECT_EQ(g.text, c.text);
        EXPECT_EQ(g.upright, c.upright);
    }
}

// Vertical column of the fake set with 6 px of external leading: the baseline is 14 from the right edge
// (600), the ascent edge 0, the descent edge 19, the ascent 14. "前" takes the pen to 16; fonts other
// than the main font measure 20 a unit; an upright cell is 18 high.
TEST(DrawDisplayLine, GaijiCharactersInAVerticalColumn) {
    struct Case {
        const char* name;
        std::u16string note;
        uint32_t rangeState;
        int variant; // of the drawn character
        std::vector<std::u16string> drawn;
        std::vector<int> x, y; // of each drawn piece but the last ("後")
        int next;              // where "後" starts along the column
    };
    const int centred = 600 - 19 / 2 - 20 / 2;
    const std::vector<Case> cases = {
        {"upright, centred, half the leading earlier",
         u"［＃逆感嘆符、1-9-2］",
         0,
         fonts::Upright,
         {u"前", u"¡", u"後"},
         {586, centred},
         {0, 13},
         13 + 18},
        // "前" in the bold or italic face takes the pen to 20.
        {"upright in the bold face",
         u"［＃逆感嘆符、1-9-2］",
         RS::Bold,
         fonts::SubUpright,
         {u"前", u"¡", u"後"},
         {586, centred},
         {0, 17},
         17 + 18},
        {"upright in italics",
         u"［＃ローマ数字11、1-13-31］",
         RS::Italic,
         fonts::UprightItalic,
         {u"前", u"Ⅺ", u"後"},
         {586, centred},
         {0, 17},
         17 + 18},
        {"guillemet in the sideways font, on the baseline",
         u"［＃始め二重山括弧引用記号］",
         0,
         fonts::Rotated,
         {u"前", u"«", u"後"},
         {586, 586},
         {0, 16},
         16 + 20},
        {"kana and a separate voiced mark three quarters of the ascent on",
         u"［＃濁点付き平仮名え］",
         0,
         fonts::Upright,
         {u"前", u"え", u"゛", u"後"},
         {586, 585, 595},
         {0, 13, 13},
         13 + 18},
        {"kana and semi-voiced mark drawn together",
         u"［＃半濁点付き平仮名か］",
         0,
         fonts::Upright,
         {u"前", u"か\u309A", u"後"},
         {586, 585},
         {0, 13},
         13 + 18},
        {"an ideograph: vertical text",
         u"［＃「めへん＋匡」、第3水準1-47-67］",
         0,
         fonts::Base,
         {u"前", u"眶", u"後"},
         {586, 586},
         {0, 16},
         16 + 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(u"前※" + c.note + u"後", {{1}, {1, 0x2}, {Count(c.note), 0x40}, {1}}, true);
        f.set->leading = 0.0625;
        f.carried.rangeState = c.rangeState;
        f.Draw();
        EXPECT_EQ(f.DrawnTexts(), c.drawn);
        if (f.surface.texts.size() != c.drawn.size()) continue;
        for (size_t i = 0; i < c.x.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(f.surface.texts[i].x, c.x[i]);
            EXPECT_EQ(f.surface.texts[i].y, c.y[i]);
        }
        EXPECT_EQ(f.surface.texts[1].font, f.set->gdiFonts[c.variant]);
        EXPECT_EQ(f.surface.texts.back().y, c.next) << "the pen moved by the character's cell";
    }
}

// Horizontal writing has no upright cell: the character is text on the baseline.
TEST(DrawDisplayLine, GaijiInHorizontalWritingIsText) {
    const std::u16string note = u"［＃逆感嘆符、1-9-2］";
    LineFixture f(u"前※" + note + u"後", {{1}, {1, 0x2}, {Count(note), 0x40}, {1}}, false);
    f.set->leading = 0.0625;
    f.Draw();
    ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"前", u"¡", u"後"}));
    EXPECT_EQ(f.surface.texts[1].font, f.set->gdiFonts[fonts::Base]);
    EXPECT_EQ(f.surface.texts[1].x, 16);
    EXPECT_EQ(f.surface.texts[2].x, 32);
}

// A named character without a code of its own is its name's last character in the reduced font (20 a
// unit), moved towards the middle of a vertical column, and advances by its width and the letter
// spacing (2). "前" is 16 + 2. In small text it takes the small font.
TEST(DrawDisplayLine, NamedGaijiWithoutACodeIsItsNamesLastCharacterReduced) {
    struct Case {
        const char* name;
        std::u16string note;
        bool vertical;
        uint32_t rangeState;
        int variant;
        std::u16string shown;
        int x, y;  // of the character; -1: not checked
        int next;  // where "後" starts along the line; -1: not checked
    };
    const int across = 600 - 14 + 2; // 0.12 × ascent 14 + 0.1 × leading 6, truncated
    const std::vector<Case> cases = {
        {"vertical", u"［＃小書き平仮名た、ページ数-行数］", true, 0, fonts::MainRate4, u"た", across, 18, 18 + 22},
        {"vertical, voiced name: the kana alone", u"［＃濁点付き小書き平仮名つ、ページ数-行数］", true, 0,
         fonts::MainRate4, u"つ", across, 18, 18 + 22},
        {"katakana, vertical", u"［＃小書き片仮名ヲ］", true, 0, fonts::MainRate4, u"ヲ", across, 18, 18 + 22},
        {"horizontal: on the baseline", u"［＃小書き片仮名ン、ページ数-行数］", false, 0, fonts::MainRate4, u"ン",
         18, -1, 18 + 22},
        {"in small text: the small font", u"［＃小書き平仮名な、ページ数-行数］", true, RS::SmallRight,
         fonts::MainRate5, u"な", -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(u"前※" + c.note + u"後", {{1}, {1, 0x2}, {Count(c.note), 0x40}, {1}}, c.vertical);
        f.set->leading = 0.0625;
        f.set->Spacing = 2;
        f.carried.rangeState = c.rangeState;
        f.Draw();
        ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"前", c.shown, u"後"}));
        const auto& drawn = f.surface.texts[1];
        EXPECT_EQ(drawn.font, f.set->gdiFonts[c.variant]);
        if (c.x >= 0) { EXPECT_EQ(drawn.x, c.x); }
        if (c.y >= 0) { EXPECT_EQ(drawn.y, c.y); }
        if (!c.vertical) { EXPECT_EQ(drawn.y, f.surface.texts[0].y); }
        const auto& after = f.surface.texts[2];
        if (c.next >= 0) { EXPECT_EQ(c.vertical ? after.y : after.x, c.next); }
    }
}

} // namespace
} // namespace render
