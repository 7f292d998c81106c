// "DPI設定(&D)…" in a viewer window on a display: the dialog opens over the window, the explicit preset
// is chosen and typed as a user does, and after OK the pages are laid out at the new resolution.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../support/viewer_on_display.h"

#include "fonts/font_set.h"
#include "pageview/page_view.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "resources/dpi_dialog.h"
#include "settings/dialog_window.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace resources;

using test_support::ScreenshotNamed;

class DpiDialogGui : public test_support::ViewerOnDisplay {};

TEST_F(DpiDialogGui, ExplicitResolutionLaysThePagesOutAgain) {
    viewer::MainWindowState& s = Start({std::string(REKTA_FIXTURES) + "/../../samples/sample.txt"});
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(s.pageView->fontSets && s.pageView->fontSets->current);
    const int heightBefore = std::abs(s.pageView->fontSets->current->logFont.lfHeight);
    const int pagesBefore = s.pageView->pageCount;

    bool shown = false, shot = false, wasDisabled = false;
    std::u16string caption, xText;
    int phase = 0;
    RunSteps([&] {
        const ui::WindowHandle d = settings::CurrentDialogWindow();
        if (!d) return false;
        switch (phase++) {
        case 0:
            shown = ui::IsWindowVisible(d);
            caption = ui::GetWindowText(d);
            wasDisabled = !ui::IsWindowEnabled(ui::GetDlgItem(d, kDpiXEdit));
            ui::UserSelect(ui::GetDlgItem(d, kDpiPresetList), 3);
            ui::UserType(ui::GetDlgItem(d, kDpiXEdit), u"143.5");
            ui::UserSpin(ui::GetDlgItem(d, kDpiXSpin), true); // 144
            ui::UserType(ui::GetDlgItem(d, kDpiYEdit), u"144");
            return false;
        case 1:
            shot = ScreenshotNamed("dpi_dialog.png"); // the dialog as the user filled it
            xText = ui::GetDlgItemText(d, kDpiXEdit);
            ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
            return true;
        default:
            return true;
        }
    });
    ui::PostMessage(window_, ui::WM_COMMAND, 40032, 0);
    Pump(std::chrono::milliseconds(5000));

    EXPECT_TRUE(shown);
    EXPECT_EQ(caption, u"DPI設定");
    EXPECT_TRUE(wasDisabled);
    EXPECT_EQ(xText, u"144.00000");
    EXPECT_TRUE(shot) << "no screenshot tool";
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    EXPECT_EQ(s.app->windowSettings.DpiPreset, 3);
    EXPECT_DOUBLE_EQ(s.app->windowSettings.DpiX, 144);
    EXPECT_DOUBLE_EQ(s.scale->conversionDpiX, 144);
    EXPECT_DOUBLE_EQ(s.scale->conversionDpiY, 144);
    // The fonts are rebuilt at 1.5 times the screen's resolution and the pages laid out again: the window
    // shows the same text larger, on more pages.
    ASSERT_TRUE(s.pageView->fontSets && s.pageView->fontSets->current);
    const int heightAfter = std::abs(s.pageView->fontSets->current->logFont.lfHeight);
    EXPECT_NEAR(heightAfter, heightBefore * 1.5, 1.0);
    EXPECT_GT(s.pageView->pageCount, pagesBefore);
    EXPECT_TRUE(ScreenshotNamed("dpi_after.png"));
}

} // namespace
