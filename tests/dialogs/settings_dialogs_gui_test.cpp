// The settings dialogs in a viewer window on a display, chosen from the menus with the pointer: each is
// shown over the window showing a text, changed with real clicks and keys, and after OK the window shows
// the change.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "../support/viewer_on_display.h"
#include "fonts/font_set.h"
#include "pageview/page_view.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "resources/aozora_sheet.h"
#include "resources/color_dialog.h"
#include "resources/display_sheet.h"
#include "resources/paragraph_dialog.h"
#include "resources/style_dialog.h"
#include "settings/dialog_window.h"
#include "viewer/main_window.h"
#include "viewer/view_services.h"

namespace {

namespace ui = platform::ui;
using namespace resources;
using test_support::ClickControl;
using test_support::ClickSheetTab;
using test_support::ScreenshotNamed;
using test_support::SheetPage;
using test_support::TypeInto;

// The share of the first page's pixels (on the window's own surface) that have this colour.
double PageShareOf(const viewer::MainWindowState& s, uint32_t rgb) {
    const pageview::PageFrame* p = s.pageView->firstPage;
    cairo_surface_t* surface = ui::GetWindowSurface(s.window);
    if (!p || !surface) return 0;
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    long all = 0, same = 0;
    for (int y = std::max(0, p->top + 2); y < std::min(h, p->bottom - 2); y += 3)
        for (int x = std::max(0, p->left + 2); x < std::min(w, p->right - 2); x += 3) {
            ++all;
            same += (*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF) == rgb;
        }
    return all ? static_cast<double>(same) / all : 0;
}

class SettingsDialogsGui : public test_support::ViewerWithInput {
protected:
    std::string IniText() const override {
        return ViewerOnDisplay::IniText() + "[OtherSetting]\r\nColorPicker=1\r\n";
    }
    // The steps of these tests wait for the display to show the previous step.
    void Steps(std::function<bool()> step) { RunSteps(std::move(step), 100, std::chrono::milliseconds(700)); }
    viewer::MainWindowState& StartWithText() {
        return Start({std::string(REKTA_FIXTURES) + "/../../samples/sample.txt"});
    }
};

// "色設定(&C)…" with the colour code chosen: the list shows its swatches; "ページ背景" opens the code
// dialog, a typed code colours the page background after OK.
TEST_F(SettingsDialogsGui, ColourDialogColoursThePageBackground) {
    viewer::MainWindowState& s = StartWithText();
    ASSERT_NE(window_, 0u);
    EXPECT_GT(PageShareOf(s, 0xFFFFFF), 0.5);
    std::u16string caption, codeCaption, before;
    bool listShot = false, codeShot = false;
    int phase = 0;
    Steps([&] {
        const ui::WindowHandle d = settings::CurrentDialogWindow();
        if (!d) return phase > 0; // done once the dialog has closed
        switch (phase++) {
        case 0: // the dialog paints itself first
            return false;
        case 1:
            caption = ui::GetWindowText(d);
            listShot = ScreenshotNamed("color_dialog.png");
            // The user clicks "ページ背景".
            if (!test_support::ChooseListRow(d, kColorList, 7)) --phase;
            return false;
        case 2:
            codeCaption = ui::GetWindowText(d);
            before = ui::GetDlgItemText(d, kColorCodeBefore);
            if (!TypeInto(d, kColorCodeAfter, "ffe0c0")) --phase;
            return false;
        case 3:
            codeShot = ScreenshotNamed("color_code_dialog.png");
            if (!ClickControl(d, ui::IDOK)) --phase;
            return false;
        case 4:
            if (!ClickControl(d, ui::IDOK)) --phase;
            return false;
        default:
            return true;
        }
    });
    ASSERT_TRUE(Choose({"設定(&O)", "色設定(&C)…"}));
    PumpSteps(std::chrono::milliseconds(30000));
    EXPECT_EQ(caption, u"色設定");
    EXPECT_EQ(codeCaption, u"カラーコード変更");
    EXPECT_EQ(before, u"FFFFFF");
    EXPECT_TRUE(listShot) << "no screenshot tool";
    EXPECT_TRUE(codeShot);
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    EXPECT_EQ(s.app->windowSettings.NormalColor.Page, (settings::ColorRgb{0xFF, 0xE0, 0xC0}));
    ScreenshotNamed("color_after.png");
    EXPECT_GT(PageShareOf(s, 0xFFE0C0), 0.5); // the page is drawn in the new background
}

// "表示設定(&I)…": each page shows; the rulers switched off and a larger page-number size lay the pages
// out again without the rulers and with the larger numbers.
TEST_F(SettingsDialogsGui, DisplaySheetSwitchesTheRulersOffAndEnlargesThePageNumbers) {
    viewer::MainWindowState& s = StartWithText();
    ASSERT_NE(window_, 0u);
    EXPECT_GT(viewer::TopRulerRect(s).bottom - viewer::TopRulerRect(s).top, 0);
    const int fontBuilds = s.fontBuilds.pageNumber;
    std::u16string caption;
    int shots = 0, phase = 0;
    const auto sheet = [] { return settings::CurrentDialogWindow(); };
    auto toKinsoku = test_support::SheetTabStep(sheet, 1), toFonts = test_support::SheetTabStep(sheet, 2),
         toAutotate = test_support::SheetTabStep(sheet, 3);
    auto pickFourteen = test_support::ComboEntryStep([] { return SheetPage(settings::CurrentDialogWindow()); },
                                                     kPageNumberSizeList, 10); // "14"
    Steps([&] {
        const ui::WindowHandle d = settings::CurrentDialogWindow();
        if (!d) return phase > 0; // done once the dialog has closed
        bool done = true;         // the step's input was given (else it is tried again on the next tick)
        switch (phase++) {
        case 0:
            caption = ui::GetWindowText(d);
            break;
        case 1:
            done = ClickControl(SheetPage(d), kRulerTopCheck) && ClickControl(SheetPage(d), kRulerLeftCheck);
            break;
        case 2:
            shots += ScreenshotNamed("display_sheet_options.png");
            break;
        case 3:
            done = toKinsoku();
            break;
        case 4:
            shots += ScreenshotNamed("display_sheet_kinsoku.png");
            break;
        case 5:
            done = toFonts();
            break;
        case 6:
            done = pickFourteen();
            break;
        case 7:
            shots += ScreenshotNamed("display_sheet_fonts.png");
            break;
        case 8:
            done = toAutotate();
            break;
        case 9:
            shots += ScreenshotNamed("display_sheet_autotate.png");
            done = ClickControl(d, ui::IDOK);
            break;
        default:
            return true;
        }
        if (!done) --phase;
        return false;
    });
    ASSERT_TRUE(Choose({"設定(&O)", "表示設定(&I)…"}));
    PumpSteps(std::chrono::milliseconds(30000));
    EXPECT_EQ(caption, u"表示設定");
    EXPECT_EQ(shots, 4) << "no screenshot tool";
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    EXPECT_EQ(s.app->windowSettings.RulerTop, 0);
    EXPECT_DOUBLE_EQ(s.app->windowSettings.FontSizePageN, 14);
    EXPECT_GT(s.fontBuilds.pageNumber, fontBuilds);
    EXPECT_EQ(viewer::TopRulerRect(s).bottom - viewer::TopRulerRect(s).top, 0);
    EXPECT_TRUE(ScreenshotNamed("display_sheet_after.png"));
}

// "青空文庫設定(&A)…": each page shows; a smaller ruby size makes the ruby fonts again at that rate.
TEST_F(SettingsDialogsGui, AozoraSheetMakesTheRubySmaller) {
    viewer::MainWindowState& s = StartWithText();
    ASSERT_NE(window_, 0u);
    ScreenshotNamed("aozora_before.png");
    std::u16string caption;
    int shots = 0, phase = 0;
    const auto sheet = [] { return settings::CurrentDialogWindow(); };
    auto toRuby = test_support::SheetTabStep(sheet, 1), toFonts = test_support::SheetTabStep(sheet, 2),
         toHashira = test_support::SheetTabStep(sheet, 3);
    Steps([&] {
        const ui::WindowHandle d = settings::CurrentDialogWindow();
        if (!d) return phase > 0; // done once the dialog has closed
        bool done = true;         // the step's input was given (else it is tried again on the next tick)
        switch (phase++) {
        case 0:
            caption = ui::GetWindowText(d);
            break;
        case 1:
            shots += ScreenshotNamed("aozora_sheet_options.png");
            break;
        case 2:
            done = toRuby();
            break;
        case 3:
            done = TypeInto(SheetPage(d), kRubySizeEdit, "40.0");
            break;
        case 4:
            shots += ScreenshotNamed("aozora_sheet_ruby.png");
            break;
        case 5:
            done = toFonts();
            break;
        case 6:
            shots += ScreenshotNamed("aozora_sheet_fonts.png");
            break;
        case 7:
            done = toHashira();
            break;
        case 8:
            shots += ScreenshotNamed("aozora_sheet_hashira.png");
            done = ClickControl(d, ui::IDOK);
            break;
        default:
            return true;
        }
        if (!done) --phase;
        return false;
    });
    ASSERT_TRUE(Choose({"設定(&O)", "青空文庫設定(&A)…"}));
    PumpSteps(std::chrono::milliseconds(30000));
    EXPECT_EQ(caption, u"青空文庫設定");
    EXPECT_EQ(shots, 4) << "no screenshot tool";
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    EXPECT_DOUBLE_EQ(s.app->windowSettings.Font3Rate, 40);
    ASSERT_TRUE(s.pageView->fontSets && s.pageView->fontSets->current);
    EXPECT_DOUBLE_EQ(s.pageView->fontSets->current->Font3Rate, 40);
    EXPECT_TRUE(ScreenshotNamed("aozora_after.png"));
}

// "スタイル登録(&N)…": a typed name is registered and listed; its file holds one record.
TEST_F(SettingsDialogsGui, StyleDialogRegistersTheCurrentSettings) {
    std::filesystem::create_directories(dir_ / "Style");
    StartWithText();
    ASSERT_NE(window_, 0u);
    std::u16string caption, listed;
    bool shot = false;
    int phase = 0;
    Steps([&] {
        const ui::WindowHandle d = settings::CurrentDialogWindow();
        if (!d) return phase > 0; // done once the dialog has closed
        switch (phase++) {
        case 0:
            caption = ui::GetWindowText(d);
            if (!TypeInto(d, kStyleNameEdit, "縦書き大")) --phase;
            return false;
        case 1:
            if (!ClickControl(d, kStyleRegister)) --phase;
            return false;
        case 2: {
            char16_t name[64] = {};
            platform::ui::ListViewItem item;
            item.buffer = name;
            item.bufferSize = 64;
            ui::SendDlgItemMessage(d, kStyleList, ui::LVM_GETITEMTEXT, 0, reinterpret_cast<intptr_t>(&item));
            listed = name;
            shot = ScreenshotNamed("style_dialog.png");
            if (!ClickControl(d, ui::IDCANCEL)) --phase;
            return false;
        }
        default:
            return true;
        }
    });
    ASSERT_TRUE(Choose({"表示(&V)", "スタイル(&S)", "スタイル登録(&N)…"}));
    PumpSteps(std::chrono::milliseconds(30000));
    EXPECT_EQ(caption, u"スタイル登録");
    EXPECT_EQ(listed, u"縦書き大");
    EXPECT_TRUE(shot) << "no screenshot tool";
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    ASSERT_TRUE(std::filesystem::exists(dir_ / "Style" / "縦書き大.syl"));
    EXPECT_EQ(std::filesystem::file_size(dir_ / "Style" / "縦書き大.syl"), 2120u);
}

// The first-run settings of run.sh: vertical writing with the line pitch 1.6.
class ParagraphDialogGui : public SettingsDialogsGui {
protected:
    std::string IniText() const override {
        return "[Font]\r\nFaceNameMain=@Noto Serif CJK "
               "JP\r\n[Setting]\r\nWindowMax=0\r\n[Section]\r\nFeed=1.6\r\n";
    }
};

// "段落(&P)…": the dialog shows the pitch 1.6 as a multiple; set to 1.0 the columns close up and a page
// holds more of the text.
TEST_F(ParagraphDialogGui, LineSpacingOfTheFirstRun) {
    viewer::MainWindowState& s = StartWithText();
    ASSERT_NE(window_, 0u);
    ScreenshotNamed("paragraph_before.png");
    const int pagesBefore = s.pageView->pageCount;
    std::u16string caption, value, mode;
    bool shot = false;
    int phase = 0;
    Steps([&] {
        const ui::WindowHandle d = settings::CurrentDialogWindow();
        if (!d) return phase > 0; // done once the dialog has closed
        switch (phase++) {
        case 0:
            caption = ui::GetWindowText(d);
            value = ui::GetDlgItemText(d, kSpacingValueEdit);
            mode = ui::GetDlgItemText(d, kSpacingModeList);
            return false;
        case 1:
            shot = ScreenshotNamed("paragraph_dialog.png");
            if (!TypeInto(d, kSpacingValueEdit, "1.0")) --phase;
            return false;
        case 2:
            if (!ClickControl(d, ui::IDOK)) --phase;
            return false;
        default:
            return true;
        }
    });
    ASSERT_TRUE(Choose({"表示(&V)", "段落(&P)…"}));
    PumpSteps(std::chrono::milliseconds(30000));
    EXPECT_EQ(caption, u"段落");
    EXPECT_EQ(value, u"1.6000");
    EXPECT_EQ(mode, u"倍数");
    EXPECT_TRUE(shot) << "no screenshot tool";
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    EXPECT_DOUBLE_EQ(s.app->windowSettings.Feed, 1.0);
    EXPECT_LT(s.pageView->pageCount, pagesBefore);
    EXPECT_TRUE(ScreenshotNamed("paragraph_after.png"));
}

// 行間(M) chosen with the mouse and 単位(L) with the keyboard: each list keeps the person's choice (the
// other list follows as the conversion says), and OK stores both.
TEST_F(ParagraphDialogGui, DropDownListsKeepAMouseAndAKeyboardChoice) {
    viewer::MainWindowState& s = StartWithText();
    ASSERT_NE(window_, 0u);
    std::u16string modeAfterMouse, unitAfterMouse, modeAfterKeys, unitAfterKeys;
    bool shot = false;
    int phase = 0;
    auto widget = [](ui::WindowHandle d, int id) { return ui::gtk::Of(ui::GetDlgItem(d, id))->widget; };
    Steps([&] {
        const ui::WindowHandle d = settings::CurrentDialogWindow();
        if (!d) return phase > 0;
        switch (phase) {
        case 0: // the mode list opened by a click
            if (!test_support::ClickWidget(widget(d, kSpacingModeList))) return false;
            break;
        case 1: { // "固定値" clicked in the open list
            GtkWidget* item = test_support::OpenComboEntry(widget(d, kSpacingModeList), 1);
            if (!test_support::ClickWidget(item)) return false;
            break;
        }
        case 2: // the unit list opened, then the next entry chosen with the keys
            modeAfterMouse = ui::GetDlgItemText(d, kSpacingModeList);
            unitAfterMouse = ui::GetDlgItemText(d, kSpacingUnitList);
            if (!test_support::ClickWidget(widget(d, kSpacingUnitList))) return false;
            break;
        case 3:
            if (!test_support::OpenComboEntry(widget(d, kSpacingUnitList), 0)) return false;
            std::system("xdotool key Down sleep 0.2 key Return");
            break;
        case 4:
            modeAfterKeys = ui::GetDlgItemText(d, kSpacingModeList);
            unitAfterKeys = ui::GetDlgItemText(d, kSpacingUnitList);
            shot = ScreenshotNamed("paragraph_lists_chosen.png");
            if (!test_support::ClickWidget(widget(d, ui::IDOK))) return false;
            break;
        default:
            return false;
        }
        ++phase;
        return false;
    });
    ASSERT_TRUE(Choose({"表示(&V)", "段落(&P)…"}));
    PumpSteps(std::chrono::milliseconds(40000));
    EXPECT_EQ(modeAfterMouse, u"固定値") << "the mouse's choice stays";
    EXPECT_EQ(unitAfterMouse, u"センチメートル") << "a fixed spacing from a multiple is in centimetres";
    EXPECT_EQ(unitAfterKeys, u"インチ") << "the keyboard's choice stays";
    EXPECT_EQ(modeAfterKeys, u"固定値") << "the mode stays with an absolute unit";
    EXPECT_TRUE(shot) << "no screenshot tool";
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u) << "OK closed the dialog";
    EXPECT_EQ(s.app->windowSettings.FeedType, 1) << "OK stored the mode";
    EXPECT_EQ(s.app->windowSettings.UnitG, 1) << "and the unit";
}

} // namespace
