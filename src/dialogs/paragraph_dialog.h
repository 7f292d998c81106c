// Dialog 1052 "段落": alignment, indents, line spacing and tab width of the current paragraph format,
// edited on a working copy; each unit or mode change converts the shown values so that they keep
// describing the same lengths.
#pragma once

#include <array>
#include <cstdint>

#include "platform/base/handles.h"

namespace compose {
struct ParagraphFormat;
}
namespace fonts {
struct FontSet;
}
namespace settings {
struct ScaleContext;
}

namespace dialogs {

// Units: 0 centimetres, 1 inches, 2 relative (characters for indents and tabs, lines for spacing).
// Spacing modes: 0 at least the natural height plus the value, 1 fixed, 2 a multiple.
struct ParagraphDialogState {
    int16_t alignment = 0;
    int16_t indentUnit = 0;
    double firstLineIndent = 0;
    int16_t firstLineBad = 0;
    double followingIndent = 0;
    int16_t followingBad = 0;
    double endIndent = 0;
    int16_t endBad = 0;
    int16_t spacingMode = 0;
    int16_t spacingUnit = 0;
    double spacingValue = 0;
    int16_t valueBad = 0;
    double spaceBefore = 0;
    int16_t beforeBad = 0;
    double spaceAfter = 0;
    int16_t afterBad = 0;
    int16_t tabUnit = 0;
    double tabWidth = 0;
    int16_t tabBad = 0;
    double cmPerInch = 2.54;
    double naturalHeight = 0; // ascent + descent + gap of the font set, 4 decimals, in its unit
    double charWidth = 0;     // average character width, in the font set's unit
    int16_t fontUnit = 0;     // 0 centimetres, 1 inches
    uint8_t autoAdjust = 0;
    std::array<int32_t, 9> steps{500, 50, 25, 50, 5, 2, 50, 20, 1000};
    int16_t faceMark = 0; // "@" (64) for vertical writing
};

// The natural height N and the character width W in centimetres (unit 0) or inches (unit 1).
double NaturalHeightIn(const ParagraphDialogState& s, int16_t unit);
double CharWidthIn(const ParagraphDialogState& s, int16_t unit);

// The conversions of a unit or mode change (the state's values only; the dialog rewrites its edits).
void ChangeIndentUnit(ParagraphDialogState& s, int16_t unit);
void ChangeTabUnit(ParagraphDialogState& s, int16_t unit);
void ChangeSpacingUnit(ParagraphDialogState& s, int16_t unit);
void ChangeSpacingMode(ParagraphDialogState& s, int16_t mode);

// The fields of the dialog, in the order in which a refused OK looks for the first flagged one.
enum class ParagraphField { FirstLine, End, Following, SpacingValue, Before, After, TabWidth };
// One arrow click on a field's value: its step and lower bound by unit and mode.
double StepParagraphField(const ParagraphDialogState& s, ParagraphField field, double value, bool up);
// Sets the error flags of the range checks of OK; true when no flag is set.
bool CheckParagraphRanges(ParagraphDialogState& s);

intptr_t ParagraphDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Runs the dialog on the record's values; after OK writes them back (never the tab stops or the
// composer's fields) and returns true.
bool ShowParagraphDialog(compose::ParagraphFormat& record, platform::WindowHandle owner,
                         const settings::ScaleContext& scale, const fonts::FontSet& fontSet, bool autoAdjust);

} // namespace dialogs
