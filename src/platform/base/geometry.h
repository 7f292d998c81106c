// Point, size, rectangle and window placement, laid out as the records that store them expect.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct Point {
    int32_t x;
    int32_t y;
};
static_assert(sizeof(Point) == 8);

struct Size {
    int32_t cx;
    int32_t cy;
};
static_assert(sizeof(Size) == 8);

// Right and bottom are exclusive.
struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};
static_assert(sizeof(Rect) == 16);

inline constexpr uint32_t kSwShowNormal = 1;
inline constexpr uint32_t kSwShowMinimized = 2;
inline constexpr uint32_t kSwShowMaximized = 3;

// A window's show state and its restored position.
struct WindowPlacement {
    uint32_t length; // sizeof(WindowPlacement)
    uint32_t flags;
    uint32_t showCmd;
    Point ptMinPosition;
    Point ptMaxPosition;
    Rect rcNormalPosition;
};
static_assert(sizeof(WindowPlacement) == 44);
static_assert(offsetof(WindowPlacement, rcNormalPosition) == 28);

} // namespace platform
