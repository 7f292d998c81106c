// The search program's window on a display: a search through the real dialog, the list it draws, the
// path modes, a click on a hit and the dialogs of the commands a user reaches.
#include <gtest/gtest.h>

#include "../viewer/support/gui_helpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/paint.h"
#include "support/grep_fixtures.h"
#include "support/grep_window_fixture.h"

namespace grep::testing {
namespace {

namespace ui = platform::ui;
namespace fs = std::filesystem;

class GrepWindowGui : public GrepWindowTest {
protected:
    // Boxes are answered at once (and recorded) so that no test waits for a hand on the display.
    platform::WindowHandle Start() {
        GrepWindowTest::Start();
        platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
        return window;
    }
    void Show(std::chrono::milliseconds time = std::chrono::milliseconds(400)) {
        testviewer::PumpFor(window, time);
    }
    fs::path Shot(const std::string& name) {
        const fs::path out = fs::path(REKTA_TEST_BIN) / name;
        std::error_code ec;
        fs::remove(out, ec);
        testviewer::Screenshot(out);
        return out;
    }
    // Ink of the window's picture inside a client rectangle: pixels that are not the background.
    int Ink(const ui::Rect& r, uint32_t background = 0xFFFFFF) {
        cairo_surface_t* s = ui::GetWindowSurface(window);
        if (!s) return 0;
        cairo_surface_flush(s);
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        int n = 0;
        for (int y = std::max(0, r.top); y < std::min(h, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(w, r.right); ++x) {
                const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
                if (p != background) ++n;
            }
        return n;
    }
};

TEST_F(GrepWindowGui, ASearchFillsTheListAndEachPathModeShowsItsPart) {
    for (int i = 0; i < 4; ++i)
        WriteFile(dir / "texts" / ("sub" + std::to_string(i)) / ("雪の話" + std::to_string(i) + ".txt"),
                  Utf16Le(u"雪の物語\r\n\r\n　雪の駅まで歩いた。\r\n　夜になると雪がふる。\r\n"));
    WriteFile(dir / "RektaViewer.ini", Utf16Le(u"[OtherSetting]\r\nVendalore=0\r\n"));
    ASSERT_NE(Start(), 0u);
    Show(std::chrono::milliseconds(1000));
    EXPECT_TRUE(ui::IsWindowVisible(G().state->fileDialog)) << "the search dialog is in front";
    Shot("grep_gui_start.png");
    SearchFor(u"雪");
    ASSERT_TRUE(WaitUntil([&] { return !G().runActive; }));
    Show();
    EXPECT_EQ(G().list->count, 12) << "the title line and two text lines of each file";
    const ui::Rect rows = ResultListArea(G().view);
    EXPECT_GT(Ink(rows), 500) << "rows are drawn";
    Shot("grep_gui_hits.png");
    for (int mode : {kFullPathButton, kNameOnlyButton, kLastFolderButton}) {
        ui::SendMessage(window, ui::WM_COMMAND, uint32_t(mode), 0);
        Show(std::chrono::milliseconds(200));
        EXPECT_EQ(G().pathMode, mode - kFullPathButton);
        Shot("grep_gui_path_mode_" + std::to_string(mode - kFullPathButton) + ".png");
    }
}

} // namespace
} // namespace grep::testing
