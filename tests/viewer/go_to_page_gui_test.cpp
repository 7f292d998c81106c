// "ページ番号指定(&J)" chosen from 編集 › 移動 with the pointer in a viewer window on a display: the user
// types a page and clicks "移動" or presses Enter; the view then shows that page. Escape keeps the page.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../support/viewer_on_display.h"

#include "pageview/page_view.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/go_to_page_dialog.h"
#include "settings/dialog_window.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace {

namespace ui = platform::ui;
using namespace resources;
using test_support::ScreenshotNamed;

class GoToPageGui : public test_support::ViewerWithInput {};

TEST_F(GoToPageGui, TheChosenPageIsShown) {
    // A text long enough for several pages.
    std::string text;
    for (int i = 1; i <= 120; ++i)
        text += "第" + std::to_string(i) +
                "段。雪の降る駅で、長い手紙を読み返していた。灯台の光が遠くに見える。\r\n";
    const std::string path = (dir_ / "long.txt").string();
    std::ofstream(path, std::ios::binary) << test_support::Utf16FileBytes(text);
    viewer::MainWindowState& s = Start({path});
    ASSERT_NE(window_, 0u);
    ASSERT_GE(s.pageView->pageCount - s.pageView->coverPages, 5);
    // The page typed, then 移動 clicked or Enter (移動 is the default button); Escape leaves the page.
    struct Row {
        const char* how;
        const char* typed;
        int expected; // 0: the page before
    };
    const Row rows[] = {{"click", "3", 3}, {"Return", "5", 5}, {"Escape", "2", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        const int before = s.pageView->currentPageNumber - s.pageView->coverPages;
        std::u16string caption, first;
        bool shot = false;
        int phase = 0;
        RunSteps(
            [&] {
                const ui::WindowHandle d = settings::CurrentDialogWindow();
                if (!d) return phase > 0; // done once the dialog has closed
                switch (phase) {
                case 0:
                    caption = ui::GetWindowText(d);
                    first = ui::GetDlgItemText(d, kGoToPageEdit);
                    if (!test_support::TypeInto(d, kGoToPageEdit, row.typed)) return false;
                    break;
                case 1:
                    shot = ScreenshotNamed(std::string("go_to_page_dialog_") + row.how + ".png");
                    if (std::string(row.how) == "click"
                            ? !test_support::ClickControl(d, ui::IDOK)
                            : !test_support::XdoTool(std::string("key ") + row.how))
                        return false;
                    break;
                default:
                    return false;
                }
                ++phase;
                return false;
            },
            200, std::chrono::milliseconds(700));
        ASSERT_TRUE(Choose({"編集(&E)", "移動(&J)", "ページ番号指定(&J)"}));
        PumpSteps(std::chrono::milliseconds(10000));

        EXPECT_EQ(caption, u"指定ページへ移動");
        EXPECT_EQ(first, platform::ToU16(before)); // the box starts at the page shown
        EXPECT_TRUE(shot) << "no screenshot tool";
        EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
        const int expected = row.expected ? row.expected : before;
        EXPECT_EQ(s.pageView->currentPageNumber - s.pageView->coverPages, expected);
        EXPECT_EQ(s.view.topPage - s.pageView->coverPages, expected);
        EXPECT_TRUE(ScreenshotNamed(std::string("go_to_page_after_") + row.how + ".png"));
    }
}

} // namespace
