/*
 * Checks how a WindowSettings block turns into a StyleSettings record and back, and how such
 * records travel through .syl files in the Style folder. Custom() supplies a block with known
 * values; MakeStyleSettings packs it, ApplyStyleSettings or ReadStyleFile unpacks it, and the
 * tests compare whole structures byte by byte or single fields. The record's versionStamp decides
 * which of its fields are believed. The file tests run in a ProgramFolder of their own and read
 * into the windowSettings of the context built there, so that block has to be reset before a read
 * can prove anything.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "settings/ini_keys.h"
#include "settings/style_settings.h"
#include "support/settings_fixture.h"

namespace {

using settings::StyleSettings;
using settings::Text;
using settings::WindowSettings;
using testsettings::ProgramFolder;

// A block whose carried fields all differ from the defaults.
WindowSettings Custom() {
    WindowSettings ws;
    // Defaults go in first, so the fields not named below also have known values when the tests
    // compare whole blocks.
    settings::SetDefaults(ws);
    ws.PageSizeSel = 2;
    ws.FontSizeMain = 12.5;
    settings::SetText(ws.FaceNameMain, u"@游明朝");
    ws.writingDirection = 1;
    settings::SetText(ws.FaceNameDash, u"ＭＳ ゴシック");
    settings::SetText(ws.KinsokuT, u"、。");
    ws.Title = 0;
    ws.AozoraComment = 0;
    ws.Ligature = 0;
    ws.PrintMode = 3;
    ws.NormalColor.Standard = {1, 2, 3};
    ws.NormalColor.Hyperlink = {9, 9, 9};
    ws.NumOfDigits = 40;
    ws.AutoTate = 0;
    ws.AutoTateChars = 4;
    ws.RenderingMode = 3;
    ws.Gamma = 2.2f;
    ws.PixelGeometry = 2;
    ws.TateReplace = 0;
    ws.Oikomigumi = 1;
    // Reserved bytes travel with the style too: the round trip expects this 0x5A in the record and
    // again in the target.
    ws.reserved[0] = 0x5A;
    return ws;
}

TEST(StyleSettings, RoundTripKeepsCarriedFieldsAndTheRest) {
    WindowSettings ws = Custom();
    StyleSettings style;
    // The filler shows bytes that MakeStyleSettings leaves alone: reserved1990[0] must come out as
    // 0, not as 0xEE.
    std::memset(&style, 0xEE, sizeof style);
    settings::MakeStyleSettings(ws, style);
    EXPECT_EQ(style.versionStamp, 2061900);
    EXPECT_EQ(style.reserved1990[0], 0);
    EXPECT_EQ(style.reserved[0], 0x5A);

    WindowSettings target;
    settings::SetDefaults(target);
    // The target gets its own values in five places that a style does not carry, so an apply that
    // copied too much would overwrite them.
    target.versionStamp = 1234;
    target.WindowSizeX = 1111;
    target.EncodeFix = 1;
    target.Palette[3] = {4, 5, 6};
    target.WordUnit = 1;
    settings::ApplyStyleSettings(style, target);
    // The expected block is the source with those five values put back, so it describes both
    // halves of the rule: carried fields from the style, the others from the target.
    WindowSettings want = ws;
    // What a style does not carry stays as it was in the target.
    want.versionStamp = 1234;
    want.WindowSizeX = 1111;
    want.EncodeFix = 1;
    want.Palette[3] = {4, 5, 6};
    want.WordUnit = 1;
    // Comparing all bytes also catches a change in a field that has no expectation of its own.
    EXPECT_EQ(std::memcmp(&want, &target, sizeof want), 0);
}

TEST(StyleSettings, OlderStampsGetDefaults) {
    WindowSettings ws = Custom();
    StyleSettings style;
    settings::MakeStyleSettings(ws, style);
    // A value that must not get through under the oldest stamp: PrintMode is expected to be 0
    // after the first apply, not 7.
    style.PrintMode = 7;

    // With a stamp this old, the colours, line layout and rendering values in the record are
    // passed over for fixed ones. Custom() stored 40 digits, rendering mode 3 and gamma 2.2, yet
    // 33, 5 and 1.8 are expected.
    style.versionStamp = 1010099;
    WindowSettings old;
    settings::SetDefaults(old);
    settings::ApplyStyleSettings(style, old);
    EXPECT_EQ(old.NormalColor, settings::DefaultColorTable());
    EXPECT_EQ(old.NumOfDigits, 33);
    EXPECT_EQ(old.NumOfLines, 16);
    EXPECT_EQ(old.AutoTate, 1);
    EXPECT_EQ(old.AutoTateChars, 2);
    EXPECT_EQ(old.RenderingMode, 5);
    EXPECT_FLOAT_EQ(old.Gamma, 1.8f);
    EXPECT_FLOAT_EQ(old.EnhancedContrast, 0.5f);
    EXPECT_FLOAT_EQ(old.ClearTypeLevel, 1.0f);
    EXPECT_EQ(old.PixelGeometry, 1);
    EXPECT_EQ(old.DWriteFlag, 0);
    EXPECT_EQ(old.PrintMode, 0);
    EXPECT_EQ(old.Oikomigumi, 0);
    EXPECT_EQ(old.TateReplace, 0);
    // The page, font and paragraph fields still come from the record.
    EXPECT_EQ(old.PageSizeSel, 2);
    EXPECT_DOUBLE_EQ(old.FontSizeMain, 12.5);
    EXPECT_EQ(Text(old.FaceNameMain), u"@游明朝");

    // The same record with a newer stamp. The standard colour, print mode and rendering mode now
    // come from it, but the hyperlink colour is still the default blue and not the stored 9, 9, 9.
    style.versionStamp = 2020400;
    style.PrintMode = 3;
    settings::ApplyStyleSettings(style, old);
    EXPECT_EQ(old.NormalColor.Standard, (settings::ColorRgb{1, 2, 3}));
    EXPECT_EQ(old.NormalColor.Hyperlink, (settings::ColorRgb{0, 0, 255}));
    EXPECT_EQ(old.PrintMode, 3);
    EXPECT_EQ(old.RenderingMode, 3);
    // From this stamp the stored hyperlink colour counts as well, so the change for that one field
    // lies above 2020400 and no higher than 2060300.
    style.versionStamp = 2060300;
    settings::ApplyStyleSettings(style, old);
    EXPECT_EQ(old.NormalColor.Hyperlink, (settings::ColorRgb{9, 9, 9}));
}

TEST(StyleFiles, WriteReadAndErrors) {
    ProgramFolder dir;
    auto app = dir.MakeApp();
    WindowSettings ws = Custom();
    StyleSettings style;
    settings::MakeStyleSettings(ws, style);
    uint32_t code = 99;
    ASSERT_EQ(settings::WriteStyleFile(*app, u"My Style", style, code), 0);
    // The size on disk is pinned, so a change to the record's layout that alters its length fails
    // here before it makes existing style files unreadable.
    EXPECT_EQ(dir.ReadFile("Style/My Style.syl").size(), 2120u);
    // Without this reset the block could still hold matching values from elsewhere, and the read
    // would prove nothing.
    settings::SetDefaults(app->windowSettings);
    ASSERT_EQ(settings::ReadStyleFile(*app, u"My Style", code), 0);
    StyleSettings back;
    // The loaded block is packed again so that only what a style carries is compared. The record
    // is not cleared first, so equality also needs MakeStyleSettings to fill every byte.
    settings::MakeStyleSettings(app->windowSettings, back);
    EXPECT_EQ(std::memcmp(&back, &style, sizeof style), 0);

    // A 100-byte file is a read error and changes nothing; a missing one an open error.
    dir.WriteFile("Style/short.syl", std::string(100, 'x'));
    // This copy is taken after the good read and compared after all the refused ones, so one stray
    // write by any failing call shows up.
    WindowSettings before = app->windowSettings;
    EXPECT_EQ(settings::ReadStyleFile(*app, u"short", code), 2103);
    EXPECT_EQ(settings::ReadStyleFile(*app, u"nothing", code), 2102);
    EXPECT_EQ(code, platform::kErrorFileNotFound);
    // Names that would leave the Style folder, and a name one unit longer than the stored style name
    // holds (its file is there and whole), are refused before any file is touched.
    const std::string record(reinterpret_cast<const char*>(&style), sizeof style);
    // A complete record lies exactly where "../outside" would lead, so the refusal below cannot be
    // put down to an absent file.
    dir.WriteFile("outside.syl", record);
    // The capacity counts the terminator: a name of kStyleNameCapacity units is one too long, and
    // one of kStyleNameCapacity - 1 units just fits.
    const std::u16string tooLong(settings::kStyleNameCapacity, u'長');
    dir.WriteFile("Style/" + platform::Utf16ToUtf8(tooLong) + ".syl", record);
    for (const std::u16string& bad :
         std::vector<std::u16string>{u"../outside", u"..\\outside", std::u16string(u"a\0b", 3), tooLong}) {
        // A bad name returns the same 2102 as a file that cannot be opened; only the code tells
        // the two apart. The name with the embedded null is built with an explicit length of 3,
        // since the literal would otherwise end after "a".
        EXPECT_EQ(settings::ReadStyleFile(*app, bad, code), 2102);
        EXPECT_EQ(code, platform::kErrorInvalidName);
        EXPECT_EQ(settings::WriteStyleFile(*app, bad, style, code), 2102);
    }
    // A dot inside a name is fine; it is the way out of the folder that is refused.
    EXPECT_TRUE(settings::IsValidStyleName(u"a.b"));
    EXPECT_EQ(std::memcmp(&before, &app->windowSettings, sizeof before), 0);

    // The longest name the stored style name holds is written and read back.
    const std::u16string longest(settings::kStyleNameCapacity - 1, u'長');
    ASSERT_EQ(settings::WriteStyleFile(*app, longest, style, code), 0);
    settings::SetDefaults(app->windowSettings);
    ASSERT_EQ(settings::ReadStyleFile(*app, longest, code), 0);
    settings::MakeStyleSettings(app->windowSettings, back);
    EXPECT_EQ(std::memcmp(&back, &style, sizeof style), 0);
}

TEST(StyleFiles, EmptyDashFaceAndUnterminatedTexts) {
    ProgramFolder dir;
    auto app = dir.MakeApp();
    WindowSettings ws = Custom();
    ws.FaceMainBold = 1;
    ws.AntiAliasing = 4;
    ws.DashReplace = 1;
    // An empty dash face is the case under test. Main face, weight and smoothing are set to values
    // that can be recognised when they turn up in the dash fields.
    ws.FaceNameDash[0] = 0;
    StyleSettings style;
    settings::MakeStyleSettings(ws, style);
    // A hostile file: texts without any terminator.
    for (auto& c : style.FaceNameSub)
        c = u'A';
    for (auto& c : style.KinsokuB)
        c = u'B';
    uint32_t code = 0;
    // The bytes are written directly, so the reader meets the unterminated texts just as they were
    // set above.
    dir.WriteFile("Style/dash.syl", std::string(reinterpret_cast<const char*>(&style), sizeof style));
    ASSERT_EQ(settings::ReadStyleFile(*app, u"dash", code), 0);
    const auto& got = app->windowSettings;
    // With no dash face of its own, the style ends up with the main face's name, weight and
    // smoothing for dashes, and DashReplace goes from 1 to 0.
    EXPECT_EQ(Text(got.FaceNameDash), u"@游明朝");
    EXPECT_EQ(got.FaceDashBold, 1);
    EXPECT_EQ(got.AntiAliasingDash, 4);
    EXPECT_EQ(got.DashReplace, 0);
    // The last of the 32 units is forced to zero, which leaves 31 of the letters; KinsokuB is cut
    // the same way at index 127.
    EXPECT_EQ(got.FaceNameSub[31], 0);
    EXPECT_EQ(Text(got.FaceNameSub).size(), 31u);
    EXPECT_EQ(got.KinsokuB[127], 0);
}

} // namespace
