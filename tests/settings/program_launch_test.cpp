// Starting other programs: templates become argument arrays, selections are cut and encoded, and the
// started programs get exactly those arguments, in the folder asked for, and are collected when they end.
#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "platform/base/strings.h"
#include "settings/ini_settings.h"
#include "settings/program_launch.h"

using namespace settings;
namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::u16string>;

// A template is split into arguments first and its placeholders are filled in afterwards. That
// order is why a path with blanks or quotes remains one argument.
TEST(ProgramLaunchTest, ParameterTemplatesBecomeArguments) {
    struct Case {
        const char* name;
        std::u16string_view tmpl;
        std::u16string_view document;
        int32_t line;
        Args expected;
    };
    // Passed by pointer, so that a call can also go without a voice file, as the last check does.
    const std::u16string voice = u"/app/RektaViewerVoiceIF.txt";
    // For the first row, -Y=%l %f splits at the blank into two pieces, which become -Y=12 and the
    // whole path. A doubled percent sign is not an escape: %%f stays as it is, and its f does not
    // insert the path. A line number keeps nine characters, or ten when negative, so -1234567890
    // loses its sign.
    const Case cases[] = {
        {"line and a path with a blank", u"-Y=%l %f", u"/t/my book.txt", 12, {u"-Y=12", u"/t/my book.txt"}},
        {"capital letters", u"/l %L %F", u"/t/a.txt", 3, {u"/l", u"3", u"/t/a.txt"}},
        {"an unknown letter stays", u"%x %f", u"/t/a.txt", 1, {u"%x", u"/t/a.txt"}},
        {"an unknown letter glued to a placeholder", u"%x%f", u"/t/a.txt", 1, {u"%x/t/a.txt"}},
        {"a final percent sign stays", u"%f %", u"/t/a.txt", 1, {u"/t/a.txt", u"%"}},
        {"a doubled percent sign", u"%%f", u"/t/a.txt", 1, {u"%%f"}},
        {"quotes group and go", u"\"%f\" \"a b\"", u"/t/x y.txt", 1, {u"/t/x y.txt", u"a b"}},
        {"a path cannot make arguments", u"%f", u"/t/a\" -rf \"b.txt", 1, {u"/t/a\" -rf \"b.txt"}},
        {"the line keeps its last nine digits", u"%l", u"", 1234567890, {u"234567890"}},
        {"a negative line keeps ten", u"%l", u"", -123456789, {u"-123456789"}},
        {"a longer negative line loses its sign", u"%l", u"", -1234567890, {u"1234567890"}},
        {"the voice file", u"%v", u"/t/a.txt", 1, {voice}},
        {"an empty template", u"", u"/t/a.txt", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = ExpandParameterTemplate(c.tmpl, c.document, c.line, &voice);
        // Has to stop the test, because the next line dereferences the optional.
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.expected);
    }
    // Without a voice file %v is an ordinary text.
    EXPECT_EQ(*ExpandParameterTemplate(u"%v", u"", 1), Args{u"%v"});
}

TEST(ProgramLaunchTest, TheLimitIsThatOfTheCommandLineText) {
    // 1023 characters with the quotes around the path are allowed, one more is not.
    const std::u16string fits(1021, u'a'), over(1022, u'a');
    // 1021 characters and two quotes make 1023, the largest length accepted.
    EXPECT_TRUE(ExpandParameterTemplate(u"%f", fits, 1).has_value());
    EXPECT_FALSE(ExpandParameterTemplate(u"%f", over, 1).has_value());
    // The same limit holds one level up, where the refusal is passed on as an empty optional.
    EXPECT_FALSE(ExternalProgramArguments(u"/bin/ed", over, u"%f", u"", false, 1).has_value());
}

TEST(ProgramLaunchTest, EditorArgumentsPutTheArchiveParametersFirst) {
    // Element 0 is the program itself. The true flag is what lets -R in; with false the same text
    // is left out.
    EXPECT_EQ(*ExternalProgramArguments(u"/opt/ed", u"/t/b.txt", u"-Y=%l %f", u"-R", true, 12),
              (Args{u"/opt/ed", u"-R", u"-Y=12", u"/t/b.txt"}));
    EXPECT_EQ(*ExternalProgramArguments(u"/opt/ed", u"/t/b.txt", u"-Y=%l %f", u"-R", false, 12),
              (Args{u"/opt/ed", u"-Y=12", u"/t/b.txt"}));
}

TEST(ProgramLaunchTest, ViewerArgumentsCarryEncodingWindowAndStyle) {
    // The last argument joins the fifth parameter, the fourth and the style name, with a hyphen
    // before each. An empty style still leaves its hyphen, giving -3-999-.
    EXPECT_EQ(ViewerArguments(u"/app/RektaViewer", u"/t/a.txt", u"/t/a.zip", 999, 3),
              (Args{u"/app/RektaViewer", u"/t/a.txt", u"/t/a.zip", u"-3-999-"}));
    // An empty archive path keeps its place in the array, so the joined argument is still at index
    // 3. The value -1 brings its own minus sign, hence the two hyphens.
    EXPECT_EQ(ViewerArguments(u"/app/RektaViewer", u"/t/a.txt", u"", 998, -1, u"縦書き")[3],
              u"--1-998-縦書き");
}

TEST(ProgramLaunchTest, SpeechProgramsStartInTheirFolder) {
    EXPECT_EQ(SpeechProgramFolder(u"/opt/softalk/SofTalk"), u"/opt/softalk/");
    // A bare name yields no folder; such a program is then started in the folder the caller gives,
    // as tested further down.
    EXPECT_EQ(SpeechProgramFolder(u"SofTalk"), u"");
}

TEST(ProgramLaunchTest, SelectionTemplatesCutEncodeAndKeepUnknownPercents) {
    struct Case {
        const char* name;
        std::u16string_view tmpl;
        std::u16string selection, clipboard;
        int16_t maxExtract;
        bool address;
        std::u16string expected;
    };
    // Longer than the limit of 160 in the first row, so that the cut shows.
    const std::u16string long500(500, u'雪');
    // Both the selection and the clipboard are cut to maxExtract before they are inserted: with 2,
    // トンネル gives トン. For an address the inserted text is percent-encoded as UTF-8, so 雪 becomes
    // %E9%9B%AA, a blank %20 and an ampersand %26, which keeps it from starting a new query
    // parameter. The template's own characters are not encoded.
    const Case cases[] = {
        {"the selection cut to MaxExtract", u"%s", long500, u"", 160, false, std::u16string(160, u'雪')},
        {"a shorter selection whole", u"%S", u"国境", u"", 160, false, u"国境"},
        {"an empty clipboard inserts nothing", u"[%C]", u"", u"", 160, false, u"[]"},
        {"the clipboard", u"%c", u"", u"トンネル", 2, false, u"トン"},
        {"MaxExtract 0 inserts nothing", u"%s", u"国境", u"", 0, false, u""},
        {"other letters stay", u"%x%", u"a", u"", 160, false, u"%x%"},
        {"into an address the text is encoded", u"https://s.example/?q=%s", u"雪 a&b", u"", 160, true,
         u"https://s.example/?q=%E9%9B%AA%20a%26b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = ExpandSelectionTemplate(c.tmpl, c.selection, c.clipboard, c.maxExtract, c.address);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.expected);
    }
    // maxExtract would let all 9000 characters in, but the expanded text has a limit of its own,
    // and going over it gives no result instead of a shortened one.
    EXPECT_FALSE(ExpandSelectionTemplate(u"%s", std::u16string(9000, u'a'), u"", 9000, false).has_value());
    // The caller passes no address flag here: an https target is recognised as one and gets
    // encoded text.
    auto request = SelectionShellRequest(u"https://s.example/?q=%s", u"", u"雪", u"", 160);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->target, u"https://s.example/?q=%E9%9B%AA");
    request = SelectionShellRequest(u"/opt/dict", u"--word %s", u"a b; rm", u"", 160);
    ASSERT_TRUE(request.has_value());
    // For a program the selection goes in unencoded, and its blank and semicolon do not split it,
    // since no shell reads the arguments.
    EXPECT_EQ(request->arguments, (Args{u"--word", u"a b; rm"}));
}

// A stand-in program that writes its folder and then its arguments, one a line.
class StandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("launch-" + std::to_string(::getpid()));
        fs::create_directories(dir / "tools");
        program = dir / "tools" / "stand-in";
        // The script writes next to itself, through $0, because its working folder is what is
        // being tested. The first redirection starts the file afresh and the later ones append.
        // The temporary stream closes at the end of the statement, so the script is complete
        // before anything runs it.
        std::ofstream(program) << "#!/bin/sh\npwd > \"$0.out\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> "
                                  "\"$0.out\"; done\n";
        // Without the execute permission the script could not be started.
        fs::permissions(program, fs::perms::owner_all);
    }
    void TearDown() override {
        // Some tests make this folder the current one, so the process steps out of it before it is
        // removed.
        fs::current_path("/");
        fs::remove_all(dir);
    }
    // The programs run on their own after the start call returns, so this waits for their output.
    // The first line is the working folder and the rest are the arguments. If nothing appears, the
    // result is empty and the comparison fails.
    std::vector<std::string> Recorded() {
        const fs::path out = program.string() + ".out";
        // Waits at most 300 times 10 ms, about 3 seconds.
        for (int i = 0; i < 300 && !fs::exists(out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The file exists as soon as pwd is redirected, before the arguments are in it, so the
        // script gets a moment to finish.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<std::string> lines;
        std::ifstream in(out);
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    fs::path dir, program;
};

TEST_F(StandInTest, AnEditorStartsInTheFolderGivenAndASpeechProgramInItsOwn) {
    const std::u16string p = platform::Utf8ToUtf16(program.string());
    fs::create_directories(dir / "books");
    const std::u16string books = platform::Utf8ToUtf16((dir / "books").string());
    // Our own current folder is never theirs.
    fs::current_path(dir);
    ASSERT_EQ(StartExternalProgram(p, u"/t/my book.txt", u"-Y=%l %f", u"-R", true, 12, books), 0);
    // The blank in the path has not split it: it is recorded as one line.
    EXPECT_EQ(Recorded(),
              (std::vector<std::string>{(dir / "books").string(), "-R", "-Y=12", "/t/my book.txt"}));
    // Recorded waits only for the file to exist, so an old one would be read at once in place of
    // the new output.
    fs::remove(program.string() + ".out");
    // Books is passed here too, but a program given with its folder starts in that folder.
    ASSERT_EQ(StartSpeechProgram(p, u"/app/RektaViewerVoiceIF.txt", u"/t/a.txt", u"%v", 1, books), 0);
    EXPECT_EQ(Recorded(),
              (std::vector<std::string>{(dir / "tools").string(), "/app/RektaViewerVoiceIF.txt"}));
    // A speech program found on the PATH has no folder of its own: it works in the one given.
    fs::remove(program.string() + ".out");
    const char* old = std::getenv("PATH");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("PATH", ((dir / "tools").string() + ":" + saved).c_str(), 1);
    const int32_t started = StartSpeechProgram(u"stand-in", u"/app/v.txt", u"/t/a.txt", u"%v", 1, books);
    ::setenv("PATH", saved.c_str(), 1);
    // Checked only after PATH is restored, since a failing ASSERT leaves the test at once.
    ASSERT_EQ(started, 0);
    EXPECT_EQ(Recorded(), (std::vector<std::string>{(dir / "books").string(), "/app/v.txt"}));
}

// A document's programs work in its folder; without a local document whose folder exists, at home.
TEST_F(StandInTest, ADocumentsProgramsWorkInItsFolderOrAtHome) {
    fs::create_directories(dir / "home");
    // A blank and characters outside ASCII check that the folder survives the conversion between
    // UTF-8 and UTF-16.
    fs::create_directories(dir / "雪 の本");
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", (dir / "home").string().c_str(), 1);
    const std::string home = (dir / "home").string();
    struct Case {
        std::string document, folder;
    };
    // The file itself need not exist, only its folder: a.txt is never created. A document directly
    // under the root gives / and not an empty text. The clipboard name and the web address have no
    // local folder, so they fall back to home like the missing one.
    const Case cases[] = {
        {(dir / "雪 の本" / "a.txt").string(), (dir / "雪 の本").string()},
        {(dir / "gone" / "a.txt").string(), home},
        {"/a.txt", "/"},
        {"*Clipboard1", home},
        {"https://example.org/a.html", home},
        {"", home},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        EXPECT_EQ(platform::Utf16ToUtf8(DocumentProgramFolder(platform::Utf8ToUtf16(c.document))), c.folder);
    }
    ::setenv("HOME", savedHome.c_str(), 1);
}

// The plain editor's default is a bare program name: it is found on the PATH, as the desktop's opener
// is, and gets the document as its one argument.
TEST_F(StandInTest, TheDefaultPlainEditorIsTheDesktopsOpenerOnThePath) {
    settings::WindowSettings ws;
    settings::SharedSettings ss;
    // The lookup finds no key, so every setting takes its default.
    settings::LoadBlocks([](std::u16string_view,
                            std::u16string_view) -> std::optional<std::u16string> { return std::nullopt; },
                         false, ws, ss);
    fs::rename(program, dir / "tools" / "xdg-open");
    // Recorded derives the output file's name from program, so it has to follow the rename.
    program = dir / "tools" / "xdg-open";
    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";
    ::setenv("PATH", ((dir / "tools").string() + ":" + saved).c_str(), 1);
    fs::current_path(dir);
    // Kept in a variable so that PATH can be restored before the result is checked.
    const int32_t started =
        StartExternalProgram(Text(ss.ProgramPath3), u"/t/my book.txt", Text(ss.Param3), Text(ss.Zparam3),
                             false, 3, platform::Utf8ToUtf16(dir.string()));
    ::setenv("PATH", saved.c_str(), 1);
    ASSERT_EQ(started, 0);
    EXPECT_EQ(Recorded(), (std::vector<std::string>{dir.string(), "/t/my book.txt"}));
}

TEST_F(StandInTest, AProgramThatCannotStartIsReportedAndStartedOnesAreCollected) {
    // A failed start gives a positive code, while an empty program path gives -1.
    EXPECT_GT(StartExternalProgram(u"/nonexistent/editor", u"/t/a.txt", u"%f", u"", false, 1, u"/"), 0);
    EXPECT_EQ(StartExternalProgram(u"", u"/t/a.txt", u"%f", u"", false, 1, u"/"), -1);
    // A program of the user and one of ours (which ends before it could answer): the same collection.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(StartUserProgram({u"/bin/true"}));
        ASSERT_TRUE(StartProgram({u"/bin/true"}));
    }
    EXPECT_FALSE(StartProgram({u"/nonexistent/viewer"}));
    // No zombie child of this process stays once they ended, and none counts as running.
    auto zombies = [] {
        int n = 0;
        const std::string me = std::to_string(::getpid());
        // Each process has a folder in /proc whose stat file reads: id, name in parentheses,
        // state, parent id.
        for (const auto& e : fs::directory_iterator("/proc")) {
            std::ifstream stat(e.path() / "stat");
            std::string line;
            // Entries that are not processes, and processes that have just gone, give no line.
            if (!std::getline(stat, line)) continue;
            // The name may itself hold blanks and parentheses, so the last closing one marks its
            // end. From 812 (a) b) Z 700 the text two characters further on is Z 700, which gives
            // the state and the parent.
            const size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(line.substr(close + 2));
            std::string state, ppid;
            rest >> state >> ppid;
            if (ppid == me && state == "Z") ++n;
        }
        return n;
    };
    int left = zombies();
    // Up to 100 rounds of 20 ms, about 2 seconds. ReapStartedPrograms has not been called here
    // yet, so the children must be collected without the test asking for it.
    for (int i = 0; i < 100 && left > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left = zombies();
    }
    EXPECT_EQ(left, 0);
    // The return value is the number of programs still counted as running; the loop gives the
    // count time to reach 0.
    for (int i = 0; i < 100 && ReapStartedPrograms() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReapStartedPrograms(), 0);
}

} // namespace
