// Side texts, small-text notes and range markup of the Direct2D walk (float model) on the recording
// surface with the fake set: the main font measures 16 a unit, every other font 20.
#include <gtest/gtest.h>

#include <functional>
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

// Marks the units of an annotation, brackets included, so the run for 《かんかん》 counts 6.
constexpr uint16_t kMarkup = 0x40;


// Finds the first text of the Direct2D walk that equals the whole string, or null; the pointer
// goes into surfaceD2D.texts, so another draw can leave it dangling.
const testing::TextCallOf<float, fonts::FlowLayout*>* FindD2D(const LineFixture& f, std::u16string_view text) {
    for (const auto& t : f.surfaceD2D.texts)
        if (t.text == text) return &t;
    return nullptr;
}
const testing::TextCall* FindGdi(const LineFixture& f, std::u16string_view text) {
    for (const auto& t : f.surface.texts)
        if (t.text == text) return &t;
    return nullptr;
}

// The counts in runs are UTF-16 units of source, so か with U+3099 counts two. setUp may be null,
// but check is called without a test and must be set.
struct Case {
    const char* name;
    std::u16string source;
    std::vector<RunSpec> runs;
    bool vertical = false;
    std::function<void(LineFixture&)> setUp;
    std::function<void(LineFixture&)> check; // after both walks drew the line
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(c.source, c.runs, c.vertical);
        testing::WholeMetrics(*f.set, 0.0625);
        f.settings.Rubi = 1;
        f.settings.Dotmark = 1;
        if (c.setUp) c.setUp(f);
        // Drawing changes the carried values, so they are saved here and put back below; without
        // that the Direct2D walk would begin where the GDI walk left off.
        const CarriedValues before = f.carried;
        f.Draw();
        f.carried = before;
        f.DrawD2D();
        // An ASSERT inside check leaves only that lambda, so the loop goes on to the dump and to
        // the next case.
        c.check(f);
        // HasFailure speaks for the whole test, so after one failed case the texts of each later
        // case are listed too.
        if (::testing::Test::HasFailure())
            for (const auto& t : f.surfaceD2D.texts)
                ADD_FAILURE() << "drawn: " << std::string(t.text.begin(), t.text.end()) << " at " << t.x << ", " << t.y;
    }
}

TEST(AnnotationsD2D, RubyPlacement) {
    auto centring = [](int value) { return [value](LineFixture& f) { f.settings.RubiCentering = value; }; };
    // 漢 is 16 wide; a ruby character 20.
    auto wideRuby = [](float start) {
        // Four ruby characters take 4 x 20 = 80 over a base of 16: centred they begin at (16 - 80)
        // / 2 = -32, otherwise at 0.
        return [start](LineFixture& f) {
            const auto* r = FindD2D(f, u"かんかん");
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->x, start);
        };
    };
    const std::vector<Case> cases = {
        {"wider, centring 1: centred", u"漢《かんかん》", {{1}, {6, kMarkup}}, false, centring(1), wideRuby(-32)},
        {"wider, centring 3: centred", u"漢《かんかん》", {{1}, {6, kMarkup}}, false, centring(3), wideRuby(-32)},
        {"wider, centring 0: at the base start", u"漢《かんかん》", {{1}, {6, kMarkup}}, false, centring(0),
         wideRuby(0)},
        {"wider, centring 2: at the base start", u"漢《かんかん》", {{1}, {6, kMarkup}}, false, centring(2),
         wideRuby(0)},
        // Base 漢字漢字 = 64; one ruby character of 20 spread to 64, a fifth of it in.
        {"one narrower character, centring 0", u"漢字漢字《か》", {{4}, {3, kMarkup}}, false, centring(0),
         [](LineFixture& f) {
             const auto* r = FindD2D(f, u"か");
             ASSERT_NE(r, nullptr);
             // The single advance is stretched over the whole base, and 64 / 5 = 12.8 of it goes
             // in front.
             EXPECT_EQ(r->advances[0], 64.0f);
             EXPECT_EQ(r->x, 64.0f / 5);
         }},
        {"two narrower characters, centring 1", u"漢字漢字《かん》", {{4}, {4, kMarkup}}, false, centring(1),
         [](LineFixture& f) {
             const auto* r = FindD2D(f, u"かん");
             ASSERT_NE(r, nullptr);
             // The indent is a fifth of the first spread advance, read from the drawn text, so the
             // check holds the ratio and not a fixed place.
             EXPECT_EQ(r->x, r->advances[0] / 5);
         }},
        // n = 3 narrower with centring 3: (B - W) / (2 n) in, without truncation: (64 - 60) / 6.
        {"three narrower, centring 3", u"漢字漢字《かんじ》", {{4}, {5, kMarkup}}, false, centring(3),
         [](LineFixture& f) {
             const auto* r = FindD2D(f, u"かんじ");
             ASSERT_NE(r, nullptr);
             // The ruby takes 3 x 20 = 60 of 64 and leaves 4, so 4 / 6 is about 0.67 here and 0 in
             // the GDI walk.
             EXPECT_FLOAT_EQ(r->x, 4.0f / 6);
             EXPECT_EQ(FindGdi(f, u"かんじ")->x, 0) << "GDI divides in integers";
         }},
        // ママ (40) over 字字字 (48) with centring 3: (B - W) / 4 in.
        {"mama narrower, centring 3", u"字字字［＃「字字字」はママ］", {{3}, {11, kMarkup}}, false, centring(3),
         [](LineFixture& f) {
             const auto* r = FindD2D(f, u"ママ");
             ASSERT_NE(r, nullptr);
             // Two characters make 2 n = 4, so the rule of the case above gives the same: (48 -
             // 40) / 4 = 2.
             EXPECT_EQ(r->x, 2.0f);
         }},
        {"two wide rubies: the second starts where the first ended", u"漢《かんかんかん》字《じじじ》",
         {{1}, {8, kMarkup}, {1}, {5, kMarkup}}, false, centring(1),
         [](LineFixture& f) {
             const auto* a = FindD2D(f, u"かんかんかん");
             const auto* b = FindD2D(f, u"じじじ");
             ASSERT_TRUE(a && b);
             // The first ruby is 6 x 20 = 120 wide over a base of 16, so when centred it runs on
             // past the second base. The second gives up its own centre and begins at that end,
             // which keeps the two from overlapping.
             EXPECT_EQ(b->x, a->x + 6 * 20);
         }},
    };
    RunCases(cases);
}

TEST(AnnotationsD2D, SideTextsAcrossTheLine) {
    // Vertical: 0.6 G on the ruby side and 0.8 G on the left side where GDI takes 0.7 G and 0.9 G
    // (G = 6); horizontal: alike.
    const std::u16string left = u"［＃「漢字」の左に「かんじ」のルビ］";
    // Returns a check that compares the two walks. Across the line means x in a vertical line and
    // y in a horizontal one; along it the two must agree exactly. The text is kept as a pointer,
    // so pass a literal.
    auto across = [](const char16_t* text, double difference, bool vertical) {
        return [=](LineFixture& f) {
            const auto* d = FindD2D(f, text);
            const auto* g = FindGdi(f, text);
            ASSERT_TRUE(d && g);
            const double dv = vertical ? d->x : d->y, gv = vertical ? g->x : g->y;
            // GDI truncates its coordinate: compare with the unrounded rule.
            EXPECT_NEAR(dv - gv, difference, 1.0);
            EXPECT_EQ(vertical ? d->y : d->x, static_cast<float>(vertical ? g->y : g->x)) << "along: alike";
        };
    };
    const std::vector<Case> cases = {
        {"ruby, vertical", u"漢字《かんじ》", {{2}, {5, kMarkup}}, true, nullptr,
         [](LineFixture& f) {
             // x = X0 + A - 0.6 G = 588 + 12 - 3.6
             EXPECT_FLOAT_EQ(FindD2D(f, u"かんじ")->x, static_cast<float>(588 + 12 - 0.6 * 6));
             // GDI gets 595.8 and cuts it to 595, while the Direct2D walk keeps 596.4.
             EXPECT_EQ(FindGdi(f, u"かんじ")->x, static_cast<int>(588 + 12 - 0.7 * 6));
         }},
        {"left ruby, vertical", u"漢字" + left, {{2}, {Count(left), kMarkup}}, true, nullptr,
         [](LineFixture& f) {
             // x = X0 - D + 0.8 G = 588 - 6 + 4.8
             EXPECT_FLOAT_EQ(FindD2D(f, u"かんじ")->x, static_cast<float>(588 - 6 + 0.8 * 6));
             EXPECT_EQ(FindGdi(f, u"かんじ")->x, static_cast<int>(588 - 6 + 0.9 * 6));
         }},
        {"ruby, horizontal", u"漢字《かんじ》", {{2}, {5, kMarkup}}, false, nullptr, across(u"かんじ", 0, false)},
        {"left ruby, horizontal", u"漢字" + left, {{2}, {Count(left), kMarkup}}, false, nullptr,
         across(u"かんじ", 0, false)},
    };
    RunCases(cases);
}

TEST(AnnotationsD2D, VoicedMarks) {
    const std::vector<Case> cases = {
        // The ruby kana is drawn without its mark; the overlay stands 0.45 A earlier along the column.
        {"ruby kana with a voiced mark", u"漢《か\u3099》", {{1}, {4, kMarkup}}, true, nullptr,
         [](LineFixture& f) {
             const auto* ruby = FindD2D(f, u"か");
             ASSERT_NE(ruby, nullptr);
             // The overlay is taken by its place, third after base and ruby, so the count must be
             // checked before indexing.
             ASSERT_GE(f.surfaceD2D.texts.size(), 3u);
             const auto& overlay = f.surfaceD2D.texts[2];
             EXPECT_EQ(overlay.text.substr(0, 1), u"゛");
             EXPECT_FLOAT_EQ(overlay.y, ruby->y - 0.45f * 12);
         }},
    };
    RunCases(cases);
    // Kana + U+3099 as a pair: the mark 0.75 A to the right, A / 6 lower after the small kana; both walks.
    struct Pair {
        char16_t kana;
        bool lowered;
    };
    for (const Pair p : {Pair{u'か', false}, Pair{u'っ', true}, Pair{u'ゕ', true}, Pair{u'ヵ', true},
                         Pair{u'\u31F7', true}}) {
        SCOPED_TRACE(static_cast<int>(p.kana));
        const std::u16string pair = {p.kana, u'\u3099'};
        // Built outside RunCases, so the ruby and mark settings keep the fixture's values. Both
        // walks are then read by index: 前, the kana, its mark.
        LineFixture f(u"前" + pair, {{1}, {2, kMarkup}}, true);
        testing::WholeMetrics(*f.set, 0.0625);
        f.Draw();
        f.DrawD2D();
        ASSERT_EQ(f.surface.texts.size(), 3u);
        ASSERT_EQ(f.surfaceD2D.texts.size(), 3u);
        const auto& gk = f.surface.texts[1];
        const auto& gm = f.surface.texts[2];
        // Multiplying first keeps the integer rule exact: 12 x 3 / 4 = 9, where 3 / 4 alone would
        // be 0.
        EXPECT_EQ(gm.x, gk.x + 12 * 3 / 4);
        EXPECT_EQ(gm.y, p.lowered ? gk.y + 12 / 6 : gk.y);
        const auto& dk = f.surfaceD2D.texts[1];
        const auto& dm = f.surfaceD2D.texts[2];
        EXPECT_EQ(dm.text, u"゛");
        EXPECT_FLOAT_EQ(dm.x, dk.x + 0.75f * 12);
        EXPECT_FLOAT_EQ(dm.y, p.lowered ? dk.y + 12.0f / 6 : dk.y);
        EXPECT_FLOAT_EQ(dk.x, 600 - 18 + 0.5f * 6) << "the far edge plus half the leading";
    }
}

TEST(AnnotationsD2D, NotesAndRanges) {
    const std::u16string sub = u"［＃「2」は下付き小文字］";
    const std::u16string combined = u"［＃「〔e'〕」は縦中横］";
    const std::u16string leftEnd = u"［＃左に「かんじ」のルビ付き終わり］";
    const std::u16string yoko = u"［＃「ABC」は横組み］";
    const std::u16string indent = u"［＃３字下げ］";
    const std::vector<Case> cases = {
        {"subscript: drawn once, small, at the descent edge", u"H2" + sub + u"O",
         {{1}, {1, 0x4}, {Count(sub), kMarkup}, {1}}, false, [](LineFixture& f) {
             f.set->Spacing = 1;
             // zoomLevel is a step and not a factor: step 1 stands for 1.25, as the expected pen
             // move shows.
             f.scale.zoomLevel = 1;
         },
         [](LineFixture& f) {
             // Counting the pieces catches a digit drawn a second time, which FindD2D would miss
             // as it stops at the first.
             int twos = 0;
             for (const auto& t : f.surfaceD2D.texts)
                 if (t.text == u"2") ++twos;
             EXPECT_EQ(twos, 1);
             const auto* two = FindD2D(f, u"2");
             const auto* o = FindD2D(f, u"O");
             ASSERT_TRUE(two && o);
             EXPECT_EQ(two->font, f.set->dwVariants[fonts::MainRate5].layout.Get());
             EXPECT_EQ(two->y, 12.0f + 6) << "the descent edge";
             // The pen moves by n x spacing x zoom + W = 1.25 + 20, untruncated.
             EXPECT_EQ(o->x - two->x, 1.25f + 20);
         }},
        {"tate-chu-yoko of a known combining sequence loses its brackets", u"前e'" + combined,
         {{1}, {2, 0x4}, {Count(combined), kMarkup}}, true, nullptr,
         [](LineFixture& f) {
             // é with the zero-width space is two units, as many as the e' it replaces, and the
             // bracketed text of the note must not appear as a piece.
             EXPECT_NE(FindD2D(f, u"é\u200B"), nullptr);
             EXPECT_EQ(FindD2D(f, u"〔e'〕"), nullptr);
         }},
        {"left ruby range end: Y is count - 15 units", u"漢字" + leftEnd, {{2}, {Count(leftEnd), kMarkup}}, true,
         nullptr,
         [&](LineFixture& f) {
             const auto* y = FindD2D(f, u"かんじ");
             ASSERT_NE(y, nullptr);
             // The note has 18 units, of which 15 are fixed wording, so 3 remain for かんじ.
             EXPECT_EQ(static_cast<int>(y->text.size()), Count(leftEnd) - 15);
         }},
        {"horizontal note after kind-0 marks", u"前ABC" + yoko, {{1, Style(0x80, 0)}, {3, Style(0x84, 0)},
         {Count(yoko), kMarkup}}, true, nullptr,
         [](LineFixture& f) {
             const auto* piece = FindD2D(f, u"ABC");
             ASSERT_NE(piece, nullptr);
             // The piece's marks: x = piece x + A - A x DotmarkAdjust / 100 - 0.68 L.
             const auto& marks = f.surfaceD2D.texts.back();
             // The adjust term is 0 here, which leaves 12 - 4.08 = 7.92 to the right of the piece.
             EXPECT_FLOAT_EQ(marks.x, piece->x + 12 - 0.68f * 6);
         }},
        {"three-cell indent with spacing 1 at zoom 1.25", indent + u"字", {{Count(indent), kMarkup}, {1}}, false,
         [](LineFixture& f) {
             f.set->Spacing = 1;
             f.scale.zoomLevel = 1;
         },
         [](LineFixture& f) {
             const auto* t = FindD2D(f, u"字");
             ASSERT_NE(t, nullptr);
             // Each cell is one main character and one spacing step, 16 + 1.25, so three cells
             // come to 51.75.
             EXPECT_EQ(t->x, (1.25f + 16) * 3);
         }},
    };
    RunCases(cases);
}

TEST(AnnotationsD2D, UprightRangeInsideALinkAndRuledRules) {
    const std::u16string open = u"［＃縦中横］", close = u"［＃縦中横終わり］";
    LineFixture f(open + u"12" + close, {{Count(open), kMarkup}, {2, 0x4}, {Count(close), kMarkup}}, true);
    testing::WholeMetrics(*f.set, 0.0625);
    f.line.markRanges = std::make_unique<compose::MarkRange>();
    f.line.markRanges->kind = compose::kMarkLink;
    f.line.markRanges->start = 0;
    // A length of -1 still covers the digits after the opening note, as the link colour below
    // shows.
    f.line.markRanges->length = -1;
    f.DrawD2D();
    ASSERT_EQ(f.surfaceD2D.texts.size(), 1u);
    EXPECT_EQ(f.surfaceD2D.texts[0].text, u"12");
    EXPECT_EQ(f.surfaceD2D.textColours[0], platform::gfx::RGB(f.settings.NormalColor.Hyperlink.red,
                                                              f.settings.NormalColor.Hyperlink.green,
                                                              f.settings.NormalColor.Hyperlink.blue));
    // The walk writes this rectangle into the range while drawing, in whole numbers cut from the
    // float position, hence the cast.
    const platform::Rect& r = f.line.markRanges->firstRect;
    EXPECT_EQ(r.left, static_cast<int>(f.surfaceD2D.texts[0].x));
    // The two digits stand side by side across the column at 20 each.
    EXPECT_EQ(r.right - r.left, 40);

    // A ruled block at zoom 1.5: its rules are 1.5 DIPs wide in the Rule colour.
    const std::u16string box = u"［＃ここから罫囲み］", boxEnd = u"［＃ここで罫囲み終わり］";
    LineFixture g({box + u"\n", u"字\n", boxEnd + u"\n"});
    g.AddLine(0, {{Count(box), kMarkup}, {1, 0x8}});
    g.AddLine(1, {{1}, {1, 0x8}});
    g.AddLine(2, {{Count(boxEnd), kMarkup}, {1, 0x8}});
    g.request.zoomX = g.request.zoomY = 1.5;
    g.request.ruledEnd = 200;
    // The lines are drawn in list order, because the note on the first opens the block that the
    // later ones continue through the carried state.
    for (compose::DisplayLine* l = &g.line; l; l = l->next.get()) {
        g.request.line = l;
        g.DrawD2D();
    }
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(g.surfaceD2D.segmentPens.empty());
    for (const PenSpec& pen : g.surfaceD2D.segmentPens) {
        EXPECT_EQ(pen.width, 1.5f);
        EXPECT_EQ(pen.colour, platform::gfx::RGB(g.settings.NormalColor.Rule.red, g.settings.NormalColor.Rule.green,
                                                 g.settings.NormalColor.Rule.blue));
    }
}

} // namespace
} // namespace render
