// The window table shared by the modules of the window layer and its backends (not for callers outside
// src/platform/ui). One thread, the UI thread, owns every window; other threads only post messages.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ui_types.h"

namespace platform::ui::detail {

// State a built-in control keeps in the layer (check state, items, positions ...).
struct ControlState {
    virtual ~ControlState() = default;
};

// What a backend attaches to a window (its widgets).
struct BackendWindow {
    virtual ~BackendWindow() = default;
};

struct Window {
    WindowHandle handle = 0;
    std::u16string className;
    uint32_t classStyle = 0;
    WindowProc proc = nullptr;
    WindowHandle parent = 0; // child windows only
    WindowHandle owner = 0;  // owned top-level windows (dialogs)
    std::vector<WindowHandle> children;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    intptr_t id = 0;
    std::u16string text;
    Rect rect{};       // in the parent's client coordinates, or on the screen for top-level windows
    Rect normalRect{}; // the rectangle to restore from maximised
    bool maximized = false;
    bool minimized = false;
    bool destroying = false;
    bool everShown = false;
    intptr_t userData = 0;
    uintptr_t font = 0;
    MenuHandle menu = 0;
    bool acceptFiles = false;
    // A dialog the program has not placed: it opens centred on its owner when first shown.
    bool placeOverOwner = false;
    // The window is being shown without taking the keyboard (SW_SHOWNOACTIVATE, SW_SHOWNA).
    bool showWithoutActivation = false;
    // ShowWindowAfter: how long the display waits before it maps the shown window (0: at once).
    uint32_t showDelayMs = 0;
    // ShowWindowThen: the work to run once the display was asked to map the window, before its first size.
    std::function<void()> whileShowing;
    // How often the display moved the keyboard to or from it, and how often the program asked the window
    // manager to bring it to the front.
    uint32_t focusChanges = 0;
    uint32_t activationRequests = 0;
    uint32_t cursor = 0;
    std::vector<std::pair<std::u16string, intptr_t>> properties; // SetProp

    // Dialog windows.
    bool isDialog = false;
    DialogProc dialogProc = nullptr;
    intptr_t dialogResult = 0; // DWLP_MSGRESULT
    intptr_t dialogUser = 0;   // DWLP_USER
    bool modal = false;
    bool modalEnded = false;
    intptr_t modalResult = 0;
    Size baseUnits{7, 14};
    int32_t defaultId = 1;

    // Painting: one backing surface of the client size.
    Rect update{};
    bool needsPaint = false;
    bool eraseBackground = false;
    cairo_surface_t* surface = nullptr;
    bool surfaceDrawn = false; // the program has drawn on the surface (it is white until then)

    std::array<ScrollInfo, 2> scroll{};
    std::array<bool, 2> scrollShown{};

    std::unique_ptr<ControlState> control;
    std::unique_ptr<BackendWindow> backend;

    ~Window();
    bool Visible() const;
    bool Enabled() const;
    // A backend that shows a frame and a menu bar reports the client size itself.
    bool ownClient = false;
    Size client{};
    // The client area with room for the window's own scroll bars, shown or not (0: not reported).
    Size clientWithBars{};
    Size ClientSize() const { return ownClient ? client : Size{rect.Width(), rect.Height()}; }
};

Window* Find(WindowHandle h);
// Every live window in creation order (top-level and children).
std::vector<WindowHandle> AllWindows();
bool IsUiThread();
void NoteUiThread();

// Makes sure the backing surface has the client size; returns it.
cairo_surface_t* EnsureSurface(Window& w);

template <typename T> T* ControlOf(WindowHandle h) {
    Window* w = Find(h);
    return w ? dynamic_cast<T*>(w->control.get()) : nullptr;
}

// Sends WM_COMMAND with a notification code to the control's parent.
void NotifyParentCommand(WindowHandle control, uint32_t code);
// Sends WM_NOTIFY to the control's parent; the header's from, idFrom and code are filled in.
intptr_t NotifyParent(WindowHandle control, NotifyHeader* header, int32_t code);

// Routes messages from other processes into this loop (once, with the first window).
void InstallRemoteDelivery(bool topLevel);
void WatchRemoteMessages();
// While one lives, messages from other processes are not dispatched: a toolkit call that runs a nested
// main loop (clipboard waits) must not let another process close a window in the middle of its handler,
// which is no point where such a message could arrive.
struct RemoteDeliveryHold {
    RemoteDeliveryHold();
    ~RemoteDeliveryHold();
    RemoteDeliveryHold(const RemoteDeliveryHold&) = delete;
    RemoteDeliveryHold& operator=(const RemoteDeliveryHold&) = delete;
};
// Built-in control and dialog classes, registered on first use.
void RegisterBuiltinClasses();
// Timers of a window that is being destroyed.
void ForgetTimers(WindowHandle w);
// SendMessage from a thread other than the UI thread: queued and waited for.
intptr_t SendFromOtherThread(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Offers a retrieved key message to the thread keyboard hooks; true when a hook swallowed it.
bool RunKeyboardHooks(const Message& m);

// Sets the modifier keys' state from an input event of the backend.
void NoteModifiers(bool shift, bool control, bool alt);
// Alt pressed alone and let go enters the menu bar: the backend tells when Alt went down and when something
// the window does not see as a key happened meanwhile (the window manager's Alt-drag), as the events come.
void NoteAltPressed();
void ForgetAltAlone();
// The display gave the keyboard to this top-level window (the window manager's choice or the user's
// click): the layer's active window follows, without asking the display to present it once more.
void NoteActivated(WindowHandle w);
// Sends WM_SIZE with the window's current client size and show state.
void SendSizeMessage(WindowHandle w);

// Applies the key state that an input message carries (used for GetKeyState).
void TrackKeyState(const Message& m);

} // namespace platform::ui::detail
