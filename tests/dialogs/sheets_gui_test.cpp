// The font sheet, the other-settings sheet and the scrapbook window's display sheet in a viewer window on
// a display, chosen from the menus with the pointer: every page is shown by a click on its tab and
// photographed, a change is made with real clicks and keys, and after OK the window shows it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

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

class SheetsGui : public test_support::ViewerWithInput {
protected:
    void Steps(std::function<bool()> step) { RunSteps(std::move(step), 100, std::chrono::milliseconds(700)); }
    viewer::MainWindowState& StartWithText() {
        return Start({std::string(REKTA_FIXTURES) + "/../../samples/sample.txt"});
    }
    // Chooses the sheet from the menus, then shows each page by its tab: the person's change on the page
    // (`act` is called on each tick with the tick's number until it returns true), its picture named
    // prefix_N.png, then the next page's tab or OK.
    struct Run {
        std::u16string caption;
        int shots = 0;
        bool chosen = false;
        std::set<ui::WindowHandle> pagesShown; // the page on screen at each picture
    };
    Run DriveSheet(std::initializer_list<std::string_view> menu, const std::string& prefix, int pages,
                   const std::function<bool(int page, ui::WindowHandle p, int tick)>& act) {
        Run run;
        int page = -1, tick = 0;
        bool acted = false;
        Steps([&] {
            const ui::WindowHandle d = settings::CurrentDialogWindow();
            if (!d) return page >= 0; // done once the sheet has closed
            if (page < 0) {
                run.caption = ui::GetWindowText(d);
                if (!test_support::ClickSheetTab(d, 0)) return false;
                page = 0;
                return false;
            }
            if (page >= pages) return false;
            if (!acted) {
                acted = act(page, test_support::SheetPage(d), tick++);
                return false;
            }
            run.pagesShown.insert(test_support::SheetPage(d));
            run.shots += ScreenshotNamed(prefix + "_" + std::to_string(page) + ".png");
            const bool clicked = page + 1 < pages ? test_support::ClickSheetTab(d, page + 1)
                                                  : test_support::ClickControl(d, ui::IDOK);
            if (clicked) {
                ++page;
                tick = 0;
                acted = false;
            }
            return false;
        });
        run.chosen = Choose(menu);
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
    const Run run = DriveSheet(
        {"表示(&V)", "フォント(&F)…"}, "font_sheet", 2, [&](int page, ui::WindowHandle p, int tick) {
            if (page != 0) return true;
            switch (tick) {
            case 0:
                test_support::ClickControl(p, kHorizontalRadio);
                return false;
            case 1: {
                // Another face of the list: the first one that is not the current one.
                const ui::WindowHandle list = ui::GetDlgItem(p, kFaceList);
                const std::u16string current = ui::GetDlgItemText(p, kFaceEdit);
                for (intptr_t i = 0; i < ui::SendMessage(list, ui::LB_GETCOUNT, 0, 0); ++i) {
                    char16_t face[64] = {};
                    ui::SendMessage(list, ui::LB_GETTEXT, i, reinterpret_cast<intptr_t>(face));
                    if (current != face &&
                        std::u16string_view(face).find(u"CJK") != std::u16string_view::npos) {
                        test_support::ChooseListRow(p, kFaceList, static_cast<int>(i));
                        break;
                    }
                }
                return false;
            }
            case 2:
                chosen = ui::GetDlgItemText(p, kFaceEdit);
                test_support::TypeInto(p, kSizeEdit, "14");
                return false;
            default:
                return true;
            }
        });
    ASSERT_TRUE(run.chosen) << "the menu item was not found";
    EXPECT_EQ(run.caption, u"フォント");
    EXPECT_EQ(run.shots, 2) << "no screenshot tool";
    EXPECT_EQ(run.pagesShown.size(), 2u) << "each tab clicked showed its page";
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
    const Run run = DriveSheet({"設定(&O)", "その他設定(&O)…"}, "other_settings", 6,
                               [&](int page, ui::WindowHandle p, int tick) {
                                   if (page != 0) return true;
                                   switch (tick) {
                                   case 0:
                                       test_support::ClickControl(p, kAutoRemoveCheck);
                                       return false;
                                   case 1:
                                       test_support::TypeInto(p, kAutoRemoveCountEdit, "120");
                                       return false;
                                   case 2:
                                       test_support::ClickSpin(p, kAutoRemoveCountSpin, true);
                                       return false;
                                   default:
                                       return true;
                                   }
                               });
    ASSERT_TRUE(run.chosen) << "the menu item was not found";
    EXPECT_EQ(run.caption, u"その他設定");
    EXPECT_EQ(run.shots, 6) << "no screenshot tool";
    EXPECT_EQ(run.pagesShown.size(), 6u) << "each tab clicked showed its page";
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
    const Run run = DriveSheet({"設定(&O)", "表示設定(&I)…"}, "scrapbook_sheet", 4,
                               [&](int page, ui::WindowHandle p, int tick) {
                                   if (page != 0) return true;
                                   switch (tick) {
                                   case 0:
                                       test_support::ClickControl(p, kScrapRulerTopCheck);
                                       return false;
                                   case 1:
                                       test_support::ClickControl(p, kScrapRulerLeftCheck);
                                       return false;
                                   default:
                                       return true;
                                   }
                               });
    ASSERT_TRUE(run.chosen) << "the menu item was not found";
    EXPECT_EQ(run.caption, u"表示設定");
    EXPECT_EQ(run.shots, 4) << "no screenshot tool";
    EXPECT_EQ(run.pagesShown.size(), 4u) << "each tab clicked showed its page";
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    EXPECT_EQ(s.app->windowSettings.RulerTop, 0);
    EXPECT_EQ(viewer::TopRulerRect(s).bottom - viewer::TopRulerRect(s).top, 0);
    EXPECT_TRUE(ScreenshotNamed("scrapbook_sheet_after.png"));
}

} // namespace
