// The serial-file folders window 1097 "連番ファイル管理": a modeless dialog created hidden with the window's
// FolderManager as its parameter, shown and hidden by the main window, destroyed with the manager. It
// chooses a folder of numbered texts, registers it (folder_registration.h), lists the registered folders
// by group and the files of the folder shown with their reading progress, opens a file here or in a new
// viewer, deletes folders and runs the group dialogs. Its statements open Folder.db without the mutex.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "databases/folder_store.h"
#include "platform/base/handles.h"

namespace databases {

inline constexpr uintptr_t kFolderClickTimer = 1;
inline constexpr uint32_t kFolderClickDelayMs = 500;

intptr_t SerialFoldersDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Inserts group 1 under the mutex, resets the manager from its AppSettings (the 13 geometry values are in
// the manager already), creates the window hidden (its handle also into *slot) and fills its folder list.
// True when the window exists.
bool ShowSerialFoldersWindow(FolderManager& m, platform::WindowHandle owner, platform::WindowHandle* slot);

// The read percentage of a file: "100%" when B is -1, "0%" when A or S is 0, else the last two digits of
// B × 100 / S (computed in 64 bits) and "%".
std::u16string FolderPercentText(int32_t size, int32_t top, int32_t below);

// Empties the file list and lists the folder's "*.txt" files numbered and ordered by their serial number;
// false when the folder cannot be listed (the list stays empty).
bool ListFolderFilesBySerial(FolderManager& m, std::u16string_view folder);

// The file list ordered on one column (the column's direction flag toggled first when `toggle`): 0 by the
// whole serial number of each row, 1, 3 and 4 as text, 2 by percentage. Equal keys keep their order.
void SortFolderFileList(FolderManager& m, int column, bool toggle);

} // namespace databases
