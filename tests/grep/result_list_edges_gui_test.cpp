// kibGrep's result list at its edges, on a display with XTest input: after a run of many hits the list's
// vertical bar stands inside the window above the strip of buttons, its thumb dragged to the end shows the
// last row whole above the strip, and a new search empties the list on the screen at once (the 色設定
// list's swatches are checked in grep_window_gui_test.cpp). Screenshot: REKTA_TEST_BIN/grep_list_end.png.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "../platform/support/window_clicks.h"
#include "../support/desktop_input.h"
#include "../viewer/support/gui_helpers.h"
#include "grep/grep_main_window.h"
#include "grep/result_list_view.h"
#include "platform/base/strings.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "support/grep_fixtures.h"
#include "support/grep_window_by_hand.h"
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

class ResultListEdgesGui : public GrepWindowByHand {};

TEST_F(ResultListEdgesGui, TheLastRowStandsAboveTheStripAndANewRunEmptiesTheList) {
    std::u16string text = u"雪の記録\r\n\r\n";
    for (int i = 1; i <= 120; ++i)
        text += u"　雪の日の記録、その" + platform::Utf8ToUtf16(std::to_string(i)) + u"。\r\n";
    WriteFile(dir / "texts" / "記録.txt", Utf16Le(text));
    WriteFile(dir / "RektaViewer.ini", Utf16Le(u"[OtherSetting]\r\nVendalore=0\r\n"));
    WriteFile(dir / "kibGrep.ini",
              Utf16Le(u"[Setting]\r\nWindowMax=0\r\nWindowSizeX=900\r\nWindowSizeY=600\r\n"));
    ASSERT_NE(Start(), 0u);
    Show(std::chrono::milliseconds(1500));
    SearchByHand("雪");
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

    // A new search (Ctrl+F brings the search dialog back): the list on the screen is empty before the
    // run has shown anything.
    ASSERT_GT(Ink(area), 500);
    ASSERT_TRUE(test_support::ClickTitleBar(window));
    Show(std::chrono::milliseconds(500));
    Xdo("key ctrl+f");
    Show(std::chrono::milliseconds(900));
    // Many more files to walk, so that the run is still going when the list is looked at.
    for (int i = 0; i < 2000; ++i)
        WriteFile(dir / "texts" / ("他" + std::to_string(i) + ".txt"), Utf16Le(u"雨の日\r\n"));
    SearchByHand("記録", "*.txt", false);
    ASSERT_TRUE(test_support::ClickControl(G().state->fileDialog, resources::kFsStart));
    ASSERT_TRUE(WaitUntil([&] { return g.runActive; })) << "the run started";
    EXPECT_EQ(g.vertical.applied, 0);
    EXPECT_EQ(Ink(ResultListArea(g.view)), 0) << "the last run's rows are gone at once";
    ASSERT_TRUE(WaitForRunEnd());
    Show();
}

// The first run of a session on a wide window: the text column ends inside the window until lines drawn
// wider than it widen it and the horizontal bar comes (as the default columns do on a maximised window
// of a wide screen). The run ends at the end of the list, its last row whole above the bar; Home goes to
// the top and Ctrl+End back to the end, marking the last row. The rows are counted from the text.
TEST_F(ResultListEdgesGui, AfterTheFirstRunTheLastRowShowsAndCtrlEndMarksIt) {
    std::u16string text = u"風の記録\r\n\r\n";
    for (int i = 1; i <= 150; ++i)
        text += u"　風の日の記録、その" + platform::Utf8ToUtf16(std::to_string(i)) +
                u"。野を越え山を越え、遠い町まで歩いてゆく長い道の話である。\r\n";
    text += u"　終わり。\r\n";
    int hitLines = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find(u"\r\n", start);
        if (text.substr(start, end - start).find(u'風') != std::u16string::npos) ++hitLines;
        start = end + 2;
    }
    WriteFile(dir / "texts" / "風.txt", Utf16Le(text));
    WriteFile(dir / "RektaViewer.ini", Utf16Le(u"[OtherSetting]\r\nVendalore=0\r\n"));
    WriteFile(dir / "kibGrep.ini",
              Utf16Le(u"[Setting]\r\nWindowMax=0\r\nWindowPositionX=10\r\nWindowPositionY=10\r\n"
                      u"WindowSizeX=1200\r\nWindowSizeY=600\r\nPos01=0\r\nPos02=60\r\nPos03=460\r\n"
                      u"Pos04=600\r\nPos05=700\r\nPos06=780\r\nPos07=1000\r\n"));
    ASSERT_NE(Start(), 0u);
    Show(std::chrono::milliseconds(1500));
    GrepWindow& g = G();
    ASSERT_FALSE(g.view.hBarShown) << "the columns fit the window before the run";
    SearchByHand("風");
    ASSERT_TRUE(WaitForRunEnd());
    Show(std::chrono::milliseconds(1500));
    ASSERT_EQ(g.list->count, hitLines);
    ASSERT_TRUE(g.view.hBarShown) << "the lines drawn widened the text column past the window";

    // The last row whole above the horizontal bar: its number is the count of lines with the word.
    auto lastRowShown = [&] {
        const ui::Rect area = ResultListArea(g.view);
        const HitRecord* shown = nullptr;
        for (const HitRecord* r = g.list->first; r; r = r->next)
            if (g.view.listRect.top + r->bottom - g.vertical.applied <= area.bottom) shown = r;
        return shown ? shown->number : 0;
    };
    const ui::Rect area = ResultListArea(g.view);
    int bx = 0, by = 0, bw = 0, bh = 0;
    ASSERT_TRUE(OnScreen(ui::gtk::Of(g.hBar)->widget, bx, by, bw, bh));
    ui::Point origin{0, 0};
    ui::ClientToScreen(window, &origin);
    EXPECT_LE(area.bottom, by - origin.y) << "the rows end above the bar";
    EXPECT_EQ(g.vertical.applied, g.vertical.max - g.vertical.page + 1) << "the run ends at the end";
    EXPECT_EQ(lastRowShown(), hitLines);
    const int32_t lastBottom = g.view.listRect.top + g.list->last->bottom - g.vertical.applied;
    EXPECT_GT(Ink({area.left, lastBottom - 12, area.right, lastBottom}), 0) << "the last row is drawn";
    EXPECT_TRUE(testviewer::Screenshot(fs::path(REKTA_TEST_BIN) / "grep_first_run_end.png"));

    // Home, then Ctrl+End: the end again, its last row marked with the blue line.
    ASSERT_TRUE(test_support::ClickTitleBar(window));
    Show(std::chrono::milliseconds(500));
    Xdo("key Home");
    Show(std::chrono::milliseconds(600));
    ASSERT_EQ(g.vertical.applied, 0);
    EXPECT_EQ(g.list->hovered, nullptr);
    Xdo("key ctrl+End");
    Show(std::chrono::milliseconds(800));
    EXPECT_EQ(g.vertical.applied, g.vertical.max - g.vertical.page + 1);
    EXPECT_EQ(lastRowShown(), hitLines);
    ASSERT_EQ(g.list->hovered, g.list->last);
    const int32_t top = g.view.listRect.top + g.list->last->top - g.vertical.applied;
    EXPECT_GT(Pixels({area.left, top, area.right, lastBottom}, [](uint32_t c) { return c == 0x0000FF; }), 100)
        << "the mark is drawn under the last row";
    EXPECT_TRUE(testviewer::Screenshot(fs::path(REKTA_TEST_BIN) / "grep_ctrl_end.png"));
}

} // namespace
} // namespace grep::testing
