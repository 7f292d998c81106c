/*
 * Checks how one display line turns into plain text: CopyLineText and CountLineCharacters take the
 * whole line, CopyColumnText its selected part. Each case builds a Line by hand, whose runs cut
 * the stored text by unit counts and whose flags mark those units as text, markup, marker or line
 * end. Expected positions are UTF-16 units counted from the line's start. A state word goes in and
 * out by reference, so a call can begin inside an accent section and report it closed. Counting
 * calls are held to the same results as copying ones.
 */
#include "geometry/line_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "compose/display_line.h"
#include "compose/line_flags.h"
#include "compose/selection_range.h"
#include "fonts/font_set.h"
#include "settings/window_settings.h"
#include "text/text_store.h"

namespace geometry {
namespace {

constexpr uint16_t kOrdinary = 0, kLineEnd = 0x8, kMarkup = 0x40, kMarker = 0x2;

// The count is in UTF-16 units of source, markup included, so a line end of "\r\n" takes 2 and the
// note ［＃改ページ］ takes 7.
struct RunSpec {
    int16_t count;
    uint16_t flags;
};

// One display line over a store of the given source lines, starting at (line, column).
struct Line {
    // The display line refers to this store's first block, so the two are kept in one object and
    // the store must live as long as the line.
    text::TextStore store;
    compose::DisplayLine line;

    // The run counts are taken as given and not checked against the text, which lets a case claim
    // more units than the store holds. The column is an offset into the first source line.
    Line(std::vector<std::u16string> sourceLines, std::vector<RunSpec> runs, int16_t column = 0,
         bool blockPerLine = false) {
        text::InitTextStore(store);
        // The first source line has to open a block, since the display line starts at firstBlock;
        // later ones open their own only with blockPerLine.
        bool startsBlock = true;
        for (const auto& s : sourceLines) {
            text::AddStoreLine(store, startsBlock, s);
            startsBlock = blockPerLine;
        }
        line.textBlock = store.firstBlock;
        line.charIndex = column;
        // Points at the empty slot the next run goes into, first firstRun and then each run's
        // next, so the runs keep the order of the specs.
        std::unique_ptr<compose::TextRun>* tail = &line.firstRun;
        for (const RunSpec& r : runs) {
            *tail = std::make_unique<compose::TextRun>();
            (*tail)->count = r.count;
            (*tail)->flags = r.flags;
            tail = &(*tail)->next;
        }
    }
};

// Takes the state by value, so what CopyLineText writes to it is dropped here; a test that checks
// the state calls CopyLineText itself. The whole buffer, positions included, goes to keep when one
// is given.
std::u16string Copy(const Line& l, LineTextOptions o, uint32_t state = 0, LineTextBuffer* keep = nullptr) {
    LineTextBuffer out;
    CopyLineText(l.line, out, o, state);
    if (keep) *keep = out;
    return out.text;
}

TEST(LineText, PlainLineWithLineEnd) {
    Line l({u"ab\r\n"}, {{2, kOrdinary}, {2, kLineEnd}});
    LineTextBuffer out;
    EXPECT_EQ(Copy(l, {}, 0, &out), u"ab\r\n");
    EXPECT_EQ(out.linePositions, (std::vector<int32_t>{0, 1, 2, 3}));
    // One entry more than the text has units: the last is the source position behind the line,
    // here 4.
    EXPECT_EQ(out.sourcePositions, (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

// The line end is dropped along with the note, so a line of markup leaves no blank line in the
// copy, while a truly empty line keeps its break. The source counter still moves over all 7 + 2 =
// 9 units, and the single source position is that end.
TEST(LineText, MarkupOnlyLineGivesNothingButAdvances) {
    Line l({u"［＃改ページ］\r\n"}, {{7, kMarkup}, {2, kLineEnd}});
    LineTextBuffer out;
    EXPECT_EQ(Copy(l, {}, 0, &out), u"");
    EXPECT_EQ(out.sourceCounter, 9);
    EXPECT_EQ(out.sourcePositions, (std::vector<int32_t>{9}));
    EXPECT_EQ(Copy(l, {.all = true}), u"［＃改ページ］\r\n");
    Line empty({u"\r\n"}, {{2, kLineEnd}});
    EXPECT_EQ(Copy(empty, {}), u"\r\n");
}

// The marker is unit 0 and its note units 1 to 14, so あ takes position 0 and x follows at 15.
// Without the gaiji option the marker itself is copied and the note is still left out.
TEST(LineText, GaijiMarkerResolvesAtItsOwnPosition) {
    Line l({u"※［＃「ＡＢ」、U+3042］x\r\n"}, {{1, kMarker}, {14, kMarkup}, {1, kOrdinary}, {2, kLineEnd}});
    LineTextBuffer out;
    EXPECT_EQ(Copy(l, {.gaiji = true}, 0, &out), u"あx\r\n");
    EXPECT_EQ(out.sourcePositions, (std::vector<int32_t>{0, 15, 16, 17, 18}));
    EXPECT_EQ(out.linePositions, (std::vector<int32_t>{0, 15, 16, 17}));
    EXPECT_EQ(Copy(l, {}), u"※x\r\n");
}

TEST(LineText, LongNoteAfterAMarkerIsNeverCut) {
    // The code that names the character stands behind the 300 letters, so the note must be read to
    // its end to resolve. It has 3 + 300 + 2 + 6 + 1 = 312 units, which with the marker makes a
    // counter of 313.
    std::u16string note = u"［＃「" + std::u16string(300, u'Ａ') + u"」、U+3042］";
    Line l({u"※" + note}, {{1, kMarker}, {static_cast<int16_t>(note.size()), kMarkup}});
    LineTextBuffer out;
    EXPECT_EQ(Copy(l, {.gaiji = true}, 0, &out), u"あ");
    EXPECT_EQ(out.sourceCounter, static_cast<int32_t>(note.size() + 1));
}

TEST(LineText, AccentSections) {
    Line l({u"〔e'〕\r\n"}, {{1, kMarkup}, {2, kOrdinary}, {1, kMarkup}, {2, kLineEnd}});
    LineTextBuffer out;
    EXPECT_EQ(Copy(l, {.accent = true}, 0, &out), u"é\r\n");
    // The combined é keeps the position of its e, unit 1; the accent sign at 2 and the closing
    // bracket at 3 give no entry, so the line end follows at 4.
    EXPECT_EQ(out.linePositions, (std::vector<int32_t>{1, 4, 5}));
    EXPECT_EQ(Copy(l, {}), u"e'\r\n");

    // A line that begins inside a section combines from its start and closes the section.
    Line inside({u"e'〕\r\n"}, {{2, kOrdinary}, {1, kMarkup}, {2, kLineEnd}});
    // The extra bit 0x200 has nothing to do with the accent section and must survive when the
    // closing 〕 clears AccentOpen.
    uint32_t state = compose::RangeState::AccentOpen | 0x200;
    LineTextBuffer o2;
    CopyLineText(inside.line, o2, {.accent = true}, state);
    EXPECT_EQ(o2.text, u"é\r\n");
    EXPECT_EQ(state, 0x200u);
    state = compose::RangeState::AccentOpen;
    CopyLineText(inside.line, o2, {}, state);
    EXPECT_EQ(state, compose::RangeState::AccentOpen); // left alone without the option
}

// Both units lie in a run flagged as markup and are copied all the same, so the flag alone does
// not decide what is left out.
TEST(LineText, KanaWithSoundMarkCountsAsText) {
    Line l({u"か\u309B\r\n"}, {{2, kMarkup}, {2, kLineEnd}});
    EXPECT_EQ(Copy(l, {}), u"か\u309B\r\n");
}

TEST(LineText, SourceWalkCrossesLinesAndBlocks) {
    for (bool blocks : {false, true}) {
        // Column 2 skips "xx", and the first run of 4 units then takes "ab" from one source line
        // and "cd" from the next. The counter ends at 4 + 2 = 6 because the skipped units are not
        // part of this line.
        Line l({u"xxab", u"cd", u"\r\n"}, {{4, kOrdinary}, {2, kLineEnd}}, 2, blocks);
        LineTextBuffer out;
        EXPECT_EQ(Copy(l, {}, 0, &out), u"abcd\r\n");
        EXPECT_EQ(out.sourceCounter, 6);
    }
    // The text ends inside a run: the walk stops there.
    Line cut({u"ab"}, {{2, kOrdinary}, {2, kLineEnd}});
    EXPECT_EQ(Copy(cut, {}), u"ab");
}

// Holds the counting call to the copying call over 12 lines, 8 option sets and 3 start states. A
// change to what one of them leaves out or combines must be made in the other too.
TEST(LineText, CountEqualsCopyForEveryOptionAndState) {
    std::u16string longNote = u"［＃「" + std::u16string(80, u'Ｘ') + u"」］";
    std::vector<std::unique_ptr<Line>> lines;
    auto add = [&](std::u16string source, std::vector<RunSpec> runs) {
        lines.push_back(
            std::make_unique<Line>(std::vector<std::u16string>{std::move(source)}, std::move(runs)));
    };
    add(u"ab\r\n", {{2, kOrdinary}, {2, kLineEnd}});
    add(u"［＃改ページ］\r\n", {{7, kMarkup}, {2, kLineEnd}});
    add(u"\r\n", {{2, kLineEnd}});
    add(u"※［＃「ＡＢ」、U+3042］x\r\n", {{1, kMarker}, {14, kMarkup}, {1, kOrdinary}, {2, kLineEnd}});
    add(u"※" + longNote, {{1, kMarker}, {static_cast<int16_t>(longNote.size()), kMarkup}});
    add(u"〔e'ae&〕\r\n", {{1, kMarkup}, {5, kOrdinary}, {1, kMarkup}, {2, kLineEnd}});
    // Opens in the middle of an accent section, so the start state AccentOpen makes a difference
    // here.
    add(u"e'〕z\r\n", {{2, kOrdinary}, {1, kMarkup}, {1, kOrdinary}, {2, kLineEnd}});
    add(u"か\u309B\r\n", {{2, kMarkup}, {2, kLineEnd}});
    add(u"※y", {{1, kMarker}, {1, kOrdinary}});
    add(u"［＃ここからキャプション］\r\n", {{13, kMarkup}, {2, kLineEnd}});
    add(u"神戸\r\n", {{2, kMarkup}, {2, kLineEnd}});
    add(u"［＃ここでキャプション終わり］\r\n", {{15, kMarkup}, {2, kLineEnd}});
    for (size_t i = 0; i < lines.size(); ++i) {
        for (int bits = 0; bits < 8; ++bits) {
            // Bit 0 is all, bit 1 gaiji and bit 2 accent, so "options 5" in a failure message
            // means all and accent together.
            LineTextOptions o{.all = (bits & 1) != 0, .gaiji = (bits & 2) != 0, .accent = (bits & 4) != 0};
            for (uint32_t start : {0u, compose::RangeState::AccentOpen, compose::RangeState::HideText}) {
                // Each call changes its state argument, so both get their own copy of the same
                // start value, and the values they leave behind must match as well.
                uint32_t countState = start, copyState = start;
                int32_t counted = CountLineCharacters(lines[i]->line, o, countState);
                LineTextBuffer out;
                int32_t copied = CopyLineText(lines[i]->line, out, o, copyState);
                EXPECT_EQ(counted, copied) << "line " << i << " options " << bits << " state " << start;
                EXPECT_EQ(countState, copyState) << "line " << i << " options " << bits;
                EXPECT_EQ(static_cast<int32_t>(out.text.size()), copied);
            }
        }
    }
}

} // namespace
} // namespace geometry

namespace geometry {
namespace {

TEST(CopyColumnText, TheSelectedCharactersOnly) {
    struct Case {
        const char* name;
        // Start and length in units of the line: {4, 3} takes e and both units of the line end. A
        // length of 0 selects nothing.
        std::vector<std::pair<int, int>> ranges;
        std::u16string text;
    };
    const Case cases[] = {
        {"the middle of a run", {{1, 3}}, u"bcd"},
        {"into the line end", {{4, 3}}, u"e\r\n"},
        {"two ranges", {{0, 1}, {3, 1}}, u"ad"},
        {"a range covered by the one before", {{1, 2}, {3, 0}}, u"bc"},
        {"nothing selected", {}, u""},
    };
    fonts::FontSet set;
    settings::WindowSettings ws{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line l({u"abcde\r\n"}, {{5, kOrdinary}, {2, kLineEnd}});
        // CopyColumnText gives nothing for a line whose first run has no font set, so this has to
        // be set before the calls.
        l.line.firstRun->fontSet = &set;
        for (const auto& [start, length] : c.ranges)
            compose::AddSelectionRange(l.line, start, length, nullptr, 0);
        uint32_t state = 0;
        int32_t counted = 0, copied = 0;
        // With a null string the call just measures. It must return the same length and move its
        // index as far as the copying call below.
        EXPECT_EQ(CopyColumnText(l.line, nullptr, counted, state, ws), static_cast<int32_t>(c.text.size()));
        std::u16string out;
        EXPECT_EQ(CopyColumnText(l.line, &out, copied, state, ws), static_cast<int32_t>(c.text.size()));
        EXPECT_EQ(out, c.text);
        EXPECT_EQ(copied, counted);
    }
}

// A gaiji is drawn, and so highlighted, at the start of its note: a range there copies the character
// the note names, as one on the marker does; the rest of the note draws nothing and copies nothing.
TEST(CopyColumnText, AGaijiIsCopiedWhereItIsHighlighted) {
    struct Case {
        const char* name;
        // The character goes with units 0 and 1. {0, 15} covers both and still gives one あ, {2, 3}
        // misses both and gives nothing, and {1, 17} runs from the note's start through the last
        // unit, 17.
        std::vector<std::pair<int, int>> ranges;
        std::u16string text;
    };
    // ※ at 0, the note at 1..14, x at 15, the line end at 16.
    const Case cases[] = {
        {"the note's start, as a drag over the character gives", {{1, 1}}, u"あ"},
        {"from the character on", {{1, 17}}, u"あx\r\n"},
        {"the marker", {{0, 1}}, u"あ"},
        {"marker and note", {{0, 15}}, u"あ"},
        {"inside the note only", {{5, 2}}, u""},
        {"from the note's second unit on", {{2, 3}}, u""},
        {"after the character", {{15, 3}}, u"x\r\n"},
        {"before and after it", {{0, 0}, {15, 1}}, u"x"},
    };
    fonts::FontSet set;
    settings::WindowSettings ws{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line l({u"※［＃「ＡＢ」、U+3042］x\r\n"},
               {{1, kMarker}, {14, kMarkup}, {1, kOrdinary}, {2, kLineEnd}});
        l.line.firstRun->fontSet = &set;
        for (const auto& [start, length] : c.ranges)
            compose::AddSelectionRange(l.line, start, length, nullptr, 0);
        uint32_t state = 0;
        int32_t counted = 0, copied = 0;
        EXPECT_EQ(CopyColumnText(l.line, nullptr, counted, state, ws), static_cast<int32_t>(c.text.size()));
        std::u16string out;
        CopyColumnText(l.line, &out, copied, state, ws);
        EXPECT_EQ(out, c.text);
        EXPECT_EQ(copied, counted);
    }
    // A marker no note follows is copied as written when selected, and only then.
    for (const auto& [start, text] : {std::pair{0, u"※x"}, std::pair{1, u"x"}}) {
        Line bare({u"※x"}, {{1, kMarker}, {1, kOrdinary}});
        bare.line.firstRun->fontSet = &set;
        // Both ranges end at 2, the end of the line: start 0 selects marker and y-position alike,
        // start 1 just the second unit.
        compose::AddSelectionRange(bare.line, start, 2 - start, nullptr, 0);
        uint32_t state = 0;
        int32_t index = 0;
        std::u16string out;
        CopyColumnText(bare.line, &out, index, state, ws);
        EXPECT_EQ(out, text) << "a range from " << start;
    }
}

TEST(CopyColumnText, ALineWithoutContentGivesNothing) {
    Line l({u"ab\r\n"}, {{2, kOrdinary}, {2, kLineEnd}});
    // Selects all four units, so an empty result can come from the lack of a font set and not from
    // the selection.
    compose::AddSelectionRange(l.line, 0, 4, nullptr, 0);
    settings::WindowSettings ws{};
    uint32_t state = 0;
    int32_t index = 0;
    std::u16string out;
    EXPECT_EQ(CopyColumnText(l.line, &out, index, state, ws), 0) << "the first run has no font set";
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace geometry
