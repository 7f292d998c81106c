// The style and settings-file commands in a viewer window on a display, chosen from the menus with the
// pointer: a style from 表示(&V) › スタイル(&S) lays the text out again in the style's vertical font and
// page margins; then "初期設定ファイル書き出し(&V)" writes those display settings into the INI file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/list_label_edit.h"
#include "../support/viewer_on_display.h"

#include "fonts/font_set.h"
#include "pageview/page_format.h"
#include "pageview/page_view.h"
#include "platform/base/strings.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/style_dialog.h"
#include "settings/dialog_window.h"
#include "settings/instance_map.h"
#include "settings/style_settings.h"
#include "viewer/main_window.h"

namespace {

namespace ui = platform::ui;
using test_support::ScreenshotNamed;

// The name is read from the first row only, so the rename test keeps a single style in its list.
std::u16string LabelText(platform::WindowHandle list) {
    return platform::ui::ListViewCellText(list, 0, 0);
}

class StyleGui : public test_support::ViewerWithInput {
protected:
    // Face, size and top margin here all differ from what the style later sets (12.0 against 16.0,
    // 1.0 against 3.0), so values left over from the start cannot satisfy the checks.
    std::string IniText() const override {
        return "[Font]\r\nFaceNameMain=Noto Sans CJK JP\r\nFontSizeMain=12.0\r\n[Setting]\r\nWindowMax=0\r\n"
               "[Page]\r\nPageWay=0\r\nPageMargineTop=1.0\r\n";
    }
};

TEST_F(StyleGui, AStyleFromTheMenuThenTheSettingsFile) {
    std::string text;
    for (int i = 1; i <= 80; ++i)
        text += "第" + std::to_string(i) + "段。雪の降る駅で、長い手紙を読み返していた。\r\n";
    const std::string path = (dir_ / "style.txt").string();
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // viewer is started on the file.
    std::ofstream(path, std::ios::binary) << test_support::Utf16FileBytes(text);
    viewer::MainWindowState& s = Start({path});
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(s.pageView->fontSets && s.pageView->fontSets->current);
    EXPECT_EQ(pageview::GetCurrentEntry(*s.pageFormats)->writingDirection, 0);
    EXPECT_TRUE(ScreenshotNamed("style_before.png"));

    // "縦書き明朝": a vertical face, larger, with a 3 cm top margin.
    settings::WindowSettings styled = s.app->windowSettings;
    // The leading @ selects the face's variant with glyphs turned for vertical text, which goes
    // with writingDirection 1 below. The edits go into a copy of the settings, so the window
    // itself keeps its own until the menu command applies the style.
    platform::CopyToFixed(std::span<char16_t>(styled.FaceNameMain), u"@IPAMincho");
    styled.writingDirection = 1;
    styled.FontSizeMain = 16.0;
    styled.PageMargineTop = 3.0;
    settings::StyleSettings style{};
    settings::MakeStyleSettings(styled, style);
    uint32_t error = 0;
    ASSERT_EQ(settings::WriteStyleFile(*s.app, u"縦書き明朝", style, error), 0);
    // The word another window sends when it registered a style: the menu is made again.
    ui::SendMessage(window_, settings::kStyleListChangedMessage, 0, 0);
    Pump(std::chrono::milliseconds(300));
    ASSERT_EQ(s.styleCount, 1);
    // Registered styles begin at position 2 of the style menu, so the only one sits there.
    ASSERT_EQ(ui::GetMenuString(s.styleMenu, 2, ui::MF_BYPOSITION), u"縦書き明朝");
    ASSERT_TRUE(Choose({"表示(&V)", "スタイル(&S)", "縦書き明朝"}));
    Pump(std::chrono::milliseconds(2500));

    EXPECT_EQ(settings::Text(s.app->styleName), u"縦書き明朝");
    const fonts::FontSet& set = *s.pageView->fontSets->current;
    EXPECT_EQ(std::u16string_view(set.logFont.lfFaceName), u"@IPAMincho");
    const pageview::PageFormat& f = *pageview::GetCurrentEntry(*s.pageFormats);
    EXPECT_EQ(f.writingDirection, 1);
    EXPECT_DOUBLE_EQ(f.PageMargineTop, 3.0);
    EXPECT_TRUE(s.pageView->laidOut);
    // The first text area now starts about 3 cm down the page.
    const pageview::PageFrame& page = *s.pageView->firstPage;
    // Centimetres become pixels at 96 to the inch: 3.0 / 2.54 * 96 is about 113. With the
    // tolerance of 24, anything from about 90 to 137 passes, while the 1.0 cm margin of the INI
    // file, about 38, does not.
    EXPECT_NEAR(page.firstArea->top - page.top, 3.0 / 2.54 * 96, 24);
    EXPECT_TRUE(ScreenshotNamed("style_applied.png"));

    // "初期設定ファイル書き出し(&V)": the INI file now holds the styled display settings.
    platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
    // Cleared just before the command, so the count of one below covers only the box that the
    // export shows.
    platform::ClearRecordedMessageBoxes();
    ASSERT_TRUE(Choose({"設定(&O)", "初期設定ファイル書き出し(&V)"}));
    Pump(std::chrono::milliseconds(1500));
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"初期設定ファイルを出力しました!");
    const std::u16string ini = IniPath();
    EXPECT_EQ(platform::GetPrivateProfileString(u"Font", u"FaceNameMain", u"", ini), u"@IPAMincho");
    // Compared as a number, so the test does not depend on how many decimals the INI file is
    // written with.
    EXPECT_EQ(std::stod(platform::Utf16ToUtf8(
                  platform::GetPrivateProfileString(u"Font", u"FontSizeMain", u"0", ini))),
              16.0);
    EXPECT_EQ(std::stod(platform::Utf16ToUtf8(
                  platform::GetPrivateProfileString(u"Page", u"PageMargineTop", u"0", ini))),
              3.0);
    platform::SetMessageBoxBackend(nullptr);
}

// A style renamed in its list by a slow second click, typing and Enter: the style file takes the new
// name; a second edit left with Escape keeps it.
TEST_F(StyleGui, AStyleRenamedInPlace) {
    viewer::MainWindowState& s = Start({});
    ASSERT_NE(window_, 0u);
    settings::StyleSettings style{};
    settings::MakeStyleSettings(s.app->windowSettings, style);
    uint32_t error = 0;
    std::filesystem::create_directories(dir_ / "Style");
    // The style has to be on disk before the dialog opens, because the first step waits for a
    // label in row 0.
    ASSERT_EQ(settings::WriteStyleFile(*s.app, u"oldname", style, error), 0);
    std::u16string afterEnter, afterEscape;
    bool editorOpened = false, shot = false;
    int phase = 0, x = 0, y = 0;
    // The steps are handed over before the menu is chosen and work on the dialog that the choice
    // opens. They write to locals of this test by reference, and the checks read those only after
    // PumpSteps returns.
    RunSteps(
        [&] {
            const ui::WindowHandle d = settings::CurrentDialogWindow();
            // No dialog means two things: in phase 0 it has not opened yet, so keep waiting; later
            // it has been closed, so the steps are done.
            if (!d) return phase > 0;
            const ui::WindowHandle list = ui::GetDlgItem(d, resources::kStyleList);
            switch (phase) {
            case 0:
                // Returning early leaves phase unchanged, so the same step is tried again next
                // time. The x and y found here are used again for the second edit, as the renamed
                // style is still row 0.
                if (!test_support::LabelOnScreen(list, 0, x, y)) return false;
                test_support::SlowSecondClick(x, y);
                break;
            case 1:
                // Looked up one step after the click, which gives the editor time to open. Ctrl+A
                // then selects the old name so that the typing replaces it.
                editorOpened = test_support::LabelEditorOpen(list);
                test_support::Xdo("key ctrl+a sleep 0.1 type --delay 60 renamed");
                test_support::Xdo("sleep 0.3 key Return");
                break;
            case 2:
                afterEnter = LabelText(list);
                shot = ScreenshotNamed("style_renamed.png");
                test_support::SlowSecondClick(x, y);
                break;
            case 3:
                // The new text is typed in full before Escape, so there is a real change to throw
                // away.
                test_support::Xdo("key ctrl+a sleep 0.1 type --delay 60 other sleep 0.3 key Escape");
                break;
            case 4:
                afterEscape = LabelText(list);
                if (!test_support::ClickControl(d, ui::IDCANCEL)) return false;
                break;
            default:
                // After Cancel has been clicked, phase 5 only waits until the dialog is gone.
                return false;
            }
            ++phase;
            return false;
        },
        200, std::chrono::milliseconds(900));
    ASSERT_TRUE(Choose({"表示(&V)", "スタイル(&S)", "スタイル登録(&N)…"}));
    PumpSteps(std::chrono::milliseconds(40000));
    EXPECT_TRUE(editorOpened) << "the slow second click opened the editor";
    EXPECT_EQ(afterEnter, u"renamed");
    // The list and the folder are checked separately, since a changed label alone would not show
    // that the file was renamed.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Style" / "renamed.syl"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Style" / "oldname.syl"));
    EXPECT_EQ(afterEscape, u"renamed") << "Escape keeps the name";
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Style" / "other.syl"));
    EXPECT_TRUE(shot) << "no screenshot tool";
}

} // namespace
