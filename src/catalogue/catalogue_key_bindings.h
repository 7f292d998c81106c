// The catalogue program's key bindings: its 44-row command table (the viewer's row layout), the
// accelerators built from it and its key file beside the INI file ("….ini" -> "….kyb"), read and written
// in the form of the search program's key file. Key codes 14 and 15 stand for the mouse's extra buttons
// (the key-assignment dialog's tilt buttons).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "frame/key_dialog.h"
#include "frame/key_table.h"

namespace catalogue {

inline constexpr int kCatalogueCommandRows = 44;
inline constexpr uint16_t kTiltLeftKey = 14, kTiltRightKey = 15;

using CatalogueCommandTable = std::array<frame::CommandKeyRow, kCatalogueCommandRows>;

// The process's table and the built-in one.
CatalogueCommandTable& CatalogueCommandKeyTable();
const CatalogueCommandTable& BuiltInCatalogueCommandTable();
void ResetCatalogueCommandTable();
int FindCatalogueCommandRow(uint16_t command);
// True when the command has no row or its row's enabled value is at least 1.
bool CatalogueCommandEnabled(uint16_t command);
void SetCatalogueRowEnabled(int row, int16_t enabled);

frame::KeyTable& CatalogueKeyState();
const std::vector<platform::ui::Accel>& CatalogueAccelerators();
platform::ui::AccelHandle CatalogueAcceleratorTable();
void BuildCatalogueAccelerators();

// The results of the search program's key file (0 loaded, 1-3 quiet fall-backs, above 10 errors).
int LoadCatalogueKeyBindings(std::u16string_view iniPath, uint32_t& lastError);
int SaveCatalogueKeyBindings(std::u16string_view iniPath, uint32_t& lastError);
// Loads the file; on any failure the built-in table's accelerators, and above 10 the error box.
int LoadCatalogueKeysOrBuiltIn(std::u16string_view iniPath, platform::WindowHandle owner);

// Dialog 1079 "キー割り当て" on the 44 rows: the tilt buttons capture key codes 14 and 15.
frame::KeyDialogSpec CatalogueKeyDialogSpec();
// Runs it; true after OK (the accelerators rebuilt), after Cancel the rows hold the accelerators' keys.
bool RunCatalogueKeyAssignDialog(platform::WindowHandle owner);

// The command of the first accelerator with these modifier bits (1 + 4 Shift + 8 Ctrl + 16 Alt) and key
// code 14 (X button 1) or 15 (X button 2); 0 when none.
uint16_t CommandForExtraButton(uint8_t modifiers, uint16_t keyCode);

} // namespace catalogue
