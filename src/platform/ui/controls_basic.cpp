// Buttons, static texts, edits, combo boxes and list boxes.
#include <algorithm>
#include <cstdint>

#include "platform/ui/backend.h"
#include "platform/ui/controls_internal.h"
#include "platform/ui/paint.h"
#include "platform/ui/resource.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace detail {
namespace {

// Implements the window procedures of the basic controls and the table that binds them to class
// names. On WM_CREATE a procedure stores a state object in the window's control field, and later
// messages look that object up and go to DefWindowProc if it is absent. A change is written to the
// state or the text first, then the backend is told, and a parent notification comes last, so a
// handler that queries the control sees the new value. Combo boxes and list boxes share one state
// type and one procedure. The User functions near the end carry out what a person does with a
// control, mostly through the same helpers.
bool OwnerDrawn(const Window& w) {
    return w.className == kListBoxClass && (w.style & LBS_OWNERDRAWFIXED);
}

// Looks the window up again from its handle, so a handle that no longer names a window is ignored.
// For an owner-drawn list the invalidation leads back to PaintOwnerDrawnList through WM_PAINT.
void Changed(WindowHandle h) {
    Window* w = Find(h);
    if (!w) return;
    CurrentBackend().ControlChanged(*w);
    if (OwnerDrawn(*w)) InvalidateRect(h, nullptr, true); // its parent paints the items again
}

uint32_t ButtonKind(const Window& w) {
    return w.style & BS_TYPEMASK;
}

// The auto radio buttons of the group the button belongs to (WS_GROUP starts a group).
std::vector<WindowHandle> RadioGroup(WindowHandle button) {
    std::vector<WindowHandle> kids = GetChildren(GetParent(button));
    auto it = std::find(kids.begin(), kids.end(), button);
    // A button that is not among its parent's children counts as a group of one.
    if (it == kids.end()) return {button};
    size_t start = static_cast<size_t>(it - kids.begin());
    // Walks back from the button itself to the nearest sibling with WS_GROUP, or to the first
    // child if there is none. With children A (WS_GROUP), B, C and D (WS_GROUP), a click on C
    // moves start from 2 to 0, and the group is A, B, C.
    while (start > 0) {
        Window* w = Find(kids[start]);
        if (w && (w->style & WS_GROUP)) break;
        --start;
    }
    std::vector<WindowHandle> group;
    for (size_t i = start; i < kids.size(); ++i) {
        Window* w = Find(kids[i]);
        if (!w) continue;
        // The i > start test keeps the group's own first member from ending it; the next WS_GROUP
        // does.
        if (i > start && (w->style & WS_GROUP)) break;
        // Other kinds of control between the radio buttons are skipped without ending the group.
        if (GetClassName(kids[i]) == kButtonClass && ButtonKind(*w) == BS_AUTORADIOBUTTON)
            group.push_back(kids[i]);
    }
    return group;
}

// Shared by BM_CLICK and the mouse release. The check state changes before BN_CLICKED goes out, so
// a parent that asks for BM_GETCHECK in its handler gets the new state. A disabled button neither
// changes nor notifies.
void ClickButton(WindowHandle h) {
    Window* w = Find(h);
    auto* s = ControlOf<ButtonState>(h);
    if (!w || !s || !w->Enabled()) return;
    switch (ButtonKind(*w)) {
    case BS_AUTOCHECKBOX:
        // An indeterminate box becomes checked, since just the checked state turns into unchecked.
        s->check = s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        Changed(h);
        break;
    case BS_AUTO3STATE:
        // Cycles 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
        s->check = (s->check + 1) % 3;
        Changed(h);
        break;
    case BS_AUTORADIOBUTTON:
        // Clears the others before checking this one, so two members are not left checked at once.
        // Members that were already clear are passed over to spare the backend a needless report.
        for (WindowHandle other : RadioGroup(h))
            if (auto* os = ControlOf<ButtonState>(other); os && other != h && os->check != BST_UNCHECKED) {
                os->check = BST_UNCHECKED;
                Changed(other);
            }
        s->check = BST_CHECKED;
        Changed(h);
        break;
    default:
        // Push buttons and the check and radio kinds without automatic behaviour keep their state;
        // the parent decides what the click means.
        break;
    }
    NotifyParentCommand(h, BN_CLICKED);
}

intptr_t ButtonProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    Window* w = Find(h);
    if (!w) return 0;
    // The state must exist before the other messages can work; until then the cast below yields
    // null and they take the default route.
    if (msg == WM_CREATE) {
        w->control = std::make_unique<ButtonState>();
        return 0;
    }
    auto* s = dynamic_cast<ButtonState*>(w->control.get());
    if (!s) return DefWindowProc(h, msg, wParam, lParam);
    switch (msg) {
    case BM_GETCHECK:
        return s->check;
    case BM_SETCHECK:
        // Values above BST_INDETERMINATE (2) are taken as checked: 2 stays 2, while 5 becomes
        // BST_CHECKED.
        s->check =
            static_cast<uint32_t>(wParam) <= BST_INDETERMINATE ? static_cast<uint32_t>(wParam) : BST_CHECKED;
        Changed(h);
        return 0;
    case BM_GETSTATE:
        // The check value sits in the low two bits and the pushed flag in bit 2, so a checked
        // button held down reports 1 | 4 = 5.
        return static_cast<intptr_t>(s->check | (s->pushed ? 0x4u : 0u));
    case BM_SETSTATE:
        s->pushed = wParam != 0;
        return 0;
    case BM_SETSTYLE: {
        // Has to be read before the style is overwritten, because it decides below whether the
        // dialog's default is given up.
        const bool wasDefault = ButtonKind(*w) == BS_DEFPUSHBUTTON;
        // Replaces the type bits alone; the other style bits, WS_GROUP among them, survive.
        w->style = (w->style & ~BS_TYPEMASK) | (static_cast<uint32_t>(wParam) & BS_TYPEMASK);
        // The button drawn as the default is the one Enter presses.
        if (Window* dialog = Find(w->parent); dialog && dialog->isDialog) {
            // Gaining the default style makes this button the dialog's default. Losing it clears
            // defaultId only if it still names this button, so the order in which two buttons swap
            // the style does not matter.
            if (ButtonKind(*w) == BS_DEFPUSHBUTTON)
                dialog->defaultId = static_cast<int32_t>(w->id);
            else if (wasDefault && dialog->defaultId == w->id)
                dialog->defaultId = 0;
        }
        Changed(h);
        return 0;
    }
    case BM_CLICK:
        ClickButton(h);
        return 0;
    case WM_LBUTTONUP:
        ClickButton(h);
        return 0;
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

intptr_t StaticProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == WM_CREATE) {
        if (Window* w = Find(h)) w->control = std::make_unique<StaticState>();
        return 0;
    }
    return DefWindowProc(h, msg, wParam, lParam);
}

// Replaces the whole text and puts the caret at 0. Callers that need the caret elsewhere pass
// notify as false, set the selection afterwards and send EN_CHANGE themselves, so the parent's
// handler finds the caret in place. The length limit is not applied here; callers check it where
// it matters.
void SetEditText(WindowHandle h, std::u16string text, bool notify) {
    Window* w = Find(h);
    auto* s = ControlOf<EditState>(h);
    if (!w || !s) return;
    w->text = std::move(text);
    s->selStart = s->selEnd = 0;
    CurrentBackend().WindowTextChanged(*w);
    if (notify) NotifyParentCommand(h, EN_CHANGE);
}

intptr_t EditProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    Window* w = Find(h);
    if (!w) return 0;
    if (msg == WM_CREATE) {
        auto s = std::make_unique<EditState>();
        // The flag is taken from the style once; later changes go through EM_SETREADONLY, which
        // updates both.
        s->readOnly = (w->style & ES_READONLY) != 0;
        w->control = std::move(s);
        return 0;
    }
    auto* s = dynamic_cast<EditState*>(w->control.get());
    if (!s) return DefWindowProc(h, msg, wParam, lParam);
    // Counted in UTF-16 units, as are the selection positions and the limit.
    int32_t len = static_cast<int32_t>(w->text.size());
    switch (msg) {
    case WM_SETTEXT: {
        const char16_t* t = reinterpret_cast<const char16_t*>(lParam);
        // A null pointer sets an empty text.
        SetEditText(h, t ? std::u16string(t) : std::u16string(), true);
        return 1;
    }
    // A negative start puts the caret at the end; a negative or too large end means the end of the
    // text. With 5 characters, (0, -1) selects 0 to 5, (4, 2) is stored as 2 to 4, and (9, -1)
    // becomes a caret at 5.
    case EM_SETSEL: {
        auto start = static_cast<int32_t>(static_cast<intptr_t>(wParam));
        auto end = static_cast<int32_t>(lParam);
        if (start < 0) {
            s->selStart = s->selEnd = len;
        } else {
            if (end < 0 || end > len) end = len;
            start = std::min(start, len);
            s->selStart = std::min(start, end);
            s->selEnd = std::max(start, end);
        }
        Changed(h);
        return 0;
    }
    case EM_GETSEL:
        // Either pointer may be null. The full positions go through the pointers, while the return
        // value packs both into 32 bits and so has room for just 16 bits of each.
        if (auto* p = reinterpret_cast<uint32_t*>(wParam)) *p = static_cast<uint32_t>(s->selStart);
        if (auto* p = reinterpret_cast<uint32_t*>(lParam)) *p = static_cast<uint32_t>(s->selEnd);
        return static_cast<intptr_t>(MakeLParam(s->selStart, s->selEnd) & 0xFFFFFFFF);
    case EM_REPLACESEL: {
        const char16_t* t = reinterpret_cast<const char16_t*>(lParam);
        std::u16string ins = t ? std::u16string(t) : std::u16string();
        std::u16string text = w->text;
        // Clamping b from a upwards keeps b - a from going negative and both positions inside the
        // text.
        int32_t a = std::clamp(s->selStart, 0, len), b = std::clamp(s->selEnd, a, len);
        text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), ins);
        SetEditText(h, text, false);
        // Set after SetEditText, which resets the selection. Replacing 1 to 3 of "hello" with "XY"
        // gives "hXYlo" and a caret at 1 + 2 = 3.
        s->selStart = s->selEnd = a + static_cast<int32_t>(ins.size());
        NotifyParentCommand(h, EN_CHANGE);
        return 0;
    }
    case EM_LIMITTEXT:
        // Zero asks for the largest limit, not for an empty field.
        s->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<int32_t>(wParam);
        return 0;
    case EM_EXLIMITTEXT:
        // Same rule as EM_LIMITTEXT, but the value arrives in lParam.
        s->limit = lParam == 0 ? 0x7FFFFFFE : static_cast<int32_t>(lParam);
        return 0;
    case EM_GETLIMITTEXT:
        return s->limit;
    case EM_SETREADONLY:
        // The flag is what WM_CHAR and UserType test, and the style bit is what outside readers of
        // the style see, so the two must change together.
        s->readOnly = wParam != 0;
        if (s->readOnly)
            w->style |= ES_READONLY;
        else
            w->style &= ~ES_READONLY;
        Changed(h);
        return 1;
    case EM_GETLINECOUNT:
        // Counts line feeds, so an empty text has one line. Wrapped lines add nothing.
        return 1 + std::count(w->text.begin(), w->text.end(), u'\n');
    case EM_SETBKGNDCOLOR:
    // Accepted without effect.
    case EM_SETEVENTMASK:
        return 0;
    case WM_CHAR: {
        // The character is swallowed, with no change and no EN_CHANGE.
        if (s->readOnly) return 0;
        char16_t c = static_cast<char16_t>(wParam);
        std::u16string text = w->text;
        int32_t a = std::clamp(s->selStart, 0, len), b = std::clamp(s->selEnd, a, len);
        // Backspace (8) removes the selection or, with a bare caret, the character before it:
        // moving a one to the left makes a range of length one. Other control characters are
        // dropped, except a carriage return in a multiline field.
        if (c == 8) {
            if (a == b && a > 0) --a;
            text.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
        } else if (c >= 0x20 || (c == u'\r' && (w->style & ES_MULTILINE))) {
            // The selection is about to be replaced, so it does not count. With 10 characters and
            // a limit of 10, typing over 2 selected ones passes (8 < 10), while typing at a bare
            // caret is refused.
            if (static_cast<int32_t>(text.size()) - (b - a) >= s->limit) return 0;
            text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), 1, c);
            ++a;
        } else {
            return 0;
        }
        SetEditText(h, text, false);
        s->selStart = s->selEnd = a;
        NotifyParentCommand(h, EN_CHANGE);
        return 0;
    }
    case WM_SETFOCUS:
        NotifyParentCommand(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParentCommand(h, EN_KILLFOCUS);
        return 0;
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

// Message numbers of the operations combo and list boxes share.
struct ListMessages {
    uint32_t add, insert, remove, reset, count, getCur, setCur, getText, getTextLen, find, findExact, select,
        getData, setData;
    // Signed and as wide as a message result, so ListProc can return it directly.
    intptr_t err;
    uint32_t selChange;
};

// The values are matched to the fields by position. Both tables must follow the field order
// exactly, since a swapped pair would still compile and send messages to the wrong operation.
constexpr ListMessages kComboMessages{
    CB_ADDSTRING,   CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT, CB_GETCOUNT,        CB_GETCURSEL,
    CB_SETCURSEL,   CB_GETLBTEXT,    CB_GETLBTEXTLEN, CB_FINDSTRING,   CB_FINDSTRINGEXACT, CB_SELECTSTRING,
    CB_GETITEMDATA, CB_SETITEMDATA,  CB_ERR,          CBN_SELCHANGE};
constexpr ListMessages kListMessages{
    LB_ADDSTRING,   LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT, LB_GETCOUNT,        LB_GETCURSEL,
    LB_SETCURSEL,   LB_GETTEXT,      LB_GETTEXTLEN,   LB_FINDSTRING,   LB_FINDSTRINGEXACT, LB_SELECTSTRING,
    LB_GETITEMDATA, LB_SETITEMDATA,  LB_ERR,          LBN_SELCHANGE};

// Folds ASCII letters only, for example 'a' (97) to 'A' (65). Other letters, accented ones
// included, compare by exact code.
char16_t Fold(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// With whole set the lengths must match too, which turns the prefix test into equality. An empty
// prefix matches any string unless whole is set.
bool StartsWithNoCase(const std::u16string& s, const std::u16string& prefix, bool whole) {
    if (s.size() < prefix.size() || (whole && s.size() != prefix.size())) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Fold(s[i]) != Fold(prefix[i])) return false;
    return true;
}

// The first differing character decides after folding; if there is none the shorter string comes
// first, so "ab" sorts before "ABC".
bool LessNoCase(const std::u16string& a, const std::u16string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (Fold(a[i]) != Fold(b[i])) return Fold(a[i]) < Fold(b[i]);
    return a.size() < b.size();
}

// Searches circularly, starting behind the item at after. With 4 items and after = 2 the order is
// 3, 0, 1, 2, so that item itself is tried last. A negative or out-of-range after starts at item
// 0. Null text or an empty list gives -1.
intptr_t FindItem(const ListState& s, intptr_t after, const char16_t* text, bool whole) {
    if (!text || s.items.empty()) return -1;
    std::u16string key(text);
    size_t n = s.items.size();
    size_t start = after < 0 || static_cast<size_t>(after) >= n ? 0 : static_cast<size_t>(after) + 1;
    for (size_t k = 0; k < n; ++k) {
        size_t i = (start + k) % n;
        if (StartsWithNoCase(s.items[i].text, key, whole)) return static_cast<intptr_t>(i);
    }
    return -1;
}

bool IsCombo(const Window& w) {
    return w.className == kComboBoxClass;
}

// Copies the selected item's text into the combo box, or clears it when nothing is selected. It
// tells neither the backend nor the parent; callers do that. On a list box it does nothing, so
// shared code can call it freely.
void SyncComboText(Window& w, ListState& s) {
    if (!IsCombo(w)) return;
    w.text = s.current >= 0 && static_cast<size_t>(s.current) < s.items.size() ? s.items[s.current].text
                                                                               : std::u16string();
}

// The edit field of an editable combo box: it keeps no text of its own (the combo box's text is the
// field's) and edits it on Delete.
intptr_t ComboEditProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    WindowHandle combo = GetParent(h);
    Window* c = Find(combo);
    auto* s = ControlOf<ListState>(combo);
    if (!c || !s) return DefWindowProc(h, msg, wParam, lParam);
    const int32_t size = static_cast<int32_t>(c->text.size());
    // A negative or too large position means the end of the text, so a selection set as (0, -1)
    // covers everything.
    auto clamp = [&](int32_t v) { return v < 0 || v > size ? size : v; };
    switch (msg) {
    case EM_SETSEL:
        // Stored unclamped, because the combo box's text may change before the selection is used;
        // each use clamps against the current length.
        s->selStart = static_cast<int32_t>(static_cast<intptr_t>(wParam));
        s->selEnd = static_cast<int32_t>(lParam);
        return 0;
    case EM_GETSEL:
        return MakeLParam(static_cast<uint16_t>(clamp(s->selStart)), static_cast<uint16_t>(clamp(s->selEnd)));
    case WM_KEYDOWN: {
        if (wParam != VK_DELETE) return 0;
        int32_t a = clamp(s->selStart), b = clamp(s->selEnd);
        // The two ends may have been set in either order, and erase needs a positive length.
        if (a > b) std::swap(a, b);
        // With a bare caret Delete takes the character after it: in "abc" with the caret at 1, "b"
        // goes. At the end of the text the range stays empty and nothing is reported.
        if (a == b && b < size) ++b;
        if (a == b) return 0;
        c->text.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
        s->selStart = s->selEnd = a;
        CurrentBackend().WindowTextChanged(*c);
        // Sent in the combo box's name to its parent, since the text belongs to the combo box and
        // not to this field.
        NotifyParentCommand(combo, CBN_EDITCHANGE);
        return 0;
    }
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

// The drop-down list of a combo box: the items stay in the combo box.
intptr_t ComboListProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // ComboPartKey sends keys here while the list is open. They are consumed, and the selection
    // does not move.
    if (msg == WM_KEYDOWN) return 0;
    return DefWindowProc(h, msg, wParam, lParam);
}

// Runs from WM_CREATE after the ListState is stored, because it fetches that state through the
// handle.
void CreateComboParts(WindowHandle combo, uint32_t style) {
    auto* s = ControlOf<ListState>(combo);
    if (!s) return;
    // The low two style bits hold the kind of combo box. CBS_DROPDOWNLIST gets no edit field,
    // which is why users of editPart test it first.
    const uint32_t kind = style & 0x3;
    if (kind == CBS_DROPDOWN || kind == CBS_SIMPLE)
        s->editPart = CreateWindowEx(0, kComboEditClass, u"", WS_CHILD, 0, 0, 0, 0, combo, 1001, nullptr);
    s->listPart = CreateWindowEx(0, kComboListClass, u"", WS_CHILD, 0, 0, 0, 0, combo, 1000, nullptr);
}

// Opening and closing go through here, whether asked for by CB_SHOWDROPDOWN, by UserDropDown or by
// the backend through NoteComboDropped.
void SetComboDropped(WindowHandle combo, ListState& s, bool dropped, bool fromBackend) {
    // Only a real change goes on, so asking twice for the same state gives the parent one
    // notification.
    if (s.dropped == dropped) return;
    s.dropped = dropped;
    // ListProc passes this question on to the combo box's parent, which thereby gets the list
    // part's handle before CBN_DROPDOWN.
    if (dropped && s.listPart) SendMessage(combo, WM_CTLCOLORLISTBOX, 0, static_cast<intptr_t>(s.listPart));
    // A change that came from the backend is not echoed back to it.
    if (!fromBackend) Changed(combo);
    NotifyParentCommand(combo, dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
}

// Marks a message the owner-drawn code leaves to ListProc. It cannot clash with a real answer
// there, which is 0, 1 or an item height.
constexpr intptr_t kNotOwnerDrawnMessage = INTPTR_MIN;

// Has the parent draw the items from the top one down to the bottom edge, one WM_DRAWITEM for
// each.
void PaintOwnerDrawnList(Window& w, ListState& s) {
    PaintStruct ps;
    if (!BeginPaint(w.handle, &ps)) return;
    Rect client{};
    GetClientRect(w.handle, &client);
    // At least 1, or y would stay at 0 and the loop would never reach the bottom edge.
    const int32_t height = std::max(1, s.itemHeight);
    for (int32_t i = std::max(0, s.top); i < static_cast<int32_t>(s.items.size()); ++i) {
        // Relative to the first visible item: with top 3 and height 16, item 5 is drawn at y = 32.
        const int32_t y = (i - s.top) * height;
        // An item that begins above the edge is still drawn, even if its lower part is cut off.
        if (y >= client.bottom) break;
        DrawItemStruct d;
        d.ctlType = ODT_LISTBOX;
        d.ctlId = static_cast<uint32_t>(w.id);
        d.itemId = static_cast<uint32_t>(i);
        d.itemAction = ODA_DRAWENTIRE;
        d.itemState = i == s.current ? ODS_SELECTED : 0;
        d.hwndItem = w.handle;
        d.hDC = ps.hdc;
        d.rcItem = {0, y, client.right, y + height};
        // The value stored with LB_SETITEMDATA, by which the parent can tell what to draw. The
        // structure lives on this stack frame, so the parent may use its address only while
        // handling the message.
        d.itemData = static_cast<uintptr_t>(s.items[i].data);
        if (w.parent)
            SendMessage(w.parent, WM_DRAWITEM, static_cast<uintptr_t>(w.id), reinterpret_cast<intptr_t>(&d));
    }
    EndPaint(w.handle, &ps);
}

// Moves the selection as a click or an arrow key does, keeping it in view, and notifies.
void SelectOwnerDrawnItem(Window& w, ListState& s, int32_t index) {
    const int32_t count = static_cast<int32_t>(s.items.size());
    // Callers may pass an index just past either end; it is refused here. Choosing the current
    // item again sends no second notification.
    if (index < 0 || index >= count || index == s.current) return;
    s.current = index;
    Rect client{};
    GetClientRect(w.handle, &client);
    // Counts whole rows that fit, and at least one, even in a list lower than one item.
    const int32_t visible = std::max(1, client.bottom / std::max(1, s.itemHeight));
    if (index < s.top) s.top = index;
    // Scrolls just far enough to make the item the last full row: with 5 rows visible and index 7,
    // top becomes 7 - 5 + 1 = 3.
    if (index >= s.top + visible) s.top = index - visible + 1;
    Changed(w.handle);
    if (w.style & LBS_NOTIFY) NotifyParentCommand(w.handle, LBN_SELCHANGE);
}

intptr_t OwnerDrawnListMessage(Window& w, ListState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case WM_PAINT:
        PaintOwnerDrawnList(w, s);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as dealt with, so the default erasing does not run for these
        // lists.
        return 1;
    case WM_LBUTTONDOWN: {
        SetFocus(w.handle);
        // The position is signed, hence the cast through int16_t. With top 3 and height 16, a
        // click at y = 40 gives item 3 + 40 / 16 = 5; a click below the last item is refused by
        // SelectOwnerDrawnItem.
        const int32_t y = static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam)));
        SelectOwnerDrawnItem(w, s, s.top + y / std::max(1, s.itemHeight));
        return 0;
    }
    case WM_KEYDOWN:
        // With nothing selected, both arrows choose item 0: Up by the special case, Down because
        // -1 + 1 is 0.
        if (wParam == VK_UP) SelectOwnerDrawnItem(w, s, s.current < 0 ? 0 : s.current - 1);
        if (wParam == VK_DOWN) SelectOwnerDrawnItem(w, s, s.current + 1);
        return 0;
    case LB_SETITEMHEIGHT:
        s.itemHeight = std::max<int32_t>(1, static_cast<int32_t>(LoWord(static_cast<uintptr_t>(lParam))));
        Changed(w.handle);
        return 0;
    case LB_GETITEMHEIGHT:
        return s.itemHeight;
    default:
        return kNotOwnerDrawnMessage;
    }
}

intptr_t ListProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    Window* w = Find(h);
    if (!w) return 0;
    if (msg == WM_CREATE) {
        // Must come before CreateComboParts, which reads this state.
        w->control = std::make_unique<ListState>();
        if (IsCombo(*w)) CreateComboParts(h, w->style);
        return 0;
    }
    auto* s = dynamic_cast<ListState*>(w->control.get());
    if (!s) return DefWindowProc(h, msg, wParam, lParam);
    // The parts ask the combo box for their colours; as on the platform it passes the question up.
    if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX)
        return w->parent ? SendMessage(w->parent, msg, wParam, lParam) : 0;
    if (OwnerDrawn(*w)) {
        const intptr_t r = OwnerDrawnListMessage(*w, *s, msg, wParam, lParam);
        if (r != kNotOwnerDrawnMessage) return r;
    }
    // Picks the numbers of the class at hand, so one set of branches below serves both. Message
    // numbers are compared with if, as a switch needs constants.
    const ListMessages& m = IsCombo(*w) ? kComboMessages : kListMessages;
    bool sorted = IsCombo(*w) ? (w->style & CBS_SORT) != 0 : (w->style & LBS_SORT) != 0;
    intptr_t count = static_cast<intptr_t>(s->items.size());
    // The signed cast turns a wParam of -1 into a negative number, which is rejected. The count is
    // the one from before this message changed anything.
    auto validIndex = [&](uintptr_t i) {
        return static_cast<intptr_t>(i) >= 0 && static_cast<intptr_t>(i) < count;
    };
    if (msg == m.add || msg == m.insert) {
        const char16_t* t = reinterpret_cast<const char16_t*>(lParam);
        ListItem item{t ? std::u16string(t) : std::u16string(), 0, false};
        size_t at = s->items.size();
        if (msg == m.insert) {
            intptr_t i = static_cast<intptr_t>(wParam);
            // An index equal to count is allowed and appends, as does a negative one. An explicit
            // insert ignores the sort style.
            if (i > count) return m.err;
            if (i >= 0) at = static_cast<size_t>(i);
        } else if (sorted) {
            // Places the item behind those with equal text, provided the items are already in
            // order. Adding "banana" to "Apple", "Cherry" gives index 1.
            at = static_cast<size_t>(std::upper_bound(s->items.begin(), s->items.end(), item,
                                                      [](const ListItem& a, const ListItem& b) {
                                                          return LessNoCase(a.text, b.text);
                                                      }) -
                                     s->items.begin());
        }
        s->items.insert(s->items.begin() + static_cast<std::ptrdiff_t>(at), item);
        // Keeps the selection on the same item: with current 2, an insert at 1 moves it to 3 and
        // an insert at 3 leaves it. No selection (-1) stays as it is.
        if (s->current >= static_cast<int32_t>(at)) ++s->current;
        Changed(h);
        return static_cast<intptr_t>(at);
    }
    if (msg == m.remove) {
        if (!validIndex(wParam)) return m.err;
        s->items.erase(s->items.begin() + static_cast<std::ptrdiff_t>(wParam));
        // Removing the selected item leaves nothing selected; removing an earlier one shifts the
        // index down with its item.
        if (s->current == static_cast<int32_t>(wParam))
            s->current = -1;
        else if (s->current > static_cast<int32_t>(wParam))
            --s->current;
        // The edit field of an editable combo box keeps its text when an item goes.
        if ((w->style & 0x3) == CBS_DROPDOWNLIST) SyncComboText(*w, *s);
        Changed(h);
        return static_cast<intptr_t>(s->items.size());
    }
    if (msg == m.reset) {
        s->items.clear();
        s->current = -1;
        s->top = 0;
        SyncComboText(*w, *s);
        Changed(h);
        return 0;
    }
    if (msg == m.count) return count;
    if (msg == m.getCur) return s->current >= 0 ? s->current : m.err;
    if (msg == m.setCur) {
        intptr_t i = static_cast<intptr_t>(wParam);
        // An index out of range, -1 included, clears the selection, and the result is then the
        // error value. The parent gets no selection notification for this message.
        s->current = i >= 0 && i < count ? static_cast<int32_t>(i) : -1;
        SyncComboText(*w, *s);
        CurrentBackend().WindowTextChanged(*w);
        Changed(h);
        return s->current >= 0 ? s->current : m.err;
    }
    if (msg == m.getText) {
        if (!validIndex(wParam)) return m.err;
        const std::u16string& t = s->items[wParam].text;
        // The buffer must hold the text plus a terminating zero; callers can size it with the
        // length message. A null buffer just yields the length.
        if (auto* buf = reinterpret_cast<char16_t*>(lParam)) {
            std::copy(t.begin(), t.end(), buf);
            buf[t.size()] = 0;
        }
        return static_cast<intptr_t>(t.size());
    }
    if (msg == m.getTextLen)
        return validIndex(wParam) ? static_cast<intptr_t>(s->items[wParam].text.size()) : m.err;
    if (msg == m.find || msg == m.findExact) {
        intptr_t i = FindItem(*s, static_cast<intptr_t>(wParam), reinterpret_cast<const char16_t*>(lParam),
                              msg == m.findExact);
        return i >= 0 ? i : m.err;
    }
    if (msg == m.select) {
        // Matches by prefix, starting behind the item in wParam. If nothing matches, the selection
        // stays as it was.
        intptr_t i =
            FindItem(*s, static_cast<intptr_t>(wParam), reinterpret_cast<const char16_t*>(lParam), false);
        if (i < 0) return m.err;
        s->current = static_cast<int32_t>(i);
        SyncComboText(*w, *s);
        Changed(h);
        return i;
    }
    if (msg == m.getData) return validIndex(wParam) ? s->items[wParam].data : m.err;
    if (msg == m.setData) {
        if (!validIndex(wParam)) return m.err;
        s->items[wParam].data = lParam;
        return 0;
    }
    if (IsCombo(*w)) {
        switch (msg) {
        case CB_LIMITTEXT:
            s->limit = static_cast<int32_t>(wParam);
            return 1;
        case CB_SHOWDROPDOWN:
            // The request comes from the program, so the backend has to be told; hence false for
            // fromBackend.
            SetComboDropped(h, *s, wParam != 0, false);
            return 1;
        case CB_SETDROPPEDWIDTH:
            return 1;
        case CB_GETDROPPEDSTATE:
            return s->dropped ? 1 : 0;
        default:
            break;
        }
    } else {
        switch (msg) {
        case LB_SETSEL: {
            intptr_t i = lParam;
            // An lParam of -1 addresses all items. These flags are separate from current, which
            // stays unchanged.
            for (intptr_t k = 0; k < count; ++k)
                if (i == -1 || k == i) s->items[k].selected = wParam != 0;
            Changed(h);
            return i == -1 || (i >= 0 && i < count) ? 0 : LB_ERR;
        }
        case LB_GETSEL: {
            if (!validIndex(wParam)) return LB_ERR;
            // Multiple-selection lists answer from the flag of the item, single-selection lists
            // from current.
            bool multi = (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
            return multi ? (s->items[wParam].selected ? 1 : 0)
                         : (s->current == static_cast<int32_t>(wParam) ? 1 : 0);
        }
        case LB_GETSELCOUNT: {
            if (!(w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) return LB_ERR;
            return std::count_if(s->items.begin(), s->items.end(),
                                 [](const ListItem& i) { return i.selected; });
        }
        case LB_GETTOPINDEX:
            return s->top;
        case LB_SETTOPINDEX:
            if (!validIndex(wParam)) return LB_ERR;
            s->top = static_cast<int32_t>(wParam);
            return 0;
        default:
            break;
        }
    }
    if (msg == WM_SETTEXT && IsCombo(*w)) {
        // The default handling goes first, so the backend hears of the change after it has run.
        // The selected index is left alone here.
        DefWindowProc(h, msg, wParam, lParam);
        Changed(h);
        return 1;
    }
    return DefWindowProc(h, msg, wParam, lParam);
}

} // namespace

// Declared outside the anonymous namespace, so these names have external linkage and the table
// below can point to them.
intptr_t DialogClassProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t ProgressProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t UpDownProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t TrackBarProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t TabProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t TooltipProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t ListViewProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t TreeViewProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Calls after the first return at once, so a class is not registered twice by this function.
void RegisterBuiltinClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    struct Builtin {
        const char16_t* name;
        WindowProc proc;
    };
    // Several names may share a procedure: the rich edit names behave as plain edits, and ListProc
    // tells combo boxes from list boxes by class name.
    const Builtin builtins[] = {
        {kButtonClass, ButtonProc},
        {kStaticClass, StaticProc},
        {kEditClass, EditProc},
        {kRichEditClass, EditProc},
        {u"RichEdit20W", EditProc},
        {kComboBoxClass, ListProc},
        {kListBoxClass, ListProc},
        {kProgressClass, ProgressProc},
        {kComboEditClass, ComboEditProc},
        {kComboListClass, ComboListProc},
        {kUpDownClass, UpDownProc},
        {kTrackBarClass, TrackBarProc},
        {kTabClass, TabProc},
        {kTooltipClass, TooltipProc},
        {kScrollBarClass, DefWindowProc},
        {kListViewClass, ListViewProc},
        {u"SysTreeView32", TreeViewProc},
        {kDialogClass, DialogClassProc},
    };
    for (const Builtin& b : builtins) {
        WindowClass c;
        c.name = b.name;
        c.proc = b.proc;
        // Dialogs get a light grey background and the rest white. Both have equal colour
        // components, so the channel order makes no difference.
        c.background = b.proc == DialogClassProc ? 0xF0F0F0 : 0xFFFFFF;
        RegisterClass(c);
    }
}

} // namespace detail

bool IsOwnerDrawnList(WindowHandle h) {
    const detail::Window* w = detail::Find(h);
    return w && detail::OwnerDrawn(*w);
}

// True means the click was sent to a button, not that it had an effect: ClickButton ignores a
// disabled one.
bool UserClick(WindowHandle button) {
    if (!detail::ControlOf<detail::ButtonState>(button)) return false;
    SendMessage(button, BM_CLICK, 0, 0);
    return true;
}

// Selects as a user would, so unlike the set-selection message it notifies the parent. An index of
// -1 clears the selection; anything outside the items is refused before any change.
bool UserSelect(WindowHandle h, int32_t index) {
    detail::Window* w = detail::Find(h);
    auto* s = detail::ControlOf<detail::ListState>(h);
    if (!w || !s || index < -1 || index >= static_cast<int32_t>(s->items.size())) return false;
    bool combo = w->className == kComboBoxClass;
    bool multi = !combo && (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
    // In a multiple-selection list a click toggles the item's flag, and current moves to it either
    // way.
    if (multi && index >= 0) s->items[index].selected = !s->items[index].selected;
    s->current = index;
    if (combo) w->text = index >= 0 ? s->items[index].text : std::u16string();
    detail::CurrentBackend().ControlChanged(*w);
    // Combo boxes notify regardless of style; list boxes only with LBS_NOTIFY.
    if (combo || (w->style & LBS_NOTIFY))
        detail::NotifyParentCommand(h, combo ? CBN_SELCHANGE : LBN_SELCHANGE);
    return true;
}

namespace detail {

// Lets the parent learn the edit field's handle through the colour question, which ListProc passes
// up. The list part is announced in the same way when it opens.
void AnnounceComboParts(WindowHandle combo) {
    auto* s = ControlOf<ListState>(combo);
    if (s && s->editPart) SendMessage(combo, WM_CTLCOLOREDIT, 0, static_cast<intptr_t>(s->editPart));
}

// For a change the backend made itself: the state and the parent are updated, without a report
// back to the backend.
void NoteComboDropped(WindowHandle combo, bool dropped) {
    if (auto* s = ControlOf<ListState>(combo)) SetComboDropped(combo, *s, dropped, true);
}

bool ComboPartKey(WindowHandle combo, uint32_t vk) {
    auto* s = ControlOf<ListState>(combo);
    if (!s) return false;
    // An open list takes the keys, otherwise the edit field does. A closed combo box without an
    // edit field has no taker, and the result is false.
    const WindowHandle part = s->dropped ? s->listPart : s->editPart;
    if (!part) return false;
    // The lParam of 1 is a repeat count of one key press.
    SendMessage(part, WM_KEYDOWN, vk, 1);
    return true;
}

} // namespace detail

bool UserDropDown(WindowHandle combo, bool dropped) {
    auto* s = detail::ControlOf<detail::ListState>(combo);
    if (!s) return false;
    detail::SetComboDropped(combo, *s, dropped, false);
    return true;
}

bool UserComboKey(WindowHandle combo, uint32_t vk) {
    return detail::ComboPartKey(combo, vk);
}

// Replaces the whole text instead of inserting at the caret. An edit cuts it to its limit and
// refuses it when read-only; in a combo box the selected index stays as it was.
bool UserType(WindowHandle edit, std::u16string_view text) {
    detail::Window* w = detail::Find(edit);
    if (!w) return false;
    if (auto* s = detail::ControlOf<detail::EditState>(edit)) {
        if (s->readOnly) return false;
        std::u16string t(text.substr(0, static_cast<size_t>(std::max(0, s->limit))));
        detail::SetEditText(edit, t, true);
        s->selStart = s->selEnd = static_cast<int32_t>(t.size());
        return true;
    }
    if (w->className == kComboBoxClass) {
        w->text = std::u16string(text);
        detail::NotifyParentCommand(edit, CBN_EDITCHANGE);
        return true;
    }
    return false;
}

} // namespace platform::ui
