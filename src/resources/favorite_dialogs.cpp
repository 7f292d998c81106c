/*
 * Builds the favourites window, its two group dialogs and the access-history dialog as templates.
 * The two larger windows start from ToolDialogFrame and then receive their own list of controls,
 * with ReportListControl supplying the lists. The group dialogs are made wholly by
 * GroupEditTemplate and GroupQuestionTemplate, to which only ids and texts are passed. Nothing is
 * kept between calls, and behaviour such as filling lists or following a resize belongs to the
 * code that opens the windows.
 */
#include "resources/favorite_dialogs.h"

#include "platform/ui/controls.h"
#include "resources/group_dialogs.h"

namespace resources {
namespace ui = platform::ui;

namespace {

// A list to choose from without free typing. The heights given to such combo boxes below, such as
// 120, include the dropped-down list, not just the closed field.
constexpr uint32_t kDropList = ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP;

} // namespace

ui::DialogTemplate FavoritesWindowTemplate() {
    // WS_THICKFRAME gives the window a border that can be dragged, so the positions below are only
    // the starting layout.
    ui::DialogTemplate t = ToolDialogFrame(kFavoritesWindow, u"お気に入り", 336, 260, ui::WS_THICKFRAME);
    constexpr uint32_t kAutoVScroll = 0x40;
    // The list order is the tab order, so the back button comes last for the keyboard although it
    // stands near the top left. The URL edit is read-only and has no WS_TABSTOP, so Tab passes
    // over it; being multiline, it can wrap a long address. Enter triggers the open button as the
    // default, and id 2 is IDCANCEL, which Esc sends too.
    t.controls = {
        ui::Label(-1, u"URL:", 10, 11, 17, 8),
        ui::EditBox(kFavoriteUrlEdit, 28, 9, 301, 20, ui::ES_MULTILINE | ui::ES_READONLY | kAutoVScroll),
        ui::Label(-1, u"タイトル(&T):", 10, 35, 37, 8),
        ui::EditBox(kFavoriteTitleEdit, 48, 33, 281, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::Label(-1, u"作者(&A):", 10, 50, 37, 8),
        ui::EditBox(kFavoriteAuthorEdit, 48, 48, 112, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::Label(kFavoriteGroupLabel, u"グループ(&G):", 163, 50, 44, 8),
        ui::ComboBox(kFavoriteRegisterGroup, 208, 48, 65, 120, kDropList),
        ui::PushButton(kFavoriteRegister, u"登録(&R)", 277, 48, 50, 14, ui::WS_TABSTOP),
        ui::Label(-1, u"お気に入り一覧:", 10, 64, 60, 8),
        ui::Label(kFavoriteLinkLabel, u"Link一覧:", 200, 64, 60, 8),
        ReportListControl(kFavoriteList, 7, 75, 187, 145),
        ui::Label(kFavoriteOrderLabel, u"表示順(&S):", 9, 241, 36, 8),
        ui::ComboBox(kFavoriteOrder, 46, 239, 67, 60, kDropList),
        ui::Label(kFavoriteDisplayGroupLabel, u"グループ表示(&P):", 9, 226, 58, 8),
        ui::ComboBox(kFavoriteDisplayGroup, 68, 224, 73, 120, kDropList),
        ui::PushButton(kFavoriteGroupEdit, u"グループ編集", 115, 239, 50, 14, ui::WS_TABSTOP),
        ReportListControl(kFavoriteLinkList, 198, 75, 130, 158),
        ui::DefPushButton(kFavoriteOpen, u"開く(&O)", 169, 239, 50, 14, ui::WS_TABSTOP),
        ui::PushButton(kFavoriteDelete, u"削除(&D)", 223, 239, 50, 14, ui::WS_TABSTOP),
        ui::PushButton(2, u"キャンセル", 277, 239, 50, 14, ui::WS_TABSTOP),
        ui::PushButton(kFavoriteBack, u"戻す", 6, 20, 20, 12, ui::WS_TABSTOP),
    };
    return t;
}

// The four control ids are passed by position and share one type, so swapping two of them would
// compile and attach the wrong id to a control.
ui::DialogTemplate FavoriteGroupEditTemplate() {
    return GroupEditTemplate(kFavoriteGroupEditDialog, kGroupNameEdit, kGroupRegister, kGroupList,
                             kGroupDelete);
}

// The two strings are the lines of the question. The first answer deletes the favourites that use
// the group, and kGroupMoveToDefault is the id of the other.
ui::DialogTemplate FavoriteGroupDeleteTemplate() {
    return GroupQuestionTemplate(kFavoriteGroupDeleteDialog,
                                 {u"削除しようとしているグループを使用しているお気に入りが存在します。",
                                  u"お気に入りに対する処理を選択してください。"},
                                 kGroupDeleteFavorites, u"お気に入りを削除", 70, kGroupMoveToDefault);
}

ui::DialogTemplate AccessHistoryDialogTemplate() {
    ui::DialogTemplate t =
        ToolDialogFrame(kAccessHistoryDialog, u"アクセス履歴", 333, 312, ui::WS_THICKFRAME);
    // The radio buttons follow the order of their ids, 40303 to 40305, so code can treat them as a
    // range; keep both orders in step. The open button has id 1, IDOK, and is the default, so
    // Enter opens the selected entry's command path just as a click does.
    t.controls = {
        ui::GroupBox(-1, u"表示順序", 19, 11, 180, 25),
        ui::RadioButton(kHistoryNewest, u"新しい順", 33, 19, 40, 10, ui::WS_TABSTOP),
        ui::RadioButton(kHistoryOldest, u"古い順", 83, 19, 40, 10),
        ui::RadioButton(kHistoryMostUsed, u"アクセス回数順", 127, 19, 60, 10),
        ReportListControl(kHistoryList, 8, 42, 320, 243),
        ui::DefPushButton(1, u"開く", 23, 293, 50, 14, ui::WS_TABSTOP),
        ui::PushButton(kHistoryDelete, u"履歴削除", 84, 293, 50, 14, ui::WS_TABSTOP),
        ui::PushButton(2, u"キャンセル", 274, 293, 50, 14, ui::WS_TABSTOP),
    };
    return t;
}

} // namespace resources
