// "DPI設定(&D)…" in a viewer window on a display, chosen from the 設定 menu with the pointer: the dialog
// opens over the window, the explicit preset is chosen, typed and spun with real clicks and keys, and after
// OK the pages are laid out at the new resolution.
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

class DpiDialogGui : public test_support::ViewerWithInput {};

TEST_F(DpiDialogGui, ExplicitResolutionLaysThePagesOutAgain) {
    viewer::MainWindowState& s = Start({std::string(REKTA_FIXTURES) + "/../../samples/sample.txt"});
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(s.pageView->fontSets && s.pageView->fontSets->current);
    const int heightBefore = std::abs(s.pageView->fontSets->current->logFont.lfHeight);
    const int pagesBefore = s.pageView->pageCount;

    bool shown = false, shot = false, wasDisabled = false;
    std::u16string caption, xText;
    int phase = 0;
    auto pickPreset = test_support::ComboEntryStep([] { return settings::CurrentDialogWindow(); },
                                                   kDpiPresetList, 3);
    RunSteps(
        [&] {
            const ui::WindowHandle d = settings::CurrentDialogWindow();
            if (!d) return phase > 0; // done once the dialog has closed
            switch (phase) {
            case 0:
                shown = ui::IsWindowVisible(d);
                caption = ui::GetWindowText(d);
                wasDisabled = !ui::IsWindowEnabled(ui::GetDlgItem(d, kDpiXEdit));
                break;
            case 1:
                if (!pickPreset()) return false;
                break;
            case 2:
                if (!test_support::TypeInto(d, kDpiXEdit, "143.5")) return false;
                break;
            case 3:
                if (!test_support::ClickSpin(d, kDpiXSpin, true)) return false; // 144
                break;
            case 4:
                if (!test_support::TypeInto(d, kDpiYEdit, "144")) return false;
                break;
            case 5:
                shot = ScreenshotNamed("dpi_dialog.png"); // the dialog as the user filled it
                xText = ui::GetDlgItemText(d, kDpiXEdit);
                if (!test_support::ClickControl(d, ui::IDOK)) return false;
                break;
            default:
                return false;
            }
            ++phase;
            return false;
        },
        100, std::chrono::milliseconds(700));
    ASSERT_TRUE(Choose({"設定(&O)", "DPI設定(&D)…"}));
    PumpSteps(std::chrono::milliseconds(30000));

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
