// The window of the modal dialog or property sheet that a viewer window has open, recorded for as long
// as it is open: hand-overs from other processes are refused while one is (other names of the same
// handle: OpenDialogWindow, ActiveDialogWindow).
//
// A dialog reaches it either by running through ModalDialogBox / ModalPropertySheet, which record the
// dialog (the sheet for a property page) from its WM_INITDIALOG on and restore the previous value when it
// ends, or by calling SetCurrentDialogWindow itself on WM_INITDIALOG and clearing it when it ends.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/base/handles.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/ui_types.h"

namespace settings {

platform::WindowHandle CurrentDialogWindow();
void SetCurrentDialogWindow(platform::WindowHandle dialog);
// Runs then once, when the last open dialog has closed (a later call replaces an earlier one).
void WhenDialogsClosed(std::function<void()> then);

// DialogBoxParam with the dialog recorded while it is up.
intptr_t ModalDialogBox(uint32_t templateId, platform::WindowHandle owner, platform::ui::DialogProc proc,
                        intptr_t param);
// Moves the default-button style from one button to another, redraws both at once and focuses the new
// one (a pressed button keeps no focus frame).
void MoveDefaultButton(platform::WindowHandle oldButton, platform::WindowHandle newButton);
// Sets or clears a button's default-button style and redraws it at once (no focus change).
void SetDefaultButtonStyle(platform::WindowHandle button, bool on);
// PropertySheet with the sheet recorded while it is up.
intptr_t ModalPropertySheet(const platform::ui::PropSheetHeader& header);

} // namespace settings
