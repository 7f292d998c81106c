// The serial-file folders window 1097 "連番ファイル管理" and its group dialogs 1098 "グループ編集" and 1099
// "グループチェック": control ids and templates (dialog units of "ＭＳ Ｐゴシック" 10). The search program
// numbers dialogs of its own 1098 to 1100, so these are never looked up by number: their openers take
// the templates themselves.
#pragma once

#include <cstdint>

#include "platform/ui/resource.h"

namespace resources {

inline constexpr uint32_t kFoldersWindow = 1097, kFolderGroupEditDialog = 1098,
                          kFolderGroupDeleteDialog = 1099;

// 1097.
inline constexpr int32_t kFolderPathEdit = 40527, kFolderBrowse = 40526, kFolderTitleEdit = 40528,
                         kFolderAuthorEdit = 40529, kFolderGroupLabel = 40564, kFolderRegisterGroup = 40561,
                         kFolderRegister = 40530, kFolderList = 40531, kFolderFileLabel = 40536,
                         kFolderFileList = 40532, kFolderDisplayGroupLabel = 40565,
                         kFolderDisplayGroup = 40562, kFolderOrderLabel = 40566, kFolderOrder = 40567,
                         kFolderGroupEdit = 40563, kFolderOpen = 40534, kFolderDelete = 40533,
                         kFolderBack = 40535;
// 1098 and 1099.
inline constexpr int32_t kFolderGroupNameEdit = 40555, kFolderGroupRegister = 40558, kFolderGroupList = 40556,
                         kFolderGroupDelete = 40557, kFolderGroupDeleteFolders = 40559,
                         kFolderGroupMoveToDefault = 40560;

platform::ui::DialogTemplate FoldersWindowTemplate();
platform::ui::DialogTemplate FolderGroupEditTemplate();
platform::ui::DialogTemplate FolderGroupDeleteTemplate();

} // namespace resources
