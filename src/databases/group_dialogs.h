// The group dialogs of the favourites and of the serial-file folders windows, one implementation for
// both: "グループ編集" adds groups (a name of at most 64 units), renames them in place and deletes the
// checked ones (group 1 stays); "グループチェック" asks, while a group that still holds entries is deleted,
// whether the entries go with their rows or move to group 1. The question runs inside the deletion's
// transaction on the same connection and ends with IDCANCEL when one of its statements fails, so that the
// deletion is abandoned as a whole. Only finished statements count.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/handles.h"
#include "platform/ui/resource.h"

struct sqlite3;
struct sqlite3_stmt;

namespace databases {

// What tells the two pairs of dialogs apart: their controls, their statements and their error places.
struct GroupDialogKind {
    int32_t nameEdit, registerButton, list, deleteButton; // the editing dialog
    int32_t deleteEntries, moveToDefault;                 // the question's two answers
    // The editing dialog's places: the fill (and its finalize) at `firstPlace`, the rename from +2, the
    // insert from +12, the deletion from +20. The question's statements: six places each from these.
    int firstPlace;
    int entriesPlace, mainPlace, movePlace;
    const char16_t* countSql;         // entries of the group (bound: the group)
    const char16_t* deleteEntriesSql; // rows that belong to the group's entries
    const char16_t* deleteMainSql;    // the group's entries
    const char16_t* moveSql;          // the group's entries into group 1
    platform::ui::DialogTemplate (*questionTemplate)();
};

// The manager's parts the dialogs work on, by reference.
struct GroupDialogContext {
    const GroupDialogKind& kind;
    const std::u16string& databasePath;
    sqlite3*& db;
    sqlite3_stmt*& stmt;
    sqlite3_stmt*& lookup;
    platform::WindowHandle& list;
    platform::WindowHandle& labelEdit;
    int32_t& groupToDelete;
    double scale;
};

// The two dialog procedures on a context (the callers' procedures keep their manager as the dialog's
// data and build the context from it). `question` is the question's own procedure, which the deletion
// opens with the same parameter as the editing dialog got.
intptr_t HandleGroupEditMessage(GroupDialogContext c, platform::WindowHandle dialog, uint32_t msg,
                                uintptr_t wParam, intptr_t lParam, platform::ui::DialogProc question);
intptr_t HandleGroupQuestionMessage(GroupDialogContext c, platform::WindowHandle dialog, uint32_t msg,
                                    uintptr_t wParam);
// Appends the stored groups to the editing dialog's list (which its callers empty when they need to).
void AppendGroupRows(GroupDialogContext c, platform::WindowHandle dialog);
// Finalizes the context's statements and closes its connection.
void CloseGroupConnection(GroupDialogContext c);

} // namespace databases
