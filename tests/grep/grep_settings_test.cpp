/*
 * Checks how the search program's settings travel between memory and ini files, using real files
 * in a temporary folder. Load derives the paths first and then reads the files found there. The
 * tests either write keys beforehand and check the loaded fields, or change fields, call a save
 * function and read the result back. A second Load builds a new object, so whatever it shows
 * beyond the defaults came from disk. The defaults also depend on the dpi passed in and on an
 * environment variable, which the defaults test sets and clears itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "grep/grep_settings.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/profile/ini_file.h"
#include "support/grep_fixtures.h"

namespace {

using namespace grep;
using grep::testing::TempFolder;
using grep::testing::WriteBytes;

// SetUpGrepPaths has to run before LoadGrepSettings, because it fills in the ini paths that the
// load reads from. The program path is quoted, so a folder name with a space stays whole.
std::unique_ptr<GrepSettings> Load(const TempFolder& dir, int32_t dpi = 96) {
    auto s = std::make_unique<GrepSettings>();
    SetUpGrepPaths(u"\"" + dir.U16File("kibGrep") + u"\"", *s);
    LoadGrepSettings(*s, dpi);
    return s;
}

TEST(GrepSettings, PathsFromTheProgramPath) {
    TempFolder dir;
    GrepSettings s;
    // Only the parent folder is made here, so the Style folder checked below has to come from
    // SetUpGrepPaths.
    std::filesystem::create_directories(dir.File("my dir"));
    // A quoted path ends at its closing quote: the space in "my dir" is kept and the argument
    // after the quote is dropped.
    EXPECT_TRUE(SetUpGrepPaths(u"\"" + dir.U16File("my dir/kibGrep") + u"\" ignored", s));
    EXPECT_EQ(settings::Text(s.grepIniPath), dir.U16File("my dir/kibGrep.ini"));
    EXPECT_EQ(settings::Text(s.viewerIniPath), dir.U16File("my dir/RektaViewer.ini"));
    EXPECT_EQ(settings::Text(s.fileTypeHistoryPath), dir.U16File("my dir/kibGrep.lo2"));
    EXPECT_EQ(s.windowNumber, 901);
    EXPECT_EQ(s.charSelect, -1);
    EXPECT_TRUE(platform::IsDirectory(dir.U16File("my dir/Style")));
    GrepSettings bare;
    // Without quotes the path ends at the first space, which leaves "/opt/kibGrep".
    SetUpGrepPaths(u"/opt/kibGrep -x", bare);
    EXPECT_EQ(settings::Text(bare.programPath), u"/opt/kibGrep");
}

TEST(GrepSettings, DefaultsWithoutAnyIniFile) {
    TempFolder dir;
    ::unsetenv("REKTA_WINVER");
    auto s = Load(dir);
    EXPECT_EQ(std::vector<int32_t>(s->own.Pos, s->own.Pos + 7),
              (std::vector<int32_t>{0, 80, 600, 800, 933, 1013, 1466}));
    EXPECT_EQ(s->own.Second, 2.0);
    EXPECT_EQ(s->own.CheckSize, 4);
    EXPECT_EQ(s->own.MultiThread, 1);
    EXPECT_EQ(settings::Text(s->own.StyleName), u"青空 縦 見開 @游明朝 12");
    EXPECT_EQ(settings::Text(s->own.FaceNameMain), u"游ゴシック");
    EXPECT_EQ(settings::Text(s->windowSettings.KinsokuH),
              u"〵),.:;]}°’”′″、。〉》」』】〕゛゜），．：；］｝｡｣､･ﾞﾟ");
    EXPECT_EQ(s->windowSettings.versionStamp, 2061900);
    auto wide = Load(dir, 144);
    // Positions are scaled from an unrounded default: 1466 x 1.5 would give 2199, while 2200 x 96
    // / 144 is 1466.67, cut to the 1466 expected above.
    EXPECT_EQ(wide->own.Pos[6], 2200);
    ::setenv("REKTA_WINVER", "6.2", 1);
    // The variable is consulted while loading, so it is set just before this call and cleared
    // right after, before it can change the fonts other loads expect.
    auto old = Load(dir);
    ::unsetenv("REKTA_WINVER");
    EXPECT_EQ(settings::Text(old->own.StyleName), u"青空 縦 見開 @メイリオ 12");
    EXPECT_EQ(settings::Text(old->own.FaceNameMain), u"メイリオ");
}

TEST(GrepSettings, ReadRulesAndUnreadViewerKeys) {
    TempFolder dir;
    platform::WritePrivateProfileString(u"Setting", u"MultiThread", u"2", dir.U16File("kibGrep.ini"));
    platform::WritePrivateProfileString(u"Setting", u"CheckSize", u"16KB", dir.U16File("kibGrep.ini"));
    platform::WritePrivateProfileString(u"Setting", u"StyleName", std::u16string(100, u's'),
                                        dir.U16File("kibGrep.ini"));
    platform::WritePrivateProfileString(u"Setting", u"Oikomigumi", u"1", dir.U16File("RektaViewer.ini"));
    auto s = Load(dir);
    // A switch stored as 2 ends up 0, neither kept as 2 nor replaced by the default 1.
    EXPECT_EQ(s->own.MultiThread, 0);
    // The leading digits count and the unit after them is dropped: "16KB" gives 16.
    EXPECT_EQ(s->own.CheckSize, 16);
    // The 100 characters written are cut to 64.
    EXPECT_EQ(settings::Text(s->own.StyleName).size(), 64u);
    EXPECT_EQ(s->windowSettings.Oikomigumi, 0);
}

TEST(GrepSettings, WritersCreateTheFileOnceAndKeepValuesWhole) {
    TempFolder dir;
    auto s = Load(dir);
    const std::u16string ini = dir.U16File("kibGrep.ini");
    // Loading alone must not create the file; the first save below does.
    ASSERT_FALSE(platform::PathExists(ini));
    s->own.FontSizeMain = 12;
    SaveGrepDisplaySettings(*s, platform::kNoWindow);
    s->own.Pos[6] = 123456;
    // This second save goes into the existing file, so the byte order mark must not be written
    // again.
    SaveResultColumnPositions(*s, platform::kNoWindow);
    auto file = platform::ReadFileBytes(ini);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(file->find("\xFF\xFE", 2), std::string::npos);
    // The size is stored with one decimal, so 12 becomes "12.0".
    EXPECT_EQ(platform::GetPrivateProfileString(u"Font", u"FontSizeMain", u"", ini), u"12.0");
    // Keys count from 01 while the array counts from 0, so Pos[6] is Pos07. Six digits check that
    // a long number is not cut.
    EXPECT_EQ(platform::GetPrivateProfileString(u"Setting", u"Pos07", u"", ini), u"123456");
}

TEST(GrepSettings, EachPaletteColourComesFromItsOwnKey) {
    TempFolder dir;
    const std::u16string ini = dir.U16File("kibGrep.ini");
    // Key numbers have two digits, Palette09 and then Palette10. Each key gets a different value,
    // so two swapped or shared keys would show up.
    for (int i = 0; i < 16; ++i)
        platform::WritePrivateProfileString(u"GrepColor",
                                            (i < 10 ? u"Palette0" : u"Palette") + platform::ToU16(i),
                                            platform::ToU16(1000 + i), ini);
    auto s = Load(dir);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(settings::ColorToIni(s->own.Palette[static_cast<size_t>(i)]), 1000 + i) << i;
    // Written back under the same keys: a second load gives the same colours.
    for (int i = 0; i < 16; ++i)
        s->own.Palette[static_cast<size_t>(i)] = settings::ColorFromIni(2000 + i);
    SaveGrepPalette(*s, platform::kNoWindow);
    // Looks at the file directly, since a wrong key used by both the save and the load would still
    // survive the round trip.
    EXPECT_EQ(platform::GetPrivateProfileString(u"GrepColor", u"Palette10", u"", ini), u"2010");
    auto again = Load(dir);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(settings::ColorToIni(again->own.Palette[static_cast<size_t>(i)]), 2000 + i) << i;
}

// The file search and the column search keep their options apart: each save writes its own mode's
// values under its own keys and leaves the other mode's keys alone, so the next start finds each mode
// as it was left even where the two differ.
TEST(GrepSettings, EachSearchModeStoresItsOwnOptions) {
    // Member pointers let one loop check the same option in both modes.
    struct Flag {
        const char* name;
        uint8_t GrepOwnSettings::*file;
        uint8_t GrepOwnSettings::*column;
    };
    const Flag flags[] = {
        {"ZipFile", &GrepOwnSettings::ZipFileS, &GrepOwnSettings::ZipFileC},
        {"Subfolder", &GrepOwnSettings::SubfolderS, &GrepOwnSettings::SubfolderC},
        {"Aozora", &GrepOwnSettings::AozoraS, &GrepOwnSettings::AozoraC},
        {"IgnoredNote", &GrepOwnSettings::IgnoredNoteS, &GrepOwnSettings::IgnoredNoteC},
        {"Gaiji", &GrepOwnSettings::GaijiS, &GrepOwnSettings::GaijiC},
        {"Accent", &GrepOwnSettings::AccentS, &GrepOwnSettings::AccentC},
    };
    struct Number {
        const char* name;
        int16_t GrepOwnSettings::*file;
        int16_t GrepOwnSettings::*column;
        // The two values differ from each other and from the default 0, so a mixed-up or unsaved
        // option is noticed.
        int16_t fileValue, columnValue;
    };
    const Number numbers[] = {
        {"FileName", &GrepOwnSettings::FileNameS, &GrepOwnSettings::FileNameC, 1, 3},
        {"Encode", &GrepOwnSettings::EncodeS, &GrepOwnSettings::EncodeC, 2, 4},
    };

    TempFolder dir;
    auto s = Load(dir);
    // Every switch is on by default: the file search turns them off, the column search keeps them.
    for (const Flag& f : flags) {
        ASSERT_EQ(s->own.*f.file, 1) << f.name;
        ASSERT_EQ(s->own.*f.column, 1) << f.name;
        s->own.*f.file = 0;
    }
    for (const Number& n : numbers) {
        s->own.*n.file = n.fileValue;
        s->own.*n.column = n.columnValue;
    }

    SaveFileSearchOptions(*s, platform::kNoWindow);
    auto afterFile = Load(dir);
    for (const Flag& f : flags) {
        EXPECT_EQ(afterFile->own.*f.file, 0) << f.name;
        EXPECT_EQ(afterFile->own.*f.column, 1) << f.name << ": the column search was not saved";
    }
    for (const Number& n : numbers) {
        EXPECT_EQ(afterFile->own.*n.file, n.fileValue) << n.name;
        // The column value was already changed in memory, so 0 here shows that the file search's
        // save did not write it.
        EXPECT_EQ(afterFile->own.*n.column, 0) << n.name << ": the column search was not saved";
    }

    // Now the column search too, with its switches the other way round from the file search's.
    for (const Flag& f : flags) {
        // Set in memory but not saved by the column search, so the 0 expected after the next load
        // can only be the value stored earlier.
        s->own.*f.file = 1;
        s->own.*f.column = 0;
    }
    SaveColumnSearchOptions(*s, platform::kNoWindow);
    auto afterBoth = Load(dir);
    for (const Flag& f : flags) {
        EXPECT_EQ(afterBoth->own.*f.file, 0) << f.name << ": the file search keeps what it saved";
        EXPECT_EQ(afterBoth->own.*f.column, 0) << f.name;
    }
    for (const Number& n : numbers) {
        EXPECT_EQ(afterBoth->own.*n.file, n.fileValue) << n.name;
        EXPECT_EQ(afterBoth->own.*n.column, n.columnValue) << n.name;
    }
}

} // namespace
