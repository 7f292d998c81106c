// "文字コード設定(&E)…" in a viewer window on a display: the dialog opens over the window, a fixed encoding
// is chosen as a user does, and after OK the window's reader, its INI file and its reopen menu follow.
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

class EncodingDialogGui : public test_support::ViewerOnDisplay {};

TEST_F(EncodingDialogGui, FixedEncodingReachesTheReaderTheFileAndTheReopenMenu) {
    viewer::MainWindowState& s = Start({std::string(REKTA_FIXTURES) + "/../../samples/sample.txt"});
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(s.reopenMenu);
    EXPECT_EQ(ui::GetMenuState(s.reopenMenu, 0, ui::MF_BYPOSITION) & ui::MF_GRAYED, 0);

    bool shown = false, shot = false, shareOff = false, listOn = false;
    std::u16string caption;
    int phase = 0;
    std::chrono::steady_clock::time_point clicked;
    RunSteps([&] {
        const ui::WindowHandle d = settings::CurrentDialogWindow();
        if (!d) return false;
        switch (phase++) {
        case 0:
            shown = ui::IsWindowVisible(d);
            caption = ui::GetWindowText(d);
            ui::UserClick(ui::GetDlgItem(d, kDetectUtf7));
            shareOff = !ui::IsWindowEnabled(ui::GetDlgItem(d, kUtf7RateEdit));
            ui::UserSpin(ui::GetDlgItem(d, kEucJpRateSpin), true); // 2.000 -> 3.000
            return false;
        case 1:
            shot = ScreenshotNamed("encoding_dialog.png"); // detection as the user set it
            ui::UserClick(ui::GetDlgItem(d, kEncodeFixCheck));
            listOn = ui::IsWindowEnabled(ui::GetDlgItem(d, kFixedEncodeList));
            ui::UserSelect(ui::GetDlgItem(d, kFixedEncodeList), 3); // UTF-8
            clicked = std::chrono::steady_clock::now();
            return false;
        case 2:
            // The display catches up with the clicks (the ticks missed during the screenshot come at once).
            if (std::chrono::steady_clock::now() - clicked < std::chrono::milliseconds(800)) --phase;
            return false;
        case 3:
            ScreenshotNamed("encoding_dialog_fixed.png");
            ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
            return true;
        default:
            return true;
        }
    });
    ui::PostMessage(window_, ui::WM_COMMAND, 40046, 0);
    Pump(std::chrono::milliseconds(6000));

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
