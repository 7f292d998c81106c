// The work the viewer does after each settings dialog, handed the dialog's result without running it:
// what lays the document out again and what only repaints, the colours' palette written, the encoding
// settings another window announced, and the Aozora Bunko bits.
#include <gtest/gtest.h>

#include <string>

#include "pageview/page_format.h"
#include "pageview/page_view.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "settings/instance_map.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/settings_commands.h"
#include "viewer/view_services.h"

using namespace viewer;
namespace ui = platform::ui;

namespace {

class SettingsCommandsTest : public testviewer::ViewerWindowTest {
protected:
    MainWindowState& Open() {
        dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n"));
        dir.WriteFile("story.txt", "\xEF\xBB\xBF走れメロス\r\n太宰治\r\n\r\nメロスは激怒した。\r\n");
        EXPECT_NE(Start({(dir.path() / "story.txt").string()}), 0u);
        return *CurrentMainWindow();
    }
    static int RulerBand(const MainWindowState& s) { return TopRulerRect(s).bottom - TopRulerRect(s).top; }
};

// Only the ruler switch lays the document out again (result 2); a line-end mark only repaints (1): the
// ruler changed with result 1 is still there, and the fonts are not made again.
TEST_F(SettingsCommandsTest, DisplaySettingsRelayoutOnlyForTwo) {
    MainWindowState& s = Open();
    ASSERT_GT(RulerBand(s), 0);
    const int builds = s.fontBuilds.pageNumber;
    s.app->windowSettings.Return = 1;
    s.app->windowSettings.RulerTop = 0; // as if the sheet had changed it too
    ApplyDisplaySettingsResult(s, 1);
    Pump();
    EXPECT_GT(RulerBand(s), 0);
    EXPECT_EQ(s.fontBuilds.pageNumber, builds);
    ApplyDisplaySettingsResult(s, 2);
    Pump();
    EXPECT_EQ(RulerBand(s), 0);
    EXPECT_EQ(s.fontBuilds.pageNumber, builds + 1);
    EXPECT_EQ(s.view.titlePageRole, kTitlePageResizing);
}

// After the colour dialog the palette is written to [NormalColor] as colour values.
TEST_F(SettingsCommandsTest, ColoursWriteThePalette) {
    MainWindowState& s = Open();
    s.app->windowSettings.Palette[0] = {0x10, 0x20, 0x30};
    s.app->windowSettings.Palette[15] = {255, 0, 0};
    ApplyColorChange(s);
    const std::u16string ini = dir.IniPath();
    EXPECT_EQ(platform::GetPrivateProfileString(u"NormalColor", u"Palette00", u"", ini), u"3153936");
    EXPECT_EQ(platform::GetPrivateProfileString(u"NormalColor", u"Palette15", u"", ini), u"255");
}

// 32780 from another window: the window takes its slot's encoding settings and reopening with detection
// follows the fixed encoding.
TEST_F(SettingsCommandsTest, AnnouncedEncodingSettingsAreLoaded) {
    MainWindowState& s = Open();
    ASSERT_TRUE(s.reopenMenu);
    EXPECT_EQ(ui::GetMenuState(s.reopenMenu, 0, ui::MF_BYPOSITION) & ui::MF_GRAYED, 0u);
    s.app->windowSettings.EncodeFix = 1;
    settings::PublishEncodingSettings(*s.app); // what the other window's dialog wrote into every slot
    s.app->windowSettings.EncodeFix = 0;
    ui::SendMessage(window, kReloadEncodingSettingsMessage, 0, 0);
    EXPECT_EQ(s.app->windowSettings.EncodeFix, 1);
    EXPECT_NE(ui::GetMenuState(s.reopenMenu, 0, ui::MF_BYPOSITION) & ui::MF_GRAYED, 0u);
}

// Aozora Bunko bits: 1 puts the mark offsets into the page format and repaints only; 2 switches the page
// format's Aozora mode and lays out again; 0 changes nothing.
TEST_F(SettingsCommandsTest, AozoraBitsRepaintOrRelayout) {
    MainWindowState& s = Open();
    pageview::PageFormat& f = *pageview::GetCurrentEntry(*s.pageFormats);
    s.view.titlePageRole = 0;
    s.app->windowSettings.RubiAdjust = 12.5;
    s.app->windowSettings.Aozora = 0;
    ApplyAozoraSettingsResult(s, 0);
    EXPECT_DOUBLE_EQ(f.RubiAdjust, 0);
    ApplyAozoraSettingsResult(s, 1);
    EXPECT_DOUBLE_EQ(f.RubiAdjust, 12.5);
    EXPECT_EQ(f.Aozora, 1);
    EXPECT_EQ(s.view.titlePageRole, 0);
    ApplyAozoraSettingsResult(s, 2);
    Pump();
    EXPECT_EQ(f.Aozora, 0);
    EXPECT_EQ(s.view.titlePageRole, kTitlePageResizing);
}

} // namespace
