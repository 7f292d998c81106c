// The viewer's key bindings: its 107-row CommandKeyTable as one instance of the key machinery
// (key_table.h), its accelerators and menu key texts, and its KeyBindingFile beside the INI file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/key_table.h"
#include "platform/ui/menu.h"

namespace viewer {

inline constexpr int kCommandKeyRows = 107;

// The process's table (the main window changes the enabled flags and the bindings at run time).
frame::KeyTable& ViewerKeyTable();
std::array<frame::CommandKeyRow, kCommandKeyRows>& CommandKeyTable();
// Puts the built-in rows, flags and bindings back.
void ResetCommandKeyTable();
// Row index of a command, -1 when it has none.
int FindCommandRow(uint16_t commandId);
// True when the command's row allows it to run (enabled above 0).
bool CommandRowEnabled(uint16_t commandId);
void SetCommandRowEnabled(uint16_t commandId, int16_t enabled);

// The label up to its first tab, a tab, and the text of the row's first binding.
std::u16string FormatCommandMenuText(int row, std::u16string_view label);
// Rewrites the key text of the menu item of the row's command; false when the menu has no such item.
bool SetMenuItemKeyText(platform::ui::MenuHandle menu, int row);

// The window's current accelerator records and the table made from them.
const std::vector<platform::ui::Accel>& CurrentAccelerators();
platform::ui::AccelHandle CurrentAcceleratorTable();
// Drops the current records and table (start-up and process end).
void ClearCurrentAccelerators();
// Makes the current records and table from the rows' bindings.
void BuildAcceleratorTable();

// Reads the file into the current accelerators and the rows; see the result codes. systemError gets the
// errno-based code of a failed call.
int ReadKeyBindingFile(std::u16string_view iniPath, uint32_t& systemError);
// Writes the current accelerators (through a temporary file that replaces the old one).
int WriteKeyBindingFile(std::u16string_view iniPath, uint32_t& systemError);
// Reads the file, falls back to the rows on failure and shows the error box for results above 10.
int LoadKeyBindings(std::u16string_view iniPath, platform::WindowHandle owner);

} // namespace viewer
