// Progress bars, up-down controls, track bars, tab controls and tooltips.
#include <algorithm>
#include <string>

#include "platform/ui/backend.h"
#include "platform/ui/controls_internal.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace detail {
namespace {

// Message procedures for five controls, plus the functions that apply a user's action to three of
// them. Each procedure gets its state record through Ensure, which makes it on WM_CREATE, so later
// messages rely on that one having run. Messages that alter what the control shows end in Changed,
// which lets the backend mirror the window. The User functions work on the same records from the
// input side: they check the window, update the record, tell the backend and then inform the
// parent. Spinning and tab selection ask the parent first, and look the record up again because
// the parent's handler can destroy the control.
void Changed(WindowHandle h) {
    if (Window* w = Find(h)) CurrentBackend().ControlChanged(*w);
}

// WM_CREATE installs a fresh record, replacing one already there. The result is null when the
// window is gone, has no record or holds a record of another type; the procedures then fall back
// to DefWindowProc.
template <typename T> T* Ensure(WindowHandle h, uint32_t msg) {
    Window* w = Find(h);
    if (!w) return nullptr;
    if (msg == WM_CREATE) w->control = std::make_unique<T>();
    return dynamic_cast<T*>(w->control.get());
}

// Does nothing unless a buddy is set and the style has UDS_SETBUDDYINT. The digits and minus sign
// are plain ASCII, so widening char by char gives correct UTF-16.
void SetBuddyInt(const UpDownState& s, const Window& w) {
    if (!s.buddy || !(w.style & UDS_SETBUDDYINT)) return;
    std::string digits = std::to_string(s.pos);
    SetWindowText(s.buddy, std::u16string(digits.begin(), digits.end()));
}

} // namespace

intptr_t ProgressProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    auto* s = Ensure<ProgressState>(h, msg);
    if (!s || msg == WM_CREATE) return s ? 0 : DefWindowProc(h, msg, wParam, lParam);
    // The bounds may be given in either order, and std::clamp requires its lower bound not to
    // exceed the upper one, so they are sorted first. With low 100 and high 0, a position of 120
    // becomes 100.
    auto clampPos = [s] {
        s->pos = std::clamp(s->pos, std::min(s->low, s->high), std::max(s->low, s->high));
    };
    switch (msg) {
    case PBM_SETRANGE: {
        // The old range is packed before the fields are overwritten, low end in the low word. The
        // new bounds are read as unsigned words, so this message can't set a negative one;
        // PBM_SETRANGE32 can.
        intptr_t old = MakeLParam(s->low, s->high);
        s->low = static_cast<int32_t>(LoWord(static_cast<uintptr_t>(lParam)));
        s->high = static_cast<int32_t>(HiWord(static_cast<uintptr_t>(lParam)));
        clampPos();
        Changed(h);
        return old;
    }
    case PBM_SETRANGE32: {
        intptr_t old = MakeLParam(s->low, s->high);
        s->low = static_cast<int32_t>(wParam);
        s->high = static_cast<int32_t>(lParam);
        clampPos();
        Changed(h);
        return old;
    }
    case PBM_GETRANGE:
        return wParam ? s->low : s->high;
    case PBM_SETPOS: {
        int32_t old = s->pos;
        s->pos = static_cast<int32_t>(static_cast<intptr_t>(wParam));
        clampPos();
        Changed(h);
        return old;
    }
    case PBM_DELTAPOS: {
        int32_t old = s->pos;
        s->pos += static_cast<int32_t>(static_cast<intptr_t>(wParam));
        clampPos();
        Changed(h);
        return old;
    }
    case PBM_SETSTEP: {
        int32_t old = s->step;
        s->step = static_cast<int32_t>(static_cast<intptr_t>(wParam));
        return old;
    }
    case PBM_STEPIT: {
        int32_t old = s->pos;
        s->pos += s->step;
        // A step past the upper end starts again from the lower end with the excess: with range 0
        // to 100 and step 10, 95 becomes 105 and then 5. Landing exactly on 100 stays there. An
        // excess larger than the range is cut by the clamp, and a negative step stops at the lower
        // end instead of wrapping.
        if (s->pos > std::max(s->low, s->high))
            s->pos = std::min(s->low, s->high) + (s->pos - std::max(s->low, s->high));
        clampPos();
        Changed(h);
        return old;
    }
    case PBM_GETPOS:
        return s->pos;
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

intptr_t UpDownProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    auto* s = Ensure<UpDownState>(h, msg);
    if (!s || msg == WM_CREATE) return s ? 0 : DefWindowProc(h, msg, wParam, lParam);
    // Ensure has just found this window, so the pointer is not null here. It is needed for the
    // style bits that SetBuddyInt tests.
    Window* w = Find(h);
    auto clampPos = [s] {
        s->pos = std::clamp(s->pos, std::min(s->low, s->high), std::max(s->low, s->high));
    };
    switch (msg) {
    // The low word is the high end and the high word the low end, both signed 16-bit values:
    // 0xFFFB0005 gives high 5 and low -5. UDM_GETRANGE packs them in the same order.
    case UDM_SETRANGE:
        s->high = static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam)));
        s->low = static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam)));
        clampPos();
        Changed(h);
        return 0;
    case UDM_SETRANGE32:
        s->low = static_cast<int32_t>(wParam);
        s->high = static_cast<int32_t>(lParam);
        clampPos();
        Changed(h);
        return 0;
    case UDM_GETRANGE:
        return MakeLParam(s->high, s->low);
    case UDM_GETRANGE32:
        // Either pointer may be null when the caller wants only one end.
        if (auto* p = reinterpret_cast<int32_t*>(wParam)) *p = s->low;
        if (auto* p = reinterpret_cast<int32_t*>(lParam)) *p = s->high;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int32_t old = s->pos;
        // UDM_SETPOS reads just the signed low word, so 0xFFFF means -1; UDM_SETPOS32 takes the
        // full 32-bit value.
        s->pos = msg == UDM_SETPOS ? static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam)))
                                   : static_cast<int32_t>(lParam);
        clampPos();
        // Comes after the clamp so that the buddy shows the stored position, not the requested
        // one.
        SetBuddyInt(*s, *w);
        Changed(h);
        return old;
    }
    case UDM_GETPOS:
        // The zero high word is this message's sign of success.
        return MakeLParam(s->pos, 0);
    case UDM_GETPOS32:
        // The position comes from the record and is not parsed from the buddy's text, so there is
        // no error to report.
        if (auto* err = reinterpret_cast<int32_t*>(lParam)) *err = 0;
        return s->pos;
    case UDM_SETBUDDY: {
        WindowHandle old = s->buddy;
        // Only the handle is stored, and zero removes the buddy. Its text is first written at the
        // next position change.
        s->buddy = static_cast<WindowHandle>(wParam);
        Changed(h);
        return static_cast<intptr_t>(old);
    }
    case UDM_GETBUDDY:
        return static_cast<intptr_t>(s->buddy);
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

// Messages that change the range or position break out of the switch to the shared clamp and
// report at the end. Those that only read, or set page, line or tick values, return from inside
// it.
intptr_t TrackBarProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    auto* s = Ensure<TrackBarState>(h, msg);
    if (!s || msg == WM_CREATE) return s ? 0 : DefWindowProc(h, msg, wParam, lParam);
    // A high end below the low end counts as equal to it, which keeps std::clamp's bounds ordered.
    // The ends can be set one at a time, so with low already 50 and high still 20 the position
    // becomes 50.
    auto clampPos = [s] { s->pos = std::clamp(s->pos, s->low, std::max(s->low, s->high)); };
    switch (msg) {
    case TBM_SETRANGE:
        // Here the low word is the low end, the reverse of UDM_SETRANGE. Both words are signed.
        s->low = static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam)));
        s->high = static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam)));
        break;
    case TBM_SETRANGEMIN:
        s->low = static_cast<int32_t>(lParam);
        break;
    case TBM_SETRANGEMAX:
        s->high = static_cast<int32_t>(lParam);
        break;
    case TBM_SETPOS:
        s->pos = static_cast<int32_t>(lParam);
        break;
    case TBM_GETPOS:
        return s->pos;
    case TBM_GETRANGEMIN:
        return s->low;
    case TBM_GETRANGEMAX:
        return s->high;
    case TBM_SETPAGESIZE: {
        int32_t old = s->page;
        s->page = static_cast<int32_t>(lParam);
        return old;
    }
    case TBM_GETPAGESIZE:
        return s->page;
    case TBM_SETLINESIZE: {
        int32_t old = s->line;
        s->line = static_cast<int32_t>(lParam);
        return old;
    }
    case TBM_GETLINESIZE:
        return s->line;
    case TBM_SETTICFREQ:
        s->ticFreq = static_cast<int32_t>(wParam);
        return 0;
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
    clampPos();
    Changed(h);
    return 0;
}

// The procedure keeps current at -1 while there are no tabs and at a valid index otherwise;
// insertion and deletion adjust it to hold that rule.
intptr_t TabProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    auto* s = Ensure<TabState>(h, msg);
    if (!s || msg == WM_CREATE) return s ? 0 : DefWindowProc(h, msg, wParam, lParam);
    intptr_t count = static_cast<intptr_t>(s->tabs.size());
    switch (msg) {
    case TCM_INSERTITEM: {
        auto* item = reinterpret_cast<const TabItem*>(lParam);
        if (!item) return -1;
        TabState::Tab tab;
        if ((item->mask & TCIF_TEXT) && item->text) tab.text = item->text;
        if (item->mask & TCIF_PARAM) tab.param = item->param;
        // An index past the end appends and a negative one goes to the front: with three tabs, 99
        // becomes 3. The index actually used is returned.
        intptr_t at = std::clamp<intptr_t>(static_cast<intptr_t>(wParam), 0, count);
        s->tabs.insert(s->tabs.begin() + at, tab);
        // The first tab becomes the selected one. After that the selection stays with its tab:
        // with current 1, inserting at 1 moves it to 2, while inserting at 2 leaves it.
        if (s->current < 0)
            s->current = 0;
        else if (s->current >= at && count > 0)
            ++s->current;
        Changed(h);
        return at;
    }
    case TCM_SETITEM:
    case TCM_GETITEM: {
        auto* item = reinterpret_cast<TabItem*>(lParam);
        intptr_t i = static_cast<intptr_t>(wParam);
        if (!item || i < 0 || i >= count) return 0;
        TabState::Tab& tab = s->tabs[i];
        if (msg == TCM_SETITEM) {
            if ((item->mask & TCIF_TEXT) && item->text) tab.text = item->text;
            if (item->mask & TCIF_PARAM) tab.param = item->param;
            Changed(h);
        } else {
            if ((item->mask & TCIF_TEXT) && item->buffer && item->bufferSize > 0) {
                // One unit is kept for the terminator: a buffer of 5 receives at most 4 units and
                // a zero, so longer text is cut.
                size_t n = std::min<size_t>(tab.text.size(), static_cast<size_t>(item->bufferSize - 1));
                std::copy_n(tab.text.data(), n, item->buffer);
                item->buffer[n] = 0;
            }
            if (item->mask & TCIF_PARAM) item->param = tab.param;
        }
        return 1;
    }
    case TCM_DELETEITEM: {
        intptr_t i = static_cast<intptr_t>(wParam);
        if (i < 0 || i >= count) return 0;
        s->tabs.erase(s->tabs.begin() + i);
        // Deleting the selected tab selects the first one left, or none. Deleting an earlier tab
        // shifts the index so that the same tab stays selected: current 3 becomes 2 when tab 1
        // goes.
        if (s->current == i)
            s->current = s->tabs.empty() ? -1 : 0;
        else if (s->current > i)
            --s->current;
        Changed(h);
        return 1;
    }
    case TCM_DELETEALLITEMS:
        s->tabs.clear();
        s->current = -1;
        Changed(h);
        return 1;
    case TCM_GETITEMCOUNT:
        return count;
    case TCM_GETCURSEL:
        return s->current;
    case TCM_SETCURSEL: {
        intptr_t i = static_cast<intptr_t>(wParam);
        // An index out of range leaves the selection alone. A successful change sends the parent
        // no notification, unlike UserSelectTab.
        if (i < 0 || i >= count) return -1;
        int32_t old = s->current;
        s->current = static_cast<int32_t>(i);
        Changed(h);
        return old;
    }
    // Nonzero wParam turns a display area into the window rectangle around it, and zero does the
    // reverse. The top moves by 28, the header band plus the frame: 0, 0, 200, 100 shrinks to 4,
    // 28, 196, 96.
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<Rect*>(lParam);
        if (!r) return 0;
        // The band of tab headers is 24 pixels high; the display area has a 4-pixel frame.
        if (wParam) {
            r->left -= 4;
            r->right += 4;
            r->top -= 28;
            r->bottom += 4;
        } else {
            r->left += 4;
            r->right -= 4;
            r->top += 28;
            r->bottom -= 4;
        }
        return 0;
    }
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

intptr_t TooltipProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    auto* s = Ensure<ToolState>(h, msg);
    if (!s || msg == WM_CREATE) return s ? 0 : DefWindowProc(h, msg, wParam, lParam);
    // A tool is identified by its window and id together, so the same id may be used under
    // different windows.
    auto findTool = [s](const ToolInfo* info) {
        return std::find_if(s->tools.begin(), s->tools.end(), [info](const ToolState::Tool& t) {
            return t.window == info->window && t.id == info->id;
        });
    };
    switch (msg) {
    case TTM_ADDTOOL: {
        auto* info = reinterpret_cast<const ToolInfo*>(lParam);
        if (!info) return 0;
        ToolState::Tool t{info->flags, info->window, info->id, info->rect, info->text ? info->text : u""};
        // Adding a tool whose window and id are known replaces its entry, which keeps the pair
        // unique in the list.
        auto it = findTool(info);
        if (it != s->tools.end())
            *it = t;
        else
            s->tools.push_back(t);
        Changed(h);
        return 1;
    }
    case TTM_DELTOOL: {
        auto* info = reinterpret_cast<const ToolInfo*>(lParam);
        if (!info) return 0;
        auto it = findTool(info);
        if (it != s->tools.end()) s->tools.erase(it);
        Changed(h);
        return 0;
    }
    case TTM_UPDATETIPTEXT:
    case TTM_NEWTOOLRECT: {
        auto* info = reinterpret_cast<const ToolInfo*>(lParam);
        if (!info) return 0;
        auto it = findTool(info);
        if (it != s->tools.end()) {
            if (msg == TTM_UPDATETIPTEXT)
                it->text = info->text ? info->text : u"";
            else
                it->rect = info->rect;
        }
        Changed(h);
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<intptr_t>(s->tools.size());
    case TTM_ACTIVATE:
        s->active = wParam != 0;
        Changed(h);
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        int32_t old = s->maxWidth;
        s->maxWidth = static_cast<int32_t>(lParam);
        return old;
    }
    case TTM_SETDELAYTIME:
    case TTM_POP:
        return 0;
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

} // namespace detail

// Applies one click of an arrow. False means the control is missing or disabled; true means the
// click was dealt with, even if the parent refused the change.
bool UserSpin(WindowHandle h, bool upArrow) {
    detail::Window* w = detail::Find(h);
    auto* s = detail::ControlOf<detail::UpDownState>(h);
    if (!w || !s || !w->Enabled()) return false;
    // The up arrow moves towards the range's upper end (its "high" value), whichever way round it is.
    int32_t toward = s->high >= s->low ? 1 : -1;
    NmUpDown nm;
    nm.pos = s->pos;
    // In the default range of 100 down to 0, toward is -1, so the up arrow at 40 asks for 39.
    nm.delta = upArrow ? toward : -toward;
    // A nonzero answer refuses the step. The parent receives the structure itself and may alter
    // delta, which is why the new position is computed from nm.delta afterwards.
    if (detail::NotifyParent(h, &nm.hdr, UDN_DELTAPOS) != 0) return true;
    if (!(s = detail::ControlOf<detail::UpDownState>(h))) return true;
    int32_t lo = std::min(s->low, s->high), hi = std::max(s->low, s->high);
    int32_t next = s->pos + nm.delta;
    // With range 0 to 100, a result of 101 becomes 0 under UDS_WRAP and 100 without it. A wrap
    // lands on the opposite end whatever the size of the excess.
    if (next < lo || next > hi)
        next = (w->style & UDS_WRAP) ? (next < lo ? hi : lo) : std::clamp(next, lo, hi);
    s->pos = next;
    // The buddy's text is written before the scroll messages, so a parent that reads it in its
    // handler sees the new number.
    detail::SetBuddyInt(*s, *w);
    detail::CurrentBackend().ControlChanged(*w);
    uint32_t scrollMsg = (w->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    WindowHandle parent = GetParent(h);
    // Both messages use local values and not the record, since the parent's handler for the first
    // can destroy the control.
    SendMessage(parent, scrollMsg, MakeWParam(SB_THUMBPOSITION, static_cast<uint32_t>(next)),
                static_cast<intptr_t>(h));
    SendMessage(parent, scrollMsg, MakeWParam(SB_ENDSCROLL, static_cast<uint32_t>(next)),
                static_cast<intptr_t>(h));
    return true;
}

// The position is stored before the parent hears of it, so TBM_GETPOS inside its scroll handler
// returns the new value. The caller's code is passed on as the scroll code, followed by
// TB_ENDTRACK to close the gesture.
bool UserTrack(WindowHandle h, int32_t pos, uint32_t code) {
    detail::Window* w = detail::Find(h);
    auto* s = detail::ControlOf<detail::TrackBarState>(h);
    if (!w || !s || !w->Enabled()) return false;
    s->pos = std::clamp(pos, s->low, std::max(s->low, s->high));
    detail::CurrentBackend().ControlChanged(*w);
    uint32_t scrollMsg = (w->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    WindowHandle parent = GetParent(h);
    SendMessage(parent, scrollMsg, MakeWParam(code, static_cast<uint32_t>(s->pos)), static_cast<intptr_t>(h));
    SendMessage(parent, scrollMsg, MakeWParam(TB_ENDTRACK, 0), static_cast<intptr_t>(h));
    return true;
}

// The parent can refuse through TCN_SELCHANGING, during which the old tab is still current; by
// TCN_SELCHANGE the new one is. Picking the tab that is already current sends both notifications
// too.
bool UserSelectTab(WindowHandle h, int32_t index) {
    auto* s = detail::ControlOf<detail::TabState>(h);
    if (!s || index < 0 || index >= static_cast<int32_t>(s->tabs.size())) return false;
    NotifyHeader hdr;
    if (detail::NotifyParent(h, &hdr, TCN_SELCHANGING) != 0) return false;
    if (!(s = detail::ControlOf<detail::TabState>(h))) return false;
    s->current = index;
    if (detail::Window* w = detail::Find(h)) detail::CurrentBackend().ControlChanged(*w);
    detail::NotifyParent(h, &hdr, TCN_SELCHANGE);
    return true;
}

} // namespace platform::ui
