// The list view in report mode, with check boxes, sorting, label editing and the virtual (owner-data) mode.
#include <algorithm>
#include <numeric>

#include "platform/ui/backend.h"
#include "platform/ui/controls_internal.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace detail {
namespace {

// State image 1 is the empty box and 2 the ticked one, as UserListViewCheck sets them; image 0
// means that the item has no box yet.
constexpr uint32_t kUnchecked = IndexToStateImageMask(1);

// Looks the window up again by handle, so it can be called after a notification whose handler may
// have destroyed the window.
void Changed(WindowHandle h) {
    if (Window* w = Find(h)) CurrentBackend().ControlChanged(*w);
}

// A virtual list keeps no rows; its length is the number last given with LVM_SETITEMCOUNT.
int32_t Count(const Window& w, const ListViewState& s) {
    return IsVirtualList(w) ? s.virtualCount : static_cast<int32_t>(s.rows.size());
}

// Does no range check, so callers must have tested i against Count. The reference points into a
// vector and dies when items are added or removed, so it must not be held across a notification.
uint32_t& StateOf(Window& w, ListViewState& s, int32_t i) {
    return IsVirtualList(w) ? s.virtualStates[static_cast<size_t>(i)] : s.rows[static_cast<size_t>(i)].state;
}

// An item out of range gives an empty text, and so does a column beyond the row's cells, because
// rows are only as long as the last cell set. For a virtual list the text is requested from the
// parent, so this call can run the parent's code.
std::u16string Cell(Window& w, ListViewState& s, int32_t item, int32_t sub) {
    if (item < 0 || item >= Count(w, s)) return {};
    if (!IsVirtualList(w)) {
        const auto& cells = s.rows[static_cast<size_t>(item)].cells;
        return sub >= 0 && static_cast<size_t>(sub) < cells.size() ? cells[static_cast<size_t>(sub)]
                                                                   : std::u16string();
    }
    // The parent may answer in two ways: write into this buffer or point text at a string of its
    // own. The zero fill makes an unanswered request read as empty.
    std::u16string buffer(260, u'\0');
    NmListViewDispInfo info;
    info.item.mask = LVIF_TEXT;
    info.item.item = item;
    info.item.subItem = sub;
    info.item.buffer = buffer.data();
    info.item.bufferSize = static_cast<int32_t>(buffer.size());
    NotifyParent(w.handle, &info.hdr, LVN_GETDISPINFO);
    if (info.item.text) return std::u16string(info.item.text);
    // Cuts the 260 units down to the text before the first null. The string's own terminator
    // bounds the scan even if the parent filled the whole buffer.
    buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
    return buffer;
}

// Grows the row as needed: setting sub 3 in a row with one cell makes four cells, with 1 and 2
// empty. A negative sub is ignored and a null text is stored as empty.
void SetCell(ListViewState::Row& row, int32_t sub, const char16_t* text) {
    if (sub < 0) return;
    if (row.cells.size() <= static_cast<size_t>(sub)) row.cells.resize(static_cast<size_t>(sub) + 1);
    row.cells[static_cast<size_t>(sub)] = text ? text : u"";
}

// The size includes the terminator, and the result is the number of units copied without it:
// "abcde" into a size of 4 writes "abc" plus the null and returns 3.
int32_t CopyOut(const std::u16string& text, char16_t* buffer, int32_t size) {
    if (!buffer || size <= 0) return 0;
    size_t n = std::min<size_t>(text.size(), static_cast<size_t>(size - 1));
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<int32_t>(n);
}

// Changes an item's state bits and reports the change as the platform does.
void ChangeState(WindowHandle h, int32_t item, uint32_t state, uint32_t mask) {
    Window* w = Find(h);
    auto* s = ControlOf<ListViewState>(h);
    if (!w || !s || item < 0 || item >= Count(*w, *s)) return;
    uint32_t& st = StateOf(*w, *s, item);
    uint32_t old = st;
    // Only bits in mask can change: an item that is selected and focused, with state 0 and mask
    // LVIS_SELECTED, stays focused. Setting what is already set ends at the next line, with no
    // notification.
    uint32_t fresh = (old & ~mask) | (state & mask);
    if (fresh == old) return;
    st = fresh;
    if (fresh & LVIS_SELECTED) s->selectionMark = item;
    NmListView nm;
    nm.item = item;
    nm.newState = fresh;
    nm.oldState = old;
    nm.changed = LVIF_STATE;
    // Virtual items have no stored row to read a param from, so theirs keeps its default.
    if (!IsVirtualList(*w)) nm.param = s->rows[static_cast<size_t>(item)].param;
    Changed(h);
    // Comes last because the parent's handler may delete rows or the window itself; nothing looked
    // up above may be used after it.
    NotifyParent(h, &nm.hdr, LVN_ITEMCHANGED);
}

// When both flags are asked for, the item must have both. Bits other than these two are not
// tested.
bool HasFlags(uint32_t state, uint32_t flags) {
    if (flags == LVNI_ALL) return true;
    if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) return false;
    if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)) return false;
    return true;
}

} // namespace

bool IsVirtualList(const Window& w) {
    return (w.style & LVS_OWNERDATA) != 0;
}

// WM_CREATE attaches the state that the other cases work on, and the window owns it. Cases that
// notify the parent or run its callback must fetch the state again before changing it, since that
// code may send messages back to this list or destroy it.
intptr_t ListViewProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    Window* w = Find(h);
    if (!w) return 0;
    if (msg == WM_CREATE) {
        w->control = std::make_unique<ListViewState>();
        return 0;
    }
    // Null until WM_CREATE has run or when the window holds another kind of control; such messages
    // get the default handling.
    auto* s = dynamic_cast<ListViewState*>(w->control.get());
    if (!s) return DefWindowProc(h, msg, wParam, lParam);
    // Taken once for the whole message, so it goes stale if a handler called below adds or removes
    // items.
    int32_t count = Count(*w, *s);
    auto valid = [count](intptr_t i) { return i >= 0 && i < count; };
    switch (msg) {
    case LVM_INSERTCOLUMN: {
        auto* c = reinterpret_cast<const ListViewColumn*>(lParam);
        if (!c) return -1;
        ListViewState::Column col;
        if (c->mask & LVCF_TEXT) col.text = c->text ? c->text : u"";
        if (c->mask & LVCF_WIDTH) col.width = c->width;
        if (c->mask & LVCF_FMT) col.fmt = c->fmt;
        // The wanted position is read as signed and clamped, so a negative one inserts at the
        // front and a large one appends.
        intptr_t at =
            std::clamp<intptr_t>(static_cast<intptr_t>(wParam), 0, static_cast<intptr_t>(s->columns.size()));
        s->columns.insert(s->columns.begin() + at, col);
        // The size already includes the new column. With three columns and an insert at 1 it is
        // now 4, and 1 < 3 means that cells from 1 on must move right to stay under their
        // headings. An appended column needs no cells, since Cell reads absent ones as empty.
        if (at < static_cast<intptr_t>(s->columns.size()) - 1)
            for (auto& row : s->rows)
                if (static_cast<size_t>(at) < row.cells.size())
                    row.cells.insert(row.cells.begin() + at, std::u16string());
        Changed(h);
        return at;
    }
    case LVM_SETCOLUMN:
    case LVM_GETCOLUMN: {
        auto* c = reinterpret_cast<ListViewColumn*>(lParam);
        // wParam is unsigned, so an index of -1 becomes a huge number and fails this one test.
        if (!c || wParam >= s->columns.size()) return 0;
        auto& col = s->columns[wParam];
        if (msg == LVM_SETCOLUMN) {
            if (c->mask & LVCF_TEXT) col.text = c->text ? c->text : u"";
            if (c->mask & LVCF_WIDTH) col.width = c->width;
            if (c->mask & LVCF_FMT) col.fmt = c->fmt;
            Changed(h);
        } else {
            if (c->mask & LVCF_TEXT) CopyOut(col.text, c->buffer, c->bufferSize);
            if (c->mask & LVCF_WIDTH) c->width = col.width;
            if (c->mask & LVCF_FMT) c->fmt = col.fmt;
        }
        return 1;
    }
    case LVM_DELETECOLUMN:
        if (wParam >= s->columns.size()) return 0;
        s->columns.erase(s->columns.begin() + static_cast<std::ptrdiff_t>(wParam));
        // Takes the same cell out of each row that reaches this far, so later cells stay under
        // their own headings.
        for (auto& row : s->rows)
            if (wParam < row.cells.size())
                row.cells.erase(row.cells.begin() + static_cast<std::ptrdiff_t>(wParam));
        Changed(h);
        return 1;
    case LVM_SETCOLUMNWIDTH: {
        if (wParam >= s->columns.size()) return 0;
        int32_t width = static_cast<int32_t>(lParam);
        if (width < 0) {
            // Auto-size: the widest cell (and the header with the second form) at a nominal 7 pixels a unit.
            size_t widest = width == -2 ? s->columns[wParam].text.size() : 0;
            // On a virtual list each Cell call is a request to the parent, so measuring costs one
            // notification per item.
            for (int32_t i = 0; i < count; ++i)
                widest = std::max(widest, Cell(*w, *s, i, static_cast<int32_t>(wParam)).size());
            // A widest text of 4 units gives 4 * 7 + 12 = 40.
            width = static_cast<int32_t>(widest) * 7 + 12;
        }
        s->columns[wParam].width = width;
        Changed(h);
        return 1;
    }
    case LVM_GETCOLUMNWIDTH:
        return wParam < s->columns.size() ? s->columns[wParam].width : 0;
    case LVM_INSERTITEM: {
        auto* it = reinterpret_cast<const ListViewItem*>(lParam);
        // A new row is made through its first column only; other cells follow with LVM_SETITEM or
        // LVM_SETITEMTEXT. Virtual lists grow through LVM_SETITEMCOUNT instead.
        if (!it || IsVirtualList(*w) || it->subItem != 0) return -1;
        ListViewState::Row row;
        if (it->mask & LVIF_TEXT) SetCell(row, 0, it->text);
        if (it->mask & LVIF_PARAM) row.param = it->param;
        if (it->mask & LVIF_STATE) row.state = it->state & it->stateMask;
        // A state image given by the caller wins; otherwise the item starts unticked.
        if ((s->exStyle & LVS_EX_CHECKBOXES) && !(row.state & LVIS_STATEIMAGEMASK)) row.state |= kUnchecked;
        // Asking for item 99 in a list of 3 inserts at 3. The result is the real index, which
        // callers should use from then on.
        intptr_t at = std::clamp<intptr_t>(it->item, 0, count);
        s->rows.insert(s->rows.begin() + at, row);
        Changed(h);
        return at;
    }
    case LVM_SETITEM: {
        auto* it = reinterpret_cast<const ListViewItem*>(lParam);
        if (!it || !valid(it->item)) return 0;
        // Text and param are stored before the state changes, so a parent handling LVN_ITEMCHANGED
        // already reads the new values. A virtual list takes only the state, as the rest belongs
        // to the parent.
        if (!IsVirtualList(*w)) {
            auto& row = s->rows[static_cast<size_t>(it->item)];
            if (it->mask & LVIF_TEXT) SetCell(row, it->subItem, it->text);
            // The param belongs to the whole row, so a request for another column leaves it alone.
            if ((it->mask & LVIF_PARAM) && it->subItem == 0) row.param = it->param;
        }
        if (it->mask & LVIF_STATE) ChangeState(h, it->item, it->state, it->stateMask);
        Changed(h);
        return 1;
    }
    case LVM_SETITEMTEXT: {
        auto* it = reinterpret_cast<const ListViewItem*>(lParam);
        // The item index comes from wParam; only the column and the text are read from the
        // structure.
        if (!it || !valid(static_cast<intptr_t>(wParam)) || IsVirtualList(*w)) return 0;
        SetCell(s->rows[wParam], it->subItem, it->text);
        Changed(h);
        return 1;
    }
    case LVM_GETITEMTEXT: {
        auto* it = reinterpret_cast<ListViewItem*>(lParam);
        if (!it || !valid(static_cast<intptr_t>(wParam))) return 0;
        return CopyOut(Cell(*w, *s, static_cast<int32_t>(wParam), it->subItem), it->buffer, it->bufferSize);
    }
    case LVM_GETITEM: {
        auto* it = reinterpret_cast<ListViewItem*>(lParam);
        if (!it || !valid(it->item)) return 0;
        if (it->mask & LVIF_TEXT) {
            if (it->buffer) {
                CopyOut(Cell(*w, *s, it->item, it->subItem), it->buffer, it->bufferSize);
            } else {
                // Without a buffer the caller gets a pointer into the control's scratch string. It
                // holds until the next such request on this list, so the caller must copy the text
                // if it is to last.
                s->scratch = Cell(*w, *s, it->item, it->subItem);
                it->text = s->scratch.c_str();
            }
        }
        if ((it->mask & LVIF_PARAM) && !IsVirtualList(*w))
            it->param = s->rows[static_cast<size_t>(it->item)].param;
        if (it->mask & LVIF_STATE) it->state = StateOf(*w, *s, it->item) & it->stateMask;
        return 1;
    }
    case LVM_SETITEMSTATE: {
        auto* it = reinterpret_cast<const ListViewItem*>(lParam);
        if (!it) return 0;
        intptr_t i = static_cast<intptr_t>(wParam);
        // Index -1 addresses every item. ChangeState checks the window and the range anew each
        // time, so a handler that shortens the list midway turns the remaining calls into no-ops.
        if (i == -1) {
            for (int32_t k = 0; k < count; ++k)
                ChangeState(h, k, it->state, it->stateMask);
            return 1;
        }
        if (!valid(i)) return 0;
        ChangeState(h, static_cast<int32_t>(i), it->state, it->stateMask);
        return 1;
    }
    case LVM_GETITEMSTATE:
        return valid(static_cast<intptr_t>(wParam))
                   ? static_cast<intptr_t>(StateOf(*w, *s, static_cast<int32_t>(wParam)) &
                                           static_cast<uint32_t>(lParam))
                   : 0;
    case LVM_GETNEXTITEM: {
        intptr_t start = static_cast<intptr_t>(wParam);
        // The start item itself is skipped: start 2 looks at 3 first, and -1 begins at 0. Passing
        // each result back in therefore walks through all matches until -1.
        for (intptr_t i = start < 0 ? 0 : start + 1; i < count; ++i)
            if (HasFlags(StateOf(*w, *s, static_cast<int32_t>(i)), static_cast<uint32_t>(lParam))) return i;
        return -1;
    }
    case LVM_GETITEMCOUNT:
        return count;
    case LVM_SETITEMCOUNT:
        if (IsVirtualList(*w)) {
            s->virtualCount = std::max(0, static_cast<int32_t>(wParam));
            // Replaces every state, so selection and ticks are lost even when the count stays the
            // same.
            s->virtualStates.assign(static_cast<size_t>(s->virtualCount),
                                    (s->exStyle & LVS_EX_CHECKBOXES) ? kUnchecked : 0);
            Changed(h);
        }
        return 1;
    case LVM_GETSELECTEDCOUNT: {
        intptr_t n = 0;
        for (int32_t i = 0; i < count; ++i)
            if (StateOf(*w, *s, i) & LVIS_SELECTED) ++n;
        return n;
    }
    case LVM_DELETEITEM: {
        intptr_t i = static_cast<intptr_t>(wParam);
        if (!valid(i) || IsVirtualList(*w)) return 0;
        NmListView nm;
        nm.item = static_cast<int32_t>(i);
        nm.param = s->rows[static_cast<size_t>(i)].param;
        // Sent while the row still exists, so the parent can read the item and release what its
        // param refers to.
        NotifyParent(h, &nm.hdr, LVN_DELETEITEM);
        // The handler may have destroyed the window or removed rows, so both the state and the
        // index are checked again.
        if (!(s = ControlOf<ListViewState>(h)) || i >= static_cast<intptr_t>(s->rows.size())) return 0;
        s->rows.erase(s->rows.begin() + i);
        // Keeps the mark on the same item: deleting 3 turns a mark of 5 into 4, clears a mark of 3
        // to -1 and leaves a mark of 1 as it is.
        if (s->selectionMark >= i) s->selectionMark = s->selectionMark == i ? -1 : s->selectionMark - 1;
        Changed(h);
        return 1;
    }
    case LVM_DELETEALLITEMS: {
        NmListView nm;
        // One notification stands for the whole list; no LVN_DELETEITEM follows for the single
        // rows.
        NotifyParent(h, &nm.hdr, LVN_DELETEALLITEMS);
        if (!(s = ControlOf<ListViewState>(h))) return 0;
        s->rows.clear();
        s->virtualCount = 0;
        s->virtualStates.clear();
        s->selectionMark = -1;
        s->top = 0;
        Changed(h);
        return 1;
    }
    case LVM_SORTITEMS:
    case LVM_SORTITEMSEX: {
        auto compare = reinterpret_cast<ListViewCompare>(lParam);
        if (!compare || IsVirtualList(*w)) return 0;
        std::vector<size_t> order(s->rows.size());
        std::iota(order.begin(), order.end(), 0);
        // The rows stay where they are while the callback compares, so indices it reads stay valid.
        std::vector<intptr_t> keys(s->rows.size());
        // LVM_SORTITEMS hands the callback the items' params, LVM_SORTITEMSEX their indices before
        // the sort.
        for (size_t i = 0; i < keys.size(); ++i)
            keys[i] = msg == LVM_SORTITEMS ? s->rows[i].param : static_cast<intptr_t>(i);
        intptr_t sortParam = static_cast<intptr_t>(wParam);
        // Sorts indices rather than rows. Rows that compare equal keep their order, so sorting by
        // one column and then by another leaves ties in the earlier order.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return compare(keys[a], keys[b], sortParam) < 0; });
        // The callback is the caller's code and may have changed the list; if the row count
        // differs, the order no longer fits and the sort is dropped.
        if (!(s = ControlOf<ListViewState>(h)) || order.size() != s->rows.size()) return 0;
        std::vector<ListViewState::Row> sorted;
        sorted.reserve(order.size());
        // Each entry names the old row that goes next: an order of 2, 0, 1 puts the old row 2
        // first.
        for (size_t i : order)
            sorted.push_back(std::move(s->rows[i]));
        s->rows = std::move(sorted);
        Changed(h);
        return 1;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        uint32_t old = s->exStyle;
        // A mask of 0 means that all bits are replaced; otherwise bits outside the mask keep their
        // value. The old style is returned.
        uint32_t mask = wParam ? static_cast<uint32_t>(wParam) : 0xFFFFFFFFu;
        s->exStyle = (old & ~mask) | (static_cast<uint32_t>(lParam) & mask);
        // Only the change from no boxes to boxes fills in the empty box, and items that already
        // have a state image keep it.
        if ((s->exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES)) {
            for (auto& row : s->rows)
                if (!(row.state & LVIS_STATEIMAGEMASK)) row.state |= kUnchecked;
            for (auto& st : s->virtualStates)
                if (!(st & LVIS_STATEIMAGEMASK)) st |= kUnchecked;
        }
        Changed(h);
        return static_cast<intptr_t>(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return static_cast<intptr_t>(s->exStyle);
    case LVM_FINDITEM: {
        auto* f = reinterpret_cast<const NmListViewFind*>(lParam);
        if (!f) return -1;
        intptr_t start = static_cast<intptr_t>(wParam);
        for (intptr_t i = start < 0 ? 0 : start + 1; i < count; ++i) {
            // With both flags set, a match on either is enough. The text must equal the first
            // column in full, and on a virtual list each comparison asks the parent for it.
            if ((f->flags & LVFI_PARAM) && !IsVirtualList(*w) &&
                s->rows[static_cast<size_t>(i)].param == f->param)
                return i;
            if ((f->flags & LVFI_STRING) && f->text && Cell(*w, *s, static_cast<int32_t>(i), 0) == f->text)
                return i;
        }
        return -1;
    }
    case LVM_ENSUREVISIBLE:
        if (valid(static_cast<intptr_t>(wParam))) s->top = static_cast<int32_t>(wParam);
        Changed(h);
        return 1;
    case LVM_GETTOPINDEX:
        return s->top;
    case LVM_GETCOUNTPERPAGE:
        // A height of 204 gives (204 - 24) / 18 = 10. The result is at least 1, even for a window
        // too low for a row.
        return std::max(1, (w->rect.Height() - 24) / 18);
    case LVM_GETSELECTIONMARK:
        return s->selectionMark;
    case LVM_SETSELECTIONMARK: {
        int32_t old = s->selectionMark;
        s->selectionMark = static_cast<int32_t>(lParam);
        return old;
    }
    case LVM_EDITLABEL: {
        // The label opens for editing in the backend; non-zero when it did (the parent may refuse).
        const auto item = static_cast<int32_t>(wParam);
        if (!(w->style & LVS_EDITLABELS) || !valid(item) || !UserListViewBeginLabelEdit(h, item)) return 0;
        // The state is fetched again because the parent was just notified. Begin has set editing;
        // editRequest marks in addition that this edit was asked for by message.
        if (auto* now = ControlOf<ListViewState>(h)) now->editRequest = item;
        Changed(h);
        return 1;
    }
    case LVM_SETBKCOLOR:
    case LVM_SETTEXTCOLOR:
    case LVM_SETTEXTBKCOLOR:
    case LVM_REDRAWITEMS:
        Changed(h);
        return 1;
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

} // namespace detail

std::u16string ListViewCellText(WindowHandle h, int32_t item, int32_t subItem) {
    detail::Window* w = detail::Find(h);
    auto* s = detail::ControlOf<detail::ListViewState>(h);
    return w && s ? detail::Cell(*w, *s, item, subItem) : std::u16string();
}

// Uses the backend's measurement of the text, unlike the nominal width per unit that
// LVM_SETCOLUMNWIDTH works with. Gives 0 if the handle is not a list view.
int32_t ListViewColumnWidthFor(WindowHandle h, std::u16string_view text) {
    detail::Window* w = detail::Find(h);
    if (!w || !detail::ControlOf<detail::ListViewState>(h)) return 0;
    return detail::CurrentBackend().ListCellWidth(*w, text);
}

int32_t ListViewColumnCount(WindowHandle h) {
    auto* s = detail::ControlOf<detail::ListViewState>(h);
    return s ? static_cast<int32_t>(s->columns.size()) : 0;
}

// Acts out a click by the user. Item -1 stands for a click beside the items: it leaves the
// selection alone and only sends the notification.
bool UserListViewClick(WindowHandle h, int32_t item, bool doubleClick) {
    detail::Window* w = detail::Find(h);
    auto* s = detail::ControlOf<detail::ListViewState>(h);
    if (!w || !s || item < -1 || item >= detail::Count(*w, *s)) return false;
    if (item >= 0) {
        int32_t count = detail::Count(*w, *s);
        // The others are cleared first, so a click on 2 while 0 is selected reports the change of
        // 0, then that of 2, then the click itself.
        for (int32_t i = 0; i < count; ++i)
            if (i != item) detail::ChangeState(h, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
        detail::ChangeState(h, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    NmListView nm;
    nm.item = item;
    detail::NotifyParent(h, &nm.hdr, doubleClick ? NM_DBLCLK : NM_CLICK);
    return true;
}

// True means that the list has check boxes, not that the tick changed; ChangeState stays silent
// when the item already has that state.
bool UserListViewCheck(WindowHandle h, int32_t item, bool checked) {
    auto* s = detail::ControlOf<detail::ListViewState>(h);
    if (!s || !(s->exStyle & LVS_EX_CHECKBOXES)) return false;
    detail::ChangeState(h, item, IndexToStateImageMask(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
    return true;
}

// Only reports the click. Nothing is sorted here; that takes a sort message from the parent.
bool UserListViewColumnClick(WindowHandle h, int32_t column) {
    auto* s = detail::ControlOf<detail::ListViewState>(h);
    if (!s || column < 0 || column >= static_cast<int32_t>(s->columns.size())) return false;
    NmListView nm;
    nm.item = -1;
    nm.subItem = column;
    detail::NotifyParent(h, &nm.hdr, LVN_COLUMNCLICK);
    return true;
}

bool UserListViewBeginLabelEdit(WindowHandle h, int32_t item) {
    detail::Window* w = detail::Find(h);
    auto* s = detail::ControlOf<detail::ListViewState>(h);
    if (!w || !s || !(w->style & LVS_EDITLABELS) || item < 0 || item >= detail::Count(*w, *s)) return false;
    // Editing the same label again succeeds without a second LVN_BEGINLABELEDIT.
    if (s->editing == item) return true;
    // At most one label is edited at a time, so an open edit elsewhere is cancelled first.
    if (s->editing >= 0) UserListViewEndLabelEdit(h, nullptr);
    NmListViewLabel begin;
    begin.item.mask = LVIF_TEXT;
    begin.item.item = item;
    // A non-zero answer from the parent refuses the edit, and editing stays unset.
    if (detail::NotifyParent(h, &begin.hdr, LVN_BEGINLABELEDIT) != 0) return false;
    if ((s = detail::ControlOf<detail::ListViewState>(h))) s->editing = item;
    return s != nullptr;
}

bool UserListViewEndLabelEdit(WindowHandle h, const char16_t* text) {
    detail::Window* w = detail::Find(h);
    auto* s = detail::ControlOf<detail::ListViewState>(h);
    if (!w || !s || s->editing < 0) return false;
    const int32_t item = s->editing;
    // Cleared before the parent hears of it, so a handler that ends the edit again finds none open
    // and no second LVN_ENDLABELEDIT goes out.
    s->editing = s->editRequest = -1;
    NmListViewLabel end;
    end.item.mask = LVIF_TEXT;
    end.item.item = item;
    // A null text tells the parent that the edit was cancelled.
    end.item.text = text;
    const bool accepted = detail::NotifyParent(h, &end.hdr, LVN_ENDLABELEDIT) != 0;
    if ((w = detail::Find(h)) && (s = detail::ControlOf<detail::ListViewState>(h))) {
        // The text is kept only if the parent accepted it and the row still exists. On a virtual
        // list the parent has to store it itself.
        if (accepted && text && !detail::IsVirtualList(*w) && item < static_cast<int32_t>(s->rows.size()))
            detail::SetCell(s->rows[static_cast<size_t>(item)], 0, text);
        detail::CurrentBackend().ControlChanged(*w);
    }
    return accepted;
}

// Runs a whole edit in one call and returns whether the parent accepted the text.
bool UserListViewEditLabel(WindowHandle h, int32_t item, const char16_t* text) {
    return UserListViewBeginLabelEdit(h, item) && UserListViewEndLabelEdit(h, text);
}

} // namespace platform::ui
