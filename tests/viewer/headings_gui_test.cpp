// "見出し＆しおり一覧(&B)…" chosen from the しおり menu with the pointer in a viewer window on a display: a
// double click on a heading shows its page; the dialog grown by 200 x 100 pixels by a drag of its frame's
// corner moves and widens its controls and columns.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../support/viewer_on_display.h"

#include "databases/tool_window_support.h"
#include "pageview/page_view.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/headings_dialog.h"
#include "viewer/headings_dialog.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace {

namespace ui = platform::ui;
using namespace resources;
using test_support::ScreenshotNamed;

class HeadingsGui : public test_support::ViewerWithInput {};

platform::Rect ClientRectOf(ui::WindowHandle dialog, int32_t id) {
    platform::Rect r{};
    ui::GetWindowRect(ui::GetDlgItem(dialog, id), &r);
    return r;
}

TEST_F(HeadingsGui, AHeadingJumpsToItsPageAndTheControlsFollowTheSize) {
    std::string text = "雪の物語\r\n水木 遥\r\n\r\n第一章［＃「第一章」は大見出し］\r\n";
    for (int i = 0; i < 60; ++i)
        text += "雪の降る駅で、長い手紙を読み返していた。灯台の光が遠くに見える。\r\n";
    text += "第二章［＃「第二章」は大見出し］\r\n";
    for (int i = 0; i < 20; ++i)
        text += "海の音がした。\r\n";
    const std::string path = (dir_ / "headings.txt").string();
    std::ofstream(path, std::ios::binary) << test_support::Utf16FileBytes(text);
    viewer::MainWindowState& s = Start({path});
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(s.headings && s.headings->dialog);
    viewer::HeadingsDialogState& h = *s.headings;
    ASSERT_EQ(s.pageView->headingPages.size(), 2u);
    const int target = s.pageView->headingPages[1];
    ASSERT_GT(target, 1);

    ASSERT_TRUE(Choose({"しおり(&B)", "見出し＆しおり一覧(&B)…"}));
    Pump(std::chrono::milliseconds(1200));
    EXPECT_TRUE(ui::IsWindowVisible(h.dialog));
    EXPECT_EQ(databases::ListCell(h.headingList, 1, 1), u"第二章");
    int x = 0, y = 0;
    ASSERT_TRUE(test_support::ListRowOnScreen(h.headingList, 1, x, y));
    test_support::XdoTool("mousemove " + std::to_string(x) + " " + std::to_string(y) +
                          " sleep 0.2 click --repeat 2 --delay 80 1");
    Pump(std::chrono::milliseconds(1200));
    // The view shows a spread: the heading's page is its first or second page.
    const int shown = s.pageView->currentPageNumber - s.pageView->coverPages;
    EXPECT_TRUE(shown == target || shown + 1 == target) << shown << " " << target;
    EXPECT_TRUE(ScreenshotNamed("headings_jumped.png"));

    const platform::Rect list0 = ClientRectOf(h.dialog, kHeadingsList),
                         cancel0 = ClientRectOf(h.dialog, ui::IDCANCEL),
                         marks0 = ClientRectOf(h.dialog, kBookmarksList),
                         jump0 = ClientRectOf(h.dialog, kHeadingsJump);
    const int32_t column0 = databases::ListColumnWidth(h.headingList, 1);
    platform::Rect r{};
    ui::GetWindowRect(h.dialog, &r);
    // Alt and the right button dragged from near the bottom right corner: the window manager's resize,
    // 200 right and 100 down.
    platform::Rect client{};
    ui::GetClientRect(h.dialog, &client);
    platform::Point corner{client.right - 12, client.bottom - 12};
    ui::ClientToScreen(h.dialog, &corner);
    test_support::XdoTool(
        "mousemove " + std::to_string(corner.x) + " " + std::to_string(corner.y) +
        " sleep 0.2 keydown alt sleep 0.1 mousedown 3 sleep 0.2 mousemove_relative -- 100 50 "
        "sleep 0.2 mousemove_relative -- 100 50 sleep 0.3 mouseup 3 sleep 0.1 keyup alt");
    Pump(std::chrono::milliseconds(1500));
    const platform::Rect list1 = ClientRectOf(h.dialog, kHeadingsList),
                         cancel1 = ClientRectOf(h.dialog, ui::IDCANCEL),
                         marks1 = ClientRectOf(h.dialog, kBookmarksList),
                         jump1 = ClientRectOf(h.dialog, kHeadingsJump);
    EXPECT_EQ((list1.right - list1.left) - (list0.right - list0.left), 100);
    EXPECT_EQ((list1.bottom - list1.top) - (list0.bottom - list0.top), 100);
    EXPECT_EQ(cancel1.left - cancel0.left, 200);
    EXPECT_EQ(cancel1.top - cancel0.top, 100);
    EXPECT_EQ(marks1.left - marks0.left, 100);
    EXPECT_EQ((marks1.right - marks1.left) - (marks0.right - marks0.left), 100);
    EXPECT_EQ(jump1.left - jump0.left, 100);
    EXPECT_EQ(databases::ListColumnWidth(h.headingList, 1) - column0, 100);
    EXPECT_TRUE(ScreenshotNamed("headings_grown.png"));
}

} // namespace
