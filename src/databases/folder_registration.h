// The two actions of the folders window that write Folder.db: registering a folder (again) with every
// "*.txt" file in serial order and the title read from its head, keeping the reading positions stored for
// its files; and deleting the checked folders with their files' rows.
//
// A registration runs in the window's busy state (the main window's commands wait) and the folders window
// ignores its own input meanwhile, since the title reader pumps messages; it keeps its connection and
// statements to itself. Only finished statements count: a failure shows its box and the close without
// COMMIT discards the whole registration.
#pragma once

#include <string_view>

#include "databases/folder_store.h"
#include "platform/base/handles.h"

namespace databases {

// Registers the browsed folder (while browsing) or the document's with the title and author typed. True
// when it was written. The busy state's end may close the main window: callers touch nothing afterwards.
bool RegisterFolder(FolderManager& m, platform::WindowHandle owner, std::u16string_view title,
                    std::u16string_view author);
// Deletes the checked folders of the folder list with their files' rows.
void DeleteCheckedFolders(FolderManager& m, platform::WindowHandle owner);

} // namespace databases
