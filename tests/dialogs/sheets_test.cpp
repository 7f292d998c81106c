// The scrapbook display sheet and the Aozora Bunko sheet driven headless: the arrows of their offset and
// percentage fields, the checks when a page is left, the switches that disable their groups, the face
// lists that follow the writing direction, and what the openers report.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "../support/property_sheet_driver.h"
#include "dialogs/aozora_sheet.h"
#include "dialogs/dialog_numbers.h"
#include "dialogs/font_lists.h"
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

// Each row gives StepOffsetValue a value, the factor that turns it into whole units, the step and
// the two limits in those units. The value lands on a multiple of the step, not at a fixed
// distance from where it was: 0.123 cm is 123 thousandths, so with step 50 it goes up to 150
// (0.15) or down to 100 (0.1).
TEST(SheetNumbers, OffsetAndPercentageArrows) {
    struct Case {
        double value;
        int32_t scale, step, lowest, highest;
        bool up;
        double expected;
    };
    // Rows that start on a limit and press outward expect the same value back: -30.0 down stays
    // -30.0 and 100.0 up stays 100.0. The percentage rows use another factor: 60.3 is 603 tenths,
    // so step 5 gives 605 (60.5) up and 600 (60.0) down.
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
        // Results such as 0.15 have no exact binary form, hence the tolerance in place of an
        // equality check.
        EXPECT_NEAR(StepOffsetValue(c.value, c.scale, c.step, c.up, c.lowest, c.highest), c.expected, 1e-9);
    }
}

// The result of an opener is a set of bits worked out by comparing the settings before and after.
// One change can set several: Font5Rate gives 66, which is 64 | 2, and Title gives 9, which is 8 |
// 1. The same field may also count for one sheet only, as Tab does for the scrapbook sheet.
TEST(SheetResults, WhatTheOpenersReport) {
    struct Case {
        const char* what;
        std::function<void(W&)> change;
        int aozora, scrapbook;
    };
    // The row "PageNumber and Tab" expects 8 and not 8 | 1: once the page number has been
    // switched, the bit that Tab gives on its own is left out. A new row needs a change that
    // really differs from the values set in `before`, or both results are 0.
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
    // The switches that the table clears start at 1 and Font5Rate starts at 60, so that writing 0
    // or 50 counts as a change. Fields left at zero, such as Tab and the face names, are changed
    // by setting them.
    W before{};
    before.Aozora = before.Title = before.Hashira = before.PageNumber = before.RulerLeft = 1;
    before.Font5Rate = 60;
    for (const Case& c : cases) {
        // A fresh copy for each row keeps the changes of earlier rows out of the comparison.
        W after = before;
        c.change(after);
        EXPECT_EQ(AozoraSheetResult(before, after), c.aozora) << c.what;
        EXPECT_EQ(ScrapbookSheetResult(before, after), c.scrapbook) << c.what;
    }
}

// Shared ground for the tests that open a real sheet without a display. A test hands its steps to
// RunAozora or RunScrapbook, which installs them as the modal driver; the opener then runs them
// while the sheet is open, and the results are checked after it has returned. The table helpers
// further down do the same for whole groups of controls.
class Sheets : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterViewerResources();
        W& w = app.windowSettings;
        w.Aozora = w.Title = w.Picture = w.Rubi = w.Dotmark = w.Linemark = w.Hashira = w.PageNumber = 1;
        // 60.3 lies between two half-percent steps on purpose: an arrow must bring it to 60.5,
        // whereas adding half a percent would give 60.8.
        w.Font3Rate = 60.3;
        w.Font2Rate = 50;
        w.Font5Rate = 60;
        w.FontSizePole = 10.5;
        platform::CopyToFixed(w.Charset, u"全て");
        // The record of message boxes lives outside the fixture, so boxes from an earlier test
        // would otherwise turn up in the first call of Boxes().
        platform::ClearRecordedMessageBoxes();
    }
    // The driver stays installed after RunAozora or RunScrapbook has returned, and it refers to
    // arguments of that call. Taking it out here keeps a dialog opened by a later test from
    // running it.
    void TearDown() override { ui::SetModalDriver(nullptr); }
    // Opens the Aozora sheet, lets `drive` work on it and returns the opener's result bits.
    // `drive` has to end with the sheet closed, by Ok() with valid input or by Cancel().
    int RunAozora(const std::function<void(Sheet&)>& drive) {
        ui::SetModalDriver([&](platform::WindowHandle sheet) {
            Sheet s{sheet};
            // The sheet counts as the current dialog only while it is open, so this is checked
            // inside the driver, and the return to 0 after the opener has come back.
            EXPECT_EQ(settings::CurrentDialogWindow(), sheet);
            EXPECT_EQ(ui::GetWindowText(sheet), u"青空文庫設定");
            drive(s);
        });
        const int r = ShowAozoraSettingsSheet(app, 0);
        EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
        return r;
    }
    // Counterpart of RunAozora for the scrapbook sheet, with the same signature so that both fit
    // Runner. It checks the caption but not the current dialog window.
    int RunScrapbook(const std::function<void(Sheet&)>& drive) {
        ui::SetModalDriver([&](platform::WindowHandle sheet) {
            Sheet s{sheet};
            EXPECT_EQ(ui::GetWindowText(sheet), u"表示設定");
            drive(s);
        });
        return ShowScrapbookDisplaySheet(app, 0);
    }
    // Returns the texts of the boxes shown since the last call and empties the record. Call it
    // straight after the step that should raise a message: a later call would mix in the messages
    // of the following steps.
    std::vector<std::u16string> Boxes() {
        std::vector<std::u16string> out;
        for (const auto& b : platform::RecordedMessageBoxes())
            out.push_back(b.text);
        platform::ClearRecordedMessageBoxes();
        return out;
    }
    // Reads the entries of a drop-down list in list order, so a position in the result is also the
    // index that CB_GETCURSEL and UserSelect work with.
    static std::vector<std::u16string> Entries(platform::WindowHandle page, int32_t id) {
        std::vector<std::u16string> out;
        for (intptr_t i = 0; i < ui::SendDlgItemMessage(page, id, ui::CB_GETCOUNT, 0, 0); ++i) {
            // CB_GETLBTEXT is given no buffer size, so an entry has to fit into 63 characters and
            // the terminator. The buffer is cleared anew for each entry.
            char16_t b[64] = {};
            ui::SendDlgItemMessage(page, id, ui::CB_GETLBTEXT, i, reinterpret_cast<intptr_t>(b));
            out.push_back(b);
        }
        return out;
    }
    static bool Enabled(platform::WindowHandle page, int32_t id) {
        return ui::IsWindowEnabled(ui::GetDlgItem(page, id));
    }
    using Runner = int (Sheets::*)(const std::function<void(Sheet&)>&);
    // Pointers to the two run methods let one table helper serve both sheets; it calls them as
    // (this->*run)(steps).
    const Runner aozora = &Sheets::RunAozora, scrapbook = &Sheets::RunScrapbook;
    using BoxRow = test_support::SheetBox<W>;
    // The shared helper decides the steps for each box and passes them to the lambda, which opens
    // the chosen sheet with them. Every such run has to return a nonzero result, so a switch that
    // is stored but not reported by the opener fails too.
    void EachBoxShowsAndStoresItsOwnField(Runner run, std::span<const BoxRow> rows) {
        test_support::ExpectEachBoxShowsAndStoresItsOwnSwitch(
            app.windowSettings, rows,
            [&](const std::function<void(Sheet&)>& steps) { EXPECT_NE((this->*run)(steps), 0); });
    }
    // One number field: the page and edit that show it, the setting behind it, and a filler value
    // with the text expected for it. The filler has to lie within the field's range and survive
    // being written as text and read back, since it is compared again after OK. Fillers differ
    // from field to field so that two mixed-up edits are noticed.
    struct NumberRow {
        int page;
        int32_t edit;
        double W::*field;
        double filler;
        const char16_t* fillerText;
    };
    // One run for one field: `stored` is set before the sheet opens and must appear as `shown`;
    // `typed` is then entered and must arrive in the setting as `taken`.
    struct EndRow {
        size_t field; // of the number table
        double stored;
        const char16_t *shown, *typed;
        double taken;
    };
    // Every number field holds a value of its own; the row's field, at one end of its range, is shown in
    // its own edit, and the other end typed there is taken into its field alone.
    void EachNumberAtBothEnds(Runner run, std::span<const NumberRow> fields, std::span<const EndRow> ends) {
        // For the row {0, 30, "30.0", "100", 100} of the Aozora table, Font3Rate starts at 30 and
        // the other fields at their fillers. The edits must read "30.0", "-42.5", "43.5" and so
        // on; after "100" is typed and OK pressed, Font3Rate is 100 and the rest still equal their
        // fillers.
        for (const EndRow& end : ends) {
            const NumberRow& f = fields[end.field];
            SCOPED_TRACE(testing::Message() << "edit " << f.edit << " from " << end.stored);
            // The row before has left its typed value in one of the settings, so all fields are
            // filled again. The row's own value must be set after this loop, or the filler would
            // overwrite it.
            for (const NumberRow& n : fields)
                app.windowSettings.*n.field = n.filler;
            app.windowSettings.*f.field = end.stored;
            std::vector<std::u16string> shown;
            bool closed = false;
            (this->*run)([&](Sheet& s) {
                // All edits are read before anything is typed. This also visits each page in the
                // table, so OK has the chance to write every field back and a wrong target shows
                // up in the comparison below.
                for (const NumberRow& n : fields)
                    shown.push_back(s.Text(s.Page(n.page), n.edit));
                s.Type(s.Page(f.page), f.edit, end.typed);
                s.Ok();
                // OK leaves the sheet open when a value is refused. Cancelling then lets the
                // opener return, so that a refused value ends as a failed check on `closed`, not
                // as a sheet that stays open.
                closed = !s.Open();
                if (!closed) s.Cancel();
            });
            EXPECT_TRUE(closed);
            EXPECT_TRUE(Boxes().empty());
            for (size_t i = 0; i < fields.size(); ++i) {
                // If the driver did not run, `shown` is empty; stopping here avoids reading past
                // its end.
                ASSERT_LT(i, shown.size());
                const bool own = i == end.field;
                EXPECT_EQ(shown[i], own ? std::u16string(end.shown) : std::u16string(fields[i].fillerText))
                    << fields[i].edit;
                EXPECT_DOUBLE_EQ(app.windowSettings.*fields[i].field, own ? end.taken : fields[i].filler)
                    << fields[i].edit;
            }
        }
    }
    // One drop-down list whose setting may be a face name, a size or a plain number. The two
    // functions translate between that setting and an entry index, so the helper can compare
    // indexes alone. `shown` is the entry set before opening, `picked` the one chosen in the
    // sheet.
    struct ListRow {
        int page;
        int32_t id;
        std::function<void(W&, intptr_t)> store; // the entry of the index into the field
        std::function<intptr_t(const W&)> stored; // the field as the index of its entry
        intptr_t shown, picked;
    };
    // Each list opens on its own field's entry and stores the entry picked into its own field; the rows
    // hold different entries, the first and last among them.
    void EachListShowsAndStoresItsOwnField(Runner run, std::span<const ListRow> rows) {
        // All settings are written before the sheet opens, so values left by an earlier run do not
        // matter and a single opening covers all lists.
        for (const ListRow& r : rows)
            r.store(app.windowSettings, r.shown);
        std::vector<intptr_t> shown;
        (this->*run)([&](Sheet& s) {
            // The selections are read in a loop of their own, before the first pick, so that a
            // pick which disturbs another list cannot change what was recorded as shown.
            for (const ListRow& r : rows)
                shown.push_back(ui::SendDlgItemMessage(s.Page(r.page), r.id, ui::CB_GETCURSEL, 0, 0));
            for (const ListRow& r : rows)
                ui::UserSelect(ui::GetDlgItem(s.Page(r.page), r.id), r.picked);
            s.Ok();
        });
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "page " << rows[i].page << " list " << rows[i].id);
            ASSERT_LT(i, shown.size());
            EXPECT_EQ(shown[i], rows[i].shown);
            EXPECT_EQ(rows[i].stored(app.windowSettings), rows[i].picked);
        }
    }
    // GoogleTest builds a new fixture for each test, so settings do not carry over between tests.
    // Within one test they do: a second run starts from what the first one stored.
    settings::AppSettings app;
};

// The ruby size steps by half a percent; a typed size of 25 and an offset of 150 are refused with their
// ranges, a malformed size before a bad offset gives only the malformed message.
TEST_F(Sheets, AozoraPercentagesStepAndAreChecked) {
    std::u16string up, down;
    std::vector<std::u16string> small, offset, both;
    const int r = RunAozora([&](Sheet& s) {
        const auto p = s.Page(1);
        // From 60.3 the up arrow gives 60.5. The down arrow then starts on a step and moves a full
        // half percent, to 60.0.
        s.Spin(p, kRubySizeSpin, true);
        up = s.Text(p, kRubySizeEdit);
        s.Spin(p, kRubySizeSpin, false);
        down = s.Text(p, kRubySizeEdit);
        s.Type(p, kRubySizeEdit, u"25");
        s.Ok();
        small = Boxes();
        // The size is put right before the offset is spoiled, so that the next message can come
        // only from the offset. Asking for page 0 is enough to start the check, without OK.
        s.Type(p, kRubySizeEdit, u"60");
        s.Type(p, kRubyOffsetEdit, u"150");
        s.Page(0);
        offset = Boxes();
        // The offset still holds the refused 150. The single message expected here shows that the
        // check stops at the malformed size and does not go on to the range of the offset.
        s.Type(p, kDotSizeEdit, u"5x");
        s.Ok();
        both = Boxes();
        // After a refusal the focus sits in the edit that caused it.
        EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(p, kDotSizeEdit));
        // Both bad edits have to be corrected, or the final OK would be refused and the sheet
        // would stay open.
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
    // Each flag starts as the opposite of what is expected, so a driver that never ran, or stopped
    // early, fails the checks below.
    bool otherBox = true, ruby = true, gothic = true, dash = false, titleFlag = false, hashira = true,
         headFace = true;
    std::vector<std::u16string> small;
    RunAozora([&](Sheet& s) {
        s.Click(s.Page(0), kAozoraCheck);
        otherBox = Enabled(s.Current(), kPictureCheck);
        ruby = Enabled(s.Page(1), kRubiCheck);
        const auto fonts = s.Page(2);
        gothic = Enabled(fonts, kGothicFaceList);
        // DashReplace starts at 0, so this click switches it on. The dash list must then be
        // enabled although the Aozora display is off.
        s.Click(fonts, kDashReplaceCheck);
        dash = Enabled(fonts, kDashFaceList);
        s.Type(fonts, kSmallSizeEdit, u"20");
        // This attempt to leave is refused because of the 20. The page is asked for again below
        // once the value is 60, and only that handle is used for the running-head checks.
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
    // The main font is set before the sheet opens, because the sheet's own controls used here
    // offer no way to change it.
    platform::CopyToFixed(app.windowSettings.FaceNameMain, u"@Noto Serif CJK JP");
    std::vector<std::u16string> dots, gothic, dash, head;
    RunAozora([&](Sheet& s) {
        dots = Entries(s.Page(1), kDotFaceList);
        gothic = Entries(s.Page(2), kGothicFaceList);
        dash = Entries(s.Current(), kDashFaceList);
        head = Entries(s.Page(3), kPoleFaceList);
        s.Cancel();
    });
    // The loops below would pass without checking anything if a list were empty.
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
    // The stored number is also the entry's index: 2 shows the third entry and picking index 0
    // stores 0. The cases include a pick of 0 to show that the first entry is not taken for
    // "nothing chosen".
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
        // The extra parentheses keep the preprocessor from splitting the braced list at its commas
        // into separate macro arguments.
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
        // The sheet stays on page 1 because 31 is out of range, so the next steps go on working in
        // the same edits. The same happens with "1.5cm" at the second attempt.
        s.Page(2);
        range = Boxes();
        s.Type(p, kScrapHashiraYEdit, u"1.5cm");
        s.Spin(p, kScrapHashiraYSpin, true);
        afterBadSpin = s.Text(p, kScrapHashiraYEdit);
        s.Page(2);
        malformed = Boxes();
        s.Type(p, kScrapHashiraYEdit, u"");
        // The source name is switched off and on again, so it ends as it began and adds nothing to
        // the result. The page number is clicked three times further down and therefore ends
        // switched off.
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

// List rows over a list of faces, a list of sizes and the text qualities.
using FaceField = char16_t (W::*)[32];
// The returned function keeps a reference to `faces`, so the list must outlive the rows built with
// it; the member pointer is copied.
std::function<void(W&, intptr_t)> StoreFace(const std::vector<std::u16string>& faces, FaceField f) {
    return [&faces, f](W& w, intptr_t i) { platform::CopyToFixed(w.*f, faces[static_cast<size_t>(i)]); };
}
// Gives the index of the first entry with the stored name, so of two equal names the lower index
// is found. A name that is not in the list gives -1, which matches no entry a row could pick and
// so fails the check.
std::function<intptr_t(const W&)> FaceIndex(const std::vector<std::u16string>& faces, FaceField f) {
    return [&faces, f](const W& w) {
        for (size_t i = 0; i < faces.size(); ++i)
            if (faces[i] == settings::Text(w.*f)) return static_cast<intptr_t>(i);
        return intptr_t{-1};
    };
}
// Reads the size from the entry's own text, so the setting gets the number that this entry stands
// for. The span is copied but not the texts it points to.
std::function<void(W&, intptr_t)> StoreSize(std::span<const char16_t* const> sizes, double W::*f) {
    return [sizes, f](W& w, intptr_t i) { w.*f = ReadSizeText(sizes[static_cast<size_t>(i)]); };
}
std::function<intptr_t(const W&)> SizeIndex(std::span<const char16_t* const> sizes, double W::*f) {
    return [sizes, f](const W& w) { return static_cast<intptr_t>(FindSizeEntry(sizes, w.*f)); };
}
// For settings that hold the entry's index itself, such as the text qualities and the page-number
// position; no table is needed to translate them.
std::function<void(W&, intptr_t)> StoreIndex(int16_t W::*f) {
    return [f](W& w, intptr_t i) { w.*f = static_cast<int16_t>(i); };
}
std::function<intptr_t(const W&)> Index(int16_t W::*f) {
    return [f](const W& w) { return static_cast<intptr_t>(w.*f); };
}

// Every switch of the four pages shows and stores its own field.
TEST_F(Sheets, AozoraEachSwitchShowsAndStoresItsOwnField) {
    // Each row pairs a page and a check box with the one setting it stands for. A new switch on
    // the sheet needs a row here to be covered.
    const BoxRow rows[] = {
        {0, kAozoraCheck, &W::Aozora},
        {0, kTitleCheck, &W::Title},
        {0, kPictureCheck, &W::Picture},
        {0, kWarichuCheck, &W::DisableWarichu},
        {0, kCaptionCheck, &W::DisableCaption},
        {0, kTeihonCheck, &W::TeihonOff},
        {0, kCoverCheck, &W::AozoraCover},
        {0, kPictScalingCheck, &W::PictScaling},
        {0, kAozoraCommentCheck, &W::AozoraComment},
        {0, kIgnoredNoteCheck, &W::IgnoredNote},
        {1, kRubiCheck, &W::Rubi},
        {1, kDotmarkCheck, &W::Dotmark},
        {1, kLinemarkCheck, &W::Linemark},
        {1, kDotBoldCheck, &W::FaceDotmarkBold},
        {2, kGothicBoldCheck, &W::FaceSubBold},
        {2, kOdoriziBoldCheck, &W::FaceOdoriziBold},
        {2, kDashReplaceCheck, &W::DashReplace},
        {2, kDashBoldCheck, &W::FaceDashBold},
        {3, kHashiraCheck, &W::Hashira},
        {3, kPoleBoldCheck, &W::FacePoleBold},
        {3, kHeadingPriorityCheck, &W::HeadingPriority},
        {3, kTitleFlagCheck, &W::TitleFlag},
    };
    EachBoxShowsAndStoresItsOwnField(aozora, rows);
}

// The ruby, dot, line, small-character and running-head numbers, each at both ends of its range.
TEST_F(Sheets, AozoraEachNumberIsShownAndStoredAtBothEnds) {
    const NumberRow fields[] = {
        {1, kRubySizeEdit, &W::Font3Rate, 41.5, u"41.5"},
        {1, kRubyOffsetEdit, &W::RubiAdjust, -42.5, u"-42.5"},
        {1, kDotSizeEdit, &W::Font2Rate, 43.5, u"43.5"},
        {1, kDotOffsetEdit, &W::DotmarkAdjust, -44.5, u"-44.5"},
        {1, kLineOffsetEdit, &W::LinemarkAdjust, 45.5, u"45.5"},
        {2, kSmallSizeEdit, &W::Font5Rate, 46.5, u"46.5"},
        {3, kHashiraXEdit, &W::HashiraHoseiX, 1.25, u"1.250"},
        {3, kHashiraYEdit, &W::HashiraHoseiY, -2.5, u"-2.500"},
    };
    // The first number is the position in `fields`, so a field inserted above shifts the meaning
    // of the rows here. Each field has two rows, one from the lower end to the upper and one back.
    const EndRow ends[] = {
        {0, 30, u"30.0", u"100", 100},     {0, 100, u"100.0", u"30", 30},
        {1, -100, u"-100.0", u"100", 100}, {1, 100, u"100.0", u"-100", -100},
        {2, 30, u"30.0", u"100", 100},     {2, 100, u"100.0", u"30", 30},
        {3, -100, u"-100.0", u"100", 100}, {3, 100, u"100.0", u"-100", -100},
        {4, -100, u"-100.0", u"100", 100}, {4, 100, u"100.0", u"-100", -100},
        {5, 30, u"30.0", u"100", 100},     {5, 100, u"100.0", u"30", 30},
        {6, -30, u"-30.000", u"30", 30},   {6, 30, u"30.000", u"-30", -30},
        {7, -30, u"-30.000", u"30", 30},   {7, 30, u"30.000", u"-30", -30},
    };
    EachNumberAtBothEnds(aozora, fields, ends);
}

// The face, quality and size lists of the dot, gothic, iteration-mark, dash and running-head fonts; the
// second run puts every list at the other end.
TEST_F(Sheets, AozoraEachFontListShowsAndStoresItsOwnField) {
    app.windowSettings.DashReplace = 1;
    std::vector<std::u16string> faces;
    // The faces depend on the machine, so they are read from the sheet and the run is cancelled.
    // The list of the dot font serves for all five face lists, which works here because the main
    // font is not an "@" face.
    RunAozora([&](Sheet& s) {
        faces = Entries(s.Page(1), kDotFaceList);
        s.Cancel();
    });
    // With six faces `last` is 5, and the highest fixed index, 4, and the lowest derived one, last
    // - 3 = 2, both exist.
    ASSERT_GE(faces.size(), 6u);
    const intptr_t last = static_cast<intptr_t>(faces.size()) - 1;
    const intptr_t lastSize = static_cast<intptr_t>(kLongFontSizes.size()) - 1;
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "first");
        auto pair = [&](intptr_t a, intptr_t b) { return swapped ? std::pair{b, a} : std::pair{a, b}; };
        // With ten faces, for example, `last` is 9: the dot font goes from entry 0 to 9, gothic
        // from 9 to 1, the iteration mark from 2 to 8, the dash from 7 to 3 and the running head
        // from 4 to 6. The swapped run goes the other way.
        const auto dot = pair(0, last), gothic = pair(last, 1), odorizi = pair(2, last - 1),
                   dash = pair(last - 2, 3), pole = pair(4, last - 3);
        const auto gothicQ = pair(0, 5), odoriziQ = pair(5, 0), dashQ = pair(1, 4), poleQ = pair(4, 2);
        const auto poleSize = pair(0, lastSize);
        const ListRow rows[] = {
            {1, kDotFaceList, StoreFace(faces, &W::FaceNameDotmark), FaceIndex(faces, &W::FaceNameDotmark),
             dot.first, dot.second},
            {2, kGothicFaceList, StoreFace(faces, &W::FaceNameSub), FaceIndex(faces, &W::FaceNameSub),
             gothic.first, gothic.second},
            {2, kOdoriziFaceList, StoreFace(faces, &W::FaceNameOdorizi), FaceIndex(faces, &W::FaceNameOdorizi),
             odorizi.first, odorizi.second},
            {2, kDashFaceList, StoreFace(faces, &W::FaceNameDash), FaceIndex(faces, &W::FaceNameDash),
             dash.first, dash.second},
            {3, kPoleFaceList, StoreFace(faces, &W::FaceNamePole), FaceIndex(faces, &W::FaceNamePole),
             pole.first, pole.second},
            {2, kGothicQualityList, StoreIndex(&W::AntiAliasingSub), Index(&W::AntiAliasingSub),
             gothicQ.first, gothicQ.second},
            {2, kOdoriziQualityList, StoreIndex(&W::AntiAliasingOdorizi), Index(&W::AntiAliasingOdorizi),
             odoriziQ.first, odoriziQ.second},
            {2, kDashQualityList, StoreIndex(&W::AntiAliasingDash), Index(&W::AntiAliasingDash), dashQ.first,
             dashQ.second},
            {3, kPoleQualityList, StoreIndex(&W::AntiAliasingPole), Index(&W::AntiAliasingPole), poleQ.first,
             poleQ.second},
            {3, kPoleSizeList, StoreSize(kLongFontSizes, &W::FontSizePole),
             SizeIndex(kLongFontSizes, &W::FontSizePole), poleSize.first, poleSize.second},
        };
        EachListShowsAndStoresItsOwnField(aozora, rows);
    }
}

// The scrapbook sheet's switches of its options, source-name and page-number pages.
TEST_F(Sheets, ScrapbookEachSwitchShowsAndStoresItsOwnField) {
    const BoxRow rows[] = {
        {0, kScrapRulerTopCheck, &W::RulerTop},
        {0, kScrapRulerLeftCheck, &W::RulerLeft},
        {0, kScrapReturnCheck, &W::Return},
        {0, kScrapTabCheck, &W::Tab},
        {0, kScrapPageFrameCheck, &W::PageFrame},
        {0, kScrapAreaSeparatorCheck, &W::AreaSeparator},
        {0, kScrapMouseWheelCheck, &W::MouseWheel},
        {0, kScrapTPageNumberCheck, &W::TPageNumber},
        {1, kScrapHashiraCheck, &W::Hashira},
        {1, kScrapPoleBoldCheck, &W::FacePoleBold},
        {2, kScrapPageNumberCheck, &W::PageNumber},
        {2, kScrapTotalPageNumberCheck, &W::TotalPageNumber},
    };
    EachBoxShowsAndStoresItsOwnField(scrapbook, rows);
}

// The two offsets share the range -30 to 30 and the form with three decimals, so only their values
// tell them apart. Fillers of opposite sign show at once if X and Y are exchanged.
TEST_F(Sheets, ScrapbookSourceNameOffsetsAreShownAndStoredAtBothEnds) {
    const NumberRow fields[] = {
        {1, kScrapHashiraXEdit, &W::HashiraHoseiX, 1.25, u"1.250"},
        {1, kScrapHashiraYEdit, &W::HashiraHoseiY, -2.5, u"-2.500"},
    };
    const EndRow ends[] = {
        {0, -30, u"-30.000", u"30", 30},
        {0, 30, u"30.000", u"-30", -30},
        {1, -30, u"-30.000", u"30", 30},
        {1, 30, u"30.000", u"-30", -30},
    };
    EachNumberAtBothEnds(scrapbook, fields, ends);
}

// The page-number position, the ruler, page-number and source-name faces and sizes and the source-name
// quality; the second run puts every list at the other end.
TEST_F(Sheets, ScrapbookEachListShowsAndStoresItsOwnField) {
    std::vector<std::u16string> faces;
    RunScrapbook([&](Sheet& s) {
        faces = Entries(s.Page(3), kScrapRulerFaceList);
        s.Cancel();
    });
    // The fixed entry 2 used for the source name needs at least three faces.
    ASSERT_GE(faces.size(), 3u);
    const intptr_t last = static_cast<intptr_t>(faces.size()) - 1;
    const intptr_t lastShort = static_cast<intptr_t>(kShortFontSizes.size()) - 1;
    const intptr_t lastLong = static_cast<intptr_t>(kLongFontSizes.size()) - 1;
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "first");
        auto pair = [&](intptr_t a, intptr_t b) { return swapped ? std::pair{b, a} : std::pair{a, b}; };
        const auto position = pair(0, 8), ruler = pair(0, last), number = pair(last, 1), pole = pair(2, 0);
        // The ruler and page-number sizes come from the short table and the source-name size from
        // the long one. Taking the last index from the table itself keeps the row at the end when
        // entries are added.
        const auto rulerSize = pair(0, lastShort), numberSize = pair(lastShort, 1), poleSize = pair(lastLong, 0);
        const auto poleQ = pair(5, 0);
        const ListRow rows[] = {
            {2, kScrapPageNumberPositionList, StoreIndex(&W::PageNumberPosition), Index(&W::PageNumberPosition),
             position.first, position.second},
            {3, kScrapRulerFaceList, StoreFace(faces, &W::FaceNameRuler), FaceIndex(faces, &W::FaceNameRuler),
             ruler.first, ruler.second},
            {3, kScrapPageNumberFaceList, StoreFace(faces, &W::FaceNamePageN),
             FaceIndex(faces, &W::FaceNamePageN), number.first, number.second},
            {1, kScrapPoleFaceList, StoreFace(faces, &W::FaceNamePole), FaceIndex(faces, &W::FaceNamePole),
             pole.first, pole.second},
            {3, kScrapRulerSizeList, StoreSize(kShortFontSizes, &W::FontSizeRuler),
             SizeIndex(kShortFontSizes, &W::FontSizeRuler), rulerSize.first, rulerSize.second},
            {3, kScrapPageNumberSizeList, StoreSize(kShortFontSizes, &W::FontSizePageN),
             SizeIndex(kShortFontSizes, &W::FontSizePageN), numberSize.first, numberSize.second},
            {1, kScrapPoleSizeList, StoreSize(kLongFontSizes, &W::FontSizePole),
             SizeIndex(kLongFontSizes, &W::FontSizePole), poleSize.first, poleSize.second},
            {1, kScrapPoleQualityList, StoreIndex(&W::AntiAliasingPole), Index(&W::AntiAliasingPole),
             poleQ.first, poleQ.second},
        };
        EachListShowsAndStoresItsOwnField(scrapbook, rows);
    }
}

} // namespace
} // namespace dialogs
