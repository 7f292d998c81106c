// Animated GIF slots: frames composed at the logical screen by their disposal and place, delays with
// their default, the timer's step across the tick count's wrap and over slots that hold no frame, and
// the lookup by 64-bit keys.
#include "render/animation_slots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/picture_files.h"
#include "../support/test_folder.h"
#include "platform/base/strings.h"
#include "platform/image/image_file.h"
#include "text/text_position.h"

namespace render {
namespace {

namespace dw = platform::dwrite;
namespace img = platform::image;
namespace fs = std::filesystem;
using platform::ComPtr;
using rekta_test::GifFrameSpec;

// The three colours are opaque, so premultiplying leaves them unchanged; kNone has alpha 0, as a
// pixel cleared to transparency reads back.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kNone = 0;

// GoogleTest makes a new fixture object for each test, so a key or timer flag left in table by one
// test cannot reach the next.
class AnimationSlots : public ::testing::Test {
protected:
    void SetUp() override {
        dir = rekta_test::FreshTestFolder("animation_slots");
        img::ForgetKeptImages();
        dw::D2D1CreateFactory(dw::D2D1_FACTORY_TYPE_SINGLE_THREADED, dw::ID2D1Factory::kIid,
                              factory.PutVoid());
        dw::D2D1_RENDER_TARGET_PROPERTIES props;
        factory->CreateBitmapRenderTarget(&props, {64, 64}, target.Put());
        img::CreateImagingFactory(imaging.Put());
    }
    void TearDown() override { fs::remove_all(dir); }

    // Builds the GIF into slot 0 and returns it.
    AnimationSlot& Build(int w, int h, const std::vector<GifFrameSpec>& frames) {
        const std::string path = (dir / "a.gif").string();
        rekta_test::WriteFile(path, rekta_test::MakeGif(w, h, frames));
        ComPtr<img::IWICBitmapDecoder> decoder;
        EXPECT_EQ(imaging->CreateDecoderFromFilename(platform::Utf8ToUtf16(path).c_str(), nullptr,
                                                     img::GENERIC_READ, img::WICDecodeMetadataCacheOnLoad,
                                                     decoder.Put()),
                  platform::S_OK);
        // Zero is the slot and 42 the key that the frame test reads back. The checks here are
        // EXPECT because an ASSERT may not stand in a function that returns a value; after a
        // failure the slot still comes back, so a caller must check its frame count before
        // indexing.
        EXPECT_TRUE(BuildAnimation(0, 42, decoder.Get(), imaging.Get(), target.Get(), table));
        return table.slots[0];
    }
    // The pixel of a composed frame (premultiplied ARGB).
    uint32_t Pixel(const AnimationSlot& slot, size_t frame, int x, int y) {
        // A new target for each read keeps an earlier frame from showing through transparent
        // pixels. Its 64 by 64 pixels must hold the logical screen, 24 by 20 here.
        ComPtr<dw::ID2D1BitmapRenderTarget> canvas;
        dw::D2D1_RENDER_TARGET_PROPERTIES props;
        factory->CreateBitmapRenderTarget(&props, {64, 64}, canvas.Put());
        canvas->BeginDraw();
        // Without a destination rectangle the bitmap lands at the origin in its own size, so x and
        // y on the target are those of the GIF's screen; nearest neighbour keeps adjoining colours
        // from mixing in.
        canvas->DrawBitmap(slot.frames[frame].bitmap.Get(), nullptr, 1.0f,
                           dw::D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
        canvas->EndDraw();
        cairo_surface_t* s = dw::GetRenderTargetSurface(canvas.Get());
        // Cairo requires a flush before the pixels are read directly.
        cairo_surface_flush(s);
        // The stride counts bytes, so the row offset is added before the cast; after it, x counts
        // whole 32-bit pixels.
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                 y * cairo_image_surface_get_stride(s))[x];
    }

    fs::path dir;
    ComPtr<dw::ID2D1Factory> factory;
    ComPtr<dw::ID2D1BitmapRenderTarget> target;
    ComPtr<img::IWICImagingFactory> imaging;
    AnimationTable table;
};

TEST_F(AnimationSlots, FramesAreComposedByTheirDisposalAndPlace) {
    // Frame 1 red over the screen; frame 2 green at 4,6 with disposal 3 and delay 0; frame 3 blue at 0,0
    // with disposal 2 (its rectangle cleared for frame 4); frame 4 a transparent block at 16,16; frame 5
    // without a control extension.
    AnimationSlot& slot = Build(24, 20,
                                {{0, 0, 24, 20, 10, 1, -1, 1},
                                 {4, 6, 5, 5, 0, 3, -1, 2},
                                 {0, 0, 3, 3, 7, 2, -1, 3},
                                 {16, 16, 2, 2, 5, 1, 0, 0},
                                 {20, 0, 1, 1, -1, 0, -1, 3}});
    ASSERT_EQ(slot.frames.size(), 5u);
    EXPECT_EQ(slot.frameCount, 5u);
    EXPECT_EQ(slot.key, 42);
    EXPECT_EQ(slot.logicalWidth, 24);
    EXPECT_EQ(slot.logicalHeight, 20);
    // frame counts from 0, while the names and comments count from 1.
    struct Case {
        const char* name;
        size_t frame;
        int x, y;
        uint32_t want;
    };
    const std::vector<Case> cases = {
        {"frame 1 fills the screen", 0, 10, 10, kRed},
        {"frame 2 lands at its left and top", 1, 4, 6, kGreen},
        {"frame 2 leaves the screen around it", 1, 3, 6, kRed},
        {"frame 2 ends at its size", 1, 9, 11, kRed},
        {"disposal 3: frame 3 sees the canvas as before frame 2", 2, 5, 7, kRed},
        {"frame 3 drawn", 2, 1, 1, kBlue},
        {"disposal 2: frame 4 sees frame 3's rectangle transparent", 3, 1, 1, kNone},
        {"a transparent pixel shows what lies beneath", 3, 16, 16, kRed},
    };
    // Frame 2 covers x 4 to 8 and y 6 to 10, so 9,11 lies just past it. Pixel 5,7 lies inside it
    // but outside frame 3, so red there shows that the canvas was put back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pixel(slot, c.frame, c.x, c.y), c.want);
    }
    // Delays in 1/100 s; 0 and none show for 100 ms.
    const std::vector<int32_t> delays = {100, 100, 70, 50, 100};
    // In milliseconds: 10 gives 100, 0 gives 100, 7 gives 70, 5 gives 50 and a missing control
    // extension gives 100.
    for (size_t i = 0; i < delays.size(); ++i)
        EXPECT_EQ(slot.frames[i].delay, delays[i]) << "frame " << i + 1;
    EXPECT_EQ(table.timerStarted, 1);
    EXPECT_EQ(slot.drawn, 1);
    // Each frame is held at full screen size, even frame 5 with its single pixel: 9600 bytes.
    EXPECT_EQ(AnimationBytesHeld(table), 24 * 20 * 4 * 5);
}

TEST_F(AnimationSlots, TheTimerStepFollowsTheDelaysAcrossTheWrap) {
    // The elapsed time has to be an unsigned difference: 0x10 - 0xFFFFFF00 wraps to 0x110, or 272,
    // which passes 100, while 1099 - 1000 = 99 does not.
    struct Case {
        const char* name;
        uint32_t lastChange, tick;
        int32_t delay;
        int frames;
        bool moves;
    };
    const std::vector<Case> cases = {
        {"delay not reached", 1000, 1099, 100, 3, false},
        {"delay reached", 1000, 1100, 100, 3, true},
        {"across the wrap", 0xFFFFFF00u, 0x00000010u, 100, 3, true},
        {"a new slot moves at its first tick", 0, 5000, 100, 3, true},
        {"one frame: it counts as changed each time its delay passed", 1000, 1100, 100, 1, true},
        {"a slot that holds no frame is passed over", 0, 1000, 100, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationTable t;
        AnimationSlot& s = t.slots[2];
        s.key = 5;
        s.lastChange = c.lastChange;
        // Starting at the last frame makes a move show as a wrap, from 2 to 0 with three frames.
        s.currentFrame = c.frames > 0 ? c.frames - 1 : 0;
        s.frames.resize(static_cast<size_t>(c.frames));
        for (GifFrame& f : s.frames)
            f.delay = c.delay;
        s.frameCount = static_cast<uint32_t>(c.frames);
        EXPECT_EQ(AdvanceAnimationFrames(t, c.tick), c.moves);
        EXPECT_EQ(s.currentFrame, c.moves || c.frames == 0 ? 0 : c.frames - 1)
            << "the last frame wraps to the first";
        // The new time is the tick itself, not the old time plus the delay: the new slot goes from
        // 0 to 5000, not to 100.
        EXPECT_EQ(s.lastChange, c.moves ? c.tick : c.lastChange);
    }
}

TEST_F(AnimationSlots, KeysAreSixtyFourBitSourcePositions) {
    AnimationTable t;
    const int64_t far = text::MakeWidePosition(2048, 0, 0), farther = text::MakeWidePosition(4096, 0, 0);
    t.slots[1].key = far;
    t.slots[4].key = text::MakeWidePosition(0, 0, 0);
    EXPECT_EQ(FindAnimationSlot(t, far).found, 1);
    EXPECT_EQ(FindAnimationSlot(t, farther).found, -1) << "no two images share a key";
    // Key 0 is a real position, so the unused slot 0 must not answer for it.
    EXPECT_EQ(FindAnimationSlot(t, 0).found, 4);
    EXPECT_EQ(FindAnimationSlot(t, far).firstFree, 0);
    // A sweep frees far keys like near ones.
    t.timerStarted = 1;
    FreeAllAnimationSlots(t);
    EXPECT_EQ(FindAnimationSlot(t, far).found, -1);
    EXPECT_EQ(t.timerStarted, 0);
}

TEST_F(AnimationSlots, ASlotWithoutFramesDrawsNothing) {
    AnimationSlot slot;
    slot.key = 1;
    slot.logicalWidth = slot.logicalHeight = 10;
    // With no frames, index 7 is past the end, so drawing must look at the frame count before it
    // indexes.
    slot.currentFrame = 7;
    target->BeginDraw();
    EXPECT_FALSE(DrawAnimationFrame(slot, {0, 0, 10, 10}, target.Get(), 1.0f));
    target->EndDraw();
    EXPECT_EQ(slot.drawn, 1) << "still counted as drawn, so the sweep keeps it";
}

} // namespace
} // namespace render
