// Dialog 1052 "段落": its unit and mode conversions and arrow steps as functions, and the dialog driven
// headless on a paragraph format and a font set.
#include <gtest/gtest.h>

#include <string>

#include "compose/paragraph_format.h"
#include "dialogs/paragraph_dialog.h"
#include "fonts/font_set.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/paragraph_dialog.h"
#include "resources/viewer_resources.h"
#include "settings/dialog_window.h"
#include "settings/scale_context.h"

namespace dialogs {
namespace {

namespace ui = platform::ui;
using namespace resources;

// A font set in centimetres: natural height 0.6 cm, characters 0.4 cm wide.
ParagraphDialogState CentimetreFont() {
    ParagraphDialogState s;
    // The two metrics every conversion below rests on: one line is 0.6 cm and one character 0.4
    // cm, so 1.5 lines make 0.9 cm and 2 characters 0.8 cm.
    s.naturalHeight = 0.6;
    s.charWidth = 0.4;
    // Both metrics are in centimetres. Units are numbered 0 centimetres, 1 inches and 2 relative,
    // which means characters for indents and tabs and lines for spacing.
    s.fontUnit = 0;
    return s;
}

// Each row runs through the indent and the tab conversion with the same expected result, so the
// two must keep the same arithmetic. Conversions between characters and inches pass through
// centimetres: 2.54 characters are 1.016 cm, hence 0.4 in.
TEST(ParagraphRules, IndentAndTabUnitChanges) {
    struct Case {
        int16_t from, to;
        double x, expected;
    };
    // Rounding depends on the target unit. To centimetres the third decimal is cut, so 0.3937 in,
    // which is 0.999998 cm, becomes 0.999. To characters the result is rounded to two decimals, so
    // 0.123 / 0.4 = 0.3075 becomes 0.31.
    const Case cases[] = {
        {1, 0, 1.0, 2.540}, {1, 0, 0.3937, 0.999}, // cut, not rounded
        {0, 1, 2.54, 1.0},  {2, 0, 2.0, 0.8},      {2, 1, 2.54, 0.4},
        {0, 2, 1.0, 2.5},   {1, 2, 1.0, 6.35},     {0, 2, 0.123, 0.31}, // two decimals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "->" << c.to << " " << c.x);
        ParagraphDialogState s = CentimetreFont();
        s.indentUnit = c.from;
        s.firstLineIndent = s.followingIndent = s.endIndent = c.x;
        ChangeIndentUnit(s, c.to);
        EXPECT_NEAR(s.firstLineIndent, c.expected, 1e-9);
        EXPECT_NEAR(s.endIndent, c.expected, 1e-9);
        EXPECT_EQ(s.indentUnit, c.to);
        // A second state keeps the tab conversion independent of the indent conversion just made.
        ParagraphDialogState t = CentimetreFont();
        t.tabUnit = c.from;
        t.tabWidth = c.x;
        ChangeTabUnit(t, c.to);
        EXPECT_NEAR(t.tabWidth, c.expected, 1e-9);
    }
}

// The spacing value means something different in each mode: 0 is the extra space above the natural
// height, 1 the whole line height, 2 a multiple of the natural height. A switch must therefore add
// or remove one natural height, while the spaces before and after are only rescaled.
TEST(ParagraphRules, SpacingModeAndUnitChangesKeepTheLengths) {
    struct Case {
        const char* what;
        int16_t mode, unit;
        double v, b, a;
        bool byMode; // a mode change, else a unit change
        int16_t to;
        // Mode and unit are both expected because changing one can force the other. Leaving the
        // multiple lands in centimetres, and leaving the relative unit lands in mode 0, whereas a
        // change between inches and centimetres keeps the mode.
        int16_t modeAfter, unitAfter;
        double vAfter, bAfter, aAfter;
    };
    // Worked at 0.6 cm a line: 1.5 lines to at-least is (1.5 - 1) * 0.6 = 0.3, to fixed 1.5 * 0.6
    // = 0.9. Back again, at-least 0.3 gives (0.3 + 0.6) / 0.6 = 1.5 and fixed 1.2 gives 1.2 / 0.6
    // = 2.0. A space before of 0.6 cm becomes 1 line with no height added.
    const Case cases[] = {
        {"multiple 1.5 to at-least", 2, 2, 1.5, 0.5, 0, true, 0, 0, 0, 0.3, 0.3, 0},
        {"multiple to fixed", 2, 2, 1.5, 0, 1, true, 1, 1, 0, 0.9, 0, 0.6},
        {"at-least to fixed", 0, 0, 0.2, 0, 0, true, 1, 1, 0, 0.8, 0, 0},
        {"fixed to at-least", 1, 0, 0.8, 0, 0, true, 0, 0, 0, 0.2, 0, 0},
        {"at-least to multiple", 0, 0, 0.3, 0.6, 0, true, 2, 2, 2, 1.5, 1.0, 0},
        {"fixed to multiple", 1, 0, 0.9, 0, 0.3, true, 2, 2, 2, 1.5, 0, 0.5},
        {"relative to centimetres", 2, 2, 1.5, 1, 0, false, 0, 0, 0, 0.3, 0.6, 0},
        {"centimetres to relative (fixed)", 1, 0, 1.2, 0, 0, false, 2, 2, 2, 2.0, 0, 0},
        {"centimetres to relative (at least)", 0, 0, 0.3, 0, 0, false, 2, 2, 2, 1.5, 0, 0},
        {"inches to centimetres", 1, 1, 1.0, 0.5, 0.3937, false, 0, 1, 0, 2.54, 1.27, 0.999},
        {"centimetres to inches", 1, 0, 2.54, 0, 0, false, 1, 1, 1, 1.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParagraphDialogState s = CentimetreFont();
        s.spacingMode = c.mode;
        s.spacingUnit = c.unit;
        s.spacingValue = c.v;
        s.spaceBefore = c.b;
        s.spaceAfter = c.a;
        if (c.byMode)
            ChangeSpacingMode(s, c.to);
        else
            ChangeSpacingUnit(s, c.to);
        EXPECT_EQ(s.spacingMode, c.modeAfter);
        EXPECT_EQ(s.spacingUnit, c.unitAfter);
        EXPECT_EQ(s.spacingUnit == 2, s.spacingMode == 2); // the invariant of the two lists
        EXPECT_NEAR(s.spacingValue, c.vAfter, 1e-9);
        EXPECT_NEAR(s.spaceBefore, c.bAfter, 1e-9);
        EXPECT_NEAR(s.spaceAfter, c.aAfter, 1e-9);
    }
}

// An arrow moves to the next mark of a grid instead of adding a fixed amount to the value, and the
// grid depends on the field and its unit. The lower bound depends on the spacing mode too.
TEST(ParagraphRules, ArrowStepsAndTheirLowerBounds) {
    struct Case {
        const char* what;
        ParagraphField field;
        int16_t unit, mode;
        double value;
        bool up;
        double expected;
    };
    using F = ParagraphField;
    // Snapping shows in -0.07 going up to -0.05 and in 1.2 characters going to 1.5, not 1.7.
    // Indents may be negative, so -0.03 steps down past zero to -0.05, while spaces stop at 0, a
    // multiple at 1, a fixed height at 0.6 cm and a tab at one character.
    const Case cases[] = {
        {"indent up", F::FirstLine, 0, 0, -0.07, true, -0.05},
        {"indent down", F::FirstLine, 0, 0, -0.03, false, -0.05},
        {"indent inches", F::End, 1, 0, 0.1, true, 0.125},
        {"indent characters", F::Following, 2, 0, 1.2, true, 1.5},
        {"before stops at 0", F::Before, 0, 0, 0.003, false, 0},
        {"after in lines", F::After, 2, 2, 0.1, true, 0.15},
        {"multiple stops at 1", F::SpacingValue, 2, 2, 1.05, false, 1.0},
        {"multiple up", F::SpacingValue, 2, 2, 1.5, true, 1.6},
        {"fixed stops at the natural height", F::SpacingValue, 0, 1, 0.6, false, 0.6},
        {"at-least stops at 0", F::SpacingValue, 0, 0, 0.003, false, 0},
        {"one character stays", F::TabWidth, 2, 0, 1.0, false, 1.0},
        {"tab in centimetres stops at a character", F::TabWidth, 0, 0, 0.42, false, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParagraphDialogState s = CentimetreFont();
        // One unit per row is enough: it is set for all three groups, and the field passed to the
        // step decides which of them counts.
        s.indentUnit = s.tabUnit = c.unit;
        s.spacingUnit = c.unit;
        s.spacingMode = c.mode;
        // The current value goes in as an argument and the new one comes back as the result, so
        // the state supplies only the units, the mode and the font metrics.
        EXPECT_NEAR(StepParagraphField(s, c.field, c.value, c.up), c.expected, 1e-9);
    }
}

// The check goes on after the first bad field: the fixed height and the space after are both
// flagged in one call, and the flags tell which fields failed.
TEST(ParagraphRules, RangesCheckedByOk) {
    ParagraphDialogState s = CentimetreFont();
    s.spacingMode = 1;
    s.spacingValue = 0.5; // below the natural height
    s.spaceAfter = -0.1;
    s.tabUnit = 2;
    // Exactly one character is the smallest tab width accepted, so this field must stay unflagged
    // beside the two bad ones.
    s.tabWidth = 1.0;
    EXPECT_FALSE(CheckParagraphRanges(s));
    EXPECT_EQ(s.valueBad, 1);
    EXPECT_EQ(s.beforeBad, 0);
    EXPECT_EQ(s.afterBad, 1);
    EXPECT_EQ(s.tabBad, 0);
    // The bounds themselves are in range: a multiple of 1.0 and a tab of 0.4 cm, which is one
    // character, both pass.
    ParagraphDialogState t = CentimetreFont();
    t.spacingMode = 2;
    t.spacingUnit = 2;
    t.spacingValue = 1.0;
    t.tabWidth = 0.4;
    EXPECT_TRUE(CheckParagraphRanges(t));
}

// Sets up a paragraph format with a different unit for each group (indents in inches, spacing in
// lines, tab in characters) so that a mixed-up unit changes a visible number. Each test installs a
// modal driver that plays the user inside ShowParagraphDialog and has to end by pressing OK or
// Cancel.
class ParagraphDialog : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterViewerResources();
        compose::InitParagraphFormat(record);
        record.indentUnit = 1;
        record.firstLineIndent = 1.0;
        record.spacingMode = 2;
        record.spacingUnit = 2;
        record.spacingValue = 1.6;
        record.tabUnit = 2;
        record.tabWidth = 4.0;
        // A field the dialog does not edit, set to a nonzero value so that a record overwritten as
        // a whole would be noticed.
        record.tabStopCount = 1;
        font.metricUnit = 0;
        // Ascent, descent and leading add up to 0.35 + 0.1 + 0.15 = 0.6 cm, the same natural
        // height as in the function tests above.
        font.ascent = 0.35;
        font.descent = 0.1;
        font.leading = 0.15;
        font.aveCharWidth = 0.4;
        // The leading @ is the Windows mark of a face for vertical writing; it is what makes the
        // dialog use the top and bottom wording.
        platform::CopyToFixed(font.logFont.lfFaceName, u"@Noto Serif CJK JP");
        // The recorded boxes outlive a single test, and some tests here count them, so each one
        // has to start with none.
        platform::ClearRecordedMessageBoxes();
    }
    // The drivers are lambdas that capture locals of the test by reference, so none may stay
    // installed once the test has returned.
    void TearDown() override { ui::SetModalDriver(nullptr); }
    // Reads a combo box through its messages, in list order. An empty list gives an empty vector,
    // and an entry must fit in 31 characters plus the terminator.
    static std::vector<std::u16string> Entries(platform::WindowHandle d, int32_t id) {
        std::vector<std::u16string> out;
        for (intptr_t i = 0; i < ui::SendDlgItemMessage(d, id, ui::CB_GETCOUNT, 0, 0); ++i) {
            char16_t b[32] = {};
            ui::SendDlgItemMessage(d, id, ui::CB_GETLBTEXT, i, reinterpret_cast<intptr_t>(b));
            out.push_back(b);
        }
        return out;
    }
    compose::ParagraphFormat record;
    fonts::FontSet font;
    settings::ScaleContext scale;
};

// Vertical writing names the alignments and sides by top and bottom; the run-time first line spacing
// 1.6 shows as a multiple; the unit switch shows 1.000 in as 2.540 cm; OK writes the record back and
// leaves its tab stops.
TEST_F(ParagraphDialog, VerticalWritingAndAUnitSwitch) {
    std::vector<std::u16string> alignments;
    std::u16string sides, spacing, mode, indent;
    // The texts are copied out here and compared after the call, because the dialog is gone by
    // then.
    ui::SetModalDriver([&](platform::WindowHandle d) {
        EXPECT_EQ(settings::CurrentDialogWindow(), d);
        EXPECT_EQ(ui::GetWindowText(d), u"段落");
        alignments = Entries(d, kAlignmentList);
        // Joined in order, the three labels can be compared at once, and a wrong one shows by its
        // position.
        sides = ui::GetDlgItemText(d, kIndentSide1) + ui::GetDlgItemText(d, kIndentSide2) +
                ui::GetDlgItemText(d, kIndentSide3);
        spacing = ui::GetDlgItemText(d, kSpacingValueEdit);
        mode = ui::GetDlgItemText(d, kSpacingModeList);
        ui::UserSelect(ui::GetDlgItem(d, kIndentUnitList), 0);
        indent = ui::GetDlgItemText(d, kFirstIndentEdit);
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
    });
    EXPECT_TRUE(ShowParagraphDialog(record, 0, scale, font, false));
    // The current dialog window is set while the dialog runs and has to be back to none after it
    // closes.
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    EXPECT_EQ(alignments, (std::vector<std::u16string>{u"上揃え", u"中央揃え", u"下揃え", u"両端揃え"}));
    EXPECT_EQ(sides, u"上下上");
    // Spacing values are shown with four decimals, indents with three.
    EXPECT_EQ(spacing, u"1.6000");
    EXPECT_EQ(mode, u"倍数");
    EXPECT_EQ(indent, u"2.540");
    EXPECT_EQ(record.indentUnit, 0);
    EXPECT_DOUBLE_EQ(record.firstLineIndent, 2.54);
    EXPECT_EQ(record.tabStopCount, 1);
}

// "倍数" 1.5 to "最小値＋" at a natural height of 0.6 cm shows 0.3 cm with the unit list on centimetres.
TEST_F(ParagraphDialog, ModeSwitchShowsTheSameSpacing) {
    // Replaces the 1.6 of the fixture; (1.5 - 1) * 0.6 gives an even 0.3.
    record.spacingValue = 1.5;
    std::u16string value, unit;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        ui::UserSelect(ui::GetDlgItem(d, kSpacingModeList), 0);
        value = ui::GetDlgItemText(d, kSpacingValueEdit);
        unit = ui::GetDlgItemText(d, kSpacingUnitList);
        ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
    });
    EXPECT_FALSE(ShowParagraphDialog(record, 0, scale, font, false));
    EXPECT_EQ(value, u"0.3000");
    EXPECT_EQ(unit, u"センチメートル");
    EXPECT_DOUBLE_EQ(record.spacingValue, 1.5); // cancelled: the record is untouched
    EXPECT_EQ(record.spacingMode, 2);
}

// The last entry of a unit list, characters, converts like the others: 1 in at 0.4 cm a character shows
// as 6.350 characters and OK writes the indent in characters.
TEST_F(ParagraphDialog, TheCharacterUnitIsChosenLikeTheOthers) {
    std::u16string indent, unit;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        ui::UserSelect(ui::GetDlgItem(d, kIndentUnitList), 2);
        indent = ui::GetDlgItemText(d, kFirstIndentEdit);
        unit = ui::GetDlgItemText(d, kIndentUnitList);
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
    });
    EXPECT_TRUE(ShowParagraphDialog(record, 0, scale, font, false));
    EXPECT_EQ(indent, u"6.350");
    EXPECT_EQ(unit, u"文字数");
    EXPECT_EQ(record.indentUnit, 2);
    // 2.54 / 0.4 is exactly 6.35, so rounding to two decimals loses nothing here.
    EXPECT_DOUBLE_EQ(record.firstLineIndent, 6.35);
}

// A tab width followed by a letter: OK shows the message and selects the tab width; the arrows leave
// such a text alone; mended, OK closes.
TEST_F(ParagraphDialog, MalformedTabWidthIsRefused) {
    bool stayed = false, focused = false;
    std::u16string afterSpin;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        ui::UserType(ui::GetDlgItem(d, kTabWidthEdit), u"4.0x");
        // The arrow is pressed on the malformed text before OK, so the text read next shows
        // whether the step touched it.
        ui::UserSpin(ui::GetDlgItem(d, kTabWidthSpin), true);
        afterSpin = ui::GetDlgItemText(d, kTabWidthEdit);
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
        // Taken right after the refused OK: the dialog must still exist and be visible, with the
        // focus in the faulty edit.
        stayed = ui::IsWindow(d) && ui::IsWindowVisible(d);
        focused = ui::GetFocus() == ui::GetDlgItem(d, kTabWidthEdit);
        ui::UserType(ui::GetDlgItem(d, kTabWidthEdit), u"2");
        // The tab is in characters, so one step up from 2 gives the 2.5 expected in the record,
        // which also shows that stepping works again once the text is a number.
        ui::UserSpin(ui::GetDlgItem(d, kTabWidthSpin), true);
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
    });
    EXPECT_TRUE(ShowParagraphDialog(record, 0, scale, font, false));
    EXPECT_EQ(afterSpin, u"4.0x");
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(focused);
    const auto boxes = platform::RecordedMessageBoxes();
    // Exactly one box: neither the arrow on the bad text nor the second OK may add another. The
    // assertion stops the test before boxes[0] is read from an empty list.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"数値が正しく入力されていません。 ");
    EXPECT_DOUBLE_EQ(record.tabWidth, 2.5);
}

// With automatic adjustment only the alignment and the tab stay editable.
TEST_F(ParagraphDialog, AutomaticAdjustmentLeavesAlignmentAndTab) {
    std::vector<bool> enabled;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        // The order of these ids is the order of the expected flags below: three controls of the
        // alignment and tab groups, then three of the indent and spacing groups.
        for (int32_t id : {kAlignmentList, kTabUnitList, kTabWidthEdit, kIndentUnitList, kSpacingValueEdit,
                           kSpaceAfterSpin})
            enabled.push_back(ui::IsWindowEnabled(ui::GetDlgItem(d, id)));
        ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
    });
    ShowParagraphDialog(record, 0, scale, font, true);
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, false, false, false}));
}

// Each number is shown in its own edit from its own field and a value typed there is stored there alone;
// the alignment list shows and stores its first and last entries.
TEST_F(ParagraphDialog, EachFieldIsShownAndStoredInItsOwnPlace) {
    // Ties an edit to its record field through a member pointer, so one loop can fill, type and
    // check them all.
    struct Row {
        int32_t edit;
        double compose::ParagraphFormat::*field;
        double stored;
        const char16_t *shown, *typed;
        double taken;
    };
    using P = compose::ParagraphFormat;
    // Within the stored column and within the typed column no number occurs twice, so two swapped
    // fields cannot pass. The typed values also respect the lower bounds, for instance 2.5 for a
    // multiple and 3.5 characters for the tab, or OK would refuse them.
    const Row rows[] = {
        {kFirstIndentEdit, &P::firstLineIndent, 1.125, u"1.125", u"0.75", 0.75},
        {kFollowingIndentEdit, &P::followingIndent, 0.25, u"0.250", u"0.625", 0.625},
        {kEndIndentEdit, &P::endIndent, 0.5, u"0.500", u"0.875", 0.875},
        {kSpacingValueEdit, &P::spacingValue, 1.6, u"1.6000", u"2.5", 2.5},
        {kSpaceBeforeEdit, &P::spaceBefore, 0.125, u"0.125", u"0.25", 0.25},
        {kSpaceAfterEdit, &P::spaceAfter, 0.375, u"0.375", u"0.5", 0.5},
        {kTabWidthEdit, &P::tabWidth, 4.0, u"4.000", u"3.5", 3.5},
    };
    struct Alignment {
        int16_t stored, picked;
    };
    // Two rounds, 0 to 3 and 3 to 0, so that both end entries are shown once and stored once. The
    // second round refills the fields the first one has overwritten.
    for (const Alignment& a : {Alignment{0, 3}, Alignment{3, 0}}) {
        SCOPED_TRACE(a.stored);
        for (const Row& r : rows)
            record.*r.field = r.stored;
        record.alignment = a.stored;
        std::vector<std::u16string> shown;
        // Not a valid index, so the comparison fails if the driver never ran.
        intptr_t alignment = -1;
        ui::SetModalDriver([&](platform::WindowHandle d) {
            // All edits are read before any is typed into, so the shown texts come from the record
            // alone.
            for (const Row& r : rows)
                shown.push_back(ui::GetDlgItemText(d, r.edit));
            alignment = ui::SendDlgItemMessage(d, kAlignmentList, ui::CB_GETCURSEL, 0, 0);
            for (const Row& r : rows)
                ui::UserType(ui::GetDlgItem(d, r.edit), r.typed);
            ui::UserSelect(ui::GetDlgItem(d, kAlignmentList), a.picked);
            ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
        });
        EXPECT_TRUE(ShowParagraphDialog(record, 0, scale, font, false));
        // No message means that OK took every typed text as a number within its range.
        EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
        EXPECT_EQ(alignment, a.stored);
        EXPECT_EQ(record.alignment, a.picked);
        for (size_t i = 0; i < std::size(rows); ++i) {
            SCOPED_TRACE(rows[i].edit);
            // Guards shown[i] in case the driver did not run and left the vector empty.
            ASSERT_LT(i, shown.size());
            EXPECT_EQ(shown[i], rows[i].shown);
            EXPECT_DOUBLE_EQ(record.*rows[i].field, rows[i].taken);
        }
    }
}

} // namespace
} // namespace dialogs
