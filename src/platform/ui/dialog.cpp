// Dialog windows: creation from templates, the modal loop, the default dialog procedure and keyboard
// navigation.
#include "platform/ui/dialog.h"

#include "platform/ui/controls_internal.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/base/strings.h"
#include "platform/ui/backend.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "platform/ui/window_internal.h"

namespace platform::ui {
namespace {

// Builds dialogs from templates, runs modal ones until they end, and gives dialogs their default
// behaviour and keyboard handling. CreateDialogWindow hands a PendingDialog to CreateWindowEx, and
// DialogWindowProc copies it into the window at WM_CREATE; later messages go to the dialog
// procedure first and to DefDlgProc if it answers zero. EndDialog only marks and hides a dialog,
// so DialogBoxIndirectParam can still read the result before destroying it. Two pieces of state
// are shared by all dialogs: the modal driver, used when the backend is headless, and the
// rectangle set by CentreDialogsOver.
ModalDriver& Driver() {
    static ModalDriver d;
    return d;
}

// Works in double so that the product can't overflow 32 bits, and rounds halves away from zero: 5
// * 6 / 4 gives 8 and -5 * 6 / 4 gives -8. The divisor must not be zero.
int32_t MulDiv(int32_t v, int32_t num, int32_t den) {
    return static_cast<int32_t>(std::lround(static_cast<double>(v) * num / den));
}

// The type bits hold one value and not a set of flags, so they are masked and compared whole. A
// window that is gone or is no button gives false.
bool IsButtonKind(WindowHandle h, uint32_t kind) {
    detail::Window* w = detail::Find(h);
    return w && GetClassName(h) == kButtonClass && (w->style & BS_TYPEMASK) == kind;
}

// Lives on CreateDialogWindow's stack while CreateWindowEx runs, so WM_CREATE must copy the fields
// and not keep the pointer.
struct PendingDialog {
    DialogProc proc;
    bool modal;
    Size base;
    int32_t defaultId;
};

// Messages whose answer is the dialog procedure's own return value rather than DWLP_MSGRESULT.
bool ReturnsDirectly(uint32_t msg) {
    return msg == WM_INITDIALOG || msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX ||
           msg == WM_CTLCOLORBTN || msg == WM_CTLCOLORDLG || msg == WM_CTLCOLORSTATIC;
}

struct CentreOver {
    WindowHandle owner = 0;
    Rect rect{};
};
// Set while a CentreDialogsOver object is alive. It applies only to dialogs whose owner has the
// same root window.
std::optional<CentreOver> g_centreOver;

// The order matters: the window is made hidden, then its controls, then WM_INITDIALOG runs, and
// only then are focus and visibility settled. Returns 0 if a handler destroys the dialog on the
// way. A modal dialog is returned hidden, for DialogBoxIndirectParam to show.
WindowHandle CreateDialogWindow(const DialogTemplate& t, WindowHandle owner, DialogProc proc, intptr_t param,
                                bool modal) {
    detail::RegisterBuiltinClasses();
    Size base = DialogBaseUnits(t);
    // Template units are a quarter of the base width and an eighth of the base height: with a base
    // of 6 by 14, a size of 200 by 100 becomes 300 by 175 pixels.
    int32_t cx = MulDiv(t.cx, base.cx, 4), cy = MulDiv(t.cy, base.cy, 8);
    int32_t x = MulDiv(t.x, base.cx, 4), y = MulDiv(t.y, base.cy, 8);
    if (t.style & DS_CENTER) {
        Rect area = GetWorkArea();
        Rect ownerRect{};
        const WindowHandle root = GetAncestorRoot(owner);
        // A dialog that is no child is centred over the rectangle set for its owner's root, else
        // over that root's own window if it isn't empty, else in the work area.
        if (!(t.style & WS_CHILD) && g_centreOver && g_centreOver->owner == root && root)
            area = g_centreOver->rect;
        else if (!(t.style & WS_CHILD) && GetWindowRect(root, &ownerRect) && !IsEmptyRect(ownerRect))
            area = ownerRect;
        // Half the spare space goes on each side: an area from 100 to 900 and a width of 300 give
        // x = 350. A dialog larger than the area sticks out on both sides.
        x = area.left + (area.Width() - cx) / 2;
        y = area.top + (area.Height() - cy) / 2;
    } else if (!(t.style & WS_CHILD) && owner) {
        // Template positions count from the owner's client area, while a top-level window is
        // placed in screen coordinates.
        Point origin{0, 0};
        ClientToScreen(owner, &origin);
        x += origin.x;
        y += origin.y;
    }
    // The dialog procedure must be in place before the first message reaches the window.
    int32_t defaultId = IDOK;
    // If several buttons have the default style the last one wins; with none, the default id stays
    // IDOK.
    for (const ControlTemplate& c : t.controls)
        if (c.className == kButtonClass && (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) defaultId = c.id;
    PendingDialog pending{proc, modal, base, defaultId};
    // A top-level dialog belongs to the root window even when the caller passes one of its
    // controls as owner.
    WindowHandle parent = (t.style & WS_CHILD) ? owner : GetAncestorRoot(owner);
    // WS_VISIBLE is taken out so that the window doesn't appear before its controls exist and
    // WM_INITDIALOG has run.
    WindowHandle dlg = CreateWindowEx(t.exStyle, kDialogClass, t.caption, t.style & ~WS_VISIBLE, x, y, cx, cy,
                                      parent, 0, &pending);
    detail::Window* w = detail::Find(dlg);
    if (!w) return 0;
    // Without a place of its own the dialog opens over its owner, wherever the owner is by then.
    w->placeOverOwner = !(t.style & WS_CHILD) && owner && ((t.style & DS_CENTER) || (t.x == 0 && t.y == 0));
    WindowHandle first = CreateTemplateControls(t, dlg, base);
    // Creating the controls can send messages to the dialog, such as WM_MEASUREITEM, and its
    // procedure may destroy the window in response. WM_INITDIALOG carries the same risk, hence the
    // second check.
    if (!detail::Find(dlg)) return 0;
    intptr_t focus = SendMessage(dlg, WM_INITDIALOG, static_cast<uintptr_t>(first), param);
    if (!detail::Find(dlg)) return 0;
    for (WindowHandle c : GetChildren(dlg))
        if (GetClassName(c) == kComboBoxClass) detail::AnnounceComboParts(c);
    // A zero answer to WM_INITDIALOG means that the dialog has dealt with the focus itself, so it
    // is left alone.
    if (focus && first) SetFocus(first);
    if ((t.style & WS_VISIBLE) && !modal) ShowWindow(dlg, SW_SHOW);
    return dlg;
}

intptr_t DialogWindowProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    detail::Window* w = detail::Find(h);
    if (!w) return 0;
    // The dialog procedure is installed here and this message returns at once, so it doesn't see
    // WM_CREATE. Messages that arrive earlier find no procedure and go to DefDlgProc.
    if (msg == WM_CREATE) {
        auto* cs = reinterpret_cast<CreateStruct*>(lParam);
        auto* p = static_cast<PendingDialog*>(cs->createParams);
        w->isDialog = true;
        // Null when a window of this class is created without a PendingDialog; it is then marked
        // as a dialog but has no procedure.
        if (p) {
            w->dialogProc = p->proc;
            w->modal = p->modal;
            w->baseUnits = p->base;
            w->defaultId = p->defaultId;
        }
        return 0;
    }
    DialogProc proc = w->dialogProc;
    intptr_t r = proc ? proc(h, msg, wParam, lParam) : 0;
    if (r) {
        if (ReturnsDirectly(msg)) return r;
        // The procedure may have destroyed the window, so the old pointer can't be used. For
        // ordinary messages its nonzero return only means "handled", and the answer is the stored
        // dialogResult.
        w = detail::Find(h);
        return w ? w->dialogResult : 0;
    }
    if (!detail::Find(h)) return 0;
    return DefDlgProc(h, msg, wParam, lParam);
}

// If the focus is outside the dialog, GetNextDlgTabItem starts from the first or last stop.
// Without stops the focus stays put.
void FocusNext(WindowHandle dlg, bool previous) {
    WindowHandle next = GetNextDlgTabItem(dlg, GetFocus(), previous);
    if (next) SetFocus(next);
}

} // namespace

namespace detail {
// Makes the file-local DialogWindowProc reachable from outside through namespace detail.
intptr_t DialogClassProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return DialogWindowProc(h, msg, wParam, lParam);
}
} // namespace detail

// Converts points to pixels at 96 per inch and adds 2 for the line height, then derives the width
// from it, rounded to the nearest pixel. At 9 points the height is 12 + 2 = 14 and the width 90 /
// 13 = 6. A size of zero or less counts as 9, and the backend's font can only raise the result.
Size DialogBaseUnits(const DialogTemplate& t) {
    int32_t points = t.pointSize > 0 ? t.pointSize : 9;
    int32_t height = static_cast<int32_t>(std::lround(points * 96.0 / 72.0)) + 2;
    // Where the text is drawn in a font wider or higher than the template's, the units grow with it,
    // so that a label as long as its control still fits.
    const Size real = detail::CurrentBackend().DialogFontBaseUnits(points);
    return {std::max((height * 6 + 6) / 13, real.cx), std::max(height, real.cy)};
}

// Converts in place with the base units stored when the dialog was created, each edge rounded on
// its own. With a base of 6 by 14, left 4 becomes 6 and top 8 becomes 14.
bool MapDialogRect(WindowHandle dialog, Rect* rect) {
    detail::Window* w = detail::Find(dialog);
    if (!w || !rect) return false;
    Size b = w->baseUnits;
    *rect = {MulDiv(rect->left, b.cx, 4), MulDiv(rect->top, b.cy, 8), MulDiv(rect->right, b.cx, 4),
             MulDiv(rect->bottom, b.cy, 8)};
    return true;
}

// Returns the first control created that is an enabled tab stop, or 0. A control that can't be
// created is skipped and the rest are still made.
WindowHandle CreateTemplateControls(const DialogTemplate& t, WindowHandle parent, Size base) {
    WindowHandle first = 0;
    WindowHandle previous = 0;
    for (const ControlTemplate& c : t.controls) {
        int32_t x = MulDiv(c.x, base.cx, 4), y = MulDiv(c.y, base.cy, 8);
        int32_t cx = MulDiv(c.cx, base.cx, 4), cy = MulDiv(c.cy, base.cy, 8);
        WindowHandle h = CreateWindowEx(c.exStyle, c.className, c.text, c.style | WS_CHILD, x, y, cx, cy,
                                        parent, c.id, nullptr);
        if (!h) continue;
        if (IsOwnerDrawnList(h)) {
            // The parent gives the item size before it is told to initialise.
            MeasureItemStruct m;
            m.ctlType = ODT_LISTBOX;
            m.ctlId = static_cast<uint32_t>(c.id);
            m.itemWidth = static_cast<uint32_t>(std::max(0, cx));
            // Preset so that a parent that doesn't answer WM_MEASUREITEM leaves a usable height.
            m.itemHeight = 16;
            SendMessage(parent, WM_MEASUREITEM, static_cast<uintptr_t>(c.id), reinterpret_cast<intptr_t>(&m));
            SendMessage(h, LB_SETITEMHEIGHT, 0, static_cast<intptr_t>(m.itemHeight));
        }
        // An auto-buddy up-down takes the control created just before it, so the template must
        // list the two in that order.
        if (GetClassName(h) == kUpDownClass && (c.style & UDS_AUTOBUDDY) && previous)
            SendMessage(h, UDM_SETBUDDY, static_cast<uintptr_t>(previous), 0);
        if (!first && (c.style & WS_TABSTOP) && !(c.style & WS_DISABLED)) first = h;
        previous = h;
    }
    return first;
}

// The root is stored, not the window passed in, so a dialog owned by any window under the same
// root is matched. The effect ends with this object's lifetime.
CentreDialogsOver::CentreDialogsOver(WindowHandle owner, const Rect& rect) {
    g_centreOver = CentreOver{GetAncestorRoot(owner), rect};
}

CentreDialogsOver::~CentreDialogsOver() {
    g_centreOver.reset();
}

// An unknown template id gives 0 here, where DialogBoxParam gives -1.
WindowHandle CreateDialogParam(uint32_t templateId, WindowHandle owner, DialogProc proc, intptr_t param) {
    const DialogTemplate* t = FindDialogTemplate(templateId);
    return t ? CreateDialogWindow(*t, owner, proc, param, false) : 0;
}

WindowHandle CreateDialogIndirectParam(const DialogTemplate& t, WindowHandle owner, DialogProc proc,
                                       intptr_t param) {
    return CreateDialogWindow(t, owner, proc, param, false);
}

// Returns the value passed to EndDialog, or -1 if the dialog wasn't created or its window vanished
// without one.
intptr_t DialogBoxIndirectParam(const DialogTemplate& t, WindowHandle owner, DialogProc proc,
                                intptr_t param) {
    WindowHandle root = GetAncestorRoot(owner);
    // Remembered before anything is disabled. In nested modal dialogs the root may already be
    // disabled by the outer one, and the inner one must not enable it again on leaving.
    bool ownerWasEnabled = root && IsWindowEnabled(root);
    WindowHandle dlg = CreateDialogWindow(t, owner, proc, param, true);
    if (!dlg) {
        if (!detail::Find(root)) return -1;
        // A dialog that ended itself in WM_INITDIALOG is gone already; its result is lost with it.
        return -1;
    }
    // A window destroyed without EndDialog counts as ended too, otherwise the loop would wait for
    // a mark that can't come.
    auto ended = [dlg] {
        detail::Window* w = detail::Find(dlg);
        return !w || w->modalEnded;
    };
    // EndDialog called during WM_INITDIALOG leaves the window in place but marked, so the dialog
    // is never shown and its result is read below.
    if (!ended()) {
        if (ownerWasEnabled) EnableWindow(root, false);
        ShowWindow(dlg, SW_SHOW);
        if (detail::CurrentBackend().Headless()) {
            if (Driver()) Driver()(dlg);
            // Let the driver's posted messages run; a dialog nobody answers is cancelled.
            for (int round = 0; round < 1000 && !ended(); ++round) {
                Message m;
                // An empty queue ends the wait instead of blocking, since a headless run has no
                // user to supply more input.
                if (!PeekMessage(&m, 0, 0, 0, PM_REMOVE)) break;
                if (m.message == WM_QUIT) {
                    // Posted again so that the outer message loop also sees the request to quit.
                    PostQuitMessage(static_cast<int32_t>(m.wParam));
                    break;
                }
                if (!IsDialogMessage(dlg, &m)) {
                    TranslateMessage(&m);
                    DispatchMessage(&m);
                }
            }
            // The dialog first gets the chance to cancel through its own IDCANCEL handling;
            // EndDialog forces the end only if that leaves it open.
            if (!ended()) SendMessage(dlg, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
            if (!ended()) EndDialog(dlg, IDCANCEL);
        } else {
            RunModalLoop(ended, [dlg](Message& m) { return IsDialogMessage(dlg, &m); });
            if (!ended()) EndDialog(dlg, IDCANCEL); // WM_QUIT arrived
        }
    }
    intptr_t result = -1;
    // Must be read before DestroyWindow, because the result is stored in the window.
    if (detail::Window* w = detail::Find(dlg)) result = w->modalResult;
    // The owner is enabled before the dialog is destroyed; a window that is still disabled can't
    // take the activation back, and another application's window might get it.
    if (ownerWasEnabled && detail::Find(root)) EnableWindow(root, true);
    DestroyWindow(dlg);
    if (detail::Find(root)) SetForegroundWindow(root);
    return result;
}

intptr_t DialogBoxParam(uint32_t templateId, WindowHandle owner, DialogProc proc, intptr_t param) {
    const DialogTemplate* t = FindDialogTemplate(templateId);
    return t ? DialogBoxIndirectParam(*t, owner, proc, param) : -1;
}

// Only marks and hides, since it is usually called from inside the dialog's own procedure, which
// still needs the window. A modeless dialog is therefore still to be destroyed by its creator.
// Windows that aren't dialogs are refused.
bool EndDialog(WindowHandle dialog, intptr_t result) {
    detail::Window* w = detail::Find(dialog);
    if (!w || !w->isDialog) return false;
    w->modalEnded = true;
    w->modalResult = result;
    ShowWindow(dialog, SW_HIDE);
    return true;
}

intptr_t DefDlgProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case WM_CLOSE:
        // Closing becomes an IDCANCEL command, so it runs the same code as the Cancel button and
        // Escape. The window is not destroyed here.
        SendMessage(h, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED),
                    static_cast<intptr_t>(GetDlgItem(h, IDCANCEL)));
        return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_INITDIALOG:
        return 0;
    case DM_GETDEFID: {
        detail::Window* d = detail::Find(h);
        // The id is in the low word and DC_HASDEFID in the high word, which tells a real answer
        // from the plain 0 for no default.
        return d && d->defaultId ? MakeLParam(d->defaultId, static_cast<int32_t>(DC_HASDEFID)) : 0;
    }
    case DM_SETDEFID: {
        detail::Window* d = detail::Find(h);
        if (!d) return 0;
        // The old button must lose its default look before defaultId is overwritten, as it is
        // found through that id. Only the two push button kinds are switched, so other controls
        // with these ids keep their style. Setting the same id again turns the button plain and
        // then back to default.
        if (WindowHandle old = GetDlgItem(h, d->defaultId); old && IsButtonKind(old, BS_DEFPUSHBUTTON))
            SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, 1);
        d->defaultId = static_cast<int32_t>(wParam);
        if (WindowHandle now = GetDlgItem(h, d->defaultId); now && IsButtonKind(now, BS_PUSHBUTTON))
            SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
        return 1;
    }
    case WM_ERASEBKGND: {
        // wParam carries a cairo context. Saving and restoring it keeps the grey source colour
        // from leaking into later drawing.
        cairo_t* cr = reinterpret_cast<cairo_t*>(wParam);
        if (cr) {
            cairo_save(cr);
            cairo_set_source_rgb(cr, 240 / 255.0, 240 / 255.0, 240 / 255.0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        return 1;
    }
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

// True means that the message is used up, either as a dialog key or because it was dispatched
// here, so the caller must not dispatch it again. False means that it belongs to a window outside
// this dialog.
bool IsDialogMessage(WindowHandle dialog, Message* msg) {
    if (!msg || !IsWindow(dialog) || (msg->window != dialog && !IsChild(dialog, msg->window))) return false;
    if (msg->message == WM_KEYDOWN) {
        detail::Window* focus = detail::Find(msg->window);
        // Despite the variable's name, the test is for ES_WANTRETURN: only edit fields with that
        // style keep the Return key for themselves.
        bool multiline = focus && GetClassName(msg->window) == kEditClass && (focus->style & ES_WANTRETURN);
        switch (msg->wParam) {
        case VK_RETURN:
            if (!multiline) {
                int32_t id = IDOK;
                // A focused push button is pressed itself; otherwise Return goes to the default
                // id, and to IDOK if there is none.
                if (IsButtonKind(msg->window, BS_PUSHBUTTON) || IsButtonKind(msg->window, BS_DEFPUSHBUTTON))
                    id = GetDlgCtrlID(msg->window);
                else if (detail::Window* d = detail::Find(dialog); d && d->defaultId)
                    id = d->defaultId;
                WindowHandle button = GetDlgItem(dialog, id);
                // A disabled button swallows the key without a command. With no such button the
                // command is still sent, with a zero handle, so a dialog can handle the id without
                // showing a button.
                if (!button || IsWindowEnabled(button))
                    SendMessage(dialog, WM_COMMAND, MakeWParam(id, BN_CLICKED),
                                static_cast<intptr_t>(button));
                return true;
            }
            break;
        case VK_ESCAPE: {
            WindowHandle cancel = GetDlgItem(dialog, IDCANCEL);
            if (!cancel || IsWindowEnabled(cancel))
                SendMessage(dialog, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED),
                            static_cast<intptr_t>(cancel));
            return true;
        }
        case VK_TAB:
            FocusNext(dialog, GetKeyState(VK_SHIFT) < 0);
            return true;
        default:
            break;
        }
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return true;
}

// Looks only at siblings after the label and doesn't wrap round. Hidden and disabled controls,
// other labels and group boxes are passed over; 0 means that nothing suitable follows.
WindowHandle MnemonicTarget(WindowHandle label) {
    const std::vector<WindowHandle> siblings = GetChildren(GetParent(label));
    auto it = std::find(siblings.begin(), siblings.end(), label);
    if (it == siblings.end()) return 0;
    for (++it; it != siblings.end(); ++it) {
        detail::Window* w = detail::Find(*it);
        if (!w || !w->Visible() || !w->Enabled()) continue;
        if (platform::EqualsNoCase(GetClassName(*it), kStaticClass) || IsButtonKind(*it, BS_GROUPBOX))
            continue;
        return *it;
    }
    return 0;
}

// Searches direct children only, so controls on a nested page aren't found. If ids repeat, the
// first match is returned.
WindowHandle GetDlgItem(WindowHandle dialog, int32_t id) {
    for (WindowHandle c : GetChildren(dialog))
        if (GetWindowLongPtr(c, GWLP_ID) == id) return c;
    return 0;
}

int32_t GetDlgCtrlID(WindowHandle control) {
    return static_cast<int32_t>(GetWindowLongPtr(control, GWLP_ID));
}

intptr_t SendDlgItemMessage(WindowHandle dialog, int32_t id, uint32_t msg, uintptr_t wParam,
                            intptr_t lParam) {
    WindowHandle c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

bool SetDlgItemText(WindowHandle dialog, int32_t id, std::u16string_view text) {
    WindowHandle c = GetDlgItem(dialog, id);
    return c && SetWindowText(c, text);
}

std::u16string GetDlgItemText(WindowHandle dialog, int32_t id) {
    return GetWindowText(GetDlgItem(dialog, id));
}

// Accepts spaces on both sides, and a minus sign only when isSigned is set. Other characters, an
// empty field or a value out of range give 0 with ok set to false, so a caller that must tell this
// from a real 0 has to pass ok.
uint32_t GetDlgItemInt(WindowHandle dialog, int32_t id, bool* ok, bool isSigned) {
    std::u16string t = GetDlgItemText(dialog, id);
    size_t i = 0;
    while (i < t.size() && t[i] == u' ')
        ++i;
    bool negative = false;
    if (isSigned && i < t.size() && t[i] == u'-') {
        negative = true;
        ++i;
    }
    uint64_t v = 0;
    size_t digits = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i, ++digits) {
        v = v * 10 + (t[i] - u'0');
        // Stops long input before it can overflow 64 bits. The break leaves i on the current
        // digit, so the end-of-text test below fails: 4294967296 is rejected at its last digit.
        if (v > 0xFFFFFFFFull) break;
    }
    while (i < t.size() && t[i] == u' ')
        ++i;
    // The negative limit is one larger than the positive one, so -2147483648 is accepted and
    // 2147483648 is not.
    bool good = digits > 0 && i == t.size() &&
                (isSigned ? v <= (negative ? 0x80000000ull : 0x7FFFFFFFull) : v <= 0xFFFFFFFFull);
    if (ok) *ok = good;
    if (!good) return 0;
    // Negating in 64 bits also works for 2147483648, which has no positive 32-bit signed form. -5
    // comes back as 0xFFFFFFFB, for the caller to cast to a signed type.
    return negative ? static_cast<uint32_t>(-static_cast<int64_t>(v)) : static_cast<uint32_t>(v);
}

bool SetDlgItemInt(WindowHandle dialog, int32_t id, uint32_t value, bool isSigned) {
    // The same bits give different text: 0xFFFFFFFF is written as -1 when signed and as 4294967295
    // otherwise.
    std::string s = isSigned ? std::to_string(static_cast<int32_t>(value)) : std::to_string(value);
    return SetDlgItemText(dialog, id, std::u16string(s.begin(), s.end()));
}

bool CheckDlgButton(WindowHandle dialog, int32_t id, uint32_t check) {
    WindowHandle c = GetDlgItem(dialog, id);
    if (!c) return false;
    SendMessage(c, BM_SETCHECK, check, 0);
    return true;
}

uint32_t IsDlgButtonChecked(WindowHandle dialog, int32_t id) {
    return static_cast<uint32_t>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

// Both ends of the id range are included, and ids outside it are untouched. If check lies outside
// the range, every button in it is cleared.
bool CheckRadioButton(WindowHandle dialog, int32_t first, int32_t last, int32_t check) {
    for (WindowHandle c : GetChildren(dialog)) {
        int32_t id = GetDlgCtrlID(c);
        if (id >= first && id <= last)
            SendMessage(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return true;
}

namespace {
// The dialog's tab stops in order; a shown page of a sheet (a dialog inside the dialog) lends its own
// stops in its place.
void CollectTabStops(WindowHandle parent, std::vector<WindowHandle>& stops) {
    for (WindowHandle c : GetChildren(parent)) {
        detail::Window* w = detail::Find(c);
        // A hidden or disabled page is skipped together with all its controls, so only the page in
        // view adds stops.
        if (!w || !w->Visible() || !w->Enabled()) continue;
        if (w->isDialog && (w->style & WS_CHILD))
            CollectTabStops(c, stops);
        else if (w->style & WS_TABSTOP)
            stops.push_back(c);
    }
}
} // namespace

WindowHandle GetNextDlgTabItem(WindowHandle dialog, WindowHandle control, bool previous) {
    std::vector<WindowHandle> stops;
    CollectTabStops(dialog, stops);
    if (stops.empty()) return 0;
    // The focus may be inside a stop, as in a combo box's edit field.
    auto it = stops.end();
    // Climbs from the control through its parents until one is a stop, and gives up at the dialog
    // itself.
    for (WindowHandle c = control; c && c != dialog && it == stops.end(); c = GetParent(c))
        it = std::find(stops.begin(), stops.end(), c);
    if (it == stops.end()) return previous ? stops.back() : stops.front();
    size_t i = static_cast<size_t>(it - stops.begin());
    // Wraps at both ends. With three stops, going back from index 0 gives (0 + 3 - 1) % 3 = 2, and
    // going on from 2 gives 0. Adding the size first keeps the unsigned index from dropping below
    // zero.
    return previous ? stops[(i + stops.size() - 1) % stops.size()] : stops[(i + 1) % stops.size()];
}

// The driver is called with each modal dialog shown under a headless backend. An empty one removes
// it, and such dialogs are then cancelled unless messages already queued end them.
void SetModalDriver(ModalDriver driver) {
    Driver() = std::move(driver);
}
const ModalDriver& GetModalDriver() {
    return Driver();
}

} // namespace platform::ui
