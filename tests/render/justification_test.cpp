/*
 * Checks how a run's advances are built from measured extents and how a row's surplus or shortage
 * is spread over them. The distribution tests start from a flat advance, hand over an amount and
 * compare the change per UTF-16 unit; for Direct2D they also compare the change per glyph. The
 * building tests feed cumulative extents and read back the advances, the total, the squeezed and
 * trailingUnits results, and the spacing fraction that the GDI form passes on through its carry
 * argument.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fonts/flow_layout.h"
#include "render/justification.h"
#include "render/run_advances.h"

namespace render {
namespace {

// change needs one entry per UTF-16 unit, since the vectors are compared whole: a surrogate pair
// with a selector takes four, with the cluster's share on the first and 0 on the rest.
struct JustifyCase {
    const char* name;
    std::u16string text;
    int32_t amount;
    bool squeezed;
    bool notLast;
    std::vector<int32_t> change; // per unit
};

// Unless squeezed is set, marks come first when shrinking. Two marks take -5 whole, as -3 and -2,
// but a single mark takes half: of -6 it gets -3, the other -3 goes out as -1 to three clusters,
// and the mark ends at -4. Growth goes to a space in range, otherwise to the clusters with the
// larger shares first: 5 over three gives 2, 2, 1. With notLast false the last cluster is out of
// range.
TEST(DistributeJustificationGdi, ChangesAdvancesByExactlyTheAmount) {
    const std::vector<JustifyCase> cases = {
        {"two marks share -4", u"あ、い。う", -4, false, true, {0, -2, 0, -2, 0}},
        {"remainder to the first mark", u"あ、い。う", -5, false, true, {0, -3, 0, -2, 0}},
        {"one mark takes half, the rest over every cluster", u"あ、い", -6, false, true, {-1, -4, -1}},
        {"squeezed skips the marks", u"あ、い", -6, true, true, {-2, -2, -2}},
        {"last cluster of a row keeps its advance", u"あいう", -5, false, false, {-3, -2, 0}},
        {"space takes the growth", u"ab cd", 3, false, true, {0, 0, 3, 0, 0}},
        {"growth over clusters, last left out", u"abcd", 5, false, false, {2, 2, 1, 0}},
        {"trailing space out of range: clusters grow", u"ab ", 4, false, false, {2, 2, 0}},
        {"surrogate pair with selector is one cluster",
         u"a\U00020B9F\U000E0100b",
         4,
         false,
         true,
         {2, 1, 0, 0, 0, 1}},
        {"single cluster at row end takes nothing", u"あ", 7, false, false, {0}},
    };
    for (const JustifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> advances(c.text.size(), 20);
        DistributeJustificationGdi(c.text.data(), advances.data(), static_cast<int>(c.text.size()), c.amount,
                                   c.squeezed, c.notLast);
        std::vector<int32_t> change;
        int32_t sum = 0;
        for (int32_t a : advances) {
            change.push_back(a - 20);
            sum += a - 20;
        }
        EXPECT_EQ(change, c.change);
        // The one-cluster row has nowhere to put its 7, because its last cluster is also its
        // first. The exception is found by text, so a new case with this text would also be
        // expected to sum to 0.
        const bool takesNothing = c.text == u"あ";
        EXPECT_EQ(sum, takesNothing ? 0 : c.amount);
    }
}

// The same row as the GDI case of -6: -3 to the mark, then -1 to each of the three clusters.
TEST(DistributeJustification, FloatModelDividesExactly) {
    const std::u16string text = u"あ、い";
    std::vector<float> advances(3, 20.f);
    DistributeJustification<float>(text.data(), advances.data(), 3, -6.f, false, true);
    EXPECT_FLOAT_EQ(advances[0], 19.f);
    EXPECT_FLOAT_EQ(advances[1], 16.f);
    EXPECT_FLOAT_EQ(advances[2], 19.f);
}

TEST(DistributeJustificationD2D, GlyphAdvancesTakeEachShareOverTheScale) {
    struct Case {
        const char* name;
        std::u16string text;
        float amount;
        bool notLast;
        std::vector<int32_t> glyphOfUnit;
        std::vector<float> units;  // change per unit
        std::vector<float> glyphs; // change per glyph, at scale 1.5
    };
    // In the pair case 3 is split over two clusters, b being last, so 1.5 lands on a and 1.5 on
    // the pair's first unit; divided by the scale, glyphs 0 and 1 gain 1.0. In the last case unit
    // 1 still gains its pixel although glyph 7 does not exist in a layout of two.
    const std::vector<Case> cases = {
        {"marks first when shrinking", u"あ、い", -6.f, true, {0, 1, 2}, {-1.f, -4.f, -1.f},
         {-1.f / 1.5f, -4.f / 1.5f, -1.f / 1.5f}},
        {"a surrogate pair takes one share on its glyph", u"a𠮟b", 3.f, false, {0, 1, 1, 2},
         {1.5f, 1.5f, 0.f, 0.f}, {1.f, 1.f, 0.f}},
        {"two units of one glyph both give to it", u"fi", 4.f, true, {0, 0}, {2.f, 2.f}, {4.f / 1.5f, 0.f}},
        {"a glyph index past the layout is left alone", u"ab", 2.f, true, {0, 7}, {1.f, 1.f}, {1.f / 1.5f, 0.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto layout = fonts::FlowLayout::Create(nullptr);
        ASSERT_TRUE(layout);
        // The length of this vector decides which glyph indices are inside the layout, so it
        // follows the number of expected glyphs.
        layout->advances.assign(c.glyphs.size(), 10.f);
        std::vector<float> advances(c.text.size(), 20.f);
        DistributeJustificationD2D(c.text.data(), advances.data(), static_cast<int>(c.text.size()), c.amount,
                                   layout.Get(), c.glyphOfUnit.data(), 1.5f, false, c.notLast);
        for (size_t i = 0; i < advances.size(); ++i)
            EXPECT_FLOAT_EQ(advances[i] - 20.f, c.units[i]) << "unit " << i;
        for (size_t g = 0; g < c.glyphs.size(); ++g)
            EXPECT_NEAR(layout->advances[g] - 10.f, c.glyphs[g], 1e-4) << "glyph " << g;
    }
    // Without a scale the pixel advances still change and the glyphs do not.
    std::vector<float> advances(2, 20.f), glyphs(2, 10.f);
    const std::vector<int32_t> map = {0, 1};
    DistributeJustificationD2D(u"ab", advances.data(), 2, 2.f, std::span<float>(glyphs), map.data(), 0.f, false,
                               true);
    EXPECT_FLOAT_EQ(advances[0], 21.f);
    EXPECT_FLOAT_EQ(glyphs[0], 10.f);
}

// Kerning is on with either scope; by the cases below, scope 1 lets punctuation halve and scope 0
// does not. The pair table is left to the caller.
fonts::FontSet KerningSet(int16_t scope) {
    fonts::FontSet set;
    set.Kerning = 1;
    set.KerningScope = scope;
    return set;
}

// Running totals, the form in which extents are handed over: {15, 15} becomes {15, 30}.
std::vector<int32_t> Cumulative(const std::vector<int32_t>& widths) {
    std::vector<int32_t> out;
    int32_t sum = 0;
    for (int32_t w : widths)
        out.push_back(sum += w);
    return out;
}

// 16 + 1.5 is 17.5, so the first advance is 17 and 0.5 is carried; then 16 + 1.5 + 0.5 is 18 and
// the carry is 0 again. The total stays at the measured 64 although the advances add up to 70:
// spacing is not part of it.
TEST(BuildRunAdvances, LetterSpacingCarriesItsFraction) {
    fonts::FontSet set;
    const std::u16string text = u"あいうえ";
    const auto extents = Cumulative({16, 16, 16, 16});
    std::vector<int32_t> advances(4);
    double carry = 0;
    // Spacing 1 at zoom step 2 (1.5 times).
    const RunAdvances r =
        BuildRunAdvances(set, text.data(), 4, extents.data(), 64, 1 * 1.5, carry, false, advances.data());
    EXPECT_EQ(advances, (std::vector<int32_t>{17, 18, 17, 18}));
    EXPECT_EQ(r.total, 64);
    EXPECT_DOUBLE_EQ(carry, 0);
}

// The odd width of 15 shows the rounding: a halved character keeps 8, not 7, and the total falls
// from the 30 passed in to 23. Halving alone does not set squeezed; the stop before a bracket
// does.
TEST(BuildRunAdvances, KerningAndHalving) {
    struct Case {
        const char* name;
        std::u16string text;
        int16_t scope;
        std::vector<int32_t> advances;
        bool squeezed;
    };
    const std::vector<Case> cases = {
        {"closing before opening halves", u"」「", 1, {8, 15}, false},
        {"two closing halve", u"」』", 1, {8, 15}, false},
        {"the last bracket of the ideographic range", u"」〕", 1, {8, 15}, false},
        {"a full-width bracket", u"」）", 1, {8, 15}, false},
        {"opening before closing stays", u"「」", 1, {15, 15}, false},
        {"scope 0 never halves", u"」「", 0, {15, 15}, false},
        {"stop before bracket squeezes", u"、「", 1, {8, 15}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fonts::FontSet set = KerningSet(c.scope);
        const auto extents = Cumulative({15, 15});
        std::vector<int32_t> advances(2);
        double carry = 0;
        const RunAdvances r =
            BuildRunAdvances(set, c.text.data(), 2, extents.data(), 30, 0, carry, false, advances.data());
        EXPECT_EQ(advances, c.advances);
        EXPECT_EQ(r.total, c.advances[0] + c.advances[1]);
        EXPECT_EQ(r.squeezed, c.squeezed);
    }
}

TEST(BuildRunAdvances, KerningPairAndSingleCluster) {
    fonts::FontSet set = KerningSet(0);
    // The key holds the first character in the high 16 bits and the second in the low 16. The -3
    // comes off the first advance, 10 to 7, and off the total, 20 to 17.
    set.kerningPairs[uint32_t{u'A'} << 16 | u'V'] = -3;
    const std::u16string av = u"AV";
    const auto extents = Cumulative({10, 10});
    std::vector<int32_t> advances(4);
    double carry = 0;
    RunAdvances r = BuildRunAdvances(set, av.data(), 2, extents.data(), 20, 0, carry, false, advances.data());
    EXPECT_EQ(advances[0], 7);
    EXPECT_EQ(r.total, 17);

    // One character of two, three or four units (a selector after it): its spacing counts once.
    for (const std::u16string cluster : {u"\U00020B9F", u"葛\U000E0100", u"\U00020B9F\U000E0100"}) {
        SCOPED_TRACE(cluster.size());
        const int count = static_cast<int>(cluster.size());
        std::vector<int32_t> widths(cluster.size(), 0);
        // The width sits on the cluster's last unit, so the extents are 0 up to there and then 16.
        // It has to move to the first unit with one spacing: 16 + 2.5 is 18.5, stored as 18, and
        // the half is not carried on.
        widths.back() = 16;
        const auto clusterExtents = Cumulative(widths);
        std::fill(advances.begin(), advances.end(), -1);
        r = BuildRunAdvances(set, cluster.data(), count, clusterExtents.data(), 16, 2.5, carry, false,
                             advances.data());
        EXPECT_EQ(advances[0], 18);
        for (int i = 1; i < count; ++i)
            EXPECT_EQ(advances[i], 0) << i;
        EXPECT_EQ(r.trailingUnits, count - 1);
        EXPECT_DOUBLE_EQ(carry, 0);
    }
}

TEST(BuildRunAdvances, AnEmptyRunMeasuresNothing) {
    // The text lies at the start of its own allocation: a look before it is out of bounds.
    const fonts::FontSet set = KerningSet(1);
    const std::vector<char16_t> text(1, u'あ');
    const std::vector<int32_t> extents(1, 0);
    const std::vector<float> measured(1, 0.f);
    std::vector<int32_t> advances(1, -1);
    std::vector<float> advancesD2D(1, -1.f);
    // Not zero, so that a reset would show. The total likewise has to come back as the 9 passed
    // in.
    double carry = 0.5;
    const RunAdvances r =
        BuildRunAdvances(set, text.data(), 0, extents.data(), 9, 1.5, carry, false, advances.data());
    EXPECT_EQ(r.total, 9);
    EXPECT_EQ(r.trailingUnits, 0);
    EXPECT_EQ(advances[0], -1);
    EXPECT_DOUBLE_EQ(carry, 0.5);
    const RunAdvancesD2D f =
        BuildRunAdvancesD2D(set, text.data(), 0, measured.data(), 9.f, 1.5, false, advancesD2D.data());
    EXPECT_FLOAT_EQ(f.total, 9.f);
    EXPECT_EQ(advancesD2D[0], -1.f);
}

// Two to four units count as one character if the last is a low surrogate. At 10 per unit, a pair
// then puts 20 + 2 on its first unit, while separate characters get 10 + 2 on each unit. The text
// of あ, a pair and a selector has five units and so fails on length.
TEST(BuildRunAdvances, OnlyTwoToFourUnitsEndingInALowHalfAreOneCharacter) {
    struct Case {
        const char* name;
        std::u16string text;
        bool oneCharacter;
    };
    const std::vector<Case> cases = {
        {"the first supplementary character", u"\U00010000", true},
        {"the last one", u"\U0010FFFF", true},
        {"a lone low half", u"\xDC00", false},
        {"two characters and a selector", u"あ\U00020B9F\U000E0100", false},
        {"a high half last", u"あ\xDBFF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = static_cast<int>(c.text.size());
        std::vector<int32_t> widths(c.text.size(), 10);
        const auto extents = Cumulative(widths);
        std::vector<int32_t> advances(c.text.size(), -1);
        double carry = 0;
        const RunAdvances r = BuildRunAdvances(fonts::FontSet{}, c.text.data(), count, extents.data(),
                                               extents.back(), 2, carry, false, advances.data());
        if (c.oneCharacter) {
            EXPECT_EQ(advances[0], extents.back() + 2);
            EXPECT_EQ(r.trailingUnits, count - 1);
        } else {
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(advances[i], 12) << i;
            EXPECT_EQ(r.trailingUnits, 0);
        }
    }
}

} // namespace
} // namespace render
