// The Direct2D walk (float model) on the recording surface with the fake set of fixed metrics.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "compose/line_flags.h"
#include "support/line_fixture.h"

namespace render {
namespace {

using testing::Count;
using testing::LineFixture;
using testing::RunSpec;
using testing::Style;
using testing::WholeMetrics;

// Run flag for text that steers the walk instead of being drawn as it stands: the bar, the ruby
// with its brackets, and the bracketed notes.
constexpr uint16_t kMarkup = 0x40;

// Replaces whatever mark ranges the line had. The line owns the new range, so the returned
// reference holds until markRanges is set again. start and length count UTF-16 units of the line.
compose::MarkRange& AddLink(compose::DisplayLine& line, int start, int length, int16_t kind) {
    line.markRanges = std::make_unique<compose::MarkRange>();
    line.markRanges->start = start;
    line.markRanges->length = length;
    line.markRanges->kind = kind;
    return *line.markRanges;
}

// Packs a settings colour into the form in which the surfaces record text colours.
platform::gfx::COLORREF Ref(const settings::ColorRgb& c) {
    return platform::gfx::RGB(c.red, c.green, c.blue);
}

// The float walk keeps fractions in the advances instead of carrying them: 16 + 1.25 is 17.25 four
// times, and the next run starts at 69. Halving takes the first comma from 16 to 8, so the next
// run starts at 24.
TEST(DrawDisplayLineD2D, RunAdvancesAndPen) {
    struct Case {
        const char* name;
        std::u16string text;
        int spacing;
        int zoomStep;
        bool kerning;
        std::vector<std::pair<char16_t, float>> widths;
        std::vector<float> advances;
        float next; // where the following run starts along the line
    };
    const std::vector<Case> cases = {
        {"spacing 0: the shaped advances", u"あいう", 0, 0, false, {}, {16, 16, 16}, 48},
        // 1 x 1.25 on every character; the GDI walk gives 17, 17, 17, 18 with its carry.
        {"spacing 1 at zoom 1.25", u"あいうえ", 1, 1, false, {}, {17.25f, 17.25f, 17.25f, 17.25f}, 69},
        // Shaping puts the width on the low surrogate; the walk moves it and one spacing to the first.
        {"one supplementary character", u"\U0002000B", 2, 0, false, {{0xD840, 0}, {0xDC0B, 20}}, {22, 0}, 22},
        {"two ideographic commas, halved", u"、、", 0, 0, true, {}, {8, 16}, 24},
        {"kerning off, no halving", u"、、", 0, 0, false, {}, {16, 16}, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra character is a run of its own; its x shows how far the walk moved on after the
        // run under test.
        LineFixture f(c.text + u"次", {{Count(c.text)}, {1}});
        f.set->Spacing = c.spacing;
        f.set->Kerning = c.kerning;
        f.set->KerningScope = 1;
        f.scale.zoomLevel = static_cast<int16_t>(c.zoomStep);
        f.surfaceD2D.widths = c.widths;
        EXPECT_EQ(f.DrawD2D(), 0.0f);
        ASSERT_EQ(f.surfaceD2D.texts.size(), 2u);
        EXPECT_EQ(f.surfaceD2D.texts[0].advances, c.advances);
        EXPECT_EQ(f.surfaceD2D.texts[1].x, c.next);
    }
}

// One of the places where the back ends differ: for the same line Direct2D selects the Base layout
// and GDI the Upright font. Such a line therefore does not belong in the table that expects both
// models to agree.
TEST(DrawDisplayLineD2D, SupplementaryCharacterInVerticalWritingTakesTheOrdinaryFont) {
    LineFixture f(u"\U0002000B", {{2}}, true);
    f.DrawD2D();
    ASSERT_EQ(f.surfaceD2D.texts.size(), 1u);
    EXPECT_EQ(f.surfaceD2D.texts[0].font, f.set->dwVariants[fonts::Base].layout.Get());
    f.Draw();
    ASSERT_EQ(f.surface.texts.size(), 1u);
    EXPECT_EQ(f.surface.texts[0].font, f.set->gdiFonts[fonts::Upright]) << "GDI sets it upright";
}

// A link over the middle two characters splits one run into three texts. The pieces have to stand
// where the unsplit run would put them: the second at 17.25 and the third at 51.75. The colour
// changes to the link's for the middle piece and must return to the standard one after it.
TEST(DrawDisplayLineD2D, LinkSegmentMidRunKeepsTheRestInPlace) {
    LineFixture f(u"あいうえ", {{4}});
    f.set->Spacing = 1;
    f.scale.zoomLevel = 1; // 17.25 a character
    AddLink(f.line, 1, 2, compose::kMarkLink);
    f.DrawD2D();
    ASSERT_EQ(f.surfaceD2D.texts.size(), 3u);
    // DrawnTexts reads the GDI surface, which stays empty because just the Direct2D walk ran.
    EXPECT_EQ(f.DrawnTexts().size(), 0u);
    const auto& t = f.surfaceD2D.texts;
    EXPECT_EQ(t[0].text, u"あ");
    EXPECT_EQ(t[1].text, u"いう");
    EXPECT_EQ(t[2].text, u"え");
    EXPECT_EQ(t[1].x, 17.25f);
    EXPECT_EQ(t[2].x, 3 * 17.25f) << "where it stands in the unsplit run";
    EXPECT_EQ(f.surfaceD2D.textColours[1], Ref(f.settings.NormalColor.Hyperlink));
    EXPECT_EQ(f.surfaceD2D.textColours[2], Ref(f.settings.NormalColor.Standard));
}

// Glyph offsets are kept if the run has the flags 0x210 and both the colour font and ligature
// settings are on. Adding 0x4, as in 0x214, is enough to lose them.
TEST(DrawDisplayLineD2D, ColourLigaturesKeepTheirGlyphOffsets) {
    struct Case {
        const char* name;
        uint16_t flags;
        bool colorFont, ligature;
        size_t kept;
    };
    const std::vector<Case> cases = {
        {"0x210 with both on", 0x210, true, true, 1},
        {"0x210, colour fonts off", 0x210, false, true, 0},
        {"0x210, ligatures off", 0x210, true, false, 0},
        {"plain run", 0, true, true, 0},
        {"0x214", 0x214, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(u"ab", {{2, c.flags}});
        f.settings.ColorFont = c.colorFont;
        f.settings.Ligature = c.ligature;
        f.DrawD2D();
        EXPECT_EQ(f.surfaceD2D.keptOffsets.size(), c.kept);
    }
}


// Kinds 0 and 8 use a factor of 0.68 in the float walk and 0.7 in the GDI walk: 595.92 against
// 595.8, which GDI cuts to 595. Kind 9 uses 0.7 in both and stands on the other side: 586.2 and
// 586.
TEST(DrawDisplayLineD2D, EmphasisMarksOfKindsBelowNineStandFurtherRightInVerticalWriting) {
    // The text stands at x = 600 - 12; A = 12, D = 6, L = 6.
    struct Case {
        int kind;
        float d2d;
        int gdi;
    };
    const std::vector<Case> cases = {
        {0, static_cast<float>(588 + 12 - 0.68 * 6), static_cast<int>(588 + 12 - 0.7 * 6)},
        {8, static_cast<float>(588 + 12 - 0.68 * 6), static_cast<int>(588 + 12 - 0.7 * 6)},
        {9, static_cast<float>(588 - 6 + 0.7 * 6), static_cast<int>(588 - 6 + 0.7 * 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        LineFixture f(u"あい", {{2, Style(0x80, c.kind)}}, true);
        WholeMetrics(*f.set, 0.0625);
        f.settings.Dotmark = 1;
        f.Draw();
        f.DrawD2D();
        // Two texts per surface: the body at index 0, then its marks, drawn together, at index 1.
        ASSERT_EQ(f.surface.texts.size(), 2u);
        ASSERT_EQ(f.surfaceD2D.texts.size(), 2u);
        EXPECT_EQ(f.surfaceD2D.texts[0].x, 588.0f);
        EXPECT_EQ(f.surface.texts[0].x, 588);
        EXPECT_EQ(f.surfaceD2D.texts[1].x, c.d2d);
        EXPECT_EQ(f.surface.texts[1].x, c.gdi);
        // Kinds below nine are aligned by their bottom edge, the others by their left, so the x
        // values of the two groups do not refer to the same edge of the mark.
        EXPECT_EQ(f.surfaceD2D.textAligns[1], c.kind < 9 ? platform::gfx::TA_BOTTOM : platform::gfx::TA_LEFT);
    }
}

TEST(DrawDisplayLineD2D, TwoDigitTateChuYokoIsCentredWithAHorizontalFill) {
    LineFixture f(u"12", {{2, Style(0, 31)}}, true);
    WholeMetrics(*f.set, 0);
    // With a limit of 2 the two digits are set upright by the setting alone; the line has no note
    // that asks for it.
    f.settings.AutoTate = 1;
    f.settings.AutoTateChars = 2;
    // The selection covers both digits and is what causes the single fill checked at the end.
    f.line.selectionRanges = std::make_unique<compose::SelectionRange>();
    f.line.selectionRanges->start = 0;
    f.line.selectionRanges->length = 2;
    f.DrawD2D();
    ASSERT_EQ(f.surfaceD2D.texts.size(), 1u);
    // Ascent edge 0 and descent edge 18 from the area's right edge (600); two digits of 20 in the upright
    // font: centred on 600 - 9.
    EXPECT_EQ(f.surfaceD2D.texts[0].x, 600 - 9 - 20.0f);
    EXPECT_EQ(f.surfaceD2D.textAligns[0], platform::gfx::TA_LEFT | platform::gfx::TA_TOP);
    EXPECT_EQ(f.surfaceD2D.texts[0].font, f.set->dwVariants[fonts::Upright].layout.Get());
    ASSERT_EQ(f.surfaceD2D.fills.size(), 1u);
    // The column's middle is 591 and the piece is 40 wide, so the box runs from 571 to 611. That
    // is past the area's right edge of 600, so the fill is wider than the column.
    const platform::Rect& box = f.surfaceD2D.fills[0].rect;
    EXPECT_EQ(box.left, 571);
    EXPECT_EQ(box.right, 611) << "across the column, over the piece's width";
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.bottom, 18) << "along it, over the upright height";
    EXPECT_FALSE(f.surfaceD2D.fills[0].blend);
}

} // namespace
} // namespace render

namespace render {
namespace {

// Over the same lines, with whole-pixel metrics and advances, no spacing, zoom 1 and no justification or
// kerning, the two number models place every text alike.
TEST(OneWalkTwoNumberModels, SameTextsAtTheSamePoints) {
    // The run lengths have to add up to the source's length in UTF-16 units. In the ruby case 2 +
    // 5 + 1 covers the base, the ruby with its two brackets, and the character after it.
    struct Case {
        const char* name;
        std::u16string source;
        std::vector<RunSpec> runs;
    };
    const std::u16string sub = u"［＃「2」は下付き小文字］";
    const std::u16string sup = u"［＃「漢字」は上付き小文字］";
    const std::u16string tcy = u"［＃「12」は縦中横］";
    const std::u16string yoko = u"［＃「ABC」は横組み］";
    const std::u16string re = u"［＃レ］";
    const std::u16string mama = u"［＃「字」はママ］";
    const std::u16string left = u"［＃「漢字」の左に「かんじ」のルビ］";
    const std::vector<Case> cases = {
        {"plain", u"あいうえお", {{5}}},
        {"ruby", u"漢字《かんじ》後", {{2}, {5, kMarkup}, {1}}},
        {"ruby over a trailing class", u"かな漢《かん》", {{3}, {4, kMarkup}}},
        {"explicit base", u"か｜な漢《かん》", {{1}, {1, kMarkup}, {2}, {4, kMarkup}}},
        {"two wide rubies", u"漢《かんかんかん》字《じじじじ》", {{1}, {8, kMarkup}, {1}, {6, kMarkup}}},
        {"emphasis marks", u"あいう", {{3, Style(0x80, 0)}}},
        {"subscript", u"H2" + sub + u"O", {{1}, {1, 0x4}, {Count(sub), kMarkup}, {1}}},
        {"kaeriten", u"学" + re + u"而", {{1}, {Count(re), kMarkup}, {1}}},
        {"mama", u"字" + mama, {{1}, {Count(mama), kMarkup}}},
        {"left ruby by note", u"漢字" + left, {{2}, {Count(left), kMarkup}}},
        {"nested piece", u"前｜漢字《かんじ》" + sup + u"後",
         {{1}, {1, kMarkup}, {2, 0x4}, {5, kMarkup}, {Count(sup), kMarkup}, {1}}},
    };
    // These notes ask for upright or horizontal setting inside a column, so they are added in the
    // vertical pass alone.
    const std::vector<Case> verticalOnly = {
        {"tate-chu-yoko note", u"前12" + tcy + u"後", {{1}, {2, 0x4}, {Count(tcy), kMarkup}, {1}}},
        {"horizontal note", u"前ABC" + yoko + u"後", {{1}, {3, 0x4}, {Count(yoko), kMarkup}, {1}}},
    };
    for (bool vertical : {false, true}) {
        std::vector<Case> all = cases;
        if (vertical) all.insert(all.end(), verticalOnly.begin(), verticalOnly.end());
        for (const Case& c : all) {
            SCOPED_TRACE(std::string(c.name) + (vertical ? ", vertical" : ", horizontal"));
            LineFixture f(c.source, c.runs, vertical);
            // Whole metrics keep the GDI walk from rounding anything, which is what allows the
            // exact comparisons below.
            WholeMetrics(*f.set, 0);
            f.settings.Rubi = 1;
            f.settings.RubiCentering = 1;
            const CarriedValues before = f.carried;
            const int32_t gdi = f.Draw();
            const CarriedValues afterGdi = f.carried;
            // The GDI walk has changed the carried values. The float walk must start from the same
            // ones, or its rangeState and positions could differ for that reason alone.
            f.carried = before;
            const float d2d = f.DrawD2D();
            EXPECT_EQ(static_cast<float>(gdi), d2d);
            EXPECT_EQ(f.carried.rangeState, afterGdi.rangeState);
            ASSERT_EQ(f.surface.texts.size(), f.surfaceD2D.texts.size());
            // Without this, two walks that both drew nothing would pass the loop below unnoticed.
            ASSERT_FALSE(f.surface.texts.empty());
            for (size_t i = 0; i < f.surface.texts.size(); ++i) {
                SCOPED_TRACE(i);
                const auto& g = f.surface.texts[i];
                const auto& d = f.surfaceD2D.texts[i];
                EXPECT_EQ(g.text, d.text);
                EXPECT_EQ(static_cast<float>(g.x), d.x);
                EXPECT_EQ(static_cast<float>(g.y), d.y);
                EXPECT_EQ(std::vector<float>(g.advances.begin(), g.advances.end()), d.advances);
                EXPECT_EQ(f.surface.textAligns[i], f.surfaceD2D.textAligns[i]);
            }
        }
    }
}

} // namespace
} // namespace render

namespace render {
namespace {

// The mends of the walk hold in the float instantiation: over their lines it draws, fills and records
// exactly what the GDI walk does (whose own tests pin the mends).
TEST(OneWalkTwoNumberModels, MendsHoldInBoth) {
    // Here the carried shift, the selection and the link come into play as well, and the results
    // compared include fills, segments and the link's rectangle.
    const std::u16string sup = u"［＃「漢字」は上付き小文字］";
    const std::u16string longRun(4097, u'あ');
    struct Case {
        const char* name;
        std::u16string source;
        std::vector<RunSpec> runs;
        bool selectAndLink; // a selection and a link over the first character
        int16_t shift;      // a carried next-line shift
    };
    const std::vector<Case> cases = {
        {"nested piece: nothing before it drawn twice, fresh carried values", u"前｜漢字《かんじ》" + sup + u"後",
         {{1}, {1, kMarkup}, {2, 0x4}, {5, kMarkup}, {Count(sup), kMarkup}, {1}}, true, 1},
        {"empty ruby", u"漢《》字", {{1}, {2, kMarkup}, {1}}, false, 0},
        {"unknown emphasis kind", u"あい", {{2, Style(0x80, 20)}}, false, 0},
        {"a run of the whole buffer", longRun, {{4097}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(c.source, c.runs);
        WholeMetrics(*f.set, 0);
        f.settings.Rubi = 1;
        f.settings.RubiCentering = 3;
        // The long run has to fit: at 16 pixels a character, 4097 characters take 65552. The clip
        // is widened with the area so that nothing is cut off there.
        f.request.area.right = 100000;
        f.request.clip = f.request.area;
        if (c.selectAndLink) {
            // start keeps its default; with a length of 1 the selection covers the first
            // character.
            f.line.selectionRanges = std::make_unique<compose::SelectionRange>();
            f.line.selectionRanges->length = 1;
            AddLink(f.line, 0, 1, compose::kMarkLink);
        }
        f.carried.nextLineShift = c.shift;
        const CarriedValues before = f.carried;
        f.Draw();
        // Copied now, because the float walk records into the same mark range and overwrites
        // firstRect.
        const platform::Rect gdiLink = f.line.markRanges ? f.line.markRanges->firstRect : platform::Rect{};
        f.carried = before;
        f.DrawD2D();
        ASSERT_EQ(f.surface.texts.size(), f.surfaceD2D.texts.size());
        for (size_t i = 0; i < f.surface.texts.size(); ++i) {
            EXPECT_EQ(f.surface.texts[i].text, f.surfaceD2D.texts[i].text);
            EXPECT_EQ(static_cast<float>(f.surface.texts[i].x), f.surfaceD2D.texts[i].x);
        }
        // Fills are compared by number alone, whereas the segment calls are compared in full.
        ASSERT_EQ(f.surface.fills.size(), f.surfaceD2D.fills.size());
        EXPECT_EQ(f.surface.segmentCalls, f.surfaceD2D.segmentCalls);
        if (f.line.markRanges) {
            EXPECT_EQ(f.line.markRanges->firstRect.left, gdiLink.left);
            EXPECT_EQ(f.line.markRanges->firstRect.right, gdiLink.right);
            // One piece of link needs one rectangle, which goes into firstRect. The list for
            // further rectangles stays empty even though the line has been walked twice.
            EXPECT_EQ(f.line.markRanges->rects, nullptr);
        }
        // The shift is used up by the walk: a carried 1 is 0 afterwards, and a carried 0 stays 0.
        EXPECT_EQ(f.carried.nextLineShift, 0);
    }
}

TEST(OneWalkTwoNumberModels, WavyLineOfNoScaleDrawsNothing) {
    LineFixture f(u"波線", {{2, Style(0x100, 4)}});
    // A scale of 0 gives the wave no size to work with. Both a walk that makes no polyline call
    // and one that passes no points satisfy the checks, which look at the first polyline.
    f.scale.deviceToBaseX = 0;
    f.Draw();
    f.DrawD2D();
    EXPECT_TRUE(f.surface.polylines.empty() || f.surface.polylines[0].empty());
    EXPECT_TRUE(f.surfaceD2D.polylines.empty() || f.surfaceD2D.polylines[0].empty());
}

// Two gaps of the walk, closed for both back ends.
TEST(OneWalkTwoNumberModels, RubyOverAnUprightOrHorizontalTargetWithNothingAfterIt) {
    // The ruby stands between the target and the note that turns it, and the line ends with that
    // note. The target has to come out once, upright or horizontal, followed by its ruby; the bar,
    // the brackets and the note are not among the drawn texts.
    struct Case {
        const char* name;
        std::u16string source;
        std::vector<RunSpec> runs;
        std::vector<std::u16string> drawn;
    };
    const std::u16string tcy = u"［＃「12」は縦中横］";
    const std::u16string yoko = u"［＃「AB」は横組み］";
    const std::vector<Case> cases = {
        {"tate-chu-yoko", u"前12《じゅうに》" + tcy, {{1}, {2, 0x4}, {6, kMarkup}, {Count(tcy), kMarkup}},
         {u"前", u"12", u"じゅうに"}},
        {"tate-chu-yoko after a bar", u"前｜12《じゅうに》" + tcy,
         {{1}, {1, kMarkup}, {2, 0x4}, {6, kMarkup}, {Count(tcy), kMarkup}},
         {u"前", u"12", u"じゅうに"}},
        {"horizontal", u"前AB《えーびー》" + yoko, {{1}, {2, 0x4}, {6, kMarkup}, {Count(yoko), kMarkup}},
         {u"前", u"AB", u"えーびー"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(c.source, c.runs, true);
        f.settings.Rubi = 1;
        f.Draw();
        EXPECT_EQ(f.DrawnTexts(), c.drawn);
        f.DrawD2D();
        std::vector<std::u16string> d2d;
        for (const auto& t : f.surfaceD2D.texts)
            d2d.push_back(t.text);
        EXPECT_EQ(d2d, c.drawn);
        // The comparison above does not stop the test on failure, so the size is checked again
        // before indices 1 and 2 are used.
        if (f.surface.texts.size() == 3) {
            // The ruby is centred on the piece along the column.
            const auto& piece = f.surface.texts[1];
            const auto& ruby = f.surface.texts[2];
            EXPECT_EQ(f.surface.textColours[2], Ref(f.settings.NormalColor.Rubi));
            // A centred ruby at least as long as its piece begins level with the piece or above
            // it.
            EXPECT_LE(ruby.y, piece.y);
        }
    }
}

// The sign and its note together give one text, at index 1 between the two plain characters. Its
// font must be the rotated one both in ordinary text and with the small-text state carried in from
// an earlier line.
TEST(OneWalkTwoNumberModels, GuillemetInSmallTextTakesTheSidewaysFont) {
    const std::u16string note = u"［＃始め二重山括弧引用記号］";
    for (uint32_t state : {uint32_t{0}, uint32_t{compose::RangeState::SmallRight}}) {
        SCOPED_TRACE(state);
        LineFixture f(u"前※" + note + u"後", {{1}, {1, 0x2}, {Count(note), kMarkup}, {1}}, true);
        f.carried.rangeState = state;
        f.Draw();
        ASSERT_EQ(f.surface.texts.size(), 3u);
        EXPECT_EQ(f.surface.texts[1].font, f.set->gdiFonts[fonts::Rotated]);
        // Set again, since the GDI walk may have left another state behind.
        f.carried.rangeState = state;
        f.DrawD2D();
        ASSERT_EQ(f.surfaceD2D.texts.size(), 3u);
        EXPECT_EQ(f.surfaceD2D.texts[1].font, f.set->dwVariants[fonts::Rotated].layout.Get());
    }
}

} // namespace
} // namespace render
