// Messages that other viewers send while the main window is still being made wait until it is complete,
// then reach it in the order they came; what the window sends itself meanwhile is handled at once.
//
// The window is made with a class whose procedure forwards to MainWindowProc and, once, at the end of
// a message the window sends itself during creation (32800, after the Window menu is built), runs a
// pump as a modal box or a long handler would. Meanwhile a second viewer starts on a document of its
// own and announces itself (32778), and another process sends two more 32778, tagged 1 and 2 in wParam,
// as a program of the family does.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "settings/instance_map.h"
#include "support/viewer_fixture.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

constexpr uint32_t kWaitMs = 30000;
constexpr char16_t kProbeClass[] = u"REKTAVIEWERPROBE";

struct Arrival {
    uint32_t msg;
    uintptr_t wParam;
    bool created; // MainWindowProc had returned from WM_CREATE
    bool operator==(const Arrival&) const = default;
};

void PrintTo(const Arrival& a, std::ostream* os) {
    *os << "{" << a.msg << ", " << a.wParam << (a.created ? ", created}" : ", creating}");
}

// The entries for viewer windows in the Window menu.
std::vector<std::u16string> ListedWindows() {
    std::vector<std::u16string> out;
    const viewer::MainWindowState* s = viewer::CurrentMainWindow();
    if (!s || !s->windowMenu) return out;
    for (int i = 0, n = ui::GetMenuItemCount(s->windowMenu); i < n; ++i) {
        int32_t id = ui::GetMenuItemID(s->windowMenu, i);
        if (id >= 41001 && id <= 41100) out.push_back(ui::GetMenuString(s->windowMenu, i, ui::MF_BYPOSITION));
    }
    return out;
}

struct Probe {
    std::function<void()> duringCreation;
    std::vector<Arrival> log; // every message of the private range, as it reaches the window
    bool created = false;
    std::vector<std::u16string> listedWhenCreated;
    std::vector<Arrival> postedWhenCreated; // private messages waiting in the queue as creation returns
};
Probe g_probe;

intptr_t ProbeProc(platform::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    Probe& p = g_probe;
    if (msg >= viewer::kFirstPrivateMessage && msg <= viewer::kLastPrivateMessage)
        p.log.push_back({msg, wParam, p.created});
    const intptr_t r = viewer::MainWindowProc(w, msg, wParam, lParam);
    if (msg == ui::WM_CREATE) {
        p.created = true;
        p.listedWhenCreated = ListedWindows();
        // Taken out to be seen, then put back in their order.
        ui::Message m;
        while (
            ui::PeekMessage(&m, w, viewer::kFirstPrivateMessage, viewer::kLastPrivateMessage, ui::PM_REMOVE))
            p.postedWhenCreated.push_back({m.message, m.wParam, true});
        for (const Arrival& a : p.postedWhenCreated)
            ui::PostMessage(w, a.msg, a.wParam, 0);
    } else if (!p.created && msg == viewer::kRebuildRecentFilesMenuMessage && p.duringCreation) {
        std::exchange(p.duringCreation, nullptr)();
    }
    return r;
}

// What a modal loop does first: other processes' messages are handled, nothing posted is taken.
void PumpOthersMessages() {
    ui::Message m;
    ui::PeekMessage(&m, 0, 0, 0, ui::PM_NOREMOVE);
}

class EarlyMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ClearRecordedMessageBoxes();
        viewer::ResetCommandKeyTable();
        g_probe = Probe{};
        program = dir.path() / "RektaViewer";
        fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", program);
        // Each document keeps a window of its own.
        dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[OtherSetting]\r\nSingleWindow=0\r\n"));
        dir.WriteFile("a.txt", "\xEF\xBB\xBF" "a\r\n");
        dir.WriteFile("b.txt", "\xEF\xBB\xBF" "b\r\n");
        dir.UseCommandLine({(dir.path() / "a.txt").string()});
        ASSERT_TRUE(viewer::RegisterMainWindowClass());
        static const bool registered = [] {
            ui::WindowClass cls;
            cls.name = kProbeClass;
            cls.proc = ProbeProc;
            cls.style = ui::CS_HREDRAW | ui::CS_VREDRAW;
            cls.background = 0xFFFFFF;
            return ui::RegisterClass(cls);
        }();
        ASSERT_TRUE(registered);
    }
    void TearDown() override {
        platform::WindowHandle otherWindow = 0;
        if (viewer::MainWindowState* s = viewer::CurrentMainWindow(); s && s->app && other) {
            settings::RefreshWindowList(*s->app);
            for (const auto& e : s->app->windowList)
                if (e.window && ui::HandleProcess(e.window) == other->Id()) otherWindow = e.window;
        }
        if (window && ui::IsWindow(window)) ui::SendMessage(window, ui::WM_CLOSE, 0, viewer::kCloseByUser);
        Pump();
        if (other) {
            if (other->Wait(0) == platform::WaitResult::kTimeout) {
                if (otherWindow) platform::SendNotifyMessageToWindow(otherWindow, ui::WM_CLOSE, 0, 0);
                if (other->Wait(kWaitMs) == platform::WaitResult::kTimeout) {
                    ADD_FAILURE() << "the second viewer did not close";
                    other->Kill();
                    other->Wait(kWaitMs);
                }
            }
        }
        viewer::DiscardMainWindowState();
        viewer::ClearCurrentAccelerators();
        viewer::ResetCommandKeyTable();
        g_probe = Probe{};
    }
    void Pump() {
        for (int round = 0; round < 3; ++round) {
            ui::Message m;
            while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE))
                if (m.message != ui::WM_QUIT) ui::DispatchMessage(&m);
        }
    }

    testviewer::ProgramFolder dir;
    fs::path program;
    viewer::ModelessSlots slots{};
    platform::WindowHandle window = 0;
    std::optional<platform::Process> other;
};

TEST_F(EarlyMessagesTest, OthersMessagesWaitForCreationAndKeepTheirOrder) {
    const auto arrivedWhileCreating = [] {
        std::vector<Arrival> out;
        for (const Arrival& a : g_probe.log)
            if (!a.created && a.msg == viewer::kWindowListChangedMessage) out.push_back(a);
        return out;
    };
    bool otherReady = false;
    int senderStatus = -1;
    g_probe.duringCreation = [&] {
        const platform::WindowHandle self = viewer::CurrentMainWindow()->window;
        other = platform::StartProcess({platform::Utf8ToUtf16(program.string()),
                                        platform::Utf8ToUtf16((dir.path() / "b.txt").string())});
        if (!other) return;
        otherReady = platform::WaitForProcessReady(other->Id(), kWaitMs);
        // Pumping as a modal loop does while the others send: first the second viewer's announcement.
        for (int waited = 0; arrivedWhileCreating().empty() && waited < static_cast<int>(kWaitMs);
             waited += 10) {
            PumpOthersMessages();
            if (arrivedWhileCreating().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        auto sender =
            platform::StartProcess({platform::Utf8ToUtf16(REKTA_TEST_BIN "/notify_window"),
                                    platform::ToU16(static_cast<int64_t>(self)), u"32778:1", u"32778:2"});
        if (!sender) return;
        for (int waited = 0; sender->Wait(10, &senderStatus) != platform::WaitResult::kSignaled;
             waited += 10) {
            if (waited > static_cast<int>(kWaitMs)) return;
            PumpOthersMessages();
        }
        PumpOthersMessages();
    };
    window = ui::CreateWindowEx(0, kProbeClass, viewer::kMainWindowTitle, ui::WS_OVERLAPPEDWINDOW, 0, 0, 800,
                                600, 0, 0, &slots);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(other) << "the second viewer did not start";
    ASSERT_TRUE(otherReady) << "the second viewer did not come up";
    ASSERT_TRUE(WIFEXITED(senderStatus) && WEXITSTATUS(senderStatus) == 0) << "status " << senderStatus;

    // The second viewer's own announcement, then the two tagged ones, all while the window was made.
    const std::vector<Arrival> sent = {
        {viewer::kWindowListChangedMessage, 0, false},
        {viewer::kWindowListChangedMessage, 1, false},
        {viewer::kWindowListChangedMessage, 2, false},
    };
    ASSERT_EQ(arrivedWhileCreating(), sent);
    // None was handled then: the Window menu, built before the second viewer registered, still lists
    // only this window when creation returns.
    EXPECT_EQ(g_probe.listedWhenCreated.size(), 1u);
    // Creation ends by posting exactly those, in their order; nothing the window sent itself.
    std::vector<Arrival> late;
    for (Arrival a : sent) {
        a.created = true;
        late.push_back(a);
    }
    EXPECT_EQ(g_probe.postedWhenCreated, late);

    // The loop hands them to the window, which lists the second viewer.
    Pump();
    std::vector<uintptr_t> tags;
    for (const Arrival& a : g_probe.log)
        if (a.created && a.msg == viewer::kWindowListChangedMessage && a.wParam != 0)
            tags.push_back(a.wParam);
    EXPECT_EQ(tags, (std::vector<uintptr_t>{1, 2}));
    ASSERT_EQ(ListedWindows().size(), 2u);
    const ui::MenuHandle menu = viewer::CurrentMainWindow()->windowMenu;
    EXPECT_EQ(ui::GetMenuState(menu, 41001, ui::MF_BYCOMMAND) & ui::MF_CHECKED, ui::MF_CHECKED);
    EXPECT_EQ(ui::GetMenuState(menu, 41002, ui::MF_BYCOMMAND) & ui::MF_CHECKED, 0u);
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

} // namespace
