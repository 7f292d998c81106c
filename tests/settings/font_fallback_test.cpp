/*
 * Checks how the font fallback tables for the Main, Sub and Pole faces are filled: from a database
 * row, from the built-in defaults and from the emoji setting. The load functions read the paths
 * and faces in the context and reach the database through the entry loader that SetUp hooks in.
 * Their results land in tables that are fetched by kind alone, without a context, so what one load
 * leaves behind is still there for the next one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../platform/ipc_test_util.h"
#include "databases/font_fallback_store.h"
#include "platform/base/strings.h"
#include "settings/app_settings.h"
#include "settings/font_fallback.h"

namespace {

using namespace settings;
namespace fs = std::filesystem;

class FontFallbackTest : public ipc_test::RuntimeFolderTest {
protected:
    void SetUp() override {
        RuntimeFolderTest::SetUp();
        // The emoji test sets this variable, and a value inherited from the shell would steer the
        // loaders as well. It is removed both before and after each test.
        unsetenv("REKTA_WINVER");
        databases::CreateFontFallbackStore(store_);
        app_.fontFallbackStore = &store_;
        SetText(app_.fontFallbackDbPath, platform::Utf8ToUtf16((base_ / "FontFallback.db").string()));
        SetText(app_.emojiFace, u"Segoe UI Emoji");
        // The @ is the Windows prefix of a vertical face. The stored-entry test saves its row
        // under the name without it.
        SetText(app_.windowSettings.FaceNameMain, u"@ＭＳ 明朝");
        SetText(app_.windowSettings.FaceNameSub, u"ＭＳ ゴシック");
        SetText(app_.windowSettings.FaceNamePole, u"游明朝");
        SetFontFallbackEntryLoader(databases::LoadFontFallbackEntryForSettings);
        // The tables outlive the fixture, so without this a test could pass on values that the
        // test before it loaded.
        for (auto kind : {FallbackKind::kMain, FallbackKind::kSub, FallbackKind::kPole})
            GetFallbackFaceTable(kind) = {};
    }
    void TearDown() override {
        unsetenv("REKTA_WINVER");
        databases::DestroyFontFallbackStore(store_);
        RuntimeFolderTest::TearDown();
    }
    void LoadAll() {
        LoadMainFontFallback(app_, 0);
        LoadSubFontFallback(app_, 0);
        LoadPoleFontFallback(app_, 0);
    }
    static std::u16string_view Face(FallbackKind kind, int slot) {
        return platform::FixedView(GetFallbackFaceTable(kind).faces[slot]);
    }
    databases::FontFallbackStore store_;
    AppSettings app_;
};

TEST_F(FontFallbackTest, EmptyDatabaseGivesTheDefaults) {
    LoadAll();
    const char16_t* main[] = {u"SimSun-ExtB",
                              u"SimSun",
                              u"Yu Gothic UI",
                              u"Microsoft JhengHei UI",
                              u"Microsoft YaHei UI",
                              u"Malgun Gothic",
                              u"Segoe UI Emoji",
                              u"Segoe UI Symbol",
                              u"Segoe UI"};
    // Pole is checked against this list too, although its face is a Mincho like the main one.
    const char16_t* sub[] = {u"MingLiU-ExtB",   u"Microsoft JhengHei", u"Microsoft YaHei",
                             u"SimSun",         u"Yu Gothic UI",       u"Malgun Gothic",
                             u"Segoe UI Emoji", u"Segoe UI Symbol",    u"Segoe UI"};
    for (int s = 0; s < 9; ++s) {
        EXPECT_EQ(Face(FallbackKind::kMain, s), main[s]);
        EXPECT_EQ(Face(FallbackKind::kSub, s), sub[s]);
        EXPECT_EQ(Face(FallbackKind::kPole, s), sub[s]);
    }
    for (auto kind : {FallbackKind::kMain, FallbackKind::kSub, FallbackKind::kPole}) {
        // There are ten ranges for nine faces: range 0 belongs to the entry as a whole, and range
        // s + 1 to the face in slot s.
        for (int r = 0; r < 10; ++r) {
            EXPECT_EQ(GetFallbackFaceTable(kind).rangeStart[r], 0);
            EXPECT_EQ(GetFallbackFaceTable(kind).rangeEnd[r], 0x10FFFF);
        }
    }
}

TEST_F(FontFallbackTest, EmojiFaceFollowsTheSettingOnNewerSystemsOnly) {
    LoadAll();
    SetText(app_.emojiFace, u"Noto Color Emoji");
    LoadAll();
    for (auto kind : {FallbackKind::kMain, FallbackKind::kSub, FallbackKind::kPole})
        EXPECT_EQ(Face(kind, 6), u"Noto Color Emoji");
    // 6.1 is the version number of Windows 7. The load then leaves slot 6 alone, so the face from
    // the second load stays and the new setting does not appear.
    setenv("REKTA_WINVER", "6.1", 1);
    SetText(app_.emojiFace, u"Other Emoji");
    LoadAll();
    EXPECT_EQ(Face(FallbackKind::kMain, 6), u"Noto Color Emoji") << "slot 6 keeps what it had";
}

// The vertical main face finds the row of its plain name, and a stored entry is taken whole.
TEST_F(FontFallbackTest, StoredEntryIsTakenWholeForTheVerticalFace) {
    FontFallbackEntry entry;
    entry.validFrom00 = 0x3000;
    entry.validTo00 = 0x9FFF;
    entry.slots[0] = {0x20000, 0x2FFFF, u"IPAmjMincho"};
    // A slot may have a range without a face. Slot 4 lands in range 5.
    entry.slots[4] = {0x1F300, 0x1FAFF, u""};
    int count = 0;
    ASSERT_EQ(databases::SaveFontFallbackEntry(store_, 0, Text(app_.fontFallbackDbPath), u"ＭＳ 明朝", entry,
                                               count),
              0);
    LoadAll();
    const FallbackFaceTable& table = GetFallbackFaceTable(FallbackKind::kMain);
    EXPECT_EQ(table.rangeStart[0], 0x3000);
    EXPECT_EQ(table.rangeEnd[0], 0x9FFF);
    EXPECT_EQ(table.rangeStart[1], 0x20000);
    EXPECT_EQ(Face(FallbackKind::kMain, 0), u"IPAmjMincho");
    // The default here would be SimSun. The blank shows that gaps in a stored entry are not filled
    // from the defaults.
    EXPECT_EQ(Face(FallbackKind::kMain, 1), u"");
    EXPECT_EQ(table.rangeStart[5], 0x1F300);
    EXPECT_EQ(table.rangeEnd[9], 0);
    EXPECT_EQ(Face(FallbackKind::kSub, 0), u"MingLiU-ExtB") << "the Sub face has no row";
}

TEST_F(FontFallbackTest, DatabaseFailureFallsBackToDefaults) {
    // The folder "missing" does not exist, so no database can be opened at this path.
    SetText(app_.fontFallbackDbPath, platform::Utf8ToUtf16((base_ / "missing" / "x.db").string()));
    LoadAll();
    EXPECT_EQ(Face(FallbackKind::kMain, 0), u"SimSun-ExtB");
    // SetUp hooks the loader in again, so the null does not reach the next test.
    SetFontFallbackEntryLoader(nullptr);
    LoadMainFontFallback(app_, 0);
    EXPECT_EQ(GetFallbackFaceTable(FallbackKind::kMain).rangeEnd[9], 0x10FFFF);
}

} // namespace
