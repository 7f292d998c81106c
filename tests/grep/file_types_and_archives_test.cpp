/*
 * Tests how a file-type field becomes patterns for matching file names, and how the ZIP files of
 * one folder are unpacked into another. The pattern tests build from a field, then read the stored
 * patterns or match names through them. The archive tests write ZIP files into a temporary folder,
 * expand them into a second one, and judge the run by its return value, the files on disk and the
 * budget and callback in its control.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../settings/support/zip_maker.h"
#include "grep/archive_expansion.h"
#include "grep/file_type_patterns.h"
#include "platform/fs/files.h"
#include "support/grep_fixtures.h"

namespace {

using namespace grep;
using grep::testing::TempFolder;
using grep::testing::WriteBytes;

// Drops the empty slots, so a comparison sees just the patterns in use, in order.
std::vector<std::u16string> Built(const FileTypePatterns& p) {
    std::vector<std::u16string> out;
    for (const auto& s : p)
        if (!s.empty()) out.push_back(s);
    return out;
}

TEST(FileTypePatterns, WordsBecomePatterns) {
    FileTypePatterns p;
    EXPECT_TRUE(BuildFileTypePatterns(u"*.txt \"my notes?.htm\"", p));
    EXPECT_EQ(Built(p), (std::vector<std::u16string>{u".*[.]txt", u"my notes.[.]htm"}));
    // A missing closing quote fails the build, yet the words are still stored, the open one
    // included.
    EXPECT_FALSE(BuildFileTypePatterns(u"*.txt \"open", p));
    EXPECT_EQ(Built(p), (std::vector<std::u16string>{u".*[.]txt", u"open"}));
    for (std::u16string bad : {u"a/b", u"a:b", u"<", u">", u"a\\b", u"a|b"})
        EXPECT_FALSE(BuildFileTypePatterns(bad, p)) << platform::Utf16ToUtf8(bad);
    // A blank field is no error, it just gives no pattern. p is reused throughout, so each build
    // also has to replace what the one before left.
    EXPECT_TRUE(BuildFileTypePatterns(u"", p));
    EXPECT_TRUE(Built(p).empty());
    EXPECT_TRUE(BuildFileTypePatterns(u"   ", p));
    EXPECT_TRUE(Built(p).empty());
    EXPECT_TRUE(BuildFileTypePatterns(u"a^b", p));
    EXPECT_EQ(Built(p)[0], u"a\\^b");
}

TEST(FileTypePatterns, WholeNamesMatchIgnoringCase) {
    struct Case {
        std::u16string field, name;
        bool match;
    } cases[] = {
        {u"*.TXT", u"a.txt", true},      {u"a?c", u"abc", true},          {u"a?c", u"a.c", true},
        {u"a?c", u"ac", false},          {u"*.txt", u"a.txt.bak", false}, {u"a^b", u"a^b", true},
        {u"a^b", u"axb", false},         {u"x.* *.md", u"y.md", true},    {u"(1)*", u"(1)a", true},
        {u"", u"a.txt", false},          {u"*.txt", u"ÀB.TXT", true},     {u"a?c", u"abcd", false},
        {u"\"a b\"*.md", u"x.md", true}, {u"\"a b\"*.md", u"a b", true}, // a closing quote ends its word
    };
    // A match must cover the whole name: a?c becomes a.c, which takes abc but neither ac nor abcd.
    for (const Case& c : cases) {
        FileTypePatterns p;
        BuildFileTypePatterns(c.field, p);
        EXPECT_EQ(FileNameMatcher(p).Matches(c.name), c.match)
            << platform::Utf16ToUtf8(c.field) << " " << platform::Utf16ToUtf8(c.name);
    }
}

TEST(ArchiveExpansion, ArchivesGoToTheirOwnFolders) {
    TempFolder search, work;
    testzip::MakeZip(search.File("a.zip"), {{"one.txt", "first"}, {"../x.txt", "out"}});
    // a.zip and a.ZIP both unpack into the folder a, so their entries meet there; the file system
    // has to tell the two names apart.
    testzip::MakeZip(search.File("a.ZIP"), {{"one.txt", "second"}, {"two.dat", "bin"}});
    testzip::MakeZip(search.File("b.ZiP"), {{"sub/c.txt", "c"}});
    WriteBytes(search.File(".zip"), "not an archive");
    std::filesystem::create_directories(search.File("deep"));
    testzip::MakeZip(search.File("deep/d.zip"), {{"d.txt", "d"}});
    // Put there before the run: both archives carry a one.txt, and neither may replace this one.
    WriteBytes(work.File("a/one.txt"), "kept");
    const std::u16string before = platform::GetCurrentDirectory();

    ExpansionControl none;
    EXPECT_EQ(ExpandZipFilesInTree(work.U16File(""), search.U16File(""), false, none), 1);
    EXPECT_EQ(platform::GetCurrentDirectory(), before);
    EXPECT_EQ(*platform::ReadFileBytes(work.U16File("a/one.txt")), "kept"); // never overwritten
    EXPECT_TRUE(platform::PathExists(work.U16File("a/two.dat")));           // every extension
    EXPECT_TRUE(platform::PathExists(work.U16File("b/sub/c.txt")));
    // Taken from the folder a, ../x.txt would land here.
    EXPECT_FALSE(platform::PathExists(work.U16File("x.txt")));
    EXPECT_FALSE(platform::PathExists(work.U16File("deep")));

    EXPECT_EQ(ExpandZipFilesInTree(work.U16File(""), search.U16File(""), true, none), 1);
    EXPECT_TRUE(platform::PathExists(work.U16File("deep/d/d.txt")));

    ExpansionControl abort;
    abort.aborted = [] { return true; };
    EXPECT_EQ(ExpandZipFilesInTree(work.U16File(""), search.U16File(""), true, abort), 0);
}

TEST(ArchiveExpansion, ARunsArchivesShareOneBudget) {
    // Each archive alone is under the cap; together they are not: what is past the run's total is
    // refused entry by entry, counted as passed over, and written nowhere.
    TempFolder search, work;
    for (const char* name : {"a.zip", "b.zip", "c.zip"})
        testzip::MakeZip(search.File(name), {{"t.txt", std::string(400, 'x')}, {"u.txt", "small"}});
    ExpansionBudget budget;
    // Each archive holds 400 + 5 bytes. Two make 810; the third's 400 would give 1210, over the
    // limit, and is refused, while its 5 bytes bring the total to 815.
    budget.limit = 1000;
    ExpansionControl control;
    control.budget = &budget;
    std::vector<int> skipped;
    control.expanded = [&](std::u16string_view, const ArchiveExpansion& e) {
        skipped.push_back(e.skippedEntries);
    };
    EXPECT_EQ(ExpandZipFilesInTree(work.U16File(""), search.U16File(""), false, control), 1);
    // Sorted so that the test does not depend on which archive comes last and has its entry
    // refused; their contents are alike.
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(budget.written, 815u); // the last archive's small entry still fits
    uint64_t bytes = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(work.File("")))
        if (e.is_regular_file()) bytes += e.file_size();
    EXPECT_EQ(bytes, 815u);
}

} // namespace
