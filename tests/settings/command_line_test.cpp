/*
 * Feeds command lines to CreateAppSettings and compares the document, the options and the derived
 * paths it stores. Lines arrive in three ways: written out as text, rebuilt from an argument list
 * by BuildCommandLine, or set for the process with SetCommandLineArgs and picked up by the
 * overload without parameters. An option that isn't given shows as -1 for charSelect and
 * lineOption and as 999 for windowNumber. Some tests also change the disk, the current folder or
 * the process arguments, and put these in order again before they end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "settings/app_settings.h"
#include "settings/command_line.h"

namespace {

using settings::Text;

struct Parsed {
    std::u16string document, fileName, extra, style;
    int charSelect, window, line;
};

// The fields are copied into strings of their own, so the result stays valid after app is gone.
Parsed Parse(std::u16string_view line) {
    auto app = settings::CreateAppSettings(line);
    return {std::u16string(Text(app->documentPath)),
            std::u16string(Text(app->documentFileName)),
            std::u16string(Text(app->extraPath)),
            std::u16string(Text(app->styleName)),
            app->charSelect,
            app->windowNumber,
            app->lineOption};
}

// Two kinds of path are derived. The ini, db, log, srp and html files take the program's own name
// with another extension, while Favorite.db, Folder.db and the other programs have fixed names in
// the program's folder.
TEST(CommandLine, ProgramPathAloneDerivesEveryPath) {
    auto app = settings::CreateAppSettings(u"\"/app/RektaViewer\"");
    EXPECT_EQ(app->windowNumber, 999);
    EXPECT_EQ(app->charSelect, -1);
    EXPECT_EQ(app->lineOption, -1);
    EXPECT_EQ(Text(app->documentPath), u"");
    EXPECT_EQ(Text(app->programPath), u"/app/RektaViewer");
    EXPECT_EQ(Text(app->iniPath), u"/app/RektaViewer.ini");
    EXPECT_EQ(Text(app->historyDbPath), u"/app/RektaViewer.db");
    EXPECT_EQ(Text(app->findHistoryPath), u"/app/RektaViewer.log");
    EXPECT_EQ(Text(app->scrapbookPath), u"/app/Scrapbook/RektaViewer.srp");
    EXPECT_EQ(Text(app->imageFolder), u"/app/Image/");
    EXPECT_EQ(Text(app->helpPath), u"/app/Help/RektaViewer.html");
    EXPECT_EQ(Text(app->catalogueProgramPath), u"/app/青空ヴェンダロア");
    EXPECT_EQ(Text(app->searchProgramPath), u"/app/kibGrep");
    EXPECT_EQ(Text(app->favoriteDbPath), u"/app/Favorite.db");
    EXPECT_EQ(Text(app->fontFallbackDbPath), u"/app/FontFallback.db");
    EXPECT_EQ(Text(app->folderDbPath), u"/app/Folder.db");
    EXPECT_FALSE(settings::IsScrapbookWindow(*app));
    // A Windows-style name keeps working: ".exe" is replaced.
    EXPECT_EQ(settings::ReplaceProgramExtension(u"/x/RektaViewer.exe", u"db"), u"/x/RektaViewer.db");
}

// The cases fix this order: a quoted document, an optional quoted second path, then a tail
// -charSelect-window-style whose style runs to the end of the line, blanks included. An empty
// number counts as 0, so "--1-999-x" gives 0, 1 and the style "999-x". After an unquoted document
// the tail is ignored. %L= may stand before or after the document; non-digits in it are skipped,
// so "1x2" gives 12, and the result is at least 1.
TEST(CommandLine, Grammar) {
    // Ends in a blank because the program path must be set off from what follows. The last case
    // leaves the blank out, and everything after the program is then ignored.
    const std::u16string p = u"\"/app/RektaViewer\" ";
    struct Case {
        std::u16string line;
        Parsed want;
    } cases[] = {
        {p + u"\"\" -0-888", {u"", u"", u"", u"", 0, 888, -1}},
        {p + u"\"/t/a.txt\" \"\" -5-3-My Style", {u"/t/a.txt", u"a.txt", u"", u"My Style", 5, 3, -1}},
        {p + u"\"/t/a.txt\" \"/t/b.zip\" -5-3-x", {u"/t/a.txt", u"a.txt", u"/t/b.zip", u"x", 5, 3, -1}},
        {p + u"\"/t/a.txt\" --1-999-x", {u"/t/a.txt", u"a.txt", u"", u"999-x", 0, 1, -1}},
        {p + u"%L=120 \"/t/a.txt\"", {u"/t/a.txt", u"a.txt", u"", u"", -1, 999, 120}},
        {p + u"\"/t/a.txt\" %l=120", {u"/t/a.txt", u"a.txt", u"", u"", -1, 999, 120}},
        {p + u"%L=0 \"a.txt\"", {u"a.txt", u"a.txt", u"", u"", -1, 999, 1}},
        {p + u"%L=x \"a.txt\"", {u"a.txt", u"a.txt", u"", u"", -1, 999, 1}},
        {p + u"%L=1x2 \"a.txt\"", {u"a.txt", u"a.txt", u"", u"", -1, 999, 12}},
        {p + u"/t/a.txt -5-3", {u"/t/a.txt", u"a.txt", u"", u"", -1, 999, -1}},
        {p + u"/t/a.txt %L=7 -5-3", {u"/t/a.txt", u"a.txt", u"", u"", -1, 999, 7}},
        {p + u"\"/t/a.txt\" junk -2", {u"/t/a.txt", u"a.txt", u"", u"", 2, 999, -1}},
        {p + u"\"/t/a.txt\" -2", {u"/t/a.txt", u"a.txt", u"", u"", 2, 999, -1}},
        {p + u"a.txt", {u"a.txt", u"a.txt", u"", u"", -1, 999, -1}},
        {p + u"\"a.txt\"", {u"a.txt", u"a.txt", u"", u"", -1, 999, -1}},
        {p + u"\"/t/unclosed -5-3", {u"/t/unclosed -5-3", u"unclosed -5-3", u"", u"", -1, 999, -1}},
        {p + u"%L=5", {u"", u"", u"", u"", -1, 999, 5}},
        // Numbers are read from at most nine characters and clamped to 16 bits.
        {p + u"\"a\" -1234567890-99999-s", {u"a", u"a", u"", u"s", 32767, 32767, -1}},
        {p + u"\"a\" -5-3-" + std::u16string(80, u'n'),
         {u"a", u"a", u"", std::u16string(64, u'n'), 5, 3, -1}},
        {u"\"/app/RektaViewer\"\"x\" -5-3", {u"", u"", u"", u"", -1, 999, -1}},
    };
    for (const Case& c : cases) {
        Parsed got = Parse(c.line);
        // Converted to UTF-8 so that a failure prints a readable command line.
        std::string line = platform::Utf16ToUtf8(c.line);
        EXPECT_EQ(got.document, c.want.document) << line;
        EXPECT_EQ(got.fileName, c.want.fileName) << line;
        EXPECT_EQ(got.extra, c.want.extra) << line;
        EXPECT_EQ(got.style, c.want.style) << line;
        EXPECT_EQ(got.charSelect, c.want.charSelect) << line;
        EXPECT_EQ(got.window, c.want.window) << line;
        EXPECT_EQ(got.line, c.want.line) << line;
    }
}

// Both paths are cut to 511 characters, yet the tail behind them is still read. The file name is
// taken from the uncut document: the cut one is a slash and 510 letters, which would give a name
// of 510, not 511.
TEST(CommandLine, OverlongItemsStayInTheirFields) {
    std::u16string longPath(2000, u'a');
    auto app = settings::CreateAppSettings(u"\"/app/RektaViewer\" \"/" + longPath + u"\" \"" + longPath +
                                           u"\" -1-2-s");
    EXPECT_EQ(Text(app->documentPath).size(), 511u);
    EXPECT_EQ(Text(app->documentFileName).size(), 511u);
    EXPECT_EQ(Text(app->extraPath).size(), 511u);
    EXPECT_EQ(app->charSelect, 1);
}

// With no slash in the program path the derived paths get no folder in front, not even "./" or a
// leading slash.
TEST(CommandLine, ProgramWithoutFolderGivesRelativePaths) {
    auto app = settings::CreateAppSettings(u"RektaViewer");
    EXPECT_EQ(Text(app->scrapbookPath), u"Scrapbook/RektaViewer.srp");
    EXPECT_EQ(Text(app->iniPath), u"RektaViewer.ini");
}

// CreateAppSettings makes these folders itself, as a side effect of parsing, so the program path
// here points into a scratch folder.
TEST(CommandLine, CreatesFoldersBesideTheProgram) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("rekta-cl-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::u16string program = platform::Utf8ToUtf16((dir / "RektaViewer").string());
    auto app = settings::CreateAppSettings(u"\"" + program + u"\"");
    EXPECT_TRUE(fs::is_directory(dir / "Scrapbook"));
    EXPECT_TRUE(fs::is_directory(dir / "Image"));
    EXPECT_TRUE(fs::is_directory(dir / "Style"));
    fs::remove_all(dir);
}

// What the user types and what our programs pass, through the argv rebuild.
TEST(CommandLine, FromArgv) {
    struct Case {
        std::vector<std::string> argv;
        std::u16string document;
        int line, charSelect, window;
        std::u16string style;
    } cases[] = {
        {{"RektaViewer", "%L=120", "a.txt"}, u"a.txt", 120, -1, 999, u""},
        {{"RektaViewer", "a.txt", "%l=120"}, u"a.txt", 120, -1, 999, u""},
        {{"/app/RektaViewer", "/t/a b.txt", "", "-5-3-Style name"}, u"/t/a b.txt", -1, 5, 3, u"Style name"},
        {{"/app/RektaViewer", "", "-0-888"}, u"", -1, 0, 888, u""},
    };
    // The empty argument in the third case holds the place of the second path. The document with a
    // blank in its name must come back as one item.
    for (const Case& c : cases) {
        auto app = settings::CreateAppSettings(platform::BuildCommandLine(c.argv));
        EXPECT_EQ(Text(app->documentPath), c.document) << c.argv[1];
        EXPECT_EQ(app->lineOption, c.line) << c.argv[1];
        EXPECT_EQ(app->charSelect, c.charSelect);
        EXPECT_EQ(app->windowNumber, c.window);
        EXPECT_EQ(Text(app->styleName), c.style);
    }
}

// A document name reaches the window as that very file whatever its bytes, and nothing in it is read as
// the window's options: the rebuilt command line parses back to the name, with the options of the tail.
TEST(CommandLine, EveryNameParsesBackWhole) {
    const struct {
        const char* what;
        // Held as raw bytes, because some of these names aren't valid UTF-8 and must still come
        // back byte for byte.
        std::string name;
    } names[] = {
        {"a quote", "/t/q\"b.txt"},
        {"quotes and an option tail", "/t/x.txt\" \"\" -0-888- \""},
        {"bytes that are not UTF-8", "/t/\x8F\x63\x82\xA0.txt"},
        {"a cut UTF-8 character", "/t/\xE7\xB8.txt"},
        {"U+FFFD itself", "/t/\xEF\xBF\xBD.txt"},
        {"a leading dash", "-0-888-x.txt"},
        {"blanks", "/t/a  b .txt"},
        {"a line option's look", "%L=5 x.txt"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.what);
        // What the programs pass (kibGrep's and a drop's new viewer) and what a user types.
        const std::vector<std::string> argvs[] = {
            {"/app/RektaViewer", n.name, "", "-2-999-My Style"},
            {"/app/RektaViewer", n.name},
            {"/app/RektaViewer", "%L=7", n.name},
        };
        for (const auto& argv : argvs) {
            auto app = settings::CreateAppSettings(platform::BuildCommandLine(argv));
            // The stored text must turn back into the exact bytes, and must also equal what
            // NameFromNative makes of them, so that one file has the same text by either route.
            EXPECT_EQ(platform::NativePath(Text(app->documentPath)), n.name);
            EXPECT_EQ(Text(app->documentPath), platform::NameFromNative(n.name));
            // Just the four-argument form carries a tail. The name "-0-888-x.txt" would show up
            // here as charSelect 0 and window 888 if it were read as options.
            const bool tail = argv.size() == 4;
            EXPECT_EQ(app->charSelect, tail ? 2 : -1);
            EXPECT_EQ(app->windowNumber, 999);
            EXPECT_EQ(Text(app->styleName), tail ? u"My Style" : u"");
            // 7 may come from the separate argument alone. If the name "%L=5 x.txt" were taken for
            // an option, this would be 5.
            EXPECT_EQ(app->lineOption, argv[1] == "%L=7" ? 7 : -1);
            EXPECT_EQ(Text(app->extraPath), u"");
        }
    }
    // A program path holding a quote keeps its folder.
    auto app = settings::CreateAppSettings(platform::BuildCommandLine({"/a\"p/RektaViewer", "/t/a.txt"}));
    EXPECT_EQ(Text(app->iniPath), u"/a\"p/RektaViewer.ini");
    EXPECT_EQ(Text(app->documentPath), u"/t/a.txt");
}

// The program's own start keeps a relative document by its absolute path (its pictures are looked up
// beside it, and only from an absolute path).
TEST(CommandLine, TheProgramsStartMakesARelativeDocumentAbsolute) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("rekta-cl-rel-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir); // where the test started may be gone (an earlier test's folder)
    // Read back from the system instead of taken from dir, since the temporary folder may be
    // reached through a symbolic link and the current folder is then reported under its resolved
    // name.
    const std::u16string here = platform::Utf8ToUtf16(fs::current_path().string());
    // Neither sub nor any other folder in these paths is created here, so dots and doubled slashes
    // must be resolved from the text. The clipboard name and the web address aren't file paths and
    // stay as typed.
    const struct {
        std::string typed;
        std::u16string kept;
    } cases[] = {
        {"t.txt", here + u"/t.txt"},
        {"./sub/t.txt", here + u"/sub/t.txt"},
        // One file has one name: the history and the registry never see "." or "..".
        {"../t.txt", here.substr(0, here.rfind(u'/')) + u"/t.txt"},
        {"./sub/../t.txt", here + u"/t.txt"},
        {"/abs/./x//../t.txt", u"/abs/t.txt"},
        {"/abs/t.txt", u"/abs/t.txt"},
        {"*Clipboard1", u"*Clipboard1"},
        {"https://example.com/a.html", u"https://example.com/a.html"},
        {"", u""},
        {std::string(600, 'n'), std::u16string(511, u'n')}, // does not fit: kept as typed, cut
    };
    for (const auto& c : cases) {
        platform::SetCommandLineArgs(std::vector<std::string>{"/app/RektaViewer", c.typed});
        // The overload without parameters takes its line from the process arguments. The one given
        // a line leaves a relative document as it is, as the "a.txt" cases in Grammar show.
        auto app = settings::CreateAppSettings();
        EXPECT_EQ(Text(app->documentPath), c.kept) << c.typed;
    }
    // The arguments belong to the whole process, so they are emptied for the tests that follow.
    platform::SetCommandLineArgs(std::vector<std::string>{});
    // Leave the folder before deleting it, or the process would be left with a current folder that
    // no longer exists.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
}

} // namespace
