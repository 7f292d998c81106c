/*
 * Checks unpacking archives into the work folder, extracting them to a given folder, and the
 * helpers for joining paths, deleting trees and finding texts. Each test that touches the disk
 * starts with a ProgramFolder, builds its archives with MakeZip, then looks both at the returned
 * list and at what lies on disk. UnpackZipToTemp clears and refills the list it is given, so one
 * list serves several calls in a row. The order of the unpacking steps matters where archives
 * share a name, because each call meets the folders the earlier ones left.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "settings/archive_extract.h"
#include "settings/work_folder.h"
#include "support/settings_fixture.h"
#include "support/zip_maker.h"

namespace fs = std::filesystem;

namespace {

using testsettings::ProgramFolder;
using testzip::Entry;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Cuts the base off by length without checking that it is there, so each path must start with it.
// Joining in list order lets one comparison cover both the names and their order.
std::string Names(const std::vector<std::u16string>& files, const std::u16string& base) {
    std::string out;
    for (auto& f : files)
        out += platform::Utf16ToUtf8(f.substr(base.size())) + ";";
    return out;
}

TEST(UnpackZipToTemp, NamesSafetyAndDocument) {
    ProgramFolder dir;
    const std::string zip = (dir.path() / "book.zip").string();
    // "縦書き.txt" in CP932, the same name flagged UTF-8 under another folder, and hostile names.
    ASSERT_TRUE(testzip::MakeZip(zip, {{"\x8f\x63\x8f\x91\x82\xab.txt", "cp932", false},
                                       {"utf8/\xe6\xa8\xaa\xe6\x9b\xb8\xe3\x81\x8d.txt", "utf8", true},
                                       {"../evil.txt", "evil", false},
                                       {"c:evil.txt", "colon", false},
                                       {"/abs.txt", "abs", false},
                                       {"a/../../evil2.txt", "evil", false},
                                       {"notes.md", "md", false}}));
    std::vector<std::u16string> files;
    int n = settings::UnpackZipToTemp(platform::Utf8ToUtf16(zip), files);
    // The archive's name without its extension becomes the folder: book.zip unpacks to "/book/".
    const std::u16string base = settings::WorkFolder() + u"/book/";
    // Of seven entries, four have names that lead out of the folder or carry a drive letter or
    // root, and notes.md is not a text to show, which leaves two.
    ASSERT_EQ(n, 2);
    // The text in the subfolder comes first although the archive stores it second, so the list
    // follows the folder walk and not the archive.
    EXPECT_EQ(Names(files, base), "utf8/横書き.txt;縦書き.txt;");
    fs::path sub = platform::Utf16ToUtf8(base);
    EXPECT_EQ(Read(sub / "縦書き.txt"), "cp932");
    EXPECT_EQ(Read(sub / "utf8/横書き.txt"), "utf8");
    EXPECT_FALSE(fs::exists(sub / "notes.md"));
    // From the "book" folder, "../evil.txt" would land here, one level up.
    EXPECT_FALSE(fs::exists(fs::path(platform::Utf16ToUtf8(settings::WorkFolder())) / "evil.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "runtime/rekta/evil2.txt"));
    EXPECT_FALSE(fs::exists("/abs.txt"));
    // The archive's folder became the current directory.
    EXPECT_EQ(fs::current_path(), dir.path());
    // Each file has the entry's time.
    auto t = std::chrono::system_clock::to_time_t(
        std::chrono::file_clock::to_sys(fs::last_write_time(sub / "縦書き.txt")));
    struct tm tm {};
    // ZIP times carry no zone and are taken as local time, so the hour must read 10 wherever the
    // test runs. The month again counts from 0.
    localtime_r(&t, &tm);
    EXPECT_EQ(tm.tm_year + 1900, 2020);
    EXPECT_EQ(tm.tm_mon, 4);
    EXPECT_EQ(tm.tm_hour, 10);
}

TEST(UnpackZipToTemp, ListsAtMostFiftyAndNoneWithoutTexts) {
    ProgramFolder dir;
    std::vector<Entry> many;
    // Starting at 100 keeps every number at three digits, so name order and number order agree:
    // t100 to t159.
    for (int i = 0; i < 60; ++i)
        many.push_back({"t" + std::to_string(100 + i) + ".txt", "x"});
    const std::string zip = (dir.path() / "many.zip").string();
    ASSERT_TRUE(testzip::MakeZip(zip, many));
    std::vector<std::u16string> files;
    EXPECT_EQ(settings::UnpackZipToTemp(platform::Utf8ToUtf16(zip), files), 50);
    EXPECT_EQ(files.size(), 50u);
    // The fiftieth name in order is 100 + 49.
    EXPECT_TRUE(files.back().ends_with(u"t149.txt"));

    const std::string images = (dir.path() / "images.zip").string();
    ASSERT_TRUE(testzip::MakeZip(images, {{"a.png", "p"}, {"b.JPEG", "j"}}));
    // The list still holds fifty names from the call before; an archive without texts must empty
    // it and not just return 0.
    EXPECT_EQ(settings::UnpackZipToTemp(platform::Utf8ToUtf16(images), files), 0);
    EXPECT_TRUE(files.empty());
    // Pictures are unpacked even when there is no text to list, and the extension counts in either
    // case.
    EXPECT_TRUE(fs::exists(platform::Utf16ToUtf8(settings::WorkFolder() + u"/images/b.JPEG")));
    // Not an archive at all: nothing, no crash.
    dir.WriteFile("broken.zip", "PK\x03\x04 not really");
    EXPECT_EQ(settings::UnpackZipToTemp(dir.Path16("broken.zip"), files), 0);
}

// A second archive of the same name must not show the first one's texts.
TEST(UnpackZipToTemp, SameNameReplacesOrMovesAside) {
    ProgramFolder dir;
    fs::create_directories(dir.path() / "one");
    fs::create_directories(dir.path() / "two");
    ASSERT_TRUE(testzip::MakeZip((dir.path() / "one/book.zip").string(), {{"old.txt", "old"}}));
    ASSERT_TRUE(testzip::MakeZip((dir.path() / "two/book.zip").string(), {{"new.txt", "new"}}));
    std::vector<std::u16string> files;
    ASSERT_EQ(settings::UnpackZipToTemp(dir.Path16("one/book.zip"), files), 1);
    ASSERT_EQ(settings::UnpackZipToTemp(dir.Path16("two/book.zip"), files), 1);
    // Nothing reports the folder as in use here, so the second book.zip takes over "book" and the
    // first one's text goes with the old contents.
    EXPECT_EQ(files[0], settings::WorkFolder() + u"/book/new.txt");
    EXPECT_FALSE(fs::exists(platform::Utf16ToUtf8(settings::WorkFolder() + u"/book/old.txt")));

    // While a window shows a document from the folder, the next archive goes beside it.
    auto inUse = [](std::u16string_view folder) { return folder.ends_with(u"/book"); };
    ASSERT_EQ(settings::UnpackZipToTemp(dir.Path16("one/book.zip"), files, inUse), 1);
    EXPECT_EQ(files[0], settings::WorkFolder() + u"/book~2/old.txt");
    EXPECT_TRUE(fs::exists(platform::Utf16ToUtf8(settings::WorkFolder() + u"/book/new.txt")));
    // The moved-aside path maps back to the one the text would have had with "book" free, so a
    // document keeps one identity wherever its archive was unpacked.
    EXPECT_EQ(settings::UsualWorkPath(files[0]), settings::WorkFolder() + u"/book/old.txt");
    // A path outside the work folder comes back unchanged, even though its folder ends in "~2".
    EXPECT_EQ(settings::UsualWorkPath(u"/t/book~2/a.txt"), u"/t/book~2/a.txt");
    // An archive whose own name ends in "~3" keeps its name: its texts are not another archive's.
    ASSERT_TRUE(testzip::MakeZip((dir.path() / "two/book~3.zip").string(), {{"own.txt", "own"}}));
    ASSERT_EQ(settings::UnpackZipToTemp(dir.Path16("two/book~3.zip"), files), 1);
    EXPECT_EQ(files[0], settings::WorkFolder() + u"/book~3/own.txt");
    // The suffix alone does not decide: this folder belongs to an archive really called "book~3",
    // so there is nothing to map back.
    EXPECT_EQ(settings::UsualWorkPath(files[0]), files[0]);
    // The folder "book~2" taken by the archive "book~2.zip" itself is no longer moved aside.
    ASSERT_TRUE(testzip::MakeZip((dir.path() / "two/book~2.zip").string(), {{"mine.txt", "m"}}));
    ASSERT_EQ(settings::UnpackZipToTemp(dir.Path16("two/book~2.zip"), files), 1);
    EXPECT_EQ(files[0], settings::WorkFolder() + u"/book~2/mine.txt");
    // The same folder mapped to "book" a few steps earlier. Since book~2.zip took it over, its
    // paths stand for themselves, so the answer has to follow the latest unpacking.
    EXPECT_EQ(settings::UsualWorkPath(files[0]), files[0]);

    // Archives named like the books' folder or the download cache never empty them.
    const std::u16string books = settings::WorkFolder() + u"/ePub/kept.xhtml";
    // The folder is made by hand with a file in it, so that emptying it would show.
    fs::create_directories(platform::Utf16ToUtf8(settings::WorkFolder() + u"/ePub"));
    std::ofstream(platform::Utf16ToUtf8(books)) << "book";
    for (const char* name : {"ePub.zip", "web.ZIP"}) {
        ASSERT_TRUE(testzip::MakeZip((dir.path() / name).string(), {{"t.txt", "t"}}));
        ASSERT_EQ(settings::UnpackZipToTemp(dir.Path16(name), files), 1) << name;
        // No callback is passed, yet both archives go to a "~2" folder: the names are reserved in
        // themselves, and "web.ZIP" shows that an upper-case extension is cut off as well.
        EXPECT_TRUE(files[0].ends_with(u"~2/t.txt")) << platform::Utf16ToUtf8(files[0]);
    }
    EXPECT_TRUE(fs::exists(platform::Utf16ToUtf8(books)));
    // This has to come after the check on the kept book, as it removes the work folder with
    // everything in it.
    EXPECT_TRUE(settings::ClearTempFolder());
    EXPECT_FALSE(fs::exists(platform::Utf16ToUtf8(settings::WorkFolder())));
}

TEST(ExtractArchiveEntries, AllFilesFoldersAndNoOverwrite) {
    ProgramFolder dir;
    const std::string zip = (dir.path() / "e.zip").string();
    ASSERT_TRUE(testzip::MakeZip(zip, {{"a.txt", "A"},
                                       {"b.JPEG", "B"},
                                       {"c.md", "C"},
                                       {"img/d.png", "D"},
                                       {"x/y/e.txt", "E"},
                                       {"empty/", ""},
                                       {"x\\z\\f.txt", "F"},
                                       {"bad\xff\xfe.txt", "G", true}}));
    fs::create_directories(dir.path() / "text");
    {
        // The inner block closes the archive before the test goes on to change the extracted
        // files.
        settings::ZipArchive archive(platform::Utf8ToUtf16(zip));
        ASSERT_NE(archive.get(), nullptr);
        // With allFiles 0 only texts and pictures are written, which is why c.md is expected to be
        // absent below.
        EXPECT_EQ(settings::ExtractArchiveEntries(archive.get(), 0, dir.Path16("text")), 0);
    }
    // The last name was stored with backslashes; they count as separators, so it arrives as
    // x/z/f.txt.
    for (auto n : {"a.txt", "b.JPEG", "img/d.png", "x/y/e.txt", "x/z/f.txt"})
        EXPECT_TRUE(fs::exists(dir.path() / "text" / n)) << n;
    EXPECT_FALSE(fs::exists(dir.path() / "text/c.md"));
    // An entry that is only a folder name still creates its folder.
    EXPECT_TRUE(fs::is_directory(dir.path() / "text/empty"));
    // A name flagged UTF-8 that is not UTF-8 is read as CP932 (ｿ and a broken lead).
    EXPECT_EQ(settings::DecodeEntryName("\x83\x5c", false), u"ソ");
    EXPECT_EQ(settings::DecodeEntryName("\xe3\x81\x82", true), u"あ");

    // A second extraction writes nothing; an existing file and a planted link stay as they are.
    std::ofstream(dir.path() / "text/a.txt") << "mine";
    fs::create_directories(dir.path() / "elsewhere");
    fs::remove_all(dir.path() / "text/img");
    // The folder "img" is now a link to "elsewhere". If extraction followed it, img/d.png would be
    // written there, outside the target.
    fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "text/img");
    {
        settings::ZipArchive archive(platform::Utf8ToUtf16(zip));
        settings::ExtractArchiveEntries(archive.get(), 1, dir.Path16("text"));
    }
    EXPECT_EQ(Read(dir.path() / "text/a.txt"), "mine");
    EXPECT_TRUE(fs::exists(dir.path() / "text/c.md")); // every file with allFiles 1
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere/d.png"));
}

TEST(ExtractArchiveEntries, Containment) {
    // Names are judged by where they end up, not by whether they contain "..": "a/../b.txt" goes
    // down and up again and gives /w/b.txt, while "a\\..\\..\\x" ends one level above and is
    // refused. Single dots and doubled slashes drop out, so "./a//b" gives /w/a/b.
    struct Case {
        std::u16string name;
        bool inside;
        std::u16string joined;
    } cases[] = {
        {u"a/b.txt", true, u"/w/a/b.txt"}, {u"a/../b.txt", true, u"/w/b.txt"}, {u"../x.txt", false, u""},
        {u"C:/x.txt", false, u""},         {u"\\x.txt", false, u""},           {u"/x.txt", false, u""},
        {u"a\\..\\..\\x", false, u""},     {u"./a//b", true, u"/w/a/b"},       {u"..", false, u""},
    };
    for (auto& c : cases) {
        std::u16string joined;
        EXPECT_EQ(settings::JoinArchivePath(u"/w", c.name, &joined), c.inside)
            << platform::Utf16ToUtf8(c.name);
        // The joined path is compared only for accepted names; what a refusal leaves in it is not
        // part of the check.
        if (c.inside) {
            EXPECT_EQ(joined, c.joined);
        }
    }
}

TEST(DeleteFolderTree, RemovesLinksNotTheirTargets) {
    ProgramFolder dir;
    fs::create_directories(dir.path() / "tree/sub/deeper");
    fs::create_directories(dir.path() / "keep");
    std::ofstream(dir.path() / "keep/precious.txt") << "x";
    std::ofstream(dir.path() / "tree/sub/f.txt") << "x";
    // One link to a folder and one to a file sit inside the tree, at different depths. Following
    // either could cost the text in "keep".
    fs::create_directory_symlink(dir.path() / "keep", dir.path() / "tree/sub/link");
    fs::create_symlink(dir.path() / "keep/precious.txt", dir.path() / "tree/filelink");
    EXPECT_TRUE(settings::DeleteFolderTree(dir.Path16("tree")));
    EXPECT_FALSE(fs::exists(dir.path() / "tree"));
    EXPECT_TRUE(fs::exists(dir.path() / "keep/precious.txt"));
    // A link given as the folder itself is removed, not followed.
    fs::create_directory_symlink(dir.path() / "keep", dir.path() / "alias");
    EXPECT_TRUE(settings::DeleteFolderTree(dir.Path16("alias")));
    EXPECT_TRUE(fs::exists(dir.path() / "keep/precious.txt"));
    // A folder that does not exist is reported as false, unlike one that was removed.
    EXPECT_FALSE(settings::DeleteFolderTree(dir.Path16("missing")));
}

TEST(FindFirstTextFile, DepthFirstInNameOrder) {
    ProgramFolder dir;
    // Three of the five count: "B.TXT" matches in spite of its case, ".txt" has no name before the
    // extension, and "d.text" has another extension.
    for (auto n : {"w/B.TXT", "w/a/z.txt", "w/c.txt", "w/.txt", "w/d.text"})
        dir.WriteFile(n, "x");
    std::vector<std::u16string> files;
    int count = 0;
    EXPECT_TRUE(settings::FindFirstTextFile(dir.Path16("w/"), count, files));
    EXPECT_EQ(count, 3);
    // The text in subfolder "a" comes before the files beside that folder.
    EXPECT_EQ(Names(files, dir.Path16("w/")), "a/z.txt;B.TXT;c.txt;");
    // Links are passed over: one to a text outside, one back to the folder itself (followed, it would
    // never end).
    dir.WriteFile("outside.txt", "x");
    fs::create_symlink(dir.path() / "outside.txt", dir.path() / "w/link.txt");
    fs::create_directory_symlink(dir.path() / "w", dir.path() / "w/loop");
    // List and count are both reset, so the second walk is judged on its own and not on results
    // left from the first.
    files.clear();
    count = 0;
    EXPECT_TRUE(settings::FindFirstTextFile(dir.Path16("w/"), count, files));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Names(files, dir.Path16("w/")), "a/z.txt;B.TXT;c.txt;");
}

} // namespace
