/*
 * Runs the paragraph format dialog on a working state and copies the result to the caller's record
 * only after OK. ShowParagraphDialog fills the state and starts the modal dialog;
 * ParagraphDialogProc finds it again through the window's user data and hands messages to Open,
 * OnCommand, OnSpin and Confirm. The edits are the way back into the state: whatever the code
 * writes into them returns as a change notification that OnCommand parses. Lengths are in
 * centimetres, inches or multiples of the font's own size, so a new unit or mode converts the
 * numbers and then rewrites the edits.
 */
#include "dialogs/paragraph_dialog.h"

#include <algorithm>
#include <cmath>

#include "compose/paragraph_format.h"
#include "dialogs/dialog_numbers.h"
#include "dialogs/settings_dialog_block.h"
#include "fonts/font_set.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/paragraph_dialog.h"
#include "settings/dialog_window.h"
#include "settings/numbers.h"
#include "settings/scale_context.h"

namespace dialogs {
namespace ui = platform::ui;
using namespace resources;

namespace {

constexpr int kFieldUnits = 8;
// The values are also the positions in kUnitNames: a list's selection index is stored as the unit
// unchanged, so the two orders must stay in step.
constexpr int16_t kCm = 0, kInch = 1, kRelative = 2;

double Round(double x, int k) {
    const double f = std::pow(10.0, k);
    return std::round(x * f) / f;
}

// Cut toward zero; a product such as 2.54 × 0.5 that lands a hair below its decimal stays on it.
double Trunc(double x, int k) {
    const double f = std::pow(10.0, k);
    const double scaled = x * f;
    // Without the nudge a product stored as 1269.9999999 would be cut to 1.269 instead of 1.27.
    // The nudge points away from zero, so negative values behave the same way.
    return std::trunc(scaled + (scaled >= 0 ? 1e-7 : -1e-7)) / f;
}

// Ties an edit and its spin control to the value and the error flag in the state through member
// pointers, so reading, writing, stepping and checking can share one loop over kFields.
struct FieldInfo {
    ParagraphField field;
    int32_t edit, spin;
    double ParagraphDialogState::*value;
    int16_t ParagraphDialogState::*bad;
    int decimals;
};
// The order matters when several fields are bad: Confirm reports the first one found here.
// SpacingValue has four decimals because it can be a line-height factor; its step scale and its
// rounding in CheckParagraphRanges go with that.
constexpr FieldInfo kFields[] = {
    {ParagraphField::FirstLine, kFirstIndentEdit, kFirstIndentSpin, &ParagraphDialogState::firstLineIndent,
     &ParagraphDialogState::firstLineBad, 3},
    {ParagraphField::End, kEndIndentEdit, kEndIndentSpin, &ParagraphDialogState::endIndent,
     &ParagraphDialogState::endBad, 3},
    {ParagraphField::Following, kFollowingIndentEdit, kFollowingIndentSpin,
     &ParagraphDialogState::followingIndent, &ParagraphDialogState::followingBad, 3},
    {ParagraphField::SpacingValue, kSpacingValueEdit, kSpacingValueSpin, &ParagraphDialogState::spacingValue,
     &ParagraphDialogState::valueBad, 4},
    {ParagraphField::Before, kSpaceBeforeEdit, kSpaceBeforeSpin, &ParagraphDialogState::spaceBefore,
     &ParagraphDialogState::beforeBad, 3},
    {ParagraphField::After, kSpaceAfterEdit, kSpaceAfterSpin, &ParagraphDialogState::spaceAfter,
     &ParagraphDialogState::afterBad, 3},
    {ParagraphField::TabWidth, kTabWidthEdit, kTabWidthSpin, &ParagraphDialogState::tabWidth,
     &ParagraphDialogState::tabBad, 3},
};

constexpr const char16_t* kUnitNames[] = {u"センチメートル", u"インチ", u"文字数"};
// The position is the spacing mode: 0 adds the value to the font's natural height, 1 is a fixed
// line height, 2 is a factor of the natural height.
constexpr const char16_t* kModeNames[] = {u"最小値＋", u"固定値", u"倍数"};
constexpr const char16_t* kHorizontalAlignments[] = {u"左揃え", u"中央揃え", u"右揃え", u"両端揃え"};
constexpr const char16_t* kVerticalAlignments[] = {u"上揃え", u"中央揃え", u"下揃え", u"両端揃え"};

// Null until WM_INITDIALOG has stored the pointer, so messages that arrive earlier must be checked
// for it.
ParagraphDialogState* StateOf(platform::WindowHandle dialog) {
    return reinterpret_cast<ParagraphDialogState*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
}

// Indents and the tab width converted from one unit to another.
double ConvertLength(const ParagraphDialogState& s, double x, int16_t from, int16_t to) {
    if (from == to) return x;
    const double c = s.cmPerInch;
    // From inches the result is cut to the three decimals the edits show; from characters it is
    // the count times the width, so 2 characters of 0.37 cm give 0.74.
    if (to == kCm) return from == kInch ? Trunc(c * x, 3) : x * CharWidthIn(s, kCm);
    if (to == kInch) return from == kCm ? x / c : x * CharWidthIn(s, kInch);
    const double w = CharWidthIn(s, from);
    // Lengths become a character count with two decimals: 1 cm at a width of 0.37 cm gives 2.7. A
    // width of 0 cannot be divided by, so the number then stays as it is.
    return w > 0 ? Round(x / w, 2) : x;
}

void Write(platform::WindowHandle dialog, const FieldInfo& f, double value) {
    // The edit reports the change, which reads the shown text back into the state.
    ui::SetDlgItemText(dialog, f.edit,
                       settings::FormatFixedNumber(value, f.decimals == 4 ? 7 : 6, f.decimals));
}

void WriteAll(platform::WindowHandle dialog, const ParagraphDialogState& s) {
    for (const FieldInfo& f : kFields)
        Write(dialog, f, s.*f.value);
}

void Select(platform::WindowHandle dialog, int32_t id, int index) {
    ui::SendDlgItemMessage(dialog, id, ui::CB_SETCURSEL, static_cast<uintptr_t>(index), 0);
}

int Selected(platform::WindowHandle dialog, int32_t id) {
    return static_cast<int>(ui::SendDlgItemMessage(dialog, id, ui::CB_GETCURSEL, 0, 0));
}

void Fill(platform::WindowHandle dialog, int32_t id, const char16_t* const* names, int count) {
    for (int i = 0; i < count; ++i)
        ui::SendDlgItemMessage(dialog, id, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(names[i]));
}

// The lists are filled before anything is selected, since a selection needs its entry to exist. A
// face name starting with "@" marks vertical text, which turns left and right into top and bottom
// in the labels and alignment names.
void Open(platform::WindowHandle dialog, ParagraphDialogState& s) {
    const bool vertical = s.faceMark == u'@';
    Fill(dialog, kAlignmentList, vertical ? kVerticalAlignments : kHorizontalAlignments, 4);
    ui::SetDlgItemText(dialog, kIndentSide1, vertical ? u"上" : u"左");
    ui::SetDlgItemText(dialog, kIndentSide2, vertical ? u"下" : u"右");
    ui::SetDlgItemText(dialog, kIndentSide3, vertical ? u"上" : u"左");
    for (int32_t id : {kIndentUnitList, kSpacingUnitList, kTabUnitList})
        Fill(dialog, id, kUnitNames, 3);
    Fill(dialog, kSpacingModeList, kModeNames, 3);
    Select(dialog, kAlignmentList, s.alignment);
    Select(dialog, kIndentUnitList, s.indentUnit);
    Select(dialog, kSpacingUnitList, s.spacingUnit);
    Select(dialog, kSpacingModeList, s.spacingMode);
    Select(dialog, kTabUnitList, s.tabUnit);
    // Passes a copy, because each edit written here sends a notification that changes the state
    // while the loop is still running.
    WriteAll(dialog, ParagraphDialogState(s));
    // With automatic adjustment only the alignment and the tab width stay editable.
    if (s.autoAdjust)
        for (int32_t id :
             {kIndentUnitList, kFirstIndentEdit, kEndIndentEdit, kFollowingIndentEdit, kSpacingUnitList,
              kSpacingModeList, kSpacingValueEdit, kSpaceBeforeEdit, kSpaceAfterEdit, kFirstIndentSpin,
              kEndIndentSpin, kFollowingIndentSpin, kSpacingValueSpin, kSpaceBeforeSpin, kSpaceAfterSpin})
            ui::EnableWindow(ui::GetDlgItem(dialog, id), false);
}

// The flags have two sources: text that could not be read, marked while typing or stepping, and
// values out of range, marked here just before the loop. A factor of 0.5 reads well but is still
// refused, since a factor must be at least 1. The dialog stays open with the whole text of the bad
// field selected.
void Confirm(platform::WindowHandle dialog, ParagraphDialogState& s) {
    CheckParagraphRanges(s);
    for (const FieldInfo& f : kFields)
        if (s.*f.bad) {
            platform::MessageBox(dialog, u"数値が正しく入力されていません。 ", u"RektaViewer",
                                 platform::kMbOk | platform::kMbIconWarning);
            const platform::WindowHandle edit = ui::GetDlgItem(dialog, f.edit);
            ui::SetFocus(edit);
            ui::SendMessage(edit, ui::EM_SETSEL, 0, -1);
            return;
        }
    ui::EndDialog(dialog, ui::IDOK);
}

bool OnCommand(platform::WindowHandle dialog, ParagraphDialogState& s, int32_t id, uint32_t code) {
    for (const FieldInfo& f : kFields)
        if (id == f.edit) {
            // Runs for any notification of the edit, including those caused by Write. A readable
            // text also clears a flag that an earlier range check had set.
            s.*f.bad = ReadDoubleField(ui::GetDlgItemText(dialog, f.edit), kFieldUnits, s.*f.value) ? 0 : 1;
            return true;
        }
    const int chosen = Selected(dialog, id);
    switch (id) {
    case kAlignmentList:
        // No other field depends on the alignment, so it is stored without looking at the
        // notification code.
        s.alignment = static_cast<int16_t>(chosen);
        return true;
    case kIndentUnitList:
    case kTabUnitList:
    case kSpacingUnitList:
    case kSpacingModeList: {
        // Only a choice converts; opening or closing the list leaves both lists as they are.
        if (code != ui::CBN_SELCHANGE || chosen < 0 || chosen > 2) return true;
        const auto v = static_cast<int16_t>(chosen);
        if (id == kIndentUnitList && v != s.indentUnit) ChangeIndentUnit(s, v);
        if (id == kTabUnitList && v != s.tabUnit) ChangeTabUnit(s, v);
        if (id == kSpacingUnitList && v != s.spacingUnit) ChangeSpacingUnit(s, v);
        if (id == kSpacingModeList && v != s.spacingMode) ChangeSpacingMode(s, v);
        // Changing the spacing unit can change the mode and the reverse, so both lists are set
        // again from the state. CB_SETCURSEL sends no CBN_SELCHANGE, so this does not come back
        // here as a new choice.
        Select(dialog, kSpacingModeList, s.spacingMode);
        Select(dialog, kSpacingUnitList, s.spacingUnit);
        WriteAll(dialog, ParagraphDialogState(s));
        return true;
    }
    default:
        return false;
    }
}

// Steps from the text in the edit. Text that cannot be read is marked bad and left for the user to
// correct.
void OnSpin(platform::WindowHandle dialog, ParagraphDialogState& s, int32_t spin, bool up) {
    for (const FieldInfo& f : kFields)
        if (spin == f.spin) {
            double read = 0;
            if (!ReadDoubleField(ui::GetDlgItemText(dialog, f.edit), kFieldUnits, read)) {
                s.*f.bad = 1;
                return;
            }
            // The state is not set here: writing the edit triggers OnCommand, which stores the new
            // value and clears the flag.
            Write(dialog, f, StepParagraphField(s, f.field, read, up));
            return;
        }
}

} // namespace

// The font's height is held in the font's own unit and converted only between centimetres and
// inches; for kRelative it comes back unconverted.
double NaturalHeightIn(const ParagraphDialogState& s, int16_t unit) {
    if (unit == kCm && s.fontUnit == kInch) return s.naturalHeight * s.cmPerInch;
    if (unit == kInch && s.fontUnit == kCm) return s.naturalHeight / s.cmPerInch;
    return s.naturalHeight;
}

double CharWidthIn(const ParagraphDialogState& s, int16_t unit) {
    if (unit == kCm && s.fontUnit == kInch) return s.charWidth * s.cmPerInch;
    if (unit == kInch && s.fontUnit == kCm) return s.charWidth / s.cmPerInch;
    return s.charWidth;
}

// The old unit must stay in the state until all three indents are converted, because ConvertLength
// needs it as the source.
void ChangeIndentUnit(ParagraphDialogState& s, int16_t unit) {
    for (double* x : {&s.firstLineIndent, &s.followingIndent, &s.endIndent})
        *x = ConvertLength(s, *x, s.indentUnit, unit);
    s.indentUnit = unit;
}

void ChangeTabUnit(ParagraphDialogState& s, int16_t unit) {
    s.tabWidth = ConvertLength(s, s.tabWidth, s.tabUnit, unit);
    s.tabUnit = unit;
}

// Centimetres and inches convert directly. Going to or from the relative unit goes through the
// natural height and also switches the mode, because a relative value is a factor of the height
// and an absolute one is a length.
void ChangeSpacingUnit(ParagraphDialogState& s, int16_t unit) {
    const int16_t from = s.spacingUnit;
    if (from == unit) return;
    double &v = s.spacingValue, &b = s.spaceBefore, &a = s.spaceAfter;
    const double c = s.cmPerInch;
    if (from == kInch && unit == kCm) {
        // In mode 2 the value is a factor without a unit, so only the spaces before and after are
        // scaled.
        if (s.spacingMode != 2) v = Trunc(c * v, 4);
        b = Trunc(c * b, 3);
        a = Trunc(c * a, 3);
    } else if (from == kCm && unit == kInch) {
        if (s.spacingMode != 2) v = v / c;
        b /= c;
        a /= c;
    } else if (from == kRelative) {
        const double m = NaturalHeightIn(s, unit);
        // A factor becomes the extra over the natural height, which is mode 0: with a height of
        // 0.5, a factor of 1.5 gives 0.5 × 1.5 − 0.5 = 0.25.
        s.spacingMode = 0;
        v = m * v - m;
        b *= m;
        a *= m;
    } else if (const double m = NaturalHeightIn(s, from); m > 0) {
        // Both modes end as a factor of the height: with a height of 0.5, a fixed 0.75 and an
        // extra of 0.25 each give 1.5.
        v = s.spacingMode == 1 ? v / m : (m + v) / m;
        b /= m;
        a /= m;
        s.spacingMode = 2;
    }
    s.spacingUnit = unit;
}

// Keeps the resulting line height the same while its meaning changes. Mode 2 goes with the
// relative unit, so entering or leaving it also sets the spacing unit.
void ChangeSpacingMode(ParagraphDialogState& s, int16_t mode) {
    const int16_t from = s.spacingMode;
    if (from == mode) return;
    double &v = s.spacingValue, &b = s.spaceBefore, &a = s.spaceAfter;
    if (from == 2) {
        // Leaving the factor mode goes to centimetres, even for a font measured in inches. A
        // height of 0.2 inch is 0.508 cm, so a factor of 1.5 becomes a fixed 0.762 or an extra of
        // 0.254.
        const double k = NaturalHeightIn(s, kCm);
        s.spacingUnit = kCm;
        v = mode == 1 ? k * v : k * v - k;
        b *= k;
        a *= k;
    } else if (mode == 2) {
        const double m = NaturalHeightIn(s, s.spacingUnit);
        if (m > 0) {
            v = from == 0 ? (m + v) / m : v / m;
            b /= m;
            a /= m;
        }
        s.spacingUnit = kRelative;
    } else {
        const double m = NaturalHeightIn(s, s.spacingUnit);
        // Between the two length modes only the natural height is added or taken off. A fixed 0.4
        // with a height of 0.5 gives −0.1, which CheckParagraphRanges then marks as bad.
        v = mode == 1 ? v + m : v - m;
    }
    s.spacingMode = mode;
}

// Picks the step size from the state's table by field and unit, and returns the new value without
// storing it. Entries 0 to 2 serve indents and tab, 3 to 5 the spaces before and after, 6 to 8 the
// spacing value. The indents have no lower bound, so they can go negative.
double StepParagraphField(const ParagraphDialogState& s, ParagraphField field, double value, bool up) {
    auto step = [&](int index) { return s.steps[static_cast<size_t>(index)]; };
    int32_t scale = 1000, by = 0;
    bool bounded = false;
    double bound = 0;
    switch (field) {
    case ParagraphField::FirstLine:
    case ParagraphField::End:
    case ParagraphField::Following:
        by = step(s.indentUnit == kCm ? 1 : s.indentUnit == kInch ? 2 : 0);
        break;
    case ParagraphField::Before:
    case ParagraphField::After:
        by = step(s.spacingUnit == kCm ? 4 : s.spacingUnit == kInch ? 5 : 3);
        bounded = true;
        break;
    case ParagraphField::SpacingValue:
        // Matches the four decimals of this field in kFields; the others use 1000 for three.
        scale = 10000;
        bounded = true;
        if (s.spacingMode == 2) {
            by = step(8);
            bound = 1.0;
        } else {
            by = step(s.spacingUnit == kInch ? 7 : 6);
            bound = s.spacingMode == 1 ? NaturalHeightIn(s, s.spacingUnit) : 0;
        }
        break;
    case ParagraphField::TabWidth:
        by = step(s.tabUnit == kCm ? 1 : s.tabUnit == kInch ? 2 : 0);
        bounded = true;
        bound = s.tabUnit == kRelative ? 1.0 : CharWidthIn(s, s.tabUnit);
        break;
    }
    double v = StepScaledValue(value, scale, by, up, false);
    // The bound holds only on the way down: a factor stepping to 0.95 stops at 1.0, while a step
    // up from a value below the bound is left as it is.
    if (!up && bounded) v = std::max(v, bound);
    return v;
}

// Only sets flags and never clears them, so the result also counts fields whose text was
// unreadable. Clearing happens when the edit is read again.
bool CheckParagraphRanges(ParagraphDialogState& s) {
    // Rounded to the four decimals of the edit, so that a typed minimum passes: 0.1667 inch is
    // 0.423418 cm, and the text 0.4234 would otherwise be too small. In the font's own unit the
    // height was already rounded when the dialog was opened.
    const double n =
        s.spacingUnit == s.fontUnit ? s.naturalHeight : Round(NaturalHeightIn(s, s.spacingUnit), 4);
    const double lowest = s.spacingMode == 0 ? 0 : s.spacingMode == 1 ? n : 1.0;
    if (s.spacingValue < lowest) s.valueBad = 1;
    if (s.spaceBefore < 0) s.beforeBad = 1;
    if (s.spaceAfter < 0) s.afterBad = 1;
    // The tab must be at least one character wide, compared at the three decimals its edit shows.
    const double tabLowest = s.tabUnit == kRelative ? 1.0 : Round(CharWidthIn(s, s.tabUnit), 3);
    if (s.tabWidth < tabLowest) s.tabBad = 1;
    for (const FieldInfo& f : kFields)
        if (s.*f.bad) return false;
    return true;
}

intptr_t ParagraphDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case ui::WM_INITDIALOG:
        settings::SetCurrentDialogWindow(dialog);
        // Must come before Open, whose writes to the edits already send WM_COMMAND messages that
        // look up the state.
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        if (ParagraphDialogState* s = StateOf(dialog)) Open(dialog, *s);
        return 1;
    case ui::WM_COMMAND: {
        ParagraphDialogState* s = StateOf(dialog);
        const auto id = static_cast<int32_t>(ui::LoWord(wParam));
        if (id == ui::IDOK) {
            if (s) Confirm(dialog, *s);
            return 1;
        }
        if (id == ui::IDCANCEL) {
            ui::EndDialog(dialog, ui::IDCANCEL);
            return 1;
        }
        return s && OnCommand(dialog, *s, id, ui::HiWord(wParam)) ? 1 : 0;
    }
    case ui::WM_NOTIFY: {
        const auto* h = reinterpret_cast<const ui::NotifyHeader*>(lParam);
        ParagraphDialogState* s = StateOf(dialog);
        // The code is checked before lParam is read as NmUpDown, since other notifications carry
        // other structures. A negative delta counts as a step up.
        if (!h || !s || h->code != ui::UDN_DELTAPOS) return 0;
        OnSpin(dialog, *s, static_cast<int32_t>(h->idFrom),
               reinterpret_cast<const ui::NmUpDown*>(lParam)->delta < 0);
        return 1; // the dialog steps the value itself
    }
    case ui::WM_CLOSE:
        ui::EndDialog(dialog, ui::IDCANCEL);
        return 1;
    default:
        return 0;
    }
}

// Returns true after OK, even if nothing was changed. On cancel, or if the dialog could not be
// run, the record stays untouched.
bool ShowParagraphDialog(compose::ParagraphFormat& record, platform::WindowHandle owner,
                         const settings::ScaleContext& scale, const fonts::FontSet& fontSet,
                         bool autoAdjust) {
    ParagraphDialogState s;
    s.alignment = record.alignment;
    s.indentUnit = record.indentUnit;
    s.firstLineIndent = record.firstLineIndent;
    s.followingIndent = record.followingIndent;
    s.endIndent = record.endIndent;
    s.spacingMode = record.spacingMode;
    s.spacingUnit = record.spacingUnit;
    s.spacingValue = record.spacingValue;
    s.spaceBefore = record.spaceBefore;
    s.spaceAfter = record.spaceAfter;
    s.tabUnit = record.tabUnit;
    s.tabWidth = record.tabWidth;
    s.cmPerInch = scale.cmPerInch;
    // Rounded to four decimals like the spacing edit, so the lowest fixed height can be entered
    // exactly as shown.
    s.naturalHeight = Round(fontSet.ascent + fontSet.descent + fontSet.leading, 4);
    s.charWidth = fontSet.aveCharWidth;
    s.fontUnit = fontSet.metricUnit;
    s.autoAdjust = autoAdjust ? 1 : 0;
    s.faceMark = static_cast<int16_t>(fontSet.logFont.lfFaceName[0]);
    // The state is a local whose address the dialog keeps, which works because the call returns
    // only once the modal dialog has ended.
    const intptr_t result = settings::ModalDialogBox(kParagraphDialog, owner, ParagraphDialogProc,
                                                     reinterpret_cast<intptr_t>(&s));
    // Undoes the registration made in WM_INITDIALOG, and does so before the result is looked at,
    // so that cancelling clears it too.
    settings::SetCurrentDialogWindow(0);
    if (result != ui::IDOK) return false;
    record.alignment = s.alignment;
    record.indentUnit = s.indentUnit;
    record.firstLineIndent = s.firstLineIndent;
    record.followingIndent = s.followingIndent;
    record.endIndent = s.endIndent;
    record.spacingUnit = s.spacingUnit;
    record.spaceBefore = s.spaceBefore;
    record.spaceAfter = s.spaceAfter;
    record.spacingMode = s.spacingMode;
    record.spacingValue = s.spacingValue;
    record.tabUnit = s.tabUnit;
    record.tabWidth = s.tabWidth;
    return true;
}

} // namespace dialogs
