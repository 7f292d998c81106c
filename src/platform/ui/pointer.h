// The pointer beyond buttons and moves: placing it on the screen, dropping the moves queued for a window,
// the program's vertical-text cursor, and gesture records.
//
// Contract:
// - SetCursorPos moves the pointer to a screen point (GTK: the seat's pointer; headless: remembered for
//   GetCursorPos). False where the display refuses (a Wayland compositor does not let programs move it).
// - A gesture arrives as WM_GESTURE with lParam a handle to its record; GetGestureInfo copies the record,
//   CloseGestureInfoHandle frees it. Handles that were never made or are closed give false.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ui/ui_types.h"

namespace platform::ui {

// The program's cursor resource 138: the I-beam of vertical writing.
inline constexpr uint32_t kVerticalTextCursor = 138;

bool SetCursorPos(int32_t x, int32_t y);
bool GetCursorPos(Point* p);
// Removes the WM_MOUSEMOVE messages queued for the window; returns how many.
int DropQueuedMouseMoves(WindowHandle w);

inline constexpr uint32_t GID_BEGIN = 1, GID_END = 2, GID_ZOOM = 3, GID_PAN = 4, GID_ROTATE = 5,
                          GID_TWOFINGERTAP = 6, GID_PRESSANDTAP = 7;
inline constexpr uint32_t GF_BEGIN = 0x1, GF_INERTIA = 0x2, GF_END = 0x4;

// One gesture step. Zoom: ullArguments holds the distance between the two fingers (pixels); location is
// their centre on the screen.
struct GestureInfo {
    uint32_t cbSize = sizeof(GestureInfo);
    uint32_t dwFlags = 0;
    uint32_t dwID = 0;
    uint32_t reserved0 = 0;
    uint64_t hwndTarget = 0;
    int16_t x = 0, y = 0; // screen
    uint32_t dwInstanceID = 0;
    uint32_t dwSequenceID = 0;
    uint32_t reserved1 = 0;
    uint64_t ullArguments = 0;
    uint32_t cbExtraArgs = 0;
    uint32_t reserved2 = 0;
};
static_assert(sizeof(GestureInfo) == 56);
static_assert(offsetof(GestureInfo, hwndTarget) == 16);
static_assert(offsetof(GestureInfo, ullArguments) == 40);

// Keeps the record and posts WM_GESTURE to the window (the backends and tests use it).
bool PostGesture(WindowHandle w, const GestureInfo& info);
bool GetGestureInfo(intptr_t handle, GestureInfo* info);
bool CloseGestureInfoHandle(intptr_t handle);

namespace detail {
// The backend's way of moving the pointer; null keeps the headless behaviour.
using PointerWarp = bool (*)(Point screen);
void SetPointerWarp(PointerWarp warp);
} // namespace detail

} // namespace platform::ui
