// The search program's key bindings: its 23-row command table (the viewer's row layout), the accelerator
// records built from it, and its key file beside the grep INI file ("kibGrep.ini" -> "kibGrep.kyb"): an
// int32 count and that many 6-byte records, without the viewer file's marker and version word.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ui/menu.h"
#include "viewer/key_binding_file.h"

namespace grep {

inline constexpr int kGrepCommandRows = 23;

// A command key table with the accelerator records and the table made from its rows. The key file of
// this form serves any such table (the catalogue program keeps its own in the same form).
struct KeyTableState {
    std::span<viewer::CommandKeyRow> rows;
    std::vector<platform::ui::Accel> accels;
    platform::ui::AccelHandle handle = 0;
};
// Rebuilds the records and the table from the rows, in row and slot order.
void BuildKeyTableAccelerators(KeyTableState& state);
// The results of LoadGrepKeyBindings and SaveGrepKeyBindings, on the file beside iniPath.
int LoadKeyTableFile(KeyTableState& state, std::u16string_view iniPath, uint32_t& lastError);
int SaveKeyTableFile(const KeyTableState& state, std::u16string_view iniPath, uint32_t& lastError);

using GrepCommandTable = std::array<viewer::CommandKeyRow, kGrepCommandRows>;

// The process's table; ResetGrepCommandTable puts the built-in keys back.
GrepCommandTable& GrepCommandKeyTable();
const GrepCommandTable& BuiltInGrepCommandTable();
void ResetGrepCommandTable();
int FindGrepCommandRow(uint16_t command);

// The current accelerator records and the table made from them.
const std::vector<platform::ui::Accel>& GrepAccelerators();
platform::ui::AccelHandle GrepAcceleratorTable();
// Rebuilds the records and the table from the rows, in row order.
void BuildGrepAcceleratorTable();

// 0 loaded; 1 no file, 2 three bytes or fewer, 3 count 0 (quiet fall-backs); 7005 the path is too short,
// 7006 the file cannot be opened, 7007 the count cannot be read, 7008 the count is negative or more
// than the file's records, or they cannot be read. On any non-zero result the table is unchanged.
int LoadGrepKeyBindings(std::u16string_view grepIniPath, uint32_t& lastError);
// 0 written; 7009 path too short, 7010 cannot be created, 7011/7012 cannot be written.
int SaveGrepKeyBindings(std::u16string_view grepIniPath, uint32_t& lastError);
// Loads the file; on a non-zero result builds the table from the built-in rows, and above 10 shows
// "キーバインドファイルアクセスエラー".
int LoadGrepKeysOrBuiltIn(std::u16string_view grepIniPath, platform::WindowHandle owner);

} // namespace grep
