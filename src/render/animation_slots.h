// The page view's animated-image slots: ten slots, each holding the composed frames of one animated GIF
// with the state of its animation, and the table the Direct2D renderer receives them in.
//
// A slot is found by its key, the image run's source position in 64 bits (text::MakeWidePosition), so
// that no two images of a long text share one. It holds the frames it composed; its frame count is the
// number held (a frame that failed is left out), and a slot that holds none draws nothing. All slots
// together hold at most kAnimationByteBudget of frames; a GIF that does not fit is drawn still.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/handles.h"
#include "platform/dwrite/com.h"
#include "platform/dwrite/d2d.h"
#include "platform/image/wic.h"

namespace render {

inline constexpr int kAnimationSlotCount = 10;
inline constexpr int64_t kFreeAnimationSlot = -1;
// The main window's timer that moves the frames on, and its period.
inline constexpr uintptr_t kAnimationTimerId = 21;
inline constexpr uint32_t kAnimationTimerMs = 16;
inline constexpr int64_t kAnimationByteBudget = int64_t{256} << 20;
// A frame that gives no delay, or 0, shows this long.
inline constexpr int32_t kDefaultFrameDelayMs = 100;

struct GifFrame {
    platform::ComPtr<platform::dwrite::ID2D1Bitmap> bitmap; // one owned reference
    int32_t delay = 0;                                      // milliseconds
};

struct AnimationSlot {
    int64_t key = kFreeAnimationSlot; // the image's source position
    uint32_t lastChange = 0;          // tick count at the last frame change (the timing value)
    uint32_t frameCount = 0;          // the frames held
    int32_t currentFrame = 0;         // the current-frame state
    uint8_t drawn = 0;                // drawn during the current paint
    float logicalWidth = 0, logicalHeight = 0;
    std::vector<GifFrame> frames;
};

struct AnimationTable {
    uint8_t timerStarted = 0;
    platform::WindowHandle window = platform::kNoWindow; // the main window the timer is set on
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

struct SlotLookup {
    int found = -1;     // the slot holding the key
    int firstFree = -1; // the first free slot
};
SlotLookup FindAnimationSlot(const AnimationTable& table, int64_t key);

// Bytes of frames all slots hold.
int64_t AnimationBytesHeld(const AnimationTable& table);

// Composes every frame of the GIF into the slot (its key stored first), starts the timer when it is not
// running, and returns whether the first frame may now be drawn as a still image.
bool BuildAnimation(int slot, int64_t key, platform::image::IWICBitmapDecoder* decoder,
                    platform::image::IWICImagingFactory* imaging, platform::dwrite::ID2D1RenderTarget* target,
                    AnimationTable& table);

// Draws the slot's current frame into the rectangle (view pixels) and marks the slot drawn; false when
// the slot holds no frame.
bool DrawAnimationFrame(AnimationSlot& slot, const platform::Rect& rect,
                        platform::dwrite::ID2D1RenderTarget* target, float pixelsPerDip);

// The timer's step at tick: every slot whose current frame has shown for its delay moves on. True when
// any slot changed, so the view is to be painted again.
bool AdvanceAnimationFrames(AnimationTable& table, uint32_t tick);

// Frees every slot in use (their bitmaps belong to a render target that is going) and stops the timer.
void FreeAllAnimationSlots(AnimationTable& table);

} // namespace render
