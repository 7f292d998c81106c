/*
 * Runs a modeless dialog with a heading list and a bookmark list. WM_INITDIALOG stores the address
 * of the caller's state in the window's user data, and later messages work on that state. A
 * refresh hands in pointers to the lists and fills the rows; rowMap then leads from a bookmark row
 * to its slot, while a heading row is the entry's own index. Deleting, renaming and sorting change
 * the caller's slots directly, after which the owner is told by message. Closing hides the window,
 * so state and handles remain for the next showing.
 */
#include "viewer/headings_dialog.h"

#include <algorithm>

#include "platform/base/strings.h"
#include "platform/base/tick_count.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "resources/headings_dialog.h"
#include "settings/numbers.h"
#include "viewer/private_messages.h"

namespace viewer {
namespace ui = platform::ui;
using namespace resources;
using platform::WindowHandle;

namespace {

// Counts the terminating null, so a stored name has at most 31 units.
constexpr size_t kNameUnits = 32;

HeadingsDialogState* StateOf(WindowHandle dialog) {
    return reinterpret_cast<HeadingsDialogState*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
}

// The view points into the slot and ends at the first null, or at the end of the array when there
// is none. It must not be used after the slot's name changes.
std::u16string_view NameOf(const pageview::BookmarkSlot& s) {
    const auto end = std::find(s.name.begin(), s.name.end(), u'\0');
    return {s.name.data(), static_cast<size_t>(end - s.name.begin())};
}

// A free slot has position -1; position 0, the start of the text, counts as used.
bool Used(const pageview::BookmarkSlot& s) {
    return s.position >= 0;
}

// Units compared as unsigned 16-bit values up to where both names end; the first difference decides.
int CompareNames(std::u16string_view a, std::u16string_view b) {
    for (size_t i = 0; i < kNameUnits; ++i) {
        // The shorter name is padded with zeros: for "ab" and "abc" the third pair is 0 and 'c',
        // so "ab" comes first.
        const uint16_t x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) break;
    }
    return 0;
}

// Rows are added in entry order without gaps, because TargetOf uses the row number as the index
// into the entries.
void FillHeadings(HeadingsDialogState& s) {
    ui::SendMessage(s.headingList, ui::LVM_DELETEALLITEMS, 0, 0);
    if (!s.headings) return;
    const auto& entries = s.headings->entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        // The page table may be absent or shorter than the headings; such a row shows page 0.
        const int32_t page = s.headingPages && i < s.headingPages->size() ? (*s.headingPages)[i] : 0;
        databases::AppendListRow(s.headingList, {std::u16string(HeadingLevelText(entries[i].level)),
                                                 entries[i].text, HeadingPageText(page)});
    }
}

void FillBookmarks(HeadingsDialogState& s) {
    ui::SendMessage(s.bookmarkList, ui::LVM_DELETEALLITEMS, 0, 0);
    // With no bookmarks handed over yet, the map holds -1 throughout and no row leads to a slot.
    s.rowMap.fill(-1);
    if (!s.bookmarks) return;
    s.rowMap = MakeBookmarkRowMap(*s.bookmarks);
    for (int16_t slot : s.rowMap) {
        // Used slots stand at the front of the map, so the first -1 ends the list.
        if (slot < 0) break;
        const pageview::BookmarkSlot& b = (*s.bookmarks)[static_cast<size_t>(slot)];
        databases::AppendListRow(s.bookmarkList, {BookmarkRowName(b, slot), HeadingPageText(b.page)});
    }
}

void SetOptionBoxes(HeadingsDialogState& s) {
    ui::CheckDlgButton(s.dialog, kHeadingsAutoClose, s.autoClose ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    ui::CheckDlgButton(s.dialog, kHeadingsTrace, s.headingTrace ? ui::BST_CHECKED : ui::BST_UNCHECKED);
}

void Refresh(HeadingsDialogState& s, intptr_t kind) {
    if (kind == 0) FillHeadings(s);
    FillBookmarks(s);
    SetOptionBoxes(s);
}

// SendMessage returns after the owner has handled the message, so the owner can read the state the
// caller has just set.
void Send(HeadingsDialogState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (s.owner) ui::SendMessage(s.owner, msg, wParam, lParam);
}

void Hide(HeadingsDialogState& s) {
    ui::ShowWindow(s.dialog, ui::SW_HIDE);
}

// The target of a row of either list; false for a row without one.
bool TargetOf(const HeadingsDialogState& s, WindowHandle list, int row, int32_t& position) {
    // A double click on the empty part of a list reports row -1.
    if (row < 0) return false;
    if (list == s.headingList) {
        if (!s.headings || static_cast<size_t>(row) >= s.headings->entries.size()) return false;
        position = s.headings->entries[static_cast<size_t>(row)].position;
        return true;
    }
    if (list != s.bookmarkList || !s.bookmarks || row >= pageview::kBookmarkSlots) return false;
    // A bookmark row is not a slot number: with slots 0 and 2 in use, row 1 leads to slot 2.
    const int16_t slot = s.rowMap[static_cast<size_t>(row)];
    if (slot < 0) return false;
    position = (*s.bookmarks)[static_cast<size_t>(slot)].position;
    return true;
}

void Jump(HeadingsDialogState& s, WindowHandle list, int row) {
    int32_t position = 0;
    if (!TargetOf(s, list, row, position)) return;
    if (list == s.headingList) s.selectedHeading = row;
    Send(s, kJumpToTargetMessage, 0, position);
    if (s.autoClose) Hide(s);
}

std::vector<int> SelectedRows(WindowHandle list) {
    std::vector<int> rows;
    // The search starts before the first row with -1 and goes on from the row last found, which
    // gives the rows in ascending order.
    for (int32_t r = -1;;) {
        r = static_cast<int32_t>(ui::SendMessage(list, ui::LVM_GETNEXTITEM, static_cast<uintptr_t>(r), ui::LVNI_SELECTED));
        if (r < 0) break;
        rows.push_back(r);
    }
    return rows;
}

void Delete(HeadingsDialogState& s) {
    // Rows count only if the bookmark list was the last one used; with the heading list active the
    // result is empty and the message box appears.
    const std::vector<int> rows = s.activeList == s.bookmarkList ? SelectedRows(s.bookmarkList) : std::vector<int>{};
    if (rows.empty() || !s.bookmarks) {
        platform::MessageBox(s.dialog, u"しおりが選択されていません", u"RektaViewer",
                             platform::kMbOk | platform::kMbIconWarning);
        return;
    }
    const bool named = DeleteBookmarkRows(*s.bookmarks, s.rowMap, rows);
    // Deleted from the bottom up, since removing row 1 first would turn row 3 into row 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        ui::SendMessage(s.bookmarkList, ui::LVM_DELETEITEM, static_cast<uintptr_t>(*it), 0);
    ui::SetFocus(s.bookmarkList);
    // lParam tells the owner whether a named bookmark was among those deleted.
    Send(s, kRebuildBookmarkMenuMessage, 0, named ? 1 : 0);
}

// Each column has its own direction, turned round after a sort: the first click sorts upwards, the
// second downwards. The slots themselves move, so the row map is stale until Refresh rebuilds it,
// and an unnamed bookmark shows the number of its new slot.
void Sort(HeadingsDialogState& s, int column) {
    if (!s.bookmarks) return;
    bool& descending = column == 0 ? s.sortByNameDescending : s.sortByPositionDescending;
    SortBookmarkSlots(*s.bookmarks, column, descending);
    descending = !descending;
    Refresh(s, 1);
    Send(s, kRebuildBookmarkMenuMessage, 0, 1);
}

void SelectHeadingRow(HeadingsDialogState& s, int row) {
    ui::SetFocus(s.headingList);
    // The row selected before loses its highlight and focus first; -1 means there is none to
    // clear.
    if (s.selectedHeading >= 0) {
        ui::ListViewItem clear;
        clear.stateMask = ui::LVIS_SELECTED | ui::LVIS_FOCUSED;
        ui::SendMessage(s.headingList, ui::LVM_SETITEMSTATE, static_cast<uintptr_t>(s.selectedHeading),
                        reinterpret_cast<intptr_t>(&clear));
    }
    ui::ListViewItem set;
    set.state = set.stateMask = ui::LVIS_SELECTED | ui::LVIS_FOCUSED;
    ui::SendMessage(s.headingList, ui::LVM_SETITEMSTATE, static_cast<uintptr_t>(row), reinterpret_cast<intptr_t>(&set));
    s.selectedHeading = row;
    ui::SendMessage(s.headingList, ui::LVM_ENSUREVISIBLE, static_cast<uintptr_t>(row), 0);
}

// The fraction is cut off: 125 at scale 1.5 gives 187.
int32_t Scaled(int32_t width, double scale) {
    return static_cast<int32_t>(width * scale);
}

// Shares out the window's growth over the template size. Half goes to the headings and the rest to
// the bookmarks, so an odd unit is not lost: 101 wider gives the heading list 50, moves the
// bookmark side by 50 and widens it by 51. Placement starts from the recorded first places, so
// repeated resizing adds up no rounding.
void Layout(HeadingsDialogState& s) {
    // Until Open has measured the template there is nothing to compare with.
    if (s.minSize.cx <= 0) return;
    platform::Rect r{};
    ui::GetWindowRect(s.dialog, &r);
    const int32_t g = (r.right - r.left) - s.minSize.cx, dh = (r.bottom - r.top) - s.minSize.cy, h = g / 2;
    for (const databases::ControlPlace& c : s.places) {
        switch (c.id) {
        case kHeadingsJump:
        case kBookmarksDelete:
        case kHeadingsAutoClose:
        case kHeadingsTrace:
            databases::PlaceControl(s.dialog, c, h, 0, 0, 0);
            break;
        case ui::IDCANCEL:
            databases::PlaceControl(s.dialog, c, g, dh, 0, 0);
            break;
        case kHeadingsList:
            databases::PlaceControl(s.dialog, c, 0, 0, h, dh);
            break;
        case kBookmarksLabel:
            databases::PlaceControl(s.dialog, c, h, 0, g - h, 0);
            break;
        case kBookmarksList:
            databases::PlaceControl(s.dialog, c, h, 0, g - h, 0);
            break;
        default:
            break;
        }
    }
    // The name columns take up the same growth as their lists: at scale 1 and 101 wider, 240
    // becomes 290 and 125 becomes 176.
    ui::SendMessage(s.headingList, ui::LVM_SETCOLUMNWIDTH, 1, Scaled(240, s.scaleX) + h);
    ui::SendMessage(s.bookmarkList, ui::LVM_SETCOLUMNWIDTH, 0, Scaled(125, s.scaleX) + g - h);
}

void ExitSizeMove(HeadingsDialogState& s) {
    platform::Rect r{};
    ui::GetWindowRect(s.dialog, &r);
    // A window left at its default place is stored as unplaced, so the next start computes the
    // place again instead of fixing it. Both coordinates have to match.
    const bool atDefault = r.left == s.defaultPlace.x && r.top == s.defaultPlace.y;
    s.posX = atDefault ? kUnplacedHeadingsDialog : r.left;
    s.posY = atDefault ? kUnplacedHeadingsDialog : r.top;
    // Growth over the template is stored, not the full size, and Open adds it back to the size it
    // measures.
    s.growX = (r.right - r.left) - s.minSize.cx;
    s.growY = (r.bottom - r.top) - s.minSize.cy;
    Send(s, kSaveToolWindowGeometryMessage, 0, 0);
}

void Open(WindowHandle dialog, HeadingsDialogState& s) {
    s.dialog = dialog;
    s.headingList = ui::GetDlgItem(dialog, kHeadingsList);
    s.bookmarkList = ui::GetDlgItem(dialog, kBookmarksList);
    const intptr_t ex = ui::LVS_EX_FULLROWSELECT | ui::LVS_EX_HEADERDRAGDROP | ui::LVS_EX_GRIDLINES;
    for (WindowHandle list : {s.headingList, s.bookmarkList})
        ui::SendMessage(list, ui::LVM_SETEXTENDEDLISTVIEWSTYLE, 0, ex);
    databases::AddListColumn(s.headingList, 0, u"種類", Scaled(40, s.scaleX));
    databases::AddListColumn(s.headingList, 1, u"見出し", Scaled(240, s.scaleX));
    databases::AddListColumn(s.headingList, 2, u"ページ", Scaled(60, s.scaleX));
    databases::AddListColumn(s.bookmarkList, 0, u"名前", Scaled(125, s.scaleX));
    databases::AddListColumn(s.bookmarkList, 1, u"ページ", Scaled(60, s.scaleX));
    SetOptionBoxes(s);
    // Control places and window size are taken before MoveWindow, while the dialog still has its
    // template size; Layout measures against both.
    s.places = databases::RecordControlPlaces(dialog, {kHeadingsList, kBookmarksList, kBookmarksLabel, kHeadingsJump,
                                                       kBookmarksDelete, ui::IDCANCEL, kHeadingsAutoClose,
                                                       kHeadingsTrace});
    platform::Rect r{};
    ui::GetWindowRect(dialog, &r);
    s.minSize = {r.right - r.left, r.bottom - r.top};
    // Half the growth is taken off the template's place so that the enlarged window keeps its
    // centre: 100 wider starts 50 further left.
    s.defaultPlace = {r.left - s.growX / 2, r.top - s.growY / 2};
    // Negative places can be real on a screen left of the main one: -1920 is kept, while the
    // unplaced mark -9999 falls below the limit.
    const bool atDefault = s.posX < -5000 || s.posY < -5000;
    ui::MoveWindow(dialog, atDefault ? s.defaultPlace.x : s.posX, atDefault ? s.defaultPlace.y : s.posY,
                   s.minSize.cx + s.growX, s.minSize.cy + s.growY, false);
    // Called directly as well, since MoveWindow sends no WM_SIZE when the size stays the same.
    Layout(s);
    s.active = false;
    s.activatedTick = 0;
}

// Keeps activeList at the list last used. The Jump and Delete buttons depend on it, because
// pressing a button takes the focus away from the list.
intptr_t OnNotify(HeadingsDialogState& s, const ui::NotifyHeader* h) {
    if (!h || (h->from != s.headingList && h->from != s.bookmarkList)) return 0;
    // Click notifications carry NMITEMACTIVATE, whose first fields match NMLISTVIEW, so item can
    // be read for them too.
    const auto* nm = reinterpret_cast<const ui::NmListView*>(h);
    switch (h->code) {
    case ui::NM_DBLCLK:
        Jump(s, h->from, nm->item);
        return 1;
    case ui::NM_CLICK:
        if (h->from == s.headingList) s.selectedHeading = nm->item;
        return 1;
    case ui::LVN_ITEMCHANGING:
        s.activeList = h->from;
        return 0;
    case ui::LVN_ITEMCHANGED:
        s.activeList = h->from;
        // The row losing its selection is reported as well; testing newState keeps it from
        // replacing the new one.
        if (h->from == s.headingList && (nm->newState & ui::LVIS_SELECTED)) s.selectedHeading = nm->item;
        return 1;
    case ui::LVN_COLUMNCLICK:
        // Headings are not sorted, as their rows must stay in entry order.
        if (h->from == s.bookmarkList) Sort(s, nm->subItem);
        return 1;
    case ui::LVN_BEGINLABELEDIT:
        s.activeList = s.bookmarkList;
        return 0;
    case ui::LVN_ENDLABELEDIT: {
        const auto* label = reinterpret_cast<const ui::NmListViewLabel*>(h);
        // The text is null when the edit was cancelled, and the old name stays.
        if (!s.bookmarks || !label->item.text) return 0;
        if (RenameBookmarkRow(*s.bookmarks, s.rowMap, label->item.item, label->item.text)) {
            // The bookmark rows are rebuilt from the slots, so a name cut to 31 units shows as
            // stored and an emptied one shows its numbered default.
            ui::SendMessage(s.dialog, kRefreshHeadingsMessage, 0, 1);
            Send(s, kRebuildBookmarkMenuMessage, 0, 1);
        }
        return 0;
    }
    default:
        return 0;
    }
}

} // namespace

std::u16string HeadingPageText(int32_t page) {
    return settings::FormatIntThousands(page, 11);
}

std::u16string_view HeadingLevelText(int16_t level) {
    switch (level) {
    case 1:
        return u"大";
    case 2:
        return u"中";
    case 3:
        return u"小";
    default:
        return u"";
    }
}

// The index is the slot's, counted from 0, not the row's: unnamed bookmarks in slots 0 and 2 show
// the numbers 1 and 3.
std::u16string BookmarkRowName(const pageview::BookmarkSlot& slot, int index) {
    const std::u16string_view name = NameOf(slot);
    if (!name.empty()) return std::u16string(name);
    return u"しおり " + platform::ToU16(index + 1);
}

// Slots 0, 2 and 5 in use give 0, 2, 5 and then -1 for the rest.
BookmarkRowMap MakeBookmarkRowMap(const BookmarkSlots& slots) {
    BookmarkRowMap map;
    map.fill(-1);
    size_t row = 0;
    for (size_t i = 0; i < slots.size(); ++i)
        if (Used(slots[i])) map[row++] = static_cast<int16_t>(i);
    return map;
}

void SortBookmarkSlots(BookmarkSlots& slots, int column, bool descending) {
    std::stable_sort(slots.begin(), slots.end(), [&](const pageview::BookmarkSlot& a, const pageview::BookmarkSlot& b) {
        // Tested before the direction is looked at, so free slots stay last in a descending sort
        // too.
        if (Used(a) != Used(b)) return Used(a);
        // Two free slots must compare as equal, as the sort requires a consistent order.
        if (!Used(a)) return false;
        if (column == 0) {
            const std::u16string_view x = NameOf(a), y = NameOf(b);
            // Two unnamed bookmarks have no text to compare and go by position. Against a named
            // one, the empty name counts as smaller.
            if (x.empty() && y.empty()) return descending ? a.position > b.position : a.position < b.position;
            const int c = CompareNames(x, y);
            return descending ? c > 0 : c < 0;
        }
        return descending ? a.position > b.position : a.position < b.position;
    });
}

// The old name is cleared before the copy, so no tail of a longer name remains; for the same
// reason the text must not point into that slot's name.
bool RenameBookmarkRow(BookmarkSlots& slots, const BookmarkRowMap& map, int row, std::u16string_view text) {
    if (row < 0 || row >= static_cast<int>(map.size()) || map[static_cast<size_t>(row)] < 0) return false;
    pageview::BookmarkSlot& slot = slots[static_cast<size_t>(map[static_cast<size_t>(row)])];
    slot.name.fill(u'\0');
    // One unit stays null as the terminator: of 40 units given, 31 are kept.
    std::copy_n(text.begin(), std::min(text.size(), kNameUnits - 1), slot.name.begin());
    return true;
}

// The map is compacted after the loop, so the row numbers keep their meaning while slots are
// freed. A row given twice is skipped the second time, because its entry is already -1.
bool DeleteBookmarkRows(BookmarkSlots& slots, BookmarkRowMap& map, const std::vector<int>& rows) {
    bool named = false;
    for (int row : rows) {
        if (row < 0 || row >= static_cast<int>(map.size())) continue;
        int16_t& entry = map[static_cast<size_t>(row)];
        if (entry < 0) continue;
        pageview::BookmarkSlot& slot = slots[static_cast<size_t>(entry)];
        // Looked at before the name is cleared below.
        named = named || !NameOf(slot).empty();
        slot.position = -1;
        slot.name.fill(u'\0');
        entry = -1;
    }
    // The remaining slots in their order, then -1.
    BookmarkRowMap compact;
    // With the map 0, 2, 5 and row 1 deleted, slot 2 is free and the map becomes 0, 5, then -1.
    compact.fill(-1);
    size_t n = 0;
    for (int16_t e : map)
        if (e >= 0) compact[n++] = e;
    map = compact;
    return named;
}

// The window keeps the address of the state, which must therefore not move or be freed while the
// dialog exists. Place, growth, scale and options are left as the caller set them; the list
// pointers stay null until the first refresh.
bool CreateHeadingsBookmarksDialog(HeadingsDialogState& state, WindowHandle owner) {
    state.owner = owner;
    state.selectedHeading = -1;
    state.activeList = 0;
    state.headings = nullptr;
    state.headingPages = nullptr;
    state.bookmarks = nullptr;
    state.rowMap.fill(-1);
    state.dialog = ui::CreateDialogIndirectParam(HeadingsDialogTemplate(), owner, HeadingsBookmarksDialogProc,
                                                 reinterpret_cast<intptr_t>(&state));
    return state.dialog != 0;
}

void RefreshHeadingsBookmarksDialog(HeadingsDialogState& state, const compose::HeadingTable& headings,
                                    const std::vector<int32_t>& headingPages, BookmarkSlots& bookmarks,
                                    double scaleX, double scaleY, int kind) {
    state.headings = &headings;
    state.headingPages = &headingPages;
    state.bookmarks = &bookmarks;
    state.scaleX = scaleX;
    state.scaleY = scaleY;
    state.selectedHeading = -1;
    // Sent after the pointers are set, because the handler fills the rows from them before this
    // call returns.
    if (state.dialog) ui::SendMessage(state.dialog, kRefreshHeadingsMessage, 0, kind);
}

intptr_t HeadingsBookmarksDialogProc(WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        // Stored before Open, whose MoveWindow can send WM_SIZE back here and needs the state.
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        if (auto* s = reinterpret_cast<HeadingsDialogState*>(lParam)) Open(dialog, *s);
        return 1;
    }
    HeadingsDialogState* sp = StateOf(dialog);
    // Some messages arrive before WM_INITDIALOG, when there is no state yet.
    if (!sp) return 0;
    HeadingsDialogState& s = *sp;
    switch (msg) {
    case kRefreshHeadingsMessage:
        Refresh(s, lParam);
        return 1;
    case kHeadingsOptionsChangedMessage:
        SetOptionBoxes(s);
        return 1;
    case kSelectHeadingRowMessage:
        SelectHeadingRow(s, static_cast<int>(lParam));
        return 1;
    case ui::WM_NOTIFY: {
        const intptr_t r = OnNotify(s, reinterpret_cast<const ui::NotifyHeader*>(lParam));
        return r;
    }
    case ui::WM_COMMAND:
        switch (ui::LoWord(wParam)) {
        case kHeadingsJump: {
            const WindowHandle list = s.activeList;
            // No list has been used since the dialog was created, so there is no row to jump to.
            if (list != s.headingList && list != s.bookmarkList) return 1;
            const int row = databases::SelectedListRow(list);
            int32_t position = 0;
            if (!TargetOf(s, list, row, position)) return 1;
            Send(s, kJumpToTargetMessage, 0, position);
            // The focus goes back from the button to the list, so the keyboard can move on from
            // the same row.
            ui::SetFocus(list);
            if (s.autoClose) Hide(s);
            return 1;
        }
        case kBookmarksDelete:
            Delete(s);
            return 1;
        case kHeadingsAutoClose:
        case kHeadingsTrace:
            // Both boxes are read whichever was clicked, and before the owner is told, since it
            // copies the options from this state.
            s.autoClose = ui::IsDlgButtonChecked(dialog, kHeadingsAutoClose) == ui::BST_CHECKED;
            s.headingTrace = ui::IsDlgButtonChecked(dialog, kHeadingsTrace) == ui::BST_CHECKED;
            Send(s, kBookmarkOptionsChangedMessage, 0, 0);
            return 1;
        // The Esc key arrives as this command too.
        case ui::IDCANCEL:
            Hide(s);
            return 1;
        default:
            return 0;
        }
    case ui::WM_CLOSE:
        Hide(s);
        return 1;
    case ui::WM_SIZE:
        Layout(s);
        return 0;
    case ui::WM_GETMINMAXINFO:
        // The template size is the smallest allowed; until it is measured the system's own limit
        // stands.
        if (auto* info = reinterpret_cast<ui::MinMaxInfo*>(lParam); info && s.minSize.cx > 0)
            info->minTrackSize = {s.minSize.cx, s.minSize.cy};
        return 1;
    // Comes once at the end of a drag, so the geometry is not saved at every step of it.
    case ui::WM_EXITSIZEMOVE:
        ExitSizeMove(s);
        return 1;
    case ui::WM_ACTIVATE:
        // The low word is 0 when the window is deactivated; the tick below is taken in both cases.
        s.active = ui::LoWord(wParam) != 0;
        s.activatedTick = platform::GetTickCount();
        return 0;
    default:
        return 0;
    }
}

} // namespace viewer
