// F1 in the viewer's window opens the help page beside the program with the desktop's opener: a
// recording opener on the PATH receives the page's path; an opener that cannot show it (it exits with a
// failure) makes the viewer say so in the box of a program that cannot be started, with the page's path.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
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

class HelpGui : public test_support::ViewerWithInput {
protected:
    void SetUp() override {
        ViewerWithInput::SetUp();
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
        ViewerWithInput::TearDown();
    }
    // The opener ends with this status after it recorded its arguments.
    void OpenerExits(int status) {
        std::ofstream(opener_) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.txt\"\nexit " << status << "\n";
    }
    void InstallHelpPage() {
        fs::create_directories(dir_ / "Help");
        fs::copy_file(fs::path(REKTA_BIN_DIR) / "Help" / "RektaViewer.html",
                      dir_ / "Help" / "RektaViewer.html");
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
    InstallHelpPage();
    std::ofstream(dir_ / "book.txt", std::ios::binary) << test_support::Utf16FileBytes("本文です。\n");
    Start({(dir_ / "book.txt").string()});
    ASSERT_TRUE(Xdo({u"key", u"F1"})) << "no xdotool";
    EXPECT_EQ(Opened(), (dir_ / "Help" / "RektaViewer.html").string() + "\n");
    test_support::ScreenshotNamed("help_gui_viewer_f1.png");
}

// The shown message box of the viewer, or null.
GtkWidget* ShownBox() {
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l && !found; l = l->next)
        if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data)))
            found = GTK_WIDGET(l->data);
    g_list_free(all);
    return found;
}

TEST_F(HelpGui, F1WithAnOpenerThatFailsSaysSoWithThePagesPath) {
    InstallHelpPage();
    OpenerExits(4); // xdg-open's "the action failed"
    std::ofstream(dir_ / "book.txt", std::ios::binary) << test_support::Utf16FileBytes("本文です。\n");
    Start({(dir_ / "book.txt").string()});
    std::string title, text;
    RunSteps([&, seen = 0]() mutable {
        GtkWidget* box = ShownBox();
        if (!box || ++seen < 3) return false;
        title = gtk_window_get_title(GTK_WINDOW(box));
        gchar* t = nullptr;
        g_object_get(box, "text", &t, nullptr);
        text = t ? t : "";
        g_free(t);
        test_support::ScreenshotNamed("help_gui_opener_failed.png");
        test_support::XdoTool("key Return");
        return true;
    });
    ASSERT_TRUE(Xdo({u"key", u"F1"})) << "no xdotool";
    PumpSteps(std::chrono::seconds(20));
    const std::string page = (dir_ / "Help" / "RektaViewer.html").string();
    EXPECT_EQ(Opened(), page + "\n") << "the opener was asked for the page";
    EXPECT_EQ(title, "RektaViewer");
    EXPECT_EQ(text, page + " Place=40128 LastCode=4");
    EXPECT_EQ(ShownBox(), nullptr) << "Enter closed the box";
}

} // namespace
