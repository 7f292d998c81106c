/*
 * Runs a modal dialog that edits the command rows of a key table in place. ShowKeyBindingDialog
 * keeps the state on its stack and passes it with WM_INITDIALOG to Open, which publishes it in
 * g_open and installs the keyboard hook. The hook stores a key pressed in the edit field and sends
 * the dialog a message to show it; the capture buttons fill the same state, and Register puts it
 * into the chosen row. When the dialog has ended, its result decides whether the accelerators are
 * rebuilt from the rows or the rows refilled from the accelerators.
 */
#include "frame/key_dialog.h"

#include "platform/base/last_error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"
#include "resources/key_dialog.h"
#include "settings/dialog_window.h"
#include "settings/error_box.h"

namespace frame {
namespace ui = platform::ui;
using platform::WindowHandle;

namespace {

// row is an index into the table's rows and keyIndex a key slot of that row; -1 means nothing is
// chosen.
struct KeyDialogState {
    KeyTable* table = nullptr;
    const KeyDialogSpec* spec = nullptr;
    WindowHandle dialog = 0, commands = 0, keys = 0, edit = 0;
    ui::HookHandle hook = 0;
    // The captured key (0 = none) and the modifier states, negative when down.
    uint8_t key = 0;
    int16_t ctrl = 0, shift = 0, alt = 0;
    int row = -1, keyIndex = -1;
};

// The hook has no context of its own: the open dialog's state (one modal dialog at a time).
KeyDialogState* g_open = nullptr;

// Messages that arrive before WM_INITDIALOG find no state here, because the dialog handle is
// stored only in Open; the dialog procedure then returns 0 for them.
KeyDialogState* StateOf(WindowHandle dialog) {
    return g_open && g_open->dialog == dialog ? g_open : nullptr;
}

// The result has the form of the fVirt values in the rows, so the two can be compared directly:
// with Ctrl and Shift down it is FVIRTKEY, FCONTROL and FSHIFT combined.
uint8_t CapturedModifiers(const KeyDialogState& s) {
    uint8_t v = ui::FVIRTKEY;
    if (s.ctrl < 0) v |= ui::FCONTROL;
    if (s.shift < 0) v |= ui::FSHIFT;
    if (s.alt < 0) v |= ui::FALT;
    return v;
}

void ReadModifiers(KeyDialogState& s) {
    s.ctrl = ui::GetAsyncKeyState(ui::VK_CONTROL);
    s.shift = ui::GetAsyncKeyState(ui::VK_SHIFT);
    s.alt = ui::GetAsyncKeyState(ui::VK_MENU);
}

void ClearCapture(KeyDialogState& s) {
    s.key = 0;
    s.ctrl = s.shift = s.alt = 0;
    ui::SetWindowText(s.edit, u"");
}

void ShowCaptured(KeyDialogState& s) {
    ui::SetWindowText(s.edit, FormatKeyText(CapturedModifiers(s), s.key));
}

void ShowError(const KeyDialogState& s, std::u16string_view text, int place, uint32_t code) {
    platform::MessageBox(s.dialog, settings::FormatErrorBoxText(text, place, code), s.table->programTitle,
                         platform::kMbOk | platform::kMbIconWarning);
}

void ListAssignedKeys(KeyDialogState& s) {
    ui::SendMessage(s.keys, ui::LB_RESETCONTENT, 0, 0);
    if (s.row < 0 || s.row >= static_cast<int>(s.table->rows.size())) return;
    const CommandKeyRow& r = s.table->rows[static_cast<size_t>(s.row)];
    for (int k = 0; k < kKeySlots; ++k) {
        if (r.key[k] == 0) continue;
        const std::u16string text = FormatKeyText(r.fVirt[k], r.key[k]);
        ui::SendMessage(s.keys, ui::LB_ADDSTRING, 0, reinterpret_cast<intptr_t>(text.c_str()));
    }
}

// Refilling the list drops its selection, so keyIndex is reset with it; clearing the capture makes
// a second press of the register button do nothing.
void AfterChange(KeyDialogState& s) {
    ListAssignedKeys(s);
    s.keyIndex = -1;
    ClearCapture(s);
}

void Register(KeyDialogState& s) {
    if (s.key == 0 || s.row < 0) return;
    CommandKeyRow& row = s.table->rows[static_cast<size_t>(s.row)];
    // Testing the last slot alone relies on keys filling a row from the front without gaps. The
    // test precedes the search for a holder, so a full row is refused even when the key is already
    // in it.
    if (row.key[kKeySlots - 1] != 0) {
        platform::MessageBox(s.dialog, u"一つの機能に登録できるキーは5個までです。", s.table->programTitle,
                             platform::kMbOk | platform::kMbIconWarning);
        return;
    }
    const uint8_t fVirt = CapturedModifiers(s);
    CommandKeyRow* holder = nullptr;
    int slot = -1;
    // A match needs the same modifiers as well as the same key, so Ctrl+K and K count as
    // different. The search includes the chosen row itself.
    for (CommandKeyRow& other : s.table->rows) {
        for (int k = 0; k < kKeySlots && other.key[k] != 0 && !holder; ++k)
            if (other.fVirt[k] == fVirt && other.key[k] == s.key) {
                holder = &other;
                slot = k;
            }
        if (holder) break;
    }
    if (holder) {
        const std::u16string question = u"このキーは「" + std::u16string(holder->displayName) +
                                        u"」で既に登録されています。付け替えますか？";
        if (platform::MessageBox(s.dialog, question, s.table->programTitle,
                                 platform::kMbOkCancel | platform::kMbIconQuestion) != ui::IDOK)
            return;
        // Removal comes first because slot was found before any insertion, and the holder may be
        // the very row that gets the key.
        RemoveAssignedKey(*holder, slot);
    }
    InsertAssignedKey(row, fVirt, s.key);
    AfterChange(s);
}

void Remove(KeyDialogState& s) {
    const intptr_t sel = ui::SendMessage(s.keys, ui::LB_GETCURSEL, 0, 0);
    if (sel < 0 || s.row < 0 || sel >= kKeySlots) return;
    RemoveAssignedKey(s.table->rows[static_cast<size_t>(s.row)], static_cast<int>(sel));
    AfterChange(s);
}

void KeySelected(KeyDialogState& s) {
    const intptr_t sel = ui::SendMessage(s.keys, ui::LB_GETCURSEL, 0, 0);
    s.keyIndex = sel >= 0 && sel < kKeySlots ? static_cast<int>(sel) : -1;
    if (s.keyIndex < 0 || s.row < 0) {
        ClearCapture(s);
        return;
    }
    const CommandKeyRow& r = s.table->rows[static_cast<size_t>(s.row)];
    const uint8_t v = r.fVirt[s.keyIndex];
    s.ctrl = (v & ui::FCONTROL) ? -1 : 0;
    s.shift = (v & ui::FSHIFT) ? -1 : 0;
    s.alt = (v & ui::FALT) ? -1 : 0;
    ui::SetWindowText(s.edit, FormatKeyText(v, r.key[s.keyIndex]));
}

void CommandSelected(KeyDialogState& s) {
    // Open adds the commands in table order, so the list position is the row index; without a
    // selection it is -1 and the key list is emptied.
    s.row = static_cast<int>(ui::SendMessage(s.commands, ui::LB_GETCURSEL, 0, 0));
    ListAssignedKeys(s);
    s.keyIndex = -1;
    ClearCapture(s);
}

// The hook goes before the dialog does, and its handle is zeroed even after a failure so that
// ShowKeyBindingDialog doesn't unhook it again. place tells the error reports of the three ways to
// close apart.
void Close(KeyDialogState& s, int place, intptr_t result) {
    if (s.hook && !ui::UnhookWindowsHookEx(s.hook))
        ShowError(s, u"フックの削除に失敗しました", place, platform::GetLastError());
    s.hook = 0;
    ui::EndDialog(s.dialog, result);
}

void Open(WindowHandle dialog, KeyDialogState& s) {
    // The handle and g_open are set first: StateOf and the hook find the dialog only through them.
    s.dialog = dialog;
    g_open = &s;
    settings::SetCurrentDialogWindow(dialog);
    s.commands = ui::GetDlgItem(dialog, s.spec->commandList);
    s.keys = ui::GetDlgItem(dialog, s.spec->keyList);
    s.edit = ui::GetDlgItem(dialog, s.spec->keyEdit);
    for (const CommandKeyRow& r : s.table->rows)
        ui::SendMessage(s.commands, ui::LB_ADDSTRING, 0, reinterpret_cast<intptr_t>(r.displayName));
    s.hook = ui::SetWindowsHookEx(ui::WH_KEYBOARD, KeyCaptureHookProc);
    if (!s.hook) ShowError(s, u"フックに失敗しました", 7001, platform::GetLastError());
    ClearCapture(s);
    s.row = s.table->rows.empty() ? -1 : 0;
    // Selecting by message sends no LBN_SELCHANGE, so the keys of the first row are listed
    // explicitly.
    ui::SendMessage(s.commands, ui::LB_SETCURSEL, 0, 0);
    ListAssignedKeys(s);
    s.keyIndex = -1;
}

} // namespace

KeyDialogSpec ViewerKeyDialogSpec() {
    using namespace resources;
    // Each pair's code becomes the captured key when its button is clicked and is registered like
    // a key from the keyboard.
    KeyDialogSpec spec{KeyBindingDialogTemplate(true), kKeyCommandList, kKeyAssignedList, kKeyCaptureEdit,
                       kKeyRegister, kKeyRemove,
                       {{kKeyMouseLeft, 1}, {kKeyMouseMiddle, 4}, {kKeyMouseRight, 2}, {kKeyTiltLeft, 14},
                        {kKeyTiltRight, 15}}};
    return spec;
}

KeyDialogSpec SearchProgramKeyDialogSpec() {
    using namespace resources;
    KeyDialogSpec spec{KeyBindingDialogTemplate(false), kKeyCommandList, kKeyAssignedList, kKeyCaptureEdit,
                       kKeyRegister, kKeyRemove,
                       {{kKeyMouseLeft, 1}, {kKeyMouseMiddle, 4}, {kKeyMouseRight, 2}}};
    return spec;
}

intptr_t KeyCaptureHookProc(int32_t code, uintptr_t wParam, intptr_t lParam) {
    KeyDialogState* s = g_open;
    const ui::HookHandle hook = s ? s->hook : 0;
    const bool press = (static_cast<uint64_t>(lParam) & 0x80000000u) == 0;
    if (!s || code < 0 || !press || ui::GetFocus() != s->edit) return ui::CallNextHookEx(hook, code, wParam, lParam);
    s->ctrl = s->shift = s->alt = 0;
    const uint32_t vk = static_cast<uint32_t>(wParam) & 0xFF;
    // A modifier alone is passed on; for Ctrl+K the press of Ctrl leaves here, and the press of K
    // then finds Ctrl down in ReadModifiers.
    if (vk == ui::VK_SHIFT || vk == ui::VK_CONTROL || vk == ui::VK_MENU)
        return ui::CallNextHookEx(hook, code, wParam, lParam);
    ReadModifiers(*s);
    s->key = static_cast<uint8_t>(vk);
    ui::SendMessage(s->dialog, kKeyCapturedMessage, vk, 0);
    // A nonzero result swallows the key, so that Tab doesn't move the focus and Esc doesn't close
    // the dialog.
    return 1;
}

intptr_t KeyBindingDialogProc(WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        Open(dialog, *reinterpret_cast<KeyDialogState*>(lParam));
        return 1;
    }
    KeyDialogState* s = StateOf(dialog);
    if (!s) return 0;
    switch (msg) {
    case kKeyCapturedMessage:
        // A key without a name stays captured but shows nothing.
        if (KeyName(static_cast<uint16_t>(wParam)).empty())
            ui::SetWindowText(s->edit, u"");
        else
            ShowCaptured(*s);
        return 1;
    case ui::WM_CLOSE:
        Close(*s, 7002, ui::IDCANCEL);
        return 1;
    case ui::WM_COMMAND: {
        const int32_t id = ui::LoWord(wParam);
        const uint32_t note = ui::HiWord(wParam);
        for (const auto& [button, code] : s->spec->captureButtons) {
            if (id != button) continue;
            // Modifiers held during the click count too: the button with code 1 clicked with Ctrl
            // down is captured as Ctrl plus code 1.
            ReadModifiers(*s);
            s->key = static_cast<uint8_t>(code);
            ShowCaptured(*s);
            return 1;
        }
        if (id == s->spec->commandList) {
            if (note == ui::LBN_SELCHANGE) CommandSelected(*s);
        } else if (id == s->spec->keyList) {
            KeySelected(*s);
        } else if (id == s->spec->registerButton) {
            Register(*s);
        } else if (id == s->spec->removeButton) {
            Remove(*s);
        } else if (id == ui::IDOK) {
            Close(*s, 7003, ui::IDOK);
        } else if (id == ui::IDCANCEL) {
            Close(*s, 7004, ui::IDCANCEL);
        } else {
            return 0;
        }
        return 1;
    }
    default:
        return 0;
    }
}

bool ShowKeyBindingDialog(KeyTable& table, const KeyDialogSpec& spec, WindowHandle owner) {
    KeyDialogState state;
    state.table = &table;
    state.spec = &spec;
    KeyDialogState* outer = g_open;
    const intptr_t r =
        ui::DialogBoxIndirectParam(spec.dialog, owner, KeyBindingDialogProc, reinterpret_cast<intptr_t>(&state));
    if (state.hook) ui::UnhookWindowsHookEx(state.hook); // a dialog ended from outside
    // state dies with this call, so g_open must not keep pointing to it; an outer dialog gets its
    // own state back.
    g_open = outer;
    settings::SetCurrentDialogWindow(0);
    // Any other result, including the -1 of a dialog that couldn't be created, is treated like
    // Cancel.
    if (r == ui::IDOK) {
        BuildAcceleratorTable(table);
        return true;
    }
    // Cancel: the rows go back to what the accelerators hold.
    RefillRowsFromAccelerators(table);
    return false;
}

} // namespace frame
