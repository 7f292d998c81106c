/*
 * Runs the serial folders window: a dialog procedure over a list of folders and a list of one
 * folder's files, with its state in the FolderManager passed at creation. The file list shows the
 * document's folder or, while m.browsing is set, a browsed one, and that flag picks which folder,
 * group and count the refills use. Clicks and commands change the manager and reread the database
 * through short-lived connections; opening in place and saving state go to the main window as
 * messages. File rows and m.fileNumbers have to change together, because sorting by number reads
 * the vector by row.
 */
#include "databases/folders_window.h"

#include <sqlite3.h>

#include <algorithm>
#include <numeric>

#include "databases/favorites_store.h"
#include "databases/folder_group_dialogs.h"
#include "databases/folder_registration.h"
#include "databases/serial_order.h"
#include "databases/sqlite_steps.h"
#include "databases/tool_window_support.h"
#include "platform/base/strings.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "resources/folder_dialogs.h"
#include "settings/app_settings.h"
#include "settings/dialog_window.h"
#include "settings/numbers.h"
#include "settings/paths.h"
#include "settings/tool_window_events.h"

namespace databases {
namespace ui = platform::ui;
using namespace resources;

namespace {

using Column = ListColumnSpec;
// The order here is the order of the cells given to AppendListRow in FillFolders, and kPathColumn
// counts on it. Moving a column means changing all three, as well as the meaning of the stored
// width deltas.
constexpr Column kFolderColumnTable[kFolderListColumns] = {
    {u"タイトル", 160}, {u"作者", 80}, {u"グループ", 100}, {u"フォルダーパス", 200}};
constexpr Column kFileColumnTable[kFolderFileColumns] = {
    {u"No.", 36}, {u"ファイル名", 120}, {u"既読", 40}, {u"タイトル", 200}, {u"文字コード", 60}};

// Rows carry no database key: a folder row is recognised by the text of its path cell and a file
// row by its name cell.
constexpr int32_t kPathColumn = 3, kNameColumn = 1, kPercentColumn = 2;
// The manager's geometry: position, growth, then the folder list's and the file list's column deltas.
constexpr size_t kPosX = 0, kPosY = 1, kGrowX = 2, kGrowY = 3, kFolderColumnsAt = 4, kFileColumnsAt = 8;

constexpr const char16_t* kFillFolders[] = {
    u"SELECT title, author, path, groupId FROM folderTable ORDER BY lastDate DESC, lastTime DESC",
    u"SELECT title, author, path, groupId FROM folderTable ORDER BY lastDate ASC, lastTime ASC"};
constexpr char16_t kFillFiles[] =
    u"SELECT path, title, buffSize, buffPositionA, buffPositionB, charSelect FROM "
    u"folderSubTable WHERE rootPath = ? ORDER BY id ASC";
constexpr char16_t kBrowse[] = u"SELECT title, author, groupId FROM folderTable WHERE path = ?";

// Null until WM_INITDIALOG has stored the pointer; Windows sends a dialog some messages, such as
// WM_SETFONT, before that one, so the procedure has to test the result.
FolderManager* Of(platform::WindowHandle dialog) {
    return reinterpret_cast<FolderManager*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
}

// The main window handles the message before this returns and may use the manager meanwhile, so
// callers fill in the fields it needs first.
void SendMain(const FolderManager& m, uint32_t msg) {
    if (m.mainWindow && ui::IsWindow(m.mainWindow)) ui::SendMessage(m.mainWindow, msg, 0, 0);
}

void EmptyList(platform::WindowHandle list) {
    ui::SendMessage(list, ui::LVM_DELETEALLITEMS, 0, 0);
}

// Clears the numbers with the rows; leftovers would be taken for the numbers of the next rows when
// sorting.
void EmptyFileList(FolderManager& m) {
    EmptyList(m.fileList);
    m.fileNumbers.clear();
}

GroupBoxes Groups(FolderManager& m) {
    return {m.groupIds, m.groupNames, kFolderRegisterGroup, kFolderDisplayGroup};
}

// Setting an edit's text makes it notify the dialog, and OnCommand answers by moving the default
// button. BrowseClicked and BackCommand therefore call SetDefault after this, not before.
void ShowEdits(platform::WindowHandle dialog, FolderManager& m, bool browsed) {
    ui::SetDlgItemText(dialog, kFolderPathEdit, browsed ? m.browsedFolder : m.folder);
    ui::SetDlgItemText(dialog, kFolderTitleEdit, browsed ? m.browsedTitle : m.title);
    ui::SetDlgItemText(dialog, kFolderAuthorEdit, browsed ? m.browsedAuthor : m.author);
    SelectRegisterGroup(dialog, Groups(m), browsed ? m.browsedGroupId : m.registrationGroupId);
}

// 0 picks the register button, 1 the open button and any other value the cancel button.
// SyncFoldersWithDocument sends 0 or 1, and an emptied edit passes 2.
void SetDefault(platform::WindowHandle dialog, intptr_t which) {
    const int32_t id = which == 0 ? kFolderRegister : which == 1 ? kFolderOpen : ui::IDCANCEL;
    SetDefaultButton(dialog, id, {kFolderRegister, kFolderOpen, ui::IDCANCEL, kFolderBack});
}

// --- Lists ---

void ReloadGroups(platform::WindowHandle dialog, FolderManager& m) {
    LoadGroupBoxes(dialog, Groups(m), m.databasePath, kMaxFolderGroups, 14166, 14167,
                   m.browsing ? m.browsedGroupId : m.registrationGroupId, m.displayGroupId);
}

// The browsed row is deselected first, then the row whose path equals the wanted folder is marked,
// so two folders are not left highlighted.
void SelectFolderItem(FolderManager& m) {
    DeselectListRow(m.folderList, m.browsedItem);
    MarkListRow(m.folderList, kPathColumn, m.browsing ? m.browsedFolder : m.folder, m.folderItem);
}

void FillFolders(platform::WindowHandle dialog, FolderManager& m) {
    EmptyList(m.folderList);
    // The old indexes point at rows that are gone; kept, they would make SelectFolderItem deselect
    // an unrelated row of the new list.
    m.folderItem = m.browsedItem = -1;
    sqlite3* db = nullptr;
    int rc = OpenDatabaseFile(m.databasePath, &db);
    if (rc != SQLITE_OK) {
        ReportStep(dialog, u"SQLite3 open error", 14001, rc);
    } else {
        // Any stored order other than the two the box offers lists newest first.
        const int order = m.displayOrder == 1 ? 1 : 0;
        sqlite3_stmt* st = nullptr;
        if (PrepareStatement(db, kFillFolders[order], &st) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const int32_t group = sqlite3_column_int(st, 3);
                // Display group 0 stands for no filter. With 2 chosen, a folder in group 1 is
                // skipped and one in group 2 is listed.
                if (m.displayGroupId != 0 && group != m.displayGroupId) continue;
                AppendListRow(m.folderList, {ColumnStoredText(st, 0), ColumnStoredText(st, 1),
                                             GroupName(Groups(m), group), ColumnStoredText(st, 2)});
            }
        }
        if ((rc = FinalizeStatement(st)) != SQLITE_OK)
            ReportStep(dialog, u"SQLite3 finalize error", 14002, rc);
    }
    if (db) sqlite3_close(db);
    SelectFolderItem(m);
}

void FillFiles(platform::WindowHandle dialog, FolderManager& m) {
    EmptyFileList(m);
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    int32_t n = 0;
    int rc = OpenDatabaseFile(m.databasePath, &db);
    if (rc != SQLITE_OK) {
        ReportStep(dialog, u"SQLite3 open error", 14003, rc);
    } else if ((rc = PrepareStatement(db, kFillFiles, &st)) != SQLITE_OK) {
        ReportStep(dialog, u"SQLite3 prepare error", 14004, rc);
    } else if ((rc = BindTextValue(st, 1, m.browsing ? m.browsedFolder : m.folder)) != SQLITE_OK) {
        ReportStep(dialog, u"SQLite3 bind error", 14005, rc);
    } else {
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++n;
            // The number shown is the row's place in id order, not the one in the file name: the
            // third registered file shows 3 whatever it is called. ListFolderFilesBySerial, which
            // lists unregistered files, shows the number found for the file instead.
            AppendListRow(m.fileList, {SerialNumberText(n), ColumnStoredText(st, 0),
                                       FolderPercentText(sqlite3_column_int(st, 2), sqlite3_column_int(st, 3),
                                                         sqlite3_column_int(st, 4)),
                                       ColumnStoredText(st, 1), platform::ToU16(sqlite3_column_int(st, 5))});
            m.fileNumbers.push_back(n);
        }
    }
    (m.browsing ? m.browsedFileCount : m.fileCount) = n;
    if (st && (rc = FinalizeStatement(st)) != SQLITE_OK)
        ReportStep(dialog, u"SQLite3 finalize error", 14006, rc);
    if (db) sqlite3_close(db);
}

void SelectFileItem(FolderManager& m) {
    MarkListRow(m.fileList, kNameColumn, m.fileName, m.fileItem);
}

void LeaveBrowsedFolder(platform::WindowHandle dialog, FolderManager& m) {
    // Cleared first, since SelectFolderItem and FillFiles below choose their folder by this flag.
    m.browsing = false;
    DeselectListRow(m.folderList, m.browsedItem);
    SelectFolderItem(m);
    FillFiles(dialog, m);
    SelectFileItem(m);
    ShowEdits(dialog, m, false);
}

void UpdatePercent(platform::WindowHandle dialog, FolderManager& m) {
    // The index can be stale or -1 after a refill, so it is checked against the present row count
    // before the cell is written.
    if (m.fileItem >= 0 && m.fileItem < ListRowCount(m.fileList)) {
        SetListCell(m.fileList, m.fileItem, kPercentColumn,
                    FolderPercentText(m.buffSize, m.buffPositionA, m.buffPositionB));
        if (m.browsing) {
            // The refill empties the list, so in this case the percentages come from the stored
            // positions rather than from the cell just written.
            LeaveBrowsedFolder(dialog, m);
        } else if (m.fileClicked) {
            // The user's click had moved the highlight to another file; it returns to the file
            // being read.
            m.fileClicked = false;
            DeselectListRow(m.fileList, m.clickedFileItem);
            SelectFileItem(m);
        }
    } else if (m.folderItem >= 0 && m.browsing) {
        // No file row can take the percentage, but the document's folder is listed, so the window
        // still returns to it.
        LeaveBrowsedFolder(dialog, m);
    }
}

// --- Commands ---

void BrowseFolder(platform::WindowHandle dialog, FolderManager& m) {
    ui::BrowseFolderInfo info;
    info.owner = dialog;
    info.title = u"フォルダを選択してください";
    if (!ui::BrowseForFolder(info) || info.folder.empty()) return;
    std::u16string chosen = info.folder.substr(0, std::min(info.folder.size(), kStoredTextUnits));
    // Paths are compared as plain text and OpenFile adds its own slash, so trailing ones are
    // dropped: "/novels/a//" becomes "/novels/a". The size test keeps the root "/" itself.
    while (chosen.size() > 1 && chosen.back() == u'/')
        chosen.pop_back();
    // On failure the path edit and the browsing state stay as they were, but the file list has
    // already been emptied.
    if (!ListFolderFilesBySerial(m, chosen)) return;
    ui::SetDlgItemText(dialog, kFolderPathEdit, chosen);
    m.fileItem = -1;
    // With no document folder yet, the chosen one becomes m.folder directly. Browsing is entered
    // only when there is a current folder to return to and the choice differs from it.
    if (!m.folder.empty() && m.folder != chosen) {
        m.browsedFolder = chosen;
        m.browsing = true;
    } else {
        m.folder = chosen;
    }
}

void BrowseClicked(platform::WindowHandle dialog, FolderManager& m) {
    // Runs when the click timer fires, so the list may have changed since the click, and a click
    // beside the rows gives -1; the range test below covers both.
    m.browsedItem = m.clickedFolderItem;
    if (m.browsedItem < 0 || m.browsedItem >= ListRowCount(m.folderList)) return;
    m.browsedFolder = ListCell(m.folderList, m.browsedItem, kPathColumn);
    // Clicking the document's own folder ends browsing, and the refill and edits below then show
    // the document's data again.
    m.browsing = m.browsedFolder != m.folder;
    if (m.browsing) {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        int rc = OpenDatabaseFile(m.databasePath, &db);
        if (rc != SQLITE_OK) {
            ReportStep(dialog, u"SQLite3 open error", 14007, rc);
        } else if ((rc = PrepareStatement(db, kBrowse, &st)) != SQLITE_OK) {
            ReportStep(dialog, u"SQLite3 prepare error", 14008, rc);
        } else {
            BindTextValue(st, 1, m.browsedFolder);
            while (sqlite3_step(st) == SQLITE_ROW) {
                m.browsedTitle = ColumnStoredText(st, 0);
                m.browsedAuthor = ColumnStoredText(st, 1);
                m.browsedGroupId = sqlite3_column_int(st, 2);
            }
        }
        if (st && (rc = FinalizeStatement(st)) != SQLITE_OK)
            ReportStep(dialog, u"SQLite3 finalize error", 14009, rc);
        if (db) sqlite3_close(db);
    }
    // Has to follow the settling of m.browsing, which tells it whose files to list and which count
    // to update.
    FillFiles(dialog, m);
    SelectFileItem(m);
    if (m.browsing) {
        ShowEdits(dialog, m, true);
    } else {
        ShowEdits(dialog, m, false);
        // FillFiles showed the stored position; this writes the manager's latest one over it. It
        // relies on SelectFileItem having found the document's row just before.
        UpdatePercent(dialog, m);
    }
    SetDefault(dialog, 1);
}

// Opens file `name` of the folder: through the main window (hand-over) or in a new viewer.
void OpenFile(platform::WindowHandle dialog, FolderManager& m, std::u16string_view folder,
              std::u16string_view name, bool here) {
    std::u16string path(folder);
    if (!path.empty()) path += u'/';
    path += name;
    if (here) {
        // These fields are set before the send because the main window handles the message at
        // once. openedFromDialog makes SyncFoldersWithDocument keep the present list, which
        // already shows this folder, as long as the file is registered.
        m.handOverPath = m.handOverFile = path;
        m.charSelect = 0;
        m.openedFromDialog = true;
        SendMain(m, kOpenSerialFileMessage);
    } else {
        StartViewer(m.programPath, path, path, m.windowNumber, 0);
    }
    (void)dialog;
}

void OpenCommand(platform::WindowHandle dialog, FolderManager& m) {
    // Takes the row selected now rather than m.fileItem, which may still be the document's row.
    const int32_t row = SelectedListRow(m.fileList);
    if (row < 0) {
        ShowWarning(dialog, u"開く対象が選択されていません");
        return;
    }
    m.fileItem = row;
    OpenFile(dialog, m, m.browsing ? m.browsedFolder : m.folder, ListCell(m.fileList, row, kNameColumn),
             m.singleWindow);
}

void OpenDoubleClicked(platform::WindowHandle dialog, FolderManager& m, int32_t row) {
    if (row < 0 || row >= ListRowCount(m.fileList)) return;
    m.fileItem = row;
    // With no serial file shown in this window, the file opens here even when separate windows are
    // preferred: singleWindow false and an empty fileName still give true.
    OpenFile(dialog, m, m.browsing ? m.browsedFolder : m.folder, ListCell(m.fileList, row, kNameColumn),
             m.singleWindow || m.fileName.empty());
}

void OpenAt(platform::WindowHandle dialog, FolderManager& m, intptr_t index) {
    if (m.browsing) {
        // The index counts rows of the document's folder, so a browsed list is replaced before the
        // index is used; the flag goes first because FillFiles reads it.
        m.browsing = false;
        FillFiles(dialog, m);
    }
    DeselectListRow(m.fileList, m.fileItem);
    // Tested after the refill, against the right list. An index out of range therefore still ends
    // browsing and clears the highlight, but opens nothing.
    if (index < 0 || index >= ListRowCount(m.fileList)) return;
    m.fileItem = static_cast<int32_t>(index);
    const std::u16string name = ListCell(m.fileList, m.fileItem, kNameColumn);
    OpenFile(dialog, m, m.folder, name, m.singleWindow || name.empty());
}

void BackCommand(platform::WindowHandle dialog, FolderManager& m) {
    ShowEdits(dialog, m, false);
    m.browsing = m.fileClicked = false;
    SelectFolderItem(m);
    FillFiles(dialog, m);
    SelectFileItem(m);
    // Both flags are already false, so this just writes the current percentage into the document's
    // row and does not refill again.
    UpdatePercent(dialog, m);
    settings::MoveDefaultButton(ui::GetDlgItem(dialog, kFolderBack), ui::GetDlgItem(dialog, kFolderRegister));
    SetDefault(dialog, 0);
    ui::SetFocus(ui::GetDlgItem(dialog, kFolderRegister));
}

void RefreshAfterChange(platform::WindowHandle dialog, FolderManager& m) {
    // The folder list ends its refill by marking the current folder; the file row is looked up by
    // name only after the new rows exist, since the old index may no longer fit.
    FillFolders(dialog, m);
    FillFiles(dialog, m);
    SelectFileItem(m);
}

// --- Sorting ---

void SortFolderList(FolderManager& m, int32_t column) {
    if (column < 0 || column >= kFolderListColumns) return;
    bool& flag = m.folderSortFlags[static_cast<size_t>(column)];
    flag = !flag;
    const int32_t rows = ListRowCount(m.folderList);
    std::vector<std::array<std::u16string, kFolderListColumns>> cells(static_cast<size_t>(rows));
    // Rebuilding the list loses its check marks, and DeleteCheckedFolders acts on them, so they
    // are carried along with the rows.
    std::vector<bool> checked(static_cast<size_t>(rows));
    for (int32_t r = 0; r < rows; ++r) {
        for (int c = 0; c < kFolderListColumns; ++c)
            cells[static_cast<size_t>(r)][static_cast<size_t>(c)] = ListCell(m.folderList, r, c);
        checked[static_cast<size_t>(r)] = IsListRowChecked(m.folderList, r);
    }
    std::vector<size_t> order(cells.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // The flags start false and are flipped before use, so a column's first click sorts descending
    // and its second ascending.
    const bool reversed = flag;
    // Sorting the indexes keeps each row's cells and check mark together. Equal cells keep their
    // present order in both directions, so sorting by title and then by author leaves an author's
    // titles in title order. Text is compared by code unit, not by language rules.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int c = cells[a][static_cast<size_t>(column)].compare(cells[b][static_cast<size_t>(column)]);
        return reversed ? c > 0 : c < 0;
    });
    EmptyList(m.folderList);
    for (size_t i : order) {
        const std::array<std::u16string, kFolderListColumns>& row = cells[i];
        const int32_t at = AppendListRow(m.folderList, {row.begin(), row.end()});
        if (checked[i]) SetListRowChecked(m.folderList, at, true);
    }
    // Rows have moved, so the old indexes mean nothing; the marked row is found again by its path.
    m.folderItem = m.browsedItem = -1;
    SelectFolderItem(m);
}

void StoreColumnDeltas(FolderManager& m, platform::WindowHandle list) {
    const bool files = list == m.fileList;
    // The folder list's four deltas occupy geometry slots 4 to 7 and the file list's five occupy 8
    // to 12, which fills the array of 13. Another column in either table needs room here too.
    int32_t* stored = m.geometry.data() + (files ? kFileColumnsAt : kFolderColumnsAt);
    if (files ? TakeColumnDeltas(list, kFileColumnTable, m.scale[0], stored)
              : TakeColumnDeltas(list, kFolderColumnTable, m.scale[0], stored))
        SendMain(m, kSaveFolderColumnsMessage);
}

// --- Layout ---

using enum Follow;
// The file list and its label shift by kPane, the same amount by which the folder list widens, and
// the file list grows by kRest; the two lists thus share added width without overlapping.
constexpr ResizeRule kResizeRules[] = {
    {kFolderPathEdit, kStay, kStay, kWidth, kStay},
    {kFolderTitleEdit, kStay, kStay, kWidth, kStay},
    {kFolderAuthorEdit, kStay, kStay, kWidth, kStay},
    {kFolderRegisterGroup, kWidth, kStay, kStay, kStay},
    {kFolderBrowse, kWidth, kStay, kStay, kStay},
    {kFolderRegister, kWidth, kStay, kStay, kStay},
    {kFolderGroupLabel, kWidth, kStay, kStay, kStay},
    {kFolderList, kStay, kStay, kPane, kHeight},
    {kFolderFileList, kPane, kStay, kRest, kHeight},
    {kFolderFileLabel, kPane, kStay, kStay, kStay},
    {kFolderOpen, kWidth, kHeight, kStay, kStay},
    {kFolderDelete, kWidth, kHeight, kStay, kStay},
    {ui::IDCANCEL, kWidth, kHeight, kStay, kStay},
    {kFolderDisplayGroupLabel, kStay, kHeight, kStay, kStay},
    {kFolderOrderLabel, kStay, kHeight, kStay, kStay},
    {kFolderDisplayGroup, kStay, kHeight, kStay, kStay},
    {kFolderOrder, kStay, kHeight, kStay, kStay},
    {kFolderGroupEdit, kStay, kHeight, kStay, kStay},
};

void InitWindow(platform::WindowHandle dialog, FolderManager& m) {
    m.folderSortFlags.fill(false);
    m.fileSortFlags.fill(false);
    m.folderList = ui::GetDlgItem(dialog, kFolderList);
    m.fileList = ui::GetDlgItem(dialog, kFolderFileList);
    AddListColumns(m.folderList, kFolderColumnTable, m.scale[0]);
    const uint32_t shared = ui::LVS_EX_FULLROWSELECT | ui::LVS_EX_HEADERDRAGDROP | ui::LVS_EX_GRIDLINES;
    // Check boxes go on the folder list alone, because deletion works on whole folders.
    ui::SendMessage(m.folderList, ui::LVM_SETEXTENDEDLISTVIEWSTYLE, 0, shared | ui::LVS_EX_CHECKBOXES);
    ReloadGroups(dialog, m);
    // The order matters: the entry's index is stored as displayOrder and picks the query in
    // kFillFolders, 0 for newest first and 1 for oldest first.
    for (const char16_t* order : {u"新しい順", u"古い順"})
        ui::SendDlgItemMessage(dialog, kFolderOrder, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(order));
    ui::SendDlgItemMessage(dialog, kFolderOrder, ui::CB_SETCURSEL, m.displayOrder == 1 ? 1 : 0, 0);
    AddListColumns(m.fileList, kFileColumnTable, m.scale[0]);
    ui::SendMessage(m.fileList, ui::LVM_SETEXTENDEDLISTVIEWSTYLE, 0, shared);
    PlaceToolWindow(dialog, m.frame, kResizeRules, m.geometry[kPosX], m.geometry[kPosY], m.geometry[kGrowX],
                    m.geometry[kGrowY]);
    // Needs the columns added above; the stored deltas adjust the widths given in the tables.
    SetListColumnWidths(m.folderList, kFolderColumnTable, m.scale[0], m.geometry.data() + kFolderColumnsAt);
    SetListColumnWidths(m.fileList, kFileColumnTable, m.scale[0], m.geometry.data() + kFileColumnsAt);
}

void ExitSizeMove(platform::WindowHandle dialog, FolderManager& m) {
    // The new place is in m.geometry before the main window is told to save it.
    TakeToolWindowPlace(dialog, m.frame, m.geometry[kPosX], m.geometry[kPosY], m.geometry[kGrowX],
                        m.geometry[kGrowY]);
    SendMain(m, kSaveFolderGeometryMessage);
}

intptr_t OnNotify(platform::WindowHandle dialog, FolderManager& m, const ui::NotifyHeader* h) {
    if (!h) return 0;
    const bool folders = h->from == m.folderList, files = h->from == m.fileList;
    if (!folders && !files) return 0;
    const auto* nm = reinterpret_cast<const ui::NmListView*>(h);
    switch (h->code) {
    case ui::NM_CLICK:
    case ui::NM_DBLCLK:
        if (folders) {
            // A folder click just notes the row and starts a timer; BrowseClicked does the work
            // later. Both clicks of a double click come through here, so neither rereads the
            // database on the spot.
            m.clickedFolderItem = nm->item;
            StartPendingClick(dialog, m.frame, kFolderClickTimer, kFolderClickDelayMs);
        } else if (h->code == ui::NM_DBLCLK) {
            OpenDoubleClicked(dialog, m, nm->item);
        } else {
            // The document's row loses its highlight when another row is clicked. fileClicked
            // remembers this, so that UpdatePercent can move the highlight back.
            if (m.fileItem >= 0 && m.fileItem != nm->item) DeselectListRow(m.fileList, m.fileItem);
            m.clickedFileItem = nm->item;
            m.fileClicked = true;
            SetDefault(dialog, 1);
        }
        return 1;
    case ui::LVN_COLUMNCLICK:
        if (folders)
            SortFolderList(m, nm->subItem);
        else
            SortFolderFileList(m, nm->subItem, true);
        return 1;
    default:
        // Other list notifications serve as the occasion to notice a column the user has resized.
        StoreColumnDeltas(m, h->from);
        return 0;
    }
}

intptr_t OnCommand(platform::WindowHandle dialog, FolderManager& m, uint32_t id, uint32_t code) {
    switch (id) {
    case kFolderTitleEdit:
    case kFolderAuthorEdit:
        // Runs for any notification from the edits, including those caused by ShowEdits. An empty
        // title or author makes cancel the default, so Enter does not register by accident.
        SetDefault(dialog, ui::GetDlgItemText(dialog, static_cast<int32_t>(id)).empty() ? 2 : 0);
        return 1;
    case kFolderRegisterGroup:
        // While browsing, the choice changes the browsed folder's group and leaves the document's
        // registration group alone.
        if (TakeGroupChoice(dialog, Groups(m), false, code,
                            m.browsing ? m.browsedGroupId : m.registrationGroupId)) {
            SendMain(m, kSaveFolderGroupStateMessage);
            SetDefault(dialog, 0);
        }
        return 1;
    case kFolderDisplayGroup:
        if (TakeGroupChoice(dialog, Groups(m), true, code, m.displayGroupId)) {
            // Sent before the refill, so that anything the main window stores in answer is already
            // there when the tables are read again.
            SendMain(m, kUpdateFolderPositionMessage);
            FillFolders(dialog, m);
            SendMain(m, kSaveFolderGroupStateMessage);
            // FillFolders reset the index to -1; if it is still -1, the chosen group does not list
            // the wanted folder, and its files should not stay on show.
            if (m.folderItem == -1) EmptyFileList(m);
        }
        return 1;
    case kFolderOrder:
        if (code == ui::CBN_SELCHANGE) {
            m.displayOrder =
                static_cast<int32_t>(ui::SendDlgItemMessage(dialog, kFolderOrder, ui::CB_GETCURSEL, 0, 0));
            SendMain(m, kSaveFolderGroupStateMessage);
            SendMain(m, kUpdateFolderPositionMessage);
            RefreshAfterChange(dialog, m);
        }
        return 1;
    case kFolderGroupEdit:
        RunFolderGroupEditDialog(m, dialog);
        // Comes before the folder refill, which takes the group names in its rows from the list
        // reloaded here.
        ReloadGroups(dialog, m);
        SendMain(m, kUpdateFolderPositionMessage);
        RefreshAfterChange(dialog, m);
        return 1;
    case kFolderBrowse:
        BrowseFolder(dialog, m);
        return 1;
    case kFolderBack:
        BackCommand(dialog, m);
        return 1;
    case kFolderRegister:
        // Last: the busy state's end may close the main window and with it this window.
        RegisterFolder(m, dialog, ui::GetDlgItemText(dialog, kFolderTitleEdit),
                       ui::GetDlgItemText(dialog, kFolderAuthorEdit));
        return 1;
    case kFolderDelete:
        DeleteCheckedFolders(m, dialog);
        return 1;
    case kFolderOpen:
        OpenCommand(dialog, m);
        return 1;
    case ui::IDCANCEL:
        // The window does not destroy itself; here and on WM_CLOSE it tells the main window and
        // touches nothing afterwards.
        SendMain(m, kFolderWindowClosedMessage);
        return 1;
    default:
        return 0;
    }
}

} // namespace

std::u16string FolderPercentText(int32_t size, int32_t top, int32_t below) {
    return FavoriteViewPercentText(size, top, below);
}

bool ListFolderFilesBySerial(FolderManager& m, std::u16string_view folder) {
    EmptyFileList(m);
    bool listed = false;
    const std::vector<SerialFile> files = ListSerialFiles(folder, nullptr, &listed);
    if (!listed) return false;
    for (const SerialFile& f : files) {
        // Fills just the number and the name. These files come from the directory, not the
        // database, so the percentage, title and encoding cells stay blank.
        AppendListRow(m.fileList, {SerialNumberText(f.number), f.name});
        m.fileNumbers.push_back(f.number);
    }
    // Marks the number column as ascending, so the next click on its header turns it to
    // descending.
    m.fileSortFlags[0] = false;
    return true;
}

// With toggle false the list is sorted again in the direction last used for that column, without
// flipping it.
void SortFolderFileList(FolderManager& m, int column, bool toggle) {
    if (column < 0 || column >= kFolderFileColumns) return;
    bool& flag = m.fileSortFlags[static_cast<size_t>(column)];
    if (toggle) flag = !flag;
    const int32_t rows = ListRowCount(m.fileList);
    struct Row {
        std::array<std::u16string, kFolderFileColumns> cells;
        // The number travels with its row, so that m.fileNumbers can be rebuilt in the new order.
        int64_t number;
    };
    std::vector<Row> table(static_cast<size_t>(rows));
    for (int32_t r = 0; r < rows; ++r) {
        Row& row = table[static_cast<size_t>(r)];
        for (int c = 0; c < kFolderFileColumns; ++c)
            row.cells[static_cast<size_t>(c)] = ListCell(m.fileList, r, c);
        // Uses the kept number where the vector reaches this row, otherwise the digits of the
        // number cell.
        row.number = static_cast<size_t>(r) < m.fileNumbers.size() ? m.fileNumbers[static_cast<size_t>(r)]
                                                                   : CellDigitsValue(row.cells[0]);
    }
    auto key = [&](const Row& row) -> int64_t {
        return column == 0 ? row.number : FavoritePercentValue(row.cells[kPercentColumn]);
    };
    // The number and percentage columns compare by value, since as text "10" would come before
    // "9". The other columns, the encoding among them, compare as text.
    const bool numeric = column == 0 || column == kPercentColumn, reversed = flag;
    std::stable_sort(table.begin(), table.end(), [&](const Row& a, const Row& b) {
        int c = 0;
        if (numeric)
            c = key(a) < key(b) ? -1 : key(a) > key(b) ? 1 : 0;
        else
            c = a.cells[static_cast<size_t>(column)].compare(b.cells[static_cast<size_t>(column)]);
        return reversed ? c > 0 : c < 0;
    });
    EmptyFileList(m);
    for (const Row& row : table) {
        AppendListRow(m.fileList, {row.cells.begin(), row.cells.end()});
        m.fileNumbers.push_back(static_cast<int32_t>(row.number));
    }
    m.fileItem = m.clickedFileItem = -1;
    // While browsing, m.fileName belongs to another folder, so a row of the same name must not be
    // marked here.
    if (!m.browsing) SelectFileItem(m);
}

intptr_t SerialFoldersDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                              intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        // Stores the manager pointer that Of returns for later messages. The handle is also set
        // here, because CreateDialogIndirectParam has not returned yet and InitWindow may already
        // cause messages.
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        if (FolderManager* m = Of(dialog)) {
            m->dialog = dialog;
            InitWindow(dialog, *m);
        }
        return 1;
    }
    settings::NoteToolWindowMessage(settings::kFoldersToolWindow, dialog, msg, wParam);
    FolderManager* mp = Of(dialog);
    if (!mp) return 0;
    FolderManager& m = *mp;
    // While a registration reads its files it pumps messages: this window's own input waits (the
    // registration's refreshes bring the lists up to date afterwards).
    if (m.registering && (msg == ui::WM_COMMAND || msg == ui::WM_NOTIFY || msg == ui::WM_TIMER ||
                          msg == kOpenFolderFileAtMessage || msg == kUpdateReadPercentMessage))
        return 1;
    // The shared frame handling sees the message first. When a pending folder click's timer fires,
    // it calls BrowseClicked through the lambda; a message it reports as handled does not reach
    // the switch.
    if (intptr_t result = 0; HandleToolWindowFrame(dialog, m.frame, kResizeRules, kFolderClickTimer,
                                                   [&] { BrowseClicked(dialog, m); }, msg, wParam, lParam,
                                                   result))
        return result;
    switch (msg) {
    case kShowCurrentFolderMessage:
        ShowEdits(dialog, m, false);
        return 1;
    case kRefreshFolderListMessage:
        FillFolders(dialog, m);
        return 1;
    case kSelectFolderItemMessage:
        SelectFolderItem(m);
        return 1;
    case kRefreshFileListMessage:
        FillFiles(dialog, m);
        return 1;
    case kUpdateReadPercentMessage:
        UpdatePercent(dialog, m);
        return 1;
    case kSelectFileItemMessage:
        SelectFileItem(m);
        return 1;
    case kSetFolderDefaultButtonMessage:
        SetDefault(dialog, lParam);
        return 1;
    case kOpenFolderFileAtMessage:
        OpenAt(dialog, m, lParam);
        return 1;
    case kReloadFolderGroupsMessage:
        ReloadGroups(dialog, m);
        return 1;
    case ui::WM_NOTIFY:
        return OnNotify(dialog, m, reinterpret_cast<const ui::NotifyHeader*>(lParam));
    case ui::WM_COMMAND:
        return OnCommand(dialog, m, ui::LoWord(static_cast<uint32_t>(wParam)),
                         ui::HiWord(static_cast<uint32_t>(wParam)));
    case ui::WM_CLOSE:
        SendMain(m, kFolderWindowClosedMessage);
        return 1;
    case ui::WM_EXITSIZEMOVE:
        ExitSizeMove(dialog, m);
        return 1;
    default:
        return 0;
    }
}

bool ShowSerialFoldersWindow(FolderManager& m, platform::WindowHandle owner, platform::WindowHandle* slot) {
    const settings::AppSettings* app = m.appSettings;
    if (app) m.databasePath = settings::Text(app->folderDbPath);
    // Creates missing tables and the default group before the window reads them, then closes at
    // once so the mutex is not held while the window is open. If the open fails the window is
    // still created.
    if (OpenFolderDatabase(m, owner, m.databasePath) == 0) {
        EnsureDefaultFolderGroup(m, owner);
        CloseFolderDatabase(m);
    }
    m.mainWindow = owner;
    // The manager may hold a former window's state. An emptied folder also makes the next
    // SyncFoldersWithDocument see a change and fill the file list.
    m.folder.clear();
    m.fileName.clear();
    m.title.clear();
    m.author.clear();
    if (app) {
        // These have to be set before the dialog is created, because InitWindow reads the groups
        // and the display order to preselect its boxes.
        m.registrationGroupId = app->folderGroups[0];
        m.displayGroupId = app->folderGroups[1];
        m.displayOrder = app->folderGroups[2];
        m.singleWindow = app->sharedSettings.SingleWindow != 0;
        m.programPath = settings::Text(app->programPath);
        m.windowNumber = app->windowNumber;
    }
    m.folderFound = m.fileFound = m.browsing = m.fileClicked = m.openedFromDialog = false;
    m.fileCount = 0;
    m.browsedFolder.clear();
    m.browsedTitle.clear();
    m.browsedAuthor.clear();
    m.groupIds.clear();
    m.groupNames.clear();
    // WM_INITDIALOG is handled inside this call, so whatever InitWindow uses must be ready by now.
    m.dialog = ui::CreateDialogIndirectParam(resources::FoldersWindowTemplate(), owner, SerialFoldersDlgProc,
                                             reinterpret_cast<intptr_t>(&m));
    if (slot) *slot = m.dialog;
    // Only the folder list is filled here, once the group names it shows are loaded; the file list
    // waits until a document or a click names a folder.
    if (m.dialog) ui::SendMessage(m.dialog, kRefreshFolderListMessage, 0, 0);
    return m.dialog != 0;
}

} // namespace databases
