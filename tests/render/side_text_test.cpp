/*
 * Checks the text drawn beside a line, first through its helpers and then through whole drawn
 * lines. The helpers find where a ruby's base begins, place and spread a text over a base width,
 * and strip markup while moving voiced marks into a parallel overlay. The line tests build a
 * LineFixture from source text and its runs, change the settings, draw, and compare the recorded
 * calls made in the side-text font. Expected positions follow from the fixture's fixed widths, so
 * settings must be in place before the draw call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/side_text.h"
#include "support/line_fixture.h"

namespace render {
namespace {

using testing::LineFixture;
using testing::RunSpec;

// The result is the index at which the last stretch of one character class begins, or -1 when the
// text is empty or ends in a character that can't carry a ruby. For カタカナ漢字 the ideographs start
// after four katakana, so it is 4. With a gaiji note the stretch begins at its ※, index 2, not at
// the ideograph after the note.
TEST(RubyBaseStart, TrailingStretchOfOneClass) {
    struct Case {
        std::u16string text;
        int start;
    };
    const std::vector<Case> cases = {
        {u"カタカナ漢字", 4},
        {u"カタカナ漢字々", 4}, // the iteration mark joins the ideograph before it
        {u"漢字", 0},
        {u"かなカナ", 2},
        {u"かな※［＃「米印」］漢", 2}, // a gaiji note stands for one ideograph
        {u"字、", -1},
        {u"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()).size());
        EXPECT_EQ(RubyBaseStart(c.text.data(), static_cast<int>(c.text.size())), c.start);
    }
}

// The shift is how far the text starts before its base, so a negative one moves it forward. Three
// advances of 16 over a base of 16 overhang by 32, and centring gives 16. One advance of 16 over a
// base of 48 takes the whole 32 of slack, becomes 48 and moves forward by half of that slack. Two
// of 10 over 50 get 15 each, and the fifth is taken of the spread advance: 25 / 5 = 5.
TEST(PlaceSideText, CentringSettings) {
    struct Case {
        const char* name;
        int centering;
        int base;
        std::vector<int32_t> advances;
        int shift;
        std::vector<int32_t> spread;
    };
    const std::vector<Case> cases = {
        {"3, longer than its base: centred", 3, 16, {16, 16, 16}, 16, {16, 16, 16}},
        {"1, longer: centred", 1, 16, {16, 16, 16}, 16, {16, 16, 16}},
        {"0, longer: at the base start", 0, 16, {16, 16, 16}, 0, {16, 16, 16}},
        {"2, longer: at the base start", 2, 16, {16, 16, 16}, 0, {16, 16, 16}},
        {"3, shorter: spread, half a share forward", 3, 48, {16}, -16, {48}},
        {"2, shorter: spread from the start", 2, 50, {10, 10}, 0, {25, 25}},
        {"0, one or two characters: a fifth of the first advance", 0, 50, {10, 10}, -5, {25, 25}},
        {"0, three characters: from the start", 0, 60, {10, 10, 10}, 0, {20, 20, 20}},
    };
    const std::u16string text = u"あいう";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PlaceSideText writes the spread advances back into the array, so each case works on a
        // copy and compares it afterwards.
        std::vector<int32_t> adv = c.advances;
        const int n = static_cast<int>(adv.size());
        const SideTextPlacement p =
            PlaceSideText(c.centering, c.base, adv.data(), text.data(), n, false, SpreadRule::Ruby, n > 2);
        EXPECT_EQ(p.shift, c.shift);
        EXPECT_EQ(adv, c.spread);
    }
    // A long iteration mark is never spread.
    std::vector<int32_t> adv = {10};
    PlaceSideText(3, 50, adv.data(), u"〳", 1, true, SpreadRule::Ruby, false);
    EXPECT_EQ(adv[0], 10);
    // An empty text divides by nothing.
    const SideTextPlacement empty = PlaceSideText(3, 50, adv.data(), u"", 0, false, SpreadRule::Ruby, false);
    EXPECT_EQ(empty.shift, 0);
    EXPECT_EQ(empty.extent, 0);
}

// The text and the marks are parallel: each kept character has one entry in marks, an ideographic
// space where it has no overlay. Vertical writing also drops the zero width space, while
// horizontal writing keeps it and leaves the combining mark in the text. The bracketed note is
// dropped in both.
TEST(FilterCharacterTypes, VoicedMarksBecomeAnOverlayInVerticalWriting) {
    const std::u16string in = u"か\u3099な［＃注］\u200B";
    char16_t out[16], marks[16];
    bool overlay = false;
    int n = FilterCharacterTypes(in.data(), static_cast<int>(in.size()), out, marks, 16, true, overlay);
    EXPECT_EQ(std::u16string(out, n), u"かな");
    EXPECT_EQ(std::u16string(marks, n), u"゛\u3000");
    EXPECT_TRUE(overlay);
    n = FilterCharacterTypes(in.data(), static_cast<int>(in.size()), out, marks, 16, false, overlay);
    EXPECT_EQ(std::u16string(out, n), u"か\u3099な\u200B");
    // The flag was true after the first call, so the function must clear it as well as set it.
    EXPECT_FALSE(overlay);
    // Only a kana (or 井 for the voiced mark) takes the overlay; a mark after a mark stands on its own.
    struct Case {
        std::u16string_view in, out, marks;
    } cases[] = {
        {u"か\u3099\u3099", u"か\u3099", u"゛\u3000"}, {u"か\u309A\u309A", u"か\u309A", u"゜\u3000"},
        {u"か\u309B\u3099", u"か\u3099", u"゛\u3000"}, {u"井\u3099", u"井", u"゛"},
        {u"井\u309A", u"井\u309A", u"\u3000\u3000"},   {u"漢\u3099", u"漢\u3099", u"\u3000\u3000"},
    };
    for (const Case& c : cases) {
        n = FilterCharacterTypes(c.in.data(), static_cast<int>(c.in.size()), out, marks, 16, true, overlay);
        EXPECT_EQ(std::u16string(out, n), c.out) << n;
        EXPECT_EQ(std::u16string(marks, n), c.marks);
    }
}

// Texts drawn in the ruby font: (text, along the line, across).
struct Drawn {
    std::u16string text;
    int along, across;
    bool operator==(const Drawn&) const = default;
};
// GoogleTest finds this by argument-dependent lookup when a comparison fails. It prints the text's
// length because a UTF-16 string can't be streamed to a narrow ostream.
void PrintTo(const Drawn& d, std::ostream* os) {
    *os << "(" << d.text.size() << " units, along " << d.along << ", across " << d.across << ")";
}
// Keeps only the calls made in the MainRate3 font, which the side notes use as well as the rubies,
// in drawing order. Swapping x and y for vertical lines lets both directions share the same
// meaning of along and across.
std::vector<Drawn> RubyCalls(const LineFixture& f, bool vertical = false) {
    std::vector<Drawn> out;
    for (const auto& t : f.surface.texts)
        if (t.font == f.set->gdiFonts[fonts::MainRate3])
            out.push_back({t.text, vertical ? t.y : t.x, vertical ? t.x : t.y});
    return out;
}

void RubySettings(LineFixture& f) {
    f.settings.Rubi = 1;
    f.settings.RubiCentering = 3;
}

// The main font measures 16 a unit, the ruby font 20; the ascent is 14 pixels.
TEST(DrawDisplayLine, RubyBesideItsBase) {
    {
        // The base is 2 x 16 = 32 wide and the ruby 3 x 20 = 60, so half the excess, 14, hangs out
        // before the base. The font and alignment checks below make sure the ruby leaves the
        // surface as base text needs it.
        LineFixture f(u"漢字《かんじ》", {{2}, {5, 0x40}});
        RubySettings(f);
        f.Draw();
        EXPECT_EQ(RubyCalls(f), (std::vector<Drawn>{{u"かんじ", -14, 0}})) << "centred, above the line";
        EXPECT_EQ(f.surface.font(), f.set->gdiFonts[fonts::Base]);
        EXPECT_EQ(f.surface.align(), platform::gfx::TA_BASELINE);
    }
    {
        LineFixture f(u"漢字《かんじ》", {{2}, {5, 0x40}}, true);
        RubySettings(f);
        f.Draw();
        EXPECT_EQ(RubyCalls(f, true), (std::vector<Drawn>{{u"かんじ", -14, 600}}))
            << "right of the column, whose baseline is 14 from the edge";
    }
    {
        LineFixture f(u"かな漢《かん》", {{3}, {4, 0x40}});
        RubySettings(f);
        f.Draw();
        EXPECT_EQ(RubyCalls(f), (std::vector<Drawn>{{u"かん", 32 - 12, 0}})) << "only the ideograph";
    }
    {
        // The bar widens the base to な漢, 32 pixels from 16, so a ruby of 40 starts 4 before it.
        // Without the bar only 漢 would count and the ruby would start at 32 - 12 = 20.
        LineFixture f(u"か｜な漢《かん》", {{1}, {1, 0x40}, {2}, {4, 0x40}});
        RubySettings(f);
        f.Draw();
        EXPECT_EQ(RubyCalls(f), (std::vector<Drawn>{{u"かん", 16 - 4, 0}})) << "all since the bar";
    }
    {
        // The first ruby is 120 wide over a base of 16, so it runs from -52 to 68. Centring alone
        // would put the second at 16 - 2 = 14, inside the first.
        LineFixture f(u"漢《かんかんかん》字《じ》", {{1}, {8, 0x40}, {1}, {3, 0x40}});
        RubySettings(f);
        f.Draw();
        EXPECT_EQ(RubyCalls(f), (std::vector<Drawn>{{u"かんかんかん", -52, 0}, {u"じ", 68, 0}}))
            << "the second starts where the first ended";
    }
}

TEST(DrawDisplayLine, EmptyRubyDrawsNothingButStillEndsTheBase) {
    // The bar's explicit base ends with the empty ruby; the next ruby finds its own base.
    LineFixture f(u"｜字《［＃注］》本《ほん》", {{1, 0x40}, {1}, {6, 0x40}, {1}, {4, 0x40}});
    // Had the bar's base lived on, 字本 would be 32 wide and the ruby would start at -4 instead of
    // 4.
    RubySettings(f);
    f.Draw();
    EXPECT_EQ(RubyCalls(f), (std::vector<Drawn>{{u"ほん", 16 - 12, 0}}));
}

TEST(DrawDisplayLine, SideNotesOnQuotedTargets) {
    struct Case {
        const char* name;
        std::u16string note;
        std::vector<Drawn> drawn;
    };
    const std::vector<Case> cases = {
        {"as printed", u"［＃「誤字」はママ］", {{u"ママ", -4, 0}}},
        {"as printed, other side", u"［＃「誤字」の左にママ］", {{u"ママ", -4, 19}}},
        {"note on the main side", u"［＃「字」に「じ」の注記］", {{u"じ", 16 - 2, 0}}},
        {"left ruby", u"［＃「誤字」の左に「ごじ」のルビ］", {{u"ごじ", -4, 19}}},
        {"target not drawn before", u"［＃「無」に「む」の注記］", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(u"誤字" + c.note, {{2}, {static_cast<int>(c.note.size()), 0x40}});
        RubySettings(f);
        f.Draw();
        EXPECT_EQ(RubyCalls(f), c.drawn);
    }
}

// These notes start level with their target and are not centred, however long they are. When only
// the end of the quoted text agrees with the line, the note stands at the part that does: 字 begins
// at 16.
TEST(DrawDisplayLine, SourceTextNoteOnTheOtherSide) {
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string note;
        bool teihonOff;
        std::vector<Drawn> drawn;
    };
    const std::vector<Case> cases = {
        {"quoted", u"誤字", u"［＃「誤字」は底本では「誤事」］", false, {{u"底本では「誤事」", 0, 19}}},
        {"without quotes", u"誤字", u"［＃「誤字」は底本では誤事］", false, {{u"底本では誤事", 0, 19}}},
        {"only the tail agrees",
         u"前字",
         u"［＃「誤字」は底本では「事」］",
         false,
         {{u"底本では「事」", 16, 19}}},
        {"switched off", u"誤字", u"［＃「誤字」は底本では「誤事」］", true, {}},
        {"said twice: no such note", u"誤字", u"［＃「誤字」は底本では「」は底本では」］", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(c.text + c.note, {{2}, {static_cast<int>(c.note.size()), 0x40}});
        RubySettings(f);
        f.settings.TeihonOff = c.teihonOff;
        f.Draw();
        EXPECT_EQ(RubyCalls(f), c.drawn);
        if (!c.drawn.empty()) {
            EXPECT_EQ(f.surface.textAligns.back(), platform::gfx::TA_LEFT);
        }
    }
}

} // namespace
} // namespace render
