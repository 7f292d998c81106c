/*
 * Tests how TextAnalysis passes a text through a DirectWrite-style analyzer and turns the answers
 * into layout runs with script, bidi level, orientation and font slot. Callbacks set on
 * FakeAnalyzer stand for the analyzer's passes and report to the sink whatever a test dictates,
 * while FakeFont is given the code points its slot covers. Analyse wraps one complete pass over a
 * fresh object; the tests of the source answers and of reference counting drive a TextAnalysis
 * directly.
 */
#include "fonts/text_analysis.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_dwrite.h"

namespace fonts {
namespace {

using testing::FakeAnalyzer;
using testing::FakeFont;

struct Analysed {
    HRESULT hr;
    std::vector<LayoutRun> runs;
    std::vector<dw::DWRITE_LINE_BREAKPOINT> breakpoints;
};

// The analysis points into text without copying it, so text must outlive it. A literal passed here
// becomes a temporary that lasts until the caller's full expression ends, and analysis is gone by
// then.
Analysed Analyse(const std::u16string& text, FakeAnalyzer& analyzer, const FontSlotRanges& slots,
                 uint32_t readingDirection = 0) {
    TextAnalysis analysis(text.data(), static_cast<uint32_t>(text.size()), u"ja-jp", nullptr,
                          readingDirection, 0);
    Analysed out;
    out.hr = analysis.RunAnalyses(&analyzer, slots, out.runs, out.breakpoints);
    return out;
}

// Only the upper bounds are raised, to the last Unicode code point, so no character lies above a
// slot's range; a test assigns the fonts itself.
FontSlotRanges AllRanges() {
    FontSlotRanges slots;
    slots.maxCodePoint.fill(0x10FFFF);
    return slots;
}

// Text positions and slots of the runs, in text order.
std::vector<std::pair<uint32_t, int>> StartsAndSlots(const std::vector<LayoutRun>& runs) {
    std::vector<std::pair<uint32_t, int>> out;
    for (const LayoutRun& r : runs)
        out.emplace_back(r.textStart, r.fontSlot);
    return out;
}

TEST(TextAnalysisTest, EmptyTextGivesOneEmptyRunWithoutBidiOrOrientation) {
    FakeAnalyzer analyzer;
    // 6 is also the direction under which the vertical test expects orientation results, so here
    // it is the empty text that keeps the orientation pass from being called.
    const Analysed a = Analyse(u"", analyzer, AllRanges(), 6);
    EXPECT_EQ(a.hr, platform::S_OK);
    ASSERT_EQ(a.runs.size(), 1u);
    EXPECT_EQ(a.runs[0].textLength, 0u);
    EXPECT_EQ(a.runs[0].fontSlot, 0);
    EXPECT_EQ(analyzer.calls, (std::vector<const char*>{"breaks", "script", "numbers"}));
}

TEST(TextAnalysisTest, RangesAcrossRunsSplitAtBothEnds) {
    FakeAnalyzer analyzer;
    analyzer.script = [](auto*, dw::IDWriteTextAnalysisSink1* sink) {
        dw::DWRITE_SCRIPT_ANALYSIS latin{25, dw::DWRITE_SCRIPT_SHAPES_DEFAULT};
        dw::DWRITE_SCRIPT_ANALYSIS kana{20, dw::DWRITE_SCRIPT_SHAPES_DEFAULT};
        sink->SetScriptAnalysis(0, 4, &latin);
        sink->SetScriptAnalysis(4, 6, &kana);
        return platform::S_OK;
    };
    analyzer.bidi = [](auto*, dw::IDWriteTextAnalysisSink1* sink) {
        sink->SetBidiLevel(2, 5, 1, 1); // crosses the script boundary
        return platform::S_OK;
    };
    const Analysed a = Analyse(u"abcdあいうえおか", analyzer, AllRanges());
    ASSERT_EQ(a.hr, platform::S_OK);
    struct Want {
        uint32_t start, length;
        uint16_t script;
        uint8_t bidi;
    };
    // Script changes at 4, and the bidi range covers positions 2 to 6, so the ten units are cut at
    // 2, 4 and 7. The middle runs share level 1 but differ in script, which keeps them apart.
    const Want want[] = {{0, 2, 25, 0}, {2, 2, 25, 1}, {4, 3, 20, 1}, {7, 3, 20, 0}};
    // A wrong count has to stop the test here, because the loop indexes a.runs by the number of
    // expected entries.
    ASSERT_EQ(a.runs.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(a.runs[i].textStart, want[i].start) << i;
        EXPECT_EQ(a.runs[i].textLength, want[i].length) << i;
        EXPECT_EQ(a.runs[i].script.script, want[i].script) << i;
        EXPECT_EQ(a.runs[i].bidiLevel, want[i].bidi) << i;
        EXPECT_EQ(a.runs[i].isRightToLeft, want[i].bidi == 1) << i;
    }
}

TEST(TextAnalysisTest, OrientationOfVerticalTextAndFailuresThatCount) {
    FakeAnalyzer analyzer;
    analyzer.orientation = [](dw::IDWriteTextAnalysisSource1* source, dw::IDWriteTextAnalysisSink1* sink) {
        uint32_t length = 0;
        dw::DWRITE_VERTICAL_GLYPH_ORIENTATION o{};
        // Length starts at 0 and level at 9, values the checks below reject, so they pass only if
        // the source writes both.
        uint8_t level = 9;
        source->GetVerticalGlyphOrientation(0, &length, &o, &level);
        EXPECT_EQ(length, 4u); // one run of one bidi level
        EXPECT_EQ(level, 0);
        // The arguments after the angle are the adjusted bidi level, the sideways flag and the
        // right-to-left flag. The first pair is thus upright and sideways and must keep
        // orientation 0; the second, turned by 90 degrees, must come back as 6.
        sink->SetGlyphOrientation(0, 2, dw::DWRITE_GLYPH_ORIENTATION_ANGLE_0_DEGREES, 0, 1, 0);
        sink->SetGlyphOrientation(2, 2, dw::DWRITE_GLYPH_ORIENTATION_ANGLE_90_DEGREES, 0, 0, 0);
        return platform::E_FAIL; // ignored
    };
    const Analysed a = Analyse(u"あいAB", analyzer, AllRanges(), 6);
    ASSERT_EQ(a.hr, platform::S_OK);
    ASSERT_EQ(a.runs.size(), 2u);
    EXPECT_EQ(a.runs[0].orientation, 0);
    EXPECT_EQ(a.runs[1].orientation, 6);
    EXPECT_TRUE(a.runs[0].isSideways);
    EXPECT_FALSE(a.runs[1].isSideways);

    // A failed script pass becomes the result of the whole analysis, whereas a failed bidi pass
    // still gives S_OK and usable runs.
    FakeAnalyzer failing;
    failing.script = [](auto*, auto*) { return platform::E_OUTOFMEMORY; };
    EXPECT_EQ(Analyse(u"abc", failing, AllRanges()).hr, platform::E_OUTOFMEMORY);
    FakeAnalyzer failingBidi;
    failingBidi.bidi = [](auto*, auto*) { return platform::E_FAIL; };
    const Analysed b = Analyse(u"abc", failingBidi, AllRanges(), 1);
    EXPECT_EQ(b.hr, platform::S_OK);
    EXPECT_EQ(b.runs[0].bidiLevel, 1); // the reading direction's level stays
}

TEST(TextAnalysisTest, SourceAnswersAndBreakpoints) {
    const std::u16string text = u"abc";
    TextAnalysis analysis(text.data(), 3, u"ja-jp", nullptr, 1, 0);
    const char16_t* at = nullptr;
    uint32_t length = 0;
    // From position 1 of 3 two units remain, and the answer is a pointer into the caller's own
    // buffer.
    analysis.GetTextAtPosition(1, &at, &length);
    EXPECT_EQ(at, text.data() + 1);
    EXPECT_EQ(length, 2u);
    // A position equal to the length is already past the end, so the answer is null with length 0.
    analysis.GetTextAtPosition(3, &at, &length);
    EXPECT_EQ(at, nullptr);
    EXPECT_EQ(length, 0u);
    analysis.GetTextBeforePosition(2, &at, &length);
    EXPECT_EQ(at, text.data());
    EXPECT_EQ(length, 2u);
    analysis.GetTextBeforePosition(0, &at, &length);
    EXPECT_EQ(at, nullptr);
    EXPECT_EQ(analysis.GetParagraphReadingDirection(), dw::DWRITE_READING_DIRECTION_RIGHT_TO_LEFT);
    const char16_t* locale = nullptr;
    // One locale covers the whole text, so the reported length is what remains from the position:
    // 3 - 1 = 2.
    analysis.GetLocaleName(1, &length, &locale);
    EXPECT_EQ(std::u16string(locale), u"ja-jp");
    EXPECT_EQ(length, 2u);

    FakeAnalyzer analyzer;
    analyzer.lineBreaks = [](auto*, dw::IDWriteTextAnalysisSink1* sink) {
        // Zeroed entries with different marks at 1 and 2 show that each breakpoint is stored at
        // its own position.
        dw::DWRITE_LINE_BREAKPOINT bp[3] = {};
        bp[2].breakConditionAfter = dw::DWRITE_BREAK_CONDITION_MUST_BREAK;
        bp[1].isWhitespace = 1;
        sink->SetLineBreakpoints(0, 3, bp);
        return platform::S_OK;
    };
    std::vector<LayoutRun> runs;
    std::vector<dw::DWRITE_LINE_BREAKPOINT> breakpoints;
    ASSERT_EQ(analysis.RunAnalyses(&analyzer, AllRanges(), runs, breakpoints), platform::S_OK);
    ASSERT_EQ(breakpoints.size(), 3u);
    EXPECT_EQ(breakpoints[1].isWhitespace, 1);
    EXPECT_EQ(breakpoints[2].breakConditionAfter, dw::DWRITE_BREAK_CONDITION_MUST_BREAK);
}

TEST(TextAnalysisTest, FontSlots) {
    // 'A' is in both the main and the emoji font; the cases expect it in slot 0, so the main font
    // comes first when several cover a character.
    FakeFont main({'A', u'葛', u'字'});
    FakeFont ideographs({u'葛', 0x7BAD});
    FakeFont emoji({0x1F600, 0x1F468, 0x200D, 0x2695, 0xFE0F, 'A'});
    FontSlotRanges slots = AllRanges();
    slots.fonts[0] = &main;
    slots.fonts[2] = &ideographs;
    slots.fonts[3] = &emoji;
    FontSlotRanges narrowEmoji = slots;
    // U+1F600 now lies above slot 3's range although its font has the character, so the text must
    // stay in slot 0, whose font lacks it.
    narrowEmoji.minCodePoint[3] = 0x2000;
    narrowEmoji.maxCodePoint[3] = 0x2FFF;

    struct Case {
        const char* name;
        std::u16string text;
        const FontSlotRanges* slots;
        std::vector<std::pair<uint32_t, int>> runs;
    };
    // Starts count UTF-16 units: U+1F600 takes two, so text after 'A' and the emoji resumes at 3.
    // None of the fonts lists U+E0100, yet it must not open a run of its own after U+7BAD.
    const Case cases[] = {
        {"emoji the main font lacks goes to the emoji slot", u"A\U0001F600", &slots, {{0, 0}, {1, 3}}},
        {"outside the slot's range the main font keeps it", u"A\U0001F600", &narrowEmoji, {{0, 0}}},
        {"a ZWJ sequence stays in one font", u"\U0001F468\u200D\u2695\uFE0F", &slots, {{0, 3}}},
        {"a variation selector follows its character into a later run",
         u"A\u7BAD\U000E0100",
         &slots,
         {{0, 0}, {1, 2}}},
        {"text back in the main font splits again", u"A\U0001F600\u5B57", &slots, {{0, 0}, {1, 3}, {3, 0}}},
        {"nothing has it: slot 0", u"\u3042", &slots, {{0, 0}}},
    };
    for (const Case& c : cases) {
        FakeAnalyzer analyzer;
        const Analysed a = Analyse(c.text, analyzer, *c.slots);
        ASSERT_EQ(a.hr, platform::S_OK) << c.name;
        EXPECT_EQ(StartsAndSlots(a.runs), c.runs) << c.name;
        // StartsAndSlots drops the lengths, so a run cut short would pass the comparison above;
        // the sum of lengths exposes it.
        uint32_t covered = 0;
        for (const LayoutRun& r : a.runs)
            covered += r.textLength;
        EXPECT_EQ(covered, c.text.size()) << c.name;
    }
    // Without a joiner before it the sign takes its own candidate, here another slot.
    FakeFont signs({0x2695});
    FontSlotRanges withSigns = AllRanges();
    withSigns.fonts[0] = &main;
    withSigns.fonts[1] = &signs;
    FakeAnalyzer analyzer;
    EXPECT_EQ(StartsAndSlots(Analyse(u"A\u2695", analyzer, withSigns).runs),
              (std::vector<std::pair<uint32_t, int>>{{0, 0}, {1, 1}}));
}

// The object has automatic storage, so a Release that reaches zero must not delete it; otherwise
// leaving the scope would destroy it a second time.
TEST(TextAnalysisTest, LocalObjectSurvivesItsLastRelease) {
    const std::u16string text = u"a";
    TextAnalysis analysis(text.data(), 1, u"ja-jp", nullptr, 0, 0);
    void* sink = nullptr;
    ASSERT_EQ(analysis.QueryInterface(dw::IDWriteTextAnalysisSink1::kIid, &sink), platform::S_OK);
    void* source = nullptr;
    ASSERT_EQ(analysis.QueryInterface(dw::IDWriteTextAnalysisSource1::kIid, &source), platform::S_OK);
    // The two interfaces are separate bases at different addresses, which is why each pointer is
    // cast back to its own type before Release.
    EXPECT_NE(sink, source);
    // Two queries give a count of 2, so construction itself holds no reference and two releases
    // bring it to 0.
    EXPECT_EQ(analysis.RefCount(), 2);
    // Neither the older interfaces nor anything else are answered.
    void* older = reinterpret_cast<void*>(1);
    // The pointer starts out non-null, so the null check after this call shows that a refused
    // query clears it.
    EXPECT_EQ(analysis.QueryInterface(dw::IDWriteTextAnalysisSink::kIid, &older), platform::E_NOINTERFACE);
    EXPECT_EQ(older, nullptr);
    EXPECT_EQ(analysis.QueryInterface(dw::IDWriteTextAnalysisSource::kIid, &older), platform::E_NOINTERFACE);
    static_cast<dw::IDWriteTextAnalysisSink1*>(sink)->Release();
    EXPECT_EQ(static_cast<dw::IDWriteTextAnalysisSource1*>(source)->Release(), 0u);
    // The count is 0 by now, and the object must still answer calls.
    EXPECT_EQ(analysis.GetParagraphReadingDirection(), dw::DWRITE_READING_DIRECTION_LEFT_TO_RIGHT);
}

} // namespace
} // namespace fonts
