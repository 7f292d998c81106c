// Animated pictures in the viewer window, headless, on the fake clock: timer 21 moves a GIF's frames by
// their delays (across the tick count's wrap) and invalidates the view only when one moved; the drawing
// ahead of the reader leaves the slots as they were; a recreated render target frees them and stops the
// timer; in GDI mode nothing animates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/file_bytes.h"
#include "../support/picture_files.h"
#include "pageview/page_view.h"
#include "platform/base/tick_count.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "render/animation_slots.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

using test_support::ReadAll;

class InlineImageTimerTest : public testviewer::ViewerWindowTest {
protected:
    void SetUp() override {
        ViewerWindowTest::SetUp();
        dir.WriteFile("story.txt", ReadAll(fs::path(REKTA_FIXTURES) / "render" / "picture_page.txt"));
        rekta_test::WriteFile((dir.path() / "fig.png").string(), rekta_test::MakePng(160, 120));
        std::vector<rekta_test::GifFrameSpec> frames;
        for (int colour : {1, 2, 3})
            frames.push_back({0, 0, 96, 72, 10, 1, -1, colour});
        rekta_test::WriteFile((dir.path() / "anim.gif").string(), rekta_test::MakeGif(96, 72, frames));
        platform::SetFakeTickCount(1000);
    }
    void TearDown() override {
        ViewerWindowTest::TearDown();
        platform::SetFakeTickCount(std::nullopt);
    }
    void Open(int dwrite) {
        dir.WriteFile("RektaViewer.ini",
                      testviewer::Utf16File(
                          "[Setting]\r\nWindowMax=0\r\n[Font]\r\nFaceNameMain=@ＭＳ 明朝\r\nDWriteFlag=" +
                          std::to_string(dwrite) + "\r\n"));
        ASSERT_NE(Start({(dir.path() / "story.txt").string()}), 0u);
        Pump();
        ui::UpdateWindow(window);
    }
    render::AnimationTable& Table() { return viewer::CurrentMainWindow()->pageView->animations; }
    render::AnimationSlot* Slot() {
        for (render::AnimationSlot& s : Table().slots)
            if (s.key >= 0) return &s;
        return nullptr;
    }
    // One timer message; whether the view was invalidated by it.
    bool Tick() {
        ui::UpdateWindow(window);
        ui::SendMessage(window, ui::WM_TIMER, render::kAnimationTimerId, 0);
        platform::Rect r{};
        const bool invalid = ui::GetUpdateRect(window, &r);
        ui::UpdateWindow(window);
        return invalid;
    }
};

TEST_F(InlineImageTimerTest, TheTimerMovesTheFramesByTheirDelays) {
    Open(1);
    render::AnimationSlot* slot = Slot();
    ASSERT_NE(slot, nullptr) << "the GIF took a slot";
    EXPECT_EQ(slot->frames.size(), 3u);
    EXPECT_EQ(Table().timerStarted, 1);
    // The loop's real timer may have run while the window opened; from here the test sends the ticks.
    slot->currentFrame = 0;
    slot->lastChange = 0;
    EXPECT_TRUE(Tick()) << "a new slot moves at the first tick";
    EXPECT_EQ(slot->currentFrame, 1);
    EXPECT_EQ(slot->lastChange, 1000u);
    platform::AdvanceFakeTickCount(99);
    EXPECT_FALSE(Tick()) << "99 ms of a 100 ms frame";
    EXPECT_EQ(slot->currentFrame, 1);
    platform::AdvanceFakeTickCount(1);
    EXPECT_TRUE(Tick());
    EXPECT_EQ(slot->currentFrame, 2);
    platform::AdvanceFakeTickCount(100);
    EXPECT_TRUE(Tick());
    EXPECT_EQ(slot->currentFrame, 0) << "after the last frame the first";
    // Across the wrap of the tick count.
    slot->lastChange = 0xFFFFFF00u;
    platform::SetFakeTickCount(0x10);
    EXPECT_TRUE(Tick());
    EXPECT_EQ(slot->currentFrame, 1);
    EXPECT_NE(Slot(), nullptr) << "the full paints that followed kept the slot of the GIF in view";
}

TEST_F(InlineImageTimerTest, ADrawingAheadLeavesTheSlotsAndARecreatedTargetFreesThem) {
    // Pages after the first, for the drawing ahead to draw.
    std::string story = ReadAll(fs::path(REKTA_FIXTURES) / "render" / "picture_page.txt");
    for (int i = 0; i < 80; ++i)
        story += "　港の朝は早い。船が出てゆく。旗が風に鳴っていた。港の朝は早い。船が出てゆく。\r\n";
    dir.WriteFile("story.txt", story);
    Open(1);
    render::AnimationSlot* slot = Slot();
    ASSERT_NE(slot, nullptr);
    const int64_t key = slot->key;
    const void* first = slot->frames.empty() ? nullptr : slot->frames[0].bitmap.Get();
    slot->currentFrame = 2;
    viewer::PrepareNextPages(*viewer::CurrentMainWindow());
    EXPECT_EQ(slot->key, key);
    EXPECT_EQ(slot->currentFrame, 2);
    EXPECT_EQ(slot->frames.empty() ? nullptr : slot->frames[0].bitmap.Get(), first);
    EXPECT_EQ(Table().timerStarted, 1);
    ui::SendMessage(window, viewer::kRecreateRenderTargetMessage, 0, 0);
    EXPECT_EQ(Slot(), nullptr) << "the frames belonged to the old target";
    EXPECT_EQ(Table().timerStarted, 0);
    // The next paint builds the animation again on the new target.
    ui::InvalidateRect(window, nullptr, false);
    ui::UpdateWindow(window);
    EXPECT_NE(Slot(), nullptr);
    EXPECT_EQ(Table().timerStarted, 1);
}

TEST_F(InlineImageTimerTest, InGdiModeNothingAnimates) {
    Open(0);
    EXPECT_EQ(Slot(), nullptr);
    EXPECT_EQ(Table().timerStarted, 0);
}

} // namespace
