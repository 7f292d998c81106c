// Window table, classes, creation, destruction and the window properties.
#include "platform/ui/window.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/base/process_id.h"
#include "platform/ipc/window_handles.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/backend.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/paint.h"
#include "platform/ui/resource.h"

namespace platform::ui {
namespace detail {
namespace {

// Keeps this process's windows in one table and carries out their creation, destruction, showing,
// activation, focus, scroll bars and file drops on it. A call typically finds the Window record by
// handle, changes it, tells the backend and sends the messages that belong to the change; on the
// UI thread these run the window procedure before returning. Such a procedure may destroy windows,
// so code that goes on after a send looks its handle up again instead of keeping the pointer. The
// shared record behind S() has no lock: SendMessage passes calls from other threads to
// SendFromOtherThread and calls for other processes' handles to the IPC layer. A class must be
// registered before a window of it can be created.
struct State {
    std::map<WindowHandle, std::unique_ptr<Window>> windows; // serials grow: creation order
    std::vector<WindowClass> classes;
    bool remoteInstalled = false;
    // 0 means that no watch is installed, which WatchRemoteMessages tests so as not to add a
    // second one.
    WatchId remoteWatch = 0;
    // Number of live RemoteDeliveryHold objects; the watch goes when it rises from 0 and comes
    // back when it falls to 0.
    int remoteHolds = 0;
    WindowHandle focus = 0;
    WindowHandle capture = 0;
    // Holds the handle of a top-level window, as ActivateTop stores the root and not the child it
    // was asked about.
    WindowHandle active = 0;
    // Indexed by virtual key code, true while the key is down as far as the handled messages tell.
    std::array<bool, 256> keys{};
    // Alt went down (as the backend saw its events, ahead of the queue) and no other key, button or
    // window manager's move came since.
    bool altAlone = false;
    // The cursor shows while this is 0 or more, so it starts out visible.
    int32_t cursorCount = 0;
    uint32_t cursor = IDC_ARROW;
    std::unordered_map<DropHandle, std::vector<std::u16string>> drops;
    std::unordered_map<DropHandle, std::pair<Point, bool>> dropPoints; // the point, inside the client area
    // Counts up from 1, so 0 is not handed out as a drop and a finished handle does not come to
    // mean a later drop.
    DropHandle nextDrop = 1;
};

// The record is built on the first call, so it can be used whatever order the static objects of
// other source files are initialised in.
State& S() {
    static State s;
    return s;
}

// A default id means that no thread has been noted yet, and IsUiThread then accepts any caller.
std::atomic<std::thread::id> uiThread{};

uint32_t ProcessId() {
    return platform::CurrentProcessId();
}

// Folds only a to z by subtracting 32, independent of the locale: "Button" equals "BUTTON", while
// letters outside that range must match exactly.
bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The result points into the class vector, so it holds only until a class is added or removed;
// copy what is needed from it.
const WindowClass* FindClass(std::u16string_view name) {
    RegisterBuiltinClasses();
    for (const auto& c : S().classes)
        if (SameName(c.name, name)) return &c;
    return nullptr;
}

// The client size travels as two 16-bit halves: 800 by 600 gives the lParam 0x02580320.
void SendSize(Window& w) {
    Size s = w.ClientSize();
    uint32_t kind = w.maximized ? SIZE_MAXIMIZED : (w.minimized ? SIZE_MINIMIZED : SIZE_RESTORED);
    SendMessage(w.handle, WM_SIZE, kind, MakeLParam(s.cx, s.cy));
}

} // namespace

Window::~Window() {
    if (surface) cairo_surface_destroy(surface);
}

bool Window::Visible() const {
    return (style & WS_VISIBLE) != 0;
}
bool Window::Enabled() const {
    return (style & WS_DISABLED) == 0;
}

// Gives null for 0, for a handle of another process and for a window already erased. A window in
// the middle of DestroyWindow is still found, so callers that care must test destroying. The
// pointer stays good while other windows come and go, because the map holds each Window through a
// unique_ptr.
Window* Find(WindowHandle h) {
    if (h == 0 || HandleProcess(h) != ProcessId()) return nullptr;
    auto& ws = S().windows;
    auto it = ws.find(h);
    return it == ws.end() ? nullptr : it->second.get();
}

// Returns a copy of the handles, so a caller may create or destroy windows while walking it, but
// has to look each handle up before use.
std::vector<WindowHandle> AllWindows() {
    std::vector<WindowHandle> out;
    for (auto& [handle, w] : S().windows)
        out.push_back(w->handle);
    return out;
}

bool IsUiThread() {
    std::thread::id id = uiThread.load();
    return id == std::thread::id{} || id == std::this_thread::get_id();
}

// The exchange succeeds only while no thread is noted, so the first caller becomes the UI thread
// and later calls change nothing.
void NoteUiThread() {
    std::thread::id none{};
    uiThread.compare_exchange_strong(none, std::this_thread::get_id());
}

// The window keeps ownership of the surface returned, and a later call after a size change
// destroys it, so callers must not hold on to it. An empty client area still gets a surface of 1
// by 1.
cairo_surface_t* EnsureSurface(Window& w) {
    Size s = w.ClientSize();
    int cw = std::max(1, s.cx), ch = std::max(1, s.cy);
    if (w.surface && cairo_image_surface_get_width(w.surface) == cw &&
        cairo_image_surface_get_height(w.surface) == ch)
        return w.surface;
    cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cw, ch);
    cairo_t* cr = cairo_create(fresh);
    // A new ARGB32 surface starts transparent. Painting it white first gives the part the old
    // picture does not reach a defined colour: growing from 100 to 150 pixels wide leaves 50 white
    // columns.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (w.surface) {
        // Keep what was drawn so that a growing window only repaints the new band.
        cairo_set_source_surface(cr, w.surface, 0, 0);
        cairo_paint(cr);
        cairo_surface_destroy(w.surface);
    }
    cairo_destroy(cr);
    w.surface = fresh;
    return fresh;
}

// The id goes into the low word and the code into the high word, so id 5 with code 1 arrives as
// 0x10005; an id above 0xFFFF loses its upper bits. An owned window has no parent in this sense
// and sends nothing.
void NotifyParentCommand(WindowHandle control, uint32_t code) {
    Window* w = Find(control);
    if (!w || !w->parent) return;
    SendMessage(w->parent, WM_COMMAND, MakeWParam(static_cast<uint32_t>(w->id), code),
                static_cast<intptr_t>(control));
}

// The parent receives only the header's address, so a larger record such as NmTreeView must begin
// with its NotifyHeader for the parent to reach the rest by a cast. The three header fields are
// filled in here, whatever the caller put there. Returns the parent's answer, or 0 without a
// parent.
intptr_t NotifyParent(WindowHandle control, NotifyHeader* header, int32_t code) {
    Window* w = Find(control);
    if (!w || !w->parent) return 0;
    header->from = control;
    header->idFrom = static_cast<uintptr_t>(w->id);
    header->code = code;
    return SendMessage(w->parent, WM_NOTIFY, static_cast<uintptr_t>(w->id),
                       reinterpret_cast<intptr_t>(header));
}

void NoteModifiers(bool shift, bool control, bool alt) {
    auto& keys = S().keys;
    keys[VK_SHIFT] = shift;
    keys[VK_CONTROL] = control;
    keys[VK_MENU] = alt;
}

void NoteAltPressed() {
    S().altAlone = true;
}

void ForgetAltAlone() {
    S().altAlone = false;
}

void SendSizeMessage(WindowHandle h) {
    if (Window* w = Find(h)) SendSize(*w);
}

// Key messages change one entry. Mouse messages carry the state of all three buttons, Shift and
// Control in wParam, so each of them overwrites those five entries and so corrects a release that
// was missed. Alt is not among those flags and keeps its entry.
void TrackKeyState(const Message& m) {
    auto& keys = S().keys;
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
        if (m.wParam < keys.size()) keys[m.wParam] = down;
        // Alt itself must not clear the flag, since its own key-down, repeated while it is held,
        // passes through here too.
        if (down && m.wParam != VK_MENU) S().altAlone = false;
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        S().altAlone = false;
        [[fallthrough]];
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
        keys[VK_LBUTTON] = (m.wParam & MK_LBUTTON) != 0;
        keys[VK_RBUTTON] = (m.wParam & MK_RBUTTON) != 0;
        keys[VK_MBUTTON] = (m.wParam & MK_MBUTTON) != 0;
        keys[VK_SHIFT] = (m.wParam & MK_SHIFT) != 0;
        keys[VK_CONTROL] = (m.wParam & MK_CONTROL) != 0;
        break;
    default:
        break;
    }
}

// The handlers are installed once, with the first window created; later calls only reopen the
// endpoint, and only for top-level windows.
void InstallRemoteDelivery(bool topLevel) {
    auto& st = S();
    if (st.remoteInstalled) {
        // Other processes find a new window's endpoint in the runtime folder as it is now (a test
        // gives each case a folder of its own): bound anew there when it changed.
        if (topLevel) platform::OpenMessageEndpoint();
        return;
    }
    st.remoteInstalled = true;
    // Messages from our other processes arrive on the message socket and are dispatched in this loop.
    platform::SetWindowMessageHandler(
        [](WindowHandle target, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
            return Find(target) ? SendMessage(target, msg, wParam, lParam) : 0;
        });
    // A minimized or hidden window has to be brought back before it is made active, so restoring
    // or showing comes first and SetForegroundWindow last.
    platform::SetActivationHandler([](WindowHandle target) {
        if (IsIconic(target))
            ShowWindow(target, SW_RESTORE);
        else if (!IsWindowVisible(target))
            ShowWindow(target, SW_SHOW);
        SetForegroundWindow(target);
    });
    WatchRemoteMessages();
}

// Does nothing without a valid descriptor or while a watch exists, so it may be called repeatedly.
void WatchRemoteMessages() {
    auto& st = S();
    int fd = platform::MessagePollFd();
    if (fd >= 0 && st.remoteWatch == 0)
        st.remoteWatch = AddWatch(fd, [] {
            platform::DispatchPendingMessages();
            return true;
        });
}

// Holds may nest: only the outermost one removes the watch, the inner ones merely count.
RemoteDeliveryHold::RemoteDeliveryHold() {
    auto& st = S();
    if (st.remoteHolds++ == 0 && st.remoteWatch != 0) {
        RemoveWatch(st.remoteWatch);
        st.remoteWatch = 0;
    }
}

// Before the first window there is no delivery to resume, so the watch is put back only when the
// handlers have been installed.
RemoteDeliveryHold::~RemoteDeliveryHold() {
    auto& st = S();
    // What arrived meanwhile is still queued on the socket: the watch finds it in the next loop turn.
    if (--st.remoteHolds == 0 && st.remoteInstalled) WatchRemoteMessages();
}

} // namespace detail

using detail::Find;
using detail::S;
using detail::Window;

// Refuses an empty name, a null procedure and a name that differs from a registered one only in
// the case of a to z. The class is stored as a copy, so the caller's record may go afterwards.
bool RegisterClass(const WindowClass& cls) {
    if (cls.name.empty() || !cls.proc) return false;
    for (const auto& c : S().classes)
        if (detail::SameName(c.name, cls.name)) return false;
    S().classes.push_back(cls);
    return true;
}

// Existing windows go on working, since each copied the name, style, procedure and cursor at
// creation. Only the background is looked up later, and erasing falls back to white once the class
// is gone.
bool UnregisterClass(std::u16string_view name) {
    auto& cs = S().classes;
    auto it = std::find_if(cs.begin(), cs.end(),
                           [&](const WindowClass& c) { return detail::SameName(c.name, name); });
    if (it == cs.end()) return false;
    cs.erase(it);
    return true;
}

// Enters the window in the table, tells the backend, then sends WM_CREATE, WM_SIZE and WM_MOVE,
// and shows the window last, so its procedure has set itself up before anything appears. Returns 0
// for an unknown class, for a child without a living parent, when WM_CREATE answers -1, and when
// the window was destroyed on the way. menuOrId is the id of a child but the menu of any other
// window.
WindowHandle CreateWindowEx(uint32_t exStyle, std::u16string_view className, std::u16string_view title,
                            uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                            WindowHandle parent, intptr_t menuOrId, void* createParam) {
    detail::NoteUiThread();
    const WindowClass* cls = detail::FindClass(className);
    if (!cls) return 0;
    if ((style & WS_CHILD) && !Find(parent)) return 0;
    auto& st = S();
    // The handle is made only after class and parent have been checked, as the returns above
    // release nothing.
    WindowHandle fresh = platform::CreateWindowHandle();
    if (fresh == kNoWindow) return 0;
    detail::InstallRemoteDelivery((style & WS_CHILD) == 0);
    auto owned = std::make_unique<Window>();
    Window& w = *owned;
    w.handle = fresh;
    w.className = cls->name;
    w.classStyle = cls->style;
    w.proc = cls->proc;
    w.cursor = cls->cursor;
    w.exStyle = exStyle;
    w.style = style & ~WS_VISIBLE; // shown below, after creation
    w.text = std::u16string(title);
    w.acceptFiles = (exStyle & WS_EX_ACCEPTFILES) != 0;
    if (style & WS_CHILD) {
        w.parent = parent;
        w.id = menuOrId;
    } else {
        // Without WS_CHILD the parent argument names an owner: the window is not listed among its
        // children and its position is not relative to it, but DestroyWindow takes it down
        // together with the owner.
        w.owner = parent;
        w.menu = static_cast<MenuHandle>(menuOrId);
    }
    // The default value in x decides for y as well, and the one in width decides for height,
    // whatever those two hold.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = 800;
        height = 600;
    }
    // Right and bottom are exclusive: x 10 with width 300 gives 10 to 310. A negative size counts
    // as 0.
    w.rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
    w.normalRect = w.rect;
    WindowHandle h = w.handle;
    // The entry must exist before the backend and WM_CREATE see the handle, as every call made
    // from there goes through Find. Moving the unique_ptr leaves the Window where it is, so w
    // remains valid.
    st.windows.emplace(h, std::move(owned));
    if (Window* p = Find(parent); p && (style & WS_CHILD)) p->children.push_back(h);

    detail::CurrentBackend().WindowCreated(w);
    CreateStruct cs;
    cs.createParams = createParam;
    cs.menu = static_cast<MenuHandle>(menuOrId);
    cs.parent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = style;
    cs.exStyle = exStyle;
    // The views need not end in a null, which the pointers in CreateStruct require. The copies
    // last until this function returns, so a procedure that wants the names later must copy them.
    std::u16string nameCopy(title), classCopy(cls->name);
    cs.name = nameCopy.c_str();
    cs.className = classCopy.c_str();
    intptr_t r = SendMessage(h, WM_CREATE, 0, reinterpret_cast<intptr_t>(&cs));
    if (!Find(h)) return 0;
    // A procedure that answers -1 refuses the window, which by now is known to the backend and the
    // parent and so needs the full DestroyWindow.
    if (r == -1) {
        DestroyWindow(h);
        return 0;
    }
    if (Window* again = Find(h)) detail::SendSize(*again);
    if (Find(h)) SendMessage(h, WM_MOVE, 0, MakeLParam(x, y));
    if (!Find(h)) return 0;
    if (style & WS_VISIBLE) ShowWindow(h, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    return Find(h) ? h : 0;
}

// Goes from the outside in: owned windows, hiding, WM_DESTROY, the children, WM_NCDESTROY, and
// last the backend, the table and the handle. The window and its children thus still exist while
// WM_DESTROY runs. The destroying flag, set first, makes a second call from one of those handlers
// return false instead of starting over.
bool DestroyWindow(WindowHandle h) {
    Window* w = Find(h);
    if (!w || w->destroying) return false;
    w->destroying = true;
    // Owned windows (dialogs of this window) go first, as their owner disappears.
    for (WindowHandle other : detail::AllWindows())
        if (Window* o = Find(other); o && o->owner == h && !o->destroying) DestroyWindow(other);
    auto& st = S();
    // Cleared before any message goes out, so that handlers asking for the focus, capture or
    // active window do not get the one going away. No WM_KILLFOCUS or WM_ACTIVATE is sent for it
    // here.
    if (st.focus == h) st.focus = 0;
    if (st.capture == h) st.capture = 0;
    if (st.active == h) st.active = 0;
    if (w->Visible()) {
        w->style &= ~WS_VISIBLE;
        detail::CurrentBackend().WindowShown(*w);
    }
    SendMessage(h, WM_DESTROY, 0, 0);
    if ((w = Find(h)) == nullptr) return true;
    // Each child removes itself from w->children as it is destroyed, so the loop has to walk a
    // copy.
    std::vector<WindowHandle> kids = w->children;
    for (WindowHandle c : kids)
        DestroyWindow(c);
    SendMessage(h, WM_NCDESTROY, 0, 0);
    detail::ForgetTimers(h);
    if ((w = Find(h)) == nullptr) return true;
    // A modal window destroyed without an answer counts as ended with result 0.
    if (w->modal && !w->modalEnded) {
        w->modalEnded = true;
        w->modalResult = 0;
    }
    detail::CurrentBackend().WindowDestroyed(*w);
    if (Window* p = Find(w->parent)) {
        auto& v = p->children;
        v.erase(std::remove(v.begin(), v.end(), h), v.end());
    }
    // A top-level window owns its menu, so the menu handle is no longer usable after this.
    if (w->menu && !(w->style & WS_CHILD)) DestroyMenu(w->menu);
    // Frees the Window, so w dangles from here on and only the handle's value may be used.
    st.windows.erase(h);
    platform::DestroyWindowHandle(h);
    return true;
}

intptr_t CallWindowProc(WindowProc proc, WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return proc ? proc(w, msg, wParam, lParam) : 0;
}

// What a window does with messages its own procedure passes on; unknown messages answer 0.
// WM_CLOSE destroys the window at once, so one that wants to ask the user first must handle that
// message itself.
intptr_t DefWindowProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    Window* w = Find(h);
    if (!w) return 0;
    switch (msg) {
    case WM_CLOSE:
        DestroyWindow(h);
        return 0;
    case WM_SETTEXT: {
        const char16_t* t = reinterpret_cast<const char16_t*>(lParam);
        w->text = t ? std::u16string(t) : std::u16string();
        detail::CurrentBackend().WindowTextChanged(*w);
        return 1;
    }
    case WM_GETTEXT: {
        char16_t* buf = reinterpret_cast<char16_t*>(lParam);
        if (!buf || wParam == 0) return 0;
        // wParam counts the terminating null: a text of 5 characters with wParam 4 gives 3
        // characters and the null, and returns 3.
        size_t n = std::min<size_t>(w->text.size(), wParam - 1);
        std::copy_n(w->text.data(), n, buf);
        buf[n] = 0;
        return static_cast<intptr_t>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<intptr_t>(w->text.size());
    case WM_PAINT: {
        PaintStruct ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        cairo_t* cr = reinterpret_cast<cairo_t*>(wParam);
        if (!cr) return 0;
        uint32_t bg = 0xFFFFFF;
        // The colour is read with red in the high byte, so 0x336699 becomes 0.2, 0.4 and 0.6.
        for (const auto& c : S().classes)
            if (detail::SameName(c.name, w->className)) bg = c.background;
        cairo_save(cr);
        cairo_set_source_rgb(cr, ((bg >> 16) & 0xFF) / 255.0, ((bg >> 8) & 0xFF) / 255.0,
                             (bg & 0xFF) / 255.0);
        cairo_paint(cr);
        cairo_restore(cr);
        return 1;
    }
    case WM_QUERYENDSESSION:
        return 1;
    case WM_SYSCHAR:
        // Alt with a letter no accelerator took: the menu whose title has that letter.
        if (Window* top = Find(GetAncestorRoot(h)); top && top->menu)
            detail::CurrentBackend().MenuBarKey(*top, static_cast<char16_t>(wParam));
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Alt pressed and let go alone enters the menu bar, as F10 does.
        if (wParam == VK_MENU && S().altAlone) {
            S().altAlone = false;
            if (Window* top = Find(GetAncestorRoot(h)); top && top->menu)
                detail::CurrentBackend().MenuBarKey(*top, 0);
        }
        return 0;
    // GetKeyState is negative while a key is down, so the two tests hold when neither Shift nor
    // Control is pressed.
    case WM_KEYDOWN:
        // F10 alone enters the menu bar.
        if (wParam == VK_F1 + 9 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0)
            if (Window* top = Find(GetAncestorRoot(h)); top && top->menu)
                detail::CurrentBackend().MenuBarKey(*top, 0);
        return 0;
    case WM_NCLBUTTONDOWN:
        // When the backend does not begin a drag, the messages for the start and end of a move are
        // sent here one after the other, so a window that waits for the end still gets it.
        if (wParam == HTCAPTION &&
            !detail::CurrentBackend().BeginMoveDrag(*w, {XFromLParam(lParam), YFromLParam(lParam)})) {
            SendMessage(h, WM_ENTERSIZEMOVE, 0, 0);
            SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
        }
        return 0;
    case WM_SETFONT:
        w->font = wParam;
        // The backend shows the text of a rich edit (the font page's sample), a button or a combo box in
        // the font given.
        if (w->className == kRichEditClass || w->className == kButtonClass || w->className == kComboBoxClass)
            detail::CurrentBackend().ControlChanged(*w);
        return 0;
    case WM_GETFONT:
        return static_cast<intptr_t>(w->font);
    // A child passes the question up, so the top-level window's cursor applies unless a procedure
    // on the way answers otherwise.
    case WM_SETCURSOR:
        if (w->parent) return SendMessage(w->parent, WM_SETCURSOR, wParam, lParam);
        SetCursor(w->cursor ? w->cursor : IDC_ARROW);
        return 0;
    default:
        return 0;
    }
}

bool IsLocalHandle(WindowHandle w) {
    return w != 0 && HandleProcess(w) == detail::ProcessId();
}

// Picks the route by handle and thread: another process through IPC, another thread through
// SendFromOtherThread, otherwise a direct call that may nest. 0 is returned for an unknown window
// and for a missing remote answer as well, so it cannot be told from a procedure's own 0.
intptr_t SendMessage(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (h == 0) return 0;
    if (!IsLocalHandle(h)) return platform::SendMessageToWindow(h, msg, wParam, lParam).value_or(0);
    if (!detail::IsUiThread()) return detail::SendFromOtherThread(h, msg, wParam, lParam);
    Window* w = Find(h);
    if (!w || !w->proc) return 0;
    return w->proc(h, msg, wParam, lParam);
}

// Reports delivery, not the procedure's answer. On the UI thread the message is handled before
// this returns; from another thread it is only posted, so anything lParam points to must outlive
// the call.
bool SendNotifyMessage(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (!IsLocalHandle(h)) return h != 0 && platform::SendNotifyMessageToWindow(h, msg, wParam, lParam);
    if (!detail::IsUiThread()) return PostMessage(h, msg, wParam, lParam);
    if (!Find(h)) return false;
    SendMessage(h, msg, wParam, lParam);
    return true;
}

// A window under destruction no longer counts as one here, although Find still returns it.
bool IsWindow(WindowHandle h) {
    if (h == 0) return false;
    if (!IsLocalHandle(h)) return platform::IsWindowAlive(h);
    Window* w = Find(h);
    return w && !w->destroying;
}

// Needs the window and each of its parents to be visible; an owner's state does not matter.
bool IsWindowVisible(WindowHandle h) {
    for (Window* w = Find(h); w; w = Find(w->parent)) {
        if (!w->Visible()) return false;
        if (!w->parent) return true;
    }
    return false;
}

bool IsWindowEnabled(WindowHandle h) {
    Window* w = Find(h);
    return w && w->Enabled();
}

// Finds descendants at any depth. A window is not its own child, and owned windows do not count.
bool IsChild(WindowHandle parent, WindowHandle h) {
    for (Window* w = Find(h); w && w->parent; w = Find(w->parent))
        if (w->parent == parent) return true;
    return false;
}

bool IsZoomed(WindowHandle h) {
    Window* w = Find(h);
    return w && w->maximized;
}

bool IsIconic(WindowHandle h) {
    Window* w = Find(h);
    return w && w->minimized;
}

// Falls back to the owner, unlike GetAncestorRoot, which climbs parents only and so stops at an
// owned dialog itself.
WindowHandle GetParent(WindowHandle h) {
    Window* w = Find(h);
    if (!w) return 0;
    return w->parent ? w->parent : w->owner;
}

WindowHandle GetAncestorRoot(WindowHandle h) {
    Window* w = Find(h);
    while (w && w->parent)
        w = Find(w->parent);
    return w ? w->handle : 0;
}

std::u16string GetClassName(WindowHandle h) {
    Window* w = Find(h);
    return w ? w->className : std::u16string();
}

// Visits the top-level windows that existed at the start: those the callback creates are missed,
// those it destroys are skipped. False means that the callback stopped the walk.
bool EnumWindows(const std::function<bool(WindowHandle)>& callback) {
    for (WindowHandle h : detail::AllWindows()) {
        Window* w = Find(h);
        if (w && !w->parent && !w->destroying && !callback(h)) return false;
    }
    return true;
}

std::vector<WindowHandle> GetChildren(WindowHandle h) {
    Window* w = Find(h);
    return w ? w->children : std::vector<WindowHandle>{};
}

namespace {
// Centres a top-level window on its owner's window, kept inside the work area.
void PlaceOverOwner(Window& w) {
    w.placeOverOwner = false;
    Window* owner = Find(GetAncestorRoot(w.owner));
    if (!owner || !owner->Visible()) return;
    const Rect o = owner->rect, area = detail::CurrentBackend().WorkArea();
    const int32_t cx = w.rect.Width(), cy = w.rect.Height();
    // An owner from 100 to 900 is 800 wide, so a window of 300 starts at 100 + 500 / 2 = 350.
    int32_t x = o.left + (o.Width() - cx) / 2, y = o.top + (o.Height() - cy) / 2;
    // The lower bound is applied last, so a window larger than the work area keeps its top left
    // corner inside: with an area of 0 to 1000 and a width of 1200, x is first cut to -200 and
    // then raised to 0.
    x = std::max(area.left, std::min(x, area.right - cx));
    y = std::max(area.top, std::min(y, area.bottom - cy));
    if (x == w.rect.left && y == w.rect.top) return;
    w.rect = {x, y, x + cx, y + cy};
    if (!w.maximized) w.normalRect = w.rect;
    detail::CurrentBackend().WindowMoved(w);
}

// A new top-level window of a program does not cover one of its windows already there: from each window
// whose corner it would take it steps right and down by the title bar's height, back to the work area's
// corner where it would leave the work area.
void CascadeFromSiblings(Window& w) {
    if (w.parent || w.owner || w.isDialog || w.maximized || w.minimized) return;
    std::vector<Rect> others;
    int32_t step = 0;
    for (WindowHandle h : detail::AllWindows()) {
        const Window* o = Find(h);
        if (o && o != &w && !o->parent && !o->isDialog && o->everShown && o->Visible() &&
            detail::SameName(o->className, w.className))
            others.push_back(o->maximized ? o->normalRect : o->rect);
    }
    // Windows of our other processes count too, and the first caption height they report that is
    // not 0 becomes the step.
    for (const detail::Backend::ProgramWindow& p : detail::CurrentBackend().OtherProcessWindows(w)) {
        others.push_back(p.frame);
        if (!step) step = p.caption;
    }
    if (others.empty()) return;
    if (step <= 0) step = GetSystemMetrics(SM_CYCAPTION);
    const Rect area = detail::CurrentBackend().WorkArea();
    const int32_t cx = w.rect.Width(), cy = w.rect.Height();
    // A corner is taken when another lies within half a step both ways: with a step of 23, a
    // distance of 11 is taken and 12 is free.
    auto covers = [&](int32_t x, int32_t y) {
        return std::any_of(others.begin(), others.end(), [&](const Rect& r) {
            return std::abs(r.left - x) <= step / 2 && std::abs(r.top - y) <= step / 2;
        });
    };
    int32_t x = w.rect.left, y = w.rect.top;
    // With windows at (100,100) and (123,123) and a step of 23, a start at (100,100) ends at
    // (146,146). Going back to the area's corner can lead round in a circle when each place is
    // taken, so the search stops after 64 steps.
    for (int i = 0; i < 64 && covers(x, y); ++i) {
        x += step;
        y += step;
        if (x + cx > area.right || y + cy > area.bottom) {
            x = area.left;
            y = area.top;
        }
    }
    if (x == w.rect.left && y == w.rect.top) return;
    w.rect = {x, y, x + cx, y + cy};
    w.normalRect = w.rect;
    detail::CurrentBackend().WindowMoved(w);
}
} // namespace

// Returns whether the window was visible before, not whether the call worked. The record is
// changed first, then WM_SHOWWINDOW, the placing of a first show, the backend, the size messages
// and the activation follow. For a child, the command only means show or hide.
bool ShowWindow(WindowHandle h, int32_t command) {
    Window* w = Find(h);
    if (!w) return false;
    bool wasVisible = w->Visible();
    bool show = command != SW_HIDE;
    bool sizeChanged = false;
    if (!w->parent) {
        if (command == SW_SHOWMAXIMIZED && !w->maximized) {
            // The place before maximizing is kept here for a later restore to return to.
            w->normalRect = w->rect;
            w->maximized = true;
            w->minimized = false;
            w->rect = detail::CurrentBackend().WorkArea();
            sizeChanged = true;
        } else if ((command == SW_RESTORE || command == SW_SHOWNORMAL) && (w->maximized || w->minimized)) {
            w->maximized = w->minimized = false;
            w->rect = w->normalRect;
            sizeChanged = true;
        } else if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE) {
            w->minimized = true;
            sizeChanged = true;
        }
    }
    if (show)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
    // Sent only when the visibility really changes; showing a visible window again still goes
    // through the backend and may activate it.
    if (show != wasVisible) SendMessage(h, WM_SHOWWINDOW, show ? 1 : 0, 0);
    if (!(w = Find(h))) return wasVisible;
    // The active window hidden: its owner is active again, as the window manager gives it the keyboard
    // (its focus-in need not come: the keyboard may never have left it).
    if (!show && wasVisible && !w->parent && S().active == h) {
        const Window* owner = Find(w->owner);
        if (owner && owner->Visible())
            detail::NoteActivated(owner->handle);
        else
            S().active = 0;
        if (!(w = Find(h))) return wasVisible;
    }
    w->showWithoutActivation =
        command == SW_SHOWNOACTIVATE || command == SW_SHOWNA || command == SW_SHOWMINNOACTIVE;
    if (show && !w->everShown && w->placeOverOwner) PlaceOverOwner(*w);
    if (show && !w->everShown) CascadeFromSiblings(*w);
    // The first show waits for the window manager, and what arrives meanwhile may close the window or
    // report the state it had before the show.
    const bool maximized = w->maximized, minimized = w->minimized;
    detail::CurrentBackend().WindowShown(*w);
    if (!(w = Find(h))) return wasVisible;
    // A backend without a window manager to wait for runs it here.
    if (w->whileShowing) {
        // Taken out of the record before it runs, so that a ShowWindow called from within the work
        // does not run it a second time.
        std::function<void()> work = std::move(w->whileShowing);
        w->whileShowing = nullptr;
        work();
        if (!(w = Find(h))) return wasVisible;
    }
    if (sizeChanged && !w->parent) {
        w->maximized = maximized;
        w->minimized = minimized;
        detail::CurrentBackend().WindowMaximize(*w, w->maximized);
    }
    if (!(w = Find(h))) return wasVisible;
    if (sizeChanged) {
        detail::SendSize(*w);
        if ((w = Find(h))) InvalidateRect(h, nullptr, true);
    }
    if ((w = Find(h)) && show && !w->parent && command != SW_SHOWNOACTIVATE && command != SW_SHOWNA &&
        command != SW_SHOWMINNOACTIVE && S().active != h)
        SetForegroundWindow(h);
    if ((w = Find(h)) && show && !w->everShown) {
        // Set only now because PlaceOverOwner and CascadeFromSiblings above depend on this being
        // the first show.
        w->everShown = true;
        InvalidateRect(h, nullptr, true);
    }
    return wasVisible;
}

// The delay stands in the record only for the length of the ShowWindow call, so a later plain show
// does not inherit it. Children are shown without one.
bool ShowWindowAfter(WindowHandle h, uint32_t delayMs) {
    Window* w = Find(h);
    if (!w) return false;
    w->showDelayMs = w->parent ? 0 : delayMs;
    const bool wasVisible = ShowWindow(h, SW_SHOWNOACTIVATE);
    if ((w = Find(h))) w->showDelayMs = 0;
    return wasVisible;
}

// The work runs once: whoever runs it, the backend, ShowWindow or the lines below, finds it in
// whileShowing and has to clear it. It does not run for an unknown handle, and it is dropped with
// the record if the window is destroyed before that.
bool ShowWindowThen(WindowHandle h, int32_t command, std::function<void()> work) {
    Window* w = Find(h);
    if (!w) return false;
    w->whileShowing = std::move(work);
    const bool wasVisible = ShowWindow(h, command);
    if ((w = Find(h)) && w->whileShowing) {
        std::function<void()> left = std::move(w->whileShowing);
        w->whileShowing = nullptr;
        left();
    }
    return wasVisible;
}

bool EnableWindow(WindowHandle h, bool enable) {
    Window* w = Find(h);
    if (!w) return false;
    bool wasDisabled = !w->Enabled();
    // True exactly when the state changes: enabling a disabled window or disabling an enabled one.
    // A call without effect sends no WM_ENABLE.
    if (enable == wasDisabled) {
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        detail::CurrentBackend().WindowEnabled(*w);
        SendMessage(h, WM_ENABLE, enable ? 1 : 0, 0);
    }
    return wasDisabled;
}

// The second handle is ignored, so the stacking order does not change here. Position and size are
// compared with the old rectangle, and WM_SIZE, WM_MOVE and the repaint are sent only for what
// differs.
bool SetWindowPos(WindowHandle h, WindowHandle, int32_t x, int32_t y, int32_t cx, int32_t cy,
                  uint32_t flags) {
    Window* w = Find(h);
    if (!w) return false;
    Rect r = w->rect;
    if (flags & SWP_NOMOVE) {
        x = r.left;
        y = r.top;
    }
    if (flags & SWP_NOSIZE) {
        cx = r.Width();
        cy = r.Height();
    }
    Rect fresh{x, y, x + std::max(0, cx), y + std::max(0, cy)};
    bool moved = fresh.left != r.left || fresh.top != r.top;
    bool sized = fresh.Width() != r.Width() || fresh.Height() != r.Height();
    // A position given explicitly wins over centring on the owner at the first show.
    if (!(flags & SWP_NOMOVE)) w->placeOverOwner = false;
    w->rect = fresh;
    // While maximized, the restore rectangle stays as it was.
    if (!w->maximized) w->normalRect = fresh;
    if (moved || sized) detail::CurrentBackend().WindowMoved(*w);
    if (sized) detail::SendSize(*w);
    if (moved && Find(h)) SendMessage(h, WM_MOVE, 0, MakeLParam(x, y));
    if (sized && Find(h)) InvalidateRect(h, nullptr, true);
    if (flags & SWP_SHOWWINDOW) ShowWindow(h, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) ShowWindow(h, SW_HIDE);
    return true;
}

bool MoveWindow(WindowHandle h, int32_t x, int32_t y, int32_t width, int32_t height, bool) {
    return SetWindowPos(h, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A child's rectangle is kept relative to its parent's client area: at (10,20) in a parent whose
// client area starts at (300,200) on the screen, left and top come out as 310 and 220.
bool GetWindowRect(WindowHandle h, Rect* rect) {
    Window* w = Find(h);
    if (!w || !rect) return false;
    *rect = w->rect;
    if (w->parent) {
        Point p{0, 0};
        ClientToScreen(w->parent, &p);
        rect->left += p.x;
        rect->right += p.x;
        rect->top += p.y;
        rect->bottom += p.y;
    }
    return true;
}

bool GetClientRect(WindowHandle h, Rect* rect) {
    Window* w = Find(h);
    if (!w || !rect) return false;
    Size s = w->ClientSize();
    *rect = {0, 0, s.cx, s.cy};
    return true;
}

bool GetClientRectWithBars(WindowHandle h, Rect* rect) {
    Window* w = Find(h);
    // This also fails for an unknown handle, so w is not null below.
    if (!GetClientRect(h, rect)) return false;
    // The bars' room as laid out, so that a bar the program has just shown or hidden is no change.
    if (w->ownClient && w->clientWithBars.cx > 0 && w->clientWithBars.cy > 0) {
        *rect = {0, 0, w->clientWithBars.cx, w->clientWithBars.cy};
    } else if (w->ownClient) {
        if (w->scrollShown[SB_VERT]) rect->right += GetSystemMetrics(SM_CXVSCROLL);
        if (w->scrollShown[SB_HORZ]) rect->bottom += GetSystemMetrics(SM_CYHSCROLL);
    }
    return true;
}

// Adds the offsets from the window up to its root. The root's own offset may be adjusted by the
// backend, which knows where the client area starts inside the frame. Point (5,5) in a child at
// (10,20) of a client area at (300,200) becomes (315,225).
bool ClientToScreen(WindowHandle h, Point* p) {
    Window* w = Find(h);
    if (!w || !p) return false;
    for (; w; w = Find(w->parent)) {
        Point origin{w->rect.left, w->rect.top};
        if (!w->parent) detail::CurrentBackend().ClientOrigin(*w, &origin);
        p->x += origin.x;
        p->y += origin.y;
    }
    return true;
}

bool ScreenToClient(WindowHandle h, Point* p) {
    Point origin{0, 0};
    if (!p || !ClientToScreen(h, &origin)) return false;
    p->x -= origin.x;
    p->y -= origin.y;
    return true;
}

namespace {
// The origin of h's client area in its top-level window's client coordinates.
Point OriginInRoot(Window* w) {
    Point p{0, 0};
    for (; w && w->parent; w = Find(w->parent)) {
        p.x += w->rect.left;
        p.y += w->rect.top;
    }
    return p;
}
} // namespace

// A handle of 0 stands for the screen. Two windows under one root are compared by their offsets
// inside it, without needing the backend's screen position. From an origin of (50,40) to one of
// (10,10) the shift is (40,30), so (1,1) becomes (41,31).
bool MapWindowPoints(WindowHandle from, WindowHandle to, Point* points, size_t count) {
    Window* a = from ? Find(from) : nullptr;
    Window* b = to ? Find(to) : nullptr;
    if ((from && !a) || (to && !b) || (!points && count)) return false;
    Point shift{0, 0};
    if (a && b && GetAncestorRoot(from) == GetAncestorRoot(to)) {
        const Point pa = OriginInRoot(a), pb = OriginInRoot(b);
        shift = {pa.x - pb.x, pa.y - pb.y};
    } else {
        Point pa{0, 0}, pb{0, 0};
        if (a) ClientToScreen(from, &pa);
        if (b) ClientToScreen(to, &pb);
        shift = {pa.x - pb.x, pa.y - pb.y};
    }
    for (size_t i = 0; i < count; ++i) {
        points[i].x += shift.x;
        points[i].y += shift.y;
    }
    return true;
}

namespace {
// Makes the top-level window of h the active one, telling the old and the new one; present asks the
// backend to bring it to the front as well.
bool ActivateTop(WindowHandle h, bool present) {
    Window* w = Find(GetAncestorRoot(h));
    if (!w) return false;
    const WindowHandle top = w->handle;
    WindowHandle old = S().active;
    if (old == top) {
        if (present) detail::CurrentBackend().Activate(*w);
        return true;
    }
    // Stored before the messages, so a handler asking for the active window gets the new one and
    // activating it again from there sends nothing more.
    S().active = top;
    if (Find(old)) SendMessage(old, WM_ACTIVATE, WA_INACTIVE, static_cast<intptr_t>(top));
    if ((w = Find(top))) {
        SendMessage(top, WM_ACTIVATE, WA_ACTIVE, static_cast<intptr_t>(old));
        if (present && (w = Find(top))) detail::CurrentBackend().Activate(*w);
    }
    return true;
}
} // namespace

bool SetForegroundWindow(WindowHandle h) {
    return ActivateTop(h, true);
}

void detail::NoteActivated(WindowHandle h) {
    ActivateTop(h, false);
}

ActivationCounts GetActivationCounts(WindowHandle h) {
    const Window* w = Find(h);
    return w ? ActivationCounts{w->focusChanges, w->activationRequests} : ActivationCounts{};
}

WindowHandle GetForegroundWindow() {
    return S().active;
}
WindowHandle GetActiveWindow() {
    return S().active;
}

bool SetWindowText(WindowHandle h, std::u16string_view text) {
    // Gives the text the terminating null that WM_SETTEXT relies on; a null inside the text ends
    // it early.
    std::u16string copy(text);
    return SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<intptr_t>(copy.c_str())) != 0;
}

std::u16string GetWindowText(WindowHandle h) {
    intptr_t n = SendMessage(h, WM_GETTEXTLENGTH, 0, 0);
    if (n <= 0) return {};
    std::u16string buf(static_cast<size_t>(n) + 1, u'\0');
    intptr_t got = SendMessage(h, WM_GETTEXT, buf.size(), reinterpret_cast<intptr_t>(buf.data()));
    // The procedure may answer the two messages differently, so the result is cut to the smaller
    // count and a negative one gives an empty text.
    buf.resize(static_cast<size_t>(std::max<intptr_t>(0, std::min<intptr_t>(got, n))));
    return buf;
}

int32_t GetWindowTextLength(WindowHandle h) {
    return static_cast<int32_t>(SendMessage(h, WM_GETTEXTLENGTH, 0, 0));
}

intptr_t GetWindowLongPtr(WindowHandle h, int32_t index) {
    Window* w = Find(h);
    if (!w) return 0;
    if (w->isDialog) {
        if (index == DWLP_MSGRESULT) return w->dialogResult;
        if (index == DWLP_DLGPROC) return reinterpret_cast<intptr_t>(w->dialogProc);
        if (index == DWLP_USER) return w->dialogUser;
    }
    switch (index) {
    case GWLP_USERDATA:
        return w->userData;
    case GWLP_ID:
        return w->id;
    case GWL_STYLE:
        return static_cast<intptr_t>(w->style);
    case GWL_EXSTYLE:
        return static_cast<intptr_t>(w->exStyle);
    case GWLP_WNDPROC:
        return reinterpret_cast<intptr_t>(w->proc);
    case GWLP_HWNDPARENT:
        return static_cast<intptr_t>(w->parent ? w->parent : w->owner);
    case GWLP_HINSTANCE:
        return 1;
    default:
        return 0;
    }
}

// Returns the value before the change. 0 also stands for an unknown window or an index that cannot
// be set, so it does not prove failure.
intptr_t SetWindowLongPtr(WindowHandle h, int32_t index, intptr_t value) {
    Window* w = Find(h);
    if (!w) return 0;
    intptr_t old = GetWindowLongPtr(h, index);
    if (w->isDialog && (index == DWLP_MSGRESULT || index == DWLP_DLGPROC || index == DWLP_USER)) {
        if (index == DWLP_MSGRESULT)
            w->dialogResult = value;
        else if (index == DWLP_DLGPROC)
            w->dialogProc = reinterpret_cast<DialogProc>(value);
        else
            w->dialogUser = value;
        return old;
    }
    switch (index) {
    case GWLP_USERDATA:
        w->userData = value;
        break;
    case GWLP_ID:
        w->id = value;
        break;
    case GWL_STYLE:
        w->style = static_cast<uint32_t>(value);
        detail::CurrentBackend().StyleChanged(*w);
        if (!(w = Find(h))) return old;
        // The new style may have changed the visible and disabled bits directly, so the backend is
        // told of both; unlike ShowWindow and EnableWindow, this sends no message.
        detail::CurrentBackend().WindowShown(*w);
        detail::CurrentBackend().WindowEnabled(*w);
        break;
    case GWL_EXSTYLE:
        w->exStyle = static_cast<uint32_t>(value);
        break;
    case GWLP_WNDPROC:
        // Subclassing: the caller keeps the old procedure and forwards with CallWindowProc.
        w->proc = reinterpret_cast<WindowProc>(value);
        break;
    default:
        return 0;
    }
    return old;
}

// Returns the window that had the focus before, or 0 when h is unknown, in which case nothing
// changes. Passing 0 takes the focus away. The new focus is stored before WM_KILLFOCUS and
// WM_SETFOCUS go out, so GetFocus agrees with them.
WindowHandle SetFocus(WindowHandle h) {
    auto& st = S();
    WindowHandle old = st.focus;
    if (h == old) return old;
    if (h && !Find(h)) return 0;
    st.focus = h;
    if (Find(old)) SendMessage(old, WM_KILLFOCUS, static_cast<uintptr_t>(h), 0);
    if (Window* w = Find(h)) {
        SendMessage(h, WM_SETFOCUS, static_cast<uintptr_t>(old), 0);
        if ((w = Find(h))) detail::CurrentBackend().WindowFocused(*w);
    }
    return old;
}

WindowHandle GetFocus() {
    return Find(S().focus) ? S().focus : 0;
}

// An unknown handle ends the capture instead of being refused.
WindowHandle SetCapture(WindowHandle h) {
    WindowHandle old = S().capture;
    S().capture = Find(h) ? h : 0;
    return old;
}

bool ReleaseCapture() {
    S().capture = 0;
    return true;
}

WindowHandle GetCapture() {
    return Find(S().capture) ? S().capture : 0;
}

namespace {

// The record a bar keeps: SB_CTL names the control's own one.
int32_t BarIndex(const Window& w, int32_t bar) {
    if (bar == SB_CTL) return (w.style & SBS_VERT) ? SB_VERT : SB_HORZ;
    return bar == SB_HORZ || bar == SB_VERT ? bar : -1;
}

bool IsScrollBarControl(const Window& w) {
    return (w.style & WS_CHILD) && detail::SameName(w.className, kScrollBarClass);
}

// Where the backend draws a window's bars they take their room from its client area, and the style bit
// follows the bar; a window whose client area is its whole rectangle (the headless backend) keeps both.
void SetBarShown(Window& w, int32_t bar, bool shown) {
    w.scrollShown[bar] = shown;
    const uint32_t bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    if (!IsScrollBarControl(w) && w.ownClient) w.style = shown ? (w.style | bit) : (w.style & ~bit);
    detail::CurrentBackend().ScrollChanged(w, bar);
}

} // namespace

int32_t SetScrollInfo(WindowHandle h, int32_t which, const ScrollInfo* info, bool) {
    Window* w = Find(h);
    const int32_t bar = w ? BarIndex(*w, which) : -1;
    // SB_CTL goes only with a scroll bar control and the other bars only with other windows; a
    // mismatch returns 0 and changes nothing.
    if (!w || !info || bar < 0 || (which == SB_CTL) != IsScrollBarControl(*w)) return 0;
    ScrollInfo& s = w->scroll[bar];
    if (info->mask & SIF_RANGE) {
        s.min = info->min;
        s.max = info->max;
    }
    if (info->mask & SIF_PAGE) s.page = info->page;
    if (info->mask & SIF_POS) s.pos = info->pos;
    // The last place shows the final page: with a range of 0 to 99 and a page of 10 it is 90, so
    // 95 becomes 90. A page of 0 allows all of 99. A page larger than the range would put this
    // below min, so the clamp takes min as its upper bound then.
    int32_t maxPos = s.max - std::max<int32_t>(static_cast<int32_t>(s.page) - 1, 0);
    s.pos = std::clamp(s.pos, s.min, std::max(s.min, maxPos));
    if (IsScrollBarControl(*w)) {
        detail::CurrentBackend().ScrollChanged(*w, bar);
        return s.pos;
    }
    // With a range of 0 to 99, a page of 99 still needs the bar and a page of 100 does not. The
    // 64-bit difference keeps a very wide range from overflowing.
    bool needed = s.max > s.min && static_cast<int64_t>(s.page) <= static_cast<int64_t>(s.max) - s.min;
    // Only a change of range or page shows or hides the bar; a new place alone leaves it as it is.
    if (info->mask & (SIF_RANGE | SIF_PAGE))
        SetBarShown(*w, bar, needed || (info->mask & SIF_DISABLENOSCROLL));
    else
        detail::CurrentBackend().ScrollChanged(*w, bar);
    return s.pos;
}

// Writes only the fields the caller's mask names and leaves the others as they were.
bool GetScrollInfo(WindowHandle h, int32_t which, ScrollInfo* info) {
    Window* w = Find(h);
    const int32_t bar = w ? BarIndex(*w, which) : -1;
    if (!w || !info || bar < 0) return false;
    uint32_t mask = info->mask;
    const ScrollInfo& s = w->scroll[bar];
    if (mask & SIF_RANGE) {
        info->min = s.min;
        info->max = s.max;
    }
    if (mask & SIF_PAGE) info->page = s.page;
    if (mask & SIF_POS) info->pos = s.pos;
    if (mask & SIF_TRACKPOS) info->trackPos = s.trackPos;
    return true;
}

bool ShowScrollBar(WindowHandle h, int32_t bar, bool show) {
    Window* w = Find(h);
    if (!w) return false;
    // ShowWindow returns the earlier visibility, so the comma replaces it with true to report
    // success.
    if (bar == SB_CTL) return IsScrollBarControl(*w) && (ShowWindow(h, show ? SW_SHOW : SW_HIDE), true);
    for (int b = 0; b < 2; ++b)
        if (bar == b || bar == SB_BOTH) SetBarShown(*w, b, show);
    return true;
}

void DragAcceptFiles(WindowHandle h, bool accept) {
    Window* w = Find(h);
    if (!w || w->acceptFiles == accept) return;
    w->acceptFiles = accept;
    detail::CurrentBackend().AcceptFiles(*w);
}

// False means either an unknown drop or a point outside the client area; in the second case the
// point is still filled in.
bool DragQueryPoint(DropHandle drop, Point* point) {
    auto it = S().dropPoints.find(drop);
    if (it == S().dropPoints.end()) return false;
    if (point) *point = it->second.first;
    return it->second.second;
}

// Index 0xFFFFFFFF asks for the number of files, and a null buffer or size 0 for the length
// without the null. Otherwise at most size - 1 characters are copied: a path of 10 with size 8
// gives 7 and returns 7.
uint32_t DragQueryFile(DropHandle drop, uint32_t index, char16_t* buffer, uint32_t size) {
    auto it = S().drops.find(drop);
    if (it == S().drops.end()) return 0;
    if (index == 0xFFFFFFFFu) return static_cast<uint32_t>(it->second.size());
    if (index >= it->second.size()) return 0;
    const std::u16string& p = it->second[index];
    if (!buffer || size == 0) return static_cast<uint32_t>(p.size());
    uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(p.size()), size - 1);
    std::copy_n(p.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

std::u16string DragQueryFilePath(DropHandle drop, uint32_t index) {
    auto it = S().drops.find(drop);
    if (it == S().drops.end() || index >= it->second.size()) return {};
    return it->second[index];
}

// The paths and the point stay stored until this is called, so the receiver of WM_DROPFILES has to
// call it when done.
void DragFinish(DropHandle drop) {
    S().drops.erase(drop);
    S().dropPoints.erase(drop);
}

bool PostDroppedFiles(WindowHandle h, const std::vector<std::u16string>& paths, Point at) {
    Window* w = Find(h);
    if (!w || !w->acceptFiles || paths.empty()) return false;
    DropHandle d = S().nextDrop++;
    S().drops[d] = paths;
    const Size client = w->ClientSize();
    // The point is in client coordinates, and the right and bottom edges are outside: in a client
    // area 200 wide, 199 is inside and 200 is not.
    S().dropPoints[d] = {at, at.x >= 0 && at.y >= 0 && at.x < client.cx && at.y < client.cy};
    return PostMessage(h, WM_DROPFILES, static_cast<uintptr_t>(d), 0);
}

int32_t GetSystemMetrics(int32_t index) {
    Rect screen = detail::CurrentBackend().Screen();
    switch (index) {
    case SM_CXSCREEN:
        return screen.Width();
    case SM_CYSCREEN:
        return screen.Height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 17;
    case SM_CYCAPTION:
        return 23;
    case SM_CYMENU:
        return 20;
    default:
        return 0;
    }
}

Rect GetWorkArea() {
    return detail::CurrentBackend().WorkArea();
}

// The backend hears only of real changes, together with the current visibility, so choosing a
// cursor does not bring back a hidden one.
uint32_t SetCursor(uint32_t cursorId) {
    uint32_t old = S().cursor;
    if (cursorId != old) {
        S().cursor = cursorId;
        detail::CurrentBackend().CursorChanged(cursorId, S().cursorCount >= 0);
    }
    return old;
}

// Hides and shows must balance: from 0, two hides lead to -2 and the cursor returns only with the
// second show. The backend is told only when the count crosses between -1 and 0.
int32_t ShowCursor(bool show) {
    int32_t before = S().cursorCount;
    S().cursorCount += show ? 1 : -1;
    if ((before >= 0) != (S().cursorCount >= 0))
        detail::CurrentBackend().CursorChanged(S().cursor, S().cursorCount >= 0);
    return S().cursorCount;
}

// The high bit makes the result negative while the key is down. No toggle bit is reported, so Caps
// Lock cannot be read from it.
int16_t GetKeyState(uint32_t vk) {
    if (vk >= 256) return 0;
    return S().keys[vk] ? static_cast<int16_t>(0x8000) : 0;
}

// Gives the state as of the last recorded input, not the keyboard's state at this moment.
int16_t GetAsyncKeyState(uint32_t vk) {
    return GetKeyState(vk);
}

} // namespace platform::ui
