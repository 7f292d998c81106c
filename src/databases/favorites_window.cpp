/*
 * Runs the favourites window, which shows the rows of favoriteTable in one list and the
 * favoriteSubTable rows of a single favourite in a second list. ShowFavoritesWindow fills a
 * FavoritesManager and creates the dialog; FavoritesWindowProc then passes messages to helpers
 * that read and change that one object. It keeps two entries apart, the document being read (path,
 * title, author) and a favourite that was merely clicked (the browsed fields), and m.browsing says
 * which of them the edit boxes and the link list follow. Work for the main window is requested by
 * message, after the fields it concerns have been set.
 */
#include "databases/favorites_window.h"

#include <sqlite3.h>

#include <algorithm>

#include "databases/favorite_group_dialogs.h"
#include "databases/sqlite_steps.h"
#include "databases/tool_window_support.h"
#include "platform/base/strings.h"
#include "platform/base/system_time.h"
#include "platform/fs/files.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "resources/favorite_dialogs.h"
#include "settings/app_settings.h"
#include "settings/dialog_window.h"
#include "settings/numbers.h"
#include "settings/paths.h"
#include "settings/tool_window_events.h"
#include "settings/work_folder.h"

namespace databases {
namespace ui = platform::ui;
using namespace resources;

namespace {

using Column = ListColumnSpec;
// The position in this table is the column index, so it has to agree with the cell order in
// FillFavorites and with kTitleColumn and the other index constants below. The number is a width
// before scaling.
constexpr Column kFavoriteColumnTable[kFavoriteColumns] = {
    {u"タイトル", 160},     {u"既読", 40},          {u"作者", 80},      {u"グループ", 100},
    {u"ファイルパス", 200}, {u"アクセスパス", 200}, {u"文字コード", 80}};
constexpr Column kLinkColumnTable[kFavoriteLinkColumns] = {
    {u"No.", 36}, {u"タイトル", 150}, {u"既読", 40}, {u"パス", 200}};

// Columns of list 40451 and 40452 the window reads back.
constexpr int32_t kTitleColumn = 0, kPercentColumn = 1, kOpenPathColumn = 4, kPathColumn = 5, kCharColumn = 6;
constexpr int32_t kLinkTitleColumn = 1, kLinkPercentColumn = 2, kLinkPathColumn = 3;
// Where the window's geometry lives among AppSettings::dialogGeometry.
constexpr int kGeometryAt = 16, kColumnsAt = 20;

// Indexed by display order, in step with the entries InitWindow adds to the order box. The three
// queries select the same columns in the same order because FillFavorites reads them by position.
constexpr const char16_t* kFillFavorites[] = {
    u"SELECT title, author, path, buffSize, buffPositionA, buffPositionB, openPath, charSelect, groupId FROM "
    u"favoriteTable ORDER BY keyCount DESC, lastDate ASC, lastTime ASC",
    u"SELECT title, author, path, buffSize, buffPositionA, buffPositionB, openPath, charSelect, groupId FROM "
    u"favoriteTable ORDER BY lastDate DESC, lastTime DESC",
    u"SELECT title, author, path, buffSize, buffPositionA, buffPositionB, openPath, charSelect, groupId FROM "
    u"favoriteTable ORDER BY lastDate ASC, lastTime ASC"};
// A stored order outside the three lists (a hand-edited file) shows the first order, not an empty list.
int32_t ListOrder(int32_t stored) {
    // 0, 1 and 2 pass through, while 3 or -1 becomes 0, so the result is a valid index into
    // kFillFavorites.
    return stored >= 0 && stored <= 2 ? stored : 0;
}
constexpr char16_t kFillLinks[] = u"SELECT title, path, buffSize, buffPositionA, buffPositionB FROM "
                                  u"favoriteSubTable WHERE rootPath = ? ORDER BY id ASC";
constexpr char16_t kBrowse[] = u"SELECT title, author, groupId FROM favoriteTable WHERE path = ?";
// No row leaves the count in RegisterFavorite at 0, and new rows start at 1, so a count of 0 is
// what makes that function insert instead of update.
constexpr char16_t kOldUpdateCount[] = u"SELECT updateCount FROM favoriteTable WHERE path = ?";
// The placeholders are numbered from left to right, so the first list of values in
// RegisterFavorite must keep this order, with the path for the WHERE clause last.
constexpr char16_t kUpdateFavorite[] =
    u"UPDATE favoriteTable SET title = ?, author = ?, groupId = ?, lastDate = ?,lastTime = ?, openPath = ?, "
    u"updateCount = ? WHERE path = ? ;";
// Fourteen columns and fourteen placeholders; the second list of values in RegisterFavorite
// follows the same order.
constexpr char16_t kInsertFavorite[] =
    u"INSERT INTO favoriteTable ( path, groupId, lastDate, lastTime, openPath, title, author, keyCount, "
    u"referCount, updateCount,charSelect, buffSize, buffPositionA, buffPositionB ) VALUES "
    u"(?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
constexpr char16_t kDeleteFavorite[] = u"DELETE FROM favoriteTable WHERE path = ? ;";
constexpr char16_t kDeleteFavoriteLinks[] = u"DELETE FROM favoriteSubTable WHERE rootPath = ? ;";

// Gives null until WM_INITDIALOG has stored the pointer, so messages that arrive earlier have no
// manager to work on.
FavoritesManager* Of(platform::WindowHandle dialog) {
    return reinterpret_cast<FavoritesManager*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
}

// The limit counts UTF-16 units. Shorter text is copied whole.
std::u16string Cut(std::u16string_view t) {
    return std::u16string(t.substr(0, std::min(t.size(), kStoredTextUnits)));
}

// The fragment is stripped from addresses alone, so a local file name containing # keeps its full
// form. Both the query for links and the search for the current link row go through here, which
// lets a document opened at a fragment still match its stored row.
std::u16string LookupKey(std::u16string_view path) {
    std::u16string key = Cut(path);
    if (settings::ClassifyPath(key) == settings::kPathAddress) settings::StripUrlFragment(key);
    return key;
}

bool IsAddress(std::u16string_view path) {
    return settings::ClassifyPath(path) == settings::kPathAddress;
}

// SendMessage returns after the main window has handled the message, so fields it should see must
// be set before the call, and fields it changes can be read right after. Without a main window
// nothing happens.
void SendMain(const FavoritesManager& m, uint32_t msg) {
    if (m.mainWindow) ui::SendMessage(m.mainWindow, msg, 0, 0);
}

GroupBoxes Groups(FavoritesManager& m) {
    return {m.groupIds, m.groupNames, kFavoriteRegisterGroup, kFavoriteDisplayGroup};
}

// The databases:: qualifier picks the helper declared directly in that namespace, not this wrapper
// of the same name.
std::u16string GroupName(FavoritesManager& m, int32_t id) {
    return databases::GroupName(Groups(m), id);
}

void SelectRegisterGroup(platform::WindowHandle dialog, FavoritesManager& m, int32_t& id) {
    databases::SelectRegisterGroup(dialog, Groups(m), id);
}

// Reads back the cell that FillFavorites wrote with FormatIntLastDigits. Units that aren't digits
// are skipped, so "012" gives 12 and an empty cell gives 0; looking at five units at most keeps v
// far from overflowing.
int16_t ParseCharSelect(std::u16string_view text) {
    int32_t v = 0;
    for (char16_t c : text.substr(0, std::min<size_t>(text.size(), 5)))
        if (c >= u'0' && c <= u'9') v = v * 10 + (c - u'0');
    return static_cast<int16_t>(v);
}

// --- The messages of the window ---

void ShowCurrent(platform::WindowHandle dialog, FavoritesManager& m) {
    ui::SetDlgItemText(dialog, kFavoriteUrlEdit, m.openPath);
    ui::SetDlgItemText(dialog, kFavoriteTitleEdit, m.title);
    ui::SetDlgItemText(dialog, kFavoriteAuthorEdit, m.author);
    SelectRegisterGroup(dialog, m, m.registerGroupId);
}

// The group passed for the register box is that of the entry now in the edit boxes, so reloading
// the names while browsing doesn't switch the box to the open document's group.
void ReloadGroups(platform::WindowHandle dialog, FavoritesManager& m) {
    LoadGroupBoxes(dialog, Groups(m), m.databasePath, kMaxFavoriteGroups, 11206, 11207,
                   m.browsing ? m.browsedGroupId : m.registerGroupId, m.displayGroupId);
}

// The row is found by path, not by a remembered index, because sorting and refilling move rows. A
// document that was opened as a link has no row under its own path, so its root favourite is
// marked instead.
void SelectFavoriteItem(FavoritesManager& m) {
    DeselectListRow(m.favoriteList, m.browsedRow);
    MarkListRow(m.favoriteList, kPathColumn, m.isLinkEntry ? m.rootPath : m.path, m.favoriteRow);
}

void FillFavorites(platform::WindowHandle dialog, FavoritesManager& m) {
    ui::SendMessage(m.favoriteList, ui::LVM_DELETEALLITEMS, 0, 0);
    // The old indexes refer to rows that have just been deleted; SelectFavoriteItem looks the
    // current row up again at the end.
    m.favoriteRow = m.browsedRow = -1;
    sqlite3* db = nullptr;
    int rc = OpenDatabaseFile(m.databasePath, &db);
    if (rc != SQLITE_OK) {
        ReportStep(dialog, u"SQLite3 open error", 11201, rc);
    } else {
        sqlite3_stmt* st = nullptr;
        if (PrepareStatement(db, kFillFavorites[ListOrder(m.displayOrder)], &st) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const int32_t group = sqlite3_column_int(st, 8);
                // Display group 0 shows all groups. With display group 3, a row of group 1 is
                // skipped and a row of group 3 is kept.
                if (m.displayGroupId != 0 && group != m.displayGroupId) continue;
                AppendListRow(m.favoriteList,
                              {ColumnStoredText(st, 0),
                               FavoritePercentText(sqlite3_column_int(st, 3), sqlite3_column_int(st, 4),
                                                   sqlite3_column_int(st, 5)),
                               ColumnStoredText(st, 1), GroupName(m, group), ColumnStoredText(st, 6),
                               ColumnStoredText(st, 2),
                               settings::FormatIntLastDigits(sqlite3_column_int(st, 7), 3)});
            }
        }
        if ((rc = FinalizeStatement(st)) != SQLITE_OK)
            ReportStep(dialog, u"SQLite3 finalize error", 11202, rc);
    }
    // SQLite can hand back a handle even when opening fails, so the test is on db and not on rc.
    if (db) sqlite3_close(db);
    SelectFavoriteItem(m);
}

// Lists the links stored under one root, chosen in this order: the browsed favourite while
// browsing, the root of the open document if that document is itself a link, otherwise the
// document's own path. Callers that want the current link highlighted call SelectLinkItem
// afterwards, because the row indexes are reset here.
void FillLinks(platform::WindowHandle dialog, FavoritesManager& m) {
    ui::SendMessage(m.linkList, ui::LVM_DELETEALLITEMS, 0, 0);
    m.linkRow = m.clickedLinkRow = -1;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    int rc = OpenDatabaseFile(m.databasePath, &db);
    if (rc != SQLITE_OK) {
        ReportStep(dialog, u"SQLite3 open error", 11203, rc);
    } else if ((rc = PrepareStatement(db, kFillLinks, &st)) != SQLITE_OK) {
        ReportStep(dialog, u"SQLite3 prepare error", 11204, rc);
    } else if ((rc = BindTextValue(st, 1,
                                   LookupKey(m.browsing      ? m.browsedPath
                                             : m.isLinkEntry ? m.rootPath
                                                             : m.path))) != SQLITE_OK) {
        ReportStep(dialog, u"SQLite3 bind error", 11001, rc);
    } else {
        // The rows are numbered by position, 1, 2, 3, so gaps in the stored ids don't show.
        int32_t n = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            AppendListRow(m.linkList,
                          {settings::FormatIntLastDigits(++n, 5), ColumnStoredText(st, 0),
                           FavoritePercentText(sqlite3_column_int(st, 2), sqlite3_column_int(st, 3),
                                               sqlite3_column_int(st, 4)),
                           ColumnStoredText(st, 1)});
    }
    // st is still null if opening failed. The statement has to be finalized before the close
    // below, since sqlite3_close refuses a connection that still has statements.
    if (st && (rc = FinalizeStatement(st)) != SQLITE_OK)
        ReportStep(dialog, u"SQLite3 finalize error", 11205, rc);
    if (db) sqlite3_close(db);
}

void SelectLinkItem(FavoritesManager& m) {
    MarkListRow(m.linkList, kLinkPathColumn, LookupKey(m.path), m.linkRow);
}

// 0 makes Register the default button, 1 makes Open the default, and any other value picks Cancel.
// The same codes arrive from outside in the lParam of kSetFavoriteDefaultButtonMessage.
void SetDefault(platform::WindowHandle dialog, intptr_t which) {
    const int32_t id = which == 0 ? kFavoriteRegister : which == 1 ? kFavoriteOpen : ui::IDCANCEL;
    SetDefaultButton(dialog, id, {kFavoriteRegister, kFavoriteOpen, ui::IDCANCEL, kFavoriteBack});
}

// Writes the reading position of the open document into its row and then ends whatever the user
// was looking at, bringing both lists back to that document. A known link row is preferred to the
// favourite row; with neither, it returns early and browsing stays on.
void UpdatePercent(platform::WindowHandle dialog, FavoritesManager& m) {
    const std::u16string percent = FavoriteViewPercentText(m.buffSize, m.buffPositionA, m.buffPositionB);
    const bool linkCase = m.linkRow >= 0;
    if (linkCase)
        SetListCell(m.linkList, m.linkRow, kLinkPercentColumn, percent);
    else if (m.favoriteRow >= 0)
        SetListCell(m.favoriteList, m.favoriteRow, kPercentColumn, percent);
    else
        return;
    if (m.browsing) {
        // Cleared before FillLinks, which would otherwise list the links of the browsed favourite
        // again.
        m.browsing = false;
        DeselectListRow(m.favoriteList, m.browsedRow);
        SelectFavoriteItem(m);
        FillLinks(dialog, m);
        SelectLinkItem(m);
        ShowCurrent(dialog, m);
    } else if (linkCase && m.linkRowClicked) {
        // The user had clicked another link without opening it, so the highlight goes back to the
        // row of the open document.
        m.linkRowClicked = false;
        DeselectListRow(m.linkList, m.clickedLinkRow);
        SelectLinkItem(m);
    }
}

// --- Commands ---

void BrowseClicked(platform::WindowHandle dialog, FavoritesManager& m) {
    // Runs when the click timer fires and shows a favourite without opening it. Paths come from
    // the list cells, but the group id has to come from the table, since the list shows just the
    // group's name.
    m.browsedRow = m.clickedRow;
    // A click on the empty part of the list gives -1, and the list may have become shorter between
    // the click and the timer.
    if (m.browsedRow < 0 || m.browsedRow >= ListRowCount(m.favoriteList)) return;
    m.browsedOpenPath = ListCell(m.favoriteList, m.browsedRow, kOpenPathColumn);
    m.browsedPath = ListCell(m.favoriteList, m.browsedRow, kPathColumn);
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    int rc = OpenDatabaseFile(m.databasePath, &db);
    if (rc != SQLITE_OK) {
        ReportStep(dialog, u"SQLite3 open error", 11208, rc);
    } else if ((rc = PrepareStatement(db, kBrowse, &st)) != SQLITE_OK) {
        ReportStep(dialog, u"SQLite3 prepare error", 11209, rc);
    } else {
        BindTextValue(st, 1, m.browsedPath);
        bool found = false;
        while (sqlite3_step(st) == SQLITE_ROW) {
            m.browsedTitle = ColumnStoredText(st, 0);
            m.browsedAuthor = ColumnStoredText(st, 1);
            m.browsedGroupId = sqlite3_column_int(st, 2);
            found = true;
        }
        if (found) {
            // Clicking the favourite that the open document belongs to doesn't count as browsing.
            // That favourite is the root if there is one, otherwise the document itself. The flag
            // is set before FillLinks because it decides whose links are listed.
            m.browsing = m.browsedPath != (m.rootPath.empty() ? m.path : m.rootPath);
            FillLinks(dialog, m);
            SelectLinkItem(m);
            ui::SetDlgItemText(dialog, kFavoriteUrlEdit, m.browsedOpenPath);
            ui::SetDlgItemText(dialog, kFavoriteTitleEdit, m.browsedTitle);
            ui::SetDlgItemText(dialog, kFavoriteAuthorEdit, m.browsedAuthor);
            SelectRegisterGroup(dialog, m, m.browsedGroupId);
        }
    }
    if (st && (rc = FinalizeStatement(st)) != SQLITE_OK)
        ReportStep(dialog, u"SQLite3 finalize error", 11210, rc);
    if (db) sqlite3_close(db);
    // Comes last because filling the title and author boxes can raise edit notifications, which
    // OnCommand answers by choosing a different default button.
    SetDefault(dialog, 1);
}

// Opens favourite row r here (through the main window) or in a new viewer. 1 opened here, 0 opened in a
// new viewer, -1 could not be opened (the user was told).
int OpenFavoriteRow(platform::WindowHandle dialog, FavoritesManager& m, int32_t r) {
    // The cells are copied before anything is opened, because the list can change while the main
    // window handles the open message.
    const std::u16string title = ListCell(m.favoriteList, r, kTitleColumn);
    const std::u16string path = ListCell(m.favoriteList, r, kPathColumn);
    const std::u16string openPath = ListCell(m.favoriteList, r, kOpenPathColumn);
    const int16_t charSelect = ParseCharSelect(ListCell(m.favoriteList, r, kCharColumn));
    // Two different paths are tested: the file must exist at openPath, unless path is an address,
    // in which case a missing local file is no obstacle.
    if (!platform::PathExists(openPath) && !IsAddress(path)) {
        ShowNamedWarning(dialog, title, u"はファイルが存在しません。移動されたか削除された可能性があります");
        return -1;
    }
    std::vector<std::u16string> files;
    // The archive is unpacked before choosing where to open it, so one without text files is
    // refused in both cases. The names found are handed on just when opening here; a new viewer
    // gets openPath.
    if (settings::IsZipPath(openPath)) {
        settings::UnpackZipToTemp(openPath, files);
        if (files.empty()) {
            ShowNamedWarning(dialog, title, u"はテキストファイルが含まれていません");
            return -1;
        }
        // Names beyond kMaxTextFiles are dropped and the rest of the archive still opens.
        if (files.size() > static_cast<size_t>(settings::kMaxTextFiles))
            files.resize(settings::kMaxTextFiles);
    }
    int result = 0;
    // With no document open, this window is used even when several windows are allowed. Once path
    // is set, further favourites go to new viewers unless singleWindow is on.
    if (m.singleWindow || m.path.empty()) {
        m.requestPath = path;
        m.requestOpenPath = openPath;
        m.charSelect = charSelect;
        m.requestFiles = std::move(files);
        // The request fields above must be complete by now, since the main window handles the
        // message before this call returns.
        SendMain(m, kOpenFavoriteMessage);
        result = 1;
    } else {
        StartViewer(m.programPath, path, openPath, m.windowNumber, charSelect);
        ShowCurrent(dialog, m);
        SelectFavoriteItem(m);
    }
    // The list may have fewer rows after the message, hence the check. Removing the tick keeps the
    // next Open command from opening the same row again; a row that failed has returned earlier
    // and keeps its tick.
    if (r < ListRowCount(m.favoriteList)) SetListRowChecked(m.favoriteList, r, false);
    return result;
}

void OpenLinkRow(platform::WindowHandle dialog, FavoritesManager& m, int32_t r) {
    const std::u16string title = ListCell(m.linkList, r, kLinkTitleColumn);
    const std::u16string target = ListCell(m.linkList, r, kLinkPathColumn);
    // Links are opened by address alone; there is no check for a local file as there is for
    // favourites.
    if (!IsAddress(target)) {
        ShowNamedWarning(dialog, title, u"はファイルが存在しません。移動されたか削除された可能性があります");
        return;
    }
    m.linkRow = r;
    if (!m.singleWindow && !m.path.empty()) {
        StartViewer(m.programPath, target, target, m.windowNumber, 0);
        return;
    }
    m.requestPath = m.requestOpenPath = target;
    m.charSelect = 0;
    // An archive opened earlier may have left its file names here, and they don't belong to this
    // link.
    m.requestFiles.clear();
    m.openedFromLinkList = true;
    SendMain(m, kOpenFavoriteMessage);
}

// Ticked rows come first, then the selected link, then the selected favourite. If at least one row
// was ticked, the selections are ignored, even when the ticked rows were all opened elsewhere.
void OpenCommand(platform::WindowHandle dialog, FavoritesManager& m) {
    bool anyTicked = false;
    for (int32_t r = 0; r < ListRowCount(m.favoriteList); ++r) {
        if (!IsListRowChecked(m.favoriteList, r)) continue;
        anyTicked = true;
        const int opened = OpenFavoriteRow(dialog, m, r);
        // A failure ends the run after its warning. In single-window mode the first success ends
        // it too, because the next row would replace the document just opened; with several
        // windows allowed, the loop goes on to the remaining ticks.
        if (opened < 0 || (opened == 1 && m.singleWindow)) return;
    }
    if (anyTicked) return;
    if (int32_t link = SelectedListRow(m.linkList); link >= 0) return OpenLinkRow(dialog, m, link);
    if (int32_t row = SelectedListRow(m.favoriteList); row >= 0) {
        OpenFavoriteRow(dialog, m, row);
        return;
    }
    ShowWarning(dialog, u"開く対象が選択されていません");
}

// Removes favourites from both tables and then from the list. The links are deleted only after the
// first run has succeeded, and the rows leave the list in that same case, so a failed delete keeps
// them on screen.
void DeleteCommand(platform::WindowHandle dialog, FavoritesManager& m) {
    std::vector<int32_t> rows;
    std::vector<std::u16string> paths;
    if (!TakeRowsToDelete(dialog, m.favoriteList, kPathColumn, rows, paths)) return;
    sqlite3* db = nullptr;
    int rc = OpenDatabaseFile(m.databasePath, &db);
    if (rc != SQLITE_OK) {
        ReportStep(dialog, u"SQLite3 open error", 11256, rc);
        if (db) sqlite3_close(db);
        return;
    }
    // The favourite whose links are on display, noted before the indexes are reset below.
    const int32_t noted = m.browsing ? m.browsedRow : m.favoriteRow;
    if (RunForEachPath(dialog, db, kDeleteFavorite, paths,
                       {11257, 11258, 11259, 11260, 11261, 11262, 5111, 5112, u"SQLite3 bind error 1"})) {
        RunForEachPath(dialog, db, kDeleteFavoriteLinks, paths,
                       {11263, 11264, 11265, 11266, 11267, 11268, 11269, 11270, u"SQLite3 bind error"});
        bool notedGone = false;
        // Goes from the bottom up so that the remaining indexes stay valid: with rows 2 and 5,
        // removing 5 first leaves row 2 where it was. This relies on rows being in ascending
        // order.
        for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
            notedGone = notedGone || *r == noted;
            ui::SendMessage(m.favoriteList, ui::LVM_DELETEITEM, static_cast<uintptr_t>(*r), 0);
        }
        // The links on display belonged to a favourite that no longer exists.
        if (notedGone) {
            ui::SendMessage(m.linkList, ui::LVM_DELETEALLITEMS, 0, 0);
            m.linkRow = -1;
        }
        if (!m.browsing &&
            std::find(paths.begin(), paths.end(), m.isLinkEntry ? m.rootPath : m.path) != paths.end())
            m.isFavorite = m.isLinkEntry = false;
        // Rows below a deleted one have moved up, so the old indexes are dropped and the current
        // row is found again by path.
        m.favoriteRow = m.browsedRow = -1;
        if (!m.browsing) SelectFavoriteItem(m);
    }
    sqlite3_close(db);
}

// --- Sorting ---

// The sort reads every cell of the column once into its key: the comparisons only look keys up by index.
struct SortContext {
    // Just one of texts and numbers is filled for a sort. Entry i holds the key of the row that
    // was at index i when the sort began.
    std::vector<std::u16string> texts;
    std::vector<int64_t> numbers;
    bool reversed = false;
};
// One shared context is enough because the list view sorts inside the SendMessage call in
// SortColumn, which fills the context before that call and empties it afterwards.
SortContext& CurrentSort() {
    static SortContext context;
    return context;
}

// LVM_SORTITEMSEX passes row indexes, not item data, and these index the prepared keys. Reading
// cells from here instead would query the list while it is being rearranged.
int32_t Compare(intptr_t a, intptr_t b, intptr_t) {
    const SortContext& c = CurrentSort();
    int32_t result = 0;
    if (!c.numbers.empty()) {
        const int64_t u = c.numbers[static_cast<size_t>(a)], v = c.numbers[static_cast<size_t>(b)];
        // Compared rather than subtracted, because the difference of two 64-bit keys might not fit
        // the 32-bit result.
        result = u < v ? -1 : u > v ? 1 : 0;
    } else {
        const int order = c.texts[static_cast<size_t>(a)].compare(c.texts[static_cast<size_t>(b)]);
        result = order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    return c.reversed ? -result : result;
}

// Sorts by the clicked column and reverses the direction at each click. The flags start as false
// and are flipped before use, so the first click sorts downwards: 10, 30, 20 becomes 30, 20, 10,
// and the second click gives 10, 20, 30.
void SortColumn(FavoritesManager& m, platform::WindowHandle list, int32_t column) {
    const bool links = list == m.linkList;
    // The column is used as an index into the flag arrays, so it is checked before they are
    // touched.
    if (column < 0 || column >= (links ? kFavoriteLinkColumns : kFavoriteColumns)) return;
    bool& flag = links ? m.linkSortFlags[column] : m.favoriteSortFlags[column];
    flag = !flag;
    const bool percent = column == (links ? kLinkPercentColumn : kPercentColumn);
    // Numeric keys put 9 before 10, where text would put "10" first. Column 0 holds row numbers in
    // the link list but titles in the favourites list.
    const bool number = percent || (links && column == 0);
    SortContext& c = CurrentSort();
    c = {};
    c.reversed = flag;
    const int32_t rows = ListRowCount(list);
    for (int32_t r = 0; r < rows; ++r) {
        std::u16string t = ListCell(list, r, column);
        // Limits the size of a key; texts that agree in their first 2000 units count as equal.
        if (t.size() > 2000) t.resize(2000);
        if (number)
            c.numbers.push_back(percent ? FavoritePercentValue(t) : CellDigitsValue(t));
        else
            c.texts.push_back(std::move(t));
    }
    if (rows > 0)
        ui::SendMessage(list, ui::LVM_SORTITEMSEX, static_cast<uintptr_t>(column),
                        reinterpret_cast<intptr_t>(&Compare));
    c = {};
    // Rows moved: find the current ones again.
    if (links)
        SelectLinkItem(m);
    else if (!m.browsing)
        SelectFavoriteItem(m);
}

// OnNotify calls this for list notifications it has no case for, so the save message goes out only
// when TakeColumnDeltas returns true. The first width scale is the one used when the columns were
// created.
void StoreColumnDeltas(FavoritesManager& m, platform::WindowHandle list) {
    const bool links = list == m.linkList;
    if (links ? TakeColumnDeltas(list, kLinkColumnTable, m.columnScale[0], m.linkColumnDeltas.data())
              : TakeColumnDeltas(list, kFavoriteColumnTable, m.columnScale[0], m.favoriteColumnDeltas.data()))
        SendMain(m, kSaveFavoriteColumnsMessage);
}

// --- Layout ---

using enum Follow;
// The same table is used for placing the window at start and for handling its frame messages
// later. The two lists share the width: kPane appears as the favourites list's width and as the
// link list's starting point, so these entries must be changed together.
constexpr ResizeRule kResizeRules[] = {
    {kFavoriteUrlEdit, kStay, kStay, kWidth, kStay},
    {kFavoriteTitleEdit, kStay, kStay, kWidth, kStay},
    {kFavoriteAuthorEdit, kStay, kStay, kWidth, kStay},
    {kFavoriteGroupLabel, kWidth, kStay, kStay, kStay},
    {kFavoriteRegisterGroup, kWidth, kStay, kStay, kStay},
    {kFavoriteRegister, kWidth, kStay, kStay, kStay},
    {kFavoriteList, kStay, kStay, kPane, kHeight},
    {kFavoriteLinkLabel, kPane, kStay, kRest, kStay},
    {kFavoriteLinkList, kPane, kStay, kRest, kHeight},
    {kFavoriteDisplayGroupLabel, kStay, kHeight, kStay, kStay},
    {kFavoriteOrderLabel, kStay, kHeight, kStay, kStay},
    {kFavoriteDisplayGroup, kStay, kHeight, kStay, kStay},
    {kFavoriteOrder, kStay, kHeight, kStay, kStay},
    {kFavoriteGroupEdit, kStay, kHeight, kStay, kStay},
    {kFavoriteOpen, kWidth, kHeight, kStay, kStay},
    {kFavoriteDelete, kWidth, kHeight, kStay, kStay},
    {ui::IDCANCEL, kWidth, kHeight, kStay, kStay},
};

// Prepares the controls but adds no favourites; ShowFavoritesWindow asks for those once the dialog
// exists. The group names are loaded here, before the first fill, because FillFavorites writes
// them into the rows. Stored widths come last, as they need the columns to exist.
void InitWindow(platform::WindowHandle dialog, FavoritesManager& m) {
    m.favoriteSortFlags.fill(false);
    m.linkSortFlags.fill(false);
    m.favoriteList = ui::GetDlgItem(dialog, kFavoriteList);
    m.linkList = ui::GetDlgItem(dialog, kFavoriteLinkList);
    AddListColumns(m.favoriteList, kFavoriteColumnTable, m.columnScale[0]);
    AddListColumns(m.linkList, kLinkColumnTable, m.columnScale[0]);
    const uint32_t shared = ui::LVS_EX_FULLROWSELECT | ui::LVS_EX_HEADERDRAGDROP | ui::LVS_EX_GRIDLINES;
    // Only favourites get tick boxes; OpenCommand uses them to open several rows at once.
    ui::SendMessage(m.favoriteList, ui::LVM_SETEXTENDEDLISTVIEWSTYLE, 0, shared | ui::LVS_EX_CHECKBOXES);
    ui::SendMessage(m.linkList, ui::LVM_SETEXTENDEDLISTVIEWSTYLE, 0, shared);
    ReloadGroups(dialog, m);
    // Added in the order of kFillFavorites, because the selected index is stored directly as the
    // display order.
    for (const char16_t* order : {u"アクセス回数順", u"新しい順", u"古い順"})
        ui::SendDlgItemMessage(dialog, kFavoriteOrder, ui::CB_ADDSTRING, 0,
                               reinterpret_cast<intptr_t>(order));
    ui::SendDlgItemMessage(dialog, kFavoriteOrder, ui::CB_SETCURSEL,
                           static_cast<uintptr_t>(ListOrder(m.displayOrder)), 0);
    PlaceToolWindow(dialog, m.frame, kResizeRules, m.dialogPosX, m.dialogPosY, m.dialogGrowX, m.dialogGrowY);
    SetListColumnWidths(m.favoriteList, kFavoriteColumnTable, m.columnScale[0], m.favoriteColumnDeltas.data());
    SetListColumnWidths(m.linkList, kLinkColumnTable, m.columnScale[0], m.linkColumnDeltas.data());
}

// WM_EXITSIZEMOVE arrives once, when the user lets go of the frame, so the geometry is saved once
// per drag and not at every step of it.
void ExitSizeMove(platform::WindowHandle dialog, FavoritesManager& m) {
    TakeToolWindowPlace(dialog, m.frame, m.dialogPosX, m.dialogPosY, m.dialogGrowX, m.dialogGrowY);
    SendMain(m, kSaveFavoriteGeometryMessage);
}

intptr_t OnNotify(platform::WindowHandle dialog, FavoritesManager& m, const ui::NotifyHeader* h) {
    if (!h) return 0;
    const bool favorites = h->from == m.favoriteList, links = h->from == m.linkList;
    if (!favorites && !links) return 0;
    // item and subItem are read just in the cases below, whose notifications carry them. Other
    // codes can come with nothing more than the header.
    const auto* nm = reinterpret_cast<const ui::NmListView*>(h);
    switch (h->code) {
    case ui::NM_CLICK:
        if (favorites) {
            // A click may be the first half of a double click, so showing the favourite waits for
            // the timer, which calls BrowseClicked with this row.
            m.clickedRow = nm->item;
            StartPendingClick(dialog, m.frame, kFavoriteClickTimer, kFavoriteClickDelayMs);
        } else {
            // The highlight of the open link is removed here, but m.linkRow still points at it, so
            // UpdatePercent can restore the highlight later.
            if (m.linkRow >= 0 && m.linkRow != nm->item) DeselectListRow(m.linkList, m.linkRow);
            m.clickedLinkRow = nm->item;
            m.linkRowClicked = true;
            SetDefault(dialog, 1);
        }
        return 1;
    case ui::NM_DBLCLK:
        // A double click on the empty part of the list has item -1.
        if (nm->item < 0) return 1;
        if (favorites) {
            // Drops the delayed single click; otherwise it would fire after the opening and switch
            // the window to browsing.
            ui::KillTimer(dialog, kFavoriteClickTimer);
            m.frame.clickPending = false;
            OpenFavoriteRow(dialog, m, nm->item);
        } else {
            OpenLinkRow(dialog, m, nm->item);
        }
        return 1;
    case ui::LVN_COLUMNCLICK:
        SortColumn(m, h->from, nm->subItem);
        return 1;
    default:
        StoreColumnDeltas(m, h->from);
        return 0;
    }
}

intptr_t OnCommand(platform::WindowHandle dialog, FavoritesManager& m, uint32_t id, uint32_t code) {
    switch (id) {
    case kFavoriteTitleEdit:
    case kFavoriteAuthorEdit:
        // Runs for any notification from the two edits. While the box holds text, Enter registers;
        // once it is emptied, Cancel becomes the default, so Enter can't register a blank field.
        SetDefault(dialog, ui::GetDlgItemText(dialog, static_cast<int32_t>(id)).empty() ? 2 : 0);
        return 1;
    case kFavoriteRegisterGroup:
        // While browsing, the choice goes to the browsed favourite's group, leaving the open
        // document's group as it was.
        if (TakeGroupChoice(dialog, Groups(m), false, code,
                            m.browsing ? m.browsedGroupId : m.registerGroupId)) {
            SendMain(m, kSaveFavoriteGroupStateMessage);
            SetDefault(dialog, 0);
        }
        return 1;
    case kFavoriteDisplayGroup:
        if (TakeGroupChoice(dialog, Groups(m), true, code, m.displayGroupId)) {
            // Sent before the refill, so anything the main window writes to the table in answer is
            // already in the rows that FillFavorites reads.
            SendMain(m, kUpdateFavoritePositionMessage);
            FillFavorites(dialog, m);
            SendMain(m, kSaveFavoriteGroupStateMessage);
            // The current favourite isn't in the chosen group, so there is no row on display that
            // the links could belong to.
            if (m.favoriteRow < 0) {
                ui::SendMessage(m.linkList, ui::LVM_DELETEALLITEMS, 0, 0);
                m.linkRow = -1;
            }
        }
        return 1;
    case kFavoriteOrder:
        if (code == ui::CBN_SELCHANGE) {
            m.displayOrder =
                static_cast<int32_t>(ui::SendDlgItemMessage(dialog, kFavoriteOrder, ui::CB_GETCURSEL, 0, 0));
            SendMain(m, kSaveFavoriteGroupStateMessage);
            SendMain(m, kUpdateFavoritePositionMessage);
            FillFavorites(dialog, m);
            FillLinks(dialog, m);
            SelectLinkItem(m);
        }
        return 1;
    case kFavoriteGroupEdit:
        // The call returns when the group dialog is closed. Names may have changed by then, so
        // both the boxes and the rows that show them are rebuilt.
        ui::DialogBoxParam(kFavoriteGroupEditDialog, dialog, FavoriteGroupEditDlgProc,
                           reinterpret_cast<intptr_t>(&m));
        ReloadGroups(dialog, m);
        SendMain(m, kUpdateFavoritePositionMessage);
        FillFavorites(dialog, m);
        FillLinks(dialog, m);
        SelectLinkItem(m);
        return 1;
    case kFavoriteBack:
        ShowCurrent(dialog, m);
        // Cleared before FillLinks, so that it lists the links of the open document again.
        m.browsing = false;
        FillLinks(dialog, m);
        SelectLinkItem(m);
        // A push button takes the default state when it is clicked, so the state is passed on to
        // Register.
        settings::MoveDefaultButton(ui::GetDlgItem(dialog, kFavoriteBack),
                                    ui::GetDlgItem(dialog, kFavoriteRegister));
        return 1;
    case kFavoriteRegister:
        RegisterFavorite(m, dialog, ui::GetDlgItemText(dialog, kFavoriteTitleEdit),
                         ui::GetDlgItemText(dialog, kFavoriteAuthorEdit));
        return 1;
    case kFavoriteDelete:
        DeleteCommand(dialog, m);
        return 1;
    case kFavoriteOpen:
        OpenCommand(dialog, m);
        return 1;
    case ui::IDCANCEL:
        // Escape arrives as IDCANCEL as well. The dialog doesn't destroy itself here but leaves
        // the closing to the main window.
        SendMain(m, kFavoriteWindowClosedMessage);
        return 1;
    default:
        return 0;
    }
}

} // namespace

// Stores the browsed favourite while browsing, otherwise the open document, and returns true only
// after the write has been committed. An existing row is updated; a new row can only come from the
// open document. m.dialog may be null, in which case the table is still written and the lists are
// left alone.
bool RegisterFavorite(FavoritesManager& m, platform::WindowHandle owner, std::u16string_view titleText,
                      std::u16string_view authorText) {
    const bool browsing = m.browsing;
    if (!browsing) {
        if (m.path.empty()) {
            ShowWarning(owner, u"URLがありません");
            return false;
        }
        // The length is tested first so that a path of one unit isn't read beyond its end.
        if (m.path.size() >= 2 && m.path[0] == u'*' && m.path[1] == u'C') {
            ShowWarning(owner, u"クリップボードは登録できません");
            return false;
        }
    }
    // These are references into the manager, so the shortened text stays there for the window to
    // show and is also what the statements below bind.
    std::u16string& title = browsing ? m.browsedTitle : m.title;
    std::u16string& author = browsing ? m.browsedAuthor : m.author;
    title = Cut(titleText);
    author = Cut(authorText);
    if (title.empty()) {
        ShowWarning(owner, u"タイトルを指定してください");
        return false;
    }
    const std::u16string& path = browsing ? m.browsedPath : m.path;
    // The browsed favourite can still be the open document: one opened as a link of some root may
    // have a row of its own in the favourites list.
    const bool shownDocument = !browsing || m.browsedPath == m.path;

    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    // The common way out for failures once the database is involved. Closing a connection rolls
    // back an uncommitted transaction, so a failure after BEGIN leaves the table as it was.
    auto finish = [&](bool ok) {
        FinalizeStatement(st);
        if (db) sqlite3_close(db);
        return ok;
    };
    int rc = OpenDatabaseFile(m.databasePath, &db);
    if (rc != SQLITE_OK) {
        ReportStep(owner, u"SQLite3 open error", 11211, rc);
        return finish(false);
    }
    int32_t oldCount = 0;
    if ((rc = PrepareStatement(db, kOldUpdateCount, &st)) != SQLITE_OK) {
        ReportStep(owner, u"SQLite3 prepare error", 11212, rc);
        return finish(false);
    }
    BindTextValue(st, 1, path);
    while (sqlite3_step(st) == SQLITE_ROW)
        oldCount = sqlite3_column_int(st, 0);
    if ((rc = FinalizeStatement(st)) != SQLITE_OK) ReportStep(owner, u"SQLite3 finalize error", 11213, rc);
    const platform::SystemTime now = platform::GetLocalTime();
    // Two decimal digits are left for the month and two for the day, and the time is packed the
    // same way, so 14:05:09 becomes 140509. Numeric order is then chronological order, which the
    // ORDER BY clauses depend on.
    const int32_t date = now.wYear * 10000 + now.wMonth * 100 + now.wDay;
    const int32_t time = now.wHour * 10000 + now.wMinute * 100 + now.wSecond;
    if ((rc = ExecSql(db, "BEGIN;")) != SQLITE_OK) {
        ReportStep(owner, u"SQLite3 begin error", 11214, rc);
        return finish(false);
    }
    if (browsing && oldCount == 0) return finish(false); // the browsed favourite is gone

    // text tells which of the two values is bound. The view doesn't own its characters; it points
    // at strings in the manager, which must not change until the statement has run.
    struct Bound {
        bool text;
        std::u16string_view t;
        int32_t n;
    };
    std::vector<Bound> values;
    int preparePlace, bindPlace;
    const char16_t* sql;
    if (oldCount > 0) {
        // With a stored count of 4, registering the open document gives 5, while editing another
        // favourite keeps 4.
        const int32_t newCount = shownDocument ? oldCount + 1 : oldCount;
        m.generation = newCount;
        sql = kUpdateFavorite;
        // The first of a run of codes for error reports. Prepare, reset and clear use 11215 to
        // 11217 and the eight values 11218 to 11225; an insert uses 11236 to 11238 and then 11239
        // to 11252 for its fourteen values.
        preparePlace = 11215;
        bindPlace = 11218;
        values = {{true, title, 0},
                  {true, author, 0},
                  {false, {}, browsing ? m.browsedGroupId : m.registerGroupId},
                  {false, {}, date},
                  {false, {}, time},
                  {true, browsing ? m.browsedOpenPath : m.openPath, 0},
                  {false, {}, newCount},
                  {true, path, 0}};
    } else {
        // Browsing has already returned above when no row was found, so this branch can use the
        // open document's fields directly.
        m.generation = 1;
        sql = kInsertFavorite;
        preparePlace = 11236;
        bindPlace = 11239;
        values = {{true, m.path, 0},
                  {false, {}, m.registerGroupId},
                  {false, {}, date},
                  {false, {}, time},
                  {true, m.openPath, 0},
                  {true, m.title, 0},
                  {true, m.author, 0},
                  {false, {}, FavoriteKeyCount(m.siteCode, m.buffPositionB, 1)},
                  {false, {}, 1},
                  {false, {}, 1},
                  {false, {}, m.charSelect},
                  {false, {}, m.buffSize},
                  {false, {}, m.buffPositionA},
                  {false, {}, m.buffPositionB}};
    }
    auto fail = [&](std::u16string_view text, int place, int code) {
        ReportStep(owner, text, place, code);
        return finish(false);
    };
    if ((rc = PrepareStatement(db, sql, &st)) != SQLITE_OK)
        return fail(u"SQLite3 prepare error", preparePlace, rc);
    if ((rc = sqlite3_reset(st)) != SQLITE_OK) return fail(u"SQLite3 reset error", preparePlace + 1, rc);
    if ((rc = sqlite3_clear_bindings(st)) != SQLITE_OK)
        return fail(u"SQLite3 clear_bindings error", preparePlace + 2, rc);
    for (size_t i = 0; i < values.size(); ++i) {
        // SQLite numbers parameters from 1.
        const int index = static_cast<int>(i) + 1;
        rc =
            values[i].text ? BindTextValue(st, index, values[i].t) : sqlite3_bind_int(st, index, values[i].n);
        if (rc != SQLITE_OK)
            return fail(u"SQLite3 bind error " + platform::ToU16(index), bindPlace + index - 1, rc);
    }
    // Only a finished write counts: a full disk or a read-only file registers nothing.
    if ((rc = sqlite3_step(st)) != SQLITE_DONE) return fail(u"SQLite3 step error", 11253, rc);
    if ((rc = ExecSql(db, "COMMIT;")) != SQLITE_OK) return fail(u"SQLite3 commit error", 11254, rc);
    // The row is already committed, so a failure here is reported but doesn't make the
    // registration fail.
    if ((rc = FinalizeStatement(st)) != SQLITE_OK) ReportStep(owner, u"SQLite3 finalize error", 11255, rc);
    sqlite3_close(db);
    db = nullptr;

    // A count of 0 this far down means a row was inserted, and that row is the open document's.
    if (oldCount == 0) m.isFavorite = true;
    // FillFavorites opens its own connection, so it has to run after the commit to see the new
    // data.
    if (m.dialog) FillFavorites(m.dialog, m);
    if (shownDocument) SendMain(m, kRefreshFavoriteLinksMessage);
    // While browsing, the link list shows another favourite's links, which this write hasn't
    // changed.
    if (!browsing && m.dialog) {
        FillLinks(m.dialog, m);
        SelectLinkItem(m);
    }
    return true;
}

// Returns 1 for messages handled here and 0 to leave them to the dialog manager.
intptr_t FavoritesWindowProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        // lParam is the manager given to CreateDialogParam. It is stored first because later
        // messages find it through Of.
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        if (FavoritesManager* m = Of(dialog)) {
            m->dialog = dialog;
            InitWindow(dialog, *m);
        }
        return 1;
    }
    settings::NoteToolWindowMessage(settings::kFavoritesToolWindow, dialog, msg, wParam);
    FavoritesManager* mp = Of(dialog);
    if (!mp) return 0;
    FavoritesManager& m = *mp;
    // The shared frame handling goes first and can finish a message by itself. It is also given
    // the click timer, and through the callback a delayed click ends in BrowseClicked.
    if (intptr_t result = 0; HandleToolWindowFrame(dialog, m.frame, kResizeRules, kFavoriteClickTimer,
                                                   [&] { BrowseClicked(dialog, m); }, msg, wParam, lParam,
                                                   result))
        return result;
    switch (msg) {
    case kShowCurrentFavoriteMessage:
        ShowCurrent(dialog, m);
        return 1;
    case kReloadFavoriteGroupsMessage:
        ReloadGroups(dialog, m);
        return 1;
    case kRefreshFavoriteListMessage:
        FillFavorites(dialog, m);
        return 1;
    case kSelectFavoriteItemMessage:
        SelectFavoriteItem(m);
        return 1;
    case kRefreshLinkListMessage:
        FillLinks(dialog, m);
        return 1;
    case kUpdateFavoritePercentMessage:
        UpdatePercent(dialog, m);
        return 1;
    case kSelectLinkItemMessage:
        SelectLinkItem(m);
        return 1;
    case kSetFavoriteDefaultButtonMessage:
        SetDefault(dialog, lParam);
        return 1;
    case ui::WM_NOTIFY:
        return OnNotify(dialog, m, reinterpret_cast<const ui::NotifyHeader*>(lParam));
    case ui::WM_COMMAND:
        return OnCommand(dialog, m, ui::LoWord(static_cast<uint32_t>(wParam)),
                         ui::HiWord(static_cast<uint32_t>(wParam)));
    case ui::WM_CLOSE:
        // As with Cancel, the main window is told and the dialog isn't destroyed here.
        SendMain(m, kFavoriteWindowClosedMessage);
        return 1;
    case ui::WM_EXITSIZEMOVE:
        ExitSizeMove(dialog, m);
        return 1;
    default:
        return 0;
    }
}

// Sets up the manager and opens the window; returns false if the dialog can't be created. The
// manager must outlive the dialog, which keeps its address. Without settings, the group, order,
// geometry and database path already in the manager are used.
bool ShowFavoritesWindow(FavoritesManager& m, platform::WindowHandle mainWindow, double scaleX, double scaleY,
                         platform::WindowHandle* slot) {
    const settings::AppSettings* app = m.appSettings;
    const std::u16string database =
        app ? std::u16string(settings::Text(app->favoriteDbPath)) : m.databasePath;
    // The default group is dealt with before the dialog is created, because WM_INITDIALOG already
    // loads the groups.
    OpenFavoritesDatabase(m, mainWindow, database);
    EnsureDefaultFavoriteGroup(m, mainWindow);
    CloseFavoritesDatabase(m);
    m.mainWindow = mainWindow;
    // The window starts without a document. While path is empty, OpenFavoriteRow sends its request
    // to the main window instead of starting a viewer.
    m.path.clear();
    m.openPath.clear();
    m.title.clear();
    m.author.clear();
    m.databasePath = database;
    if (app) {
        m.registerGroupId = app->favoriteGroups[0];
        m.displayGroupId = app->favoriteGroups[1];
        m.displayOrder = ListOrder(app->favoriteGroups[2]);
        m.singleWindow = app->sharedSettings.SingleWindow != 0;
        m.programPath = settings::Text(app->programPath);
        m.windowNumber = app->windowNumber;
        // Four slots from 16 hold the position and the growth in size; the column deltas follow
        // from 20.
        m.dialogPosX = app->dialogGeometry[kGeometryAt];
        m.dialogPosY = app->dialogGeometry[kGeometryAt + 1];
        m.dialogGrowX = app->dialogGeometry[kGeometryAt + 2];
        m.dialogGrowY = app->dialogGeometry[kGeometryAt + 3];
        // With seven favourites columns, their deltas take slots 20 to 26 and the link columns
        // start at 27.
        for (int i = 0; i < kFavoriteColumns; ++i)
            m.favoriteColumnDeltas[i] = app->dialogGeometry[kColumnsAt + i];
        for (int i = 0; i < kFavoriteLinkColumns; ++i)
            m.linkColumnDeltas[i] = app->dialogGeometry[kColumnsAt + kFavoriteColumns + i];
    }
    m.groupIds.clear();
    m.groupNames.clear();
    m.isFavorite = m.isLinkEntry = m.browsing = m.linkRowClicked = m.openedFromLinkList = false;
    m.browsedGroupId = 1;
    m.browsedPath.clear();
    m.browsedOpenPath.clear();
    m.browsedTitle.clear();
    m.browsedAuthor.clear();
    m.columnScale[0] = scaleX;
    m.columnScale[1] = scaleY;
    // WM_INITDIALOG runs inside this call, so the fields InitWindow reads have to be set by now.
    m.dialog = ui::CreateDialogParam(kFavoritesWindow, mainWindow, FavoritesWindowProc,
                                     reinterpret_cast<intptr_t>(&m));
    // The handle is stored before the rows are requested, so the caller's slot is already valid
    // while the list is being filled.
    if (slot) *slot = m.dialog;
    if (m.dialog) ui::SendMessage(m.dialog, kRefreshFavoriteListMessage, 0, 0);
    return m.dialog != 0;
}

} // namespace databases
