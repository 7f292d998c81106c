/*
 * Follows a text through FlowLayout, from shaping to placing and drawing, over a fixed-width test
 * face. The Layout fixture connects a source, a sink and a font in slot 0. SetTextAndAnalyze fills
 * the layout's runs, advances, clusters and glyphs, and PositionGlyphRuns or DrawRuns then hands
 * the placed runs to the sink, where the tests read them. Fonts and flags have to be set before
 * the analysis, because their effect shows in the shaped result.
 */
#include "fonts/flow_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numeric>
#include <tuple>

#include "fonts/flow_layout_sink.h"
#include "fonts/flow_layout_source.h"
#include "support/test_fonts.h"

namespace fonts {
namespace {

using platform::ComPtr;
using testing::kFixedFace;

constexpr uint32_t kTaLeft = 0, kTaRight = 2, kTaCenter = 6, kTaTop = 0, kTaBaseline = 24;

// A layout with its source and sink over a face at a size, as the font-set builders make them.
struct Layout {
    // Declared first and so destroyed last, after the sink and the layout that were created from
    // it.
    ComPtr<dw::IDWriteFactory> factory = testing::MakeFactory();
    ComPtr<FlowLayoutSource> source = FlowLayoutSource::Create();
    ComPtr<FlowLayoutSink> sink;
    ComPtr<FlowLayout> layout;

    Layout(const char16_t* face, float size, bool vertical = false) {
        sink = FlowLayoutSink::Create(factory.Get());
        layout = FlowLayout::Create(factory.Get());
        layout->SetSource(source.Get());
        layout->SetSink(sink.Get());
        // A fatal ASSERT returns from its function and cannot be used in a constructor, so a
        // failure here is recorded and the test goes on.
        EXPECT_EQ(layout->SetFontSlot(Format(face, size, vertical), 0), platform::S_OK);
    }
    ComPtr<dw::IDWriteTextFormat> Format(const char16_t* face, float size, bool vertical) {
        ComPtr<dw::IDWriteTextFormat> format;
        factory->CreateTextFormat(face, nullptr, dw::DWRITE_FONT_WEIGHT_NORMAL, dw::DWRITE_FONT_STYLE_NORMAL,
                                  dw::DWRITE_FONT_STRETCH_NORMAL, size, u"ja-jp", format.Put());
        if (vertical) {
            // DirectWrite needs the reading and flow directions to be perpendicular. The default
            // flow is top to bottom, so turning the reading direction alone would leave the two
            // parallel.
            format->SetReadingDirection(dw::DWRITE_READING_DIRECTION_TOP_TO_BOTTOM);
            format->SetFlowDirection(dw::DWRITE_FLOW_DIRECTION_RIGHT_TO_LEFT);
        }
        return format;
    }
    HRESULT Analyse(std::u16string_view text, bool zeroOffsets = false) {
        return layout->SetTextAndAnalyze(text.data(), static_cast<uint32_t>(text.size()), zeroOffsets);
    }
    // Places the text without drawing and returns the sink's runs.
    const std::vector<SinkGlyphRun>& Place(float x, float y, uint32_t h, uint32_t v) {
        // Drops the runs of an earlier call, so that the result holds this placement alone. The
        // returned reference points into the sink, and the next Place changes what it shows.
        sink->Reset();
        EXPECT_EQ(layout->PositionGlyphRuns(x, y, h, v, 1.0f), platform::S_OK);
        return sink->GlyphRuns();
    }
    float Width() const { return std::accumulate(layout->advances.begin(), layout->advances.end(), 0.0f); }
};

TEST(FlowLayoutTest, ShapesWithFixedAdvancesAndMetrics) {
    Layout l(kFixedFace, 10.0f);
    ASSERT_NE(l.layout->faces[0].Get(), nullptr);
    EXPECT_EQ(l.layout->mainMetrics.designUnitsPerEm, 1000);
    EXPECT_EQ(l.layout->emSize[0], 10.0f);
    EXPECT_EQ(l.layout->readingDirection, 0u);
    ASSERT_EQ(l.Analyse(u"あいA"), platform::S_OK);
    EXPECT_TRUE(l.layout->ready);
    ASSERT_EQ(l.layout->runs.size(), 2u); // kana and Latin are two scripts
    EXPECT_EQ(l.layout->runs[0].fontSlot, 0);
    EXPECT_EQ(l.layout->runs[1].fontSlot, 0);
    // A kana advances one em, here 10, and the Latin letter half an em, here 5.
    EXPECT_EQ(l.layout->advances, (std::vector<float>{10.0f, 10.0f, 5.0f}));
    EXPECT_EQ(l.layout->clusterMap, (std::vector<uint16_t>{0, 1, 0})); // counted from each run's first glyph
    EXPECT_EQ(l.layout->breakpoints.size(), 3u);
}

TEST(FlowLayoutTest, HorizontalAlignmentEndsOrCentresOnX) {
    Layout l(kFixedFace, 10.0f);
    ASSERT_EQ(l.Analyse(u"あい漢"), platform::S_OK);
    struct Case {
        uint32_t align;
        float start;
    };
    // Three glyphs of 10 make a width of 30. Left alignment starts at 100, right alignment at 100
    // - 30 = 70, and centring at 100 - 30 / 2 = 85.
    for (const Case c : {Case{kTaLeft, 100}, Case{kTaRight, 70}, Case{kTaCenter, 85}}) {
        const auto& runs = l.Place(100, 50, c.align, kTaBaseline);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_FLOAT_EQ(runs[0].x, c.start) << c.align;
        EXPECT_FLOAT_EQ(runs[0].y, 50.0f) << "the baseline lies at y";
    }
    // Top alignment puts the ascent (0.8 em) below y.
    EXPECT_FLOAT_EQ(l.Place(100, 50, kTaLeft, kTaTop)[0].y, 58.0f);
}

TEST(FlowLayoutTest, VerticalLayoutCentresAlongTheColumn) {
    Layout l(kFixedFace, 10.0f, true);
    // The layout holds 6 for a format that reads top to bottom and 0 for one that reads left to
    // right.
    EXPECT_EQ(l.layout->readingDirection, 6u);
    ASSERT_EQ(l.Analyse(u"あい漢"), platform::S_OK);
    const auto& runs = l.Place(100, 100, kTaCenter, kTaBaseline);
    ASSERT_EQ(runs.size(), 1u);
    // In a column the centring moves y instead of x: 100 - 30 / 2 = 85.
    EXPECT_FLOAT_EQ(runs[0].y, 85.0f);
    EXPECT_FALSE(runs.empty());
}

TEST(FlowLayoutTest, VerticalLatinIsTurnedAndRotateAllTurnsEverything) {
    Layout l(kFixedFace, 10.0f, true);
    ASSERT_EQ(l.Analyse(u"あab"), platform::S_OK);
    ASSERT_EQ(l.layout->runs.size(), 2u);
    EXPECT_EQ(l.layout->runs[0].orientation, 0);
    EXPECT_EQ(l.layout->runs[1].orientation, 6);
    EXPECT_NE(l.layout->runs[0].isSideways, l.layout->runs[1].isSideways);

    // The flag takes effect during analysis, so the text has to be analysed again before its runs
    // change.
    l.layout->rotateAll = true;
    ASSERT_EQ(l.Analyse(u"あab"), platform::S_OK);
    for (const LayoutRun& run : l.layout->runs) {
        EXPECT_EQ(run.orientation, 6);
        EXPECT_FALSE(run.isSideways);
    }
}

// A text shaped again takes the earlier result, the same glyph for glyph; a change of font, size or
// direction, or of the flags, shapes it afresh.
TEST(FlowLayoutTest, ATextShapedBeforeIsNotShapedAgainUntilTheSetupChanges) {
    Layout l(kFixedFace, 10.0f, true);
    // Holds copies, because the next analysis overwrites the layout's own vectors. Of the
    // breakpoints just the number is kept.
    struct Result {
        std::vector<LayoutRun> runs;
        std::vector<float> advances;
        std::vector<uint16_t> clusters, glyphs;
        std::vector<dw::DWRITE_GLYPH_OFFSET> offsets;
        size_t breakpoints;
    };
    auto result = [&] {
        const FlowLayout& f = *l.layout.Get();
        return Result{f.runs, f.advances, f.clusterMap, f.glyphIndices, f.glyphOffsets, f.breakpoints.size()};
    };
    auto same = [](const Result& a, const Result& b) {
        // The loop below indexes both vectors with the length of the first, so unequal lengths
        // must be ruled out before it.
        if (a.runs.size() != b.runs.size()) return false;
        for (size_t i = 0; i < a.runs.size(); ++i) {
            const LayoutRun &x = a.runs[i], &y = b.runs[i];
            if (std::tie(x.textStart, x.textLength, x.glyphStart, x.glyphCount, x.script.script, x.bidiLevel,
                         x.orientation, x.isSideways, x.isRightToLeft, x.fontSlot) !=
                std::tie(y.textStart, y.textLength, y.glyphStart, y.glyphCount, y.script.script, y.bidiLevel,
                         y.orientation, y.isSideways, y.isRightToLeft, y.fontSlot))
                return false;
        }
        // Advances and offsets must match exactly, with no tolerance. The offset counts are
        // compared before memcmp, which would otherwise read past the end of a shorter second
        // vector.
        return a.advances == b.advances && a.clusters == b.clusters && a.glyphs == b.glyphs &&
               a.offsets.size() == b.offsets.size() &&
               std::memcmp(a.offsets.data(), b.offsets.data(), a.offsets.size() * sizeof(a.offsets[0])) ==
                   0 &&
               a.breakpoints == b.breakpoints;
    };
    // The counter is not tied to one layout and may already have a value from other tests, so
    // differences are compared and not totals.
    const uint64_t before = ShapedTextCount();
    ASSERT_EQ(l.Analyse(u"あab漢"), platform::S_OK);
    const Result first = result();
    ASSERT_EQ(l.Analyse(u"いう"), platform::S_OK);
    ASSERT_EQ(l.Analyse(u"あab漢"), platform::S_OK);
    EXPECT_TRUE(l.layout->ready);
    EXPECT_EQ(l.layout->text, u"あab漢");
    EXPECT_TRUE(same(result(), first));
    // Three analyses cost two shapings: the first and second texts are new, and the third call
    // repeats the first text.
    EXPECT_EQ(ShapedTextCount() - before, 2u);

    struct Change {
        const char* what;
        std::function<void()> make;
        bool zeroOffsets;
    };
    // The changes build on each other, so their order matters. Each entry keeps what the earlier
    // ones set and alters one thing, for example size 20 with the rotation flag and zero offsets
    // still on. One new shaping per entry is therefore the exact count.
    const Change changes[] = {
        {"rotate all", [&] { l.layout->rotateAll = true; }, false},
        {"zero offsets", [] {}, true},
        {"another size", [&] { l.layout->SetFontSlot(l.Format(kFixedFace, 20.0f, true), 0); }, true},
        {"horizontal", [&] { l.layout->SetFontSlot(l.Format(kFixedFace, 20.0f, false), 0); }, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        const uint64_t at = ShapedTextCount();
        ASSERT_EQ(l.Analyse(u"あab漢", c.zeroOffsets), platform::S_OK);
        EXPECT_EQ(ShapedTextCount() - at, 1u);
    }
    // At size 20 the kana and the kanji advance 20 and each Latin letter 10. The values come from
    // the last change, so they also show that no result from size 10 was taken.
    EXPECT_EQ(l.layout->advances, (std::vector<float>{20.0f, 10.0f, 10.0f, 20.0f}));
    EXPECT_EQ(l.layout->readingDirection, 0u);
}

TEST(FlowLayoutTest, EmptyTextAndMissingFace) {
    Layout l(kFixedFace, 10.0f);
    ASSERT_EQ(l.Analyse(u""), platform::S_OK);
    // An empty text still yields one run, of length zero, but it has no glyphs and nothing reaches
    // the sink.
    ASSERT_EQ(l.layout->runs.size(), 1u);
    EXPECT_EQ(l.layout->runs[0].textLength, 0u);
    EXPECT_TRUE(l.layout->glyphIndices.empty());
    EXPECT_TRUE(l.Place(10, 10, kTaLeft, kTaTop).empty());

    // This layout gets no source, sink or font, so the analysis fails, ready stays false, and
    // placing fails as well.
    ComPtr<FlowLayout> bare = FlowLayout::Create(l.factory.Get());
    const char16_t a = u'a';
    EXPECT_EQ(bare->SetTextAndAnalyze(&a, 1, false), platform::E_FAIL);
    EXPECT_FALSE(bare->ready);
    EXPECT_EQ(bare->PositionGlyphRuns(0, 0, 0, 0, 1.0f), platform::E_FAIL);
}

TEST(FlowLayoutTest, FallbackSlotTakesWhatTheMainFontLacks) {
    Layout l(kFixedFace, 10.0f);
    char16_t faces[9][32] = {};
    const std::u16string_view emoji = u"Noto Color Emoji";
    // Entry 2 of the table ends up in font slot 3, one place further on, because slot 0 holds the
    // main font.
    std::copy(emoji.begin(), emoji.end(), faces[2]);
    int32_t starts[10] = {};
    int32_t ends[10];
    // 0x10FFFF is the last Unicode code point. With starts of 0, the ranges exclude no character.
    std::fill(std::begin(ends), std::end(ends), 0x10FFFF);
    const FallbackFaceView table{starts, ends, faces};
    ComPtr<dw::IDWriteGdiInterop> interop;
    l.factory->GetGdiInterop(interop.Put());
    ASSERT_EQ(l.layout->LoadFallbackSlots(table, true, l.factory.Get(), interop.Get(), 12.0f, false,
                                          dw::DWRITE_FONT_STYLE_NORMAL,
                                          dw::DWRITE_READING_DIRECTION_LEFT_TO_RIGHT),
              platform::S_OK);
    ASSERT_NE(l.layout->faces[3].Get(), nullptr);
    EXPECT_EQ(l.layout->emSize[3], 12.0f);
    ASSERT_EQ(l.Analyse(u"A\U0001F600"), platform::S_OK);
    ASSERT_EQ(l.layout->runs.size(), 2u);
    EXPECT_EQ(l.layout->runs[0].fontSlot, 0);
    EXPECT_EQ(l.layout->runs[1].fontSlot, 3);
    const auto& runs = l.Place(0, 20, kTaLeft, kTaBaseline);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].fontFace, l.layout->faces[3].Get());
    EXPECT_EQ(runs[1].emSize, 12.0f);
    // The letter before it advances half of 10, so the emoji starts at 5. Its own size of 12 has
    // no effect on that.
    EXPECT_FLOAT_EQ(runs[1].x, 5.0f);
    EXPECT_FLOAT_EQ(runs[1].y, runs[0].y) << "a fallback run shares the main baseline";

    // Outside its range the fallback slot is not used.
    l.layout->minCodePoint[3] = 0x2000;
    l.layout->maxCodePoint[3] = 0x2FFF;
    ASSERT_EQ(l.Analyse(u"A\U0001F600"), platform::S_OK);
    EXPECT_EQ(l.layout->runs.size(), 1u);
}

TEST(FlowLayoutTest, ZeroAdvanceOffsetsAndHardBreaks) {
    Layout l(kFixedFace, 10.0f);
    ASSERT_EQ(l.Analyse(u"あい", true), platform::S_OK);
    for (const dw::DWRITE_GLYPH_OFFSET& o : l.layout->glyphOffsets)
        EXPECT_EQ(o.advanceOffset, 0.0f);
    // A hard break starts the rest of the text again at the same origin: the text is one line.
    ASSERT_EQ(l.Analyse(u"あ\nい"), platform::S_OK);
    const auto& runs = l.Place(0, 20, kTaLeft, kTaBaseline);
    // Just the first and last runs are checked, so the line break may or may not have a run of its
    // own.
    ASSERT_GE(runs.size(), 2u);
    EXPECT_FLOAT_EQ(runs.front().x, 0.0f);
    EXPECT_FLOAT_EQ(runs.back().x, 0.0f);
}

TEST(FlowLayoutTest, DrawsOnARenderTargetAndIsFreedByItsLastRelease) {
    Layout l(kFixedFace, 10.0f);
    ComPtr<dw::ID2D1BitmapRenderTarget> target = testing::MakeRenderTarget();
    ASSERT_TRUE(target);
    ComPtr<dw::ID2D1SolidColorBrush> brush;
    target->CreateSolidColorBrush(dw::ColorF(0, 0, 0), brush.Put());
    ASSERT_EQ(l.Analyse(u"あい漢"), platform::S_OK);
    // Direct2D accepts drawing calls between BeginDraw and EndDraw.
    target->BeginDraw();
    EXPECT_EQ(l.layout->DrawRuns(target.Get(), nullptr, l.factory.Get(), brush.Get(), kTaLeft, kTaTop, 10, 10,
                                 1.0f, 0x112233),
              platform::S_OK);
    target->EndDraw();
    // The brush began black, so its colour now comes from DrawRuns. 0x112233 is read with red in
    // the high byte and blue in the low one: red is 0x11 / 255, about 0.067, and blue 0x33 / 255 =
    // 0.2.
    const dw::D2D1_COLOR_F c = brush->GetColor();
    EXPECT_FLOAT_EQ(c.r, 0x11 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0x33 / 255.0f);
    EXPECT_EQ(l.sink->GlyphRuns().size(), 1u);

    void* unknown = nullptr;
    ASSERT_EQ(l.layout->QueryInterface(FlowLayout::kIid, &unknown), platform::S_OK);
    EXPECT_EQ(l.layout->RefCount(), 2);
    static_cast<IUnknown*>(unknown)->Release();
    // The last Release frees each object; the address sanitizer reports a leak or a double free.
    EXPECT_EQ(l.layout.Detach()->Release(), 0u);
    EXPECT_EQ(l.sink.Detach()->Release(), 0u);
    EXPECT_EQ(l.source.Detach()->Release(), 0u);
}

} // namespace
} // namespace fonts
