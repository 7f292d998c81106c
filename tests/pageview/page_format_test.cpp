/*
 * Pins down the page geometry: the text area that margins, intervals and pattern leave, the page
 * size under print modes 1 to 3, and the number of cells that fit. ComputeTextAreaSize keeps its
 * result and the no-room flags in the format, so it has to run again after a margin or the pattern
 * changes. The last test covers the list of formats, where the current entry decides where the
 * next one is inserted.
 */
#include "pageview/page_format.h"

#include <gtest/gtest.h>

namespace pageview {
namespace {

PageFormat A4Portrait(int16_t pattern) {
    PageFormat f;
    f.PageSizeSel = 2;
    SetPaperSize(f, 21.0, 29.7);
    f.PageMargineLeft = f.PageMargineTop = f.PageMargineRight = f.PageMargineBottom = 1.0;
    f.IntervalX = f.IntervalY = 0.5;
    f.Pattern = pattern;
    ComputeTextAreaSize(f);
    return f;
}

TEST(PageFormat, TextAreaSizeByPattern) {
    // The margins leave 19.0 by 27.7. Two parts lose one 0.5 interval and three lose two, so
    // pattern 2 gives (19.0 - 1.0) / 3 = 6.0 and pattern 4 gives (27.7 - 1.0) / 3 = 8.9.
    struct Case {
        int16_t pattern;
        double width, height;
    } cases[] = {
        {0, 19.0, 27.7}, {1, 9.25, 27.7}, {2, 6.0, 27.7},  {3, 19.0, 13.6},
        {4, 19.0, 8.9},  {5, 9.25, 13.6}, {6, 9.25, 13.6},
    };
    for (const Case& c : cases) {
        PageFormat f = A4Portrait(c.pattern);
        EXPECT_DOUBLE_EQ(f.textAreaWidth, c.width) << "pattern " << c.pattern;
        EXPECT_DOUBLE_EQ(f.textAreaHeight, c.height) << "pattern " << c.pattern;
        EXPECT_FALSE(f.noRoomAcross || f.noRoomDown);
    }
}

TEST(PageFormat, PrintModesHalveTheSheet) {
    PageFormat f = A4Portrait(0);
    // Mode 1 halves the longer side: 29.7 becomes 14.85, as the height here and as the width once
    // the sheet is turned.
    f.PrintMode = 1;
    EXPECT_DOUBLE_EQ(GetEffectivePageWidth(f), 21.0);
    EXPECT_DOUBLE_EQ(GetEffectivePageHeight(f), 14.85);
    SetPaperSize(f, 29.7, 21.0);
    EXPECT_EQ(f.PageWay, 1);
    EXPECT_DOUBLE_EQ(GetEffectivePageWidth(f), 14.85);
    EXPECT_DOUBLE_EQ(GetEffectivePageHeight(f), 21.0);
    for (int16_t mode : {2, 3}) {
        f.PrintMode = mode;
        for (int16_t way : {0, 1}) {
            f.PageWay = way;
            EXPECT_DOUBLE_EQ(GetEffectivePageWidth(f), 14.85);
            EXPECT_DOUBLE_EQ(GetEffectivePageHeight(f), 21.0);
        }
    }
}

TEST(PageFormat, NoRoomFallsBackToHalfCentimetreMargins) {
    PageFormat f = A4Portrait(0);
    // 15 + 10 leaves nothing of 21.0, so the width is computed with 0.5 on both sides, 21.0 - 1.0
    // = 20.0; the height is judged separately.
    f.PageMargineLeft = 15;
    f.PageMargineRight = 10;
    ComputeTextAreaSize(f);
    EXPECT_DOUBLE_EQ(f.textAreaWidth, 20.0);
    EXPECT_EQ(f.noRoomAcross, 1);
    EXPECT_EQ(f.noRoomDown, 0);
    EXPECT_DOUBLE_EQ(f.textAreaHeight, 27.7);
    PageMargins m = EffectiveMargins(f);
    EXPECT_DOUBLE_EQ(m.left, 0.5);
    EXPECT_DOUBLE_EQ(m.right, 0.5);
    EXPECT_DOUBLE_EQ(m.top, 1.0);

    // An unknown pattern clears both flags and keeps the old size.
    f.Pattern = 9;
    ComputeTextAreaSize(f);
    EXPECT_EQ(f.noRoomAcross, 0);
    EXPECT_DOUBLE_EQ(f.textAreaWidth, 20.0);
    f.Pattern = -1;
    ComputeTextAreaSize(f);
    EXPECT_DOUBLE_EQ(f.textAreaWidth, 20.0);
}

TEST(PageFormat, DefaultsLeaveNoRoom) {
    PageFormatList list;
    PageFormat& f = AppendPageFormat(list);
    EXPECT_EQ(f.NumOfDigits, 33);
    EXPECT_EQ(f.NumOfLines, 16);
    SetPageFormatDefaults(f);
    EXPECT_EQ(f.noRoomAcross, 1);
    EXPECT_EQ(f.noRoomDown, 1);
    EXPECT_DOUBLE_EQ(f.textAreaWidth, 0.0);
    EXPECT_DOUBLE_EQ(f.textAreaHeight, 0.0);
    EXPECT_EQ(f.Aozora, 1);
    EXPECT_DOUBLE_EQ(f.dpiX, 96.0);
}

TEST(PageFormat, CountCellsThatFit) {
    PageFormat f;
    f.textAreaHeight = 27.5;
    // 27.5 / 1.25 is 22. The 0.25 does not widen the pitch, as 27.5 / 1.5 would give 18.
    EXPECT_EQ(CountCellsThatFit(f, 0, 1.25, 0.25, 0), 22);
    f.writingDirection = 1; // vertical writing stacks lines across the width
    f.textAreaWidth = 12.5;
    EXPECT_EQ(CountCellsThatFit(f, 0, 1.25, 0, 0), 10);

    // The second argument is the unit of the pitch, coded like PageUnit: 10 inches are 25.4 cm and
    // hold 25 cells of 1 cm.
    PageFormat inches;
    inches.PageUnit = 1;
    inches.textAreaHeight = 10.0;
    EXPECT_EQ(CountCellsThatFit(inches, 0, 1.0, 0.5, 0), 25);
    PageFormat cm;
    cm.textAreaHeight = 25.4;
    EXPECT_EQ(CountCellsThatFit(cm, 1, 1.0, 0, 0), 10);

    EXPECT_EQ(CountCellsThatFit(f, 0, 0.0, 0, 0), 0); // zero pitch counts nothing
}

TEST(PageFormatList, AppendInsertsAfterCurrent) {
    PageFormatList list;
    EXPECT_EQ(GetCurrentEntry(list), nullptr);
    PageFormat& a = AppendPageFormat(list);
    a.Pattern = 1;
    PageFormat& c = AppendPageFormat(list);
    c.Pattern = 3;
    // Without this step back the third entry would land at the end, giving the order 1, 3, 2.
    list.current = list.formats.begin();
    PageFormat& b = AppendPageFormat(list);
    b.Pattern = 2;
    // Stops the test on a wrong size, since the array below holds just three.
    ASSERT_EQ(list.formats.size(), 3u);
    int16_t order[3];
    int i = 0;
    for (auto& f : list.formats)
        order[i++] = f.Pattern;
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 2);
    EXPECT_EQ(order[2], 3);
    EXPECT_EQ(GetCurrentEntry(list), &b);
    EXPECT_EQ(&list.formats.back(), &c);
    SetPageNumberShownAll(list, 1);
    for (auto& f : list.formats)
        EXPECT_EQ(f.PageNumber, 1);
}

} // namespace
} // namespace pageview
