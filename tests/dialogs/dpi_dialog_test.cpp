// Dialog 1060 "DPI設定" driven headless on a window's settings, and the number rules of its edits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialogs/dialog_numbers.h"
#include "dialogs/dpi_dialog.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/dpi_dialog.h"
#include "resources/viewer_resources.h"
#include "settings/app_settings.h"
#include "settings/dialog_window.h"

namespace dialogs {
namespace {

namespace ui = platform::ui;
using namespace resources;

// Each text goes through ReadDoubleField with a limit of 12 units. The result flag and the value
// are checked apart, because a refused text still delivers the number read so far: "12a" gives
// false and 12, "a12" gives false and 0.
TEST(DialogNumbers, EditTextsReadAsTheConversionReadsThem) {
    struct Case {
        const char16_t* text;
        bool ok;
        double value;
    };
    // An empty text is accepted as 0 and a leading blank is skipped, while one trailing character
    // that is no digit makes the read fail. The last row has 13 digits: the thirteenth is cut off
    // and the read still succeeds. Full-width digits do not count as digits.
    const Case cases[] = {
        {u"96.00000", true, 96}, {u"144", true, 144},
        {u"", true, 0},          {u" 72.5", true, 72.5},
        {u"12a", false, 12},     {u"a12", false, 0},
        {u"１４４", false, 0},   {u"1.5cm", false, 1.5},
        {u"-0.25", true, -0.25}, {u"1234567890123", true, 123456789012.0}, // at most 12 units are read
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(k.text));
        // No row expects -1, so a call that returned without writing its output would fail the
        // value check, also for refused texts.
        double v = -1;
        EXPECT_EQ(ReadDoubleField(k.text, 12, v), k.ok);
        EXPECT_DOUBLE_EQ(v, k.value);
    }
}

// The integer reader takes its unit limit from the row and follows the same pattern: a refused
// text still yields its leading digits.
TEST(DialogNumbers, IntegerTextsReadAsTheConversionReadsThem) {
    struct Case {
        const char16_t* text;
        int maxUnits;
        bool ok;
        int32_t value;
    };
    // "4.5" stops at the point and gives false with 4, so a fraction is refused and not rounded.
    // "123456" is cut to five units before it is read, which gives true with 12345.
    const Case cases[] = {
        {u"64", 5, true, 64},  {u" -3", 5, true, -3},  {u"", 5, true, 0},           {u"12k", 5, false, 12},
        {u"4.5", 5, false, 4}, {u"１０", 5, false, 0}, {u"123456", 5, true, 12345}, // five units at most
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(k.text));
        int32_t v = -1;
        EXPECT_EQ(ReadIntField(k.text, k.maxUnits, v), k.ok);
        EXPECT_EQ(v, k.value);
    }
}

// The value is multiplied by the scale, rounded to an integer, moved to the next multiple of the
// step in the given direction and divided again. 95.5 becomes 9550000, goes up to 9600000 and
// comes back as 96; 96 is already a multiple and so goes on to 97.
TEST(DialogNumbers, SpinStepsGoToTheNeighbouringMultiples) {
    struct Case {
        double value;
        int32_t scale, step;
        bool up;
        double expected;
    };
    // With scale 1000 and step 50, -0.07 is -70 and goes up to -50, which is -0.05. 0.01 is 10 and
    // goes down to 0.
    const Case cases[] = {
        {0.5, 100000, 100000, false, 0}, {95.5, 100000, 100000, true, 96},
        {96, 100000, 100000, true, 97},  {96, 100000, 100000, false, 95},
        {0, 100000, 100000, false, 0},   {0.000004, 100000, 100000, true, 1}, // rounds to 0 first
        {6.5, 1000, 1000, true, 7},      {6.5, 1000, 1000, false, 6},
        {0.01, 1000, 1000, false, 0},    {-0.07, 1000, 50, true, -0.05},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.value << (k.up ? " up" : " down"));
        // The last argument is true for every row but the negative one. With it set, 0 stepped
        // down stays 0 instead of going to -1.
        EXPECT_DOUBLE_EQ(StepScaledValue(k.value, k.scale, k.step, k.up, k.value >= 0), k.expected);
    }
}

// Fixture for the headless runs. A test installs a modal driver, then calls ShowDpiDialog; the
// driver receives the open dialog's window and plays the user, and the test afterwards checks the
// return value and the settings in app.
class DpiDialog : public ::testing::Test {
protected:
    // Preset 0 with 96 on both axes is the starting point the tests count from. The recorded
    // message boxes live outside the fixture, so they are cleared here or boxes of an earlier test
    // would be counted too.
    void SetUp() override {
        RegisterViewerResources();
        app.windowSettings.DpiPreset = 0;
        app.windowSettings.DpiX = 96;
        app.windowSettings.DpiY = 96;
        platform::ClearRecordedMessageBoxes();
    }
    // The drivers capture locals of the test body by reference, so one left installed would refer
    // to dead variables when a later test opens a dialog.
    void TearDown() override { ui::SetModalDriver(nullptr); }
    static bool Enabled(platform::WindowHandle d, int32_t id) {
        return ui::IsWindowEnabled(ui::GetDlgItem(d, id));
    }
    settings::AppSettings app;
};

// The explicit preset enables the edits; typed and stepped values are taken back on OK.
TEST_F(DpiDialog, ExplicitValuesAreTypedAndStepped) {
    // The body runs only inside the ShowDpiDialog call further down, while the dialog is open. It
    // has to be installed before that call.
    ui::SetModalDriver([&](platform::WindowHandle d) {
        EXPECT_EQ(settings::CurrentDialogWindow(), d);
        EXPECT_EQ(ui::GetWindowText(d), u"DPI設定");
        EXPECT_EQ(ui::SendDlgItemMessage(d, kDpiPresetList, ui::CB_GETCOUNT, 0, 0), 5);
        EXPECT_EQ(ui::GetDlgItemText(d, kDpiXEdit), u"96.00000");
        // Preset 0 is stored, so edits and spins start disabled although they show the stored
        // values.
        EXPECT_FALSE(Enabled(d, kDpiXEdit));
        EXPECT_FALSE(Enabled(d, kDpiYSpin));
        // Entry 3, counted from zero, is the explicit preset; selecting it must enable both axes
        // at once, without waiting for OK.
        ui::UserSelect(ui::GetDlgItem(d, kDpiPresetList), 3);
        EXPECT_TRUE(Enabled(d, kDpiXEdit));
        EXPECT_TRUE(Enabled(d, kDpiYSpin));
        ui::UserType(ui::GetDlgItem(d, kDpiXEdit), u"143.5");
        // The spin starts from the typed text, not from the stored 96: 143.5 goes up to the next
        // whole number, 144, and the edit is rewritten with five decimals.
        ui::UserSpin(ui::GetDlgItem(d, kDpiXSpin), true);
        EXPECT_EQ(ui::GetDlgItemText(d, kDpiXEdit), u"144.00000");
        ui::UserSpin(ui::GetDlgItem(d, kDpiYSpin), false);
        EXPECT_EQ(ui::GetDlgItemText(d, kDpiYEdit), u"95.00000");
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
    });
    // 1 reports a change to the caller, 0 none.
    EXPECT_EQ(ShowDpiDialog(app, 0), 1);
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    EXPECT_EQ(app.windowSettings.DpiPreset, 3);
    EXPECT_DOUBLE_EQ(app.windowSettings.DpiX, 144);
    EXPECT_DOUBLE_EQ(app.windowSettings.DpiY, 95);
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

// Another preset disables the edits and keeps what was typed; a change of preset is a change.
TEST_F(DpiDialog, AnotherPresetKeepsTheTypedValues) {
    ui::SetModalDriver([&](platform::WindowHandle d) {
        ui::UserSelect(ui::GetDlgItem(d, kDpiPresetList), 3);
        ui::UserType(ui::GetDlgItem(d, kDpiYEdit), u"120");
        ui::UserSelect(ui::GetDlgItem(d, kDpiPresetList), 1);
        EXPECT_FALSE(Enabled(d, kDpiYEdit));
        // The text stays exactly as typed; disabling the edit does not reformat it to five
        // decimals.
        EXPECT_EQ(ui::GetDlgItemText(d, kDpiYEdit), u"120");
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
    });
    EXPECT_EQ(ShowDpiDialog(app, 0), 1);
    EXPECT_EQ(app.windowSettings.DpiPreset, 1);
    // The typed value is stored even though the chosen preset is not the explicit one.
    EXPECT_DOUBLE_EQ(app.windowSettings.DpiY, 120);
}

// With the explicit preset kept, a new value on either axis alone is a change the view is redrawn for.
TEST_F(DpiDialog, OneExplicitAxisChangedAloneIsAChange) {
    app.windowSettings.DpiPreset = 3;
    struct Case {
        int32_t edit;
        const char16_t* text;
        int changed;
    };
    // The third row types "96" over the shown "96.00000". The texts differ but the numbers do not,
    // so no change is reported: the comparison is made on values.
    const Case cases[] = {{kDpiXEdit, u"120", 1}, {kDpiYEdit, u"72", 1}, {kDpiXEdit, u"96", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
        // An earlier round has stored its typed value, so both axes go back to 96 or the next
        // round would compare with the wrong start.
        app.windowSettings.DpiX = app.windowSettings.DpiY = 96;
        ui::SetModalDriver([&](platform::WindowHandle d) {
            // With preset 3 already stored the edits must be enabled on opening, without any
            // selection in the list.
            EXPECT_TRUE(Enabled(d, c.edit));
            ui::UserType(ui::GetDlgItem(d, c.edit), c.text);
            ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
        });
        EXPECT_EQ(ShowDpiDialog(app, 0), c.changed);
        EXPECT_EQ(app.windowSettings.DpiPreset, 3);
    }
    EXPECT_DOUBLE_EQ(app.windowSettings.DpiX, 96);
}

// A text that is no number keeps the dialog open with the field selected; spinning it changes nothing.
// Cancel leaves the settings as they were, and OK without a change reports none.
TEST_F(DpiDialog, BadNumbersAreRefusedAndCancelChangesNothing) {
    // The whole struct is compared byte for byte later, so a stray write to any setting shows, not
    // just one to the DPI fields.
    const settings::WindowSettings before = app.windowSettings;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        ui::UserSelect(ui::GetDlgItem(d, kDpiPresetList), 3);
        ui::UserType(ui::GetDlgItem(d, kDpiYEdit), u"9x6");
        // "9x6" cannot be read, so the spin has no value to step from and leaves the text alone.
        ui::UserSpin(ui::GetDlgItem(d, kDpiYSpin), true);
        EXPECT_EQ(ui::GetDlgItemText(d, kDpiYEdit), u"9x6");
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
        EXPECT_TRUE(ui::IsWindow(d));
        EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(d, kDpiYEdit));
        // The refused OK has left the dialog open; Cancel is what ends the modal call.
        ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
    });
    EXPECT_EQ(ShowDpiDialog(app, 0), 0);
    const auto boxes = platform::RecordedMessageBoxes();
    // One box for one press of OK: the spin on the bad text raised none.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"数値が正しく入力されていません。 ");
    EXPECT_EQ(boxes[0].title, u"RektaViewer");
    // The mask keeps only the icon bits of the flags, so the check does not depend on the buttons.
    EXPECT_EQ(boxes[0].flags & 0xF0, platform::kMbIconWarning);
    EXPECT_EQ(std::memcmp(&before, &app.windowSettings, sizeof before), 0);

    ui::SetModalDriver([&](platform::WindowHandle d) { ui::UserClick(ui::GetDlgItem(d, ui::IDOK)); });
    EXPECT_EQ(ShowDpiDialog(app, 0), 0);
    EXPECT_EQ(std::memcmp(&before, &app.windowSettings, sizeof before), 0);
}

// A resolution of 0 or less (the down arrow reaches 0) is refused on OK like a bad text, with the focus on
// its edit; the dialog stays open until it is mended.
TEST_F(DpiDialog, ZeroOrNegativeResolutionsAreRefused) {
    struct Case {
        const char16_t *x, *y;
        int32_t focus;
    };
    // In the third row both axes end up bad, X being spun from 0.4 down to 0 and Y typed as 0. The
    // focus expected on X shows that X is checked first.
    const Case cases[] = {{u"0", u"96", kDpiXEdit}, {u"96", u"-1", kDpiYEdit}, {u"0.4", u"0", kDpiXEdit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.x) + " " + platform::Utf16ToUtf8(c.y));
        // Each round expects exactly one box, so those of the round before must go.
        platform::ClearRecordedMessageBoxes();
        bool stayed = false;
        // Both handles are taken while the dialog is open and compared after it has closed, when
        // the controls can no longer be looked up.
        platform::WindowHandle focus = 0, expected = 0;
        ui::SetModalDriver([&](platform::WindowHandle d) {
            ui::UserSelect(ui::GetDlgItem(d, kDpiPresetList), 3);
            ui::UserType(ui::GetDlgItem(d, kDpiXEdit), c.x);
            ui::UserType(ui::GetDlgItem(d, kDpiYEdit), c.y);
            // The spin itself accepts 0 as its lower end; it is OK that refuses it.
            if (std::u16string(c.x) == u"0.4") ui::UserSpin(ui::GetDlgItem(d, kDpiXSpin), false); // to 0
            ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
            stayed = ui::IsWindow(d);
            focus = ui::GetFocus();
            expected = ui::GetDlgItem(d, c.focus);
            ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
        });
        EXPECT_EQ(ShowDpiDialog(app, 0), 0);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(focus, expected);
        const auto boxes = platform::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, u"数値が正しく入力されていません。 ");
        EXPECT_DOUBLE_EQ(app.windowSettings.DpiX, 96);
    }
}

// The preset list shows and stores its first and last entries; each resolution is shown from its own
// axis and a value typed on one axis is stored on that axis alone.
TEST_F(DpiDialog, PresetAtBothEndsAndEachAxisInItsOwnField) {
    struct Row {
        int16_t stored, picked;
        double x, y;
        const char16_t *shownX, *shownY;
    };
    // The two axes hold different values and the second row swaps them, so a dialog that mixed up
    // X and Y would fail. Stored and picked presets differ in both rows, which is why each run
    // must report a change.
    const Row rows[] = {
        {0, 4, 120.5, 72.25, u"120.50000", u"72.25000"},
        {4, 0, 72.25, 120.5, u"72.25000", u"120.50000"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        app.windowSettings.DpiPreset = r.stored;
        app.windowSettings.DpiX = r.x;
        app.windowSettings.DpiY = r.y;
        // -1 is no valid entry, so the check also fails if the driver was never called.
        intptr_t preset = -1;
        std::u16string x, y;
        ui::SetModalDriver([&](platform::WindowHandle d) {
            preset = ui::SendDlgItemMessage(d, kDpiPresetList, ui::CB_GETCURSEL, 0, 0);
            x = ui::GetDlgItemText(d, kDpiXEdit);
            y = ui::GetDlgItemText(d, kDpiYEdit);
            ui::UserSelect(ui::GetDlgItem(d, kDpiPresetList), r.picked);
            ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
        });
        EXPECT_EQ(ShowDpiDialog(app, 0), 1);
        EXPECT_EQ(preset, r.stored);
        EXPECT_EQ(x, r.shownX);
        EXPECT_EQ(y, r.shownY);
        EXPECT_EQ(app.windowSettings.DpiPreset, r.picked);
    }
    // x and y are the values expected in the settings after 150 was typed into the one edit.
    struct Axis {
        int32_t edit;
        double x, y;
    };
    for (const Axis& a : {Axis{kDpiXEdit, 150, 72.25}, Axis{kDpiYEdit, 72.25, 150}}) {
        SCOPED_TRACE(a.edit);
        app.windowSettings.DpiPreset = 3;
        // Both axes start equal, so the untouched one must come back as 72.25. That value survives
        // the trip through the text with five decimals exactly.
        app.windowSettings.DpiX = app.windowSettings.DpiY = 72.25;
        ui::SetModalDriver([&](platform::WindowHandle d) {
            ui::UserType(ui::GetDlgItem(d, a.edit), u"150");
            ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
        });
        EXPECT_EQ(ShowDpiDialog(app, 0), 1);
        EXPECT_DOUBLE_EQ(app.windowSettings.DpiX, a.x);
        EXPECT_DOUBLE_EQ(app.windowSettings.DpiY, a.y);
    }
    // Nothing clears the record between the runs, so this covers all four dialogs of the test.
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

} // namespace
} // namespace dialogs
