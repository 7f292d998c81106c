/*
 * Points XDG_RUNTIME_DIR at a fresh folder and checks that RuntimeFolder makes or reuses a private
 * subfolder there, and returns an empty string when something unsuitable already has that name.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/last_error.h"
#include "platform/fs/runtime_folder.h"

namespace fs = std::filesystem;

namespace {

class RuntimeFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/rekta-rt-XXXXXX";
        // mkdtemp writes the final name into the array, so it is copied to base_ only afterwards.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base_ = tmpl;
        // The tests after these get the runtime folder they had back.
        if (const char* before = getenv("XDG_RUNTIME_DIR")) before_ = before;
        setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        // The owner's rights are restored first so that the removal can enter the folder. Errors
        // go to ec, as the subfolder need not exist.
        fs::permissions(base_ / "rekta", fs::perms::owner_all, ec);
        fs::remove_all(base_, ec);
        // A variable that was not set is removed again, which differs from setting it to an empty
        // string.
        if (before_)
            setenv("XDG_RUNTIME_DIR", before_->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    std::optional<std::string> before_;
    fs::path base_;
};

TEST_F(RuntimeFolderTest, CreatesPrivateFolder) {
    std::string folder = platform::RuntimeFolder();
    EXPECT_EQ(folder, (base_ / "rekta").string());
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A second call reuses it.
    EXPECT_EQ(platform::RuntimeFolder(), folder);
    EXPECT_EQ(platform::TempPath(), u"" + std::u16string(folder.begin(), folder.end()) + u"/");
}

TEST_F(RuntimeFolderTest, RefusesFolderThatIsNotPrivate) {
    fs::path folder = base_ / "rekta";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // The umask may have taken bits away in mkdir; with 077 the folder would come out as 0700 and
    // pass as private.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(platform::RuntimeFolder(), "");
    EXPECT_EQ(platform::GetLastError(), platform::kErrorAccessDenied);
    EXPECT_EQ(platform::TempPath(), u"");
}

TEST_F(RuntimeFolderTest, RefusesLinkAndFile) {
    fs::path target = base_ / "elsewhere";
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    // The target itself has mode 0700, so the link is the only reason left to refuse.
    fs::create_directory_symlink(target, base_ / "rekta");
    EXPECT_EQ(platform::RuntimeFolder(), "");
    fs::remove(base_ / "rekta");
    {
        FILE* f = fopen((base_ / "rekta").c_str(), "w");
        fclose(f);
    }
    EXPECT_EQ(platform::RuntimeFolder(), "");
}

} // namespace
