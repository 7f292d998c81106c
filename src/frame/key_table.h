// The key machinery over a command table a program gives it: the rows (up to five keys or mouse buttons
// each), the accelerator records and table made from them, the menu key texts, and the key file beside
// the program's INI file. The viewer's 107 rows are one such table; the search and catalogue programs
// hand in their own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/handles.h"
#include "platform/ui/menu.h"

namespace frame {

inline constexpr int kKeySlots = 5;

struct CommandKeyRow {
    int16_t enabled; // 1 usable, 0 not available, -1 suspended while busy
    uint8_t fVirt[kKeySlots];
    uint16_t key[kKeySlots];
    uint16_t commandId;
    const char16_t* displayName;
};

// The viewer's file starts with -1 and a version word before the count; the sibling programs' file
// holds only the count and the records.
enum class KeyFileForm { kMarked, kCountOnly };

struct KeyTable {
    std::span<CommandKeyRow> rows;
    KeyFileForm form = KeyFileForm::kMarked;
    std::u16string_view programTitle; // the title of the table's message boxes
    std::vector<platform::ui::Accel> accels;
    platform::ui::AccelHandle handle = 0;
};

// Result codes of the file operations.
inline constexpr int kKeyFileOk = 0, kKeyFileMissing = 1, kKeyFileTooShort = 2, kKeyFileFirstWordZero = 3,
                     kKeyFileReadPathShort = 7005, kKeyFileOpenFailed = 7006, kKeyFileFirstWordFailed = 7007,
                     kKeyFileRecordsFailed = 7008, kKeyFileWritePathShort = 7009, kKeyFileCreateFailed = 7010,
                     kKeyFileCountWriteFailed = 7011, kKeyFileRecordsWriteFailed = 7012,
                     kKeyFileVersionFailed = 7013, kKeyFileVersionShort = 7014, kKeyFileCountFailed = 7015,
                     kKeyFileCountShort = 7016, kKeyFileMarkerWriteFailed = 7017,
                     kKeyFileVersionWriteFailed = 7018;

// Row index of a command in the table, -1 when it has none.
int FindKeyRow(const KeyTable& table, uint16_t commandId);

// Name of a key code (low byte) as a Japanese keyboard labels it; empty when it has none.
std::u16string_view KeyName(uint16_t key);
// The key's name behind its modifiers ("Ctrl+Shift+Alt+%s" … "%s"), at most 49 units; empty when the key
// has no name.
std::u16string FormatKeyText(uint8_t fVirt, uint16_t key);
// The label up to its first tab, a tab, and the text of the row's first binding.
std::u16string FormatCommandMenuText(const CommandKeyRow& row, std::u16string_view label);
// Rewrites the key text of the menu item of the row's command; false when the menu has no such item.
bool SetMenuItemKeyText(platform::ui::MenuHandle menu, const CommandKeyRow& row);
bool SetMenuItemKeyText(platform::ui::MenuHandle menu, const KeyTable& table, int row);

// Makes the table's records and accelerator table from the rows' bindings (row and slot order).
void BuildAcceleratorTable(KeyTable& table);
// Replaces the records and the accelerator table (the previous table is destroyed).
void InstallAccelerators(KeyTable& table, std::vector<platform::ui::Accel> accels);
// Clears every row's slots and gives each row the consecutive records of its command, at most five,
// with one cursor through the records.
void RefillRowsFromAccelerators(KeyTable& table);
// Drops the records and the table (process end).
void ClearAccelerators(KeyTable& table);

// The key file: the INI path with its last three characters replaced by "kyb".
std::u16string KeyBindingFilePath(std::u16string_view iniPath);
// Reads the file into the table's records, accelerator table and rows; see the result codes.
// systemError gets the errno-based code of a failed call. On a non-zero result nothing changes.
int ReadKeyBindingFile(KeyTable& table, std::u16string_view iniPath, uint32_t& systemError);
// Writes the table's records (through a temporary file that replaces the old one).
int WriteKeyBindingFile(const KeyTable& table, std::u16string_view iniPath, uint32_t& systemError);
// Reads the file; on any failure resetRows gives the rows their built-in keys and the accelerators are
// built from them, and a result above 10 shows "キーバインドファイルアクセスエラー" (the result as place).
int LoadKeyBindingsOrBuiltIn(KeyTable& table, std::u16string_view iniPath, void (*resetRows)(),
                             platform::WindowHandle owner);

// Slot editing of the key-assignment dialog: the pair goes before the first empty or greater slot
// (modifier byte first, then key code); removing moves the later slots one place back.
void InsertAssignedKey(CommandKeyRow& row, uint8_t fVirt, uint16_t key);
void RemoveAssignedKey(CommandKeyRow& row, int slot);

} // namespace frame
