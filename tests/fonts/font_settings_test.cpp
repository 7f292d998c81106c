/*
 * Carries font fields from a FontSet into WindowSettings and back into a second set. The two
 * directions are not symmetrical: storing writes names, sizes, weights and direction, while
 * applying takes over only a few fields.
 */
#include "fonts/font_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/strings.h"
#include "settings/window_settings.h"

namespace fonts {
namespace {

TEST(FontSettingsTest, StoreAndApplyCarryTheirFields) {
    FontSet set;
    InitFontSet(set);
    platform::CopyToFixed(set.logFont.lfFaceName, u"@Main");
    platform::CopyToFixed(set.FaceNameSub, u"@Sub");
    platform::CopyToFixed(set.FaceNameDash, u"Dash");
    platform::CopyToFixed(set.Charset, u"全て");
    set.writingMode = kVerticalWritingMode;
    set.FontSizeMain = 12.0;
    set.FaceSubBold = 1;
    set.Spacing = 2;
    set.AntiAliasingDash = 4;

    settings::WindowSettings ws{};
    StoreFontSettings(ws, set);
    EXPECT_EQ(std::u16string(platform::FixedView(ws.FaceNameMain)), u"@Main");
    EXPECT_EQ(std::u16string(platform::FixedView(ws.FaceNameSub)), u"@Sub");
    EXPECT_EQ(std::u16string(platform::FixedView(ws.FaceNameDash)), u"Dash");
    EXPECT_EQ(ws.writingDirection, 1);
    EXPECT_EQ(ws.FontSizeMain, 12.0);
    EXPECT_EQ(ws.FaceSubBold, 1);
    EXPECT_EQ(ws.Spacing, 2);
    EXPECT_EQ(ws.AntiAliasingDash, 4);
    // Stored into the same settings again, so the 1 from before has to be overwritten with 0.
    set.writingMode = kHorizontalWritingMode;
    StoreFontSettings(ws, set);
    EXPECT_EQ(ws.writingDirection, 0);

    FontSet other;
    InitFontSet(other);
    // The defaults are 1 and 1, so 0 and 3 can only have come from the settings. FaceSubBold is
    // still 1 in ws from the first store, yet must not reach the other set.
    ws.Kerning = 0;
    ws.KerningScope = 3;
    ws.AntiAliasing = 5;
    ApplyFontSettings(ws, other);
    EXPECT_EQ(std::u16string(platform::FixedView(other.Charset)), u"全て");
    EXPECT_EQ(other.FontSizeMain, 12.0);
    EXPECT_EQ(other.Kerning, 0);
    EXPECT_EQ(other.KerningScope, 3);
    EXPECT_EQ(other.Spacing, 2);
    EXPECT_EQ(other.AntiAliasing, 5);
    EXPECT_EQ(other.FaceSubBold, 0) << "only the six fields are applied";
}

} // namespace
} // namespace fonts
