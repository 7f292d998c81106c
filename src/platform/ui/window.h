// Windows: classes, creation and destruction, properties, focus and scroll bars.
//
// Contract the callers rely on:
// - CreateWindowEx sends WM_CREATE (lParam: CreateStruct) and then WM_SIZE and WM_MOVE before it returns; a
//   window that destroys itself during WM_CREATE, or whose WM_CREATE returns -1, makes it return 0.
// - SendMessage calls the window procedure directly, nested sends included; a message to a handle of
//   another process goes over the process-messaging sockets, to a dead handle gives 0. Messages that
//   other processes send to our windows are dispatched by the UI thread's loop.
// - DestroyWindow sends WM_DESTROY to the window, then destroys its children and owned windows, then
//   WM_NCDESTROY; the handle is dead afterwards and posted messages for it are dropped.
// - DefWindowProc: WM_CLOSE destroys the window, the text messages read and write the window text,
//   WM_PAINT validates, WM_ERASEBKGND fills with the class background, WM_QUERYENDSESSION answers 1.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/messages.h"
#include "platform/ui/ui_types.h"

namespace platform::ui {

inline constexpr int32_t CW_USEDEFAULT = static_cast<int32_t>(0x80000000);

struct WindowClass {
    std::u16string name;
    WindowProc proc = nullptr;
    uint32_t style = 0;
    uint32_t cursor = IDC_ARROW;
    uint32_t background = 0xFFFFFF; // 0xRRGGBB the client is erased with
};

bool RegisterClass(const WindowClass& cls);
bool UnregisterClass(std::u16string_view name);

WindowHandle CreateWindowEx(uint32_t exStyle, std::u16string_view className, std::u16string_view title,
                            uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                            WindowHandle parent, intptr_t menuOrId, void* createParam);
bool DestroyWindow(WindowHandle w);
intptr_t DefWindowProc(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t SendMessage(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Like SendMessage but never waits for another process or thread: a foreign window gets a datagram.
bool SendNotifyMessage(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t CallWindowProc(WindowProc proc, WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// The process id half of a handle; handles of other processes reach their windows through the
// process-messaging sockets (SendMessage waits at most 5 s there).
inline uint32_t HandleProcess(WindowHandle w) {
    return static_cast<uint32_t>(w >> 32);
}
bool IsLocalHandle(WindowHandle w);

bool IsWindow(WindowHandle w);
bool IsWindowVisible(WindowHandle w);
bool IsWindowEnabled(WindowHandle w);
bool IsChild(WindowHandle parent, WindowHandle w);
bool IsZoomed(WindowHandle w);
bool IsIconic(WindowHandle w);
WindowHandle GetParent(WindowHandle w);
// Top-level ancestor of a child window (the window itself when it has no parent).
WindowHandle GetAncestorRoot(WindowHandle w);
std::u16string GetClassName(WindowHandle w);
// Every top-level window of this process, in creation order; the callback returns false to stop.
bool EnumWindows(const std::function<bool(WindowHandle)>& callback);
std::vector<WindowHandle> GetChildren(WindowHandle w);

bool ShowWindow(WindowHandle w, int32_t command);
// Shows a top-level window as SW_SHOWNOACTIVATE does; a display puts it on screen only once it has stayed
// shown for delayMs, so that a progress window of work that ends sooner never flashes up.
bool ShowWindowAfter(WindowHandle w, uint32_t delayMs);
// Shows the window as ShowWindow does and runs work once the display has been asked to map it, before the
// window gets the size it is shown at: on a display the window manager frames it meanwhile.
bool ShowWindowThen(WindowHandle w, int32_t command, std::function<void()> work);
bool EnableWindow(WindowHandle w, bool enable);
bool MoveWindow(WindowHandle w, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
bool SetWindowPos(WindowHandle w, WindowHandle insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                  uint32_t flags);
bool GetWindowRect(WindowHandle w, Rect* rect); // screen coordinates
bool GetClientRect(WindowHandle w, Rect* rect);
// The client area with the window's own shown scroll bars counted in: what a bar showing or hiding
// leaves the same (the bars take their room from the client area only where the backend draws them).
bool GetClientRectWithBars(WindowHandle w, Rect* rect);
bool ClientToScreen(WindowHandle w, Point* p);
bool ScreenToClient(WindowHandle w, Point* p);
// Client points of `from` in the client coordinates of `to` (0: the screen). Within one top-level window
// the layer's own placement of the children is used, so the answer does not depend on where the window
// manager has put the window yet.
bool MapWindowPoints(WindowHandle from, WindowHandle to, Point* points, size_t count);
bool SetForegroundWindow(WindowHandle w);
WindowHandle GetForegroundWindow();
// How often the display moved the keyboard to or from a top-level window and how often the program asked
// the window manager to bring it to the front (for the tests and the idle benchmark).
struct ActivationCounts {
    uint32_t focusChanges = 0;
    uint32_t activationRequests = 0;
};
ActivationCounts GetActivationCounts(WindowHandle w);
WindowHandle GetActiveWindow();

bool SetWindowText(WindowHandle w, std::u16string_view text);
std::u16string GetWindowText(WindowHandle w);
int32_t GetWindowTextLength(WindowHandle w);

// Window properties: named values kept with a window until it is destroyed (names compare exactly).
bool SetProp(WindowHandle w, std::u16string_view name, intptr_t value);
intptr_t GetProp(WindowHandle w, std::u16string_view name);    // 0 when not set
intptr_t RemoveProp(WindowHandle w, std::u16string_view name); // the value it held

intptr_t GetWindowLongPtr(WindowHandle w, int32_t index);
intptr_t SetWindowLongPtr(WindowHandle w, int32_t index, intptr_t value);

WindowHandle SetFocus(WindowHandle w);
WindowHandle GetFocus();
WindowHandle SetCapture(WindowHandle w);
bool ReleaseCapture();
WindowHandle GetCapture();

// Scroll bars of a window with WS_VSCROLL / WS_HSCROLL.
int32_t SetScrollInfo(WindowHandle w, int32_t bar, const ScrollInfo* info, bool redraw);
bool GetScrollInfo(WindowHandle w, int32_t bar, ScrollInfo* info);
bool ShowScrollBar(WindowHandle w, int32_t bar, bool show);

// Files dropped on a window arrive as WM_DROPFILES once it accepts them.
void DragAcceptFiles(WindowHandle w, bool accept);
// index 0xFFFFFFFF gives the count; otherwise copies the path (up to size-1 units) and returns its length.
uint32_t DragQueryFile(DropHandle drop, uint32_t index, char16_t* buffer, uint32_t size);
std::u16string DragQueryFilePath(DropHandle drop, uint32_t index);
void DragFinish(DropHandle drop);
// The client point of the window where the files were dropped; false when it lies outside the client area.
bool DragQueryPoint(DropHandle drop, Point* point);
// Posts WM_DROPFILES with these paths, dropped at the client point, to the window (the backends' drops and
// tests use it).
bool PostDroppedFiles(WindowHandle w, const std::vector<std::u16string>& paths, Point at = {0, 0});

int32_t GetSystemMetrics(int32_t index);
Rect GetWorkArea();

uint32_t SetCursor(uint32_t cursorId); // IDC_* ids; returns the previous one
int32_t ShowCursor(bool show);         // display counter, shown while >= 0

// State of a virtual key as the last input messages left it (high bit set when down).
int16_t GetKeyState(uint32_t vk);
int16_t GetAsyncKeyState(uint32_t vk);

} // namespace platform::ui
