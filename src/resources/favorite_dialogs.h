// The favourites window 1091 "お気に入り", its group dialogs 1092 "グループ編集" and 1093 "グループチェック",
// and the access-history dialog 1076 "アクセス履歴": control ids and templates (dialog units of
// "ＭＳ Ｐゴシック" 10).
#pragma once

#include <cstdint>

#include "platform/ui/resource.h"

namespace resources {

// Template numbers are unsigned, while control numbers are signed because the templates give -1 to
// labels that no code needs to address. Labels that do have an id here can be found at run time,
// for example to move them.
inline constexpr uint32_t kFavoritesWindow = 1091, kFavoriteGroupEditDialog = 1092,
                          kFavoriteGroupDeleteDialog = 1093, kAccessHistoryDialog = 1076;

// 1091.
inline constexpr int32_t kFavoriteUrlEdit = 40453, kFavoriteTitleEdit = 40449, kFavoriteAuthorEdit = 40456,
                         kFavoriteGroupLabel = 40468, kFavoriteRegisterGroup = 40457, kFavoriteRegister = 40450,
                         kFavoriteLinkLabel = 40469, kFavoriteList = 40451, kFavoriteOrderLabel = 40471,
                         kFavoriteOrder = 40464, kFavoriteDisplayGroupLabel = 40470, kFavoriteDisplayGroup = 40458,
                         kFavoriteGroupEdit = 40459, kFavoriteLinkList = 40452, kFavoriteOpen = 40454,
                         kFavoriteDelete = 40455, kFavoriteBack = 40467;
// 1092 and 1093.
inline constexpr int32_t kGroupNameEdit = 40460, kGroupRegister = 40463, kGroupList = 40461,
                         kGroupDelete = 40462, kGroupDeleteFavorites = 40465, kGroupMoveToDefault = 40466;
// 1076.
inline constexpr int32_t kHistoryNewest = 40303, kHistoryOldest = 40304, kHistoryMostUsed = 40305,
                         kHistoryList = 40306, kHistoryDelete = 40307;

// Returns a new template by value on each call, so a caller may change its copy without affecting
// later ones.
platform::ui::DialogTemplate FavoritesWindowTemplate();
// Uses the name edit, register, list and delete ids of the second group above.
platform::ui::DialogTemplate FavoriteGroupEditTemplate();
// Its two answers are kGroupDeleteFavorites and kGroupMoveToDefault.
platform::ui::DialogTemplate FavoriteGroupDeleteTemplate();
// Besides the ids above, its open and cancel buttons use the standard ids 1 and 2.
platform::ui::DialogTemplate AccessHistoryDialogTemplate();

} // namespace resources
