/*
 * Checks reading and writing of INI files, both as parsed text and as exact bytes on disk. Each
 * test works on a.ini in a folder of its own: it puts bytes there or lets a write create them,
 * then reads back through a fresh Load or compares the raw file. A write changes one key and must
 * leave the other lines as they were, in the encoding the file had. The last tests cover what
 * happens around the file: open readers, links, and several processes writing at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/base/strings.h"
#include "platform/profile/ini_file.h"

namespace fs = std::filesystem;
using platform::IniFile;

namespace {

// Gives the bytes of a UTF-16 file, low byte first, after the mark FF FE. The letter 縦 is U+7E26,
// so it comes out as 26 7E.
std::string Utf16File(std::u16string_view text) {
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs side by side apart. The folder is removed
        // first because a run that crashed may have left one with the same name.
        dir_ = fs::temp_directory_path() / ("rekta-profile-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = platform::Utf8ToUtf16((dir_ / "a.ini").string());
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Returns the raw bytes without any decoding, so the mark, the line ends and the blanks can
    // all be compared.
    std::string Bytes() {
        std::ifstream in(dir_ / "a.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before the next call opens it.
    void Put(const std::string& bytes) { std::ofstream(dir_ / "a.ini", std::ios::binary) << bytes; }
    fs::path dir_;
    std::u16string path_;
};

TEST_F(ProfileTest, ReadingRules) {
    // Blanks around names and values are dropped before the quotes are looked at, so the padded
    // face name comes out bare. The last line has no line end and must still count.
    IniFile ini = IniFile::Parse(Utf16File(u"[Font]\r\n"
                                           u"  FaceNameMain =  \"ＭＳ 明朝\"  \r\n"
                                           u";Size=99\r\n"
                                           u"Size=12abc\r\n"
                                           u"size=13\r\n"
                                           u"Neg=-9999\r\n"
                                           u"Empty=\r\n"
                                           u"Quoted=\"\"\r\n"
                                           u"Lone=\"\r\n"
                                           u"[font]\r\n"
                                           u"Later=1\r\n"
                                           u"[Other]\n"
                                           u"Bare=x"));
    // Section and key names are matched without regard to case, while the value keeps its own.
    EXPECT_EQ(ini.GetString(u"FONT", u"facenamemain", u"d"), u"ＭＳ 明朝");
    EXPECT_EQ(ini.GetInt(u"Font", u"Size", 5), 12); // first of duplicates, leading integer
    EXPECT_EQ(ini.GetInt(u"Font", u";Size", 5), 5); // comments never match
    EXPECT_EQ(ini.GetInt(u"Font", u"Neg", 0), -9999);
    // A key that is there but holds no number gives 0; the default of 5 is only for a key that is
    // absent. The string read next follows the same rule and gives the empty value.
    EXPECT_EQ(ini.GetInt(u"Font", u"Empty", 5), 0); // present without a number
    EXPECT_EQ(ini.GetString(u"Font", u"Empty", u"d"), u"");
    EXPECT_EQ(ini.GetString(u"Font", u"Quoted", u"d"), u""); // the pair goes, nothing is left
    EXPECT_EQ(ini.GetString(u"Font", u"Lone", u"d"), u"\""); // one quote is no pair
    EXPECT_EQ(ini.GetInt(u"Font", u"Missing", 7), 7);
    EXPECT_EQ(ini.GetString(u"Other", u"Bare", u""), u"x");
    EXPECT_FALSE(ini.Find(u"Nope", u"Bare"));
}

TEST_F(ProfileTest, WriteCreatesUtf16FileWithBom) {
    ASSERT_TRUE(platform::EnsureIniFile(path_));
    // A new file holds nothing but the byte order mark, which makes later writes keep it as
    // UTF-16.
    EXPECT_EQ(Bytes(), "\xFF\xFE");
    ASSERT_TRUE(platform::WritePrivateProfileString(u"Font", u"FaceNameMain", u"縦", path_));
    EXPECT_EQ(Bytes(), Utf16File(u"[Font]\r\nFaceNameMain=縦\r\n"));
    EXPECT_EQ(platform::GetPrivateProfileString(u"font", u"facenamemain", u"", path_), u"縦");
    // A writer that finds no file creates it too.
    fs::remove(dir_ / "a.ini");
    ASSERT_TRUE(platform::WritePrivateProfileString(u"S", u"K", u"1", path_));
    EXPECT_EQ(Bytes(), Utf16File(u"[S]\r\nK=1\r\n"));
}

TEST_F(ProfileTest, WriteKeepsEveryOtherLine) {
    // The text mixes three kinds of line end, odd spacing and a last line without an end, so that
    // any tidying by the writer shows up in the comparison.
    const std::u16string original = u"; comment line\r\n"
                                    u"[Page]\r\n"
                                    u"PageSizeSel = 2 \r\n"
                                    u"Odd  spacing=\"q\"\r\n"
                                    u"\r\n"
                                    u"[Font]\n"
                                    u"FontSizeMain=10.5\n"
                                    u"[Tail]\r"
                                    u"X=1";
    Put(Utf16File(original));
    // Everything up to the equals sign stays as typed, including the blank before it and the case
    // of the name. What follows is replaced whole: "PageSizeSel = 2 " becomes "PageSizeSel =7".
    ASSERT_TRUE(platform::WritePrivateProfileString(u"page", u"pagesizesel", u"7", path_));
    // A new key goes at the end of its section and gets CR LF, even where the lines around it end
    // in LF alone.
    ASSERT_TRUE(platform::WritePrivateProfileString(u"Font", u"New", u"n", path_));
    // The last line had no end of its own, so it is given one first; otherwise Y=2 would run on
    // into X=1.
    ASSERT_TRUE(platform::WritePrivateProfileString(u"Tail", u"Y", u"2", path_));
    // A section that does not exist yet is added at the end of the file.
    ASSERT_TRUE(platform::WritePrivateProfileString(u"Added", u"Z", u"3", path_));
    EXPECT_EQ(Bytes(), Utf16File(u"; comment line\r\n"
                                 u"[Page]\r\n"
                                 u"PageSizeSel =7\r\n"
                                 u"Odd  spacing=\"q\"\r\n"
                                 u"\r\n"
                                 u"[Font]\n"
                                 u"FontSizeMain=10.5\n"
                                 u"New=n\r\n"
                                 u"[Tail]\r"
                                 u"X=1\r\n"
                                 u"Y=2\r\n"
                                 u"[Added]\r\n"
                                 u"Z=3\r\n"));
    // Removing a key removes only its line.
    ASSERT_TRUE(platform::WritePrivateProfileString(u"Font", u"New", std::nullopt, path_));
    // Looks for the key itself and not for its value, since a line left behind with an empty value
    // would read as an empty string too.
    EXPECT_FALSE(platform::IniFile::Load(path_).Find(u"Font", u"New"));
    EXPECT_EQ(platform::IniFile::Load(path_).GetString(u"Font", u"FontSizeMain", u""), u"10.5");
}

TEST_F(ProfileTest, ValuesCannotAddLines) {
    ASSERT_TRUE(platform::WritePrivateProfileString(u"Font", u"FaceNameMain",
                                                    u"x\r\n[OtherSetting]\r\nProgramPath1=evil", path_));
    IniFile ini = IniFile::Load(path_);
    // The value is cut at its first line break. Written as given, the rest would have become a
    // section and a key of its own.
    EXPECT_EQ(ini.GetString(u"Font", u"FaceNameMain", u""), u"x");
    EXPECT_FALSE(ini.Find(u"OtherSetting", u"ProgramPath1"));
}

// Files that are not what we write still read without harm, and writing keeps their encoding.
TEST_F(ProfileTest, BadInput) {
    // Each case has a file's bytes, the key to look up and the value expected. Each of the three
    // invalid UTF-8 bytes becomes one U+FFFD, and an odd byte at the end of a UTF-16 file does not
    // reach the value. A section line without its closing bracket opens no section, so the key
    // under it is not found.
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string key, want;
    } cases[] = {
        {"utf-8 without BOM", "[S]\nK=値\n", u"K", u"値"},
        {"utf-8 with BOM", "\xEF\xBB\xBF[S]\r\nK=v", u"K", u"v"},
        {"odd utf-16 length", Utf16File(u"[S]\r\nK=v") + "\x41", u"K", u"v"},
        {"invalid utf-8", "[S]\nK=\xFF\xFE\xFD\n", u"K", u"\uFFFD\uFFFD\uFFFD"},
        {"unterminated section", "[S\nK=v\n", u"K", u""},
        {"nul inside", std::string("[S]\nK=a\0b\n", 11), u"K", std::u16string(u"a\0b", 3)},
        {"empty", "", u"K", u""},
        {"only BOM", "\xFF\xFE", u"K", u""},
    };
    // Reads, writes another key, then reads both. The second look at the old key shows that
    // rewriting a damaged file did not change what it says.
    for (const Case& c : cases) {
        Put(c.bytes);
        EXPECT_EQ(IniFile::Load(path_).GetString(u"S", c.key, u""), c.want) << c.name;
        ASSERT_TRUE(platform::WritePrivateProfileString(u"S", u"W", u"1", path_)) << c.name;
        IniFile after = IniFile::Load(path_);
        EXPECT_EQ(after.GetString(u"S", u"W", u""), u"1") << c.name;
        EXPECT_EQ(after.GetString(u"S", c.key, u""), c.want) << c.name;
    }
    // A huge number saturates instead of wrapping.
    Put(Utf16File(u"[S]\r\nK=99999999999999999999\r\nN=-99999999999999999999\r\n"));
    EXPECT_EQ(IniFile::Load(path_).GetInt(u"S", u"K", 0), INT32_MAX);
    EXPECT_EQ(IniFile::Load(path_).GetInt(u"S", u"N", 0), INT32_MIN);
}

TEST_F(ProfileTest, ReplacementIsAtomicAndFollowsLinks) {
    Put(Utf16File(u"[S]\r\nK=old\r\n"));
    // A reader that opened the old file keeps reading it whole while a writer replaces it.
    std::ifstream reader(dir_ / "a.ini", std::ios::binary);
    ASSERT_TRUE(platform::WritePrivateProfileString(u"S", u"K", u"new", path_));
    // The stream was opened before the write and is read only now. It still gives the old text
    // because the new file took over the name; writing into the old file in place would have shown
    // through here.
    std::string old(std::istreambuf_iterator<char>(reader), {});
    EXPECT_EQ(old, Utf16File(u"[S]\r\nK=old\r\n"));
    EXPECT_EQ(IniFile::Load(path_).GetString(u"S", u"K", u""), u"new");
    // A whole-file write (a style file) is locked and atomic the same way.
    ASSERT_TRUE(platform::ReplaceFileLocked(platform::Utf8ToUtf16((dir_ / "b.syl").string()), "style"));
    // Neither temporary files nor lock files are left beside the files written.
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir_))
        names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.ini", "b.syl"}));
    // Writing through a link updates the file it names and keeps the link.
    fs::create_symlink(dir_ / "a.ini", dir_ / "link.ini");
    std::u16string link = platform::Utf8ToUtf16((dir_ / "link.ini").string());
    // The link has to be resolved before the file is replaced. Renaming over the link itself would
    // leave a plain file in its place and a.ini unchanged.
    ASSERT_TRUE(platform::WritePrivateProfileString(u"S", u"L", u"1", link));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.ini"));
    EXPECT_EQ(IniFile::Load(path_).GetString(u"S", u"L", u""), u"1");
    // A folder in the file's place is never replaced.
    std::u16string folder = platform::Utf8ToUtf16(dir_.string());
    // The path names an existing folder, so the write must report failure and leave it standing.
    EXPECT_FALSE(platform::WritePrivateProfileString(u"S", u"K", u"v", folder));
    EXPECT_TRUE(fs::is_directory(dir_));
}

// A write reads the whole file, changes one key and puts a new file in its place. Without a lock
// held across all of that, two writers could start from the same text and the later one would drop
// the other's key. Four processes write 40 keys each, and all 160 must be there at the end.
TEST_F(ProfileTest, ConcurrentWritersKeepEachOthersKeys) {
    constexpr int kWriters = 4, kKeys = 40;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int k = 0; k < kKeys; ++k) {
                std::u16string key = u"W" + platform::ToU16(w) + u"K" + platform::ToU16(k);
                // The result is gathered with &= so that one failed write does not stop the
                // remaining ones.
                ok &= platform::WritePrivateProfileString(u"S", key, platform::ToU16(k), path_);
            }
            // The child leaves by _exit so that it does not go on with the test run or reach
            // TearDown, which would remove the folder under the other writers. Its exit code is
            // the only result the parent gets.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    // All children are waited for before the file is loaded, so the check sees the final state.
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    IniFile ini = IniFile::Load(path_);
    // The default is -1 because 0 is a real value here, that of each writer's first key.
    for (int w = 0; w < kWriters; ++w)
        for (int k = 0; k < kKeys; ++k)
            EXPECT_EQ(ini.GetInt(u"S", u"W" + platform::ToU16(w) + u"K" + platform::ToU16(k), -1), k);
}

} // namespace
