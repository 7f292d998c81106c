// The page setup sheet driven headless: typed numbers and their error flags, spins, unit changes, the
// page-leaving checks with their messages and focus, the booklet rules, and what OK and Cancel copy back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/property_sheet_driver.h"
#include "pageview/page_format.h"
#include "pageview/page_setup_sheet.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"
#include "resources/page_setup_dialogs.h"
#include "resources/viewer_resources.h"
#include "settings/dialog_window.h"

namespace pageview {
namespace {

namespace ui = platform::ui;
using namespace resources;

using test_support::Sheet;

// Fixture that opens the sheet on f through Run and lets a callback play the user. What OK stores
// stays in f, so a test with several runs starts each one from the result of the last unless it
// resets the fields itself.
class PageSetupSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        resources::RegisterViewerResources();
        // Entry 2 is A4, and the sizes below are its portrait width and height. They have to
        // agree, since tests expect the A4 button to be checked when the sheet opens.
        f.PageSizeSel = 2;
        f.PageSizeX = 21.0;
        f.PageSizeY = 29.7;
        f.PageMargineLeft = f.PageMargineTop = f.PageMargineRight = f.PageMargineBottom = 1.0;
        f.IntervalX = f.IntervalY = 0.5;
        f.screenPageWidth = 20.0;
        f.screenPageHeight = 15.0;
        // The spread width differs from the screen width of 20, so the spread paper case can tell
        // which of the two was taken.
        f.spreadPageWidth = 10.0;
        f.spreadPageHeight = 15.0;
        f.NumOfDigits = 33;
        f.NumOfLines = 16;
        // Comes after the sizes, margins and intervals are set, because the text area is worked
        // out from the format as it stands at the call.
        ComputeTextAreaSize(f);
        // The recorded boxes outlive a single sheet, so they are emptied here to let a test
        // compare Boxes() with an exact list.
        platform::ClearRecordedMessageBoxes();
    }
    // Takes away the modal driver that Run installed, so that it does not stay in force beyond the
    // test that supplied its callback.
    void TearDown() override { ui::SetModalDriver(nullptr); }
    // Runs one whole sheet session. The driver has to be installed before the sheet is shown,
    // because showing it is modal and the callback acts while that call is in progress. The result
    // is true when the accepted changes call for a new layout, not merely when something was
    // stored: a changed page number box is stored and still gives false.
    bool Run(const std::function<void(Sheet&)>& drive) {
        ui::SetModalDriver([&](ui::WindowHandle sheet) {
            Sheet s{sheet};
            // While the sheet is up it is registered as the current dialog window; after it closes
            // the registered handle is 0 again, which the cancel test checks.
            EXPECT_EQ(settings::CurrentDialogWindow(), sheet);
            drive(s);
        });
        // Cleared before each session, so a 1 found afterwards was set by this run and is not left
        // from an earlier one.
        fit = 0;
        return ShowPageSetupSheet(f, 0, 33, 16, &fit);
    }
    // Texts of the boxes recorded since the last clear, in order. Flags are left out, so a test
    // that cares about the icon or buttons reads the records directly.
    std::vector<std::u16string> Boxes() {
        std::vector<std::u16string> out;
        for (const auto& b : platform::RecordedMessageBoxes())
            out.push_back(b.text);
        return out;
    }

    PageFormat f{};
    // Output of the sheet: becomes 1 when OK is pressed with automatic adjustment on, asking the
    // caller for a fit.
    uint8_t fit = 0;
};

TEST(PageSetupNumbers, ReadingStepsAndUnits) {
    struct Read {
        std::u16string text;
        bool clean;
        double value;
    };
    // Values are held to thousandths in 32 bits: 2147483 gives 2147483000, which still fits under
    // 2147483647. Empty text counts as a clean 0, while an exponent letter and a full-width digit
    // are refused.
    for (const Read& c : std::vector<Read>{{u"21.0", true, 21.0},
                                           {u"", true, 0.0},
                                           {u"22a", false, 0},
                                           {u"-0.5", true, -0.5},
                                           {u"1.5e", false, 0},
                                           {u"２", false, 0},
                                           {u"99999999", false, 0}, // thousandths beyond 32 bits
                                           {u"2147483", true, 2147483.0},
                                           {u"123456789", false, 0}}) { // read from 8 units
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        const std::optional<double> v = ReadFieldNumber(c.text);
        EXPECT_EQ(v.has_value(), c.clean);
        // The value column means nothing in rows that are refused, so it is compared only when a
        // number was expected and one came back.
        if (v && c.clean) {
            EXPECT_DOUBLE_EQ(*v, c.value);
        }
    }
    struct Step {
        double value;
        int32_t step;
        bool up;
        double expected;
    };
    // The step is in thousandths, so 100 is 0.1. A value between steps goes to the next multiple,
    // 1.23 up to 1.3, while one already on a multiple moves a full step, 1.3 down to 1.2. The 1.2
    // row guards against binary rounding: 1.2 / 0.1 comes out just under 12, and cutting it off
    // would leave the value stuck. Zero is the floor.
    for (const Step& c : std::vector<Step>{{1.23, 100, true, 1.3},
                                           {1.3, 100, false, 1.2},
                                           {0.05, 100, false, 0.0},
                                           {0.5, 50, true, 0.55},
                                           {1.2, 100, true, 1.3},
                                           {0.0, 100, false, 0.0}}) {
        SCOPED_TRACE(c.value);
        EXPECT_DOUBLE_EQ(StepLength(c.value, c.step, c.up), c.expected);
    }
    struct Adjust {
        double value;
        bool up;
        double expected;
    };
    // Adjustments move on a grid of 0.05 and stop at 30 and -30. Up means towards larger numbers
    // for negative values too, so -0.12 goes up to -0.1 and down to -0.15.
    for (const Adjust& c : std::vector<Adjust>{{-0.12, true, -0.1},
                                               {-0.12, false, -0.15},
                                               {-0.1, true, -0.05},
                                               {-0.1, false, -0.15},
                                               {29.98, true, 30.0},
                                               {30.0, true, 30.0},
                                               {-30.0, false, -30.0}}) {
        SCOPED_TRACE(c.value);
        EXPECT_DOUBLE_EQ(StepAdjustment(c.value, c.up), c.expected);
    }
    // Converting to inches rounds to thousandths: 21 / 2.54 = 8.2677 becomes 8.268.
    EXPECT_DOUBLE_EQ(ConvertLength(21.0, true, 2.54), 8.268);
    EXPECT_DOUBLE_EQ(ConvertLength(29.7, true, 2.54), 11.693);
    // The way back needs a coarser result than the way there: 8.268 * 2.54 = 21.00072, which
    // rounded up to a thousandth would be 21.001 and no longer the A4 width.
    EXPECT_DOUBLE_EQ(ConvertLength(8.268, false, 2.54), 21.0);
    EXPECT_DOUBLE_EQ(ConvertLength(11.693, false, 2.54), 29.7);
    EXPECT_DOUBLE_EQ(ConvertLength(10.0, false, 2.54), 25.4);
}

TEST_F(PageSetupSheetTest, AWidthWithALetterAfterItIsAnErrorOnlyWhenItChangesTheNumber) {
    const PageFormat before = f;
    const bool changed = Run([&](Sheet& s) {
        ui::WindowHandle p = s.Current();
        // The digits before the letter still give the width already held, so no error is flagged
        // and the paper choice stays as it was.
        s.Type(p, kWidthEdit, u"21.0x");
        EXPECT_TRUE(ui::IsDlgButtonChecked(p, kPaperA4)); // nothing changed
        s.Ok();
        EXPECT_FALSE(s.Open()); // no error: accepted
    });
    EXPECT_FALSE(changed);
    EXPECT_EQ(f.PageSizeX, before.PageSizeX);

    platform::ClearRecordedMessageBoxes();
    Run([&](Sheet& s) {
        ui::WindowHandle p = s.Current();
        // Here the leading number, 22, differs from the stored 21, so the stray letter counts as
        // an error and OK must not close the sheet.
        s.Type(p, kWidthEdit, u"22x");
        s.Ok();
        EXPECT_TRUE(s.Open());
        EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(p, kWidthEdit));
    });
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{kBadNumberMessage});
    EXPECT_EQ(f.PageSizeX, 21.0); // cancelled in the end: untouched
}

// A margin, an interval or a page-number adjustment that is no number keeps the sheet open on that field.
TEST_F(PageSetupSheetTest, ALengthThatIsNoNumberKeepsTheSheetOnItsField) {
    // Each pair is a page index and an edit on that page. Pattern 0 has both interval edits
    // disabled, and their text is checked all the same when the page is left.
    const std::pair<int, int32_t> fields[] = {{0, kTopEdit},     {0, kLeftEdit},      {0, kRightEdit},
                                              {0, kBottomEdit},  {0, kIntervalXEdit}, {0, kIntervalYEdit},
                                              {1, kAdjustXEdit}, {1, kAdjustYEdit}};
    for (const auto& [index, edit] : fields) {
        SCOPED_TRACE(edit);
        // Emptied for each field, so that the comparison below proves exactly one message per
        // refused OK.
        platform::ClearRecordedMessageBoxes();
        Run([&](Sheet& s) {
            ui::WindowHandle p = s.Page(index);
            // For the intervals 0.5 is the value already held, and the letter is still an error:
            // these fields lack the tolerance that the paper width has for an unchanged number.
            s.Type(p, edit, u"0.5x");
            s.Ok();
            EXPECT_TRUE(s.Open());
            EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(p, edit));
        });
        EXPECT_EQ(Boxes(), std::vector<std::u16string>{kBadNumberMessage});
    }
}

// Each paper button, the last standard size and the spread included, sets the paper and its portrait size.
TEST_F(PageSetupSheetTest, EachPaperButtonSetsItsSize) {
    struct Case {
        // A4 comes after the other standard sizes because the format starts as A4; by then f holds
        // A5 from the previous run, so the click has something to change. The spread button takes
        // its size from spreadPageWidth and spreadPageHeight.
        int32_t button;
        int16_t sel;
        double width, height;
        const char16_t* shown;
    } cases[] = {{kPaperA3, 0, 29.7, 42.0, u"29.700"}, {kPaperB4, 1, 25.7, 36.4, u"25.700"},
                 {kPaperB5, 3, 18.2, 25.7, u"18.200"}, {kPaperA5, 4, 14.8, 21.0, u"14.800"},
                 {kPaperA4, 2, 21.0, 29.7, u"21.000"}, {kSpreadPaperButton, 5, 10.0, 15.0, u"10.000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sel);
        std::u16string width;
        Run([&](Sheet& s) {
            ui::WindowHandle p = s.Current();
            ui::UserClick(ui::GetDlgItem(p, c.button));
            // Read before OK, since the edit is gone once the sheet has closed.
            width = s.Text(p, kWidthEdit);
            s.Ok();
        });
        EXPECT_EQ(f.PageSizeSel, c.sel);
        EXPECT_DOUBLE_EQ(f.PageSizeX, c.width);
        EXPECT_DOUBLE_EQ(f.PageSizeY, c.height);
        EXPECT_EQ(f.PageWay, 0);
        EXPECT_EQ(width, c.shown);
    }
}

TEST_F(PageSetupSheetTest, SpinsOfMarginsAndAdjustments) {
    struct Case {
        int page;
        int32_t edit, spin;
        std::u16string text;
        bool up;
        std::u16string expected;
    };
    // Margins step by 0.1, adjustments by 0.05 and counts by 1. Counts stop at 1 and 4096, and
    // lengths are rewritten with three decimals after a spin even where the limit keeps the value,
    // as 30.0 shows.
    const std::vector<Case> cases = {
        {0, kTopEdit, kTopSpin, u"1.23", true, u"1.300"},
        {0, kLeftEdit, kLeftSpin, u"1.3", false, u"1.200"},
        {0, kBottomEdit, kBottomSpin, u"0.05", false, u"0.000"},
        {1, kAdjustXEdit, kAdjustXSpin, u"-0.12", true, u"-0.100"},
        {1, kAdjustYEdit, kAdjustYSpin, u"-0.12", false, u"-0.150"},
        {1, kAdjustXEdit, kAdjustXSpin, u"29.98", true, u"30.000"},
        {1, kAdjustXEdit, kAdjustXSpin, u"30.0", true, u"30.000"},
        {1, kAdjustYEdit, kAdjustYSpin, u"-30.0", false, u"-30.000"},
        {3, kDigitsEdit, kDigitsSpin, u"4096", true, u"4096"},
        {3, kLinesEdit, kLinesSpin, u"1", false, u"1"},
        {3, kLinesEdit, kLinesSpin, u"16", true, u"17"},
    };
    // The digit and line controls are enabled only with automatic adjustment on, and the last
    // three rows spin them.
    f.AutoAdjustment = 1;
    Run([&](Sheet& s) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
            ui::WindowHandle p = s.Page(c.page);
            s.Type(p, c.edit, c.text);
            s.Spin(p, c.spin, c.up);
            EXPECT_EQ(s.Text(p, c.edit), c.expected);
        }
        // An empty margin reads as 0 without error; in inches a margin steps by 0.05.
        ui::WindowHandle p = s.Page(0);
        s.Type(p, kRightEdit, u"");
        ui::UserSelect(ui::GetDlgItem(p, kUnitList), 1);
        // Typed after the switch to inches, so it is taken as 0.5 inch. Typed before, it would
        // have been converted to about 0.197.
        s.Type(p, kTopEdit, u"0.5");
        s.Spin(p, kTopSpin, true);
        EXPECT_EQ(s.Text(p, kTopEdit), u"0.550");
        s.Ok();
        EXPECT_FALSE(s.Open());
    });
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(f.PageUnit, 1);
    EXPECT_EQ(f.PageMargineRight, 0.0);
    // Lengths are stored in the unit chosen on the sheet, so the margin arrives as 0.55 inch and
    // is not turned back into centimetres.
    EXPECT_DOUBLE_EQ(f.PageMargineTop, 0.55);
}

TEST_F(PageSetupSheetTest, UnitChangesConvertEveryLengthBothWays) {
    Run([&](Sheet& s) {
        ui::WindowHandle p = s.Current();
        ui::UserSelect(ui::GetDlgItem(p, kUnitList), 1);
        EXPECT_EQ(s.Text(p, kWidthEdit), u"8.268");
        EXPECT_EQ(s.Text(p, kHeightEdit), u"11.693");
        // The paper has to be recognised from sizes in the new unit, or 8.268 by 11.693 would be
        // taken for a custom size.
        EXPECT_TRUE(ui::IsDlgButtonChecked(p, kPaperA4)); // the paper stays A4
        ui::UserSelect(ui::GetDlgItem(p, kUnitList), 0);
        // The round trip must end on the exact starting text, otherwise switching units back and
        // forth would let the paper size drift.
        EXPECT_EQ(s.Text(p, kWidthEdit), u"21.000");
        EXPECT_EQ(s.Text(p, kHeightEdit), u"29.700");
    });
}

TEST_F(PageSetupSheetTest, AWidthNoWiderThanItsMarginsIsRefused) {
    Run([&](Sheet& s) {
        ui::WindowHandle p = s.Current();
        // No standard paper matches a width of 10, so typing it moves the choice to the custom
        // button.
        s.Type(p, kWidthEdit, u"10");
        EXPECT_TRUE(ui::IsDlgButtonChecked(p, kCustomPaperButton));
        s.Type(p, kLeftEdit, u"5");
        s.Type(p, kRightEdit, u"5");
        // Margins of 5 and 5 use up the whole width of 10 and leave 0 for text. Equality is
        // already refused, and the focus goes to the width although a margin was typed last.
        s.Ok();
        EXPECT_TRUE(s.Open());
        EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(p, kWidthEdit));
    });
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{kBadNumberMessage});
}

TEST_F(PageSetupSheetTest, PortraitCancelsABookletModeAndABookletTurnsThePaper) {
    f.PrintMode = 2;
    f.PageWay = 1;
    // Turns the sizes to 29.7 by 21.0 to agree with the landscape flag; a click on portrait then
    // has a pair to swap back.
    std::swap(f.PageSizeX, f.PageSizeY);
    Run([&](Sheet& s) {
        ui::WindowHandle p = s.Current();
        ui::UserClick(ui::GetDlgItem(p, kPortrait));
        EXPECT_EQ(s.Text(p, kWidthEdit), u"21.000");
        // The print page is opened after the click, so its list and its booklet size box show the
        // mode that the first page has already reset to 0.
        ui::WindowHandle print = s.Page(2);
        EXPECT_EQ(ui::SendDlgItemMessage(print, kPrintModeList, ui::CB_GETCURSEL, 0, 0), 0); // 標準
        EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(print, kBookletSizeList)));
    });
    // An assertion that ends the test, because the lines below index the first record.
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(platform::RecordedMessageBoxes()[0].text, kBookletCancelledMessage);
    EXPECT_EQ(platform::RecordedMessageBoxes()[0].flags, platform::kMbOk | platform::kMbIconInformation);

    // The first session ended without OK, so f still holds the booklet and landscape values set
    // above and has to be put back by hand.
    f.PrintMode = 0;
    f.PageWay = 0;
    f.PageSizeX = 21.0;
    f.PageSizeY = 29.7;
    const bool changed = Run([&](Sheet& s) {
        ui::WindowHandle print = s.Page(2);
        // The booklet has to be picked before its size, since the size list is disabled until the
        // mode is 2 or 3.
        ui::UserSelect(ui::GetDlgItem(print, kPrintModeList), 3);
        EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(print, kBookletSizeList)));
        ui::UserSelect(ui::GetDlgItem(print, kBookletSizeList), 10);
        s.Ok();
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(f.PrintMode, 3);
    EXPECT_EQ(f.NumOfPage, 10);
    // The booklet turned the portrait paper: width and height changed places, the landscape flag
    // was set and the margin swap came on, none of which was touched by the driver.
    EXPECT_EQ(f.PageSizeX, 29.7);
    EXPECT_EQ(f.PageSizeY, 21.0);
    EXPECT_EQ(f.PageWay, 1);
    EXPECT_EQ(f.MargineSwap, 1);
}

TEST_F(PageSetupSheetTest, OnlyThePageNumberChangedIsNoRelayout) {
    const double area = f.textAreaHeight;
    const bool changed = Run([&](Sheet& s) {
        // Showing a page number takes no room from the text, so the box is stored while the result
        // stays false and the text area height is unchanged.
        ui::UserClick(ui::GetDlgItem(s.Current(), kPageNumberCheck));
        s.Ok();
    });
    EXPECT_FALSE(changed);
    EXPECT_EQ(f.PageNumber, 1);
    EXPECT_EQ(f.textAreaHeight, area);
}

TEST_F(PageSetupSheetTest, RangesOfAdjustmentsAndCounts) {
    EXPECT_FALSE(Run([&](Sheet& s) {
        // The limit is tested after rounding to thousandths: 30.0004 becomes 30.000 and passes,
        // while 30.0006 below becomes 30.001 and is refused.
        s.Type(s.Page(1), kAdjustXEdit, u"30.0004");
        s.Ok();
        EXPECT_FALSE(s.Open());
    }));
    EXPECT_EQ(f.PagenumAdjustX, 30.0);
    EXPECT_TRUE(Boxes().empty());

    Run([&](Sheet& s) {
        ui::WindowHandle p = s.Page(1);
        s.Type(p, kAdjustXEdit, u"30.0006");
        s.Ok();
        EXPECT_TRUE(s.Open());
        EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(p, kAdjustXEdit));
    });
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{kAdjustRangeMessage});

    platform::ClearRecordedMessageBoxes();
    Run([&](Sheet& s) {
        ui::WindowHandle p = s.Page(3);
        // Automatic adjustment is off here, so the count edits are disabled, yet their range is
        // still checked on OK.
        s.Type(p, kLinesEdit, u"4097");
        s.Ok();
        EXPECT_TRUE(s.Open());
        EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(p, kLinesEdit));
    });
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{kCountRangeMessage});
}

TEST_F(PageSetupSheetTest, OkWithAutoAdjustmentAsksForAFitAndCancelLeavesTheFormat) {
    const bool changed = Run([&](Sheet& s) {
        ui::WindowHandle p = s.Page(3);
        // Ticking the box enables the count edits, which is why it comes before the typing.
        ui::UserClick(ui::GetDlgItem(p, kAutoAdjustCheck));
        s.Type(p, kDigitsEdit, u"40");
        s.Ok();
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(fit, 1);
    EXPECT_EQ(f.NumOfDigits, 40);
    EXPECT_EQ(f.AutoAdjustment, 1);

    const PageFormat before = f;
    EXPECT_FALSE(Run([&](Sheet& s) {
        ui::WindowHandle p = s.Current();
        // Edits a margin and the paper, so the checks after Cancel cover both a typed value and
        // one set by a button. Both live in the sheet's own working copy until OK.
        s.Type(p, kTopEdit, u"3");
        ui::UserClick(ui::GetDlgItem(p, kPaperA3));
        ui::UserClick(ui::GetDlgItem(s.sheet, ui::IDCANCEL));
    }));
    EXPECT_EQ(f.PageMargineTop, before.PageMargineTop);
    EXPECT_EQ(f.PageSizeSel, before.PageSizeSel);
    EXPECT_EQ(f.PageSizeX, before.PageSizeX);
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
}

TEST_F(PageSetupSheetTest, AnyOneLengthChangedAsksForARelayout) {
    // Every length differs from the others, and each case types the value of another one into it.
    struct Case {
        int32_t edit;
        std::u16string text;
        double PageFormat::*field;
        double value;
    };
    // Typing another field's value exposes a comparison made against the wrong member. The left
    // margin, 1.0, receives 2, which is the top margin's value; if the sheet compared it with the
    // top margin, it would see no change and return false.
    const std::vector<Case> cases = {
        {kLeftEdit, u"2", &PageFormat::PageMargineLeft, 2.0},
        {kTopEdit, u"3", &PageFormat::PageMargineTop, 3.0},
        {kRightEdit, u"1.5", &PageFormat::PageMargineRight, 1.5},
        {kBottomEdit, u"1", &PageFormat::PageMargineBottom, 1.0},
        {kIntervalXEdit, u"0.75", &PageFormat::IntervalX, 0.75},
        {kIntervalYEdit, u"0.5", &PageFormat::IntervalY, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        // Set again for every case, because the previous OK stored its changed length in f.
        f.PageMargineLeft = 1.0;
        f.PageMargineTop = 2.0;
        f.PageMargineRight = 3.0;
        f.PageMargineBottom = 1.5;
        f.IntervalX = 0.5;
        f.IntervalY = 0.75;
        // Brings the text area back in line with the lengths just reset, so that the run starts
        // from a consistent format.
        ComputeTextAreaSize(f);
        EXPECT_TRUE(Run([&](Sheet& s) {
            s.Type(s.Page(0), c.edit, c.text);
            s.Ok();
            EXPECT_FALSE(s.Open());
        }));
        EXPECT_EQ(f.*c.field, c.value);
    }
    EXPECT_TRUE(Boxes().empty());
    // Typing the values that are there already is no change.
    EXPECT_FALSE(Run([&](Sheet& s) {
        // The last case changed only IntervalY, so the left and top margins still hold the 1.0 and
        // 2.0 typed here.
        s.Type(s.Page(0), kLeftEdit, u"1");
        s.Type(s.Page(0), kTopEdit, u"2");
        s.Ok();
    }));
}

TEST_F(PageSetupSheetTest, MarginSwapIsOfferedOnlyForStandardPrinting) {
    // Covers the standard mode and both kinds that need swapped margins: the folded sheet, 1, and
    // a booklet, 2.
    for (int16_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        f.PrintMode = mode;
        f.MargineSwap = mode != 0;
        Run([&](Sheet& s) {
            ui::WindowHandle p = s.Page(0);
            EXPECT_EQ(ui::IsWindowEnabled(ui::GetDlgItem(p, kMarginSwapCheck)), mode == 0);
            // The box keeps showing the stored swap while it is disabled, so the user can see that
            // the mode has it on.
            EXPECT_EQ(ui::IsDlgButtonChecked(p, kMarginSwapCheck) != 0, mode != 0);
        });
    }
    // A print mode chosen on the print page is what the first page offers when it is shown again.
    f.PrintMode = 0;
    f.MargineSwap = 0;
    Run([&](Sheet& s) {
        ui::UserSelect(ui::GetDlgItem(s.Page(2), kPrintModeList), 1);
        // Going back to the first page makes the sheet leave the print page, and that is when the
        // chosen mode takes effect on the box.
        ui::WindowHandle p = s.Page(0);
        EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(p, kMarginSwapCheck)));
        ui::UserSelect(ui::GetDlgItem(s.Page(2), kPrintModeList), 0);
        EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(s.Page(0), kMarginSwapCheck)));
    });
}

// What each page offers follows the state it was opened with and what is chosen on it: the column and
// row gaps by the pattern, the page-number options by their box, the booklet size by the print mode, the
// counts by the fitting box.
TEST_F(PageSetupSheetTest, ControlsAreOfferedByTheChoicesTheyDependOn) {
    // Looks the control up at each call, so the same check serves before and after a choice is
    // made on the page.
    auto enabled = [](ui::WindowHandle page, int32_t id) {
        return ui::IsWindowEnabled(ui::GetDlgItem(page, id));
    };
    for (int16_t pattern = 0; pattern <= 6; ++pattern) {
        SCOPED_TRACE(pattern);
        // Patterns 1 and 2 have columns only, 3 and 4 rows only, 5 and 6 both, and 0 neither. Each
        // gap is offered just where the pattern has such a gap.
        const bool across = pattern == 1 || pattern == 2 || pattern == 5 || pattern == 6;
        const bool down = pattern >= 3;
        f.Pattern = pattern;
        Run([&](Sheet& s) {
            ui::WindowHandle p = s.Page(0);
            EXPECT_EQ(enabled(p, kIntervalXEdit), across);
            EXPECT_EQ(enabled(p, kIntervalXSpin), across);
            EXPECT_EQ(enabled(p, kIntervalYEdit), down);
            EXPECT_EQ(enabled(p, kIntervalYSpin), down);
            // Chosen from the list, the same rule.
            ui::UserSelect(ui::GetDlgItem(p, kPatternList), 6 - pattern);
            // The mirrored choice takes the loop through all seven patterns a second time, now
            // picked from the list: opening with 0 picks 6 and enables both gaps. Pattern 3 picks
            // itself.
            const int16_t other = static_cast<int16_t>(6 - pattern);
            EXPECT_EQ(enabled(p, kIntervalXEdit), other == 1 || other == 2 || other == 5 || other == 6);
            EXPECT_EQ(enabled(p, kIntervalYEdit), other >= 3);
        });
    }
    f.Pattern = 0;
    for (const uint8_t shown : {0, 1}) {
        SCOPED_TRACE(shown);
        f.PageNumber = shown;
        Run([&](Sheet& s) {
            ui::WindowHandle p = s.Page(0);
            EXPECT_EQ(enabled(p, kTotalPageCheck), shown == 1);
            EXPECT_EQ(enabled(p, kPageNumberPositionList), shown == 1);
            // One click reverses the box, so both starting states also test the opposite one. No
            // OK follows, and f keeps the value set by the loop.
            ui::UserClick(ui::GetDlgItem(p, kPageNumberCheck));
            EXPECT_EQ(enabled(p, kTotalPageCheck), shown == 0);
            EXPECT_EQ(enabled(p, kPageNumberPositionList), shown == 0);
        });
    }
    for (int16_t mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        f.PrintMode = mode;
        Run([&](Sheet& s) {
            ui::WindowHandle print = s.Page(2);
            EXPECT_EQ(enabled(print, kBookletSizeList), mode >= 2);
            // 3 - mode always crosses the line between 1 and 2: 0 picks 3 and 1 picks 2, enabling
            // the size list, while 2 and 3 pick 1 and 0, disabling it.
            ui::UserSelect(ui::GetDlgItem(print, kPrintModeList), 3 - mode);
            EXPECT_EQ(enabled(print, kBookletSizeList), 3 - mode >= 2);
        });
    }
    // Returns to standard printing before the fitting cases, as the loop above left mode 3 in f.
    f.PrintMode = 0;
    for (const uint8_t fitting : {0, 1}) {
        SCOPED_TRACE(fitting);
        f.AutoAdjustment = fitting;
        Run([&](Sheet& s) {
            ui::WindowHandle p = s.Page(3);
            for (int32_t id : {kDigitsEdit, kDigitsSpin, kLinesEdit, kLinesSpin})
                EXPECT_EQ(enabled(p, id), fitting == 1) << id;
            ui::UserClick(ui::GetDlgItem(p, kAutoAdjustCheck));
            for (int32_t id : {kDigitsEdit, kDigitsSpin, kLinesEdit, kLinesSpin})
                EXPECT_EQ(enabled(p, id), fitting == 0) << id;
        });
    }
}

// Leaving the print page: a folded sheet swaps the margins of even pages; a booklet does too and turns
// portrait paper to landscape; standard printing changes neither.
TEST_F(PageSetupSheetTest, APrintModeBringsTheMarginSwapAndPaperItNeeds) {
    struct Case {
        int16_t mode;
        uint8_t swap;
        int16_t way;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // OK stores the mode, swap and turned paper, so each case starts again from portrait A4
        // with the swap off. Without this, the swap left by mode 1 would hide whether a booklet
        // sets it.
        f.PrintMode = 0;
        f.MargineSwap = 0;
        f.PageWay = 0;
        f.PageSizeX = 21.0;
        f.PageSizeY = 29.7;
        Run([&](Sheet& s) {
            ui::UserSelect(ui::GetDlgItem(s.Page(2), kPrintModeList), c.mode);
            // OK leaves the print page, and that step applies what the mode needs. Mode 1 turns on
            // the swap and keeps the width at 21.0; modes 2 and 3 also bring it to 29.7.
            s.Ok();
        });
        EXPECT_EQ(f.PrintMode, c.mode);
        EXPECT_EQ(f.MargineSwap, c.swap);
        EXPECT_EQ(f.PageWay, c.way);
        EXPECT_EQ(f.PageSizeX, c.way ? 29.7 : 21.0);
    }
}

// Each list of the sheet opens on its own field's entry and stores the entry picked into its own field;
// the second run puts every list at the other end. The booklet size is only offered with a booklet, so it
// is chosen while one is.
TEST_F(PageSetupSheetTest, EachListShowsAndStoresItsOwnField) {
    struct Row {
        int page;
        int32_t id;
        int16_t PageFormat::*field;
        int16_t shown, picked;
    };
    // The position list is disabled unless page numbers are shown.
    f.PageNumber = 1;
    // Row order matters for the booklet size. The first run picks print mode 3 before the size,
    // and the second picks the size before it goes back to mode 0.
    const std::vector<Row> runs[] = {
        {{0, kDirectionList, &PageFormat::writingDirection, 0, 1},
         {0, kPatternList, &PageFormat::Pattern, 0, 6},
         {0, kPageNumberPositionList, &PageFormat::PageNumberPosition, 7, 0},
         {2, kPrintModeList, &PageFormat::PrintMode, 0, 3},
         {2, kBookletSizeList, &PageFormat::NumOfPage, 2, 10}},
        {{0, kDirectionList, &PageFormat::writingDirection, 1, 0},
         {0, kPatternList, &PageFormat::Pattern, 6, 0},
         {0, kPageNumberPositionList, &PageFormat::PageNumberPosition, 0, 7},
         {2, kBookletSizeList, &PageFormat::NumOfPage, 10, 0},
         {2, kPrintModeList, &PageFormat::PrintMode, 3, 0}},
    };
    for (const auto& rows : runs) {
        SCOPED_TRACE(rows[0].shown);
        for (const Row& r : rows)
            f.*r.field = r.shown;
        // All selections are read before the first pick, because a pick may change what another
        // list offers. They are compared after the sheet closes.
        std::vector<intptr_t> shown;
        Run([&](Sheet& s) {
            for (const Row& r : rows)
                shown.push_back(ui::SendDlgItemMessage(s.Page(r.page), r.id, ui::CB_GETCURSEL, 0, 0));
            for (const Row& r : rows)
                ui::UserSelect(ui::GetDlgItem(s.Page(r.page), r.id), r.picked);
            s.Ok();
            EXPECT_FALSE(s.Open());
        });
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i].id);
            // Stops the test before an index past the end if the driver did not read every list.
            ASSERT_LT(i, shown.size());
            EXPECT_EQ(shown[i], rows[i].shown);
            EXPECT_EQ(f.*rows[i].field, rows[i].picked);
        }
    }
    EXPECT_TRUE(Boxes().empty());
}

// Each switch shows and stores its own field: with all the others set, only the row's box is shown
// cleared, and ticking it sets its field and no other.
TEST_F(PageSetupSheetTest, EachSwitchShowsAndStoresItsOwnField) {
    using Row = test_support::SheetBox<PageFormat>;
    // The print mode is 0 here, which keeps the margin swap box enabled and so clickable.
    const Row rows[] = {
        {0, kPageNumberCheck, &PageFormat::PageNumber},
        {0, kTotalPageCheck, &PageFormat::TotalPageNumber},
        {0, kMarginSwapCheck, &PageFormat::MargineSwap},
        {3, kAutoAdjustCheck, &PageFormat::AutoAdjustment},
    };
    // The helper supplies the steps for each session and looks at f afterwards. Run's result is
    // dropped because these rows test storage, not the need for a new layout.
    test_support::ExpectEachBoxShowsAndStoresItsOwnSwitch(
        f, rows, [&](const std::function<void(Sheet&)>& steps) { Run(steps); });
}

// Every length and adjustment is shown in its own edit; the adjustments and the counts take both ends of
// their ranges, each into its own field.
TEST_F(PageSetupSheetTest, EachNumberIsShownFromItsOwnFieldAndTakesBothEnds) {
    struct Shown {
        int page;
        int32_t id;
        double PageFormat::*field;
        double value;
        const char16_t* text;
    };
    // No two values are equal, so an edit bound to the wrong field shows a wrong text. Each has at
    // most three decimals, so the display does not round anything.
    const Shown lengths[] = {
        {0, kWidthEdit, &PageFormat::PageSizeX, 21.5, u"21.500"},
        {0, kHeightEdit, &PageFormat::PageSizeY, 29.25, u"29.250"},
        {0, kTopEdit, &PageFormat::PageMargineTop, 1.125, u"1.125"},
        {0, kLeftEdit, &PageFormat::PageMargineLeft, 1.25, u"1.250"},
        {0, kRightEdit, &PageFormat::PageMargineRight, 1.375, u"1.375"},
        {0, kBottomEdit, &PageFormat::PageMargineBottom, 1.5, u"1.500"},
        {0, kIntervalXEdit, &PageFormat::IntervalX, 0.625, u"0.625"},
        {0, kIntervalYEdit, &PageFormat::IntervalY, 0.75, u"0.750"},
        {1, kAdjustXEdit, &PageFormat::PagenumAdjustX, -30, u"-30.000"},
        {1, kAdjustYEdit, &PageFormat::PagenumAdjustY, 30, u"30.000"},
    };
    for (const Shown& l : lengths)
        f.*l.field = l.value;
    // Enables the count edits for this run and for the two below, since nothing later clears the
    // flag.
    f.AutoAdjustment = 1;
    std::vector<std::u16string> shown;
    std::u16string digits, lines;
    Run([&](Sheet& s) {
        for (const Shown& l : lengths)
            shown.push_back(s.Text(s.Page(l.page), l.id));
        const auto counts = s.Page(3);
        digits = s.Text(counts, kDigitsEdit);
        lines = s.Text(counts, kLinesEdit);
        // Cancel keeps f as filled above; the texts are compared once the sheet is closed.
        s.Cancel();
    });
    for (size_t i = 0; i < std::size(lengths); ++i) {
        ASSERT_LT(i, shown.size());
        EXPECT_EQ(shown[i], lengths[i].text) << lengths[i].id;
    }
    EXPECT_EQ(digits, u"33");
    EXPECT_EQ(lines, u"16");

    struct Ends {
        const char16_t *adjustX, *adjustY, *digits, *lines;
        double x, y;
        uint16_t numOfDigits, numOfLines;
    };
    // Each run puts the two adjustments at opposite ends, and the two counts as well, so exchanged
    // fields would store the wrong values. The second run moves all four to the other end, so a
    // value left from the first run cannot pass.
    for (const Ends& e : {Ends{u"30", u"-30", u"4096", u"1", 30, -30, 4096, 1},
                          Ends{u"-30", u"30", u"1", u"4096", -30, 30, 1, 4096}}) {
        SCOPED_TRACE(platform::Utf16ToUtf8(e.digits));
        Run([&](Sheet& s) {
            const auto adjust = s.Page(1);
            s.Type(adjust, kAdjustXEdit, e.adjustX);
            s.Type(adjust, kAdjustYEdit, e.adjustY);
            const auto counts = s.Page(3);
            s.Type(counts, kDigitsEdit, e.digits);
            s.Type(counts, kLinesEdit, e.lines);
            s.Ok();
            // Both ends belong to the range: -30, 30, 1 and 4096 are accepted and the sheet
            // closes, where 30.0006 and 4097 kept it open.
            EXPECT_FALSE(s.Open());
        });
        EXPECT_EQ(f.PagenumAdjustX, e.x);
        EXPECT_EQ(f.PagenumAdjustY, e.y);
        EXPECT_EQ(f.NumOfDigits, e.numOfDigits);
        EXPECT_EQ(f.NumOfLines, e.numOfLines);
    }
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
} // namespace pageview
