/*
 * Checks how page settings pass into a PageFormat and back. ApplyPageFormat fills the format from
 * a settings record and computes its text area on the way; StorePageFormat hands part of the
 * fields back. The tests start from one A4 record and change the fields under test, which shows
 * where the page size comes from: the stored size, the view's screen or spread size, or the named
 * paper.
 */
#include "pageview/page_format_settings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pageview/page_format.h"
#include "settings/window_settings.h"

namespace pageview {
namespace {

settings::WindowSettings A4Settings() {
    settings::WindowSettings ws{};
    ws.PageSizeSel = 2;
    ws.PageSizeX = 21.0;
    ws.PageSizeY = 29.7;
    ws.PageMargineLeft = ws.PageMargineTop = ws.PageMargineRight = ws.PageMargineBottom = 1.0;
    ws.IntervalX = ws.IntervalY = 0.5;
    ws.Pattern = 1;
    ws.writingDirection = 1;
    ws.NumOfDigits = 40;
    ws.NumOfLines = 20;
    ws.Aozora = 1;
    ws.RubiAdjust = 0.25;
    return ws;
}

TEST(PageFormatSettings, ApplyComputesTheTextArea) {
    PageFormat f;
    ApplyPageFormat(A4Settings(), f);
    // Pattern 1 splits the width in two: 21.0 less both margins and the 0.5 interval is 18.5,
    // halved to 9.25.
    EXPECT_DOUBLE_EQ(f.textAreaWidth, 9.25);
    EXPECT_DOUBLE_EQ(f.textAreaHeight, 27.7);
    EXPECT_EQ(f.writingDirection, 1);
    EXPECT_EQ(f.PageWay, 0);
    EXPECT_EQ(f.NumOfDigits, 40);
    EXPECT_DOUBLE_EQ(f.RubiAdjust, 0.25);
}

TEST(PageFormatSettings, ScreenAndSpreadTakeTheViewSizes) {
    settings::WindowSettings ws = A4Settings();
    PageFormat f;
    f.screenPageWidth = 30;
    f.screenPageHeight = 20;
    f.spreadPageWidth = 15;
    f.spreadPageHeight = 20;
    ws.PageSizeSel = kPaperScreen;
    ws.PageWay = 1;
    ApplyPageFormat(ws, f);
    EXPECT_DOUBLE_EQ(f.PageSizeX, 30);
    EXPECT_EQ(f.PageWay, 1);
    ws.PageSizeSel = kPaperSpread;
    ws.PageWay = 0; // the stored orientation replaces the derived one
    // At 25 by 20 the page is wider than high, which would derive orientation 1, so the 0 expected
    // below comes from the settings.
    f.spreadPageWidth = 25;
    ApplyPageFormat(ws, f);
    EXPECT_DOUBLE_EQ(f.PageSizeX, 25);
    EXPECT_EQ(f.PageWay, 0);
}

// Settings set in code (not loaded) may name a paper without its size: the page takes the paper's size.
TEST(PageFormatSettings, ANamedPaperWithoutItsStoredSizeTakesThePapersSize) {
    // Way 1 swaps the paper's sides, and a stored side of -1 discards the other one too. Unit 1
    // expects the rounded 8.268, which a plain 21.0 / 2.54 = 8.2677 would miss at this tolerance.
    struct Case {
        int16_t sel, way, unit;
        double x, y, width, height;
    } cases[] = {
        {0, 0, 0, 0, 0, 29.7, 42.0},     {1, 0, 0, 0, 0, 25.7, 36.4},   {2, 0, 0, 0, 0, 21.0, 29.7},
        {3, 1, 0, 0, 0, 25.7, 18.2},     {4, 0, 0, -1, 5, 14.8, 21.0},  {2, 0, 1, 0, 0, 8.268, 11.693},
        {2, 0, 0, 10.0, 12.0, 10.0, 12.0}, // a stored size stays
    };
    for (const Case& c : cases) {
        settings::WindowSettings ws = A4Settings();
        ws.PageSizeSel = c.sel;
        ws.PageWay = c.way;
        ws.PageUnit = c.unit;
        ws.PageSizeX = c.x;
        ws.PageSizeY = c.y;
        PageFormat f;
        ApplyPageFormat(ws, f);
        EXPECT_NEAR(f.PageSizeX, c.width, 1e-9) << c.sel << " " << c.x;
        EXPECT_NEAR(f.PageSizeY, c.height, 1e-9) << c.sel << " " << c.x;
    }
}

TEST(PageFormatSettings, StoreRoundTripsAndNoRoomMarginsBecomeHalf) {
    settings::WindowSettings ws = A4Settings();
    PageFormat f;
    ApplyPageFormat(ws, f);
    // Together 25 exceeds the page width of 21.0, so this pair is handed back as 0.5 each, while
    // the top margin keeps its 1.0.
    f.PageMargineLeft = 15;
    f.PageMargineRight = 10;
    ComputeTextAreaSize(f);
    settings::WindowSettings back{};
    StorePageFormat(back, f);
    EXPECT_DOUBLE_EQ(back.PageMargineLeft, 0.5);
    EXPECT_DOUBLE_EQ(back.PageMargineRight, 0.5);
    EXPECT_DOUBLE_EQ(back.PageMargineTop, 1.0);
    EXPECT_DOUBLE_EQ(back.PageSizeY, 29.7);
    EXPECT_EQ(back.Pattern, 1);
    EXPECT_EQ(back.NumOfLines, 20);
    EXPECT_EQ(back.Aozora, 0); // not part of the hand-back
}

} // namespace
} // namespace pageview
