/*
 * Runs the dialog that lists, adds, renames and deletes groups in groupTable, and the question
 * asked when a group to be deleted still has entries. The dialog kind supplies control ids, SQL
 * and place numbers, so the same code serves different databases. Each action opens the
 * connection, works in a transaction and closes it; closing without a commit is how a failure or a
 * cancel is undone. The question runs its statements on the connection and inside the transaction
 * that the deletion has open, and its result decides whether that deletion goes on.
 */
#include "databases/group_dialogs.h"

#include <sqlite3.h>

#include <algorithm>

#include "databases/sqlite_steps.h"
#include "databases/tool_window_support.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "settings/dialog_window.h"

namespace databases {
namespace ui = platform::ui;

namespace {

constexpr size_t kGroupNameUnits = 64;
constexpr char16_t kSelectGroups[] = u"SELECT groupId, groupDesc FROM groupTable ORDER BY groupId ASC";
// Gives no groupId: the database assigns it, so a new group's number is known only after the list
// is read again.
constexpr char16_t kInsertGroup[] = u"INSERT INTO groupTable ( groupDesc) VALUES (?);";
constexpr char16_t kRenameGroup[] = u"UPDATE groupTable SET groupDesc = ? WHERE groupId = ? ;";
constexpr char16_t kDeleteGroup[] = u"DELETE FROM groupTable WHERE groupId = ? ;";
// Offsets of the editing dialog's actions from its first place.
constexpr int kRenameAt = 2, kRegisterAt = 12, kDeleteAt = 20;

// The context is passed by value, yet callers use the connection opened here, so its handles have
// to refer to state shared by the copies.
bool OpenConnection(GroupDialogContext c, platform::WindowHandle dialog, int place) {
    // Ends whatever an earlier action left open; otherwise its handle would be overwritten and its
    // transaction never closed.
    CloseGroupConnection(c);
    const int rc = OpenDatabaseFile(c.databasePath, &c.db);
    if (rc == SQLITE_OK) return true;
    ReportStep(dialog, u"SQLite3 open error", place, rc);
    // A failed open can still leave a connection behind that has to be closed.
    CloseGroupConnection(c);
    return false;
}

// Limits a name to 64 UTF-16 units, for new groups and renamed ones alike.
std::u16string Cut(std::u16string_view text) {
    return std::u16string(text.substr(0, std::min(text.size(), kGroupNameUnits)));
}

// The id is kept nowhere but in the text of column 1, so it must be read while the row still
// stands at this index.
int32_t RowId(GroupDialogContext c, int32_t row) {
    return static_cast<int32_t>(CellDigitsValue(ListCell(c.list, row, 1)));
}

// Adds to the rows already there: a caller that wants a fresh list empties it first. It opens a
// connection of its own, which ends any that is still open.
void AppendGroups(GroupDialogContext c, platform::WindowHandle dialog) {
    const int first = c.kind.firstPlace;
    if (!OpenConnection(c, dialog, first)) return;
    sqlite3_stmt* st = nullptr;
    if (PrepareStatement(c.db, kSelectGroups, &st) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            AppendListRow(c.list, {ColumnStoredText(st, 1), platform::ToU16(sqlite3_column_int(st, 0))});
    // A step that fails ends the loop above like the last row does; its error shows up here.
    if (int rc = FinalizeStatement(st); rc != SQLITE_OK)
        ReportStep(dialog, u"SQLite3 finalize error", first + 1, rc);
    CloseGroupConnection(c);
}

// One statement of the question with the group bound: prepare, bind, step (done), reset, clear; a failing
// finalize is shown and counts as done. Places in that order from `first`. False after a failure.
bool RunGroupStatement(GroupDialogContext c, platform::WindowHandle dialog, const char16_t* sql, int first) {
    // Needs the connection and transaction of DeleteGroups and neither commits nor closes. The
    // lookup slot is free, as the count was finalized before the question opened.
    int rc = PrepareStatement(c.db, sql, &c.lookup);
    // Captures `rc` by reference, so the box shows the code of the step that has just failed.
    auto fail = [&](std::u16string_view text, int place) {
        ReportStep(dialog, text, place, rc);
        FinalizeStatement(c.lookup);
        return false;
    };
    if (rc != SQLITE_OK) return fail(u"SQLite3 prepare error", first);
    if ((rc = sqlite3_bind_int(c.lookup, 1, c.groupToDelete)) != SQLITE_OK)
        return fail(u"SQLite3 bind error", first + 1);
    if ((rc = sqlite3_step(c.lookup)) != SQLITE_DONE) return fail(u"SQLite3 step error", first + 2);
    if ((rc = sqlite3_reset(c.lookup)) != SQLITE_OK) return fail(u"SQLite3 reset error", first + 3);
    if ((rc = sqlite3_clear_bindings(c.lookup)) != SQLITE_OK)
        return fail(u"SQLite3 clear binings error", first + 4);
    if ((rc = FinalizeStatement(c.lookup)) != SQLITE_OK)
        ReportStep(dialog, u"SQLite3 finalize error", first + 5, rc);
    return true;
}

void RegisterGroup(GroupDialogContext c, platform::WindowHandle dialog) {
    const std::u16string name = Cut(ui::GetDlgItemText(dialog, c.kind.nameEdit));
    if (name.empty()) {
        ShowWarning(dialog, u"グループ名を指定してください");
        return;
    }
    const int at = c.kind.firstPlace + kRegisterAt;
    // The list is emptied up front and refilled by AppendGroups on every path below, success or
    // failure. The check for an empty name comes earlier and leaves the list alone.
    ui::SendMessage(c.list, ui::LVM_DELETEALLITEMS, 0, 0);
    if (!OpenConnection(c, dialog, at)) return AppendGroups(c, dialog);
    auto fail = [&](std::u16string_view text, int place, int rc) {
        ReportStep(dialog, text, place, rc);
        // Closing first rolls the insert back, so the rows read next do not include it.
        CloseGroupConnection(c);
        AppendGroups(c, dialog); // the list shows the groups as they are
    };
    int rc = ExecSql(c.db, "BEGIN;");
    if (rc != SQLITE_OK) return fail(u"SQLite3 begin error", at + 1, rc);
    if ((rc = PrepareStatement(c.db, kInsertGroup, &c.stmt)) != SQLITE_OK)
        return fail(u"SQLite3 prepare error", at + 2, rc);
    if ((rc = sqlite3_reset(c.stmt)) != SQLITE_OK) return fail(u"SQLite3 reset error", at + 3, rc);
    if ((rc = BindTextValue(c.stmt, 1, name)) != SQLITE_OK) return fail(u"SQLite3 bind error 1", at + 4, rc);
    // Only a finished insert counts: a failed one adds no group.
    if ((rc = sqlite3_step(c.stmt)) != SQLITE_DONE) return fail(u"SQLite3 step error", at + 5, rc);
    if ((rc = ExecSql(c.db, "COMMIT;")) != SQLITE_OK) return fail(u"SQLite3 commit error", at + 6, rc);
    // The group is already committed here, so a failure is shown but the registration still
    // counts.
    if ((rc = FinalizeStatement(c.stmt)) != SQLITE_OK)
        ReportStep(dialog, u"SQLite3 finalize error", at + 7, rc);
    CloseGroupConnection(c);
    AppendGroups(c, dialog);
    // Reached only after a commit; after a failure the typed name stays for another try.
    ui::SetDlgItemText(dialog, c.kind.nameEdit, u"");
}

// Shows the new name at once and stores it afterwards; whatever fails before the commit puts the
// old name back in the cell.
void RenameGroup(GroupDialogContext c, platform::WindowHandle dialog, int32_t row, const char16_t* edited) {
    // The list view passes no text when the edit was cancelled.
    if (!edited || row < 0 || row >= ListRowCount(c.list)) return;
    const std::u16string old = ListCell(c.list, row, 0);
    const std::u16string name = Cut(edited);
    // Compared after the cut: if the stored name has 64 units, text typed after them changes
    // nothing and no statement runs.
    if (name.empty() || name == old) return;
    SetListCell(c.list, row, 0, name);
    const int32_t id = RowId(c, row);
    const int at = c.kind.firstPlace + kRenameAt;
    auto fail = [&](std::u16string_view text, int place, int rc) {
        ReportStep(dialog, text, place, rc);
        CloseGroupConnection(c);
        SetListCell(c.list, row, 0, old); // the name that stays stored
    };
    if (!OpenConnection(c, dialog, at)) return SetListCell(c.list, row, 0, old);
    int rc = PrepareStatement(c.db, kRenameGroup, &c.stmt);
    if (rc != SQLITE_OK) return fail(u"SQLite3 prepare error", at + 1, rc);
    if ((rc = ExecSql(c.db, "BEGIN;")) != SQLITE_OK) return fail(u"SQLite3 begin error", at + 2, rc);
    if ((rc = BindTextValue(c.stmt, 1, name)) != SQLITE_OK) return fail(u"SQLite3 bind error 1", at + 3, rc);
    // The id comes from the row, because the statement finds its group by number and names need
    // not be unique.
    if ((rc = sqlite3_bind_int(c.stmt, 2, id)) != SQLITE_OK) return fail(u"SQLite3 bind error 2", at + 4, rc);
    if ((rc = sqlite3_step(c.stmt)) != SQLITE_DONE) return fail(u"SQLite3 step error", at + 5, rc);
    if ((rc = sqlite3_reset(c.stmt)) != SQLITE_OK) return fail(u"SQLite3 reset error", at + 6, rc);
    if ((rc = sqlite3_clear_bindings(c.stmt)) != SQLITE_OK)
        return fail(u"SQLite3 clear binings error", at + 7, rc);
    if ((rc = ExecSql(c.db, "COMMIT;")) != SQLITE_OK) return fail(u"SQLite3 commit error", at + 8, rc);
    if ((rc = FinalizeStatement(c.stmt)) != SQLITE_OK)
        ReportStep(dialog, u"SQLite3 finalize error", at + 9, rc);
    CloseGroupConnection(c);
}

// Deletes the ticked groups in one transaction: it either commits as a whole or, after a failed
// statement or a cancelled question, leaves the database as it was. Rows leave the list only after
// the loop, so a cancel keeps them too.
void DeleteGroups(GroupDialogContext c, platform::WindowHandle dialog, ui::DialogProc question,
                  intptr_t param) {
    std::vector<int32_t> ticked;
    for (int32_t row = 0; row < ListRowCount(c.list); ++row)
        if (IsListRowChecked(c.list, row)) ticked.push_back(row);
    const int at = c.kind.firstPlace + kDeleteAt;
    if (!OpenConnection(c, dialog, at)) return;
    auto fail = [&](std::u16string_view text, int place, int rc) {
        ReportStep(dialog, text, place, rc);
        CloseGroupConnection(c); // rolls the whole deletion back
    };
    // Prepared once and used for each group, which is why the loop resets it and clears its
    // binding after every step.
    int rc = PrepareStatement(c.db, kDeleteGroup, &c.stmt);
    if (rc != SQLITE_OK) return fail(u"SQLite3 prepare error", at + 1, rc);
    if ((rc = ExecSql(c.db, "BEGIN;")) != SQLITE_OK) return fail(u"SQLite3 begin error", at + 2, rc);
    for (int32_t row : ticked) {
        const int32_t id = RowId(c, row);
        // Tells the question's statements which group they are to work on.
        c.groupToDelete = id;
        // Group 1 is skipped with a warning and the other ticked groups are still deleted. Its row
        // stays as well, by the same test further down.
        if (id == 1) {
            ShowWarning(dialog, u"識別番号が１番のグループは削除できません");
            continue;
        }
        if ((rc = PrepareStatement(c.db, c.kind.countSql, &c.lookup)) != SQLITE_OK)
            return fail(u"SQLite3 prepare error", at + 3, rc);
        // Counts the group's entries. With 0 the group goes without a question; with 1 or more the
        // user first chooses what becomes of them.
        sqlite3_bind_int(c.lookup, 1, id);
        int32_t count = 0;
        if (sqlite3_step(c.lookup) == SQLITE_ROW) count = sqlite3_column_int(c.lookup, 0);
        if ((rc = FinalizeStatement(c.lookup)) != SQLITE_OK)
            ReportStep(dialog, u"SQLite3 finalize error", at + 4, rc);
        // Cancelled, or its statements failed: nothing of this deletion stays (the close rolls back).
        if (count > 0 &&
            ui::DialogBoxIndirectParam(c.kind.questionTemplate(), dialog, question, param) == ui::IDCANCEL)
            return CloseGroupConnection(c);
        // By now the question has deleted or moved the entries in this same transaction, so they
        // and the group are committed or rolled back together.
        if ((rc = sqlite3_bind_int(c.stmt, 1, id)) != SQLITE_OK)
            return fail(u"SQLite3 bind error 1", at + 5, rc);
        if ((rc = sqlite3_step(c.stmt)) != SQLITE_DONE) return fail(u"SQLite3 step error", at + 6, rc);
        if ((rc = sqlite3_reset(c.stmt)) != SQLITE_OK) return fail(u"SQLite3 reset error", at + 7, rc);
        if ((rc = sqlite3_clear_bindings(c.stmt)) != SQLITE_OK)
            return fail(u"SQLite3 clear binings error", at + 8, rc);
    }
    // Goes from the highest row down so that the remaining indices stay valid. With rows 1 and 3
    // ticked, removing 1 first would shift row 3 to 2 and the wrong group would vanish.
    for (auto r = ticked.rbegin(); r != ticked.rend(); ++r)
        if (RowId(c, *r) != 1) ui::SendMessage(c.list, ui::LVM_DELETEITEM, static_cast<uintptr_t>(*r), 0);
    if (ticked.empty()) ShowWarning(dialog, u"グループがチェックされていません");
    if ((rc = ExecSql(c.db, "COMMIT;")) != SQLITE_OK) return fail(u"SQLite3 commit error", at + 9, rc);
    if ((rc = FinalizeStatement(c.stmt)) != SQLITE_OK)
        ReportStep(dialog, u"SQLite3 finalize error", at + 10, rc);
    CloseGroupConnection(c);
}

} // namespace

void AppendGroupRows(GroupDialogContext c, platform::WindowHandle dialog) {
    AppendGroups(c, dialog);
}

// Statements are finalized before the close, which SQLite refuses while one is left. Closing with
// a transaction open rolls it back, and the failure paths above depend on that.
void CloseGroupConnection(GroupDialogContext c) {
    FinalizeStatement(c.stmt);
    FinalizeStatement(c.lookup);
    if (c.db) sqlite3_close(c.db);
    c.db = nullptr;
}

intptr_t HandleGroupEditMessage(GroupDialogContext c, platform::WindowHandle dialog, uint32_t msg,
                                uintptr_t wParam, intptr_t lParam, ui::DialogProc question) {
    const GroupDialogKind& k = c.kind;
    if (msg == ui::WM_INITDIALOG) {
        settings::SetCurrentDialogWindow(dialog);
        c.list = ui::GetDlgItem(dialog, k.list);
        // Widths grow with the scale: at 1.5 the columns are 420 and 120 wide.
        AddListColumn(c.list, 0, u"グループ名", static_cast<int32_t>(280 * c.scale));
        AddListColumn(c.list, 1, u"識別番号", static_cast<int32_t>(80 * c.scale));
        AppendGroups(c, dialog);
        // A zero mask applies all the styles given. The checkboxes are what DeleteGroups reads its
        // ticks from.
        ui::SendMessage(c.list, ui::LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                        ui::LVS_EX_FULLROWSELECT | ui::LVS_EX_HEADERDRAGDROP | ui::LVS_EX_CHECKBOXES |
                            ui::LVS_EX_GRIDLINES);
        return 1;
    }
    switch (msg) {
    case ui::WM_COMMAND: {
        const int32_t id = ui::LoWord(static_cast<uint32_t>(wParam));
        // Runs on any notification of the edit: Enter registers while a name is typed and closes
        // the dialog while the edit is empty.
        if (id == k.nameEdit) {
            SetDefaultButton(dialog,
                             ui::GetDlgItemText(dialog, k.nameEdit).empty() ? ui::IDCANCEL : k.registerButton,
                             {k.registerButton, ui::IDCANCEL});
        } else if (id == k.registerButton) {
            RegisterGroup(c, dialog);
        } else if (id == k.deleteButton) {
            // The value stored with this window is handed on as the question's start parameter.
            DeleteGroups(c, dialog, question, ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
        } else if (id == ui::IDCANCEL) {
            CloseGroupConnection(c);
            // With the list handle cleared, a late notification from the list no longer matches
            // and is ignored.
            c.list = c.labelEdit = 0;
            settings::SetCurrentDialogWindow(0);
            ui::EndDialog(dialog, ui::IDCANCEL);
        } else {
            return 0;
        }
        return 1;
    }
    case ui::WM_NOTIFY: {
        const auto* h = reinterpret_cast<const ui::NotifyHeader*>(lParam);
        if (!h || h->from != c.list) return 0;
        if (h->code == ui::LVN_BEGINLABELEDIT) {
            // A dialog procedure's return value only says that the message was handled; the answer
            // goes into DWLP_MSGRESULT, where 0 lets the edit begin.
            ui::SetWindowLongPtr(dialog, ui::DWLP_MSGRESULT, 0);
            return 1;
        }
        if (h->code == ui::LVN_ENDLABELEDIT) {
            const auto* label = reinterpret_cast<const ui::NmListViewLabel*>(h);
            // RenameGroup writes the cell itself, cut or restored as needed. The 0 below then
            // keeps the control from putting in the raw text.
            RenameGroup(c, dialog, label->item.item, label->item.text);
            c.labelEdit = 0;
            ui::SetWindowLongPtr(dialog, ui::DWLP_MSGRESULT, 0); // the row was set above when it changed
            return 1;
        }
        return 0;
    }
    default:
        return 0;
    }
}

intptr_t HandleGroupQuestionMessage(GroupDialogContext c, platform::WindowHandle dialog, uint32_t msg,
                                    uintptr_t wParam) {
    // Returning 1 for WM_INITDIALOG leaves the initial focus to the system; the question needs no
    // other setup.
    if (msg != ui::WM_COMMAND) return msg == ui::WM_INITDIALOG ? 1 : 0;
    const GroupDialogKind& k = c.kind;
    const int32_t id = ui::LoWord(static_cast<uint32_t>(wParam));
    if (id == k.deleteEntries) {
        // The entries' rows first, then the entries.
        const bool ok = RunGroupStatement(c, dialog, k.deleteEntriesSql, k.entriesPlace) &&
                        RunGroupStatement(c, dialog, k.deleteMainSql, k.mainPlace);
        // A failed statement ends the question as a cancel, so DeleteGroups rolls back, including
        // anything the first of the two statements had already deleted.
        ui::EndDialog(dialog, ok ? id : ui::IDCANCEL);
    } else if (id == k.moveToDefault) {
        // The entries stay and are only moved; the emptied group is then deleted by the caller, as
        // after the other choice.
        ui::EndDialog(dialog, RunGroupStatement(c, dialog, k.moveSql, k.movePlace) ? id : ui::IDCANCEL);
    } else if (id == ui::IDCANCEL) {
        ui::EndDialog(dialog, ui::IDCANCEL);
    } else {
        return 0;
    }
    return 1;
}

} // namespace databases
