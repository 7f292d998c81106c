// The page view's animated-image slots: ten slots, each holding the composed frames of one animated GIF
// with the state of its animation, and the table the Direct2D renderer receives them in.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/dwrite/com.h"
#include "platform/dwrite/d2d.h"

namespace render {

inline constexpr int kAnimationSlotCount = 10;
inline constexpr int32_t kFreeAnimationSlot = -1;
// The main window's timer that moves the frames on.
inline constexpr uintptr_t kAnimationTimerId = 21;

struct GifFrame {
    platform::ComPtr<platform::dwrite::ID2D1Bitmap> bitmap; // one owned reference
    int32_t delay = 0;                                      // milliseconds
};

struct AnimationSlot {
    int32_t key = kFreeAnimationSlot; // the image's source position
    uint32_t lastChange = 0;          // tick count at the last frame change
    uint32_t frameCount = 0;
    int32_t currentFrame = 0;
    uint8_t drawn = 0; // drawn during the current paint
    float logicalWidth = 0, logicalHeight = 0;
    std::vector<GifFrame> frames;
};

// The timer is set on the page view's main window.
struct AnimationTable {
    uint8_t timerStarted = 0;
    std::array<AnimationSlot, kAnimationSlotCount> slots;
};

// Empties a slot's frame list.
inline AnimationSlot& InitAnimationSlot(AnimationSlot& slot) {
    slot.frames = {};
    return slot;
}

// Frees the slot: key -1, the counters and the drawn flag cleared, every frame bitmap released.
inline void FreeAnimationSlot(AnimationSlot& slot) {
    slot.key = kFreeAnimationSlot;
    slot.lastChange = 0;
    slot.frameCount = 0;
    slot.currentFrame = 0;
    slot.drawn = 0;
    slot.frames = {};
}

} // namespace render
