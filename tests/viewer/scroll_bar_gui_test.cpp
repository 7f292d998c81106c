// The viewer's vertical scroll bar driven with the pointer (GTK under a virtual display, XTest input): on a
// 1.3 MB text of ours the bar shows beside the pages without changing the window's size, its thumb dragged
// from the top to the bottom reaches the last page, and a click in the trough below the thumb moves one
// screen on. Screenshots: REKTA_TEST_BIN/scroll_bar_{top,bottom,trough}.png.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/desktop_input.h"
#include "../support/file_bytes.h"
#include "pageview/page_format.h"
#include "pageview/page_view.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/window.h"
#include "support/gui_helpers.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

using test_support::ReadAll;

using test_support::Xdo;

// The bar's place on the screen and its thumb's span along it.
struct BarOnScreen {
    int x = 0, y = 0, width = 0, height = 0;
    int thumbStart = 0, thumbEnd = 0;
};

bool Locate(GtkWidget* bar, BarOnScreen& out) {
    if (!bar || !gtk_widget_get_mapped(bar)) return false;
    GtkWidget* top = gtk_widget_get_toplevel(bar);
    gint wx = 0, wy = 0;
    gdk_window_get_origin(gtk_widget_get_window(top), &wx, &wy);
    gint bx = 0, by = 0;
    gtk_widget_translate_coordinates(bar, top, 0, 0, &bx, &by);
    GtkAllocation a;
    gtk_widget_get_allocation(bar, &a);
    out.x = wx + bx;
    out.y = wy + by;
    out.width = a.width;
    out.height = a.height;
    gtk_range_get_slider_range(GTK_RANGE(bar), &out.thumbStart, &out.thumbEnd);
    return out.thumbEnd > out.thumbStart;
}

class ScrollBarGuiTest : public testviewer::ViewerWindowTest {
protected:
    void SetUp() override {
        if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
        if (!fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "no xdotool";
        ViewerWindowTest::SetUp();
    }
    void Pump(std::chrono::milliseconds t) { testviewer::PumpFor(window, t); }
    bool Shot(const std::string& name) {
        return testviewer::Screenshot(fs::path(REKTA_TEST_BIN) / (name + ".png"));
    }
    int32_t Largest() const {
        const ui::ScrollInfo& v = viewer::CurrentMainWindow()->view.vertical;
        return v.max - static_cast<int32_t>(v.page) + 1;
    }
};

TEST_F(ScrollBarGuiTest, ThumbDraggedToTheEndShowsTheLastPageAndTheTroughPages) {
    // A long novel of ours: a short story repeated to 1.3 MB.
    const std::string story = ReadAll(fs::path(REKTA_FIXTURES) / "pageview" / "lighthouse_winter.txt");
    ASSERT_FALSE(story.empty());
    std::string book;
    while (book.size() < 1300000)
        book += story;
    dir.WriteFile("long_novel.txt", book);
    dir.WriteFile("RektaViewer.ini",
                  testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\nWindowSizeX=900\r\nWindowSizeY=650\r\n"
                                        "[Font]\r\nFaceNameMain=@Noto Serif CJK JP\r\nDWriteFlag=0\r\n"
                                        "[Page]\r\nPageSizeSel=5\r\n"));
    ASSERT_NE(Start({(dir.path() / "long_novel.txt").string()}), 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    pageview::PageView& pv = *s.pageView;
    // The book is laid out once, at the size the window has; the bar showing takes its room from the
    // client area, not from the screen.
    platform::Rect started{};
    ui::GetWindowRect(window, &started);
    // The page size the first layout fitted to the window (the bar's room already set aside).
    const double firstWidth = pageview::GetCurrentEntry(*s.pageFormats)->screenPageWidth;
    ASSERT_GT(firstWidth, 0);
    // A second layout starts its page count again, or keeps the window busy once more.
    int32_t most = 0;
    bool laidOutAgain = false, wasReady = false;
    auto watch = [&] {
        if (pv.pageCount < most) laidOutAgain = true;
        most = std::max(most, pv.pageCount);
        if (wasReady && s.app->busyFlag) laidOutAgain = true;
        wasReady = wasReady || (!s.app->busyFlag && pv.pagesPlaced && pv.pageCount >= 2);
    };
    const auto until = std::chrono::steady_clock::now() + 240s;
    while (std::chrono::steady_clock::now() < until &&
           (s.app->busyFlag || !pv.pagesPlaced || pv.pageCount < 2)) {
        Pump(100ms);
        watch();
    }
    for (int i = 0; i < 30; ++i) {
        Pump(100ms);
        watch();
    }
    EXPECT_FALSE(laidOutAgain) << "the bars showing at the first paint laid the book out again";
    EXPECT_EQ(pageview::GetCurrentEntry(*s.pageFormats)->screenPageWidth, firstWidth)
        << "the pages keep the size of the first layout";
    ASSERT_TRUE(pv.pagesPlaced);
    ASSERT_GT(pv.pageCount, 50) << "a long book";
    platform::Rect before{};
    ui::GetWindowRect(window, &before);
    EXPECT_EQ(before.Width(), started.Width()) << "the bars took their room from the client area";
    EXPECT_EQ(before.Height(), started.Height());
    const int32_t pages = pv.pageCount;

    GtkWidget* bar = ui::gtk::Of(window)->vscroll;
    BarOnScreen b;
    ASSERT_TRUE(Locate(bar, b)) << "the vertical bar is shown";
    EXPECT_NE(ui::GetWindowLongPtr(window, ui::GWL_STYLE) & ui::WS_VSCROLL, 0) << "its style bit follows it";
    EXPECT_EQ(b.width, ui::GetSystemMetrics(ui::SM_CXVSCROLL));
    platform::Rect client{};
    ui::GetClientRect(window, &client);
    platform::Point clientOrigin{0, 0};
    ui::ClientToScreen(window, &clientOrigin);
    EXPECT_EQ(clientOrigin.x + client.right, b.x) << "the bar stands right of the client area";
    EXPECT_EQ(s.view.position.y, 0);
    EXPECT_TRUE(Shot("scroll_bar_top"));

    // The thumb dragged from its middle to the bar's bottom end, in steps as a hand does.
    const int x = b.x + b.width / 2;
    const int from = b.y + (b.thumbStart + b.thumbEnd) / 2;
    std::string drag =
        "mousemove " + std::to_string(x) + " " + std::to_string(from) + " sleep 0.2 mousedown 1";
    for (int i = 1; i <= 8; ++i)
        drag += " sleep 0.1 mousemove " + std::to_string(x) + " " +
                std::to_string(from + (b.y + b.height + 40 - from) * i / 8);
    Xdo(drag + " sleep 0.3");
    Pump(800ms);
    EXPECT_GT(s.view.position.y, 0) << "the view follows the thumb while it is held";
    Xdo("mouseup 1");
    Pump(1500ms);
    EXPECT_EQ(s.view.position.y, Largest()) << "the end of the bar is the end of the book";
    ASSERT_NE(pv.lastPage, nullptr);
    EXPECT_LE(pv.lastPage->bottom - s.view.position.y, client.bottom) << "the last page is on screen";
    EXPECT_GE(pv.currentPageNumber, pages - 1) << "the page shown is the last one";
    EXPECT_TRUE(Shot("scroll_bar_bottom"));

    // Back to the top by the thumb, then a click in the trough under it: one screen on.
    ASSERT_TRUE(Locate(bar, b));
    const int thumbAtEnd = b.y + (b.thumbStart + b.thumbEnd) / 2;
    Xdo("mousemove " + std::to_string(x) + " " + std::to_string(thumbAtEnd) +
        " sleep 0.2 mousedown 1 sleep 0.2 " + "mousemove " + std::to_string(x) + " " +
        std::to_string(b.y + b.height / 2) + " sleep 0.2 mousemove " + std::to_string(x) + " " +
        std::to_string(b.y - 60) + " sleep 0.3 mouseup 1");
    Pump(1500ms);
    ASSERT_EQ(s.view.position.y, 0) << "dragged back to the top";
    const int32_t pageAtTop = pv.currentPageNumber;
    ASSERT_TRUE(Locate(bar, b));
    Xdo("mousemove " + std::to_string(x) + " " + std::to_string(b.y + b.thumbEnd + 30) +
        " sleep 0.2 click 1");
    Pump(1500ms);
    const int32_t moved = s.view.position.y;
    EXPECT_GT(moved, 0) << "the trough pages on";
    EXPECT_LE(moved, client.bottom) << "by one screen at most";
    EXPECT_GE(pv.currentPageNumber, pageAtTop + 1) << "the next page is shown";
    EXPECT_TRUE(Shot("scroll_bar_trough"));

    platform::Rect after{};
    ui::GetWindowRect(window, &after);
    EXPECT_EQ(after.Width(), before.Width()) << "the bar never resized the window";
    EXPECT_EQ(after.Height(), before.Height());
    EXPECT_EQ(pv.pageCount, pages) << "laid out once";
}

} // namespace
