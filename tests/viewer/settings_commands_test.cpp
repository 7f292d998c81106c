// The work the viewer does after each settings dialog, handed the dialog's result without running it:
// what lays the document out again and what only repaints, the colours' palette written, the encoding
// settings another window announced, and the Aozora Bunko bits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pageview/page_format.h"
#include "pageview/page_view.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "fonts/font_set.h"
#include "platform/base/strings.h"
#include "platform/profile/ini_file.h"
#include "settings/instance_map.h"
#include "settings/scale_context.h"
#include "settings/style_settings.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/settings_commands.h"
#include "viewer/view_layout.h"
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
// ruler changed with result 1 is still there, and the fonts are not made again. A cancelled sheet (0)
// does neither.
TEST_F(SettingsCommandsTest, DisplaySettingsRelayoutOnlyForTwo) {
    MainWindowState& s = Open();
    ASSERT_GT(RulerBand(s), 0);
    const int builds = s.fontBuilds.pageNumber;
    s.app->windowSettings.Return = 1;
    s.app->windowSettings.RulerTop = 0; // as if the sheet had changed it too
    s.view.titlePageRole = 0;
    ApplyDisplaySettingsResult(s, 0);
    Pump();
    EXPECT_GT(RulerBand(s), 0);
    EXPECT_EQ(s.fontBuilds.pageNumber, builds);
    EXPECT_EQ(s.view.titlePageRole, 0);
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

// Of the single bits only the layout (2), the other faces' fonts (4) and the sub-face fonts (16) lay the
// document out again: the page format takes the Aozora mode only then.
TEST_F(SettingsCommandsTest, OnlyLayoutAndFontBitsRelayout) {
    MainWindowState& s = Open();
    pageview::PageFormat& f = *pageview::GetCurrentEntry(*s.pageFormats);
    for (int bit : {1, 2, 4, 8, 16, 32, 64}) {
        SCOPED_TRACE(bit);
        const bool relayout = bit == 2 || bit == 4 || bit == 16;
        const uint8_t before = f.Aozora;
        s.app->windowSettings.Aozora = before ? 0 : 1;
        s.view.titlePageRole = 0;
        ApplyAozoraSettingsResult(s, bit);
        Pump();
        EXPECT_EQ(f.Aozora, relayout ? s.app->windowSettings.Aozora : before);
        EXPECT_EQ(s.view.titlePageRole, relayout ? kTitlePageResizing : 0);
    }
}

// A style from the style menu: the style's fonts and page format replace the window's and the document
// is laid out again with them; a style whose file went missing meanwhile is reported and only the zoom
// level changes (back to 0).
TEST_F(SettingsCommandsTest, AStyleAppliesItsFontsAndPageFormatOrIsReported) {
    MainWindowState& s = Open();
    settings::StyleSettings style{};
    settings::WindowSettings changed = s.app->windowSettings;
    changed.FontSizeMain = s.app->windowSettings.FontSizeMain * 2;
    changed.NumOfLines = 7;
    settings::MakeStyleSettings(changed, style);
    uint32_t error = 0;
    ASSERT_EQ(settings::WriteStyleFile(*s.app, u"大きな字", style, error), 0);
    ASSERT_EQ(settings::WriteStyleFile(*s.app, u"消える", style, error), 0);
    ui::SendMessage(window, settings::kStyleListChangedMessage, 0, 0);
    Pump();
    ASSERT_EQ(s.styleCount, 2);
    const auto commandOf = [&](std::u16string_view name) {
        for (int k = 0; k < s.styleCount; ++k)
            if (ui::GetMenuString(s.styleMenu, uint32_t(k + 2), ui::MF_BYPOSITION) == name) return 41301 + k;
        return -1;
    };
    const int gone = commandOf(u"消える"), big = commandOf(u"大きな字");
    ASSERT_GT(gone, 0);
    ASSERT_GT(big, 0);

    // The missing file: the box, the zoom back at 0, the layout as it was.
    ASSERT_TRUE(s.pageView->fontSets && s.pageView->fontSets->current);
    const int heightBefore = std::abs(s.pageView->fontSets->current->logFont.lfHeight);
    const double sizeBefore = s.app->windowSettings.FontSizeMain;
    ui::SendMessage(window, kSetZoomLevelMessage, 0, 2);
    Pump();
    ASSERT_EQ(s.scale->zoomLevel, 2);
    std::filesystem::remove(platform::Utf16ToUtf8(settings::StyleFilePath(*s.app, u"消える")));
    platform::ClearRecordedMessageBoxes();
    ui::SendMessage(window, ui::WM_COMMAND, uint32_t(gone), 0);
    Pump();
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(u"スタイルファイル オープンエラー Place=2102", 0), 0u)
        << platform::Utf16ToUtf8(boxes[0].text);
    EXPECT_EQ(s.scale->zoomLevel, 0);
    EXPECT_DOUBLE_EQ(s.app->windowSettings.FontSizeMain, sizeBefore);
    EXPECT_EQ(settings::Text(s.app->styleName), u"");

    // The style that exists: its font size and line count, laid out again.
    platform::ClearRecordedMessageBoxes();
    const int heightUnzoomed = std::abs(s.pageView->fontSets->current->logFont.lfHeight);
    ui::SendMessage(window, ui::WM_COMMAND, uint32_t(big), 0);
    Pump();
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    EXPECT_DOUBLE_EQ(s.app->windowSettings.FontSizeMain, sizeBefore * 2);
    EXPECT_EQ(settings::Text(s.app->styleName), u"大きな字");
    EXPECT_EQ(pageview::GetCurrentEntry(*s.pageFormats)->NumOfLines, 7);
    EXPECT_NEAR(std::abs(s.pageView->fontSets->current->logFont.lfHeight), heightUnzoomed * 2, 2);
    EXPECT_TRUE(s.pageView->laidOut);
    (void)heightBefore;
}

// A style file in the Style folder whose name is one unit longer than the stored style name holds is
// listed, but choosing it is refused with the open error: the window keeps its font and style name.
TEST_F(SettingsCommandsTest, AStyleWithATooLongNameIsReportedNotApplied) {
    MainWindowState& s = Open();
    settings::StyleSettings style{};
    settings::WindowSettings changed = s.app->windowSettings;
    changed.FontSizeMain = s.app->windowSettings.FontSizeMain * 2;
    settings::MakeStyleSettings(changed, style);
    const std::u16string tooLong(settings::kStyleNameCapacity, u'長');
    const std::filesystem::path file = platform::Utf16ToUtf8(settings::StyleFilePath(*s.app, tooLong));
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(&style), sizeof style);
    ui::SendMessage(window, settings::kStyleListChangedMessage, 0, 0);
    Pump();
    ASSERT_EQ(s.styleCount, 1);
    ASSERT_EQ(ui::GetMenuString(s.styleMenu, 2, ui::MF_BYPOSITION), tooLong);

    const double sizeBefore = s.app->windowSettings.FontSizeMain;
    platform::ClearRecordedMessageBoxes();
    ui::SendMessage(window, ui::WM_COMMAND, 41301, 0);
    Pump();
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(u"スタイルファイル オープンエラー Place=2102", 0), 0u)
        << platform::Utf16ToUtf8(boxes[0].text);
    EXPECT_DOUBLE_EQ(s.app->windowSettings.FontSizeMain, sizeBefore);
    EXPECT_EQ(settings::Text(s.app->styleName), u"");
}

// With the page format's auto adjustment on, display settings that lay the document out again and a
// style file both end with the font fitted to the text area: the size follows the characters a line,
// and fitting once more finds nothing to change.
TEST_F(SettingsCommandsTest, AutoAdjustmentFitsTheFontAfterDisplaySettingsAndStyles) {
    MainWindowState& s = Open();
    pageview::PageFormat& f = *pageview::GetCurrentEntry(*s.pageFormats);
    const double opened = s.app->windowSettings.FontSizeMain;
    const auto refitted = [&] {
        FitFontToArea(s, s.measureDc.get());
        return s.app->windowSettings.FontSizeMain;
    };

    f.AutoAdjustment = 1;
    f.NumOfDigits = 12;
    ApplyDisplaySettingsResult(s, 2);
    Pump();
    const double fewer = s.app->windowSettings.FontSizeMain;
    EXPECT_NE(fewer, opened);
    EXPECT_DOUBLE_EQ(refitted(), fewer);

    settings::StyleSettings style{};
    settings::WindowSettings changed = s.app->windowSettings;
    changed.AutoAdjustment = 1;
    changed.NumOfDigits = 24;
    settings::MakeStyleSettings(changed, style);
    uint32_t error = 0;
    ASSERT_EQ(settings::WriteStyleFile(*s.app, u"詰めた行", style, error), 0);
    ui::SendMessage(window, settings::kStyleListChangedMessage, 0, 0);
    Pump();
    ASSERT_EQ(s.styleCount, 1);
    ui::SendMessage(window, ui::WM_COMMAND, 41301, 0);
    Pump();
    ASSERT_EQ(settings::Text(s.app->styleName), u"詰めた行");
    const double more = s.app->windowSettings.FontSizeMain;
    EXPECT_LT(more, fewer);
    EXPECT_DOUBLE_EQ(refitted(), more);
}

// 40269 writes the window's display settings as the INI file's defaults; 40270 belongs to the
// scrapbook window and does nothing in another.
TEST_F(SettingsCommandsTest, TheSettingsFileCommandsWriteTheirSections) {
    MainWindowState& s = Open();
    const std::u16string ini = dir.IniPath();
    s.app->windowSettings.FontSizeMain = 21.5;
    ui::SendMessage(window, ui::WM_COMMAND, 40270, 0);
    EXPECT_EQ(platform::GetPrivateProfileString(u"ScrapFont", u"FontSizeMain", u"none", ini), u"none");
    ui::SendMessage(window, ui::WM_COMMAND, 40269, 0);
    EXPECT_EQ(platform::GetPrivateProfileString(u"Font", u"FontSizeMain", u"", ini).rfind(u"21.5", 0), 0u)
        << platform::Utf16ToUtf8(platform::GetPrivateProfileString(u"Font", u"FontSizeMain", u"", ini));
}

} // namespace
