// Pictures in the text through the real window (GTK under a virtual display): a text of ours with a PNG
// and its caption and an animated GIF with a caption range, in vertical writing. On the Direct2D path the
// PNG and the caption stand in the column and the GIF plays: two pictures 300 ms apart differ inside the
// GIF and nowhere else, also after three Down presses (partial repaints). With DWriteFlag=0 the GDI pages
// show both pictures, still.
#include <gtest/gtest.h>

#include <memory>

#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/file_bytes.h"
#include "../support/picture_files.h"
#include "pageview/page_view.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "render/animation_slots.h"
#include "support/gui_helpers.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t kPngColour = 0x2040C0;

using test_support::ReadAll;

struct Picture {
    std::vector<uint32_t> rgb;
    int w = 0, h = 0;
    explicit Picture(ui::WindowHandle window) {
        cairo_surface_t* s = ui::GetWindowSurface(window);
        cairo_surface_flush(s);
        w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rgb.push_back(
                    reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * stride)[x] &
                    0xFFFFFF);
    }
    uint32_t At(int x, int y) const { return rgb[size_t(y) * w + x]; }
    // Bounds of the pixels that pass (right and bottom exclusive); empty when none.
    template <class Test> platform::Rect Bounds(Test test) const {
        platform::Rect r{w, h, 0, 0};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (test(x, y)) {
                    r.left = std::min(r.left, x), r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    }
};

bool Empty(const platform::Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
bool Inside(const platform::Rect& in, const platform::Rect& out) {
    return in.left >= out.left && in.top >= out.top && in.right <= out.right && in.bottom <= out.bottom;
}
std::string Show(const platform::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

bool IsGifColour(uint32_t c) {
    return c == 0xFF0000 || c == 0x00FF00 || c == 0x0000FF || c == 0xFFFF00;
}

class InlineImageGuiTest : public testviewer::ViewerWindowUnderWm {
protected:
    void SetUp() override {
        if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
        ViewerWindowUnderWm::SetUp();
        dir.WriteFile("story.txt", ReadAll(fs::path(REKTA_FIXTURES) / "render" / "picture_page.txt"));
        rekta_test::WriteFile((dir.path() / "fig.png").string(),
                              rekta_test::MakePng(96, 72, 0xFF000000u | kPngColour));
        // Red, green, blue, yellow, 100 ms each.
        std::vector<rekta_test::GifFrameSpec> frames;
        for (int colour : {1, 2, 3, 5})
            frames.push_back({0, 0, 64, 48, 10, 1, -1, colour});
        rekta_test::WriteFile((dir.path() / "anim.gif").string(), rekta_test::MakeGif(64, 48, frames));
    }
    // The first-run settings (vertical), with fontKeys added to their [Font] section.
    void Open(const std::string& fontKeys) {
        std::string ini = ReadAll(fs::path(REKTA_FIXTURES) / ".." / ".." / "samples" / "first_run.ini");
        const size_t font = ini.find("[Font]");
        ASSERT_NE(font, std::string::npos);
        ini.insert(ini.find('\n', font) + 1, fontKeys);
        ini += "\r\n[Setting]\r\nWindowMax=0\r\n";
        dir.WriteFile("RektaViewer.ini", testviewer::Utf16File(ini));
        setenv("REKTA_PAINT_TRACE", "1", 1);
        ::testing::internal::CaptureStderr();
        const ui::WindowHandle w = Start({(dir.path() / "story.txt").string()});
        testviewer::PumpFor(w, 1500ms);
        trace = ::testing::internal::GetCapturedStderr();
        unsetenv("REKTA_PAINT_TRACE");
        ASSERT_NE(w, 0u);
    }
    void Shot(const std::string& name) { testviewer::Screenshot(fs::path(REKTA_TEST_BIN) / name); }
    int SlotsInUse() const {
        int n = 0;
        for (const render::AnimationSlot& s : viewer::CurrentMainWindow()->pageView->animations.slots)
            n += s.key >= 0;
        return n;
    }
    // The change over 300 ms must lie inside the GIF; returns the bounds of the change.
    platform::Rect ChangeOver300Ms(const std::string& when) {
        const Picture a(window);
        // 300 ms hold several frame delays; a loaded machine may starve one wait, so allow a few.
        std::unique_ptr<Picture> later;
        for (int tries = 0; tries < 5; ++tries) {
            testviewer::PumpFor(window, 300ms);
            later = std::make_unique<Picture>(window);
            if (later->w != a.w || later->h != a.h) break;
            bool moved = false;
            for (int y = 0; y < a.h && !moved; ++y)
                for (int x = 0; x < a.w && !moved; ++x)
                    moved = a.At(x, y) != later->At(x, y);
            if (moved) break;
        }
        const Picture& b = *later;
        EXPECT_EQ(a.w, b.w);
        if (a.w != b.w || a.h != b.h) return {};
        const platform::Rect changed = a.Bounds([&](int x, int y) { return a.At(x, y) != b.At(x, y); });
        const platform::Rect gifA = a.Bounds([&](int x, int y) { return IsGifColour(a.At(x, y)); });
        const platform::Rect gifB = b.Bounds([&](int x, int y) { return IsGifColour(b.At(x, y)); });
        EXPECT_FALSE(Empty(changed)) << when << ": the GIF did not move on";
        EXPECT_FALSE(Empty(gifA)) << when;
        EXPECT_TRUE(Inside(changed, gifA)) << when << ": changed " << Show(changed) << ", GIF " << Show(gifA);
        EXPECT_TRUE(Inside(gifB, gifA) && Inside(gifA, gifB)) << when;
        return changed;
    }
    std::string trace;
};

TEST_F(InlineImageGuiTest, TheDirect2DPagesShowThePicturesAndTheGifPlays) {
    Open("DWriteFlag=1\r\n");
    EXPECT_NE(trace.find("paint path=d2d hr=0x00000000"), std::string::npos) << trace;
    const pageview::PageView& pv = *viewer::CurrentMainWindow()->pageView;
    EXPECT_EQ(SlotsInUse(), 1);
    EXPECT_EQ(pv.animations.timerStarted, 1);
    const Picture page(window);
    const platform::Rect png = page.Bounds([&](int x, int y) { return page.At(x, y) == kPngColour; });
    ASSERT_FALSE(Empty(png)) << "the PNG is drawn";
    EXPECT_GE(png.right - png.left, 60) << Show(png);
    // The caption under the PNG: dark ink in the band below it, across the picture's width.
    const platform::Rect under{png.left, png.bottom + 2, png.right, std::min(page.h, png.bottom + 40)};
    const platform::Rect ink = page.Bounds([&](int x, int y) {
        return x >= under.left && x < under.right && y >= under.top && y < under.bottom &&
               (page.At(x, y) & 0xFF) < 0x60 && ((page.At(x, y) >> 16) & 0xFF) < 0x60;
    });
    EXPECT_FALSE(Empty(ink)) << "the caption is written under the PNG " << Show(png);
    Shot("viewer_pictures_d2d_1.png");
    ChangeOver300Ms("first page");
    Shot("viewer_pictures_d2d_2.png");

    // Three Down: partial repaints keep the GIF's slot; it goes on playing.
    for (int i = 0; i < 3; ++i)
        Key("Down");
    EXPECT_EQ(SlotsInUse(), 1);
    ChangeOver300Ms("after three Down");
    Shot("viewer_pictures_d2d_scrolled.png");
}

TEST_F(InlineImageGuiTest, TheGdiPagesShowBothPicturesStill) {
    Open("DWriteFlag=0\r\n");
    EXPECT_NE(trace.find("paint path=gdi"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("paint path=d2d"), std::string::npos) << trace;
    const Picture a(window);
    const platform::Rect png = a.Bounds([&](int x, int y) { return a.At(x, y) == kPngColour; });
    const platform::Rect gif = a.Bounds([&](int x, int y) { return a.At(x, y) == 0xFF0000; });
    EXPECT_FALSE(Empty(png)) << "the PNG is drawn";
    EXPECT_FALSE(Empty(gif)) << "the GIF's first frame (red) is drawn";
    Shot("viewer_pictures_gdi.png");
    testviewer::PumpFor(window, 300ms);
    const Picture b(window);
    EXPECT_EQ(a.rgb, b.rgb) << "nothing moves";
    EXPECT_EQ(SlotsInUse(), 0);
    EXPECT_EQ(viewer::CurrentMainWindow()->pageView->animations.timerStarted, 0);
}

} // namespace
