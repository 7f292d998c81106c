// Handles and plain records of the window layer. Window handles are the platform's 64-bit handles
// (process id << 32 | serial), unique across our processes; menus and accelerator tables are
// process-local handles.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/geometry.h"
#include "platform/base/handles.h"

namespace platform::ui {

using MenuHandle = uint64_t;
using AccelHandle = uint64_t;
using DropHandle = uint64_t;
using HookHandle = uint64_t;

// Window procedure: the message layer's only way into a window.
using WindowProc = intptr_t (*)(WindowHandle, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Dialog procedure: returns nonzero when it handled the message; results go through DWLP_MSGRESULT.
using DialogProc = intptr_t (*)(WindowHandle, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Point, Size, Rect (platform/base/geometry.h) and WindowHandle (platform/base/handles.h) are the
// platform's own records.
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::WindowHandle;

inline bool IsEmptyRect(const Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

struct Message {
    WindowHandle window = 0;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t time = 0;
    Point pt{};
};

// lParam of WM_CREATE: the arguments of CreateWindowEx.
struct CreateStruct {
    void* createParams = nullptr;
    MenuHandle menu = 0;
    WindowHandle parent = 0;
    int32_t cy = 0;
    int32_t cx = 0;
    int32_t y = 0;
    int32_t x = 0;
    uint32_t style = 0;
    const char16_t* name = nullptr;
    const char16_t* className = nullptr;
    uint32_t exStyle = 0;
};

// Header of every WM_NOTIFY record.
struct NotifyHeader {
    WindowHandle from = 0;
    uintptr_t idFrom = 0;
    int32_t code = 0;
};

struct MinMaxInfo {
    Point reserved{};
    Point maxSize{};
    Point maxPosition{};
    Point minTrackSize{};
    Point maxTrackSize{};
};

struct ScrollInfo {
    uint32_t size = sizeof(ScrollInfo);
    uint32_t mask = 0;
    int32_t min = 0;
    int32_t max = 0;
    uint32_t page = 0;
    int32_t pos = 0;
    int32_t trackPos = 0;
};

constexpr uint32_t LoWord(uintptr_t v) {
    return static_cast<uint32_t>(v & 0xFFFF);
}
constexpr uint32_t HiWord(uintptr_t v) {
    return static_cast<uint32_t>((v >> 16) & 0xFFFF);
}
constexpr uintptr_t MakeWParam(uint32_t lo, uint32_t hi) {
    return (lo & 0xFFFF) | ((hi & 0xFFFFu) << 16);
}
constexpr intptr_t MakeLParam(int32_t lo, int32_t hi) {
    return static_cast<intptr_t>(static_cast<uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
// Signed 16-bit coordinates of mouse messages.
constexpr int32_t XFromLParam(intptr_t l) {
    return static_cast<int16_t>(l & 0xFFFF);
}
constexpr int32_t YFromLParam(intptr_t l) {
    return static_cast<int16_t>((l >> 16) & 0xFFFF);
}

} // namespace platform::ui
