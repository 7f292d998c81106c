// Composing our own short texts end to end, line after line, with advances of 10 px.
#include "compose/compose_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "compose/compose_walk.h"
#include "compose/range_tracking.h"
#include "support/compose_harness.h"
#include "support/fixed_measure.h"

namespace compose {
namespace {

namespace R = LineComposeResult;

struct Compose : ::testing::Test {
    testing::TestFontSet fonts{true};
    testing::FixedMeasure measure;
    settings::WindowSettings ws = testing::TestSettings();
    settings::ScaleContext sc{};
    text::TextStore store;
    AreaSize area{1.0, 3.0, 1}; // inches: 100 px along the line
    Compose() {
        settings::ConstructScaleContext(sc);
        settings::SetConversionDpi(sc, 100, 100);
        ws.Wordwrap = 1;
        ws.KinsokuCheck = 1;
        fonts.set.metricUnit = 1; // inches
        fonts.set.ascent = 0.08;
        fonts.set.descent = 0.02;
    }
    ~Compose() override { text::FreeTextBlocks(store); }

    // Composes the whole text; checks that the lines cover every unit once, each starting where the
    // previous one said the next begins. Returns the number of display lines.
    int ComposeAll(std::u16string_view text, int lineUnits = 1024) {
        testing::FillStore(store, text, lineUnits);
        size_t units = 0;
        for (const text::TextBlock* b = store.firstBlock; b; b = b->next) {
            for (int l = 0; l < b->lineCount; ++l)
                units += text::LineText(*b, l).size();
        }
        ComposeWalk walk(store, fonts.list, measure, ws, sc, area, u"/books/work.txt");
        SourcePosition expected{store.firstBlock, 0, 0};
        size_t covered = 0;
        int lines = 0;
        while (walk.Next()) {
            EXPECT_EQ(walk.start().block, expected.block) << "line " << lines;
            EXPECT_EQ(walk.start().lineIndex, expected.lineIndex) << "line " << lines;
            EXPECT_EQ(walk.start().charIndex, expected.charIndex) << "line " << lines;
            covered += walk.runUnits();
            expected = walk.next();
            last = walk.result();
            layoutState = walk.state.layoutState;
            ++lines;
            if (lines > 100000) break;
        }
        EXPECT_EQ(covered, units);
        return lines;
    }
    uint16_t last = 0;
    uint32_t layoutState = 0;
};

TEST_F(Compose, EveryUnitIsComposedOnceLineAfterLine) {
    const std::u16string_view cases[] = {
        u"吾輩は猫である。名前はまだ無い。\nどこで生れたかとんと見当がつかぬ。\n",
        u"「こんにちは」と言った。［＃傍点］強く［＃傍点終わり］\n\n\nhello world and more words\n",
        u"［＃ここから２字下げ］\n一行目の文章がここにある。\n［＃ここで字下げ終わり］\n漢字《かんじ》の読み"
        u"。\n",
    };
    for (std::u16string_view text : cases) {
        text::FreeTextBlocks(store);
        EXPECT_GE(ComposeAll(text), 2) << testing::Describe(text);
    }
}

TEST_F(Compose, LongSourceLinesAreComposedInPieces) {
    std::u16string text(5000, u'漢');
    text += u"\n";
    EXPECT_GT(ComposeAll(text, 700), 2);
    // A surrogate pair straddling unit 4,096 of one composition.
    text::FreeTextBlocks(store);
    std::u16string pair(4095, u'漢');
    pair += u"\U00020B9F漢漢\n";
    ComposeAll(pair);
}

TEST_F(Compose, APageBreakLineIsAllHidden) {
    testing::FillStore(store, u"［＃改ページ］\n");
    ComposeWalk walk(store, fonts.list, measure, ws, sc, area, u"/books/work.txt");
    ASSERT_TRUE(walk.Next());
    EXPECT_TRUE(walk.state.layoutState & LayoutState::NewPage);
    for (const TextRun* r = walk.line().firstRun.get(); r; r = r->next.get())
        EXPECT_TRUE(r->flags & (0x40 | 0x8)) << r->flags;
    EXPECT_NEAR(walk.advance(), 0, 1e-12);
}

// A caption hides its text only under a picture of the same area: the first line of an area, moved there
// because it did not fit (the text after the caption takes room) or after a page break, has no picture
// above it.
TEST_F(Compose, ACaptionOpeningAnAreaIsText) {
    const std::u16string picture = u"［＃図（fig.png、横100×縦80）入る］\n";
    const std::u16string caption = u"神戸［＃「神戸」はキャプション］続く\n";
    struct Case {
        const char* name;
        std::u16string text;
        double extent;   // across the lines, inches; the picture is 1 inch wide
        int captionLine; // the display line it is
        bool hidden;
    };
    const Case cases[] = {
        {"in the picture's area", picture + caption, 3.0, 1, true},
        {"moved to the next area", picture + caption, 1.05, 1, false},
        {"after a page break", picture + u"［＃改ページ］\n" + caption, 3.0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text::FreeTextBlocks(store);
        testing::FillStore(store, c.text);
        area.extent = c.extent;
        ComposeWalk walk(store, fonts.list, measure, ws, sc, area, u"/books/work.txt");
        bool found = false;
        for (int n = 0; walk.Next(); ++n) {
            if (n != c.captionLine) continue;
            found = true;
            int shown = 0;
            for (const TextRun* r = walk.line().firstRun.get(); r; r = r->next.get())
                if (!(r->flags & (0x40 | 0x8))) shown += r->count;
            EXPECT_EQ(shown, c.hidden ? 2 : 4);
            EXPECT_EQ(walk.areas() > 1, !c.hidden) << "the caption line opens an area";
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(Compose, ARowCutSetsTheEmphasisBackToItsStateAtTheCut) {
    struct Case {
        std::u16string_view close;
        uint32_t kind;
    } cases[] = {{u"［＃傍点終わり］", 0}, {u"［＃左に×傍点終わり］", 17}};
    for (const Case& c : cases) {
        text::FreeTextBlocks(store);
        area.extent = 0.15; // one row of 0.1 inch fits, two do not
        std::u16string text(10, u'漢');
        text += u"漢漢";
        text += c.close;
        text += u"\n";
        ComposeAll(text);
        // Composed whole, the text ends with its line and the closing note has closed the range.
        EXPECT_TRUE(last & R::LineEndReached);
        EXPECT_FALSE(layoutState & LayoutState::EmphasisOpen);
        // Composed again from the cut: the closing note lies after it, so the range was open there.
        testing::FillStore(store, text);
        ComposeWalk walk(store, fonts.list, measure, ws, sc, area, u"/books/work.txt");
        ASSERT_TRUE(walk.Next());
        EXPECT_TRUE(walk.result() & R::RowCut);
        EXPECT_FALSE(walk.result() & R::LineEndReached);
        EXPECT_TRUE(walk.state.layoutState & LayoutState::EmphasisOpen);
        EXPECT_EQ(walk.state.layoutState >> LayoutState::KindShift, c.kind);
    }
}

// The set has GDI fonts only: asking for DirectWrite must not measure every width as zero (one endless
// row), but lay the text out as GDI does, indent cells included.
TEST_F(Compose, AGdiFontSetIsMeasuredWithItsFontsWhenDirectWriteIsAsked) {
    measure.shapesWithoutLayout = false;
    std::u16string text = u"［＃２字下げ］";
    text += std::u16string(25, u'漢');
    text += u"\n";
    double advances[2] = {};
    for (uint8_t dwrite : {0, 1}) {
        ws.DWriteFlag = dwrite;
        text::FreeTextBlocks(store);
        testing::FillStore(store, text);
        ComposeWalk walk(store, fonts.list, measure, ws, sc, area, u"/books/work.txt");
        ASSERT_TRUE(walk.Next());
        advances[dwrite] = walk.advance();
    }
    EXPECT_GT(advances[0], 0.35) << "four rows of 0.1 inch: 8 + 10 + 7 characters after the indent";
    EXPECT_NEAR(advances[1], advances[0], 1e-12);
}

} // namespace
} // namespace compose
