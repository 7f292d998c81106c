// The viewer program on a display: it starts with its menu bar, registers, and closes in order; two
// viewers see each other arrive and leave in their Window menus.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "../settings/support/zip_maker.h"
#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ipc/window_handles.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"
#include "settings/instance_map.h"
#include "support/viewer_fixture.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/viewer_main.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

constexpr auto kTimeout = std::chrono::seconds(30);

class ViewerProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        program = dir.path() / "RektaViewer";
        fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", program);
    }
    std::optional<platform::Process> StartViewer() {
        return platform::StartProcess({platform::Utf8ToUtf16(program.string())});
    }
    // The windows the registry lists, as another program of the family sees them.
    std::vector<platform::WindowHandle> Registered() {
        auto app = settings::CreateAppSettings(u"\"" + platform::Utf8ToUtf16(program.string()) + u"\"");
        std::vector<platform::WindowHandle> out;
        {
            settings::RegistryAccess reg(*app, settings::RegistryAccess::OpenMapping{}, 1, 2, 0);
            if (reg.Ok())
                for (const auto& slot : reg.Map().slots)
                    if (slot.window != 0 && platform::IsWindowAlive(slot.window)) out.push_back(slot.window);
        }
        settings::DestroyAppSettings(std::move(app));
        return out;
    }
    template <class F> bool WaitFor(F done, bool pump = false) {
        auto end = std::chrono::steady_clock::now() + kTimeout;
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            if (pump) {
                ui::WaitMessage(50);
                ui::Message m;
                while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE))
                    ui::DispatchMessage(&m);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        return done();
    }
    void Screenshot(const std::string& name) {
        if (!fs::exists("/usr/bin/import")) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // let the window map and paint
        auto p = platform::StartProcess({u"/usr/bin/import", u"-window", u"root",
                                         platform::Utf8ToUtf16((fs::path(REKTA_TEST_BIN) / name).string())});
        if (p) p->Wait(20000);
    }
    testviewer::ProgramFolder dir;
    fs::path program;
};

TEST_F(ViewerProgramTest, StartsRegistersAndClosesInOrder) {
    auto viewer = StartViewer();
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(WaitFor([&] { return Registered().size() == 1; }));
    Screenshot("viewer_main_window.png");
    platform::WindowHandle w = Registered().front();
    EXPECT_EQ(ui::HandleProcess(w), viewer->Id());
    ASSERT_TRUE(platform::SendNotifyMessageToWindow(w, ui::WM_CLOSE, 0, 0));
    int status = 0;
    ASSERT_EQ(viewer->Wait(30000, &status), platform::WaitResult::kSignaled);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(Registered().empty()); // it left the registry on its way out
}

// This process takes the clipboard and then answers nobody (it waits without running its loop), as a
// busy or stopped program holding the clipboard would: a viewer started meanwhile still opens and closes.
TEST_F(ViewerProgramTest, StartsAndClosesWhileTheClipboardsOwnerDoesNotAnswer) {
    g_setenv("GDK_GL", "disable", FALSE); // as the window layer starts GTK
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    GtkClipboard* board = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(board, "持ち主は答えない", -1);
    ASSERT_TRUE(gtk_clipboard_wait_is_text_available(board)) << "this process holds the clipboard";
    auto viewer = StartViewer();
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(WaitFor([&] { return Registered().size() == 1; }));
    ASSERT_TRUE(platform::SendNotifyMessageToWindow(Registered().front(), ui::WM_CLOSE, 0, 0));
    int status = 0;
    ASSERT_EQ(viewer->Wait(30000, &status), platform::WaitResult::kSignaled)
        << "the viewer waited on the clipboard";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Started as "./RektaViewer" on an archive, whose unpacking changes the current folder: the history and
// the settings still go beside the program, not into the archive's folder.
TEST_F(ViewerProgramTest, StartedByARelativePathKeepsItsFilesBesideItself) {
    fs::create_directory(dir.path() / "sub");
    ASSERT_TRUE(testzip::MakeZip((dir.path() / "sub" / "a.zip").string(), {{"a.txt", "\xEF\xBB\xBF"
                                                                                     "一の巻\r\n本文\r\n"}}));
    auto viewer =
        platform::StartProcess({u"/bin/sh", u"-c", u"cd \"$1\" && exec ./RektaViewer \"$1/sub/a.zip\"", u"sh",
                                platform::Utf8ToUtf16(dir.path().string())});
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(WaitFor([&] { return Registered().size() == 1; }));
    ASSERT_TRUE(platform::SendNotifyMessageToWindow(Registered().front(), ui::WM_CLOSE, 0, 0));
    int status = 0;
    ASSERT_EQ(viewer->Wait(30000, &status), platform::WaitResult::kSignaled);
    EXPECT_TRUE(fs::exists(dir.path() / "RektaViewer.db"));
    for (const char* name : {"RektaViewer.db", "RektaViewer.ini", "Scrapbook", "Style"})
        EXPECT_FALSE(fs::exists(dir.path() / "sub" / name)) << name;
}

TEST_F(ViewerProgramTest, TwoViewersRebuildTheirWindowMenus) {
    // This process is the first viewer, on a document of its own; each document keeps its own window.
    dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[OtherSetting]\r\nSingleWindow=0\r\n"));
    dir.WriteFile("a.txt", "\xEF\xBB\xBF"
                           "a\r\n");
    dir.WriteFile("b.txt", "\xEF\xBB\xBF"
                           "b\r\n");
    dir.UseCommandLine({(dir.path() / "a.txt").string()});
    viewer::ModelessSlots slots{};
    platform::WindowHandle own = viewer::StartViewerWindow(slots);
    ASSERT_NE(own, 0u);
    ui::MenuHandle windowMenu = viewer::CurrentMainWindow()->windowMenu;
    const int alone = ui::GetMenuItemCount(windowMenu);

    // A second viewer process on another document registers beside it.
    auto other = platform::StartProcess(
        {platform::Utf8ToUtf16(program.string()), platform::Utf8ToUtf16((dir.path() / "b.txt").string())});
    ASSERT_TRUE(other);
    ASSERT_TRUE(WaitFor([&] { return Registered().size() == 2; }, true));
    std::vector<platform::WindowHandle> listed = Registered();
    platform::WindowHandle second = listed[0] == own ? listed[1] : listed[0];
    EXPECT_EQ(ui::HandleProcess(second), other->Id());

    // Announced as a sibling program would (32778): the Window menu lists the second window.
    ASSERT_TRUE(platform::SendNotifyMessageToWindow(own, viewer::kWindowListChangedMessage, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return ui::GetMenuItemCount(windowMenu) == alone + 1; }, true));
    EXPECT_EQ(ui::GetMenuState(windowMenu, 41001, ui::MF_BYCOMMAND) & ui::MF_CHECKED, ui::MF_CHECKED);
    EXPECT_EQ(ui::GetMenuState(windowMenu, 41002, ui::MF_BYCOMMAND) & ui::MF_CHECKED, 0u);
    Screenshot("viewer_two_windows.png");

    // The second viewer closes and tells the others (32779): its entry goes again.
    ASSERT_TRUE(platform::SendNotifyMessageToWindow(second, ui::WM_CLOSE, 0, 0));
    EXPECT_TRUE(WaitFor([&] { return ui::GetMenuItemCount(windowMenu) == alone; }, true));
    int status = 0;
    EXPECT_EQ(other->Wait(30000, &status), platform::WaitResult::kSignaled);

    ui::SendMessage(own, ui::WM_CLOSE, 0, 0);
    EXPECT_FALSE(ui::IsWindow(own));
    viewer::DiscardMainWindowState();
    viewer::ClearCurrentAccelerators();
}

} // namespace
