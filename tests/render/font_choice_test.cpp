/*
 * Checks which font a run gets from the notes before it, its own flags and its marks.
 * ApplyRangeNote gathers notes into a state word, ChooseRunFont combines that word with the run's
 * flags into a FontChoice, and FontOfChoice turns the choice into a handle. EndSourceLine drops
 * what lasts only to the end of a source line, so it has to come between the lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/line_flags.h"
#include "render/font_choice.h"

namespace render {
namespace {

namespace RS = compose::RangeState;

// Runs a sequence of notes from an empty state and picks the font of a plain text run after them.
FontChoice AfterNotes(const std::vector<std::u16string>& notes, uint8_t fontByte = 0, uint16_t flags = 0) {
    // The state starts empty on every call, so cases cannot influence one another.
    uint32_t state = 0;
    for (const auto& n : notes)
        ApplyRangeNote(n, state);
    // RunFontInput takes the flags before the font byte, the reverse of this helper's parameters;
    // swapping them would compile without complaint.
    return ChooseRunFont(RunFontInput{state, flags, fontByte, true, false, false, false});
}

TEST(ChooseRunFont, SizeAndFaceNotes) {
    struct Case {
        const char* name;
        std::vector<std::u16string> notes;
        FontChoice expected;
    };
    // Steps count from zero, so three steps larger is step 2 and ten is step 9; a family of -1
    // means no size step. When bold meets a size, the boldness moves into the family, LargerSub,
    // and the variant goes back to Base.
    const std::vector<Case> cases = {
        {"plain", {}, {fonts::Base, -1, 0, false}},
        {"three steps larger", {u"［＃３段階大きな文字］"}, {fonts::Base, fonts::LargerMain, 2, false}},
        {"ten steps larger", {u"［＃１０段階大きな文字］"}, {fonts::Base, fonts::LargerMain, 9, false}},
        {"block of two steps smaller",
         {u"［＃ここから２段階小さな文字］"},
         {fonts::Base, fonts::SmallerMain, 1, false}},
        {"larger ended",
         {u"［＃３段階大きな文字］", u"［＃ここで大きな文字終わり］"},
         {fonts::Base, -1, 0, false}},
        {"smaller replaces larger",
         {u"［＃３段階大きな文字］", u"［＃１段階小さな文字］"},
         {fonts::Base, fonts::SmallerMain, 0, false}},
        {"bold", {u"［＃太字］"}, {fonts::Sub, -1, 0, false}},
        {"bold and larger",
         {u"［＃ここから太字］", u"［＃２段階大きな文字］"},
         {fonts::Base, fonts::LargerSub, 1, false}},
        {"italic", {u"［＃斜体］"}, {fonts::Italic, -1, 0, false}},
        {"unknown note changes nothing", {u"［＃何か］"}, {fonts::Base, -1, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AfterNotes(c.notes), c.expected);
    }
}

TEST(ChooseRunFont, RunsOwnFlagsAndMarks) {
    // The run's own larger step wins over the state's smaller.
    EXPECT_EQ(AfterNotes({u"［＃２段階小さな文字］"}, 0x80 | 4),
              (FontChoice{fonts::Base, fonts::LargerMain, 4, false}));
    // The same 0x20 means italic in the font byte here and the rotated font in the flags on the
    // next line.
    EXPECT_EQ(AfterNotes({}, 0x20), (FontChoice{fonts::Italic, -1, 0, false}));
    EXPECT_EQ(AfterNotes({}, 0, 0x20), (FontChoice{fonts::Rotated, -1, 0, false}));
    EXPECT_EQ(AfterNotes({}, 0, 0x214), (FontChoice{fonts::Sub, -1, 0, false}));
    RunFontInput upright{};
    upright.markedUpright = true;
    EXPECT_EQ(ChooseRunFont(upright), (FontChoice{fonts::Upright, -1, 0, true}));
    RunFontInput dash{};
    dash.dash = true;
    EXPECT_EQ(ChooseRunFont(dash), (FontChoice{fonts::Dash, -1, 0, false}));
    // The dash input is used again with bold added; the run stays a dash and only changes to the
    // heavier dash font.
    dash.rangeState = RS::Bold;
    EXPECT_EQ(ChooseRunFont(dash), (FontChoice{fonts::DashSubWeight, -1, 0, false}));
}

TEST(EndSourceLine, MidLineBoldEndsWithTheSourceLine) {
    uint32_t state = 0;
    ApplyRangeNote(u"［＃太字］", state);
    EXPECT_EQ(ChooseRunFont(RunFontInput{state, 0, 0, true}).variant, fonts::Sub);
    // Bold opened in mid-line ends here, whereas the block form below survives the same call and
    // needs its own closing note.
    EndSourceLine(state);
    EXPECT_EQ(ChooseRunFont(RunFontInput{state, 0, 0, true}).variant, fonts::Base);

    // Continues with the state left by the first half, which no longer gives bold.
    ApplyRangeNote(u"［＃ここから太字］", state);
    EndSourceLine(state);
    EXPECT_EQ(ChooseRunFont(RunFontInput{state, 0, 0, true}).variant, fonts::Sub);
    ApplyRangeNote(u"［＃ここで太字終わり］", state);
    EXPECT_EQ(state & RS::Bold, 0u);
}

TEST(InitialFontChoice, FollowsTheCarriedState) {
    // The step in the state is already counted from zero, so a stored 3 comes out as step 3.
    EXPECT_EQ(InitialFontChoice(RS::Bold | RS::Larger | (3u << RS::StepShift)),
              (FontChoice{fonts::Base, fonts::LargerSub, 3, false}));
    EXPECT_EQ(InitialFontChoice(RS::Yokogumi), (FontChoice{fonts::Rotated, -1, 0, false}));
}

// An upright piece's own size step past the last picks the last step, so its height is read inside the
// step-height tables.
TEST(UprightPieceChoice, OwnStepsStayInsideTheStepTable) {
    // In the font byte 0x80 asks for larger and 0x40 for smaller, with the step in the low bits.
    // 0x80 | 12 therefore gives step 9, the last one, as does 0x40 | 15.
    struct Case {
        uint8_t fontByte;
        int family, step;
    } cases[] = {{0x80 | 4, fonts::LargerUpright, 4},
                 {0x80 | 9, fonts::LargerUpright, 9},
                 {0x80 | 12, fonts::LargerUpright, 9},
                 {0x40 | 15, fonts::SmallerUpright, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontByte);
        const FontChoice choice = UprightPieceChoice(0, 0, c.fontByte, false, false);
        EXPECT_EQ(choice.stepFamily, c.family);
        EXPECT_EQ(choice.step, c.step);
    }
}

TEST(FontOfChoice, MissingFontFallsBackToMain) {
    fonts::FontSet set;
    // A made-up handle that is only compared, so it need not refer to a real font.
    auto* main = reinterpret_cast<fonts::GdiFontHandle>(0x10);
    set.gdiFonts[fonts::Base] = main;
    EXPECT_EQ(FontOfChoice(set, FontChoice{fonts::Sub, -1, 0, false}), main);
    // Step 12 lies beyond the last step, 9, and the set has no step fonts, so the main font is the
    // answer here too.
    EXPECT_EQ(FontOfChoice(set, FontChoice{fonts::Base, fonts::LargerMain, 12, false}), main);
}

} // namespace
} // namespace render
