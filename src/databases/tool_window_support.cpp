/*
 * Wraps the window messages the tool windows share, from list rows and group combo boxes to layout
 * and pending clicks. A window calls PlaceToolWindow at creation, which records its size and its
 * controls' first rectangles in a ToolWindowFrame; HandleToolWindowFrame lays the controls out
 * from that record on every resize, and TakeToolWindowPlace measures position and growth against
 * it. LoadGroupBoxes keeps the group ids and names in the order of the combo entries, so the other
 * group functions translate between entry index and id. StartViewer calls a process-wide function
 * that SetViewerStarter has to set first.
 */
#include "databases/tool_window_support.h"

#include <sqlite3.h>

#include <algorithm>

#include "databases/sqlite_steps.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "settings/dialog_window.h"

namespace databases {
namespace ui = platform::ui;

int32_t ListRowCount(WindowHandle list) {
    return static_cast<int32_t>(ui::SendMessage(list, ui::LVM_GETITEMCOUNT, 0, 0));
}

std::u16string ListCell(WindowHandle list, int32_t row, int32_t column) {
    return ui::ListViewCellText(list, row, column);
}

// The message takes a zero-terminated string, which a view need not be, so the text is copied
// first; the copy only has to live until SendMessage returns.
void SetListCell(WindowHandle list, int32_t row, int32_t column, std::u16string_view text) {
    std::u16string t(text);
    ui::ListViewItem it;
    it.mask = ui::LVIF_TEXT;
    it.subItem = column;
    it.text = t.c_str();
    ui::SendMessage(list, ui::LVM_SETITEMTEXT, static_cast<uintptr_t>(row), reinterpret_cast<intptr_t>(&it));
}

// The first cell goes in with the row itself and the others are set afterwards as sub-items. An
// empty `cells` still adds a row, with an empty first cell.
int32_t AppendListRow(WindowHandle list, const std::vector<std::u16string>& cells) {
    ui::ListViewItem it;
    it.mask = ui::LVIF_TEXT;
    // The present row count is the index just past the last row, so the new row lands at the end.
    it.item = ListRowCount(list);
    it.text = cells.empty() ? u"" : cells[0].c_str();
    const auto row =
        static_cast<int32_t>(ui::SendMessage(list, ui::LVM_INSERTITEM, 0, reinterpret_cast<intptr_t>(&it)));
    // A failed insert returns a negative index; no further cell is written then and the caller
    // gets that value.
    if (row < 0) return row;
    for (size_t c = 1; c < cells.size(); ++c)
        SetListCell(list, row, static_cast<int32_t>(c), cells[c]);
    return row;
}

// A list view with check boxes shows state image 1 for an unticked and 2 for a ticked row. A row
// without a state image (0) therefore counts as unticked.
bool IsListRowChecked(WindowHandle list, int32_t row) {
    const auto state = static_cast<uint32_t>(
        ui::SendMessage(list, ui::LVM_GETITEMSTATE, static_cast<uintptr_t>(row), ui::LVIS_STATEIMAGEMASK));
    return state == ui::IndexToStateImageMask(2);
}

// The mask limits the change to the state image bits, so selection and focus of the row stay as
// they are.
void SetListRowChecked(WindowHandle list, int32_t row, bool checked) {
    ui::ListViewItem it;
    it.stateMask = ui::LVIS_STATEIMAGEMASK;
    it.state = ui::IndexToStateImageMask(checked ? 2 : 1);
    ui::SendMessage(list, ui::LVM_SETITEMSTATE, static_cast<uintptr_t>(row), reinterpret_cast<intptr_t>(&it));
}

// Selection and focus are set or cleared together. The row must be a real index: the control takes
// -1 in LVM_SETITEMSTATE as every row. Only selecting scrolls, until the row is fully visible.
void SelectListRow(WindowHandle list, int32_t row, bool selected) {
    ui::ListViewItem it;
    it.stateMask = ui::LVIS_SELECTED | ui::LVIS_FOCUSED;
    it.state = selected ? it.stateMask : 0;
    ui::SendMessage(list, ui::LVM_SETITEMSTATE, static_cast<uintptr_t>(row), reinterpret_cast<intptr_t>(&it));
    if (selected) ui::SendMessage(list, ui::LVM_ENSUREVISIBLE, static_cast<uintptr_t>(row), 0);
}

// The search starts after the given index, so -1 makes it begin with row 0.
int32_t SelectedListRow(WindowHandle list) {
    return static_cast<int32_t>(
        ui::SendMessage(list, ui::LVM_GETNEXTITEM, static_cast<uintptr_t>(-1), ui::LVNI_SELECTED));
}

// The column's sub-item is set to its index, which lets the cell functions use the same number for
// the column and its cells.
void AddListColumn(WindowHandle list, int32_t index, std::u16string_view header, int32_t width) {
    std::u16string h(header);
    ui::ListViewColumn c;
    c.mask = ui::LVCF_FMT | ui::LVCF_WIDTH | ui::LVCF_TEXT | ui::LVCF_SUBITEM;
    c.fmt = ui::LVCFMT_LEFT;
    c.width = width;
    c.text = h.c_str();
    c.subItem = index;
    ui::SendMessage(list, ui::LVM_INSERTCOLUMN, static_cast<uintptr_t>(index),
                    reinterpret_cast<intptr_t>(&c));
}

int32_t ListColumnWidth(WindowHandle list, int32_t column) {
    return static_cast<int32_t>(
        ui::SendMessage(list, ui::LVM_GETCOLUMNWIDTH, static_cast<uintptr_t>(column), 0));
}

// `others` may contain `id` itself, so a caller can pass the same list of buttons each time; that
// entry is skipped and `id` gets the style last.
void SetDefaultButton(WindowHandle dialog, int32_t id, std::initializer_list<int32_t> others) {
    for (int32_t other : others)
        if (other != id) settings::SetDefaultButtonStyle(ui::GetDlgItem(dialog, other), false);
    settings::SetDefaultButtonStyle(ui::GetDlgItem(dialog, id), true);
}

void ShowNamedWarning(WindowHandle owner, std::u16string_view name, std::u16string_view text) {
    platform::MessageBox(owner, std::u16string(name) + std::u16string(text), u"RektaViewer",
                         platform::kMbOk | platform::kMbIconWarning);
}

void ShowWarning(WindowHandle owner, std::u16string_view text) {
    ShowNamedWarning(owner, u"", text);
}

// `rows` and `cells` are emptied first and then filled in parallel, in ascending row order. A
// caller that deletes by index has to go from the back, because each deletion moves the later rows
// up by one.
bool TakeRowsToDelete(WindowHandle owner, WindowHandle list, int32_t column, std::vector<int32_t>& rows,
                      std::vector<std::u16string>& cells) {
    rows.clear();
    cells.clear();
    for (int32_t r = 0; r < ListRowCount(list); ++r)
        if (IsListRowChecked(list, r)) {
            rows.push_back(r);
            cells.push_back(ListCell(list, r, column));
        }
    if (rows.empty()) ShowWarning(owner, u"削除対象がチェックされていません");
    return !rows.empty();
}

namespace {
// The function object is constructed at the first call, so it exists whenever SetViewerStarter
// runs, even during the start-up of other static objects.
ViewerStarter& Starter() {
    static ViewerStarter starter;
    return starter;
}
} // namespace

void SetViewerStarter(ViewerStarter starter) {
    Starter() = std::move(starter);
}

// Does nothing while no starter is set.
void StartViewer(std::u16string_view program, std::u16string_view document, std::u16string_view extraPath,
                 int16_t windowNumber, int16_t charSelect) {
    if (Starter()) Starter()(program, document, extraPath, windowNumber, charSelect);
}

// Adds the digits from the right with a growing power of ten: "1,234" gives 4 + 30 + 200, skips
// the comma without raising the scale, then adds 1000. A text without digits gives 0, and a minus
// sign is skipped like any other character.
int64_t CellDigitsValue(std::u16string_view text) {
    int64_t value = 0, scale = 1;
    for (size_t i = text.size(); i-- > 0;) {
        if (text[i] < u'0' || text[i] > u'9') continue;
        // Stops before the scale could overflow. After 18 digits it is 10^18, above INT64_MAX / 10
        // (about 9.2 * 10^17), so the lowest 18 digits count and those further left are ignored.
        if (scale > INT64_MAX / 10) break;
        value += (text[i] - u'0') * scale;
        scale *= 10;
    }
    return value;
}

// The rectangles are in the dialog's client coordinates, as MoveWindow needs them for a child. An
// id without a control is left out, so the result can be shorter than `ids` and has to be matched
// by id, not by position.
std::vector<ControlPlace> RecordControlPlaces(WindowHandle dialog, std::initializer_list<int32_t> ids) {
    std::vector<ControlPlace> places;
    for (int32_t id : ids) {
        WindowHandle c = ui::GetDlgItem(dialog, id);
        if (!c) continue;
        // Through the dialog, not the screen: the window manager may still be placing the dialog.
        platform::Rect r{};
        ui::GetWindowRect(c, &r);
        platform::Point at{0, 0};
        ui::MapWindowPoints(c, dialog, &at, 1);
        // Only the size comes from the screen rectangle, as a difference of its edges, so it holds
        // wherever the dialog stands. A control at 12 that spans 310 to 410 on the screen gets
        // left 12 and right 112.
        places.push_back({id, {at.x, at.y, at.x + r.right - r.left, at.y + r.bottom - r.top}});
    }
    return places;
}

// The amounts are added to the first rectangle, not to the present one, so repeated resizing adds
// up no error and returning to the created size restores the first layout.
void PlaceControl(WindowHandle dialog, const ControlPlace& first, int32_t dx, int32_t dy, int32_t dw,
                  int32_t dh) {
    const platform::Rect& r = first.rect;
    ui::MoveWindow(ui::GetDlgItem(dialog, first.id), r.left + dx, r.top + dy, r.right - r.left + dw,
                   r.bottom - r.top + dh, true);
}

int32_t FindListRow(WindowHandle list, int32_t column, std::u16string_view key) {
    const int32_t n = ListRowCount(list);
    for (int32_t r = 0; r < n; ++r)
        if (ListCell(list, r, column) == key) return r;
    return -1;
}

// The range check matters because `row` can be left over from an earlier filling of the list, and
// because -1 would address every row in SelectListRow.
void DeselectListRow(WindowHandle list, int32_t& row) {
    if (row >= 0 && row < ListRowCount(list)) SelectListRow(list, row, false);
    row = -1;
}

// The old highlight goes before the search, so a key that is not found leaves nothing highlighted
// by `row` and `row` at -1.
void MarkListRow(WindowHandle list, int32_t column, std::u16string_view key, int32_t& row) {
    DeselectListRow(list, row);
    const int32_t found = FindListRow(list, column, key);
    if (found < 0) return;
    SelectListRow(list, found, true);
    row = found;
}

// The index is also the group's entry in the registration box; in the display box the entry is one
// higher, after "全て".
int32_t GroupIndex(const GroupBoxes& g, int32_t id) {
    for (size_t i = 0; i < g.ids.size(); ++i)
        if (g.ids[i] == id) return static_cast<int32_t>(i);
    return -1;
}

// The second bound guards against `names` being shorter than `ids`. With no groups loaded the
// result is empty.
std::u16string GroupName(const GroupBoxes& g, int32_t id) {
    const int32_t i = GroupIndex(g, id);
    if (i >= 0 && static_cast<size_t>(i) < g.names.size()) return g.names[static_cast<size_t>(i)];
    return g.names.empty() ? std::u16string() : g.names.front();
}

// Group 1 is the default group that InsertDefaultGroup creates, and loading by ascending id puts
// it at entry 0 unless a lower id exists. That is why the fallback pairs index 0 with id 1.
void SelectRegisterGroup(WindowHandle dialog, const GroupBoxes& g, int32_t& id) {
    int32_t index = GroupIndex(g, id);
    if (index < 0) {
        index = 0;
        id = 1;
    }
    ui::SendDlgItemMessage(dialog, g.registerBox, ui::CB_SETCURSEL, static_cast<uintptr_t>(index), 0);
}

// `registerId` and `displayId` are both input and output: the wanted groups go in, and an id that
// is no longer loaded comes back as 1 or 0 respectively.
void LoadGroupBoxes(WindowHandle dialog, const GroupBoxes& g, std::u16string_view databasePath, size_t limit,
                    int openPlace, int finalizePlace, int32_t& registerId, int32_t& displayId) {
    ui::SendDlgItemMessage(dialog, g.registerBox, ui::CB_RESETCONTENT, 0, 0);
    ui::SendDlgItemMessage(dialog, g.displayBox, ui::CB_RESETCONTENT, 0, 0);
    // This entry comes before the groups and shifts them by one in the display box; ChosenGroup
    // and the last selection below rely on it.
    ui::SendDlgItemMessage(dialog, g.displayBox, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(u"全て"));
    sqlite3* db = nullptr;
    int rc = OpenDatabaseFile(databasePath, &db);
    if (rc != SQLITE_OK) {
        ReportStep(dialog, u"SQLite3 open error", openPlace, rc);
    } else {
        g.ids.clear();
        g.names.clear();
        sqlite3_stmt* st = nullptr;
        if (PrepareStatement(db, u"SELECT groupId, groupDesc FROM groupTable ORDER BY groupId ASC", &st) ==
            SQLITE_OK) {
            // The limit is tested before the step, so no row is fetched that would not be kept.
            while (g.ids.size() < limit && sqlite3_step(st) == SQLITE_ROW) {
                g.ids.push_back(sqlite3_column_int(st, 0));
                g.names.push_back(ColumnStoredText(st, 1));
                // The reference stays valid through both messages, since nothing is added to
                // `names` until the next row.
                const std::u16string& name = g.names.back();
                for (int32_t box : {g.registerBox, g.displayBox})
                    ui::SendDlgItemMessage(dialog, box, ui::CB_ADDSTRING, 0,
                                           reinterpret_cast<intptr_t>(name.c_str()));
            }
        }
        if ((rc = FinalizeStatement(st)) != SQLITE_OK)
            ReportStep(dialog, u"SQLite3 finalize error", finalizePlace, rc);
    }
    if (db) sqlite3_close(db);
    SelectRegisterGroup(dialog, g, registerId);
    // "全て" and an unknown group both become -1, and adding 1 gives entry 0. With ids {1, 3}, group
    // 3 has index 1 and selects entry 2, while group 7 selects entry 0 and resets `displayId` to
    // 0.
    const int32_t shown = displayId == 0 ? -1 : GroupIndex(g, displayId);
    if (shown < 0) displayId = 0;
    ui::SendDlgItemMessage(dialog, g.displayBox, ui::CB_SETCURSEL, static_cast<uintptr_t>(shown + 1), 0);
}

// Taking 1 off the display box's entry makes "全て" -1 and the first group 0. With nothing selected
// CB_GETCURSEL gives -1, which becomes -2 there, so it is told apart from "全て" and returns -1.
int32_t ChosenGroup(WindowHandle dialog, const GroupBoxes& g, bool display) {
    const auto index =
        ui::SendDlgItemMessage(dialog, display ? g.displayBox : g.registerBox, ui::CB_GETCURSEL, 0, 0) -
        (display ? 1 : 0);
    if (display && index == -1) return 0;
    return index >= 0 && static_cast<size_t>(index) < g.ids.size() ? g.ids[static_cast<size_t>(index)] : -1;
}

// The result tells whether the selection changed, not whether `id` did: a registration box without
// a valid group leaves `id` alone and still returns true.
bool TakeGroupChoice(WindowHandle dialog, const GroupBoxes& g, bool display, uint32_t code, int32_t& id) {
    if (code != ui::CBN_SELCHANGE) return false;
    const int32_t group = ChosenGroup(dialog, g, display);
    if (display)
        id = std::max(0, group);
    else if (group >= 0)
        id = group;
    return true;
}

// Records control by control through the id overload, so controls the dialog lacks are left out
// here too.
std::vector<ControlPlace> RecordControlPlaces(WindowHandle dialog, std::span<const ResizeRule> rules) {
    std::vector<ControlPlace> places;
    for (const ResizeRule& rule : rules) {
        const std::vector<ControlPlace> one = RecordControlPlaces(dialog, {rule.id});
        places.insert(places.end(), one.begin(), one.end());
    }
    return places;
}

void ApplyResizeRules(WindowHandle dialog, const std::vector<ControlPlace>& places,
                      std::span<const ResizeRule> rules, int32_t createdWidth, int32_t createdHeight) {
    platform::Rect r{};
    ui::GetWindowRect(dialog, &r);
    // The growth is the difference between outer window sizes and is negative when the window is
    // smaller than at creation.
    const int32_t dW = (r.right - r.left) - createdWidth, dH = (r.bottom - r.top) - createdHeight;
    // kPane and kRest always add up to dW, so two panes side by side leave no gap: a growth of 101
    // gives 55 and 46.
    const auto g = static_cast<int32_t>(dW * 0.55);
    auto amount = [&](Follow f) {
        switch (f) {
        case Follow::kWidth:
            return dW;
        case Follow::kPane:
            return g;
        case Follow::kRest:
            return dW - g;
        case Follow::kHeight:
            return dH;
        default:
            return 0;
        }
    };
    // Places and rules are paired by id because `places` lacks the controls that were not found.
    for (const ControlPlace& c : places)
        for (const ResizeRule& rule : rules)
            if (rule.id == c.id)
                PlaceControl(dialog, c, amount(rule.x), amount(rule.y), amount(rule.width),
                             amount(rule.height));
}

// `stored` must have an entry for each column. The loop goes on after the first difference so that
// every entry is brought up to date: a width of 100 at scale 1.5 is 150 by default, and a column
// dragged to 180 stores 30.
bool TakeColumnDeltas(WindowHandle list, std::span<const ListColumnSpec> columns, double scale,
                      int32_t* stored) {
    bool changed = false;
    for (size_t i = 0; i < columns.size(); ++i) {
        const int32_t now =
            ListColumnWidth(list, static_cast<int32_t>(i)) - static_cast<int32_t>(columns[i].width * scale);
        changed = changed || now != stored[i];
        stored[i] = now;
    }
    return changed;
}

// The scaled width is truncated just as in TakeColumnDeltas, so a column nobody resized has a
// delta of 0.
void AddListColumns(WindowHandle list, std::span<const ListColumnSpec> columns, double scale) {
    for (size_t i = 0; i < columns.size(); ++i)
        AddListColumn(list, static_cast<int32_t>(i), columns[i].header,
                      static_cast<int32_t>(columns[i].width * scale));
}

// The reverse of TakeColumnDeltas: a default of 150 with a stored delta of 30 gives 180 again.
void SetListColumnWidths(WindowHandle list, std::span<const ListColumnSpec> columns, double scale,
                         const int32_t* deltas) {
    for (size_t i = 0; i < columns.size(); ++i)
        ui::SendMessage(list, ui::LVM_SETCOLUMNWIDTH, i,
                        static_cast<int16_t>(static_cast<int32_t>(columns[i].width * scale) + deltas[i]));
}

// Has to run while the dialog still has its created size and centred position, since both are read
// from the window here. The frame is complete before MoveWindow, whose WM_SIZE already needs it to
// lay out the controls.
void PlaceToolWindow(WindowHandle dialog, ToolWindowFrame& frame, std::span<const ResizeRule> rules,
                     int32_t posX, int32_t posY, int32_t growX, int32_t growY) {
    platform::Rect r{};
    ui::GetWindowRect(dialog, &r);
    frame.createdWidth = r.right - r.left;
    frame.createdHeight = r.bottom - r.top;
    frame.layout = RecordControlPlaces(dialog, rules);
    // Moving the corner by half of the growth keeps the grown window centred: a left edge of 400
    // with a growth of 100 becomes 350.
    frame.centredX = r.left - growX / 2;
    frame.centredY = r.top - growY / 2;
    // The -9999 that TakeToolWindowPlace stores falls below the limit and means centred, while
    // moderately negative positions, as on a monitor left of the main one, are kept.
    const bool stored = posX >= -5000 && posY >= -5000;
    ui::MoveWindow(dialog, stored ? posX : frame.centredX, stored ? posY : frame.centredY,
                   frame.createdWidth + growX, frame.createdHeight + growY, false);
}

// Storing -9999 instead of the coordinates lets the window be centred afresh next time. Both
// coordinates have to match; if only one does, the real position is stored.
void TakeToolWindowPlace(WindowHandle dialog, const ToolWindowFrame& frame, int32_t& posX, int32_t& posY,
                         int32_t& growX, int32_t& growY) {
    platform::Rect r{};
    ui::GetWindowRect(dialog, &r);
    const bool centred = r.left == frame.centredX && r.top == frame.centredY;
    posX = centred ? -9999 : r.left;
    posY = centred ? -9999 : r.top;
    growX = (r.right - r.left) - frame.createdWidth;
    growY = (r.bottom - r.top) - frame.createdHeight;
}

// Calling it again before the timer fires restarts the wait. Clearing `clickPending` is enough to
// drop the click, because the timer checks it.
void StartPendingClick(WindowHandle dialog, ToolWindowFrame& frame, uintptr_t timer, uint32_t delayMs) {
    frame.clickPending = true;
    ui::SetTimer(dialog, timer, delayMs);
}

// WM_TIMER counts as handled whatever the timer's id, so a window with other timers must look at
// their messages before calling this.
bool HandleToolWindowFrame(WindowHandle dialog, ToolWindowFrame& frame, std::span<const ResizeRule> rules,
                           uintptr_t timer, const std::function<void()>& clicked, uint32_t msg,
                           uintptr_t wParam, intptr_t lParam, intptr_t& result) {
    switch (msg) {
    case ui::WM_SIZE:
        // A width of 0 means PlaceToolWindow has not recorded the frame yet; a WM_SIZE during
        // creation would otherwise be measured against nothing.
        if (frame.createdWidth > 0)
            ApplyResizeRules(dialog, frame.layout, rules, frame.createdWidth, frame.createdHeight);
        result = 0;
        return true;
    case ui::WM_GETMINMAXINFO:
        if (auto* info = reinterpret_cast<ui::MinMaxInfo*>(lParam); info && frame.createdWidth > 0)
            info->minTrackSize = {frame.createdWidth, frame.createdHeight * 7 / 10};
        result = 1;
        return true;
    case ui::WM_TIMER:
        if (wParam == timer) {
            // A window timer repeats until it is killed, and one click needs one shot.
            ui::KillTimer(dialog, timer);
            if (frame.clickPending) {
                // Cleared before the call, so `clicked` may start a new pending click without its
                // flag being wiped afterwards.
                frame.clickPending = false;
                clicked();
            }
        }
        result = 1;
        return true;
    default:
        return false;
    }
}

} // namespace databases
