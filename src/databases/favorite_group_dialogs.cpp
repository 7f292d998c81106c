/*
 * Binds the shared group-dialog handlers to the favourites through a table of ids, numbers and SQL
 * texts and a context drawn from the FavoritesManager. Both dialog procedures keep the manager,
 * passed in as the WM_INITDIALOG parameter, in the window's user data and read it back for each
 * message. The edit procedure also hands over the delete procedure, so the shared handler can ask
 * its question with it.
 */
#include "databases/favorite_group_dialogs.h"

#include "databases/favorites_store.h"
#include "databases/group_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/favorite_dialogs.h"

namespace databases {
namespace ui = platform::ui;
using namespace resources;

namespace {

// The link deletion finds its rows through favoriteTable, so it matches nothing once the group's
// favourites are gone. Group 1 is the fixed target of the move.
const GroupDialogKind kFavoriteGroups{
    kGroupNameEdit,
    kGroupRegister,
    kGroupList,
    kGroupDelete,
    kGroupDeleteFavorites,
    kGroupMoveToDefault,
    11101,
    11001,
    11007,
    11013,
    u"SELECT count(*) FROM favoriteTable WHERE groupId = ? ;",
    u"DELETE FROM favoriteSubTable WHERE EXISTS (SELECT 1 FROM favoriteTable WHERE path = "
    u"favoriteSubTable.rootPath AND groupId = ?) ;",
    u"DELETE FROM favoriteTable WHERE groupId = ? ;",
    u"UPDATE favoriteTable SET groupId = 1 WHERE groupId = ? ;",
    FavoriteGroupDeleteTemplate,
};

FavoritesManager* Of(platform::WindowHandle dialog) {
    return reinterpret_cast<FavoritesManager*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
}

GroupDialogContext Context(FavoritesManager& m) {
    return {kFavoriteGroups, m.databasePath,   m.database,      m.statement,     m.lookupStatement,
            m.groupEditList, m.groupLabelEdit, m.deleteGroupId, m.columnScale[0]};
}

} // namespace

intptr_t FavoriteGroupEditDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                  intptr_t lParam) {
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG; the manager is still null then and
    // they get 0, the default handling.
    if (msg == ui::WM_INITDIALOG) ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
    FavoritesManager* m = Of(dialog);
    return m ? HandleGroupEditMessage(Context(*m), dialog, msg, wParam, lParam, FavoriteGroupDeleteDlgProc)
             : 0;
}

intptr_t FavoriteGroupDeleteDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                    intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
    FavoritesManager* m = Of(dialog);
    return m ? HandleGroupQuestionMessage(Context(*m), dialog, msg, wParam) : 0;
}

} // namespace databases
