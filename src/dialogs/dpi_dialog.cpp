/*
 * Lets the user pick a resolution preset or type explicit values, on a copy of the window's
 * settings held in a SettingsDialogBlock. Each change of an edit is read into the copy at once
 * together with a flag for bad text, and OK looks at those flags instead of reading the edits
 * again. Up-down clicks change the text of an edit, and the value follows through the same
 * reading. ShowDpiDialog takes the copy back after OK and reports whether the effective resolution
 * changed.
 */
#include "dialogs/dpi_dialog.h"

#include "dialogs/dialog_numbers.h"
#include "dialogs/settings_dialog_block.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/dpi_dialog.h"
#include "settings/app_settings.h"
#include "settings/dialog_window.h"
#include "settings/numbers.h"

namespace dialogs {
namespace ui = platform::ui;
using namespace resources;

namespace {

// The index of 任意 in the preset list; it has to follow the order in which WM_INITDIALOG adds the
// labels.
constexpr int kCustomPreset = 3;
// Five decimals, as many as the edits show. It also serves as the step, so a click moves to the
// next whole number: 96.5 scales to 9650000, and up gives 9700000, thus 97, while down gives 96.
constexpr int32_t kDpiScale = 100000;
constexpr int kFieldUnits = 12;

void EnableExplicit(platform::WindowHandle dialog, bool enable) {
    for (int32_t id : {kDpiXEdit, kDpiXSpin, kDpiYEdit, kDpiYSpin})
        ui::EnableWindow(ui::GetDlgItem(dialog, id), enable);
}

// Reads an edit into its value; its flag tells whether characters remained.
void ReadEdit(platform::WindowHandle dialog, int32_t id, double& value, int16_t& bad) {
    bad = ReadDoubleField(ui::GetDlgItemText(dialog, id), kFieldUnits, value) ? 0 : 1;
}

// Starts from the text on screen, read into a local, so that a bad text sets its flag but leaves
// the stored value and the edit as they are. A control other than the two spins is ignored.
void Spin(platform::WindowHandle dialog, SettingsDialogBlock& b, int32_t spin, bool up) {
    if (spin != kDpiXSpin && spin != kDpiYSpin) return;
    const bool x = spin == kDpiXSpin;
    const int32_t edit = x ? kDpiXEdit : kDpiYEdit;
    double& value = x ? b.settings.DpiX : b.settings.DpiY;
    int16_t& bad = x ? b.dpiXBad : b.dpiYBad;
    double read = 0;
    ReadEdit(dialog, edit, read, bad);
    if (bad) return;
    value = StepScaledValue(read, kDpiScale, b.dpiStep, up, true);
    // Writing the edit reads it back, which clears the flag.
    ui::SetDlgItemText(dialog, edit, settings::FormatFixedNumber(value, 9, 5));
}

void RefuseBadNumber(platform::WindowHandle dialog, int32_t edit) {
    platform::MessageBox(dialog, u"数値が正しく入力されていません。 ", u"RektaViewer",
                         platform::kMbOk | platform::kMbIconWarning);
    const platform::WindowHandle field = ui::GetDlgItem(dialog, edit);
    ui::SetFocus(field);
    // The range 0 to -1 selects the whole text, so typing replaces it.
    ui::SendMessage(field, ui::EM_SETSEL, 0, -1);
}

} // namespace

intptr_t DpiDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    intptr_t handled = 0;
    if (HandleSettingsDialogMessage(dialog, msg, wParam, lParam, Spin, handled)) return handled;
    switch (msg) {
    case ui::WM_INITDIALOG: {
        SettingsDialogBlock* b = BlockOf(dialog);
        if (!b) return 1;
        for (const char16_t* label :
             {u"Windows標準", u"Surface Pro, Pro2", u"Surface Pro3", u"任意", u"Surface Pro4"})
            ui::SendDlgItemMessage(dialog, kDpiPresetList, ui::CB_ADDSTRING, 0,
                                   reinterpret_cast<intptr_t>(label));
        ui::SendDlgItemMessage(dialog, kDpiPresetList, ui::CB_SETCURSEL, b->settings.DpiPreset, 0);
        // Copies first: writing an edit reads it back into the block.
        const double x = b->settings.DpiX, y = b->settings.DpiY;
        ui::SetDlgItemText(dialog, kDpiXEdit, settings::FormatFixedNumber(x, 9, 5));
        ui::SetDlgItemText(dialog, kDpiYEdit, settings::FormatFixedNumber(y, 9, 5));
        EnableExplicit(dialog, b->settings.DpiPreset == kCustomPreset);
        return 1;
    }
    case ui::WM_COMMAND: {
        SettingsDialogBlock* b = BlockOf(dialog);
        switch (ui::LoWord(wParam)) {
        case kDpiPresetList:
            if (!b) return 1;
            b->settings.DpiPreset =
                static_cast<int16_t>(ui::SendDlgItemMessage(dialog, kDpiPresetList, ui::CB_GETCURSEL, 0, 0));
            EnableExplicit(dialog, b->settings.DpiPreset == kCustomPreset);
            return 1;
        case kDpiXEdit:
            if (b) ReadEdit(dialog, kDpiXEdit, b->settings.DpiX, b->dpiXBad);
            return 1;
        case kDpiYEdit:
            if (b) ReadEdit(dialog, kDpiYEdit, b->settings.DpiY, b->dpiYBad);
            return 1;
        case ui::IDOK: {
            // A resolution of 0 or less would divide by zero in the layout; it is refused like a bad text.
            const bool custom = b && b->settings.DpiPreset == kCustomPreset;
            // A bad text stops OK under each preset, even where the edits are disabled, but the
            // test for values above 0 applies only to the explicit preset, the one that uses them.
            // X is tested first, so one message appears at a time.
            if (b && (b->dpiXBad || (custom && b->settings.DpiX <= 0)))
                RefuseBadNumber(dialog, kDpiXEdit);
            else if (b && (b->dpiYBad || (custom && b->settings.DpiY <= 0)))
                RefuseBadNumber(dialog, kDpiYEdit);
            else
                ui::EndDialog(dialog, ui::IDOK);
            return 1;
        }
        default:
            return 0;
        }
    }
    default:
        return 0;
    }
}

int ShowDpiDialog(settings::AppSettings& app, platform::WindowHandle owner) {
    SettingsDialogBlock block;
    block.settings = app.windowSettings;
    block.dpiStep = kDpiScale;
    const settings::WindowSettings& before = app.windowSettings;
    const intptr_t result = RunSettingsDialog(kDpiDialog, owner, DpiDialogProc, block);
    if (result != ui::IDOK) return 0;
    const settings::WindowSettings& after = block.settings;
    // The explicit values count only while the explicit preset is chosen. If they differ under
    // another preset the result is 0, though the copy below still stores them.
    const bool changed =
        after.DpiPreset != before.DpiPreset ||
        (after.DpiPreset == kCustomPreset && (after.DpiX != before.DpiX || after.DpiY != before.DpiY));
    app.windowSettings = block.settings;
    return changed ? 1 : 0;
}

} // namespace dialogs
