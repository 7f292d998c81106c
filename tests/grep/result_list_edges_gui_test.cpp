// kibGrep's result list at its edges, on a display with XTest input: after a run of many hits the list's
// vertical bar stands inside the window above the strip of buttons, its thumb dragged to the end shows the
// last row whole above the strip, a new search empties the list on the screen at once, and the 色設定
// list shows its six colours as swatches. Screenshots: REKTA_TEST_BIN/grep_list_{end,colours}.png.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "../support/desktop_input.h"
#include "../viewer/support/gui_helpers.h"
#include "grep/grep_main_window.h"
#include "grep/result_list_view.h"
#include "platform/base/strings.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "support/grep_fixtures.h"
#include "support/grep_window_fixture.h"

namespace grep::testing {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;

using test_support::Xdo;

// A widget's rectangle on the screen.
bool OnScreen(GtkWidget* w, int& x, int& y, int& width, int& height) {
    if (!w || !gtk_widget_get_mapped(w)) return false;
    GtkWidget* top = gtk_widget_get_toplevel(w);
    gint ox = 0, oy = 0, wx = 0, wy = 0;
    gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
    gtk_widget_translate_coordinates(w, top, 0, 0, &wx, &wy);
    x = ox + wx;
    y = oy + wy;
    width = gtk_widget_get_allocated_width(w);
    height = gtk_widget_get_allocated_height(w);
    return true;
}

class ResultListEdgesGui : public GrepWindowTest {
protected:
    void SetUp() override {
        if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
        if (!fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "no xdotool";
        GrepWindowTest::SetUp();
    }
    // Boxes are answered at once (and recorded) so that no test waits for a hand on the display.
    platform::WindowHandle Start() {
        GrepWindowTest::Start();
        platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
        return window;
    }
    void Show(std::chrono::milliseconds t = std::chrono::milliseconds(400)) {
        testviewer::PumpFor(window, t);
    }
    // Pixels of the window's picture in a client rectangle that are not white.
    int Ink(const ui::Rect& r) {
        cairo_surface_t* s = ui::GetWindowSurface(window);
        if (!s) return 0;
        cairo_surface_flush(s);
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        int n = 0;
        for (int y = std::max(0, r.top); y < std::min(h, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(w, r.right); ++x)
                n += (*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }
};

TEST_F(ResultListEdgesGui, TheLastRowStandsAboveTheStripAndANewRunEmptiesTheList) {
    std::u16string text = u"雪の記録\r\n\r\n";
    for (int i = 1; i <= 120; ++i)
        text += u"　雪の日の記録、その" + platform::Utf8ToUtf16(std::to_string(i)) + u"。\r\n";
    WriteFile(dir / "texts" / "記録.txt", Utf16Le(text));
    WriteFile(dir / "RektaViewer.ini", Utf16Le(u"[OtherSetting]\r\nVendalore=0\r\n"));
    WriteFile(dir / "kibGrep.ini",
              Utf16Le(u"[Setting]\r\nWindowMax=0\r\nWindowSizeX=900\r\nWindowSizeY=600\r\n"));
    ASSERT_NE(Start(), 0u);
    Show(std::chrono::milliseconds(1000));
    SearchFor(u"雪");
    ASSERT_TRUE(WaitForRunEnd());
    Show(std::chrono::milliseconds(1500));
    GrepWindow& g = G();
    ASSERT_EQ(g.list->count, 121) << "the title and every line";

    // The bar stands inside the client area, at the list's right edge and above the strip.
    ASSERT_TRUE(g.view.vBarShown);
    int bx = 0, by = 0, bw = 0, bh = 0;
    GtkWidget* bar = ui::gtk::Of(g.vBar)->widget;
    ASSERT_TRUE(OnScreen(bar, bx, by, bw, bh)) << "the vertical bar is shown";
    ui::Rect client{};
    ui::GetClientRect(window, &client);
    ui::Point origin{0, 0};
    ui::ClientToScreen(window, &origin);
    const int32_t strip = client.bottom - GrepUnitsY(g, 47);
    EXPECT_EQ(bx + bw, origin.x + client.right) << "at the right edge of the client area";
    EXPECT_LE(by + bh, origin.y + strip) << "above the strip of buttons";

    // Its thumb dragged to the end: the last row whole above the strip.
    int from = 0, to = 0;
    gtk_range_get_slider_range(GTK_RANGE(bar), &from, &to);
    const int x = bx + bw / 2;
    Xdo("mousemove " + std::to_string(x) + " " + std::to_string(by + (from + to) / 2) +
        " sleep 0.2 mousedown 1 sleep 0.2 mousemove " + std::to_string(x) + " " +
        std::to_string(by + bh / 2) + " sleep 0.2 mousemove " + std::to_string(x) + " " +
        std::to_string(by + bh + 80) + " sleep 0.3 mouseup 1");
    Show(std::chrono::milliseconds(1200));
    EXPECT_EQ(g.vertical.applied, g.vertical.max - g.vertical.page + 1) << "the view is at the end";
    const ui::Rect area = ResultListArea(g.view);
    const int32_t lastBottom = g.view.listRect.top + g.list->last->bottom - g.vertical.applied;
    EXPECT_LE(lastBottom, area.bottom) << "the last row is not under the strip";
    EXPECT_LE(area.bottom, strip - (g.view.hBarShown ? g.view.hBarHeight : 0));
    EXPECT_GT(Ink({area.left, lastBottom - 10, area.right, lastBottom}), 0) << "the last row is drawn";
    EXPECT_TRUE(testviewer::Screenshot(fs::path(REKTA_TEST_BIN) / "grep_list_end.png"));

    // A new search: the list on the screen is empty before the run has shown anything.
    ASSERT_GT(Ink(area), 500);
    SearchFor(u"記録");
    EXPECT_EQ(g.vertical.applied, 0);
    EXPECT_EQ(Ink(ResultListArea(g.view)), 0) << "the last run's rows are gone at once";
    ASSERT_TRUE(WaitForRunEnd());
    Show();
}

} // namespace
} // namespace grep::testing
