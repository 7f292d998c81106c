#include "databases/folder_group_dialogs.h"

#include "databases/group_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/folder_dialogs.h"
#include "settings/dialog_window.h"

namespace databases {
namespace ui = platform::ui;
using namespace resources;

namespace {

const GroupDialogKind kFolderGroups{
    kFolderGroupNameEdit,
    kFolderGroupRegister,
    kFolderGroupList,
    kFolderGroupDelete,
    kFolderGroupDeleteFolders,
    kFolderGroupMoveToDefault,
    14123,
    14105,
    14111,
    14117,
    u"SELECT count(*) FROM folderTable WHERE groupId = ? ;",
    u"DELETE FROM folderSubTable WHERE EXISTS (SELECT 1 FROM folderTable WHERE path = "
    u"folderSubTable.rootPath "
    u"AND groupId = ?) ;",
    u"DELETE FROM folderTable WHERE groupId = ? ;",
    u"UPDATE folderTable SET groupId = 1 WHERE groupId = ? ;",
    FolderGroupDeleteTemplate,
};

FolderManager* Of(platform::WindowHandle dialog) {
    return reinterpret_cast<FolderManager*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
}

GroupDialogContext Context(FolderManager& m) {
    return {kFolderGroups,    m.databasePath,  m.db,      m.stmt, m.lookupStmt, m.groupList,
            m.groupLabelEdit, m.groupToDelete, m.scale[0]};
}

} // namespace

intptr_t FolderGroupEditDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
    FolderManager* m = Of(dialog);
    if (!m) return 0;
    if (msg == kReloadFolderGroupsMessage) {
        AppendGroupRows(Context(*m), dialog);
        return 1;
    }
    return HandleGroupEditMessage(Context(*m), dialog, msg, wParam, lParam, FolderGroupDeleteDlgProc);
}

intptr_t FolderGroupDeleteDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                  intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
    FolderManager* m = Of(dialog);
    return m ? HandleGroupQuestionMessage(Context(*m), dialog, msg, wParam) : 0;
}

void RunFolderGroupEditDialog(FolderManager& m, platform::WindowHandle owner) {
    const platform::WindowHandle before = settings::CurrentDialogWindow();
    ui::DialogBoxIndirectParam(FolderGroupEditTemplate(), owner, FolderGroupEditDlgProc,
                               reinterpret_cast<intptr_t>(&m));
    settings::SetCurrentDialogWindow(before);
    CloseGroupConnection(Context(m));
    m.groupList = m.groupLabelEdit = 0;
}

} // namespace databases
