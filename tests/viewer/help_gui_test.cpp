// F1 in the viewer's window opens the help page beside the program with the desktop's opener: a
// recording opener on the PATH receives the page's path.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/viewer_on_display.h"

namespace {

namespace fs = std::filesystem;

bool Xdo(std::vector<std::u16string> args) {
    if (!fs::exists("/usr/bin/xdotool")) return false;
    args.insert(args.begin(), u"/usr/bin/xdotool");
    auto p = platform::StartProcess(args);
    return p && p->Wait(10000) == platform::WaitResult::kSignaled;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HelpGui : public test_support::ViewerOnDisplay {
protected:
    void SetUp() override {
        ViewerOnDisplay::SetUp();
        if (IsSkipped()) return;
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        fs::create_directories(dir_ / "opener");
        opener_ = dir_ / "opener" / "xdg-open";
        std::ofstream(opener_) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.txt\"\n";
        fs::permissions(opener_, fs::perms::owner_all);
        ::setenv("PATH", ((dir_ / "opener").string() + ":" + savedPath_).c_str(), 1);
    }
    void TearDown() override {
        if (!savedPath_.empty()) ::setenv("PATH", savedPath_.c_str(), 1);
        ViewerOnDisplay::TearDown();
    }
    std::string Opened() {
        const fs::path out = opener_.string() + ".txt";
        for (int i = 0; i < 50 && ReadAll(out).empty(); ++i)
            Pump(std::chrono::milliseconds(100));
        return ReadAll(out);
    }
    std::string savedPath_;
    fs::path opener_;
};

TEST_F(HelpGui, F1OpensTheHelpPageBesideTheProgram) {
    // The page as the build installs it beside the programs.
    fs::create_directories(dir_ / "Help");
    fs::copy_file(fs::path(REKTA_BIN_DIR) / "Help" / "RektaViewer.html", dir_ / "Help" / "RektaViewer.html");
    std::ofstream(dir_ / "book.txt", std::ios::binary) << test_support::Utf16FileBytes("本文です。\n");
    Start({(dir_ / "book.txt").string()});
    ASSERT_TRUE(Xdo({u"key", u"F1"})) << "no xdotool";
    EXPECT_EQ(Opened(), (dir_ / "Help" / "RektaViewer.html").string() + "\n");
    test_support::ScreenshotNamed("help_gui_viewer_f1.png");
}

} // namespace
