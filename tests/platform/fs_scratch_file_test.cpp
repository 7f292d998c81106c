/*
 * Checks the scratch file: bytes are appended, read back from any offset, and vanish with the
 * object without a name ever showing in the folder. It also checks where the file is put: CreateIn
 * takes the folder it is given, while Create tries TMPDIR first and moves on when that folder is
 * missing or kept in memory. Those cases depend on the machine's file systems, so they look at the
 * type with statfs and skip what cannot be tested there.
 */
#include <gtest/gtest.h>

#include <sys/statfs.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../support/scoped_env.h"
#include "../support/test_folder.h"
#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/fs/scratch_file.h"

namespace fs = std::filesystem;

namespace {

class ScratchFileTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = rekta_test::FreshTestFolder("rekta-scratch"); }
    void TearDown() override { fs::remove_all(dir_); }
    std::u16string Dir() const { return platform::Utf8ToUtf16(dir_.string()); }
    fs::path dir_;
};

TEST_F(ScratchFileTest, BytesComeBackFromAnyPlaceAndNothingIsLeftInTheFolder) {
    // Passing true also accepts a folder kept in memory, so this test works wherever the test
    // folder lies.
    auto file = platform::ScratchFile::CreateIn(Dir(), true);
    ASSERT_TRUE(file);
    EXPECT_TRUE(fs::is_empty(dir_)); // no name in the folder, so nothing to clean up after a crash
    std::string all;
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 0 to 999 before the number is added: i = 27 gives 999 letters and then
        // 27. Changing letters and numbers make bytes from a wrong offset show up.
        std::string piece(static_cast<size_t>(i * 37 % 1000), static_cast<char>('a' + i % 26));
        piece += std::to_string(i);
        ASSERT_TRUE(file->Append(piece.data(), piece.size()));
        all += piece;
    }
    ASSERT_TRUE(file->Append("", 0));
    EXPECT_EQ(file->Size(), all.size());
    for (size_t at : {size_t(0), size_t(1), all.size() / 2, all.size() - 7}) {
        // At most 5000 bytes are read, fewer near the end: the last offset leaves exactly seven.
        std::string back(std::min<size_t>(5000, all.size() - at), '\0');
        ASSERT_TRUE(file->Read(at, back.data(), back.size())) << at;
        EXPECT_EQ(back, all.substr(at, back.size())) << at;
    }
    // Reading nothing exactly at the end is allowed and needs no buffer.
    EXPECT_TRUE(file->Read(all.size(), nullptr, 0));
    // Past the end nothing is read, even where the piece starts inside.
    char c[8];
    EXPECT_FALSE(file->Read(all.size() - 3, c, 4));
    EXPECT_FALSE(file->Read(all.size() + 1, c, 1));
    // Offset plus length would wrap to 0 here, so a bounds check that simply adds the two would
    // let this read through.
    EXPECT_FALSE(file->Read(UINT64_MAX, c, 1));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorHandleEof);
    file.reset();
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(ScratchFileTest, AFolderKeptInMemoryIsRefusedUnlessAsked) {
    struct statfs s {};
    if (::statfs("/dev/shm", &s) != 0 || s.f_type != 0x01021994) GTEST_SKIP() << "no tmpfs at /dev/shm";
    EXPECT_FALSE(platform::ScratchFile::CreateIn(u"/dev/shm", false));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorNotSupported);
    EXPECT_TRUE(platform::ScratchFile::CreateIn(u"/dev/shm", true));
    // The temporary folder named first is passed over for the next one that is on disk.
    rekta::testing::ScopedEnv tmp("TMPDIR", "/dev/shm");
    auto file = platform::ScratchFile::Create();
    // A file can only be demanded if /var/tmp is on disk; otherwise there may be no folder left to
    // take.
    if (::statfs("/var/tmp", &s) == 0 && s.f_type != 0x01021994 && s.f_type != 0x858458f6) {
        ASSERT_TRUE(file);
    }
}

// Open files of the process whose path lies in folder (an unnamed file shows its folder there too).
int OpenFilesIn(const fs::path& folder) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
        const fs::path target = fs::read_symlink(e.path(), ec);
        // The slash keeps a neighbouring folder whose name merely begins the same from being
        // counted. A descriptor whose link cannot be read is left out.
        if (!ec && target.string().starts_with(folder.string() + "/")) ++n;
    }
    return n;
}

TEST_F(ScratchFileTest, TheTemporaryFolderIsTakenFirstAndAMissingOneIsPassedOver) {
    struct statfs s {};
    ASSERT_EQ(::statfs(dir_.c_str(), &s), 0);
    if (s.f_type == 0x01021994 || s.f_type == 0x858458f6) GTEST_SKIP() << "the test folder is kept in memory";
    rekta::testing::ScopedEnv tmp("TMPDIR", dir_.string());
    auto file = platform::ScratchFile::Create();
    ASSERT_TRUE(file);
    // The file has no name to look for in the folder, so the open descriptor is what proves where
    // it was made.
    EXPECT_EQ(OpenFilesIn(dir_), 1);
    file.reset();
    EXPECT_EQ(OpenFilesIn(dir_), 0);
    tmp.Set((dir_ / "missing").string());
    // CreateIn reports the missing folder as an error, whereas Create below goes on to the next
    // one.
    EXPECT_FALSE(platform::ScratchFile::CreateIn(Dir() + u"/missing", true));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
    if (::statfs("/var/tmp", &s) == 0 && s.f_type != 0x01021994 && s.f_type != 0x858458f6) {
        EXPECT_TRUE(platform::ScratchFile::Create());
    }
}

} // namespace
