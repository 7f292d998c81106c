// The serial-file folders as the main window sees them (folder_commands.cpp): the manager and its window
// made with the main window (the window into the fifth modeless slot, shown by the Folder switch), the
// window's messages to the main window, and the steps to the next or previous file of the folder.
#pragma once

#include <cstdint>

#include "viewer/main_window.h"

namespace viewer {

void CreateFolders(MainWindowState& s);
// Shows or hides the window by the shared Folder switch, with the menu check.
void ShowFoldersBySwitch(MainWindowState& s);
// 32890, 32892, 32895 to 32898; -1 for any other.
intptr_t OnFolderMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Whether the manager holds the files of a registered folder, and which neighbours the shown one has.
bool SerialFileSteps(const MainWindowState& s, bool& next, bool& previous);
// 40397 / 40398 when the manager holds files: the reading position into the manager, then the window
// opens the neighbour. False when the manager holds no files (the command has another meaning then).
bool StepSerialFile(MainWindowState& s, int step);
// Paging past an end of the document with NextPrevFunction on: the imported page's next or previous
// link when it has one, else the neighbour file of the folder.
void StepPastDocumentEnd(MainWindowState& s, int step);

} // namespace viewer
