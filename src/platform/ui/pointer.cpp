/*
 * Keeps the pointer position and the open gesture records in file-wide state. A new position goes
 * first to the installed warp function, if there is one, and is remembered only when that accepts
 * it. A gesture is stored under a fresh number, which travels as the message's lParam and stays
 * valid until it is closed.
 */
#include "platform/ui/pointer.h"

#include <map>

#include "platform/base/last_error.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"

namespace platform::ui {

namespace {

detail::PointerWarp gWarp = nullptr;
Point gPointer{};
std::map<intptr_t, GestureInfo>& Gestures() {
    static std::map<intptr_t, GestureInfo> records;
    return records;
}
// Starts at 1, so 0 is not handed out first.
intptr_t gNextGesture = 1;

} // namespace

void detail::SetPointerWarp(PointerWarp warp) {
    gWarp = warp;
}

bool SetCursorPos(int32_t x, int32_t y) {
    if (gWarp && !gWarp(Point{x, y})) return false;
    gPointer = Point{x, y};
    return true;
}

bool GetCursorPos(Point* p) {
    if (!p) return false;
    *p = gPointer;
    return true;
}

int DropQueuedMouseMoves(WindowHandle w) {
    int n = 0;
    Message m{};
    while (PeekMessage(&m, w, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE))
        ++n;
    return n;
}

bool PostGesture(WindowHandle w, const GestureInfo& info) {
    const intptr_t handle = gNextGesture++;
    Gestures()[handle] = info;
    if (PostMessage(w, WM_GESTURE, info.dwID, handle)) return true;
    // Without the message nobody would learn the handle and close it.
    Gestures().erase(handle);
    return false;
}

bool GetGestureInfo(intptr_t handle, GestureInfo* info) {
    auto it = Gestures().find(handle);
    if (it == Gestures().end() || !info) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    *info = it->second;
    return true;
}

bool CloseGestureInfoHandle(intptr_t handle) {
    return Gestures().erase(handle) > 0;
}

} // namespace platform::ui
