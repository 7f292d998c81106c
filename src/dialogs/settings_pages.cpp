/*
 * Supplies the shared machinery of the settings sheets: building and running the sheet, and moving
 * values between controls and the settings copy in the block. Pages describe their controls in
 * small tables of ids and member pointers, and the functions here search those tables for the id a
 * message came from. Edits are stored as the user types, with a flag for text that is not a
 * number, and are rounded and range-checked only when CheckNumberFields runs. The live settings
 * are replaced at one point, in RunSheetOnWindowSettings, after OK.
 */
#include "dialogs/settings_pages.h"

#include <cmath>

#include "dialogs/dialog_numbers.h"
#include "dialogs/font_lists.h"
#include "dialogs/settings_dialog_block.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"
#include "settings/dialog_window.h"
#include "settings/numbers.h"

namespace dialogs {
namespace ui = platform::ui;
using settings::WindowSettings;

namespace {

// Longest text read from a numeric edit, in UTF-16 units; "-30.000" takes seven.
constexpr int kFieldUnits = 8;

void Refocus(platform::WindowHandle page, int32_t id) {
    const platform::WindowHandle edit = ui::GetDlgItem(page, id);
    ui::SetFocus(edit);
    // Selects the whole text, so that typing replaces the refused value.
    ui::SendMessage(edit, ui::EM_SETSEL, 0, -1);
}

void Warn(platform::WindowHandle page, const char16_t* text) {
    platform::MessageBox(page, text, u"RektaViewer", platform::kMbOk | platform::kMbIconWarning);
}

} // namespace

bool RunSettingsSheet(SettingsDialogBlock& block, platform::WindowHandle owner, std::u16string_view caption,
                      std::span<const SheetPage> pages) {
    return RunSettingsSheet(reinterpret_cast<intptr_t>(&block), owner, caption, pages);
}

// Each page gets the same record as its parameter, which KeepPageBlock later takes from the page
// record. A page that uses KeepPageBlock therefore needs this to be the address of a
// SettingsDialogBlock.
bool RunSettingsSheet(intptr_t record, platform::WindowHandle owner, std::u16string_view caption,
                      std::span<const SheetPage> pages) {
    ui::PropSheetHeader h;
    h.flags = ui::PSH_NOAPPLYNOW | ui::PSH_NOCONTEXTHELP;
    h.parent = owner;
    h.caption = std::u16string(caption);
    for (const SheetPage& p : pages)
        h.pages.push_back({p.templateId, p.proc, record, p.caption});
    const intptr_t ok = settings::ModalPropertySheet(h);
    settings::SetCurrentDialogWindow(0);
    // Zero and negative results both count as not confirmed, so a sheet that fails to open is
    // treated like Cancel.
    return ok > 0;
}

int NotifyCode(intptr_t lParam) {
    const auto* h = reinterpret_cast<const ui::NotifyHeader*>(lParam);
    return h ? h->code : 0;
}

void SetCheckBoxes(platform::WindowHandle page, const WindowSettings& ws,
                   std::span<const CheckBoxField> boxes) {
    for (const CheckBoxField& b : boxes)
        SetCheckState(page, b.id, ws.*b.field);
}

// Returning false lets a caller offer the same command to its other kinds of field, as
// RunningHeadPageMessage does with ReadNumberField.
bool StoreCheckBox(platform::WindowHandle page, WindowSettings& ws, std::span<const CheckBoxField> boxes,
                   int32_t id) {
    for (const CheckBoxField& b : boxes)
        if (b.id == id) {
            ws.*b.field = CheckState(page, id);
            return true;
        }
    return false;
}

intptr_t CheckBoxPage(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                      std::span<const CheckBoxField> boxes, bool recordSheet) {
    if (msg == ui::WM_INITDIALOG) {
        SettingsDialogBlock* b = KeepPageBlock(page, lParam);
        // The page is a child of the sheet, so the parent is the window to record.
        if (recordSheet) settings::SetCurrentDialogWindow(ui::GetParent(page));
        if (b) SetCheckBoxes(page, b->settings, boxes);
        return 1;
    }
    SettingsDialogBlock* b = BlockOf(page);
    if (msg == ui::WM_COMMAND && b)
        return StoreCheckBox(page, b->settings, boxes, static_cast<int32_t>(ui::LoWord(wParam))) ? 1 : 0;
    if (msg == ui::WM_NOTIFY && NotifyCode(lParam) == ui::PSN_APPLY) return PageAnswer(page, 0);
    return 0;
}

// Serves a page made up entirely of face and size pairs. Texts are stored in the block as the
// commands arrive, so PSN_APPLY has nothing left to collect and accepts.
intptr_t FaceSizePage(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                      std::span<const FaceSizeLists> lists, std::span<const char16_t* const> sizes) {
    if (msg == ui::WM_INITDIALOG) {
        SettingsDialogBlock* b = KeepPageBlock(page, lParam);
        if (!b) return 1;
        const WindowSettings ws = b->settings;
        for (const FaceSizeLists& l : lists) {
            FillFaceList(page, l.face, *b, settings::Text(ws.*l.faceField));
            FillSizeList(page, l.size, sizes, ws.*l.sizeField);
        }
        return 1;
    }
    SettingsDialogBlock* b = BlockOf(page);
    if (msg == ui::WM_COMMAND && b) {
        const auto id = static_cast<int32_t>(ui::LoWord(wParam));
        for (const FaceSizeLists& l : lists) {
            if (id == l.face) {
                // 31 units leave room for the terminator in the 32-unit field.
                StoreFieldText(b->settings.*l.faceField, ui::GetDlgItemText(page, id), 31);
                return 1;
            }
            if (id == l.size) {
                b->settings.*l.sizeField = ReadSizeText(ui::GetDlgItemText(page, id));
                return 1;
            }
        }
        return 0;
    }
    if (msg == ui::WM_NOTIFY && NotifyCode(lParam) == ui::PSN_APPLY) return PageAnswer(page, 0);
    return 0;
}

// The flag is rewritten at each read, so correcting the text clears it again. A text such as
// "1.2x" sets it, and CheckNumberFields then stops before it uses the value.
bool ReadNumberField(platform::WindowHandle page, SettingsDialogBlock& block,
                     std::span<const NumberField> fields, int32_t id) {
    for (const NumberField& f : fields)
        if (id == f.edit) {
            block.invalidNumber[static_cast<size_t>(f.flag)] =
                ReadDoubleField(ui::GetDlgItemText(page, id), kFieldUnits, block.settings.*f.field) ? 0 : 1;
            return true;
        }
    return false;
}

// Starts from the text in the edit and reads it into a local, so a bad text leaves the stored
// setting as it is. Step and bounds are in scaled units: with scale 1000, a step of 50 means 0.05.
void StepNumberField(platform::WindowHandle page, SettingsDialogBlock& block,
                     std::span<const NumberField> fields, int32_t spin, bool up, int32_t step) {
    for (const NumberField& f : fields) {
        if (spin != f.spin) continue;
        double read = 0;
        if (!ReadDoubleField(ui::GetDlgItemText(page, f.edit), kFieldUnits, read)) {
            block.invalidNumber[static_cast<size_t>(f.flag)] = 1;
            return;
        }
        const double v = StepOffsetValue(read, f.scale, step, up, f.lowest, f.highest);
        // The edit reports the change, which stores the value and clears the flag.
        ui::SetDlgItemText(page, f.edit, settings::FormatFixedNumber(v, f.digits, f.decimals));
        return;
    }
}

// Setting an edit's text raises a change command, and a page that passes it to ReadNumberField
// stores the formatted value back into the block. Pass a snapshot of the settings, not the block's
// own, when that feedback must not affect the fields still to be written.
void WriteNumberFields(platform::WindowHandle page, const WindowSettings& ws,
                       std::span<const NumberField> fields) {
    for (const NumberField& f : fields)
        ui::SetDlgItemText(page, f.edit, settings::FormatFixedNumber(ws.*f.field, f.digits, f.decimals));
}

// Works in three passes, and the order matters. Flags come first, so no value from an unreadable
// text is rounded or compared. Rounding comes before the range test: with scale 1000 and a limit
// of 30, 30.0004 becomes 30 and passes, while 30.0006 becomes 30.001 and is refused. Rounding
// covers all the fields even if one is then out of range, and it changes the stored values, not
// the texts shown.
intptr_t CheckNumberFields(platform::WindowHandle page, SettingsDialogBlock& block,
                           std::span<const NumberField> fields) {
    for (const NumberField& f : fields)
        if (block.invalidNumber[static_cast<size_t>(f.flag)]) {
            Warn(page, u"数値が正しく入力されていません。 ");
            Refocus(page, f.edit);
            return PageAnswer(page, 1);
        }
    for (const NumberField& f : fields) {
        double& v = block.settings.*f.field;
        v = std::round(v * f.scale) / f.scale;
    }
    for (const NumberField& f : fields) {
        const double v = block.settings.*f.field;
        if (v < f.low || v > f.high) {
            Warn(page, f.rangeMessage);
            Refocus(page, f.edit);
            // Answer 1 keeps the user on the page with the offending edit focused.
            return PageAnswer(page, 1);
        }
    }
    return PageAnswer(page, 0);
}

int SelectedIndex(platform::WindowHandle page, int32_t id) {
    // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected; callers test for that
    // before storing an index.
    return static_cast<int>(ui::SendDlgItemMessage(page, id, ui::CB_GETCURSEL, 0, 0));
}

// The comparison must run before the assignment, while live still holds the old settings. A field
// that the result function does not compare is still taken over along with other changes, but is
// dropped when it is the only one.
int RunSheetOnWindowSettings(WindowSettings& live, SettingsDialogBlock& block, platform::WindowHandle owner,
                             std::u16string_view caption, std::span<const SheetPage> pages,
                             int (*result)(const WindowSettings& before, const WindowSettings& after)) {
    if (!RunSettingsSheet(block, owner, caption, pages)) return 0;
    const int r = result(live, block.settings);
    if (r) live = block.settings;
    return r;
}

void EnableGroup(platform::WindowHandle page, std::span<const int32_t> ids, bool on) {
    for (int32_t id : ids)
        ui::EnableWindow(ui::GetDlgItem(page, id), on);
}

} // namespace dialogs
