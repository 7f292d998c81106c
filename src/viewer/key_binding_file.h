// Key bindings: the built-in CommandKeyTable (one row per bindable command, up to five keys each), the
// window's current accelerators made from it, the menu key texts, and the KeyBindingFile beside the INI
// file that stores the user's bindings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/menu.h"

namespace viewer {

inline constexpr int kCommandKeyRows = 107;
inline constexpr int kKeySlots = 5;
inline constexpr int32_t kKeyBindingVersion = 2061900;
inline constexpr int32_t kOldKeyBindingVersion = 1020002;

struct CommandKeyRow {
    int16_t enabled; // 1 usable, 0 not available, -1 suspended while busy
    uint8_t fVirt[kKeySlots];
    uint16_t key[kKeySlots];
    uint16_t commandId;
    const char16_t* displayName;
};

// The file's records, little-endian, back to back after the 12-byte header of the new form.
#pragma pack(push, 1)
struct KeyBindingFileHeader {
    int32_t marker; // -1
    int32_t version;
    int32_t count;
};
struct KeyBindingRecord {
    uint8_t fVirt;
    uint8_t zero;
    uint16_t key;
    uint16_t command;
};
#pragma pack(pop)
static_assert(sizeof(KeyBindingFileHeader) == 12);
static_assert(offsetof(KeyBindingFileHeader, version) == 4);
static_assert(offsetof(KeyBindingFileHeader, count) == 8);
static_assert(sizeof(KeyBindingRecord) == 6);
static_assert(offsetof(KeyBindingRecord, key) == 2);
static_assert(offsetof(KeyBindingRecord, command) == 4);

// Result codes of the file operations.
inline constexpr int kKeyFileOk = 0, kKeyFileMissing = 1, kKeyFileTooShort = 2, kKeyFileFirstWordZero = 3,
                     kKeyFileReadPathShort = 7005, kKeyFileOpenFailed = 7006, kKeyFileFirstWordFailed = 7007,
                     kKeyFileRecordsFailed = 7008, kKeyFileWritePathShort = 7009, kKeyFileCreateFailed = 7010,
                     kKeyFileCountWriteFailed = 7011, kKeyFileRecordsWriteFailed = 7012,
                     kKeyFileVersionFailed = 7013, kKeyFileVersionShort = 7014, kKeyFileCountFailed = 7015,
                     kKeyFileCountShort = 7016, kKeyFileMarkerWriteFailed = 7017,
                     kKeyFileVersionWriteFailed = 7018;

// The process's table (the main window changes the enabled flags and the bindings at run time).
std::array<CommandKeyRow, kCommandKeyRows>& CommandKeyTable();
// Puts the built-in rows, flags and bindings back.
void ResetCommandKeyTable();
// Row index of a command, -1 when it has none.
int FindCommandRow(uint16_t commandId);
// True when the command's row allows it to run (enabled above 0).
bool CommandRowEnabled(uint16_t commandId);
void SetCommandRowEnabled(uint16_t commandId, int16_t enabled);

// Name of a key code (low byte) as a Japanese keyboard labels it; empty when it has none.
std::u16string_view KeyName(uint16_t key);
// The label up to its first tab, a tab, and the text of the row's first binding.
std::u16string FormatCommandMenuText(int row, std::u16string_view label);
// The same for a row of any command table (the other programs keep tables of this row layout).
std::u16string FormatCommandMenuText(const CommandKeyRow& row, std::u16string_view label);
// Rewrites the key text of the menu item of the row's command; false when the menu has no such item.
bool SetMenuItemKeyText(platform::ui::MenuHandle menu, int row);
bool SetMenuItemKeyText(platform::ui::MenuHandle menu, const CommandKeyRow& row);

// The window's current accelerator records and the table made from them.
const std::vector<platform::ui::Accel>& CurrentAccelerators();
platform::ui::AccelHandle CurrentAcceleratorTable();
// Drops the current records and table (start-up and process end).
void ClearCurrentAccelerators();
// Makes the current records and table from the rows' bindings.
void BuildAcceleratorTable();

// The key-binding file beside the INI file ("…/RektaViewer.ini" -> "…/RektaViewer.kyb").
std::u16string KeyBindingFilePath(std::u16string_view iniPath);
// Reads the file into the current accelerators and the rows; see the result codes. systemError gets the
// errno-based code of a failed call.
int ReadKeyBindingFile(std::u16string_view iniPath, uint32_t& systemError);
// Writes the current accelerators (through a temporary file that replaces the old one).
int WriteKeyBindingFile(std::u16string_view iniPath, uint32_t& systemError);
// Reads the file, falls back to the rows on failure and shows the error box for results above 10.
int LoadKeyBindings(std::u16string_view iniPath, platform::WindowHandle owner);

} // namespace viewer
