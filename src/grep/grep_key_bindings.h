// The search program's key bindings: its 23-row command table (the viewer's row layout), the accelerator
// records built from it, and its key file beside the grep INI file ("kibGrep.ini" -> "kibGrep.kyb"): an
// int32 count and that many 6-byte records, without the viewer file's marker and version word.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "frame/key_table.h"
#include "platform/ui/menu.h"

namespace grep {

inline constexpr int kGrepCommandRows = 23;

using GrepCommandTable = std::array<frame::CommandKeyRow, kGrepCommandRows>;

// The process's table as the key machinery sees it (rows, records, file form).
frame::KeyTable& GrepKeyTable();
// The process's rows; ResetGrepCommandTable puts the built-in keys back.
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
