#include "compose/measure_cells.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "support/compose_harness.h"
#include "support/fixed_measure.h"
#include "text/gaiji_tables.h"

namespace compose {
namespace {

namespace F = CharCellFlags;
namespace St = CharCellStyle;
using testing::FixedMeasure;
using testing::TestFontSet;

struct Line {
    std::unique_ptr<WorkBuffer> buffer = std::make_unique<WorkBuffer>();
    std::unique_ptr<CellArray> cells = std::make_unique<CellArray>();
    int16_t n = 0;
    Line(std::u16string_view text, const fonts::FontSet& set) {
        for (char16_t u : text) {
            (*buffer)[n] = u;
            (*cells)[n].flags = F::Body;
            (*cells)[n].fontKey = fonts::KeyOf(set);
            ++n;
        }
    }
    CharCell& operator[](int i) { return (*cells)[i]; }
};

struct MeasureTest : ::testing::Test {
    TestFontSet fonts;
    FixedMeasure measure;
    settings::WindowSettings ws = testing::TestSettings();
    settings::ScaleContext sc{};
    MeasureTest() {
        settings::ConstructScaleContext(sc);
        settings::SetConversionDpi(sc, 96, 96);
        fonts.set.Kerning = 1;
        fonts.set.KerningScope = 1;
        measure.widths[u'」'] = 21;
        measure.widths[u'、'] = 21;
    }
    void Gdi(Line& l) { MeasureCellsGdi(measure, *l.buffer, l.n, *l.cells, fonts.list, 0, sc, ws); }
    void DWrite(Line& l) {
        MeasureCellsDWrite(measure, *l.buffer, l.n, *l.cells, fonts.list, 0, ws, sc, 1.0f);
    }
    // The advance GDI measuring gives cell `at` of a composed line, in a set of its own with spacing 2.
    float SpacedAdvance(const testing::LineSnapshot& snap, int at, bool vertical = false) {
        TestFontSet set(vertical);
        set.set.Spacing = 2;
        Line l(snap.units, set.set);
        for (int i = 0; i < l.n; ++i) {
            l[i] = snap.cells[i];
            l[i].fontKey = fonts::KeyOf(set.set);
        }
        MeasureCellsGdi(measure, *l.buffer, l.n, *l.cells, set.list, 0, sc, ws);
        return l[at].advance;
    }
};

TEST_F(MeasureTest, BracketSqueezeHalvesTheFirstOfAPairOfTheSameOrClosingThenOpeningClass) {
    struct Case {
        std::u16string_view text;
        float first;
    } cases[] = {
        {u"」「", 11}, // 21 less its truncated half
        {u"「」", 10}, // opening then closing: not squeezed
        {u"、」", 11},
    };
    for (const Case& c : cases) {
        Line l(c.text, fonts.set);
        Gdi(l);
        EXPECT_EQ(l[0].advance, c.first) << testing::Describe(c.text);
    }
    Line d(u"」「", fonts.set);
    DWrite(d);
    EXPECT_FLOAT_EQ(d[0].advance, 10.5f);
}

TEST_F(MeasureTest, WidthCacheServesRepeatedUnitsWithoutMeasuring) {
    fonts.set.gdiWidthCache = std::make_unique<int16_t[]>(65536);
    std::fill_n(fonts.set.gdiWidthCache.get(), 65536, int16_t{-1});
    ws.Cache = 1;
    Line a(u"漢字漢字", fonts.set);
    Gdi(a);
    const int first = measure.extentCalls;
    Line b(u"字漢", fonts.set);
    Gdi(b);
    EXPECT_EQ(measure.extentCalls, first);
    EXPECT_EQ(b[0].advance, 10);
}

TEST_F(MeasureTest, WarichuTakesTheLongerOfItsTwoRows) {
    Line l(u"あ割三四五終", fonts.set);
    l[1].flags = F::Hidden;
    l[1].styleFlags = St::WarichuStart;
    for (int i = 2; i <= 4; ++i)
        l[i].styleFlags = St::Warichu;
    l[5].flags = F::Hidden;
    l[5].styleFlags = St::WarichuEnd;
    measure.widths = {{u'三', 30}, {u'四', 30}, {u'五', 40}};
    Gdi(l);
    EXPECT_EQ(l[1].advance, 60);
    for (int i = 2; i <= 5; ++i)
        EXPECT_EQ(l[i].advance, 0) << i;
    EXPECT_TRUE(l[2].flags & F::WarichuRow1);
    EXPECT_TRUE(l[3].flags & F::WarichuRow1);
    EXPECT_TRUE(l[4].flags & F::WarichuRow2);
}

TEST_F(MeasureTest, AutomaticTateChuYokoKeepsTheAdvanceOnTheLastDigit) {
    TestFontSet vertical(true);
    vertical.set.Spacing = 2;
    Line l(u"12", vertical.set);
    for (int i = 0; i < 2; ++i)
        l[i].flags = F::AutoTateChuYoko;
    MeasureCellsGdi(measure, *l.buffer, l.n, *l.cells, vertical.list, 0, sc, ws);
    EXPECT_EQ(l[0].advance, 0);
    EXPECT_EQ(l[1].advance, 2 + 20);
}

TEST_F(MeasureTest, UnknownKeyMeasuresWithTheListsCurrentSet) {
    Line l(u"漢", fonts.set);
    static int other;
    l[0].fontKey = reinterpret_cast<fonts::FontSetKey>(&other);
    Gdi(l);
    EXPECT_EQ(l[0].advance, 10);
}

// A named character without a code of its own (an empty replacement) is its name's last character in
// the reduced font; one with a code is measured like text. The notes go through the classifier first.
TEST_F(MeasureTest, NamedGaijiWithoutACodeMeasuresItsNamesLastCharacterReduced) {
    struct Case {
        std::u16string_view note;
        bool vertical;
        float advance;
    } cases[] = {
        {u"※［＃小書き平仮名た、ページ数-行数］", false, 2 + 10},
        {u"※［＃小書き平仮名た、ページ数-行数］", true, 2 + 10},
        {u"※［＃濁点付き小書き平仮名つ、ページ数-行数］", true, 2 + 15}, // no fixed upright cell
        {u"※［＃小書き片仮名ヲ］", false, 2 + 20},
        {u"※［＃小書き平仮名か、1-4-85］", true, 2 + 40}, // ゕ: its own code, the main font
    };
    measure.widths = {{u'た', 20}, {u'つ', 30}, {u'ヲ', 40}, {u'ゕ', 40}, {u'づ', 90}};
    testing::Harness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Describe(c.note));
        testing::LineSnapshot snap = h.Line(c.note);
        ASSERT_TRUE(snap.cells[0].flags & F::GaijiNamed);
        TestFontSet set(c.vertical);
        set.set.Spacing = 2;
        measure.fontPercent = {{set.set.gdiFonts[fonts::MainRate4], 50}};
        Line l(snap.units, set.set);
        for (int i = 0; i < l.n; ++i) {
            l[i] = snap.cells[i];
            l[i].fontKey = fonts::KeyOf(set.set);
        }
        MeasureCellsGdi(measure, *l.buffer, l.n, *l.cells, set.list, 0, sc, ws);
        EXPECT_EQ(l[0].advance, c.advance);
    }
    // A row whose replacement and description are both empty (out of the table) takes no room.
    Line none(u"※", fonts.set);
    none[0].flags = F::GaijiNamed;
    none[0].code = static_cast<uint16_t>(text::GaijiRowCount());
    Gdi(none);
    EXPECT_EQ(none[0].advance, 0);
}

// A character named by its JIS code is measured as text, except a supplementary one on a vertical set:
// it stands upright in one cell.
TEST_F(MeasureTest, GaijiByJisCodeIsMeasuredAsItsCharacter) {
    struct Case {
        std::u16string_view note;
        bool vertical;
        float advance;
    } cases[] = {
        {u"※［＃「試し一」、第3水準1-14-1］", false, 2 + 30},
        {u"※［＃「試し一」、第3水準1-14-1］", true, 2 + 30},
        {u"※［＃「試し二」、第3水準1-14-2］", false, 2 + 15 + 15}, // its two halves, one spacing
        {u"※［＃「試し二」、第3水準1-14-2］", true, 20 + 2},
    };
    measure.widths = {{u'俱', 30}, {0xD840, 15}, {0xDC0B, 15}}; // U+2000B
    testing::Harness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Describe(c.note));
        testing::LineSnapshot snap = h.Line(c.note);
        ASSERT_TRUE(snap.cells[0].flags & F::GaijiPlane1);
        EXPECT_EQ(SpacedAdvance(snap, 0, c.vertical), c.advance);
    }
}

// A side note in parentheses is its text in the reduced font with one spacing a unit; a one-unit return
// mark is that unit with one spacing. Both take their advance on the note's closing cell.
TEST_F(MeasureTest, SideNotesOfKanbunMeasureTheirOwnText) {
    struct Case {
        std::u16string_view note;
        float advance;
    } cases[] = {
        {u"漢［＃（ある）］", 20 + 30 + 2 * 2}, // the parentheses are no part of it
        {u"漢［＃（あ）］", 20 + 2},
        {u"漢［＃レ］", 50 + 2},
    };
    measure.widths = {{u'あ', 20}, {u'る', 30}, {u'）', 40}, {u'レ', 50}};
    testing::Harness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Describe(c.note));
        testing::LineSnapshot snap = h.Line(c.note);
        const int closing = static_cast<int>(snap.units.rfind(u'］'));
        ASSERT_TRUE(snap.cells[closing].flags & (F::KaeriTen | F::Okurigana));
        EXPECT_EQ(SpacedAdvance(snap, closing), c.advance);
    }
}

ShapedText OneCluster(int units, float width) {
    ShapedText s;
    s.runs.assign(1, fonts::LayoutRun{});
    s.runs[0].textLength = static_cast<uint32_t>(units);
    s.runs[0].glyphCount = 1;
    s.clusterMap.assign(units, 0);
    s.advances = {width};
    return s;
}

TEST(ShareClusterWidths, LigaturesShareEvenlyOtherClustersKeepTheWidthOnTheLastUnit) {
    struct Case {
        std::u16string_view text;
        float first, second;
    } cases[] = {
        {u"fi", 6, 6},
        {u"\u0E01\u0E33", 6, 6},  // Thai ending in SARA AM
        {u"\u0E01\u0E48", 0, 12}, // any other Thai cluster
    };
    for (const Case& c : cases) {
        const ShapedText s = OneCluster(2, 12);
        float adv[2];
        int32_t glyphs[2];
        EXPECT_FLOAT_EQ(ShareClusterWidths(c.text.data(), 2, s, 1.0f, adv, glyphs), 12);
        EXPECT_FLOAT_EQ(adv[0], c.first);
        EXPECT_FLOAT_EQ(adv[1], c.second);
    }
    FixedMeasure m;
    float adv[1];
    int32_t glyphs[1];
    EXPECT_EQ(MeasureRunWidthDWrite(m, u"", nullptr, adv, glyphs, 0, 1.0f, false), 0);
}

} // namespace
} // namespace compose
