// The group dialogs of the favourites window: 1092 "グループ編集" adds, renames (in place) and deletes
// groups; 1093 "グループチェック" asks, while a group that holds favourites is deleted, whether they go or
// move to group 1. Both get the FavoritesManager; 1093 works inside 1092's transaction on its connection
// and ends with IDCANCEL when one of its statements fails, so that 1092 abandons the whole deletion.
#pragma once

#include <cstdint>

#include "platform/base/handles.h"

namespace databases {

intptr_t FavoriteGroupEditDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t FavoriteGroupDeleteDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                    intptr_t lParam);

} // namespace databases
