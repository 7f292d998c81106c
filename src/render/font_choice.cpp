/*
 * Decides which font of a FontSet a run of text gets, and keeps the range state that the decision
 * rests on. ApplyRangeNote and EndSourceLine change the state word as notes and line ends are met;
 * the choosing functions read it, some together with the run's own flags, and return a FontChoice.
 * FontOfChoice then turns a choice into a font handle, and the height functions give the matching
 * height for upright pieces. Where several styles apply at once, the order of the tests decides
 * which one wins.
 */
#include "render/font_choice.h"

#include <algorithm>
#include <array>

#include "compose/line_flags.h"
#include "text/note_helpers.h"

namespace render {

namespace RS = compose::RangeState;

namespace {

// The step shares the state word with the style flags, so it is masked out before it is shifted
// down.
int StateStep(uint32_t state) {
    return static_cast<int>((state & RS::StepBits) >> RS::StepShift);
}

// The -1 as step family says that the variant counts; FontOfChoice reads the variant only when the
// family is negative.
FontChoice Variant(int v) {
    return FontChoice{v, -1, 0, false};
}
// With a family given, the variant is not used for the lookup, so Base is just a filler.
FontChoice Step(int family, int step) {
    return FontChoice{fonts::Base, family, step, false};
}

bool StartsWith(std::u16string_view s, std::u16string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}
// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the suffix.
bool EndsWith(std::u16string_view s, std::u16string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// One exact note text with the state bits it sets and clears. Opening notes with BoldToLineEnd
// hold only until EndSourceLine; those that set Bold alone last until a closing note.
struct BitNote {
    std::u16string_view note;
    uint32_t set;
    uint32_t clear;
};

// Lives in the same state word as the RS flags; the table below sets and clears it.
constexpr uint32_t kCaption = 0x8;

// The notes that open or close a range by exact text.
constexpr std::array<BitNote, 34> kBitNotes = {{
    {u"［＃キャプション］", kCaption, 0},
    {u"［＃ここからキャプション］", kCaption, 0},
    {u"［＃キャプション終わり］", 0, kCaption},
    {u"［＃ここでキャプション終わり］", 0, kCaption},
    {u"［＃縦中横］", RS::TateChuYoko, 0},
    {u"［＃縦中横終わり］", 0, RS::TateChuYoko},
    {u"［＃上付き小文字］", RS::SmallRight, 0},
    {u"［＃行右小書き］", RS::SmallRight, 0},
    {u"［＃上付き小文字終わり］", 0, RS::SmallRight},
    {u"［＃行右小書き終わり］", 0, RS::SmallRight},
    {u"［＃下付き小文字］", RS::SmallLeft, 0},
    {u"［＃行左小書き］", RS::SmallLeft, 0},
    {u"［＃下付き小文字終わり］", 0, RS::SmallLeft},
    {u"［＃行左小書き終わり］", 0, RS::SmallLeft},
    {u"［＃横組み］", RS::Yokogumi, 0},
    {u"［＃ここから横組み］", RS::Yokogumi, 0},
    {u"［＃横組み終わり］", 0, RS::Yokogumi},
    {u"［＃ここで横組み終わり］", 0, RS::Yokogumi},
    {u"［＃ここから太字］", RS::Bold, 0},
    {u"［＃ここからゴシック体］", RS::Bold, 0},
    {u"［＃太字］", RS::Bold | RS::BoldToLineEnd, 0},
    {u"［＃ゴシック体］", RS::Bold | RS::BoldToLineEnd, 0},
    {u"［＃ここでゴシック体終わり］", 0, RS::Bold},
    {u"［＃ここで太字終わり］", 0, RS::Bold},
    {u"［＃太字終わり］", 0, RS::Bold | RS::BoldToLineEnd},
    {u"［＃ゴシック体終わり］", 0, RS::Bold | RS::BoldToLineEnd},
    {u"［＃斜体］", RS::Italic, 0},
    {u"［＃ここから斜体］", RS::Italic, 0},
    {u"［＃斜体終わり］", 0, RS::Italic},
    {u"［＃ここで斜体終わり］", 0, RS::Italic},
    {u"［＃割り注］", RS::Warichu, 0},
    {u"［＃ここから割り注］", RS::Warichu, 0},
    {u"［＃割り注終わり］", 0, RS::Warichu},
    {u"［＃ここで割り注終わり］", 0, RS::Warichu},
}};

// "［＃" or "［＃ここから", a size digit (one unit, or "１０"), then the given tail. Gives the step.
bool ParseSizeNote(std::u16string_view note, std::u16string_view tail, int& step) {
    // The longer opening is tested first because it also begins with the shorter one; the 6 and 2
    // are the lengths of the two in UTF-16 units.
    std::u16string_view rest;
    if (StartsWith(note, u"［＃ここから"))
        rest = note.substr(6);
    else if (StartsWith(note, u"［＃"))
        rest = note.substr(2);
    else
        return false;
    // Ten takes two units and is handled apart, as step 9. On failure step is left unchanged.
    if (StartsWith(rest, u"１０") && rest.substr(2) == tail) {
        step = 9;
        return true;
    }
    // The length test leaves exactly one unit before the tail, so rest[0] exists: "［＃２段階大きな文字］"
    // leaves "２" in front of the tail.
    if (rest.size() == tail.size() + 1 && rest.substr(1) == tail) {
        step = text::DigitToIndex(rest[0]);
        return true;
    }
    return false;
}

} // namespace

// Chooses from the range state alone, without any data of a run. Bold with a size comes before
// plain bold, which would otherwise hide the size; italic comes before the sizes, so italic text
// gets the Italic variant without a step.
FontChoice InitialFontChoice(uint32_t s) {
    const int step = StateStep(s);
    if ((s & RS::Bold) && (s & RS::Larger)) return Step(fonts::LargerSub, step);
    if ((s & RS::Bold) && (s & RS::Smaller)) return Step(fonts::SmallerSub, step);
    if (s & RS::Bold) return Variant(fonts::Sub);
    if (s & RS::Italic) return Variant(fonts::Italic);
    if (s & RS::Larger) return Step(fonts::LargerMain, step);
    if (s & RS::Smaller) return Step(fonts::SmallerMain, step);
    if (s & RS::Yokogumi) return Variant(fonts::Rotated);
    return Variant(fonts::Base);
}

// The order of the returns is the precedence: an upright mark beats everything, then kunojiten,
// then the alternative weight, italic, size, rotation and dash. A dash within a weight or size
// gets the dash font of that weight or size.
FontChoice ChooseRunFont(const RunFontInput& in) {
    const uint32_t s = in.rangeState;
    if (in.markedUpright) return FontChoice{fonts::Upright, -1, 0, true};
    if (in.kunojiten) return Variant(fonts::Odorizi);
    // All three bits of 0x214 must be set, hence the comparison with the mask rather than a test
    // for non-zero.
    const bool alt = (s & RS::Bold) || (in.annotationMode && (in.runFlags & 0x214) == 0x214);
    const bool ownLarger = in.annotationMode && (in.fontByte & 0x80);
    const bool ownSmaller = in.annotationMode && (in.fontByte & 0x40);
    const int ownStep = in.fontByte & 0x0F;
    // A size of the run itself overrides an opposite one of the range. In annotation mode, font
    // byte 0x83 inside a Smaller range gives larger = true, smaller = false and step 3. If both
    // sizes remain, larger wins, as it is tested first.
    const bool larger = ((s & RS::Larger) && !ownSmaller) || ownLarger;
    const bool smaller = ((s & RS::Smaller) && !ownLarger) || ownSmaller;
    const int largerStep = ownLarger ? ownStep : StateStep(s);
    const int smallerStep = ownSmaller ? ownStep : StateStep(s);
    if (alt && larger) return Step(in.dash ? fonts::LargerDashSubWeight : fonts::LargerSub, largerStep);
    if (alt && smaller) return Step(in.dash ? fonts::SmallerDashSubWeight : fonts::SmallerSub, smallerStep);
    if (alt) return Variant(in.dash ? fonts::DashSubWeight : fonts::Sub);
    if ((s & RS::Italic) || (in.fontByte & 0x20)) return Variant(fonts::Italic);
    if (larger) return Step(in.dash ? fonts::LargerDash : fonts::LargerMain, largerStep);
    // Reached only when larger is false, which means ownLarger is false too, so this condition
    // equals the value of smaller.
    if (ownSmaller || (s & RS::Smaller))
        return Step(in.dash ? fonts::SmallerDash : fonts::SmallerMain, smallerStep);
    if ((s & RS::Yokogumi) || (in.runFlags & 0x20)) return Variant(fonts::Rotated);
    if (in.dash) return Variant(fonts::Dash);
    return Variant(fonts::Base);
}

// The step fonts lie in one flat array, family after family. A family or step out of range, or an
// empty slot, ends in the Base font, so the result is null only if Base itself is.
fonts::GdiFontHandle FontOfChoice(const fonts::FontSet& set, const FontChoice& choice) {
    fonts::GdiFontHandle font = nullptr;
    if (choice.stepFamily >= 0 && choice.stepFamily < fonts::kFontStepFamilyCount && choice.step >= 0 &&
        choice.step < fonts::kFontStepCount)
        font = set.gdiStepFonts[choice.stepFamily * fonts::kFontStepCount + choice.step];
    else if (choice.stepFamily < 0 && choice.variant >= 0 && choice.variant < fonts::kFontSetVariantCount)
        font = set.gdiFonts[choice.variant];
    return font ? font : set.gdiFonts[fonts::Base];
}

// Chooses the font for an upright piece. There is no annotation mode here: the size bits of the
// font byte and the 0x214 flags count in any case.
FontChoice UprightPieceChoice(uint32_t state, uint16_t runFlags, uint8_t fontByte, bool bold, bool italic) {
    namespace RS = compose::RangeState;
    FontChoice c;
    c.leftAligned = true;
    const int stateStep = static_cast<int>(state >> RS::StepShift) & 0xF;
    const bool ownLarger = fontByte & 0x80, ownSmaller = fontByte & 0x40;
    const bool alt = (state & RS::Bold) || (runFlags & 0x214) == 0x214 || bold;
    const bool larger = (state & RS::Larger) || ownLarger;
    const bool smaller = (state & RS::Smaller) || ownSmaller;
    // Four bits can hold up to 15, so the step is limited to the last one; PieceHeightIn indexes
    // its tables with it unchecked.
    const int step = std::min((ownLarger || ownSmaller) ? (fontByte & 0xF) : stateStep, fonts::kFontStepCount - 1);
    // Small text at either side comes first and has one fixed font, so weight, size and italic
    // have no effect on it.
    if (state & (RS::SmallRight | RS::SmallLeft)) {
        c.variant = fonts::UprightRate5;
    } else if (alt && larger) {
        c.stepFamily = fonts::LargerSubUpright;
        c.step = step;
    } else if (alt && smaller) {
        c.stepFamily = fonts::SmallerSubUpright;
        c.step = step;
    } else if (larger) {
        c.stepFamily = fonts::LargerUpright;
        c.step = step;
    } else if (smaller) {
        c.stepFamily = fonts::SmallerUpright;
        c.step = step;
    } else if (alt) {
        c.variant = fonts::SubUpright;
    } else if ((state & RS::Italic) || (fontByte & 0x20) || italic) {
        c.variant = fonts::UprightItalic;
    } else {
        c.variant = fonts::Upright;
    }
    return c;
}

namespace {

// The height a choice's upright font has in a set's table of step heights, else its small or main height.
template <class Height>
Height PieceHeightIn(const std::array<std::array<Height, fonts::kFontStepCount>, 4>& steps, Height small, Height main,
                     const FontChoice& c) {
    // Must name the same four upright families that UprightPieceChoice assigns. A choice from any
    // other family ends in the default and gets the main height, unless its variant is
    // UprightRate5.
    switch (c.stepFamily) {
    case fonts::LargerSubUpright: return steps[fonts::LargerSubUprightHeights][c.step];
    case fonts::SmallerSubUpright: return steps[fonts::SmallerSubUprightHeights][c.step];
    case fonts::LargerUpright: return steps[fonts::LargerUprightHeights][c.step];
    case fonts::SmallerUpright: return steps[fonts::SmallerUprightHeights][c.step];
    default: break;
    }
    return c.variant == fonts::UprightRate5 ? small : main;
}

} // namespace

// The height in the GDI tables of the set; the D2D twin below reads the dw fields with the same
// selection.
int32_t UprightPieceHeight(const fonts::FontSet& set, const FontChoice& c) {
    return PieceHeightIn(set.gdiUprightStepHeights, set.uprightSmallHeight, set.uprightHeight, c);
}

float UprightPieceHeightD2D(const fonts::FontSet& set, const FontChoice& c) {
    return PieceHeightIn(set.dwUprightStepHeights, set.dwUprightSmallHeight, set.dwUprightHeight, c);
}

// Tries the exact texts first, then the size notes with their digit, then the ends of a size.
// Returns false with the state unchanged for a note it does not know.
bool ApplyRangeNote(std::u16string_view note, uint32_t& rangeState) {
    for (const BitNote& b : kBitNotes) {
        if (b.note == note) {
            rangeState = (rangeState & ~b.clear) | b.set;
            return true;
        }
    }
    int step = 0;
    if (ParseSizeNote(note, u"段階大きな文字］", step)) {
        // Larger and Smaller exclude each other and share the step bits, so opening one drops the
        // other and the old step. "［＃ここから１０段階大きな文字］" leaves Larger set with step 9.
        rangeState = (rangeState & ~(RS::Smaller | RS::StepBits)) | RS::Larger |
                     (static_cast<uint32_t>(step) << RS::StepShift);
        return true;
    }
    if (ParseSizeNote(note, u"段階小さな文字］", step)) {
        rangeState = (rangeState & ~(RS::Larger | RS::StepBits)) | RS::Smaller |
                     (static_cast<uint32_t>(step) << RS::StepShift);
        return true;
    }
    // Only beginning and end are compared, so forms with "ここで" in between match as well. Closing
    // clears the size altogether; an enclosing size is not brought back, as the state holds just
    // one.
    if (StartsWith(note, u"［＃") && EndsWith(note, u"大きな文字終わり］")) {
        rangeState &= ~(RS::Larger | RS::StepBits);
        return true;
    }
    if (StartsWith(note, u"［＃") && EndsWith(note, u"小さな文字終わり］")) {
        rangeState &= ~(RS::Smaller | RS::StepBits);
        return true;
    }
    return false;
}

// To be called at the end of a source line. Bold that was opened without BoldToLineEnd carries on
// into the next line.
void EndSourceLine(uint32_t& rangeState) {
    if (rangeState & RS::BoldToLineEnd) rangeState &= ~(RS::BoldToLineEnd | RS::Bold);
}

} // namespace render
