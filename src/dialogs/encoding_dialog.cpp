/*
 * Edits the choice between one fixed text encoding and automatic detection, on a copy of the
 * window's settings. Tables tie the controls to their settings, flags and encodings, and the
 * loading, enabling, reading and checking code loops over them. Writing an edit, at opening or by
 * an up-down, makes it report a change, and OnCommand then reads the text back with its bad flag.
 * Confirm relies on these flags and ends the dialog only when they are clear and some encoding can
 * be used; ShowEncodingDialog then takes the copy back and saves it.
 */
#include "dialogs/encoding_dialog.h"

#include "dialogs/dialog_numbers.h"
#include "dialogs/settings_dialog_block.h"
#include "platform/base/last_error.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/encoding_dialog.h"
#include "settings/app_settings.h"
#include "settings/dialog_window.h"
#include "settings/error_box.h"
#include "settings/ini_writers.h"
#include "settings/numbers.h"
#include "text/encoding.h"

namespace dialogs {
namespace ui = platform::ui;
using namespace resources;
using settings::WindowSettings;

namespace {

// Three decimals, as the share edits show, and also the step of a click.
constexpr int32_t kRateScale = 1000;
// Five units for the size are one more than 1024 needs, so 10240 is read in full and refused
// instead of being cut to 1024.
constexpr int kRateUnits = 12, kSizeUnits = 5;
constexpr int kMinSize = 4, kMaxSize = 1024;

// A row is all a further encoding needs to be loaded, stored, enabled and counted by Confirm.
struct Detection {
    int32_t check;
    uint8_t WindowSettings::*flag;
};
// In the order of the fields; the first is the one focused when none is chosen.
constexpr Detection kDetections[] = {
    {kDetectSjis, &WindowSettings::SJIS},       {kDetectEucJp, &WindowSettings::EUCJP},
    {kDetectJis, &WindowSettings::JIS},         {kDetectUtf8, &WindowSettings::UTF8},
    {kDetectUtf16Le, &WindowSettings::UTF16LE}, {kDetectUtf16Be, &WindowSettings::UTF16BE},
    {kDetectUtf7, &WindowSettings::UTF7},       {kDetectCp1252, &WindowSettings::CP1252},
    {kDetectUhc, &WindowSettings::UHC},         {kDetectUtf32Le, &WindowSettings::UTF32LE},
    {kDetectUtf32Be, &WindowSettings::UTF32BE},
};

// Holds what one share needs in one row: its edit and up-down, its value in the settings, and its
// bad-text flag, which lies in the block and so is not taken back with the settings.
struct Share {
    int32_t edit, spin;
    double WindowSettings::*value;
    int16_t SettingsDialogBlock::*bad;
    uint8_t WindowSettings::*encoding; // the share's edit is enabled while its encoding is detected
};
// In the order in which OK looks for a bad share.
constexpr Share kShares[] = {
    {kUtf7RateEdit, kUtf7RateSpin, &WindowSettings::UTF7_Rate, &SettingsDialogBlock::utf7RateBad,
     &WindowSettings::UTF7},
    {kJisRateEdit, kJisRateSpin, &WindowSettings::JIS_Rate, &SettingsDialogBlock::jisRateBad,
     &WindowSettings::JIS},
    {kEucJpRateEdit, kEucJpRateSpin, &WindowSettings::EUCJP_Rate, &SettingsDialogBlock::eucRateBad,
     &WindowSettings::EUCJP},
    {kUhcRateEdit, kUhcRateSpin, &WindowSettings::UHC_Rate, &SettingsDialogBlock::uhcRateBad,
     &WindowSettings::UHC},
    {kCp1252RateEdit, kCp1252RateSpin, &WindowSettings::CP1252_Rate, &SettingsDialogBlock::cp1252RateBad,
     &WindowSettings::CP1252},
};

void Enable(platform::WindowHandle dialog, int32_t id, bool on) {
    ui::EnableWindow(ui::GetDlgItem(dialog, id), on);
}

// A fixed encoding disables the detection; without one, each share follows its encoding.
void ApplyEnabling(platform::WindowHandle dialog, const WindowSettings& ws) {
    const bool fixed = ws.EncodeFix != 0;
    Enable(dialog, kFixedEncodeList, fixed);
    for (const Detection& d : kDetections)
        Enable(dialog, d.check, !fixed);
    for (const Share& s : kShares) {
        const bool on = !fixed && ws.*s.encoding;
        Enable(dialog, s.edit, on);
        Enable(dialog, s.spin, on);
    }
    Enable(dialog, kCheckSizeEdit, !fixed);
    Enable(dialog, kCheckSizeSpin, !fixed);
}

void ReadShare(platform::WindowHandle dialog, SettingsDialogBlock& b, const Share& s) {
    b.*s.bad = ReadDoubleField(ui::GetDlgItemText(dialog, s.edit), kRateUnits, b.settings.*s.value) ? 0 : 1;
}

bool OutsideSize(int32_t v) {
    return v < kMinSize || v > kMaxSize;
}

void ReadSize(platform::WindowHandle dialog, SettingsDialogBlock& b) {
    int32_t v = 0;
    const bool ok = ReadIntField(ui::GetDlgItemText(dialog, kCheckSizeEdit), kSizeUnits, v);
    // The flag is worked out from the full v, not from the narrowed field: 65600 would become 64
    // as int16_t and seem to be in range. The field may thus hold a wrong number for a while, but
    // the flag keeps OK from accepting it.
    b.settings.CheckSize = static_cast<int16_t>(v);
    b.checkSizeBad = !ok || OutsideSize(v) ? 1 : 0;
}

void Warn(platform::WindowHandle dialog, const char16_t* text, int32_t focus, bool select) {
    platform::MessageBox(dialog, text, u"RektaViewer", platform::kMbOk | platform::kMbIconWarning);
    const platform::WindowHandle field = ui::GetDlgItem(dialog, focus);
    ui::SetFocus(field);
    if (select) ui::SendMessage(field, ui::EM_SETSEL, 0, -1);
}

// Stops at the first fault, so one message appears at a time and the focus goes to the control it
// concerns. The shares are tested whether or not their edits are enabled, so a bad text has to be
// corrected even for an encoding that is not detected.
void Confirm(platform::WindowHandle dialog, SettingsDialogBlock& b) {
    for (const Share& s : kShares)
        if (b.*s.bad) {
            Warn(dialog, u"数値が正しく入力されていません。 ", s.edit, true);
            return;
        }
    if (b.checkSizeBad) {
        Warn(dialog, u"4以上1024以下の値を入力して下さい。", kCheckSizeEdit, true);
        return;
    }
    bool any = false;
    for (const Detection& d : kDetections)
        any = any || b.settings.*d.flag;
    // With a fixed encoding no detection box is needed. Otherwise at least one must be ticked, or
    // there would be nothing to detect; the focus then goes to a check box, which has no text to
    // select.
    if (!b.settings.EncodeFix && !any) {
        Warn(dialog, u"エンコードを固定しない場合、最低１つは自動検出するエンコードを指定して下さい。 ",
             kDetectSjis, false);
        return;
    }
    ui::EndDialog(dialog, ui::IDOK);
}

void Open(platform::WindowHandle dialog, SettingsDialogBlock& b) {
    // Copies first: writing an edit reads it back into the block.
    const WindowSettings ws = b.settings;
    ui::SendDlgItemMessage(dialog, kEncodeFixCheck, ui::BM_SETCHECK, ws.EncodeFix ? ui::BST_CHECKED : 0, 0);
    for (const Detection& d : kDetections)
        ui::SendDlgItemMessage(dialog, d.check, ui::BM_SETCHECK, ws.*d.flag ? ui::BST_CHECKED : 0, 0);
    // The fixed encodings are the menu's choices without 自動検出 (literals, so each view ends in a null).
    for (int16_t c = 1; !text::CharSelectName(c).empty(); ++c)
        ui::SendDlgItemMessage(dialog, kFixedEncodeList, ui::CB_ADDSTRING, 0,
                               reinterpret_cast<intptr_t>(text::CharSelectName(c).data()));
    // FixedEncode holds an index of this list, not the c of the loop above: c starts at 1, the
    // index at 0.
    ui::SendDlgItemMessage(dialog, kFixedEncodeList, ui::CB_SETCURSEL, ws.FixedEncode, 0);
    for (const Share& s : kShares)
        ui::SetDlgItemText(dialog, s.edit, settings::FormatFixedNumber(ws.*s.value, 6, 3));
    ui::SetDlgItemText(dialog, kCheckSizeEdit, settings::FormatIniInt(ws.CheckSize));
    ApplyEnabling(dialog, b.settings);
}

// Stores the control's new state in the copy. The result false means that the id is none of this
// dialog's fields, and the procedure then reports the command as unhandled.
bool OnCommand(platform::WindowHandle dialog, SettingsDialogBlock& b, int32_t id) {
    if (id == kEncodeFixCheck) {
        b.settings.EncodeFix = ui::SendDlgItemMessage(dialog, id, ui::BM_GETCHECK, 0, 0) == ui::BST_CHECKED;
        ApplyEnabling(dialog, b.settings);
        return true;
    }
    for (const Detection& d : kDetections)
        if (id == d.check) {
            b.settings.*d.flag = ui::SendDlgItemMessage(dialog, id, ui::BM_GETCHECK, 0, 0) == ui::BST_CHECKED;
            ApplyEnabling(dialog, b.settings);
            return true;
        }
    if (id == kFixedEncodeList) {
        b.settings.FixedEncode =
            static_cast<int16_t>(ui::SendDlgItemMessage(dialog, kFixedEncodeList, ui::CB_GETCURSEL, 0, 0));
        return true;
    }
    for (const Share& s : kShares)
        if (id == s.edit) {
            ReadShare(dialog, b, s);
            return true;
        }
    if (id == kCheckSizeEdit) {
        ReadSize(dialog, b);
        return true;
    }
    return false;
}

// Works from the text on screen; when it is no number, only the flag is set and the text stays for
// the user to correct.
void OnSpin(platform::WindowHandle dialog, SettingsDialogBlock& b, int32_t spin, bool up) {
    for (const Share& s : kShares)
        if (spin == s.spin) {
            double read = 0;
            if (!ReadDoubleField(ui::GetDlgItemText(dialog, s.edit), kRateUnits, read)) {
                b.*s.bad = 1;
                return;
            }
            // Moves to the next multiple of the step: 1.25 scales to 1250, so up gives 2000, thus
            // 2, and down gives 1. From 0 a down click stays at 0. The value is not stored here;
            // writing the edit does that through ReadShare.
            const double v = StepScaledValue(read, kRateScale, b.rateStep, up, true);
            ui::SetDlgItemText(dialog, s.edit, settings::FormatFixedNumber(v, 6, 3));
            return;
        }
    if (spin != kCheckSizeSpin) return;
    int32_t v = 0;
    if (!ReadIntField(ui::GetDlgItemText(dialog, kCheckSizeEdit), kSizeUnits, v)) {
        b.checkSizeBad = 1;
        return;
    }
    // Clicks stop at the ends of the range: 1024 stays on up and 4 on down. At most five units are
    // read, so v + 1 cannot overflow.
    v = up ? std::min(v + 1, kMaxSize) : std::max(v - 1, kMinSize);
    ui::SetDlgItemText(dialog, kCheckSizeEdit, settings::FormatIniInt(v)); // read back with its flag
}

} // namespace

// The shared handler goes first and receives OnSpin for the up-down clicks; only messages it
// leaves alone reach the switch.
intptr_t EncodingDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    intptr_t handled = 0;
    if (HandleSettingsDialogMessage(dialog, msg, wParam, lParam, OnSpin, handled)) return handled;
    switch (msg) {
    case ui::WM_INITDIALOG:
        if (SettingsDialogBlock* b = BlockOf(dialog)) Open(dialog, *b);
        return 1;
    case ui::WM_COMMAND: {
        SettingsDialogBlock* b = BlockOf(dialog);
        const int32_t id = ui::LoWord(wParam);
        if (id == ui::IDOK) {
            if (b) Confirm(dialog, *b);
            return 1;
        }
        return b && OnCommand(dialog, *b, id) ? 1 : 0;
    }
    default:
        return 0;
    }
}

bool ShowEncodingDialog(settings::AppSettings& app, platform::WindowHandle owner) {
    SettingsDialogBlock block;
    block.settings = app.windowSettings;
    block.rateStep = kRateScale;
    const intptr_t result = RunSettingsDialog(kEncodingDialog, owner, EncodingDialogProc, block);
    if (result != ui::IDOK) return false;
    // Tested before the copy is taken back, so a failure leaves the window's settings as they
    // were. The result is still true, which therefore means that OK was chosen, not that something
    // was saved.
    if (!platform::EnsureIniFile(settings::Text(app.iniPath))) {
        settings::ShowErrorBox(owner, u"構成ファイルが開けません", 2104, platform::GetLastError());
        return true;
    }
    // Has to come before the save, which is handed app and not the block.
    app.windowSettings = block.settings;
    settings::SaveEncodeSettings(app, owner);
    return true;
}

} // namespace dialogs
