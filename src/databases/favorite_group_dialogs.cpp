#include "databases/favorite_group_dialogs.h"

#include <sqlite3.h>

#include "databases/favorites_store.h"
#include "databases/sqlite_steps.h"
#include "databases/tool_window_support.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/favorite_dialogs.h"

namespace databases {
namespace ui = platform::ui;
using namespace resources;

namespace {

constexpr size_t kGroupNameUnits = 64;
constexpr char16_t kSelectGroups[] = u"SELECT groupId, groupDesc FROM groupTable ORDER BY groupId ASC";
constexpr char16_t kInsertGroup[] = u"INSERT INTO groupTable ( groupDesc) VALUES (?);";
constexpr char16_t kRenameGroup[] = u"UPDATE groupTable SET groupDesc = ? WHERE groupId = ? ;";
constexpr char16_t kDeleteGroup[] = u"DELETE FROM groupTable WHERE groupId = ? ;";
constexpr char16_t kCountGroup[] = u"SELECT count(*) FROM favoriteTable WHERE groupId = ? ;";
constexpr char16_t kDeleteGroupLinks[] =
    u"DELETE FROM favoriteSubTable WHERE EXISTS (SELECT 1 FROM favoriteTable WHERE path = "
    u"favoriteSubTable.rootPath AND groupId = ?) ;";
constexpr char16_t kDeleteGroupFavorites[] = u"DELETE FROM favoriteTable WHERE groupId = ? ;";
constexpr char16_t kMoveGroupFavorites[] = u"UPDATE favoriteTable SET groupId = 1 WHERE groupId = ? ;";

FavoritesManager* Of(platform::WindowHandle dialog) {
    return reinterpret_cast<FavoritesManager*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
}

void CloseConnection(FavoritesManager& m) {
    FinalizeStatement(m.statement);
    FinalizeStatement(m.lookupStatement);
    if (m.database) sqlite3_close(m.database);
    m.database = nullptr;
}

bool OpenConnection(platform::WindowHandle dialog, FavoritesManager& m, int place) {
    int rc = OpenDatabaseFile(m.databasePath, &m.database);
    if (rc == SQLITE_OK) return true;
    ReportStep(dialog, u"SQLite3 open error", place, rc);
    CloseConnection(m);
    return false;
}

std::u16string Cut(std::u16string_view text) {
    return std::u16string(text.substr(0, std::min(text.size(), kGroupNameUnits)));
}

void FillGroups(platform::WindowHandle dialog, FavoritesManager& m) {
    ui::SendMessage(m.groupEditList, ui::LVM_DELETEALLITEMS, 0, 0);
    if (!OpenConnection(dialog, m, 11101)) return;
    sqlite3_stmt* st = nullptr;
    if (PrepareStatement(m.database, kSelectGroups, &st) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            AppendListRow(m.groupEditList, {ColumnStoredText(st, 1), platform::ToU16(sqlite3_column_int(st, 0))});
    if (int rc = FinalizeStatement(st); rc != SQLITE_OK) ReportStep(dialog, u"SQLite3 finalize error", 11102, rc);
    CloseConnection(m);
}

// Runs one statement on the open connection with the group bound: prepare, bind, step (done), reset,
// clear, finalize; places in that order from `first`. False after a failing step (box shown).
bool RunGroupStatement(platform::WindowHandle dialog, FavoritesManager& m, const char16_t* sql, int32_t group,
                       int first) {
    int rc = PrepareStatement(m.database, sql, &m.lookupStatement);
    auto fail = [&](std::u16string_view text, int place) {
        ReportStep(dialog, text, place, rc);
        FinalizeStatement(m.lookupStatement);
        return false;
    };
    if (rc != SQLITE_OK) return fail(u"SQLite3 prepare error", first);
    if ((rc = sqlite3_bind_int(m.lookupStatement, 1, group)) != SQLITE_OK) return fail(u"SQLite3 bind error", first + 1);
    if ((rc = sqlite3_step(m.lookupStatement)) != SQLITE_DONE) return fail(u"SQLite3 step error", first + 2);
    if ((rc = sqlite3_reset(m.lookupStatement)) != SQLITE_OK) return fail(u"SQLite3 reset error", first + 3);
    if ((rc = sqlite3_clear_bindings(m.lookupStatement)) != SQLITE_OK)
        return fail(u"SQLite3 clear binings error", first + 4);
    if ((rc = FinalizeStatement(m.lookupStatement)) != SQLITE_OK) return fail(u"SQLite3 finalize error", first + 5);
    return true;
}

void RegisterGroup(platform::WindowHandle dialog, FavoritesManager& m) {
    const std::u16string name = Cut(ui::GetDlgItemText(dialog, kGroupNameEdit));
    if (name.empty()) {
        ShowWarning(dialog, u"グループ名を指定してください");
        return;
    }
    ui::SendMessage(m.groupEditList, ui::LVM_DELETEALLITEMS, 0, 0);
    if (!OpenConnection(dialog, m, 11113)) return;
    auto fail = [&](std::u16string_view text, int place, int rc) {
        ReportStep(dialog, text, place, rc);
        CloseConnection(m);
    };
    int rc = ExecSql(m.database, "BEGIN;");
    if (rc != SQLITE_OK) return fail(u"SQLite3 begin error", 11114, rc);
    if ((rc = PrepareStatement(m.database, kInsertGroup, &m.statement)) != SQLITE_OK)
        return fail(u"SQLite3 prepare error", 11115, rc);
    if ((rc = sqlite3_reset(m.statement)) != SQLITE_OK) return fail(u"SQLite3 reset error", 11116, rc);
    if ((rc = BindTextValue(m.statement, 1, name)) != SQLITE_OK) return fail(u"SQLite3 bind error 1", 11117, rc);
    if ((rc = sqlite3_step(m.statement)) != SQLITE_DONE) return fail(u"SQLite3 step error", 11118, rc);
    if ((rc = ExecSql(m.database, "COMMIT;")) != SQLITE_OK) return fail(u"SQLite3 commit error", 11119, rc);
    if ((rc = FinalizeStatement(m.statement)) != SQLITE_OK) ReportStep(dialog, u"SQLite3 finalize error", 11120, rc);
    CloseConnection(m);
    FillGroups(dialog, m);
    ui::SetDlgItemText(dialog, kGroupNameEdit, u"");
}

void RenameGroup(platform::WindowHandle dialog, FavoritesManager& m, int32_t row, const char16_t* edited) {
    if (!edited || row < 0) return;
    const std::u16string old = ListCell(m.groupEditList, row, 0);
    const std::u16string name = Cut(edited);
    if (name.empty() || name == old) return;
    SetListCell(m.groupEditList, row, 0, name);
    const auto id = static_cast<int32_t>(CellDigitsValue(ListCell(m.groupEditList, row, 1)));
    if (!OpenConnection(dialog, m, 11103)) return;
    auto fail = [&](std::u16string_view text, int place, int rc) {
        ReportStep(dialog, text, place, rc);
        CloseConnection(m);
    };
    int rc = PrepareStatement(m.database, kRenameGroup, &m.statement);
    if (rc != SQLITE_OK) return fail(u"SQLite3 prepare error", 11104, rc);
    if ((rc = ExecSql(m.database, "BEGIN;")) != SQLITE_OK) return fail(u"SQLite3 begin error", 11105, rc);
    if ((rc = BindTextValue(m.statement, 1, name)) != SQLITE_OK) return fail(u"SQLite3 bind error 1", 11106, rc);
    if ((rc = sqlite3_bind_int(m.statement, 2, id)) != SQLITE_OK) return fail(u"SQLite3 bind error 2", 11107, rc);
    if ((rc = sqlite3_step(m.statement)) != SQLITE_DONE) return fail(u"SQLite3 step error", 11108, rc);
    if ((rc = sqlite3_reset(m.statement)) != SQLITE_OK) return fail(u"SQLite3 reset error", 11109, rc);
    if ((rc = sqlite3_clear_bindings(m.statement)) != SQLITE_OK)
        return fail(u"SQLite3 clear binings error", 11110, rc);
    if ((rc = ExecSql(m.database, "COMMIT;")) != SQLITE_OK) return fail(u"SQLite3 commit error", 11111, rc);
    if ((rc = FinalizeStatement(m.statement)) != SQLITE_OK) ReportStep(dialog, u"SQLite3 finalize error", 11112, rc);
    CloseConnection(m);
}

void DeleteGroups(platform::WindowHandle dialog, FavoritesManager& m) {
    if (!OpenConnection(dialog, m, 11121)) return;
    auto fail = [&](std::u16string_view text, int place, int rc) {
        ReportStep(dialog, text, place, rc);
        CloseConnection(m);
    };
    int rc = PrepareStatement(m.database, kDeleteGroup, &m.statement);
    if (rc != SQLITE_OK) return fail(u"SQLite3 prepare error", 11122, rc);
    if ((rc = ExecSql(m.database, "BEGIN;")) != SQLITE_OK) return fail(u"SQLite3 begin error", 11123, rc);
    std::vector<int32_t> ticked;
    for (int32_t row = 0; row < ListRowCount(m.groupEditList); ++row) {
        if (!IsListRowChecked(m.groupEditList, row)) continue;
        ticked.push_back(row);
        const auto id = static_cast<int32_t>(CellDigitsValue(ListCell(m.groupEditList, row, 1)));
        m.deleteGroupId = id;
        if (id == 1) {
            ShowWarning(dialog, u"識別番号が１番のグループは削除できません");
            continue;
        }
        if ((rc = PrepareStatement(m.database, kCountGroup, &m.lookupStatement)) != SQLITE_OK)
            return fail(u"SQLite3 prepare error", 11124, rc);
        sqlite3_bind_int(m.lookupStatement, 1, id);
        int32_t count = 0;
        if (sqlite3_step(m.lookupStatement) == SQLITE_ROW) count = sqlite3_column_int(m.lookupStatement, 0);
        if ((rc = FinalizeStatement(m.lookupStatement)) != SQLITE_OK)
            ReportStep(dialog, u"SQLite3 finalize error", 11125, rc);
        // Cancelled, or its statements failed: nothing of this deletion stays (the close rolls back).
        if (count > 0 && ui::DialogBoxParam(kFavoriteGroupDeleteDialog, dialog, FavoriteGroupDeleteDlgProc,
                                            reinterpret_cast<intptr_t>(&m)) == ui::IDCANCEL)
            return CloseConnection(m);
        if ((rc = sqlite3_bind_int(m.statement, 1, id)) != SQLITE_OK) return fail(u"SQLite3 bind error 1", 11126, rc);
        if ((rc = sqlite3_step(m.statement)) != SQLITE_DONE) return fail(u"SQLite3 step error", 11127, rc);
        if ((rc = sqlite3_reset(m.statement)) != SQLITE_OK) return fail(u"SQLite3 reset error", 11128, rc);
        if ((rc = sqlite3_clear_bindings(m.statement)) != SQLITE_OK)
            return fail(u"SQLite3 clear binings error", 11129, rc);
    }
    for (auto r = ticked.rbegin(); r != ticked.rend(); ++r)
        if (CellDigitsValue(ListCell(m.groupEditList, *r, 1)) != 1)
            ui::SendMessage(m.groupEditList, ui::LVM_DELETEITEM, static_cast<uintptr_t>(*r), 0);
    if (ticked.empty()) ShowWarning(dialog, u"グループがチェックされていません");
    if ((rc = ExecSql(m.database, "COMMIT;")) != SQLITE_OK) return fail(u"SQLite3 commit error", 11130, rc);
    if ((rc = FinalizeStatement(m.statement)) != SQLITE_OK) ReportStep(dialog, u"SQLite3 finalize error", 11131, rc);
    CloseConnection(m);
}

} // namespace

intptr_t FavoriteGroupEditDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        FavoritesManager* m = Of(dialog);
        if (!m) return 1;
        m->groupEditList = ui::GetDlgItem(dialog, kGroupList);
        AddListColumn(m->groupEditList, 0, u"グループ名", static_cast<int32_t>(280 * m->columnScale[0]));
        AddListColumn(m->groupEditList, 1, u"識別番号", static_cast<int32_t>(80 * m->columnScale[0]));
        ui::SendMessage(m->groupEditList, ui::LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                        ui::LVS_EX_FULLROWSELECT | ui::LVS_EX_HEADERDRAGDROP | ui::LVS_EX_CHECKBOXES |
                            ui::LVS_EX_GRIDLINES);
        FillGroups(dialog, *m);
        return 1;
    }
    FavoritesManager* m = Of(dialog);
    if (!m) return 0;
    switch (msg) {
    case ui::WM_COMMAND:
        switch (ui::LoWord(static_cast<uint32_t>(wParam))) {
        case kGroupNameEdit:
            SetDefaultButton(dialog, ui::GetDlgItemText(dialog, kGroupNameEdit).empty() ? ui::IDCANCEL : kGroupRegister,
                             {kGroupRegister, ui::IDCANCEL});
            return 1;
        case kGroupRegister:
            RegisterGroup(dialog, *m);
            return 1;
        case kGroupDelete:
            DeleteGroups(dialog, *m);
            return 1;
        case ui::IDCANCEL:
            CloseConnection(*m);
            m->groupEditList = m->groupLabelEdit = 0;
            ui::EndDialog(dialog, ui::IDCANCEL);
            return 1;
        default:
            return 0;
        }
    case ui::WM_NOTIFY: {
        const auto* h = reinterpret_cast<const ui::NotifyHeader*>(lParam);
        if (!h || h->from != m->groupEditList) return 0;
        if (h->code == ui::LVN_BEGINLABELEDIT) {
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

intptr_t FavoriteGroupDeleteDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                    intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        return 1;
    }
    FavoritesManager* m = Of(dialog);
    if (!m || msg != ui::WM_COMMAND) return 0;
    switch (const uint32_t id = ui::LoWord(static_cast<uint32_t>(wParam))) {
    case kGroupDeleteFavorites: {
        const bool ok = RunGroupStatement(dialog, *m, kDeleteGroupLinks, m->deleteGroupId, 11001) &&
                        RunGroupStatement(dialog, *m, kDeleteGroupFavorites, m->deleteGroupId, 11007);
        ui::EndDialog(dialog, ok ? id : ui::IDCANCEL);
        return 1;
    }
    case kGroupMoveToDefault:
        ui::EndDialog(dialog, RunGroupStatement(dialog, *m, kMoveGroupFavorites, m->deleteGroupId, 11013) ? id
                                                                                                        : ui::IDCANCEL);
        return 1;
    case ui::IDCANCEL:
        ui::EndDialog(dialog, ui::IDCANCEL);
        return 1;
    default:
        return 0;
    }
}

} // namespace databases
