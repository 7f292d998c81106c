/*
 * Shows the stored access history in a modal dialog and lets the user open, delete, reorder and
 * sort entries. ShowAccessHistoryDialog keeps a DialogState on its stack for the whole run;
 * WM_INITDIALOG ties it to the window, and every later message works through it. Fill reads the
 * rows from SQLite into the list, after which opening, deleting and sorting work from the cell
 * texts, not from the table. Column widths travel back in the result, while position and size go
 * to the main window by message after each move or resize.
 */
#include "databases/access_history_dialog.h"

#include <sqlite3.h>

#include <algorithm>

#include "databases/access_history.h"
#include "databases/sqlite_steps.h"
#include "databases/tool_window_support.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/favorite_dialogs.h"
#include "settings/numbers.h"
#include "settings/paths.h"
#include "settings/work_folder.h"

namespace databases {
namespace ui = platform::ui;
using namespace resources;

namespace {

// Width is the unscaled default; Default turns it into pixels.
struct Column {
    const char16_t* header;
    int32_t width;
};
constexpr Column kColumns[kHistoryColumns] = {
    {u"タイトル", 295}, {u"日付", 85},          {u"時刻", 60},          {u"回数", 50},
    {u"ページ", 60},    {u"ファイルパス", 300}, {u"アクセスパス", 200}, {u"文字コード", 100}};
// Subitem indexes. They must match the order of kColumns and the order in which Fill lists its
// cells, which differs from the SELECT order (there the date comes first and the title third).
constexpr int32_t kTitleColumn = 0, kDateColumn = 1, kTimeColumn = 2, kCountColumn = 3, kPageColumn = 4,
                  kOpenPathColumn = 5, kPathColumn = 6, kCharColumn = 7;
constexpr int16_t kNewWindowNumber = 999;

// Indexed by DialogState::order, which is also the offset of the radio button from kHistoryNewest:
// newest, oldest, most used. All three select the same fields in the same order, because Fill
// reads them by position.
constexpr const char16_t* kFill[] = {
    u"SELECT lastDate, lastTime, title, count, pageNumber, openPath, path, charSelect FROM logTable ORDER BY "
    u"lastDate DESC, lastTime DESC",
    u"SELECT lastDate, lastTime, title, count, pageNumber, openPath, path, charSelect FROM logTable ORDER BY "
    u"lastDate ASC, lastTime ASC",
    u"SELECT lastDate, lastTime, title, count, pageNumber, openPath, path, charSelect FROM logTable ORDER BY "
    u"count "
    u"DESC, lastDate DESC, lastTime DESC"};
constexpr char16_t kDeleteLog[] = u"DELETE FROM logTable WHERE path = ? ;";
constexpr char16_t kDeleteDescriptions[] = u"DELETE FROM bkDescTable WHERE path = ? ;";

// Lives on the stack of ShowAccessHistoryDialog, as do the pointers' targets or their references,
// so it is valid only while the modal loop runs. An initialWidth of 0 means the window has not
// been measured yet, and sizing messages are then left alone.
struct DialogState {
    const AccessHistoryRequest* request = nullptr;
    AccessHistoryResult* result = nullptr;
    int16_t order = 0;
    platform::WindowHandle list = 0;
    std::array<bool, 10> sortFlags{};
    std::vector<ControlPlace> layout;
    int32_t initialWidth = 0, initialHeight = 0, initialX = 0, initialY = 0;
    // The widths in which the list shows a whole date and time (measured once, when the dialog opens).
    std::array<int32_t, kHistoryColumns> textWidths{};
};

platform::WindowHandle& Running() {
    static platform::WindowHandle running = 0;
    return running;
}

// Null until WM_INITDIALOG has stored the pointer; Windows sends a dialog some messages, such as
// WM_SETFONT, before that.
DialogState* Of(platform::WindowHandle dialog) {
    return reinterpret_cast<DialogState*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
}

// Pads on the left and never cuts: 93005 with 6 digits gives "093005", while a longer number comes
// back whole.
std::u16string ZeroPadded(int32_t value, size_t digits) {
    std::u16string t = platform::ToU16(value);
    if (t.size() < digits) t.insert(0, digits - t.size(), u'0');
    return t;
}

// Reads an optional minus and then digits up to the first other character: "-12x" gives -12, and
// an empty text gives 0.
int32_t DecimalValue(std::u16string_view t) {
    size_t i = !t.empty() && t[0] == u'-' ? 1 : 0;
    int32_t v = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i)
        v = v * 10 + (t[i] - u'0');
    return !t.empty() && t[0] == u'-' ? -v : v;
}

// The scaled width with the fraction cut, but not below the measured text width: at scale 1.5 the
// title's 295 becomes 442. Only the date and time columns have a measured width; for the others it
// stays 0. Init and StoreColumns both rely on this value, so a stored difference restores the same
// width.
int32_t Default(const DialogState& s, int column) {
    return std::max(static_cast<int32_t>(s.request->scale[0] * kColumns[column].width),
                    s.textWidths[static_cast<size_t>(column)]);
}

// The widest form the column's fixed-form text takes in the list's font ("YYYY/MM/DD", "HH:MM:SS"), so
// that its default width never cuts the last digit.
int32_t FixedFormWidth(platform::WindowHandle list, std::u16string_view form) {
    int32_t widest = 0;
    // Digits may differ in width in a proportional font, so each one is tried in every digit place
    // and the widest result wins.
    for (char16_t d = u'0'; d <= u'9'; ++d) {
        std::u16string text(form);
        std::replace(text.begin(), text.end(), u'0', d);
        widest = std::max(widest, ui::ListViewColumnWidthFor(list, text));
    }
    return widest;
}

// Appends the rows in the chosen order without clearing the list. An order outside 0 to 2 falls
// back to newest first.
void Fill(platform::WindowHandle dialog, DialogState& s) {
    sqlite3* db = nullptr;
    int rc = OpenDatabaseFile(s.request->databasePath, &db);
    if (rc != SQLITE_OK) {
        ReportStep(dialog, u"SQLite3 open error", 5101, rc);
        // SQLite usually hands back a connection even when opening fails, and it must still be
        // closed.
        if (db) sqlite3_close(db);
        return;
    }
    sqlite3_stmt* st = nullptr;
    if (PrepareStatement(db, kFill[s.order >= 0 && s.order <= 2 ? s.order : 0], &st) == SQLITE_OK) {
        // A read error ends the loop just like the last row does; the rows added so far stay in
        // the list.
        while (sqlite3_step(st) == SQLITE_ROW)
            AppendListRow(s.list, {ColumnStoredText(st, 2), HistoryDateText(sqlite3_column_int(st, 0)),
                                   HistoryTimeText(sqlite3_column_int(st, 1)),
                                   settings::FormatIntThousands(sqlite3_column_int(st, 3), 10),
                                   settings::FormatIntThousands(sqlite3_column_int(st, 4), 10),
                                   ColumnStoredText(st, 5), ColumnStoredText(st, 6),
                                   settings::FormatIntLastDigits(sqlite3_column_int(st, 7), 3)});
    }
    if ((rc = FinalizeStatement(st)) != SQLITE_OK) ReportStep(dialog, u"SQLite3 finalize error", 5102, rc);
    sqlite3_close(db);
}

// Stores each width as its difference from the default, after the four position and size values: a
// title column of 320 at scale 1 gives 25. This keeps the user's adjustment when the scale
// changes. It has to run while the list still exists.
void StoreColumns(DialogState& s) {
    for (int i = 0; i < kHistoryColumns; ++i)
        s.result->geometry[4 + i] = ListColumnWidth(s.list, i) - Default(s, i);
}

// Opens one entry; false when it could not (the user was told), which ends a walk over the ticks.
bool OpenEntry(platform::WindowHandle dialog, DialogState& s, int32_t item) {
    const std::u16string path = ListCell(s.list, item, kPathColumn);
    const std::u16string openPath = ListCell(s.list, item, kOpenPathColumn);
    const std::u16string title = ListCell(s.list, item, kTitleColumn);
    const auto charSelect =
        static_cast<int16_t>(DecimalValue(ListCell(s.list, item, kCharColumn).substr(0, 5)));
    // An address has no file to look for, so only other entries are checked for existence.
    const bool address = settings::ClassifyPath(path) == settings::kPathAddress;
    if (!address && !platform::PathExists(openPath)) {
        ShowNamedWarning(dialog, title, u"はファイルが存在しません。移動されたか削除された可能性があります");
        return false;
    }
    std::vector<std::u16string> files;
    // An archive is unpacked in both modes, so one without text files is refused before a viewer
    // starts. The file list itself is handed on only when the entry opens in this window.
    if (settings::IsZipPath(openPath)) {
        settings::UnpackZipToTemp(openPath, files);
        if (files.empty()) {
            ShowNamedWarning(dialog, title, u"はテキストファイルが含まれていません");
            return false;
        }
        if (files.size() > static_cast<size_t>(settings::kMaxTextFiles))
            files.resize(settings::kMaxTextFiles);
    }
    AccessHistoryResult& r = *s.result;
    if (s.request->openHere) {
        r.path = path;
        r.openPath = openPath;
        r.charSelect = charSelect;
    } else {
        StartViewer(s.request->programPath, path, openPath, kNewWindowNumber, charSelect);
    }
    r.opened = true;
    // Unticking an opened entry means that, if a later one fails, pressing Open again does not
    // repeat it on account of its tick.
    SetListRowChecked(s.list, item, false);
    if (s.request->openHere) {
        r.files = std::move(files);
        StoreColumns(s);
        ui::EndDialog(dialog, ui::IDOK);
    }
    return true;
}

// Takes ticked and highlighted rows alike, from the top. Opening in this window ends after the
// first row, since one window shows one document; otherwise the walk goes on until an entry fails.
void OpenCommand(platform::WindowHandle dialog, DialogState& s) {
    bool taken = false;
    for (int32_t item = 0; item < ListRowCount(s.list); ++item) {
        const bool selected = ui::SendMessage(s.list, ui::LVM_GETITEMSTATE, static_cast<uintptr_t>(item),
                                              ui::LVIS_SELECTED) != 0;
        if (!IsListRowChecked(s.list, item) && !selected) continue;
        taken = true;
        if (!OpenEntry(dialog, s, item) || s.request->openHere) return;
    }
    if (!taken) ShowWarning(dialog, u"開く対象がチェックされていません");
}

void DeleteCommand(platform::WindowHandle dialog, DialogState& s) {
    std::vector<int32_t> items;
    std::vector<std::u16string> paths;
    if (!TakeRowsToDelete(dialog, s.list, kPathColumn, items, paths)) return;
    sqlite3* db = nullptr;
    int rc = OpenDatabaseFile(s.request->databasePath, &db);
    if (rc != SQLITE_OK) {
        ReportStep(dialog, u"SQLite3 open error", 5103, rc);
        if (db) sqlite3_close(db);
        return;
    }
    // The log rows go first. If that step fails, neither the descriptions nor the list are
    // touched; once it succeeds the list rows are removed even if deleting the descriptions fails.
    if (RunForEachPath(dialog, db, kDeleteLog, paths,
                       {5104, 5105, 5107, 5108, 5109, 5110, 5111, 5112, u"SQLite3 bind error 5"})) {
        // The shown document is stored under its key (an address without its fragment).
        const std::u16string currentKey = MakeHistoryKey(s.request->currentPath);
        if (RunForEachPath(dialog, db, kDeleteDescriptions, paths,
                           {5113, 5114, 5115, 5116, 5117, 5118, 5119, 5120, u"SQLite3 bind error 5"}) &&
            !currentKey.empty() && std::find(paths.begin(), paths.end(), currentKey) != paths.end())
            s.result->currentDeleted = true;
        // Backwards, so that a removal does not shift the indexes still to come: with rows 2 and
        // 5, removing 2 first would turn 5 into 4. This relies on the indexes being in ascending
        // order.
        for (auto i = items.rbegin(); i != items.rend(); ++i)
            ui::SendMessage(s.list, ui::LVM_DELETEITEM, static_cast<uintptr_t>(*i), 0);
    }
    sqlite3_close(db);
}

// The sort reads every cell of the column once: the comparisons then only look the keys up by index.
struct SortContext {
    std::vector<std::u16string> texts;
    std::vector<int64_t> numbers;
    bool reversed = false;
};
// Static because the comparison callbacks get only two indexes and one parameter. Sort fills it
// just before the message and empties it afterwards.
SortContext& CurrentSort() {
    static SortContext c;
    return c;
}

// The comparisons return only -1, 0 or 1, so negating reverses the order and leaves equal rows
// equal.
int32_t Ordered(int32_t r) {
    return CurrentSort().reversed ? -r : r;
}

int32_t CompareHistoryItemsText(intptr_t a, intptr_t b, intptr_t) {
    const auto& t = CurrentSort().texts;
    const int order = t[static_cast<size_t>(a)].compare(t[static_cast<size_t>(b)]);
    return Ordered(order < 0 ? -1 : order > 0 ? 1 : 0);
}

int32_t CompareHistoryItemsNumber(intptr_t a, intptr_t b, intptr_t) {
    const auto& n = CurrentSort().numbers;
    const int64_t x = n[static_cast<size_t>(a)], y = n[static_cast<size_t>(b)];
    return Ordered(x < y ? -1 : x > y ? 1 : 0);
}

// Each click flips the column's own flag, so the first click sorts descending and the second
// ascending. Flags of other columns are kept.
void Sort(DialogState& s, int32_t column) {
    if (column < 0 || column >= kHistoryColumns) return;
    s.sortFlags[column] = !s.sortFlags[column];
    // As text "1,234" would come before "999", so counts and pages compare by value. Dates and
    // times have fixed, zero-padded forms, which already sort correctly as text.
    const bool number = column == kCountColumn || column == kPageColumn;
    SortContext& c = CurrentSort();
    c = {};
    c.reversed = s.sortFlags[column];
    for (int32_t r = 0, n = ListRowCount(s.list); r < n; ++r) {
        std::u16string t = ListCell(s.list, r, column);
        if (t.size() > 1000) t.resize(1000);
        if (number)
            c.numbers.push_back(CellDigitsValue(t));
        else
            c.texts.push_back(std::move(t));
    }
    ui::ListViewCompare compare = number ? CompareHistoryItemsNumber : CompareHistoryItemsText;
    // LVM_SORTITEMSEX passes row indexes to the callback, not item data; those are the positions
    // at which the keys were collected above. The call returns only when sorting is done, so the
    // keys can then be released.
    ui::SendMessage(s.list, ui::LVM_SORTITEMSEX, static_cast<uintptr_t>(column),
                    reinterpret_cast<intptr_t>(compare));
    c = {};
}

void Init(platform::WindowHandle dialog, DialogState& s) {
    s.list = ui::GetDlgItem(dialog, kHistoryList);
    const int16_t order = s.order >= 0 && s.order <= 2 ? s.order : 0;
    ui::CheckRadioButton(dialog, kHistoryNewest, kHistoryMostUsed, kHistoryNewest + order);
    // Must come before the first Default call, or the date and time columns would get widths that
    // ignore the font.
    s.textWidths[kDateColumn] = FixedFormWidth(s.list, u"0000/00/00");
    s.textWidths[kTimeColumn] = FixedFormWidth(s.list, u"00:00:00");
    for (int i = 0; i < kHistoryColumns; ++i)
        AddListColumn(s.list, i, kColumns[i].header, Default(s, i));
    Fill(dialog, s);
    ui::SendMessage(s.list, ui::LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                    ui::LVS_EX_FULLROWSELECT | ui::LVS_EX_HEADERDRAGDROP | ui::LVS_EX_CHECKBOXES |
                        ui::LVS_EX_GRIDLINES);
    // Places are recorded at the template size, before MoveWindow below, because that call can
    // send WM_SIZE at once and Layout needs them.
    s.layout = RecordControlPlaces(dialog, {ui::IDOK, kHistoryDelete, ui::IDCANCEL, kHistoryList});
    platform::Rect r{};
    ui::GetWindowRect(dialog, &r);
    s.initialWidth = r.right - r.left;
    s.initialHeight = r.bottom - r.top;
    const AccessLogGeometry& g = s.request->geometry;
    // Half of the stored growth is taken off, so the enlarged window keeps its centre: left 400
    // with a growth of 100 starts at 350.
    s.initialX = r.left - g[2] / 2;
    s.initialY = r.top - g[3] / 2;
    // ExitSizeMove reports -9999 for a window left at its initial place; such values fail this
    // test and the initial place is used again.
    const bool stored = g[0] >= -5000 && g[1] >= -5000;
    ui::MoveWindow(dialog, stored ? g[0] : s.initialX, stored ? g[1] : s.initialY, s.initialWidth + g[2],
                   s.initialHeight + g[3], false);
    for (int i = 0; i < kHistoryColumns; ++i)
        ui::SendMessage(s.list, ui::LVM_SETCOLUMNWIDTH, static_cast<uintptr_t>(i),
                        static_cast<int16_t>(Default(s, i) + g[4 + i]));
}

// Works from the growth since the initial size, not since the last call, so repeated resizing adds
// up no error. The lower buttons follow the bottom edge, Cancel also the right edge, and the list
// takes up the whole growth.
void Layout(platform::WindowHandle dialog, DialogState& s) {
    platform::Rect r{};
    ui::GetWindowRect(dialog, &r);
    const int32_t dW = (r.right - r.left) - s.initialWidth, dH = (r.bottom - r.top) - s.initialHeight;
    for (const ControlPlace& c : s.layout) {
        if (c.id == ui::IDOK || c.id == kHistoryDelete)
            PlaceControl(dialog, c, 0, dH, 0, 0);
        else if (c.id == ui::IDCANCEL)
            PlaceControl(dialog, c, dW, dH, 0, 0);
        else
            PlaceControl(dialog, c, 0, 0, dW, dH);
    }
}

void ExitSizeMove(platform::WindowHandle dialog, DialogState& s) {
    platform::Rect r{};
    ui::GetWindowRect(dialog, &r);
    const bool initial = r.left == s.initialX && r.top == s.initialY;
    const int32_t x = initial ? -9999 : r.left, y = initial ? -9999 : r.top;
    const int32_t w = (r.right - r.left) - s.initialWidth, h = (r.bottom - r.top) - s.initialHeight;
    // Packs two signed values into 16 bits each, so the receiver must sign-extend them: -9999
    // travels as 0xD8F1. Position goes in wParam, growth in lParam.
    auto halves = [](int32_t low, int32_t high) {
        return (static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
    };
    if (s.request->mainWindow)
        ui::SendMessage(s.request->mainWindow, kSaveAccessLogGeometryMessage, halves(x, y),
                        static_cast<intptr_t>(halves(w, h)));
}

} // namespace

// 20010203 gives "2001/02/03" and 0 gives "0000/00/00"; a number of more than eight digits is
// returned without slashes.
std::u16string HistoryDateText(int32_t date) {
    const std::u16string t = ZeroPadded(date, 8);
    return t.size() == 8 ? t.substr(0, 4) + u"/" + t.substr(4, 2) + u"/" + t.substr(6, 2) : t;
}

// 93005 gives "09:30:05"; the padding restores the leading zero that the stored number lacks.
std::u16string HistoryTimeText(int32_t time) {
    const std::u16string t = ZeroPadded(time, 6);
    return t.size() == 6 ? t.substr(0, 2) + u":" + t.substr(2, 2) + u":" + t.substr(4, 2) : t;
}

platform::WindowHandle RunningAccessHistoryDialog() {
    return Running();
}

intptr_t AccessHistoryDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                              intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        if (DialogState* s = Of(dialog)) Init(dialog, *s);
        return 1;
    }
    DialogState* sp = Of(dialog);
    if (!sp) return 0;
    DialogState& s = *sp;
    switch (msg) {
    case kReloadHistoryListMessage:
        Fill(dialog, s);
        return 1;
    case kStoreHistoryColumnsMessage:
        StoreColumns(s);
        return 1;
    case ui::WM_COMMAND:
        switch (const uint32_t id = ui::LoWord(static_cast<uint32_t>(wParam))) {
        case kHistoryNewest:
        case kHistoryOldest:
        case kHistoryMostUsed:
            // Needs the three radio button ids to be consecutive, in the order of kFill.
            s.order = static_cast<int16_t>(id - kHistoryNewest);
            // Fill only appends, so the old rows must go first.
            ui::SendMessage(s.list, ui::LVM_DELETEALLITEMS, 0, 0);
            Fill(dialog, s);
            return 1;
        case ui::IDOK:
            OpenCommand(dialog, s);
            return 1;
        case kHistoryDelete:
            DeleteCommand(dialog, s);
            return 1;
        case ui::IDCANCEL:
            StoreColumns(s);
            ui::EndDialog(dialog, ui::IDCANCEL);
            return 1;
        default:
            return 0;
        }
    case ui::WM_NOTIFY: {
        const auto* h = reinterpret_cast<const ui::NotifyHeader*>(lParam);
        // Only the list's own notifications may be read as NmListView; other controls send other
        // structures.
        if (!h || h->from != s.list) return 0;
        const auto* nm = reinterpret_cast<const ui::NmListView*>(h);
        if (h->code == ui::LVN_COLUMNCLICK)
            Sort(s, nm->subItem);
        else if (h->code == ui::NM_DBLCLK && nm->item >= 0)
            OpenEntry(dialog, s, nm->item);
        else
            return 0;
        return 1;
    }
    case ui::WM_CLOSE:
        StoreColumns(s);
        ui::EndDialog(dialog, ui::IDCANCEL);
        return 1;
    case ui::WM_SIZE:
        if (s.initialWidth > 0) Layout(dialog, s);
        return 0;
    case ui::WM_GETMINMAXINFO:
        // The window may shrink to half its initial height but not below its initial width.
        if (auto* info = reinterpret_cast<ui::MinMaxInfo*>(lParam); info && s.initialWidth > 0)
            info->minTrackSize = {s.initialWidth, s.initialHeight / 2};
        return 1;
    case ui::WM_EXITSIZEMOVE:
        ExitSizeMove(dialog, s);
        return 1;
    default:
        return 0;
    }
}

// Returns true only when an entry was chosen for this window. Viewers started separately are seen
// in result.opened, even if the dialog was then cancelled.
bool ShowAccessHistoryDialog(platform::WindowHandle owner, const AccessHistoryRequest& request,
                             AccessHistoryResult& result) {
    result = AccessHistoryResult{};
    // Starting from the request's geometry keeps the position and size values as they came in,
    // since StoreColumns replaces only the column part.
    result.geometry = request.geometry;
    DialogState state;
    state.request = &request;
    state.result = &result;
    state.order = request.order;
    const platform::WindowHandle before = Running();
    Running() = 0;
    // Records the handle before Init runs, so RunningAccessHistoryDialog already answers while the
    // list is being filled. The earlier handle is put back once the modal loop ends.
    struct Recorder {
        static intptr_t Proc(platform::WindowHandle d, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
            if (msg == ui::WM_INITDIALOG) Running() = d;
            return AccessHistoryDlgProc(d, msg, wParam, lParam);
        }
    };
    ui::DialogBoxParam(kAccessHistoryDialog, owner, Recorder::Proc, reinterpret_cast<intptr_t>(&state));
    Running() = before;
    return result.opened && request.openHere;
}

} // namespace databases
