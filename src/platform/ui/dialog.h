// Dialogs from templates, modal and modeless, and the dialog-item helpers.
//
// Contract:
// - Creation makes the dialog window and every template control (dialog units converted with the
//   template font's base units), then sends WM_INITDIALOG (wParam: first tab-stop control, lParam: the
//   caller's parameter); a nonzero answer puts the focus on that control.
// - A dialog procedure returns nonzero for what it handled; results of WM_NOTIFY and the like are read
//   from DWLP_MSGRESULT. Unhandled WM_CLOSE becomes WM_COMMAND IDCANCEL.
// - DialogBoxParam disables the owner, runs a nested loop until EndDialog and returns its result (-1
//   when the template is unknown). Headless: after WM_INITDIALOG the modal driver (if any) acts on the
//   dialog; a dialog still open once the queue is empty gets IDCANCEL, so a test never hangs.
// - IsDialogMessage takes every message for the dialog and its controls: Enter presses the default
//   button, Escape sends IDCANCEL, Tab moves the focus; anything else is dispatched.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/resource.h"
#include "platform/ui/ui_types.h"

namespace platform::ui {

// The default button (the one Enter presses): DM_SETDEFID (wParam: its id) moves the default look too.
inline constexpr uint32_t DM_GETDEFID = WM_USER, DM_SETDEFID = WM_USER + 1;
inline constexpr intptr_t DC_HASDEFID = 0x534B;

WindowHandle CreateDialogParam(uint32_t templateId, WindowHandle owner, DialogProc proc, intptr_t param);
// While it lives, dialogs that centre on `owner` (DS_CENTER) centre on `rect` instead: windows a program
// makes later as if it had made them when the owner had that rectangle.
class CentreDialogsOver {
public:
    CentreDialogsOver(WindowHandle owner, const Rect& rect);
    ~CentreDialogsOver();
    CentreDialogsOver(const CentreDialogsOver&) = delete;
    CentreDialogsOver& operator=(const CentreDialogsOver&) = delete;
};
WindowHandle CreateDialogIndirectParam(const DialogTemplate& t, WindowHandle owner, DialogProc proc,
                                       intptr_t param);
intptr_t DialogBoxParam(uint32_t templateId, WindowHandle owner, DialogProc proc, intptr_t param);
intptr_t DialogBoxIndirectParam(const DialogTemplate& t, WindowHandle owner, DialogProc proc, intptr_t param);
bool EndDialog(WindowHandle dialog, intptr_t result);
intptr_t DefDlgProc(WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);
bool IsDialogMessage(WindowHandle dialog, Message* msg);
// The control a label's key (its "&" letter) moves the keyboard to, as the system's dialogs do: the first
// control after the label that is shown and enabled and is neither a label nor a group box; 0 when none.
WindowHandle MnemonicTarget(WindowHandle label);

// Creates the template's controls inside `parent` (used for dialogs, property pages and the extra
// controls of the file dialogs); returns the first tab-stop control.
WindowHandle CreateTemplateControls(const DialogTemplate& t, WindowHandle parent, Size baseUnits);
Size DialogBaseUnits(const DialogTemplate& t);
bool MapDialogRect(WindowHandle dialog, Rect* rect);

WindowHandle GetDlgItem(WindowHandle dialog, int32_t id);
int32_t GetDlgCtrlID(WindowHandle control);
intptr_t SendDlgItemMessage(WindowHandle dialog, int32_t id, uint32_t msg, uintptr_t wParam, intptr_t lParam);
bool SetDlgItemText(WindowHandle dialog, int32_t id, std::u16string_view text);
std::u16string GetDlgItemText(WindowHandle dialog, int32_t id);
uint32_t GetDlgItemInt(WindowHandle dialog, int32_t id, bool* ok, bool isSigned);
bool SetDlgItemInt(WindowHandle dialog, int32_t id, uint32_t value, bool isSigned);
bool CheckDlgButton(WindowHandle dialog, int32_t id, uint32_t check);
uint32_t IsDlgButtonChecked(WindowHandle dialog, int32_t id);
bool CheckRadioButton(WindowHandle dialog, int32_t first, int32_t last, int32_t check);
WindowHandle GetNextDlgTabItem(WindowHandle dialog, WindowHandle control, bool previous);

// Headless: called for every modal dialog, property sheet and common dialog once it is up. The driver
// sets controls by message and ends the dialog (for instance by UserClick on OK).
using ModalDriver = std::function<void(WindowHandle dialog)>;
void SetModalDriver(ModalDriver driver);
const ModalDriver& GetModalDriver();

} // namespace platform::ui
