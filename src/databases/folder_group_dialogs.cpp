/*
 * Runs the two modal group dialogs on the connection and statements held in the FolderManager. The
 * edit dialog fills its list from groupTable and turns a registration, a label edit or a deletion
 * into one transaction, opening the connection at the start and closing it at the end. Deleting a
 * group that still holds folders opens the second dialog inside that transaction; it works on the
 * same connection, so its changes are committed or dropped with the rest. Closing with a
 * transaction still open rolls it back, and the failure paths rely on that.
 */
#include "databases/folder_group_dialogs.h"

#include <sqlite3.h>

#include "databases/sqlite_steps.h"
#include "databases/tool_window_support.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/folder_dialogs.h"
#include "settings/dialog_window.h"

namespace databases {
namespace ui = platform::ui;
using namespace resources;

namespace {

// Counted in UTF-16 units; Cut applies it to a typed name before the name is stored or compared.
constexpr size_t kGroupNameUnits = 64;
// The id comes first here but the list shows the name first, so AppendGroups swaps the two; RowId
// relies on the id being in list column 1.
constexpr char16_t kSelectGroups[] = u"SELECT groupId, groupDesc FROM groupTable ORDER BY groupId ASC";
constexpr char16_t kInsertGroup[] = u"INSERT INTO groupTable ( groupDesc) VALUES (?);";
constexpr char16_t kRenameGroup[] = u"UPDATE groupTable SET groupDesc = ? WHERE groupId = ? ;";
constexpr char16_t kDeleteGroup[] = u"DELETE FROM groupTable WHERE groupId = ? ;";
constexpr char16_t kCountGroup[] = u"SELECT count(*) FROM folderTable WHERE groupId = ? ;";
// Finds a group's files through their folder's row, since folderSubTable is matched by rootPath.
// Once the folder rows are gone it would match nothing, so it has to run before
// kDeleteGroupFolders.
constexpr char16_t kDeleteGroupFiles[] = u"DELETE FROM folderSubTable WHERE EXISTS (SELECT 1 FROM "
                                         u"folderTable WHERE path = folderSubTable.rootPath "
                                         u"AND groupId = ?) ;";
constexpr char16_t kDeleteGroupFolders[] = u"DELETE FROM folderTable WHERE groupId = ? ;";
// Group 1 is the fixed destination; DeleteGroups refuses to delete it, so folders moved here keep
// an existing group.
constexpr char16_t kMoveGroupFolders[] = u"UPDATE folderTable SET groupId = 1 WHERE groupId = ? ;";

// The manager arrives as the dialog's init parameter. Until WM_INITDIALOG has stored it the result
// is null, so the dialog procedures check it.
FolderManager* Of(platform::WindowHandle dialog) {
    return reinterpret_cast<FolderManager*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
}

// Statements go first, because sqlite3_close refuses to close a connection that still has
// unfinalized ones. An uncommitted transaction is rolled back by the close.
void CloseConnection(FolderManager& m) {
    FinalizeStatement(m.stmt);
    FinalizeStatement(m.lookupStmt);
    if (m.db) sqlite3_close(m.db);
    m.db = nullptr;
}

// Starts from a closed state, so a connection left over from earlier work is dropped first. SQLite
// can hand back a handle even when opening fails, so that path closes too and the caller can
// simply return.
bool OpenConnection(platform::WindowHandle dialog, FolderManager& m, int place) {
    CloseConnection(m);
    const int rc = OpenDatabaseFile(m.databasePath, &m.db);
    if (rc == SQLITE_OK) return true;
    ReportStep(dialog, u"SQLite3 open error", place, rc);
    CloseConnection(m);
    return false;
}

// A name of 70 units loses its last 6; a shorter one passes unchanged.
std::u16string Cut(std::u16string_view text) {
    return std::u16string(text.substr(0, std::min(text.size(), kGroupNameUnits)));
}

// Reads the id back from the digits AppendGroups put in the list, so the row must still be there
// when this is called.
int32_t RowId(const FolderManager& m, int32_t row) {
    return static_cast<int32_t>(CellDigitsValue(ListCell(m.groupList, row, 1)));
}

// Appends the groups to the list (its callers empty it when they need to).
void AppendGroups(platform::WindowHandle dialog, FolderManager& m) {
    if (!OpenConnection(dialog, m, 14123)) return;
    sqlite3_stmt* st = nullptr;
    if (PrepareStatement(m.db, kSelectGroups, &st) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            AppendListRow(m.groupList, {ColumnStoredText(st, 1), platform::ToU16(sqlite3_column_int(st, 0))});
    // The loop above ends on any result other than a row, so an error while reading shows up only
    // through this result.
    if (int rc = FinalizeStatement(st); rc != SQLITE_OK)
        ReportStep(dialog, u"SQLite3 finalize error", 14124, rc);
    CloseConnection(m);
}

// One statement on the open connection with the group bound: prepare, bind, step (done), reset, clear; a
// failing finalize is shown and counts as done. Places in that order from `first`. False after a failure.
bool RunGroupStatement(platform::WindowHandle dialog, FolderManager& m, const char16_t* sql, int first) {
    // Uses lookupStmt and leaves m.stmt alone, because DeleteGroups keeps its prepared group
    // deletion there while dialog 1099 is open. With `first` at 14105 the prepare is 14105, the
    // step 14107 and the finalize 14110, so the next statement's places can start at 14111.
    int rc = PrepareStatement(m.db, sql, &m.lookupStmt);
    // Captures rc by reference, so it reports the code of the step that has just failed.
    auto fail = [&](std::u16string_view text, int place) {
        ReportStep(dialog, text, place, rc);
        FinalizeStatement(m.lookupStmt);
        return false;
    };
    if (rc != SQLITE_OK) return fail(u"SQLite3 prepare error", first);
    // DeleteGroups sets groupToDelete before it opens the dialog that leads here.
    if ((rc = sqlite3_bind_int(m.lookupStmt, 1, m.groupToDelete)) != SQLITE_OK)
        return fail(u"SQLite3 bind error", first + 1);
    if ((rc = sqlite3_step(m.lookupStmt)) != SQLITE_DONE) return fail(u"SQLite3 step error", first + 2);
    if ((rc = sqlite3_reset(m.lookupStmt)) != SQLITE_OK) return fail(u"SQLite3 reset error", first + 3);
    if ((rc = sqlite3_clear_bindings(m.lookupStmt)) != SQLITE_OK)
        return fail(u"SQLite3 clear binings error", first + 4);
    if ((rc = FinalizeStatement(m.lookupStmt)) != SQLITE_OK)
        ReportStep(dialog, u"SQLite3 finalize error", first + 5, rc);
    return true;
}

// Adds one group in its own transaction. The insert names no id, so the new group's id becomes
// known only when the list is read again.
void RegisterGroup(platform::WindowHandle dialog, FolderManager& m) {
    const std::u16string name = Cut(ui::GetDlgItemText(dialog, kFolderGroupNameEdit));
    if (name.empty()) {
        ShowWarning(dialog, u"グループ名を指定してください");
        return;
    }
    // AppendGroups only appends, and both the success and the failure path end by calling it;
    // without emptying the list here the groups would appear twice.
    ui::SendMessage(m.groupList, ui::LVM_DELETEALLITEMS, 0, 0);
    if (!OpenConnection(dialog, m, 14135)) return;
    // Closing drops the unfinished transaction before the list is refilled, so the list shows what
    // is really stored.
    auto fail = [&](std::u16string_view text, int place, int rc) {
        ReportStep(dialog, text, place, rc);
        CloseConnection(m);
        AppendGroups(dialog, m);
    };
    int rc = ExecSql(m.db, "BEGIN;");
    if (rc != SQLITE_OK) return fail(u"SQLite3 begin error", 14136, rc);
    if ((rc = PrepareStatement(m.db, kInsertGroup, &m.stmt)) != SQLITE_OK)
        return fail(u"SQLite3 prepare error", 14137, rc);
    if ((rc = sqlite3_reset(m.stmt)) != SQLITE_OK) return fail(u"SQLite3 reset error", 14138, rc);
    if ((rc = BindTextValue(m.stmt, 1, name)) != SQLITE_OK) return fail(u"SQLite3 bind error 1", 14139, rc);
    // Only a finished insert counts: a failed one adds no group.
    if ((rc = sqlite3_step(m.stmt)) != SQLITE_DONE) return fail(u"SQLite3 step error", 14140, rc);
    if ((rc = ExecSql(m.db, "COMMIT;")) != SQLITE_OK) return fail(u"SQLite3 commit error", 14141, rc);
    // The group is already committed here, so a failing finalize is reported without being treated
    // as a failed registration.
    if ((rc = FinalizeStatement(m.stmt)) != SQLITE_OK)
        ReportStep(dialog, u"SQLite3 finalize error", 14142, rc);
    CloseConnection(m);
    AppendGroups(dialog, m);
    // Reached only after the commit: when a step fails, the typed name stays in the field for
    // another try.
    ui::SetDlgItemText(dialog, kFolderGroupNameEdit, u"");
}

// `edited` is null when the label edit was cancelled. An empty or unchanged name ends here too,
// and the comparison uses the shortened name, so typing past the 64th unit of a full-length name
// counts as no change.
void RenameGroup(platform::WindowHandle dialog, FolderManager& m, int32_t row, const char16_t* edited) {
    if (!edited || row < 0 || row >= ListRowCount(m.groupList)) return;
    const std::u16string old = ListCell(m.groupList, row, 0);
    const std::u16string name = Cut(edited);
    if (name.empty() || name == old) return;
    SetListCell(m.groupList, row, 0, name);
    // The id sits in the other column, so replacing the name in column 0 does not disturb it.
    const int32_t id = RowId(m, row);
    if (!OpenConnection(dialog, m, 14125)) return;
    // Undoes both sides: the close rolls the update back and the cell gets its former text again.
    auto fail = [&](std::u16string_view text, int place, int rc) {
        ReportStep(dialog, text, place, rc);
        CloseConnection(m);
        SetListCell(m.groupList, row, 0, old);
    };
    int rc = PrepareStatement(m.db, kRenameGroup, &m.stmt);
    if (rc != SQLITE_OK) return fail(u"SQLite3 prepare error", 14126, rc);
    if ((rc = ExecSql(m.db, "BEGIN;")) != SQLITE_OK) return fail(u"SQLite3 begin error", 14127, rc);
    if ((rc = BindTextValue(m.stmt, 1, name)) != SQLITE_OK) return fail(u"SQLite3 bind error 1", 14128, rc);
    if ((rc = sqlite3_bind_int(m.stmt, 2, id)) != SQLITE_OK) return fail(u"SQLite3 bind error 2", 14129, rc);
    if ((rc = sqlite3_step(m.stmt)) != SQLITE_DONE) return fail(u"SQLite3 step error", 14130, rc);
    if ((rc = sqlite3_reset(m.stmt)) != SQLITE_OK) return fail(u"SQLite3 reset error", 14131, rc);
    if ((rc = sqlite3_clear_bindings(m.stmt)) != SQLITE_OK)
        return fail(u"SQLite3 clear binings error", 14132, rc);
    if ((rc = ExecSql(m.db, "COMMIT;")) != SQLITE_OK) return fail(u"SQLite3 commit error", 14133, rc);
    if ((rc = FinalizeStatement(m.stmt)) != SQLITE_OK)
        ReportStep(dialog, u"SQLite3 finalize error", 14134, rc);
    CloseConnection(m);
}

// Deletes the ticked groups in one transaction, so a failure or a cancel at the third group also
// brings back the first two in the database. m.stmt holds the group deletion for the whole loop,
// while lookupStmt serves the count and then the nested dialog.
void DeleteGroups(platform::WindowHandle dialog, FolderManager& m) {
    std::vector<int32_t> ticked;
    for (int32_t row = 0; row < ListRowCount(m.groupList); ++row)
        if (IsListRowChecked(m.groupList, row)) ticked.push_back(row);
    if (!OpenConnection(dialog, m, 14143)) return;
    auto fail = [&](std::u16string_view text, int place, int rc) {
        ReportStep(dialog, text, place, rc);
        CloseConnection(m); // rolls the whole deletion back
    };
    int rc = PrepareStatement(m.db, kDeleteGroup, &m.stmt);
    if (rc != SQLITE_OK) return fail(u"SQLite3 prepare error", 14144, rc);
    if ((rc = ExecSql(m.db, "BEGIN;")) != SQLITE_OK) return fail(u"SQLite3 begin error", 14145, rc);
    for (int32_t row : ticked) {
        const int32_t id = RowId(m, row);
        // The nested dialog receives only the manager, so the id travels in this field.
        m.groupToDelete = id;
        // Group 1 takes in folders moved from other groups. It is skipped with a warning and the
        // other ticked groups are still processed.
        if (id == 1) {
            ShowWarning(dialog, u"識別番号が１番のグループは削除できません");
            continue;
        }
        if ((rc = PrepareStatement(m.db, kCountGroup, &m.lookupStmt)) != SQLITE_OK)
            return fail(u"SQLite3 prepare error", 14146, rc);
        sqlite3_bind_int(m.lookupStmt, 1, id);
        int32_t count = 0;
        if (sqlite3_step(m.lookupStmt) == SQLITE_ROW) count = sqlite3_column_int(m.lookupStmt, 0);
        // Has to be finalized before the dialog opens, because RunGroupStatement prepares its own
        // statements into the same member.
        if ((rc = FinalizeStatement(m.lookupStmt)) != SQLITE_OK)
            ReportStep(dialog, u"SQLite3 finalize error", 14147, rc);
        // Cancelled, or its statements failed: nothing of this deletion stays (the close rolls back).
        if (count > 0 &&
            ui::DialogBoxIndirectParam(FolderGroupDeleteTemplate(), dialog, FolderGroupDeleteDlgProc,
                                       reinterpret_cast<intptr_t>(&m)) == ui::IDCANCEL)
            return CloseConnection(m);
        // Reached when the group was empty, or when the dialog has removed or moved its folders.
        // With groups 1 and 3 ticked and 5 folders in group 3, group 1 gives a warning, group 3
        // asks, and then only group 3 is deleted.
        if ((rc = sqlite3_bind_int(m.stmt, 1, id)) != SQLITE_OK)
            return fail(u"SQLite3 bind error 1", 14148, rc);
        if ((rc = sqlite3_step(m.stmt)) != SQLITE_DONE) return fail(u"SQLite3 step error", 14149, rc);
        // Reset and clear make the one prepared statement ready for the next ticked id.
        if ((rc = sqlite3_reset(m.stmt)) != SQLITE_OK) return fail(u"SQLite3 reset error", 14150, rc);
        if ((rc = sqlite3_clear_bindings(m.stmt)) != SQLITE_OK)
            return fail(u"SQLite3 clear binings error", 14151, rc);
    }
    // Goes from the bottom up, because each removal shifts the rows below it: with rows 2 and 4
    // ticked, removing row 2 first would turn row 4 into row 3. Group 1 was not deleted, so its
    // row stays.
    for (auto r = ticked.rbegin(); r != ticked.rend(); ++r)
        if (RowId(m, *r) != 1)
            ui::SendMessage(m.groupList, ui::LVM_DELETEITEM, static_cast<uintptr_t>(*r), 0);
    // With nothing ticked the loops did nothing and the commit below ends an empty transaction.
    if (ticked.empty()) ShowWarning(dialog, u"グループがチェックされていません");
    if ((rc = ExecSql(m.db, "COMMIT;")) != SQLITE_OK) return fail(u"SQLite3 commit error", 14152, rc);
    if ((rc = FinalizeStatement(m.stmt)) != SQLITE_OK)
        ReportStep(dialog, u"SQLite3 finalize error", 14153, rc);
    CloseConnection(m);
}

} // namespace

// Returns 1 for a message it handled and 0 to leave it to the default dialog handling.
intptr_t FolderGroupEditDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        // Comes first, because Of reads this slot a few lines further down.
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        settings::SetCurrentDialogWindow(dialog);
        FolderManager* m = Of(dialog);
        if (!m) return 1;
        m->groupList = ui::GetDlgItem(dialog, kFolderGroupList);
        // Widths are given for scale 1 and truncated to whole pixels: at 1.5 the columns become
        // 420 and 120 wide.
        AddListColumn(m->groupList, 0, u"グループ名", static_cast<int32_t>(280 * m->scale[0]));
        AddListColumn(m->groupList, 1, u"識別番号", static_cast<int32_t>(80 * m->scale[0]));
        AppendGroups(dialog, *m);
        // A zero mask makes the control apply all the styles passed. The checkboxes are what
        // DeleteGroups reads to find the ticked rows.
        ui::SendMessage(m->groupList, ui::LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                        ui::LVS_EX_FULLROWSELECT | ui::LVS_EX_HEADERDRAGDROP | ui::LVS_EX_CHECKBOXES |
                            ui::LVS_EX_GRIDLINES);
        return 1;
    }
    FolderManager* m = Of(dialog);
    if (!m) return 0;
    switch (msg) {
    // Adds to the rows already present, so the sender has to empty the list first or the groups
    // show twice.
    case kReloadFolderGroupsMessage:
        AppendGroups(dialog, *m);
        return 1;
    case ui::WM_COMMAND:
        switch (ui::LoWord(static_cast<uint32_t>(wParam))) {
        // Keeps the Enter key in step with the field: it registers while a name is typed and
        // closes the dialog while the field is empty.
        case kFolderGroupNameEdit:
            SetDefaultButton(dialog,
                             ui::GetDlgItemText(dialog, kFolderGroupNameEdit).empty() ? ui::IDCANCEL
                                                                                      : kFolderGroupRegister,
                             {kFolderGroupRegister, ui::IDCANCEL});
            return 1;
        case kFolderGroupRegister:
            RegisterGroup(dialog, *m);
            return 1;
        case kFolderGroupDelete:
            DeleteGroups(dialog, *m);
            return 1;
        // The handles are zeroed because the manager outlives this window.
        case ui::IDCANCEL:
            CloseConnection(*m);
            m->groupList = m->groupLabelEdit = 0;
            ui::EndDialog(dialog, ui::IDCANCEL);
            return 1;
        default:
            return 0;
        }
    case ui::WM_NOTIFY: {
        const auto* h = reinterpret_cast<const ui::NotifyHeader*>(lParam);
        if (!h || h->from != m->groupList) return 0;
        if (h->code == ui::LVN_BEGINLABELEDIT) {
            // A dialog procedure passes a notification's result through this slot, its return
            // value only says that it was handled. Zero lets the label edit begin.
            ui::SetWindowLongPtr(dialog, ui::DWLP_MSGRESULT, 0);
            return 1;
        }
        if (h->code == ui::LVN_ENDLABELEDIT) {
            const auto* label = reinterpret_cast<const ui::NmListViewLabel*>(h);
            RenameGroup(dialog, *m, label->item.item, label->item.text);
            m->groupLabelEdit = 0;
            ui::SetWindowLongPtr(dialog, ui::DWLP_MSGRESULT, 0); // the row was set above when it changed
            return 1;
        }
        return 0;
    }
    default:
        return 0;
    }
}

// Must run inside DeleteGroups' transaction, with the connection open and groupToDelete set. Its
// result is the pressed button's id once the statements succeeded, and IDCANCEL otherwise.
intptr_t FolderGroupDeleteDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                  intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        return 1;
    }
    FolderManager* m = Of(dialog);
    if (!m || msg != ui::WM_COMMAND) return 0;
    switch (const uint32_t id = ui::LoWord(static_cast<uint32_t>(wParam))) {
    case kFolderGroupDeleteFolders: {
        // The files' rows first, then the folders'.
        const bool ok = RunGroupStatement(dialog, *m, kDeleteGroupFiles, 14105) &&
                        RunGroupStatement(dialog, *m, kDeleteGroupFolders, 14111);
        // DeleteGroups tests only for IDCANCEL, so any other id tells it to go on and delete the
        // group's own row.
        ui::EndDialog(dialog, ok ? id : ui::IDCANCEL);
        return 1;
    }
    case kFolderGroupMoveToDefault:
        // The files' rows need no change, since they refer to their folder by path and not to its
        // group.
        ui::EndDialog(dialog, RunGroupStatement(dialog, *m, kMoveGroupFolders, 14117) ? id : ui::IDCANCEL);
        return 1;
    case ui::IDCANCEL:
        ui::EndDialog(dialog, ui::IDCANCEL);
        return 1;
    default:
        return 0;
    }
}

// WM_INITDIALOG replaces the current dialog window, so the former one is remembered here and put
// back afterwards.
void RunFolderGroupEditDialog(FolderManager& m, platform::WindowHandle owner) {
    const platform::WindowHandle before = settings::CurrentDialogWindow();
    ui::DialogBoxIndirectParam(FolderGroupEditTemplate(), owner, FolderGroupEditDlgProc,
                               reinterpret_cast<intptr_t>(&m));
    settings::SetCurrentDialogWindow(before);
    // Repeats the cleanup of the IDCANCEL branch for a dialog that did not end through it; after a
    // normal end there is nothing left to release.
    CloseConnection(m);
    m.groupList = m.groupLabelEdit = 0;
}

} // namespace databases
