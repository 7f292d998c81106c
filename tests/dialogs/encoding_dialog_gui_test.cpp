// "文字コード設定(&E)…" in a viewer window on a display, chosen from the 設定 menu with the pointer: the
// dialog opens over the window, a fixed encoding is chosen with real clicks, and after OK the window's
// reader, its INI file and its reopen menu follow.
#include <gtest/gtest.h>

#include "../support/viewer_on_display.h"

#include "pageview/page_view.h"
#include "platform/base/strings.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "resources/encoding_dialog.h"
#include "settings/dialog_window.h"
#include "text/document_file.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace resources;

using test_support::ScreenshotNamed;

class EncodingDialogGui : public test_support::ViewerWithInput {};

TEST_F(EncodingDialogGui, FixedEncodingReachesTheReaderTheFileAndTheReopenMenu) {
    viewer::MainWindowState& s = Start({std::string(REKTA_FIXTURES) + "/../../samples/sample.txt"});
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(s.reopenMenu);
    EXPECT_EQ(ui::GetMenuState(s.reopenMenu, 0, ui::MF_BYPOSITION) & ui::MF_GRAYED, 0);

    bool shown = false, shot = false, shareOff = false, listOn = false;
    std::u16string caption;
    int phase = 0;
    auto pickUtf8 = test_support::ComboEntryStep([] { return settings::CurrentDialogWindow(); },
                                                 kFixedEncodeList, 3);
    RunSteps(
        [&] {
            const ui::WindowHandle d = settings::CurrentDialogWindow();
            if (!d) return phase > 0; // done once the dialog has closed
            switch (phase) {
            case 0:
                shown = ui::IsWindowVisible(d);
                caption = ui::GetWindowText(d);
                if (!test_support::ClickControl(d, kDetectUtf7)) return false;
                break;
            case 1:
                shareOff = !ui::IsWindowEnabled(ui::GetDlgItem(d, kUtf7RateEdit));
                if (!test_support::ClickSpin(d, kEucJpRateSpin, true)) return false; // 2.000 -> 3.000
                break;
            case 2:
                shot = ScreenshotNamed("encoding_dialog.png"); // detection as the user set it
                if (!test_support::ClickControl(d, kEncodeFixCheck)) return false;
                break;
            case 3:
                listOn = ui::IsWindowEnabled(ui::GetDlgItem(d, kFixedEncodeList));
                break;
            case 4:
                if (!pickUtf8()) return false;
                break;
            case 5:
                ScreenshotNamed("encoding_dialog_fixed.png");
                if (!test_support::ClickControl(d, ui::IDOK)) return false;
                break;
            default:
                return false;
            }
            ++phase;
            return false;
        },
        100, std::chrono::milliseconds(700));
    ASSERT_TRUE(Choose({"設定(&O)", "文字コード設定(&E)…"}));
    PumpSteps(std::chrono::milliseconds(30000));

    EXPECT_TRUE(shown);
    EXPECT_EQ(caption, u"文字コード設定");
    EXPECT_TRUE(shareOff);
    EXPECT_TRUE(listOn);
    EXPECT_TRUE(shot) << "no screenshot tool";
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    const settings::WindowSettings& ws = s.app->windowSettings;
    EXPECT_EQ(ws.EncodeFix, 1);
    EXPECT_EQ(ws.FixedEncode, 3);
    EXPECT_EQ(ws.UTF7, 0);
    EXPECT_DOUBLE_EQ(ws.EUCJP_Rate, 3.0);
    // The reader of the window detects with the new settings; the file holds them.
    EXPECT_TRUE(s.documentFile->reader.detection.encodeFix);
    EXPECT_EQ(s.documentFile->reader.detection.fixedEncode, 3);
    const std::u16string ini = IniPath();
    EXPECT_EQ(platform::GetPrivateProfileString(u"Encode", u"EncodeFix", u"", ini), u"1");
    EXPECT_EQ(platform::GetPrivateProfileString(u"Encode", u"EUCJP_Rate", u"", ini), u"3.000");
    // With the encoding fixed, reopening with detection is no longer offered for a plain text.
    EXPECT_NE(ui::GetMenuState(s.reopenMenu, 0, ui::MF_BYPOSITION) & ui::MF_GRAYED, 0);
}

} // namespace
