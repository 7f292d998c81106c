// The catalogue program's command line, paths, settings and their writers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "catalogue/catalogue_context.h"
#include "catalogue/catalogue_writers.h"
#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/message_box.h"
#include "support/catalogue_fixture.h"

using namespace catalogue;
using cattest::ProgramFolder;

namespace {

// Binary mode keeps the byte order mark and the line ends as they are on disk. A file that cannot
// be opened gives an empty string, because the iterator then starts at its end.
std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// The parser takes the quotes off the program path, reads the number after the dash as the mode
// and falls back to 895 when there is no argument. A quoted and an unquoted path must give the
// same program, and the ini path is that program path with ".ini" added.
TEST(CatalogueCommandLine, ModesAndIniPath) {
    struct Case {
        std::u16string line;
        int16_t mode;
        std::u16string program;
    } cases[] = {
        {u"\"/app/青空ヴェンダロア\"", 895, u"/app/青空ヴェンダロア"},
        {u"/app/青空ヴェンダロア", 895, u"/app/青空ヴェンダロア"},
        {u"\"/app/青空ヴェンダロア\" -896", 896, u"/app/青空ヴェンダロア"},
        {u"\"/app/青空ヴェンダロア\" -7", 7, u"/app/青空ヴェンダロア"},
        {u"/app/X -896", 896, u"/app/X"},
        // As the viewer starts it: argv rebuilt, the window's number quoted as the first argument.
        {platform::BuildCommandLine({"/app/青空ヴェンダロア", "-896"}), 896, u"/app/青空ヴェンダロア"},
    };
    for (const Case& c : cases) {
        std::u16string program, ini;
        // No case expects 0, so a parser that left the mode alone would fail even on the lines
        // without a number.
        int16_t mode = 0;
        ParseCatalogueCommandLine(c.line, program, ini, mode);
        EXPECT_EQ(mode, c.mode) << platform::Utf16ToUtf8(c.line);
        EXPECT_EQ(program, c.program);
        EXPECT_EQ(ini, c.program + u".ini");
        // Everything in this context but the mode is at its default, so the answer rests on the
        // mode alone: true for 895, false for 896 and 7.
        CatalogueContext context;
        context.mode = mode;
        EXPECT_EQ(IsIndexWindow(context), c.mode == 895);
    }
}

// Started as "./青空ヴェンダロア" the paths stay in the starting folder after the current folder changes.
TEST(CatalogueCommandLine, ARelativeProgramPathIsMadeAbsolute) {
    // Read before parsing, because the expected paths are built from the folder the test runs in.
    // "./" must disappear and "bin/" must stay. A bare name without a slash is not placed in this
    // folder at all: it resolves to the running module's own path.
    const std::u16string here = platform::GetCurrentDirectory();
    struct Case {
        std::u16string line, program;
    } cases[] = {
        {u"./青空ヴェンダロア -896", here + u"/青空ヴェンダロア"},
        {u"\"bin/青空ヴェンダロア\"", here + u"/bin/青空ヴェンダロア"},
        {u"青空ヴェンダロア", platform::ModuleFileName()},
    };
    for (const Case& c : cases) {
        std::u16string program, ini;
        int16_t mode = 0;
        ParseCatalogueCommandLine(c.line, program, ini, mode);
        EXPECT_EQ(program, c.program) << platform::Utf16ToUtf8(c.line);
        EXPECT_EQ(ini, c.program + u".ini");
    }
}

// The program is called X here to separate the two rules: the ini file takes its name from the
// program, while the databases, the index archive, the folders and the viewer keep fixed names
// beside it.
TEST(CatalogueCommandLine, PathsFollowTheFolderNotTheProgramName) {
    ProgramFolder folder;
    CatalogueContext c;
    std::u16string dir = platform::Utf8ToUtf16(folder.Path().string()) + u"/";
    InitCatalogueContext(c, u"\"" + dir + u"X\" -896");
    EXPECT_EQ(c.iniPath, dir + u"X.ini");
    EXPECT_EQ(c.catalogueDatabasePath, dir + u"Vendalore.db");
    EXPECT_EQ(c.pageCountDatabasePath, dir + u"VendalorePages.db");
    EXPECT_EQ(c.indexArchivePath, dir + u"Index/AozoraIndex.zip");
    EXPECT_EQ(c.downloadFolder, dir + u"Download/");
    EXPECT_EQ(c.viewerPath, dir + u"RektaViewer");
    // Initialising the context must leave both folders in place, so that later code can write into
    // them without creating them first.
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "Index"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "Download"));
    // Mode 896 keeps its window keys under Bookshelf; the writer tests below find those of the
    // default window under Index.
    EXPECT_EQ(WindowSection(c), u"Bookshelf");
}

// The first half loads from a fresh folder that has no ini file yet, so every value checked there
// is a built-in default. The second half writes an ini file for each case and loads again.
TEST(CatalogueSettings, DefaultsAndLimits) {
    ProgramFolder folder;
    auto data = cattest::MakeWindowData(folder);
    const CatalogueSettings& s = data->context.settings;
    EXPECT_EQ(s.faceNameMain, u"游ゴシック");
    EXPECT_EQ(s.styleName, u"青空 縦 見開 @游明朝 40桁17行 全");
    EXPECT_EQ(s.maxDownloadX, 3);
    EXPECT_EQ(s.indexServer, u"https://www.aozora.gr.jp");
    EXPECT_TRUE(s.pageCountServer.empty());
    const int32_t columns[10] = {0, 153, 210, 633, 720, 840, 933, 1000, 1106, 1193};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(s.columnPositions[i], columns[i]) << i;

    // Values out of range are replaced by the default, not moved to the nearest limit:
    // MaxDownloadX=10 gives 3, FaceMainBold=2 gives 0, and CategoryQuery 7 and -1 both give 0.
    // MaxDownloadX=0 is a legal value and stays 0. The last case leaves two sections out, which
    // gives their defaults.
    struct Case {
        const char* ini;
        int32_t maxDownload;
        uint8_t bold;
        int16_t categoryQuery;
    } cases[] = {
        {"[Setting]\r\nMaxDownloadX=10\r\n[Font]\r\nFaceMainBold=2\r\n[Index]\r\nCategoryQuery=7\r\n", 3, 0,
         0},
        {"[Setting]\r\nMaxDownloadX=0\r\n[Font]\r\nFaceMainBold=1\r\n[Index]\r\nCategoryQuery=-1\r\n", 0, 1,
         0},
        {"[Index]\r\nCategoryQuery=3\r\n", 3, 0, 3},
    };
    for (const Case& c : cases) {
        // The file has to be written before the window data is made, since the settings are loaded
        // at that point. The query state is loaded by a call of its own.
        folder.WriteIni(c.ini);
        auto d = cattest::MakeWindowData(folder);
        CatalogueQueryState q;
        LoadCatalogueQueryState(d->context, q);
        EXPECT_EQ(d->context.settings.maxDownloadX, c.maxDownload) << c.ini;
        EXPECT_EQ(d->context.settings.faceMainBold, c.bold) << c.ini;
        EXPECT_EQ(q.categoryQuery, c.categoryQuery) << c.ini;
    }
}

TEST(CatalogueSettings, OlderSystemsTakeTheOlderFaces) {
    ProgramFolder folder;
    ::setenv("REKTA_WINVER", "6.2", 1);
    // The defaults are chosen while the window data is made, so the variable has to be set by now.
    // It belongs to the whole process and is removed straight afterwards, or later tests would get
    // the older faces too.
    auto data = cattest::MakeWindowData(folder);
    ::unsetenv("REKTA_WINVER");
    EXPECT_EQ(data->context.settings.faceNameMain, u"メイリオ");
    EXPECT_EQ(data->context.settings.styleName, u"青空 縦 見開 @メイリオ 12");
}

// Letter case does not matter, but something must stand before the extension: ".zip" alone is
// refused.
TEST(CatalogueSettings, EndsWithZip) {
    EXPECT_TRUE(EndsWithZip(u"a.zip"));
    EXPECT_TRUE(EndsWithZip(u"B.ZiP"));
    EXPECT_FALSE(EndsWithZip(u".zip"));
    EXPECT_FALSE(EndsWithZip(u"a.zipx"));
}

// Three writers run one after another on the same file. The checks at the end read keys from each
// of them, which shows that a later writer keeps what an earlier one stored.
TEST(CatalogueWriters, FirstWriterCreatesTheFileLaterOnesAddKeys) {
    ProgramFolder folder;
    auto data = cattest::MakeWindowData(folder);
    CatalogueContext& c = data->context;
    auto ini = folder.Path() / "青空ヴェンダロア.ini";
    ASSERT_FALSE(std::filesystem::exists(ini));
    c.settings.columnPositions[9] = 12345; // five digits stay whole
    ASSERT_TRUE(SaveCatalogueColumnPositions(c, 0));
    // FF FE is the byte order mark of little-endian UTF-16, so the writer that creates the file
    // also decides its encoding.
    EXPECT_EQ(ReadBytes(ini).substr(0, 2), "\xFF\xFE");
    ASSERT_TRUE(SaveCatalogueWindowPosition(c, 0, platform::Rect{-1234, 20, 100, 100}));
    CatalogueQueryState q;
    q.authorId = 1234567;
    q.queryString = u"やま";
    ASSERT_TRUE(SaveNarrowingQueryState(c, q, 0));
    platform::IniFile file = platform::IniFile::Load(c.iniPath);
    // The keys count from one with two digits while the array counts from zero: columnPositions[9]
    // is Pos10, and columnPositions[1], still at its default of 153, is Pos02.
    EXPECT_EQ(file.GetString(u"Index", u"Pos10", u""), u"12345");
    EXPECT_EQ(file.GetString(u"Index", u"Pos02", u""), u"153");
    EXPECT_EQ(file.GetString(u"Index", u"WindowPositionX", u""), u"-1234");
    EXPECT_EQ(file.GetString(u"Index", u"AuthorId", u""), u"1234567");
    EXPECT_EQ(file.GetString(u"Index", u"QueryString", u""), u"やま");
    EXPECT_EQ(file.GetString(u"Index", u"CategoryQuery", u""), u"0");
}

// What the query commands wrote is what the next start reads back, field by field.
TEST(CatalogueWriters, SavedQueriesComeBackAsTheyWere) {
    ProgramFolder folder;
    auto data = cattest::MakeWindowData(folder);
    CatalogueContext& c = data->context;
    CatalogueQueryState q;
    q.queryNewKana = 1;
    q.queryAuthorType = 2;
    q.querySelect = 1;
    q.queryString = u"やま";
    q.authorId = 4567;
    ASSERT_TRUE(SaveNarrowingQueryState(c, q, 0));
    // A second state object receives the values, so that what is compared comes from the file and
    // not from the state that was saved.
    CatalogueQueryState back;
    LoadCatalogueQueryState(c, back);
    EXPECT_EQ(back.queryNewKana, 1);
    EXPECT_EQ(back.queryAuthorType, 2);
    EXPECT_EQ(back.querySelect, 1);
    EXPECT_EQ(back.queryString, u"やま");
    EXPECT_EQ(back.authorId, 4567);
    EXPECT_EQ(back.categoryQuery, 0);

    q.categoryParm = u"K91%";
    // The test never sets q.categoryQuery: the writer that is called decides the kind the next
    // start finds. Narrowing reads back as 0, category as 1, new works as 2 and access ranking as
    // 3.
    ASSERT_TRUE(SaveCategoryQueryState(c, q, 0));
    LoadCatalogueQueryState(c, back);
    EXPECT_EQ(back.categoryParm, u"K91%");
    EXPECT_EQ(back.categoryQuery, 1);
    EXPECT_EQ(back.querySelect, 1) << "the category query keeps the narrowing fields";
    ASSERT_TRUE(SaveNewWorksQueryState(c, q, 0));
    LoadCatalogueQueryState(c, back);
    EXPECT_EQ(back.categoryQuery, 2);
    ASSERT_TRUE(SaveAccessRankingQueryState(c, q, 0));
    LoadCatalogueQueryState(c, back);
    EXPECT_EQ(back.categoryQuery, 3);
}

// The window's own keys go to the section of its mode, Bookshelf for 896, while fonts and general
// settings go to the shared Font and Setting sections.
TEST(CatalogueWriters, ExportWritesTheWindowsSectionAndTheSharedOnes) {
    ProgramFolder folder;
    auto data = cattest::MakeWindowData(folder, 896);
    CatalogueContext& c = data->context;
    c.settings.dpiPreset = 12;
    c.settings.windowSizeX = 1000;
    // A font-only change reaches the file only with the export.
    c.settings.faceNameMain = u"メイリオ";
    ASSERT_TRUE(SaveCatalogueStyleName(c, 0));
    // The fallback "none" coming back proves that the style writer did not store the face name.
    EXPECT_EQ(platform::IniFile::Load(c.iniPath).GetString(u"Font", u"FaceNameMain", u"none"), u"none");
    platform::ClearRecordedMessageBoxes();
    ASSERT_TRUE(WriteCatalogueSettingsExport(c, 0));
    platform::IniFile file = platform::IniFile::Load(c.iniPath);
    EXPECT_EQ(file.GetString(u"Font", u"FaceNameMain", u""), u"メイリオ");
    EXPECT_EQ(file.GetString(u"Font", u"FontSizeMain", u""), u"10.5");
    EXPECT_EQ(file.GetString(u"Setting", u"DpiPreset", u""), u"12");
    EXPECT_EQ(file.GetString(u"Setting", u"DpiX", u""), u"96.00000");
    EXPECT_EQ(file.GetString(u"Bookshelf", u"WindowSizeX", u""), u"1000");
    // The size must not also turn up under the other window's section, where it would change that
    // window at its next start.
    EXPECT_FALSE(file.Find(u"Index", u"WindowSizeX").has_value());
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, u"初期設定ファイルを出力しました!");
    EXPECT_EQ(boxes.back().title, u"青空ヴェンダロア");
}

TEST(CatalogueWriters, AnUnwritableFileShowsItsPlace) {
    ProgramFolder folder;
    auto data = cattest::MakeWindowData(folder);
    // The folder "missing" is never created, so the file cannot be opened for writing. The writer
    // must then return false and show exactly one message box.
    data->context.iniPath = platform::Utf8ToUtf16((folder.Path() / "missing" / "x.ini").string());
    platform::ClearRecordedMessageBoxes();
    EXPECT_FALSE(SaveCatalogueNavBarSwitch(data->context, 0));
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"構成ファイルが開けません Place=2143"), std::u16string::npos);
}
