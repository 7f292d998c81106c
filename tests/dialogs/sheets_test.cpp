// The scrapbook display sheet and the Aozora Bunko sheet driven headless: the arrows of their offset and
// percentage fields, the checks when a page is left, the switches that disable their groups, the face
// lists that follow the writing direction, and what the openers report.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../support/property_sheet_driver.h"
#include "dialogs/aozora_sheet.h"
#include "dialogs/dialog_numbers.h"
#include "dialogs/scrapbook_sheet.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/aozora_sheet.h"
#include "resources/scrapbook_sheet.h"
#include "resources/viewer_resources.h"
#include "settings/app_settings.h"
#include "settings/dialog_window.h"

namespace dialogs {
namespace {

namespace ui = platform::ui;
using namespace resources;
using test_support::Sheet;
using W = settings::WindowSettings;

TEST(SheetNumbers, OffsetAndPercentageArrows) {
    struct Case {
        double value;
        int32_t scale, step, lowest, highest;
        bool up;
        double expected;
    };
    const Case cases[] = {
        // offsets in thousandths of a centimetre, step 0.05 cm
        {0.0, 1000, 50, -30000, 30000, true, 0.05},
        {0.0, 1000, 50, -30000, 30000, false, -0.05},
        {0.123, 1000, 50, -30000, 30000, true, 0.15},
        {0.123, 1000, 50, -30000, 30000, false, 0.1},
        {-0.12, 1000, 50, -30000, 30000, false, -0.1},
        {-0.12, 1000, 50, -30000, 30000, true, -0.05},
        {29.99, 1000, 50, -30000, 30000, true, 30.0},
        {-30.0, 1000, 50, -30000, 30000, false, -30.0},
        // percentages in tenths, step 0.5 %
        {60.3, 10, 5, 300, 1000, true, 60.5},
        {60.3, 10, 5, 300, 1000, false, 60.0},
        {30.0, 10, 5, 300, 1000, false, 30.0},
        {100.0, 10, 5, 300, 1000, true, 100.0},
        {-100.0, 10, 5, -1000, 1000, false, -100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << (c.up ? " up" : " down"));
        EXPECT_NEAR(StepOffsetValue(c.value, c.scale, c.step, c.up, c.lowest, c.highest), c.expected, 1e-9);
    }
}

TEST(SheetResults, WhatTheOpenersReport) {
    struct Case {
        const char* what;
        std::function<void(W&)> change;
        int aozora, scrapbook;
    };
    const Case cases[] = {
        {"nothing", [](W&) {}, 0, 0},
        {"Font5Rate", [](W& w) { w.Font5Rate = 50; }, 66, 0},
        {"FaceOdoriziBold", [](W& w) { w.FaceOdoriziBold = 1; }, 4, 0},
        {"Title", [](W& w) { w.Title = 0; }, 9, 0},
        {"Aozora", [](W& w) { w.Aozora = 0; }, 10, 0},
        {"FaceNameSub", [](W& w) { w.FaceNameSub[0] = u'X'; }, 18, 0},
        {"FontSizePole", [](W& w) { w.FontSizePole = 12; }, 33, 64},
        {"Hashira", [](W& w) { w.Hashira = 0; }, 1, 1},
        {"Tab", [](W& w) { w.Tab = 1; }, 0, 1},
        {"PageNumber and Tab", [](W& w) { w.PageNumber = 0, w.Tab = 1; }, 0, 8},
        {"RulerLeft", [](W& w) { w.RulerLeft = 0; }, 0, 2},
        {"FaceNameRuler", [](W& w) { w.FaceNameRuler[0] = u'X'; }, 0, 4},
        {"PageNumberPosition", [](W& w) { w.PageNumberPosition = 3; }, 0, 16},
        {"FontSizePageN", [](W& w) { w.FontSizePageN = 14; }, 0, 32},
        {"TotalPageNumber", [](W& w) { w.TotalPageNumber = 1; }, 0, 128},
    };
    W before{};
    before.Aozora = before.Title = before.Hashira = before.PageNumber = before.RulerLeft = 1;
    before.Font5Rate = 60;
    for (const Case& c : cases) {
        W after = before;
        c.change(after);
        EXPECT_EQ(AozoraSheetResult(before, after), c.aozora) << c.what;
        EXPECT_EQ(ScrapbookSheetResult(before, after), c.scrapbook) << c.what;
    }
}

class Sheets : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterViewerResources();
        W& w = app.windowSettings;
        w.Aozora = w.Title = w.Picture = w.Rubi = w.Dotmark = w.Linemark = w.Hashira = w.PageNumber = 1;
        w.Font3Rate = 60.3;
        w.Font2Rate = 50;
        w.Font5Rate = 60;
        w.FontSizePole = 10.5;
        platform::CopyToFixed(w.Charset, u"全て");
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override { ui::SetModalDriver(nullptr); }
    int RunAozora(const std::function<void(Sheet&)>& drive) {
        ui::SetModalDriver([&](platform::WindowHandle sheet) {
            Sheet s{sheet};
            EXPECT_EQ(settings::CurrentDialogWindow(), sheet);
            EXPECT_EQ(ui::GetWindowText(sheet), u"青空文庫設定");
            drive(s);
        });
        const int r = ShowAozoraSettingsSheet(app, 0);
        EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
        return r;
    }
    int RunScrapbook(const std::function<void(Sheet&)>& drive) {
        ui::SetModalDriver([&](platform::WindowHandle sheet) {
            Sheet s{sheet};
            EXPECT_EQ(ui::GetWindowText(sheet), u"表示設定");
            drive(s);
        });
        return ShowScrapbookDisplaySheet(app, 0);
    }
    std::vector<std::u16string> Boxes() {
        std::vector<std::u16string> out;
        for (const auto& b : platform::RecordedMessageBoxes())
            out.push_back(b.text);
        platform::ClearRecordedMessageBoxes();
        return out;
    }
    static std::vector<std::u16string> Entries(platform::WindowHandle page, int32_t id) {
        std::vector<std::u16string> out;
        for (intptr_t i = 0; i < ui::SendDlgItemMessage(page, id, ui::CB_GETCOUNT, 0, 0); ++i) {
            char16_t b[64] = {};
            ui::SendDlgItemMessage(page, id, ui::CB_GETLBTEXT, i, reinterpret_cast<intptr_t>(b));
            out.push_back(b);
        }
        return out;
    }
    static bool Enabled(platform::WindowHandle page, int32_t id) {
        return ui::IsWindowEnabled(ui::GetDlgItem(page, id));
    }
    settings::AppSettings app;
};

// The ruby size steps by half a percent; a typed size of 25 and an offset of 150 are refused with their
// ranges, a malformed size before a bad offset gives only the malformed message.
TEST_F(Sheets, AozoraPercentagesStepAndAreChecked) {
    std::u16string up, down;
    std::vector<std::u16string> small, offset, both;
    const int r = RunAozora([&](Sheet& s) {
        const auto p = s.Page(1);
        s.Spin(p, kRubySizeSpin, true);
        up = s.Text(p, kRubySizeEdit);
        s.Spin(p, kRubySizeSpin, false);
        down = s.Text(p, kRubySizeEdit);
        s.Type(p, kRubySizeEdit, u"25");
        s.Ok();
        small = Boxes();
        s.Type(p, kRubySizeEdit, u"60");
        s.Type(p, kRubyOffsetEdit, u"150");
        s.Page(0);
        offset = Boxes();
        s.Type(p, kDotSizeEdit, u"5x");
        s.Ok();
        both = Boxes();
        EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(p, kDotSizeEdit));
        s.Type(p, kDotSizeEdit, u"45");
        s.Type(p, kRubyOffsetEdit, u"-12.5");
        s.Ok();
    });
    EXPECT_EQ(up, u"60.5");
    EXPECT_EQ(down, u"60.0");
    EXPECT_EQ(small, std::vector<std::u16string>{u"30から100の範囲で入力して下さい。"});
    EXPECT_EQ(offset, std::vector<std::u16string>{u"-100から100の範囲で入力して下さい。"});
    EXPECT_EQ(both, std::vector<std::u16string>{u"数値が正しく入力されていません。 "});
    EXPECT_EQ(r, 1 | 4); // ruby and dot sizes: a redraw and the fixed fonts
    EXPECT_DOUBLE_EQ(app.windowSettings.Font3Rate, 60);
    EXPECT_DOUBLE_EQ(app.windowSettings.Font2Rate, 45);
    EXPECT_DOUBLE_EQ(app.windowSettings.RubiAdjust, -12.5);
}

// Clearing the Aozora display disables the other nine boxes at once and the pages' groups when they are
// shown; the dash controls and the in-page title stay; a small-character rate of 20 is refused.
TEST_F(Sheets, AozoraSwitchDisablesThePages) {
    bool otherBox = true, ruby = true, gothic = true, dash = false, titleFlag = false, hashira = true,
         headFace = true;
    std::vector<std::u16string> small;
    RunAozora([&](Sheet& s) {
        s.Click(s.Page(0), kAozoraCheck);
        otherBox = Enabled(s.Current(), kPictureCheck);
        ruby = Enabled(s.Page(1), kRubiCheck);
        const auto fonts = s.Page(2);
        gothic = Enabled(fonts, kGothicFaceList);
        s.Click(fonts, kDashReplaceCheck);
        dash = Enabled(fonts, kDashFaceList);
        s.Type(fonts, kSmallSizeEdit, u"20");
        s.Page(3);
        small = Boxes();
        s.Type(fonts, kSmallSizeEdit, u"60");
        const auto head = s.Page(3);
        titleFlag = Enabled(head, kTitleFlagCheck);
        hashira = Enabled(head, kHashiraCheck);
        headFace = Enabled(head, kPoleFaceList); // the running head is on, but the display is off
        s.Cancel();
    });
    EXPECT_FALSE(otherBox);
    EXPECT_FALSE(ruby);
    EXPECT_FALSE(gothic);
    EXPECT_TRUE(dash);
    EXPECT_EQ(small, std::vector<std::u16string>{u"30から100の範囲で入力して下さい。"});
    EXPECT_TRUE(titleFlag);
    EXPECT_FALSE(hashira);
    EXPECT_FALSE(headFace);
    EXPECT_EQ(app.windowSettings.Aozora, 1); // cancelled
}

// With an "@" main font the dot, gothic, iteration-mark and dash lists offer only "@" faces, the running
// head never does.
TEST_F(Sheets, AozoraFaceListsFollowTheWritingDirection) {
    platform::CopyToFixed(app.windowSettings.FaceNameMain, u"@Noto Serif CJK JP");
    std::vector<std::u16string> dots, gothic, dash, head;
    RunAozora([&](Sheet& s) {
        dots = Entries(s.Page(1), kDotFaceList);
        gothic = Entries(s.Page(2), kGothicFaceList);
        dash = Entries(s.Current(), kDashFaceList);
        head = Entries(s.Page(3), kPoleFaceList);
        s.Cancel();
    });
    ASSERT_FALSE(dots.empty());
    ASSERT_FALSE(head.empty());
    for (const auto* list : {&dots, &gothic, &dash})
        for (const auto& f : *list)
            EXPECT_EQ(f[0], u'@') << platform::Utf16ToUtf8(f);
    for (const auto& f : head)
        EXPECT_NE(f[0], u'@') << platform::Utf16ToUtf8(f);
}

// The ruby placement list shows the stored placement and stores any one chosen, the first one included.
TEST_F(Sheets, RubyPlacementIsShownAndEveryChoiceStored) {
    struct Case {
        uint8_t stored;
        int32_t pick;
        const char16_t* shown;
    } cases[] = {{2, 0, u"肩付き"}, {0, 3, u"デフォルト"}, {3, 1, u"中付き"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick);
        app.windowSettings.RubiCentering = c.stored;
        std::vector<std::u16string> entries;
        std::u16string shown;
        const int r = RunAozora([&](Sheet& s) {
            const auto p = s.Page(1);
            entries = Entries(p, kRubyPlacementList);
            shown = s.Text(p, kRubyPlacementList);
            ui::UserSelect(ui::GetDlgItem(p, kRubyPlacementList), c.pick);
            s.Ok();
        });
        EXPECT_EQ(entries,
                  (std::vector<std::u16string>{u"デフォルト", u"センタリング", u"肩付き", u"中付き"}));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(app.windowSettings.RubiCentering, c.pick);
        EXPECT_EQ(r, 1); // a redraw
    }
}

// The source-name offsets step by 0.05 cm; 31 is refused on leaving, a text such as 1.5cm makes the arrows
// do nothing and leaving shows the malformed message; the switches disable their groups.
TEST_F(Sheets, ScrapbookOffsetsAndSwitches) {
    std::u16string up, afterBadSpin;
    std::vector<std::u16string> range, malformed;
    bool boldOff = false, positionOff = false, positionBack = false;
    const int r = RunScrapbook([&](Sheet& s) {
        const auto p = s.Page(1);
        s.Spin(p, kScrapHashiraXSpin, true);
        up = s.Text(p, kScrapHashiraXEdit);
        s.Type(p, kScrapHashiraYEdit, u"31");
        s.Page(2);
        range = Boxes();
        s.Type(p, kScrapHashiraYEdit, u"1.5cm");
        s.Spin(p, kScrapHashiraYSpin, true);
        afterBadSpin = s.Text(p, kScrapHashiraYEdit);
        s.Page(2);
        malformed = Boxes();
        s.Type(p, kScrapHashiraYEdit, u"");
        s.Click(p, kScrapHashiraCheck);
        boldOff = !Enabled(p, kScrapPoleBoldCheck);
        s.Click(p, kScrapHashiraCheck);
        const auto numbers = s.Page(2);
        s.Click(numbers, kScrapPageNumberCheck);
        positionOff = !Enabled(numbers, kScrapPageNumberPositionList);
        s.Click(numbers, kScrapPageNumberCheck);
        positionBack = Enabled(numbers, kScrapPageNumberPositionList);
        s.Click(numbers, kScrapPageNumberCheck);
        s.Click(s.Page(0), kScrapTabCheck);
        s.Ok();
    });
    EXPECT_EQ(up, u"0.050");
    EXPECT_EQ(range, std::vector<std::u16string>{u"-30から30の範囲で入力して下さい。"});
    EXPECT_EQ(afterBadSpin, u"1.5cm");
    EXPECT_EQ(malformed, std::vector<std::u16string>{u"数値が正しく入力されていません。 "});
    EXPECT_TRUE(boldOff);
    EXPECT_TRUE(positionOff);
    EXPECT_TRUE(positionBack);
    EXPECT_EQ(r, 8); // page numbers switched; the marks and offsets add nothing then
    EXPECT_DOUBLE_EQ(app.windowSettings.HashiraHoseiX, 0.05);
    EXPECT_DOUBLE_EQ(app.windowSettings.HashiraHoseiY, 0); // an empty edit counts as 0
    EXPECT_EQ(app.windowSettings.PageNumber, 0);
}

} // namespace
} // namespace dialogs
