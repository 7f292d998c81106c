// The search program's window under openbox, given a person's input only: the program's own loop, a
// search typed into the search dialog and its 検索 button clicked, clicks on the strip's buttons, and the
// ink the window has drawn in a part of its client area.
#pragma once

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "../../support/desktop_input.h"
#include "../../support/viewer_on_display.h"
#include "grep/grep_key_bindings.h"
#include "grep_window_fixture.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/paint.h"
#include "resources/grep_resources.h"

namespace grep::testing {

// The program's loop for a while: its dialogs first, then its accelerators.
inline void RunGrepLoopFor(GrepDialogSlots& slots, platform::WindowHandle window,
                           std::chrono::milliseconds time) {
    namespace ui = platform::ui;
    test_support::RunProgramLoopFor(
        window, GrepAcceleratorTable(),
        [&slots](ui::Message& m) {
            for (ui::WindowHandle d : slots)
                if (d && ui::IsWindow(d) && ui::IsDialogMessage(d, &m)) return true;
            return false;
        },
        time);
}

class GrepWindowByHand : public GrepWindowTest {
protected:
    void SetUp() override {
        if (test_support::Headless()) GTEST_SKIP();
        if (!wm_.Start()) GTEST_SKIP() << "no xdotool or openbox";
        GrepWindowTest::SetUp();
    }
    // Boxes are answered at once (and recorded) so that no test waits for a hand on the display.
    platform::WindowHandle Start() {
        GrepWindowTest::Start();
        platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
        return window;
    }
    void Show(std::chrono::milliseconds time = std::chrono::milliseconds(400)) {
        RunGrepLoopFor(slots, window, time);
    }
    // A search typed into the search dialog and (unless not asked for) its 検索 button clicked; returns
    // once it was clicked.
    // folder: as typed (empty: the absolute path of dir/texts).
    void SearchByHand(const std::string& text, const std::string& types = "*.txt", bool clickStart = true,
                      const std::string& folder = {}) {
        const platform::WindowHandle d = G().state->fileDialog;
        ASSERT_TRUE(platform::ui::IsWindowVisible(d));
        for (const auto& [id, typed] :
             {std::pair{resources::kFsText, text},
              std::pair{resources::kFsFolder, folder.empty() ? (dir / "texts").string() : folder},
              std::pair{resources::kFsFileTypes, types}}) {
            ASSERT_TRUE(test_support::TypeInto(d, id, typed));
            Show(std::chrono::milliseconds(300));
        }
        if (clickStart) { ASSERT_TRUE(test_support::ClickControl(d, resources::kFsStart)); }
    }
    // A click on one of the buttons of the window's strip.
    bool ClickButton(platform::WindowHandle button) {
        platform::ui::gtk::GtkWin* g = platform::ui::gtk::Of(button);
        return g && test_support::ClickWidget(g->widget);
    }
    // Pixels of the window's picture inside a client rectangle whose colour (0xRRGGBB) passes the test.
    template <class Test> int Pixels(const platform::Rect& r, Test test) {
        cairo_surface_t* s = platform::ui::GetWindowSurface(window);
        if (!s) return 0;
        cairo_surface_flush(s);
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        int n = 0;
        for (int y = std::max(0, r.top); y < std::min(h, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(w, r.right); ++x)
                n += test(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF);
        return n;
    }
    // Ink of the window's picture inside a client rectangle: pixels that are not the background.
    int Ink(const platform::Rect& r, uint32_t background = 0xFFFFFF) {
        return Pixels(r, [background](uint32_t c) { return c != background; });
    }
    test_support::WindowManager wm_;
};

} // namespace grep::testing
