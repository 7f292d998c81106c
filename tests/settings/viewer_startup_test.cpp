// The viewer program builds its context from its command line and INI file and exits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

#include "support/settings_fixture.h"
#include "support/zip_maker.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

int RunViewer(const fs::path& program, std::vector<std::string> args) {
    args.insert(args.begin(), program.string());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("REKTA_UI", "headless", 1);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

TEST(ViewerStartup, BuildsContextAndExits) {
    testsettings::ProgramFolder dir;
    // The program found through a link in a folder of its own: its INI and folders go there.
    fs::path program = dir.path() / "RektaViewer";
    fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", program);
    dir.WriteFile("RektaViewer.ini", testsettings::Utf16File("[Setting]\r\nWindowSizeX=1024\r\n"));
    EXPECT_EQ(RunViewer(program, {}), 0);
    for (auto f : {"Scrapbook", "Image", "Style"})
        EXPECT_TRUE(fs::is_directory(dir.path() / f)) << f;

    ASSERT_TRUE(testzip::MakeZip((dir.path() / "texts.zip").string(), {{"a.txt", "本文"}}));
    EXPECT_EQ(RunViewer(program, {(dir.path() / "texts.zip").string()}), 0);
    EXPECT_TRUE(fs::exists(dir.path() / "runtime/rekta/RektaViewer/texts/a.txt"));

    // Failures end the start-up: an archive without texts, a missing style.
    ASSERT_TRUE(testzip::MakeZip((dir.path() / "empty.zip").string(), {{"a.png", "p"}}));
    EXPECT_EQ(RunViewer(program, {(dir.path() / "empty.zip").string()}), 1);
    EXPECT_EQ(RunViewer(program, {"doc.txt", "", "-1-999-NoSuchStyle"}), 1);
}

} // namespace
