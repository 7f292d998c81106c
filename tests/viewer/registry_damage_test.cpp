// A window's entry in the registry, and the names its documents go by: a registry file cut short under
// a running viewer does not make a second viewer close it, a document opened through "." or ".." is
// kept by its one name, and a document whose name is not UTF-8 opens from the mailbox.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "pageview/page_view.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/ipc/ipc_files.h"
#include "platform/ipc/process.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "settings/instance_map.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

constexpr int kWaitMs = 60000;

class RegistryDamageTest : public testviewer::ViewerWindowTest {
protected:
    void SetUp() override {
        ViewerWindowTest::SetUp();
        dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n"));
        dir.WriteFile("a.txt", "\xEF\xBB\xBF"
                               "一の話\r\n\r\n本文。\r\n");
        dir.WriteFile("b.txt", "\xEF\xBB\xBF"
                               "二の話\r\n\r\n本文。\r\n");
    }
    void TearDown() override {
        if (other) {
            if (otherWindow) platform::SendNotifyMessageToWindow(otherWindow, ui::WM_CLOSE, 0, 0);
            if (other->Wait(kWaitMs) == platform::WaitResult::kTimeout) {
                ADD_FAILURE() << "the second viewer did not close";
                other->Kill();
                other->Wait(kWaitMs);
            }
        }
        ViewerWindowTest::TearDown();
    }
    std::u16string File(const std::string& name) const {
        return platform::Utf8ToUtf16((dir.path() / name).string());
    }
    // The slot whose path is `path`, as another program reads the block; -1 when none.
    int SlotOf(std::u16string_view path, platform::WindowHandle* holder = nullptr) {
        settings::RegistryAccess access(*viewer::CurrentMainWindow()->app, false, 1, 2);
        if (!access.Ok()) return -1;
        for (int i = 0; i < settings::kInstanceSlotCount; ++i) {
            const settings::InstanceSlot& slot = access.Map().slots[i];
            if (slot.window != 0 && settings::Text(slot.path) == path) {
                if (holder) *holder = slot.window;
                return i;
            }
        }
        return -1;
    }

    std::optional<platform::Process> other;
    platform::WindowHandle otherWindow = 0;
};

TEST_F(RegistryDamageTest, ACutRegistryClosesNoWindow) {
    // Each document keeps a window of its own.
    dir.WriteFile("RektaViewer.ini",
                  testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n[OtherSetting]\r\nSingleWindow=0\r\n"));
    ASSERT_NE(Start({(dir.path() / "a.txt").string()}), 0u);
    ASSERT_EQ(SlotOf(File("a.txt")), 0);
    // Cut short under the running window: the count and this window's handle stay, its path, title and
    // settings are gone.
    const std::string map = platform::ipc_detail::RuntimeObjectPath(settings::kRegistryMapName, ".map");
    ASSERT_EQ(::truncate(map.c_str(), 16), 0);

    const fs::path program = dir.path() / "RektaViewer";
    fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", program);
    other = platform::StartProcess({platform::Utf8ToUtf16(program.string()), File("b.txt")});
    ASSERT_TRUE(other);
    // The second viewer has shown its document once its slot holds the path; whatever it sent this window
    // before is queued by then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (SlotOf(File("b.txt"), &otherWindow) < 0 && std::chrono::steady_clock::now() < deadline) {
        Pump();
        ASSERT_EQ(other->Wait(0), platform::WaitResult::kTimeout) << "the second viewer ended";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(otherWindow, 0u) << "the second viewer never showed its document";
    ASSERT_TRUE(platform::WaitForProcessReady(other->Id(), kWaitMs));
    Pump();
    ASSERT_TRUE(ui::IsWindow(window)) << "the first viewer was closed";
    EXPECT_EQ(settings::Text(viewer::CurrentMainWindow()->app->documentPath), File("a.txt"));
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

// One file has one name: the path that reaches the window, its history and the registry is clean.
TEST_F(RegistryDamageTest, ADocumentOpenedThroughDotsIsKeptByItsOneName) {
    fs::create_directories(dir.path() / "sub");
    ASSERT_NE(Start({(dir.path() / "sub" / ".." / "." / "a.txt").string()}), 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    EXPECT_EQ(settings::Text(s.app->documentPath), File("a.txt"));
    EXPECT_EQ(SlotOf(File("a.txt")), 0);

    // Handed over by a path with dots: the registry, and so the history, see the clean name.
    {
        settings::RegistryAccess access(*s.app, true, 1, 2);
        ASSERT_TRUE(access.Ok());
        settings::SetText(access.Map().mailboxPath, File("sub/../b.txt"));
        settings::SetText(access.Map().mailboxStyleName, u"");
    }
    ui::SendMessage(window, settings::kOpenHandedOverMessage, 0, 0);
    EXPECT_EQ(settings::Text(s.app->documentPath), File("b.txt"));
    EXPECT_EQ(SlotOf(File("b.txt")), 0);
}

// A text named in Shift_JIS, as an old disk has it: the mailbox hands over its bytes and it opens.
TEST_F(RegistryDamageTest, ANameThatIsNotUtf8OpensFromTheMailbox) {
    const std::string name = "\x8F\x63\x8F\x91\x82\xAB.txt"; // 縦書き.txt in Shift_JIS
    dir.WriteFile(name, "\xEF\xBB\xBF"
                        "三の話\r\n\r\n本文。\r\n");
    ASSERT_NE(Start({(dir.path() / "a.txt").string()}), 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    const std::u16string path = platform::NameFromNative((dir.path() / name).string());
    {
        settings::RegistryAccess access(*s.app, true, 1, 2);
        ASSERT_TRUE(access.Ok());
        settings::SetText(access.Map().mailboxPath, path);
        settings::SetText(access.Map().mailboxStyleName, u"");
    }
    ui::SendMessage(window, settings::kOpenHandedOverMessage, 0, 0);
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty())
        << platform::Utf16ToUtf8(platform::RecordedMessageBoxes().front().text);
    EXPECT_EQ(platform::NativePath(settings::Text(s.app->documentPath)), (dir.path() / name).string());
    EXPECT_EQ(ui::GetWindowText(window).rfind(u"三の話", 0), 0u);
    EXPECT_EQ(platform::DisplayName(settings::Text(s.app->documentFileName)), u"縦書き.txt");
}

} // namespace
