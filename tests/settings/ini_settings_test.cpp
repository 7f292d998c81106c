/*
 * Checks how viewer settings travel between RektaViewer.ini and the in-memory settings. Each test
 * gets its own ProgramFolder and builds app objects from it; the command line given to MakeApp
 * decides whether an app acts as the viewer or the scrapbook window. The loading tests write a
 * file and inspect the fields, while the writing tests call the Save functions and then examine
 * the file as raw bytes, through IniFile, or by loading it into a second app. Message boxes are
 * recorded in state shared between calls, so tests that count them clear it first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/strings.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/message_box.h"
#include "settings/ini_keys.h"
#include "settings/ini_settings.h"
#include "settings/ini_writers.h"
#include "support/settings_fixture.h"

namespace {

using settings::Text;
using testsettings::ProgramFolder;
using testsettings::Utf16File;

TEST(IniLoading, MissingFileGivesDefaults) {
    ProgramFolder dir;
    auto app = dir.MakeApp();
    settings::LoadSettingsFromIni(*app);
    settings::WindowSettings ws;
    settings::SetDefaults(ws);
    // A whole-struct memcmp also compares padding, so SetDefaults and the loader must leave every
    // byte of the struct the same, not just the named fields.
    EXPECT_EQ(std::memcmp(&ws, &app->windowSettings, sizeof ws), 0);
    // The comparison above only shows that the loader agrees with SetDefaults. These literals pin
    // the defaults themselves, so changing one in SetDefaults fails here.
    EXPECT_EQ(app->windowSettings.versionStamp, 2061900);
    EXPECT_EQ(app->windowSettings.WindowSizeX, 800);
    EXPECT_EQ(Text(app->windowSettings.FaceNameMain), u"メイリオ");
}

TEST(IniLoading, ValuesSwitchesAndSections) {
    ProgramFolder dir;
    // Each value probes one conversion rule: out-of-range switches, a number too big for a byte,
    // trailing text after a number, and strings longer than their fields. RulerTop and SelectMode
    // appear in both [Setting] and [ScrapSetting] with different values, so the result shows which
    // section was read.
    dir.WriteFile("RektaViewer.ini",
                  Utf16File("[Setting]\r\nRulerTop=1\r\nReturn=2\r\nTab=-1\r\nPicture=1\r\n"
                            "RubiCentering=258\r\nWindowSizeX=1024\r\nVScrollBar=1\r\nSelectMode=1\r\n"
                            "[ScrapSetting]\r\nRulerTop=0\r\nSelectMode=0\r\n"
                            "[Font]\r\nFaceNameMain=@ＭＳ 明朝\r\nFontSizeMain=12.5pt\r\n"
                            "FaceNameSub=" +
                            std::string(40, 'x') +
                            "\r\n"
                            "[Encode]\r\nCheckSize=  -12abc\r\n"
                            "[NormalColor]\r\nStandard=16711680\r\n"
                            "[OtherSetting]\r\nNarouNext=" +
                            std::string(40, 'n') + "\r\n"));
    auto app = dir.MakeApp();
    settings::LoadSettingsFromIni(*app);
    const auto& ws = app->windowSettings;
    EXPECT_EQ(ws.RulerTop, 1);
    EXPECT_EQ(ws.Return, 0); // 2 is not on
    EXPECT_EQ(ws.Tab, 0);
    // 258 is 0x102, and keeping only the low byte leaves 2.
    EXPECT_EQ(ws.RubiCentering, 2); // kept in its byte, not a switch
    EXPECT_EQ(ws.WindowSizeX, 1024);
    EXPECT_EQ(ws.VScrollBar, 1);
    EXPECT_EQ(app->selectMode, 1);
    EXPECT_EQ(ws.writingDirection, 1);
    // Parsing stops at the first character that cannot belong to the number, so the "pt" suffix is
    // dropped.
    EXPECT_DOUBLE_EQ(ws.FontSizeMain, 12.5);
    EXPECT_EQ(Text(ws.FaceNameSub).size(), 31u); // cut to its field
    // Leading blanks are skipped and reading ends at the "a", giving -12 instead of falling back
    // to a default.
    EXPECT_EQ(ws.CheckSize, -12);
    // Red sits in the lowest byte and blue in the third: 16711680 is 0xFF0000, hence blue 255 with
    // red and green 0.
    EXPECT_EQ(ws.NormalColor.Standard, (settings::ColorRgb{0, 0, 255}));
    // 40 characters go in here too, but this field keeps 29 where FaceNameSub keeps 31, so the cut
    // depends on the field and is not one common limit.
    EXPECT_EQ(Text(app->webNovelLinkTexts[0]).size(), 29u);

    // The scrapbook window reads the marked keys from the Scrap sections and never VScrollBar.
    auto scrap = dir.MakeApp(u"\"\" -0-888");
    settings::LoadSettingsFromIni(*scrap);
    EXPECT_TRUE(settings::IsScrapbookWindow(*scrap));
    EXPECT_EQ(scrap->windowSettings.RulerTop, 0);
    EXPECT_EQ(scrap->windowSettings.Picture, 1); // not a scrapbook key: read from [Setting]
    // [Setting] holds VScrollBar=1, so a 0 here shows that the scrapbook window did not take it
    // from there.
    EXPECT_EQ(scrap->windowSettings.VScrollBar, 0);
    EXPECT_EQ(scrap->selectMode, 0);
}

// Load, write with every writer, load again: every value comes back, and keys no writer writes keep
// their text in the file.
TEST(IniWriting, RoundTripKeepsEveryValue) {
    ProgramFolder dir;
    const std::string fixture = Utf16File(testsettings::Fixture("viewer_ini.txt"));
    // Stops at once if the fixture came back empty or tiny; otherwise the round trip would mostly
    // compare defaults with defaults.
    ASSERT_GT(fixture.size(), 1000u);
    dir.WriteFile("RektaViewer.ini", fixture);
    platform::ClearRecordedMessageBoxes();
    // The file is not restored between passes, so the scrapbook pass loads what the viewer pass
    // wrote.
    for (bool scrapbook : {false, true}) {
        auto a = dir.MakeApp(scrapbook ? u"\"\" -0-888" : u"");
        settings::LoadSettingsFromIni(*a);
        EXPECT_EQ(a->windowSettings.WindowSizeX, 10240);
        if (scrapbook) {
            EXPECT_TRUE(settings::SaveScrapbookDisplaySettings(*a, 0));
            EXPECT_TRUE(settings::SaveScrapbookPalette(*a, 0));
        } else {
            EXPECT_TRUE(settings::SaveDisplaySettings(*a, 0));
            EXPECT_TRUE(settings::SavePalette(*a, 0));
        }
        using Writer = bool (*)(const settings::AppSettings&, platform::WindowHandle);
        // These writers share one signature and run in both modes. The ones that also need a
        // window rectangle are called separately below.
        for (Writer w :
             {settings::SaveFindOptions, settings::SaveBookmarkDialogGeometry,
              settings::SaveAccessLogDialogGeometry, settings::SaveAccessLogColumns,
              settings::SaveFavoriteDialogGeometry, settings::SaveFavoriteColumns,
              settings::SaveFolderDialogGeometry, settings::SaveFolderColumns, settings::SaveSelectMode,
              settings::SaveNavigationBarShown, settings::SaveNavigationBarPosition,
              settings::SaveFavoriteShown, settings::SaveFavoriteGroupState, settings::SaveFolderGroupState,
              settings::SaveBookmarkOptions, settings::SaveFolderShown, settings::SaveColorPicker})
            EXPECT_TRUE(w(*a, 0));
        // The rectangle is rebuilt from the loaded position and size because SaveWindowSize stores
        // right minus left and bottom minus top. Any other rectangle would put new numbers in the
        // file instead of the loaded ones.
        platform::Rect r{a->windowSettings.WindowPositionX, a->windowSettings.WindowPositionY,
                         a->windowSettings.WindowPositionX + a->windowSettings.WindowSizeX,
                         a->windowSettings.WindowPositionY + a->windowSettings.WindowSizeY};
        EXPECT_TRUE(settings::SaveWindowSize(*a, 0, a->windowSettings.WindowMax != 0, r));
        EXPECT_TRUE(settings::SaveWindowPosition(*a, 0, r));
        EXPECT_TRUE(settings::SaveFilterIndex(*a, 0, r));

        auto b = dir.MakeApp(scrapbook ? u"\"\" -0-888" : u"");
        settings::LoadSettingsFromIni(*b);
        // Going key by key lets a failure name the key at fault.
        for (const auto& k : settings::AllIniKeys()) {
            const uint8_t* x = reinterpret_cast<const uint8_t*>(
                k.block == settings::IniBlock::Window ? static_cast<const void*>(&a->windowSettings)
                                                      : static_cast<const void*>(&a->sharedSettings));
            const uint8_t* y = reinterpret_cast<const uint8_t*>(
                k.block == settings::IniBlock::Window ? static_cast<const void*>(&b->windowSettings)
                                                      : static_cast<const void*>(&b->sharedSettings));
            // Text capacity counts UTF-16 units of two bytes each. Other kinds compare just their
            // first byte here; 10240 is 0x2800 with a low byte of 0, so the whole-struct
            // comparisons below are what cover the full width of numbers.
            size_t size = k.kind == settings::IniKind::Text ? k.capacity * 2u : 1u;
            EXPECT_EQ(std::memcmp(x + k.offset, y + k.offset, size), 0) << platform::Utf16ToUtf8(k.key);
        }
        EXPECT_EQ(std::memcmp(&a->windowSettings, &b->windowSettings, sizeof a->windowSettings), 0);
        EXPECT_EQ(std::memcmp(&a->sharedSettings, &b->sharedSettings, sizeof a->sharedSettings), 0);
        EXPECT_EQ(std::memcmp(a->dialogGeometry, b->dialogGeometry, sizeof a->dialogGeometry), 0);
        EXPECT_EQ(a->selectMode, b->selectMode);
    }
    // Unwritten keys keep their text: the [Encode] section, the link pattern, [Path].
    platform::IniFile after = platform::IniFile::Load(dir.Path16("RektaViewer.ini"));
    platform::IniFile before = platform::IniFile::Parse(fixture);
    // The first element spells out std::pair so that the list's element type can be deduced; the
    // bare braces after it rely on that.
    for (auto [s, k] : {std::pair{u"Encode", u"UTF7_Rate"},
                        {u"Encode", u"CheckSize"},
                        {u"Setting", u"RegularExpressionScript"},
                        {u"Path", u"Default"},
                        {u"OtherSetting", u"ProgramPath1"},
                        {u"OtherSetting", u"EmojiFont"}})
        EXPECT_EQ(after.Find(s, k), before.Find(s, k)) << platform::Utf16ToUtf8(k);
    // Two boxes told the user the settings were written; nothing failed.
    auto boxes = platform::RecordedMessageBoxes();
    // The count covers everything recorded since the clear before the loop, so an error box from
    // any writer would push it past two. ASSERT is needed because boxes[0] is read next.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"初期設定ファイルを出力しました!");
    EXPECT_EQ(boxes[0].flags, platform::kMbIconInformation);
    platform::ClearRecordedMessageBoxes();
}

TEST(IniWriting, CreatesFileAndFormatsValues) {
    ProgramFolder dir;
    auto app = dir.MakeApp();
    settings::LoadSettingsFromIni(*app);
    auto& ws = app->windowSettings;
    ws.NormalColor.Standard = {0, 0, 255};
    ws.WindowSizeX = 10240;
    ws.WindowPositionX = -12345;
    ws.Oikomigumi = 1;
    ws.AntiAliasingPole = 3;
    ASSERT_TRUE(settings::SaveDisplaySettings(*app, 0));
    std::string bytes = dir.ReadFile("RektaViewer.ini");
    // Guards the code below, which skips two bytes and subtracts 2 from the size.
    ASSERT_GE(bytes.size(), 2u);
    // FF FE is the UTF-16 little-endian byte order mark.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    platform::IniFile ini = platform::IniFile::Load(dir.Path16("RektaViewer.ini"));
    // The expected texts fix the number of decimals per key: one for FontSizeMain, two for Gamma,
    // three for PageMargineLeft, five for DpiX. The blue set above becomes 255 * 65536 = 16711680.
    struct Case {
        const char16_t *section, *key, *text;
    } cases[] = {
        {u"Font", u"FontSizeMain", u"10.5"},         {u"Page", u"PageMargineLeft", u"1.000"},
        {u"Setting", u"DpiX", u"96.00000"},          {u"Font", u"Gamma", u"1.80"},
        {u"Font", u"EnhancedContrast", u"0.50"},     {u"NormalColor", u"Standard", u"16711680"},
        {u"Setting", u"WindowSizeX", u"10240"}, // never shortened to its four digits
        {u"Setting", u"WindowPositionX", u"-12345"}, {u"Setting", u"Oikomigumi", u"1"},
        {u"Font", u"FaceNameMain", u"メイリオ"},     {u"Setting", u"KinsokuH", u"〵、。｡､"},
        {u"Page", u"PageSizeX", u"0.000"},
    };
    for (auto& c : cases)
        EXPECT_EQ(ini.GetString(c.section, c.key, u"<missing>"), c.text) << platform::Utf16ToUtf8(c.key);
    // Oikomigumi follows KinsokuCheck; the palette is not part of this writer.
    std::u16string text(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    // Searches the raw text because lookups through IniFile cannot show that two keys stand on
    // adjacent lines.
    EXPECT_NE(text.find(u"KinsokuCheck=1\r\nOikomigumi=1\r\n"), std::u16string::npos);
    EXPECT_FALSE(ini.Find(u"NormalColor", u"Palette00"));
    // The palette writer names every colour with two digits; each key holds its own colour.
    for (int i = 0; i < 16; ++i)
        ws.Palette[i] = {static_cast<uint8_t>(i), 0, 0};
    // Each colour has only red set, to its own index. Red is the low byte, so the number in the
    // file equals the index and a swapped key would show.
    ASSERT_TRUE(settings::SavePalette(*app, 0));
    ini = platform::IniFile::Load(dir.Path16("RektaViewer.ini"));
    // 9 and 10 lie on either side of the point where the key stops needing a padding zero; 0 and
    // 15 are the ends of the palette.
    for (int i : {0, 9, 10, 15}) {
        const std::u16string key = (i < 10 ? u"Palette0" : u"Palette") + platform::ToU16(i);
        EXPECT_EQ(ini.GetString(u"NormalColor", key, u"<missing>"), platform::ToU16(i)) << i;
    }
    EXPECT_FALSE(ini.Find(u"NormalColor", u"Palette9"));

    auto scrap = dir.MakeApp(u"\"\" -0-888");
    settings::LoadSettingsFromIni(*scrap);
    // 4 differs from the 3 already saved under [Font], so the checks below can tell the two
    // sections apart.
    scrap->windowSettings.AntiAliasingPole = 4;
    ASSERT_TRUE(settings::SaveScrapbookDisplaySettings(*scrap, 0));
    // An IniFile holds the content as it was when loaded, so it is loaded again after each save.
    ini = platform::IniFile::Load(dir.Path16("RektaViewer.ini"));
    EXPECT_EQ(ini.GetString(u"ScrapFont", u"AntiAliasingPole", u""), u"4");
    EXPECT_EQ(ini.GetString(u"Font", u"AntiAliasingPole", u""), u"3");
    bytes = dir.ReadFile("RektaViewer.ini");
    text.assign(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_NE(text.find(u"FacePoleBold=0\r\nAntiAliasingPole=4\r\n"), std::u16string::npos);
    EXPECT_EQ(ini.GetString(u"ScrapFont", u"FontSizeRuler", u""), u"8.0");
    platform::ClearRecordedMessageBoxes();
}

TEST(IniWriting, WindowSizeSelectModeAndLeftLines) {
    ProgramFolder dir;
    // The comment line, the blanks around "=" and the quoted value would be lost if the file were
    // rebuilt from parsed values.
    const std::string original =
        Utf16File("; mine\r\n[Setting]\r\nWindowSizeX = 640 \r\nWindowSizeY=480\r\nOther=\"x\"\r\n");
    dir.WriteFile("RektaViewer.ini", original);
    auto app = dir.MakeApp();
    settings::LoadSettingsFromIni(*app);
    // When maximised, only WindowMax is written. The 1 by 1 rectangle must be ignored, or it would
    // replace the 640 by 480 that the window returns to.
    ASSERT_TRUE(settings::SaveWindowSize(*app, 0, true, {0, 0, 1, 1}));
    EXPECT_EQ(dir.ReadFile("RektaViewer.ini"),
              Utf16File("; mine\r\n[Setting]\r\nWindowSizeX = 640 "
                        "\r\nWindowSizeY=480\r\nOther=\"x\"\r\nWindowMax=1\r\n"));
    // Not maximised, so the size comes from the rectangle: 10250 - 10 = 10240 wide and 790 - 20 =
    // 770 high.
    ASSERT_TRUE(settings::SaveWindowSize(*app, 0, false, {10, 20, 10250, 790}));
    platform::IniFile ini = platform::IniFile::Load(dir.Path16("RektaViewer.ini"));
    EXPECT_EQ(ini.GetString(u"Setting", u"WindowSizeX", u""), u"10240");
    EXPECT_EQ(ini.GetString(u"Setting", u"WindowSizeY", u""), u"770");
    EXPECT_EQ(ini.GetString(u"Setting", u"WindowMax", u""), u"0");
    // The writer updates the app's own settings as well as the file.
    EXPECT_EQ(app->windowSettings.WindowSizeX, 10240);

    auto scrap = dir.MakeApp(u"\"\" -0-888");
    scrap->selectMode = 1;
    ASSERT_TRUE(settings::SaveSelectMode(*scrap, 0));
    ini = platform::IniFile::Load(dir.Path16("RektaViewer.ini"));
    EXPECT_EQ(ini.GetString(u"ScrapSetting", u"SelectMode", u""), u"1");
    // The scrapbook's select mode goes to its own section and must not leak into the viewer's.
    EXPECT_FALSE(ini.Find(u"Setting", u"SelectMode"));
}

TEST(IniWriting, FileThatCannotBeCreatedShowsErrorBox) {
    ProgramFolder dir;
    // The program path lies in a subfolder that was never made, so the ini file beside it cannot
    // be created.
    auto app = settings::CreateAppSettings(u"\"" + dir.Path16("missing/RektaViewer") + u"\"");
    platform::ClearRecordedMessageBoxes();
    // 5 is an arbitrary window handle, passed so that the test can see it arrive as the owner of
    // the error box.
    EXPECT_FALSE(settings::SaveFindOptions(*app, 5));
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, 5u);
    // LastCode=3 is the Windows error for a path that was not found, which fits a missing folder
    // rather than a missing file.
    EXPECT_EQ(boxes[0].text, u"構成ファイルが開けません Place=2130 LastCode=3");
    EXPECT_EQ(boxes[0].flags, platform::kMbIconWarning);
    platform::ClearRecordedMessageBoxes();
}

} // namespace
