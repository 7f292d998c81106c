/*
 * Builds the folders window and its two group dialogs as templates. Frame sets what they have in
 * common, the style bits, font, size and caption, and ReportList makes their list views; each
 * public function then assigns its own controls. The templates hold only the starting layout and
 * the ids, so filling the lists, resizing and acting on buttons is up to the code that opens the
 * dialogs.
 */
#include "resources/folder_dialogs.h"

#include "platform/ui/controls.h"

namespace resources {
namespace ui = platform::ui;

namespace {

constexpr char16_t kFace[] = u"ＭＳ Ｐゴシック";
constexpr uint32_t kDropList = ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP;

// LVS_SHOWSELALWAYS keeps the selection visible when the focus moves to a button or an edit, so
// the user still sees which entry the button will act on. The caller can add behaviour through
// extra: the file list passes LVS_SINGLESEL and the group list LVS_EDITLABELS. Without
// LVS_SINGLESEL a list view allows several selected rows, as the folder list does.
ui::ControlTemplate ReportList(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t extra = 0) {
    return ui::Control(id, ui::kListViewClass, u"", x, y, cx, cy,
                       ui::LVS_REPORT | ui::LVS_SHOWSELALWAYS | ui::WS_BORDER | ui::WS_TABSTOP | extra);
}

// The frame argument chooses the border: WS_THICKFRAME for a window that can be resized,
// DS_MODALFRAME for a fixed dialog. The result has no controls yet. Size and font belong together,
// since dialog units are scaled by the font: changing the face or point size changes the size on
// screen of everything laid out in them.
ui::DialogTemplate Frame(uint32_t id, const char16_t* caption, int16_t cx, int16_t cy, uint32_t frame) {
    ui::DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.cx = cx;
    t.cy = cy;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | frame | ui::DS_CENTER;
    t.pointSize = 10;
    t.face = kFace;
    return t;
}

} // namespace

// Laid out from the window's controls and the way they follow a resize: the edits widen to the right, the
// two lists share the width, the buttons below stay at the bottom edge.
ui::DialogTemplate FoldersWindowTemplate() {
    // The right-hand controls share the edge x 342, for example 50 + 292 for the title, 171 + 171
    // for the file list and 296 + 46 for cancel. Keep that edge when moving one of them. The two
    // lists leave a gap of 4 units, from 7 + 160 = 167 to 171.
    ui::DialogTemplate t = Frame(kFoldersWindow, u"連番ファイル管理", 348, 273, ui::WS_THICKFRAME);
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
        ReportList(kFolderList, 7, 66, 160, 170),
        ReportList(kFolderFileList, 171, 66, 171, 170, ui::LVS_SINGLESEL),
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
    // LVS_EDITLABELS on the group list lets a name be edited in place. The default button is the
    // cancel button, id 2, so Enter outside such an edit closes the dialog just as Esc does and
    // does not register the typed name.
    ui::DialogTemplate t = Frame(kFolderGroupEditDialog, u"グループ編集", 223, 198, ui::DS_MODALFRAME);
    t.controls = {
        ui::Label(-1, u"グループ名(&G):", 11, 14, 54, 8),
        ui::EditBox(kFolderGroupNameEdit, 67, 12, 95, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::PushButton(kFolderGroupRegister, u"登録(&R)", 166, 11, 50, 14, ui::WS_TABSTOP),
        ui::Label(-1, u"グループ一覧", 11, 32, 60, 8),
        ReportList(kFolderGroupList, 7, 44, 209, 126, ui::LVS_EDITLABELS),
        ui::PushButton(kFolderGroupDelete, u"削除(&D)", 108, 177, 52, 14, ui::WS_TABSTOP),
        ui::DefPushButton(2, u"キャンセル", 166, 177, 50, 14, ui::WS_TABSTOP),
    };
    return t;
}

ui::DialogTemplate FolderGroupDeleteTemplate() {
    // Asks what to do with the folders that still use a group about to be deleted. Cancel is the
    // default, so pressing Enter at once chooses neither deleting the folders nor moving them to
    // the default group.
    ui::DialogTemplate t = Frame(kFolderGroupDeleteDialog, u"グループチェック", 309, 66, ui::DS_MODALFRAME);
    t.controls = {
        ui::Label(-1, u"削除しようとしているグループを使用している連番ファイル管理が存在します。", 14, 14,
                  285, 8),
        ui::PushButton(kFolderGroupDeleteFolders, u"連番ファイル管理を削除", 67, 42, 80, 14, ui::WS_TABSTOP),
        ui::PushButton(kFolderGroupMoveToDefault, u"デフォルトに変更", 153, 42, 70, 14, ui::WS_TABSTOP),
        ui::DefPushButton(2, u"キャンセル", 229, 42, 70, 14, ui::WS_TABSTOP),
    };
    return t;
}

} // namespace resources
