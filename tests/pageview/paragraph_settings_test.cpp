/*
 * Copies paragraph fields from the window settings into a paragraph format and back, and expects
 * the same settings again.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "compose/paragraph_format.h"
#include "pageview/page_format_settings.h"
#include "settings/window_settings.h"

namespace pageview {
namespace {

TEST(PageFormatSettings, ParagraphRoundTrip) {
    settings::WindowSettings ws{};
    ws.StyleRun = 3;
    ws.UnitI = 2;
    ws.Indent = 1.5;
    ws.LPos = 0.5;
    ws.RPos = 0.25;
    ws.UnitG = 1;
    ws.BeforeL = 0.1;
    ws.AfterL = 0.2;
    ws.FeedType = 2;
    ws.Feed = 1.75;
    ws.UnitT = 1;
    ws.TabWidth = 4;
    compose::ParagraphFormat p;
    ApplyParagraphSettings(ws, p);
    EXPECT_EQ(p.alignment, 3);
    EXPECT_DOUBLE_EQ(p.followingIndent, 0.5);
    EXPECT_DOUBLE_EQ(p.spacingValue, 1.75);
    settings::WindowSettings back{};
    StoreParagraphSettings(back, p);
    // Both structs start value-initialised, so the byte comparison also fails if the way back
    // skips a field or writes an extra one.
    EXPECT_EQ(0, std::memcmp(&back, &ws, sizeof ws));
}

} // namespace
} // namespace pageview
