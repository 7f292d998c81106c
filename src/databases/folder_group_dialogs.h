// The group dialogs of the folders window: 1098 "グループ編集" adds, renames (in place) and deletes folder
// groups; 1099 "グループチェック" asks, while a group that holds folders is deleted, whether they go with
// their files' rows or move to group 1. Both work on the FolderManager's connection and statements; 1099
// runs inside 1098's transaction and ends with IDCANCEL when one of its statements fails, so that 1098
// abandons the whole deletion.
#pragma once

#include <cstdint>

#include "databases/folder_store.h"
#include "platform/base/handles.h"

namespace databases {

intptr_t FolderGroupEditDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                intptr_t lParam);
intptr_t FolderGroupDeleteDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                  intptr_t lParam);

// Runs dialog 1098 over `owner` as the viewer's current modal dialog, cleared again when it has ended.
void RunFolderGroupEditDialog(FolderManager& m, platform::WindowHandle owner);

} // namespace databases
