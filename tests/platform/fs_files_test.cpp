/*
 * Runs the platform file functions on real files and checks listing, wildcard matching, moving,
 * reading, writing and the conversion of names between bytes and UTF-16. The fixture gives each of
 * its tests an empty folder and deletes it afterwards. Paths go to the functions as UTF-16 through
 * P, while std::filesystem prepares and inspects the same files, so a result is mostly not judged
 * by the code that produced it. Where an error code matters, it is read directly after the failing
 * call, before another platform call could replace it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart. Tests within one process
        // share the path, so whatever is left there is removed before the folder is made.
        dir_ = fs::temp_directory_path() / ("rekta-files-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // An empty name gives the folder itself, with a slash at the end.
    std::u16string P(const std::string& name) { return platform::Utf8ToUtf16((dir_ / name).string()); }
    // The stream is a temporary and closes at the end of the statement, so the text is in the file
    // when Touch returns.
    void Touch(const std::string& name, const std::string& text = "x") { std::ofstream(dir_ / name) << text; }
    fs::path dir_;
};

TEST_F(FilesTest, ListingIsSortedWithoutCaseAndFiltered) {
    for (auto n : {"b.TXT", "A.txt", "c.syl", "縦.txt", "a2.txt"})
        Touch(n);
    fs::create_directory(dir_ / "Sub");
    fs::create_directory_symlink(dir_ / "Sub", dir_ / "link");
    auto all = platform::ListDirectory(P(""));
    ASSERT_TRUE(all);
    std::vector<std::u16string> names;
    for (auto& e : *all)
        names.push_back(e.name);
    // Plain code order would put Sub before a2.txt; without case it comes after link. A.txt
    // precedes a2.txt because the full stop sorts before the digit 2.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A.txt", u"a2.txt", u"b.TXT", u"c.syl", u"link", u"Sub",
                                                  u"縦.txt"}));
    // The indexes follow the sorted list above: 4 is link, 5 is Sub. A link to a folder is
    // reported as a link and not as a folder.
    EXPECT_TRUE((*all)[5].isDirectory);
    EXPECT_TRUE((*all)[4].isLink);
    EXPECT_FALSE((*all)[4].isDirectory);
    auto txt = platform::ListDirectory(P(""), u"*.txt");
    ASSERT_TRUE(txt);
    // A.txt, a2.txt, b.TXT and 縦.txt match, so the filter ignores case as well.
    EXPECT_EQ(txt->size(), 4u);
    EXPECT_FALSE(platform::ListDirectory(P("missing")));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
}

// The pattern has to cover the whole name: *.syl rejects a.syl.bak. A star may stand for nothing,
// a question mark takes exactly one character. For *a*b on xxaYYb the first star takes xx and the
// second YY.
TEST_F(FilesTest, PatternMatching) {
    struct Case {
        std::u16string pattern, name;
        bool match;
    } cases[] = {
        {u"*", u"anything", true},
        {u"*.syl", u"My Style.SYL", true},
        {u"*.syl", u"a.syl.bak", false},
        {u"a?c", u"ABC", true},
        {u"a?c", u"ac", false},
        {u"*a*b", u"xxaYYb", true},
        {u"", u"", true},
        {u"", u"a", false},
        {u"**", u"", true},
    };
    for (auto& c : cases)
        EXPECT_EQ(platform::MatchPattern(c.pattern, c.name), c.match) << platform::Utf16ToUtf8(c.name);
}

TEST_F(FilesTest, MoveNeverOverwrites) {
    Touch("a", "A");
    Touch("b", "B");
    EXPECT_FALSE(platform::MoveFile(P("a"), P("b")));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorAlreadyExists);
    EXPECT_TRUE(platform::MoveFile(P("a"), P("c")));
    EXPECT_FALSE(fs::exists(dir_ / "a"));
    // The refused move must also have left the target's content alone.
    std::ifstream in(dir_ / "b");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "B");
    fs::create_directory(dir_ / "d");
    EXPECT_TRUE(platform::MoveFile(P("d"), P("e")));
    EXPECT_TRUE(fs::is_directory(dir_ / "e"));
}

TEST_F(FilesTest, ReadWriteAndFolders) {
    EXPECT_TRUE(platform::WriteNewFile(P("n"), "data", true));
    EXPECT_FALSE(platform::WriteNewFile(P("n"), "other", true));
    EXPECT_EQ(platform::ReadFileBytes(P("n")).value_or(""), "data");
    EXPECT_EQ(platform::ReadFilePrefix(P("n"), 2).value_or(""), "da");
    // The file has four bytes and the limit is three: the read fails as a whole instead of
    // returning a cut piece, which is what ReadFilePrefix is for.
    EXPECT_FALSE(platform::ReadFileBytes(P("n"), 3)); // larger than allowed
    EXPECT_TRUE(platform::CreateDirectories(P("x/y/z")));
    EXPECT_TRUE(platform::IsDirectory(P("x/y/z")));
    EXPECT_FALSE(platform::CreateDirectory(P("x")));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorAlreadyExists);
    platform::SystemTime t{2020, 5, 0, 17, 10, 20, 30, 0};
    EXPECT_TRUE(platform::SetFileTimeLocal(P("n"), t));
    auto ft = fs::last_write_time(dir_ / "n");
    // The file clock may count from another epoch than Unix time, so the value goes through the
    // system clock before the seconds are taken.
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                    std::chrono::file_clock::to_sys(ft).time_since_epoch())
                    .count();
    platform::SystemTime back = platform::SystemTimeFromUnix(secs, 0, true);
    EXPECT_EQ(back.wYear, 2020);
    EXPECT_EQ(back.wMonth, 5);
    EXPECT_EQ(back.wDay, 17);
    EXPECT_EQ(back.wHour, 10);
    EXPECT_EQ(back.wMinute, 20);
    EXPECT_EQ(back.wSecond, 30);
    EXPECT_FALSE(platform::ModuleFileName().empty());
}

// Names as the system has them: what is valid UTF-8 reads as its text (U+FFFD too), every other byte is
// kept and comes back; shown, a part in Windows-31J reads as such, any other kept byte as U+FFFD.
TEST(FileNames, KeptBytesShownNamesAndCleanPaths) {
    // A kept byte b is stored as the code unit 0xDC00 + b, so 0x8F becomes 0xDC8F. ASCII bytes
    // stay as they are, even as the second half of a Windows-31J character: 0x83 0x5C is kept as
    // 0xDC83 and a backslash, and shown as ソ. The literal is split before the c because a hex
    // escape would otherwise swallow it as another digit.
    const struct {
        std::string bytes;
        std::u16string name, shown;
    } names[] = {
        {"/t/a.txt", u"/t/a.txt", u"/t/a.txt"},
        {"/t/\xEF\xBF\xBD.txt", u"/t/\uFFFD.txt", u"/t/\uFFFD.txt"},
        {"/t/\xF0\x9F\x92\x80", u"/t/\U0001F480", u"/t/\U0001F480"}, // its low half is no kept byte
        {"/\x8F\x63\x8F\x91/\x83\x5C.txt",
         u"/\xDC8F"
         u"c\xDC8F\xDC91/\xDC83\\.txt",
         u"/縦書/ソ.txt"},
        {"/t/\xED\xA0\x80", u"/t/\xDCED\xDCA0\xDC80", u"/t/\uFFFD\uFFFD\uFFFD"}, // a surrogate in UTF-8
        // Overlong forms are no UTF-8 either: taken as text they would name another file.
        {"/t/\xE0\x80\xAF", u"/t/\xDCE0\xDC80\xDCAF", u"/t/\x70D9\xFF6F"},
        {"/t/\xF0\x80\x80\x80", u"/t/\xDCF0\xDC80\xDC80\xDC80", u"/t/\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"/t/\xFF\xFEx", u"/t/\xDCFF\xDCFEx", u"/t/\uFFFD\uFFFDx"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.bytes);
        EXPECT_EQ(platform::NameFromNative(n.bytes), n.name);
        // The way back must give the very same bytes, or the file could not be opened again.
        // DisplayName has no such way back, since different bytes can all show as U+FFFD.
        EXPECT_EQ(platform::NativePath(n.name), n.bytes);
        EXPECT_EQ(platform::DisplayName(n.name), n.shown);
    }
    const std::u16string here = platform::GetCurrentDirectory();
    // The single dot and the doubled slash vanish, the two dots take b away, and the slash at the
    // end is dropped.
    EXPECT_EQ(platform::AbsolutePath(u"/a/./b//../c/"), u"/a/c");
    EXPECT_EQ(platform::AbsolutePath(u"/../.."), u"/");
    // A relative path is joined to the current folder; at the root, that folder's own slash must
    // not be doubled.
    EXPECT_EQ(platform::AbsolutePath(u"x/./y"), (here == u"/" ? u"" : here) + u"/x/y");
}

} // namespace
