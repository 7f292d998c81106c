// The font sheet, the other-settings sheet and the scrapbook window's display sheet in a viewer window on
// a display, opened from their commands: every page is shown and photographed, a change is made as a
// user makes it, and after OK the window shows it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "../support/property_sheet_driver.h"
#include "../support/viewer_on_display.h"
#include "fonts/font_set.h"
#include "pageview/page_format.h"
#include "pageview/page_view.h"
#include "platform/base/strings.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/font_sheet.h"
#include "resources/other_settings_sheet.h"
#include "resources/scrapbook_sheet.h"
#include "settings/dialog_window.h"
#include "settings/window_state.h"
#include "viewer/main_window.h"
#include "viewer/view_services.h"

namespace {

namespace ui = platform::ui;
using namespace resources;
using test_support::ScreenshotNamed;

class SheetsGui : public test_support::ViewerOnDisplay {
protected:
    void Steps(std::function<bool()> step) { RunSteps(std::move(step), 100, std::chrono::milliseconds(700)); }
    viewer::MainWindowState& StartWithText() {
        return Start({std::string(REKTA_FIXTURES) + "/../../samples/sample.txt"});
    }
    // Plays one step per page of the sheet the command opens: shots named prefix_N.png, then act on the
    // last page shown and press OK.
    struct Run {
        std::u16string caption;
        int shots = 0;
    };
    Run DriveSheet(uint32_t command, const std::string& prefix, int pages,
                   const std::function<void(test_support::Sheet&, int page, ui::WindowHandle)>& act) {
        Run run;
        int phase = 0;
        Steps([&] {
            const ui::WindowHandle d = settings::CurrentDialogWindow();
            if (!d) return phase > 0; // done once the sheet has closed
            test_support::Sheet sheet{d};
            const int at = phase++;
            if (at == 0) {
                run.caption = ui::GetWindowText(d);
                sheet.Page(0);
                return false;
            }
            // Two ticks a page: the user's change, then (drawn by now) its picture and the next page.
            const int page = (at - 1) / 2;
            if (page >= pages) return false;
            if ((at - 1) % 2 == 0) {
                act(sheet, page, sheet.Current());
                return false;
            }
            run.shots += ScreenshotNamed(prefix + "_" + std::to_string(page) + ".png");
            if (page + 1 < pages) sheet.Page(page + 1);
            else sheet.Ok();
            return false;
        });
        ui::PostMessage(window_, ui::WM_COMMAND, command, 0);
        PumpSteps(std::chrono::milliseconds(40000));
        return run;
    }
};

// "フォント(&F)…": both pages show; another face with "横書き" lays the text out horizontally in it.
TEST_F(SheetsGui, FontSheetTurnsTheTextHorizontalInAnotherFace) {
    viewer::MainWindowState& s = StartWithText();
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(fonts::IsVerticalFontSet(*s.pageView->fontSets->current));
    ScreenshotNamed("font_sheet_before.png");
    std::u16string chosen;
    const Run run = DriveSheet(40108, "font_sheet", 2, [&](test_support::Sheet& sheet, int page, ui::WindowHandle p) {
        if (page != 0) return;
        sheet.Click(p, kHorizontalRadio);
        // Another face of the list: the first one that is not the current one.
        const ui::WindowHandle list = ui::GetDlgItem(p, kFaceList);
        const std::u16string current = sheet.Text(p, kFaceEdit);
        for (intptr_t i = 0; i < ui::SendMessage(list, ui::LB_GETCOUNT, 0, 0); ++i) {
            char16_t face[64] = {};
            ui::SendMessage(list, ui::LB_GETTEXT, i, reinterpret_cast<intptr_t>(face));
            if (current != face && std::u16string_view(face).find(u"CJK") != std::u16string_view::npos) {
                ui::UserSelect(list, static_cast<int32_t>(i));
                break;
            }
        }
        chosen = sheet.Text(p, kFaceEdit);
        sheet.Type(p, kSizeEdit, u"14");
    });
    EXPECT_EQ(run.caption, u"フォント");
    EXPECT_EQ(run.shots, 2) << "no screenshot tool";
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    ASSERT_FALSE(chosen.empty());
    EXPECT_NE(chosen[0], u'@');
    const fonts::FontSet& set = *s.pageView->fontSets->current;
    EXPECT_FALSE(fonts::IsVerticalFontSet(set));
    EXPECT_EQ(platform::FixedView(set.logFont.lfFaceName), chosen);
    EXPECT_EQ(pageview::GetCurrentEntry(*s.pageFormats)->writingDirection, 0);
    EXPECT_DOUBLE_EQ(s.app->windowSettings.FontSizeMain, 14);
    EXPECT_TRUE(ScreenshotNamed("font_sheet_after.png"));
}

// "その他設定(&O)…": all six pages show; a history count typed on the first page is kept and written.
TEST_F(SheetsGui, OtherSettingsSheetShowsItsPages) {
    viewer::MainWindowState& s = StartWithText();
    ASSERT_NE(window_, 0u);
    const Run run = DriveSheet(40368, "other_settings", 6, [&](test_support::Sheet& sheet, int page, ui::WindowHandle p) {
        if (page == 0) {
            sheet.Click(p, kAutoRemoveCheck);
            sheet.Type(p, kAutoRemoveCountEdit, u"120");
            sheet.Spin(p, kAutoRemoveCountSpin, true);
        }
    });
    EXPECT_EQ(run.caption, u"その他設定");
    EXPECT_EQ(run.shots, 6) << "no screenshot tool";
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    EXPECT_EQ(s.app->sharedSettings.AutoRemoveF, 1);
    EXPECT_EQ(s.app->sharedSettings.AutoRemoveCount, 150);
    EXPECT_EQ(platform::GetPrivateProfileString(u"OtherSetting", u"AutoRemoveCount", u"", IniPath()), u"150");
}

// The scrapbook window's "表示設定(&I)…": its four pages show; the rulers switched off leave the page
// without them.
TEST_F(SheetsGui, ScrapbookSheetSwitchesTheRulersOff) {
    viewer::MainWindowState& s = Start({"", "-0-888"});
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(settings::IsScrapbookWindow(*s.app));
    ASSERT_GT(viewer::TopRulerRect(s).bottom - viewer::TopRulerRect(s).top, 0);
    const Run run = DriveSheet(40248, "scrapbook_sheet", 4, [&](test_support::Sheet& sheet, int page, ui::WindowHandle p) {
        if (page == 0) {
            sheet.Click(p, kScrapRulerTopCheck);
            sheet.Click(p, kScrapRulerLeftCheck);
        }
    });
    EXPECT_EQ(run.caption, u"表示設定");
    EXPECT_EQ(run.shots, 4) << "no screenshot tool";
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    EXPECT_EQ(s.app->windowSettings.RulerTop, 0);
    EXPECT_EQ(viewer::TopRulerRect(s).bottom - viewer::TopRulerRect(s).top, 0);
    EXPECT_TRUE(ScreenshotNamed("scrapbook_sheet_after.png"));
}

} // namespace
