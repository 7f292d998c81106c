/*
 * Pins what the settings hold when the ini file supplies nothing, and how the key table maps onto
 * the settings blocks. The loaders take their values through a lookup function, so the tests need
 * no file: one lookup finds no key, and another answers a few page keys from a table. Some checks
 * read the window block as raw bytes or compare offsets, so they depend on its exact layout.
 * Moving a field there means changing these numbers too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "settings/app_settings.h"
#include "settings/ini_keys.h"
#include "settings/ini_settings.h"

namespace {

using settings::Text;

// An empty optional means that the key is absent, which is what makes a loader use its default.
std::optional<std::u16string> None(std::u16string_view, std::u16string_view) {
    return std::nullopt;
}

TEST(SettingsDefaults, EveryFieldHoldsItsDefault) {
    settings::WindowSettings ws;
    settings::SharedSettings ss;
    // Filled with a pattern that is not zero, so that a byte the loader never writes shows up in
    // the checks for zero below.
    std::memset(&ws, 0xAB, sizeof ws);
    settings::LoadBlocks(None, false, ws, ss);
    EXPECT_EQ(ws.versionStamp, 2061900);
    EXPECT_EQ(ws.WindowSizeX, 800);
    EXPECT_EQ(ws.WindowSizeY, 600);
    EXPECT_EQ(ws.WindowMax, 1);
    EXPECT_EQ(ws.CheckSize, 64);
    EXPECT_EQ(Text(ws.FaceNameMain), u"メイリオ");
    EXPECT_EQ(Text(ws.FaceNameDash), u"メイリオ");
    EXPECT_EQ(Text(ws.Charset), u"全て");
    EXPECT_EQ(Text(ws.KinsokuH), u"〵、。｡､");
    EXPECT_EQ(Text(ws.KinsokuB), u"$([\\{£¥‘“〈《「『【〔＄（［｛｢￡￥");
    // Numbers are stored in their parsed form, so the comparison is by value and not by text.
    EXPECT_DOUBLE_EQ(ws.FontSizeMain, 10.5);
    EXPECT_DOUBLE_EQ(ws.CP1252_Rate, 0.01);
    EXPECT_DOUBLE_EQ(ws.Feed, 1.0);
    EXPECT_EQ(ws.RubiCentering, 3);
    EXPECT_EQ(ws.FeedType, 2);
    EXPECT_EQ(ws.NumOfDigits, 33);
    EXPECT_EQ(ws.NumOfLines, 16);
    EXPECT_EQ(ws.RenderingMode, 5);
    EXPECT_FLOAT_EQ(ws.Gamma, 1.8f);
    EXPECT_EQ(ws.PixelGeometry, 1);
    EXPECT_EQ(ws.writingDirection, 0);
    // Spread paper: portrait and no size.
    EXPECT_EQ(ws.PageSizeSel, 5);
    EXPECT_EQ(ws.PageWay, 0);
    EXPECT_EQ(ws.PageSizeX, 0);
    EXPECT_EQ(ws.PageSizeY, 0);
    EXPECT_EQ(ws.NormalColor.Hyperlink, (settings::ColorRgb{0, 0, 255}));
    EXPECT_EQ(ws.NormalColor.Select, (settings::ColorRgb{255, 255, 127}));
    EXPECT_EQ(ws.NormalColor.Border, (settings::ColorRgb{255, 239, 239}));
    EXPECT_EQ(ws.Palette[15], (settings::ColorRgb{255, 255, 255}));
    // Gaps and the reserved tail stay zero.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&ws);
    // Offsets of bytes that belong to no setting. A new or resized field moves them and makes this
    // list out of date.
    for (size_t gap :
         {81, 594, 599, 759, 1790, 1791, 1835, 1853, 1867, 1871, 1923, 1927, 2017, 2021, 2127, 2166, 2167})
        EXPECT_EQ(bytes[gap], 0) << gap;
    // The tail is the 24 bytes from 2184 up to 2207.
    for (size_t i = 2184; i < 2208; ++i)
        EXPECT_EQ(bytes[i], 0) << i;

    // No default names a program that cannot exist here: the plain editor is the desktop's opener; the
    // other editors and the speech programs are empty rows (name, path and parameters), which the
    // settings sheet accepts as unused.
    EXPECT_EQ(Text(ss.Id3), u"メモ帳");
    EXPECT_EQ(Text(ss.ProgramPath3), u"xdg-open");
    EXPECT_EQ(Text(ss.Param3), u"%f");
    // A zero first character means an empty text, whatever follows it in the array.
    for (const char16_t* field : {ss.Id1, ss.ProgramPath1, ss.Param1, ss.Zparam1, ss.Id2, ss.ProgramPath2, ss.Param2,
                                  ss.Zparam2, ss.Id6, ss.ProgramPath6, ss.Param6, ss.Id7, ss.ProgramPath7, ss.Param7})
        EXPECT_EQ(field[0], 0);
    EXPECT_EQ(Text(ss.BackgroundImage), u"background.png");
    EXPECT_EQ(ss.NavigationBarPosX, -9999);
    EXPECT_EQ(ss.MaxExtract, 160);
    EXPECT_EQ(ss.AutoRemoveCount, 300);
    EXPECT_EQ(ss.LeftMouseupAction, 2);
}

TEST(SettingsDefaults, ContextFields) {
    auto app = std::make_unique<settings::AppSettings>();
    settings::LoadContextFields(None, false, *app);
    EXPECT_EQ(Text(app->emojiFace), u"Segoe UI Emoji");
    EXPECT_EQ(Text(app->linkPattern), u"https?(:\\/\\/[-_.!~*\\'()a-zA-Z0-9;\\/?:\\@&=+\\$,%#]+)");
    // Has to stop the test if the count is wrong, because indexes 0 and 43 are read next.
    ASSERT_EQ(settings::DialogGeometryKeyNames().size(), 44u);
    EXPECT_EQ(settings::DialogGeometryKeyNames()[0], u"AdjustBookmarkDlgPosX");
    EXPECT_EQ(settings::DialogGeometryKeyNames()[43], u"AdjustFolderColumn24");
    // The default depends on the entry: -9999 for the first and 0 for the third.
    EXPECT_EQ(app->dialogGeometry[0], -9999);
    EXPECT_EQ(app->dialogGeometry[2], 0);
    EXPECT_EQ(app->favoriteGroups[0], 1);
    EXPECT_EQ(app->folderGroups[1], 0);
    EXPECT_EQ(Text(app->webNovelLinkTexts[4]), u"次の話 >>");
}

// The paper rules applied after loading.
TEST(SettingsDefaults, PaperSizeAndDirection) {
    // Selection 2 has a fixed size, turned by way 1 and given in inches by unit 1: 29.7 / 2.54 =
    // 11.693. Selection 7 takes the two sizes from the keys and orders them by direction: 30 and
    // 20 with way 0 become 20 wide and 30 high, and 20 and 30 with way 1 become 30 wide and 20
    // high. Selections 6 and 9 end with no size.
    struct Case {
        std::u16string sel, way, unit, x, y;
        double w, h;
    } cases[] = {
        {u"2", u"1", u"0", u"", u"", 29.7, 21.0},    {u"2", u"0", u"0", u"", u"", 21.0, 29.7},
        {u"2", u"1", u"1", u"", u"", 11.693, 8.268}, {u"7", u"0", u"0", u"30", u"20", 20, 30},
        {u"7", u"1", u"0", u"20", u"30", 30, 20},    {u"6", u"0", u"0", u"", u"", 0, 0},
        {u"9", u"0", u"0", u"", u"", 0, 0},
    };
    for (const Case& c : cases) {
        // An empty x or y in the table is reported as an absent key, not as an empty value.
        // Sections other than Page are absent as well, so everything else loads with its default.
        auto lookup = [&](std::u16string_view s, std::u16string_view k) -> std::optional<std::u16string> {
            if (s != u"Page") return std::nullopt;
            if (k == u"PageSizeSel") return c.sel;
            if (k == u"PageWay") return c.way;
            if (k == u"PageUnit") return c.unit;
            if (k == u"PageSizeX" && !c.x.empty()) return c.x;
            if (k == u"PageSizeY" && !c.y.empty()) return c.y;
            return std::nullopt;
        };
        settings::WindowSettings ws;
        settings::SharedSettings ss;
        settings::LoadBlocks(lookup, false, ws, ss);
        // Copying the characters one by one into a narrow string works because the selections are
        // plain digits.
        EXPECT_DOUBLE_EQ(ws.PageSizeX, c.w) << std::string(c.sel.begin(), c.sel.end());
        EXPECT_DOUBLE_EQ(ws.PageSizeY, c.h);
    }
}

TEST(SettingsDefaults, KeyTableCoversBlocks) {
    // Every key names a distinct place, and the lookup finds scrapbook keys in either section.
    std::set<std::pair<int, int>> places;
    // The insertion fails when two keys share a block and an offset, where loading one would
    // overwrite the other.
    for (const auto& k : settings::AllIniKeys())
        EXPECT_TRUE(places.insert({int(k.block), k.offset}).second) << k.offset;
    // Key names match in any case. The check has to stop the test on null, since the following
    // lines dereference the result of the same search.
    ASSERT_NE(settings::FindIniKey(u"ScrapFont", u"antialiasingpole"), nullptr);
    EXPECT_EQ(settings::FindIniKey(u"ScrapFont", u"AntiAliasingPole")->offset,
              offsetof(settings::WindowSettings, AntiAliasingPole));
    EXPECT_EQ(settings::FindIniKey(u"Section", u"Lpos")->offset, offsetof(settings::WindowSettings, LPos));
    // An unknown key gives null even in a section that exists, so callers have to test the result.
    EXPECT_EQ(settings::FindIniKey(u"Font", u"NoSuchKey"), nullptr);
}

} // namespace
