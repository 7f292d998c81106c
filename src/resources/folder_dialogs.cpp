#include "resources/folder_dialogs.h"

#include "platform/ui/controls.h"
#include "resources/group_dialogs.h"

namespace resources {
namespace ui = platform::ui;

namespace {

constexpr uint32_t kDropList = ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP;

} // namespace

// Laid out from the window's controls and the way they follow a resize: the edits widen to the right, the
// two lists share the width, the buttons below stay at the bottom edge.
ui::DialogTemplate FoldersWindowTemplate() {
    ui::DialogTemplate t = ToolDialogFrame(kFoldersWindow, u"連番ファイル管理", 348, 273, ui::WS_THICKFRAME);
    t.controls = {
        ui::Label(-1, u"フォルダー(&F):", 7, 9, 42, 8),
        ui::EditBox(kFolderPathEdit, 50, 7, 270, 12, ui::ES_AUTOHSCROLL | ui::ES_READONLY),
        ui::PushButton(kFolderBrowse, u"...", 324, 7, 18, 12, ui::WS_TABSTOP),
        ui::Label(-1, u"タイトル:(&T):", 7, 24, 42, 8),
        ui::EditBox(kFolderTitleEdit, 50, 22, 292, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::Label(-1, u"作者(&A):", 7, 39, 42, 8),
        ui::EditBox(kFolderAuthorEdit, 50, 37, 126, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::Label(kFolderGroupLabel, u"グループ(&G):", 181, 39, 42, 8),
        ui::ComboBox(kFolderRegisterGroup, 224, 37, 64, 120, kDropList),
        ui::PushButton(kFolderRegister, u"登録(&R)", 292, 36, 50, 14, ui::WS_TABSTOP),
        ui::PushButton(kFolderBack, u"戻す", 7, 53, 28, 11, ui::WS_TABSTOP),
        ui::Label(-1, u"フォルダー一覧", 39, 55, 60, 8),
        ui::Label(kFolderFileLabel, u"ファイル一覧", 171, 55, 60, 8),
        ReportListControl(kFolderList, 7, 66, 160, 170),
        ReportListControl(kFolderFileList, 171, 66, 171, 170, ui::LVS_SINGLESEL),
        ui::Label(kFolderDisplayGroupLabel, u"グループ表示(&P):", 7, 243, 56, 8),
        ui::ComboBox(kFolderDisplayGroup, 64, 241, 70, 120, kDropList),
        ui::Label(kFolderOrderLabel, u"表示順(&S):", 7, 258, 56, 8),
        ui::ComboBox(kFolderOrder, 64, 256, 70, 60, kDropList),
        ui::PushButton(kFolderGroupEdit, u"グループ編集", 138, 255, 50, 14, ui::WS_TABSTOP),
        ui::DefPushButton(kFolderOpen, u"開く(&O)", 196, 255, 46, 14, ui::WS_TABSTOP),
        ui::PushButton(kFolderDelete, u"削除(&D)", 246, 255, 46, 14, ui::WS_TABSTOP),
        ui::PushButton(2, u"キャンセル", 296, 255, 46, 14, ui::WS_TABSTOP),
    };
    return t;
}

ui::DialogTemplate FolderGroupEditTemplate() {
    return GroupEditTemplate(kFolderGroupEditDialog, kFolderGroupNameEdit, kFolderGroupRegister,
                             kFolderGroupList, kFolderGroupDelete);
}

ui::DialogTemplate FolderGroupDeleteTemplate() {
    return GroupQuestionTemplate(
        kFolderGroupDeleteDialog,
        {u"削除しようとしているグループを使用している連番ファイル管理が存在します。"},
        kFolderGroupDeleteFolders, u"連番ファイル管理を削除", 80, kFolderGroupMoveToDefault);
}

} // namespace resources
