/*
 * Connects a dialog or property page to its SettingsDialogBlock and answers the messages such
 * dialogs have in common. The block's address travels as the creation parameter, is stored in the
 * window's user data at WM_INITDIALOG and is fetched from there by BlockOf for later messages. The
 * block must therefore outlive the window.
 */
#include "dialogs/settings_dialog_block.h"

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"
#include "settings/dialog_window.h"

namespace dialogs {
namespace ui = platform::ui;

// The view points into the block, so it is valid only while the block exists. Without a terminator
// it would span the whole array.
std::u16string_view IniPathOf(const SettingsDialogBlock& block) {
    const std::u16string_view all(block.iniPath.data(), block.iniPath.size());
    return all.substr(0, all.find(u'\0'));
}

// Copies at most 511 of the 512 units, so the last stays 0. The path must not be a view of this
// same block, because the fill wipes it before the copy.
void SetIniPath(SettingsDialogBlock& block, std::u16string_view path) {
    block.iniPath.fill(0);
    path.substr(0, block.iniPath.size() - 1).copy(block.iniPath.data(), block.iniPath.size() - 1);
}

// Null until WM_INITDIALOG has stored the address, so handlers of earlier messages have to check.
SettingsDialogBlock* BlockOf(platform::WindowHandle dialog) {
    return reinterpret_cast<SettingsDialogBlock*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
}

intptr_t RunSettingsDialog(uint32_t templateId, platform::WindowHandle owner, ui::DialogProc proc,
                           SettingsDialogBlock& block) {
    const intptr_t result =
        settings::ModalDialogBox(templateId, owner, proc, reinterpret_cast<intptr_t>(&block));
    settings::SetCurrentDialogWindow(0);
    return result;
}

bool HandleSettingsDialogMessage(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                 intptr_t lParam, SpinHandler onSpin, intptr_t& result) {
    switch (msg) {
    case ui::WM_INITDIALOG:
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        return false;
    case ui::WM_NOTIFY: {
        const auto* h = reinterpret_cast<const ui::NotifyHeader*>(lParam);
        SettingsDialogBlock* b = BlockOf(dialog);
        // The code is tested before lParam is read as an up-down record, because other
        // notifications carry different structures.
        if (!h || !b || !onSpin || h->code != ui::UDN_DELTAPOS) return false;
        onSpin(dialog, *b, static_cast<int32_t>(h->idFrom),
               reinterpret_cast<const ui::NmUpDown*>(lParam)->delta < 0);
        result = 1;
        return true;
    }
    case ui::WM_COMMAND:
        // Only Cancel is taken here; OK falls through to the dialog, with result untouched.
        if (ui::LoWord(wParam) != ui::IDCANCEL) return false;
        ui::EndDialog(dialog, ui::IDCANCEL);
        result = 1;
        return true;
    case ui::WM_CLOSE:
        ui::EndDialog(dialog, ui::IDCANCEL);
        result = 1;
        return true;
    default:
        return false;
    }
}

SettingsDialogBlock* KeepPageBlock(platform::WindowHandle page, intptr_t lParam) {
    const auto* p = reinterpret_cast<const ui::PropSheetPage*>(lParam);
    ui::SetWindowLongPtr(page, ui::GWLP_USERDATA, p ? p->lParam : 0);
    return BlockOf(page);
}

// A dialog procedure's return value only says that the message was handled; the answer to the
// notification itself has to go through DWLP_MSGRESULT.
intptr_t PageAnswer(platform::WindowHandle page, intptr_t answer) {
    ui::SetWindowLongPtr(page, ui::DWLP_MSGRESULT, answer);
    return 1;
}

uint8_t CheckState(platform::WindowHandle dialog, int32_t id) {
    // An indeterminate box counts as 0.
    return ui::IsDlgButtonChecked(dialog, id) == ui::BST_CHECKED ? 1 : 0;
}

void SetCheckState(platform::WindowHandle dialog, int32_t id, bool ticked) {
    ui::CheckDlgButton(dialog, id, ticked ? ui::BST_CHECKED : ui::BST_UNCHECKED);
}

} // namespace dialogs
