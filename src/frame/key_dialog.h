// The key-assignment dialog over a key table: the command list, the keys of the chosen command, a key
// field whose keys a thread keyboard hook catches (Tab, Enter, Esc … included), buttons that capture
// mouse buttons, "登録" and "解除". It edits the table's rows in place; OK rebuilds the table's
// accelerators from them, Cancel and close put the rows back as the accelerators have them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "frame/key_table.h"
#include "platform/base/handles.h"
#include "platform/ui/resource.h"

namespace frame {

inline constexpr uint32_t kKeyCapturedMessage = 32810;

// Where a program's form of the dialog keeps its controls.
struct KeyDialogSpec {
    platform::ui::DialogTemplate dialog;
    int32_t commandList = 0, keyList = 0, keyEdit = 0, registerButton = 0, removeButton = 0;
    std::vector<std::pair<int32_t, uint16_t>> captureButtons; // a button and the key code it captures
};

// Dialog 1081 of the viewer (mouse and tilt buttons) and of the search program (mouse buttons only).
KeyDialogSpec ViewerKeyDialogSpec();
KeyDialogSpec SearchProgramKeyDialogSpec();

// Runs the dialog modally over the table; true after OK. The dialog is the current dialog window while
// it is up.
bool ShowKeyBindingDialog(KeyTable& table, const KeyDialogSpec& spec, platform::WindowHandle owner);

intptr_t KeyBindingDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t KeyCaptureHookProc(int32_t code, uintptr_t wParam, intptr_t lParam);

} // namespace frame
