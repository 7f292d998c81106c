// Messages from other processes wait while a toolkit call runs a nested loop (clipboard waits), and
// arrive in the next turn of the window's own loop.
#include <gtest/gtest.h>

#include <string>

#include "ipc_test_util.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/window_internal.h"
#include "support/ui_test_support.h"

namespace {

using namespace platform::ui;

constexpr uint32_t kCloseFromOutside = 0x7123;

int closes = 0;

intptr_t CountingProc(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == kCloseFromOutside) ++closes;
    return DefWindowProc(w, msg, wParam, lParam);
}

using RemoteHoldTest = ipc_test::RuntimeFolderTest;

TEST_F(RemoteHoldTest, AMessageSentDuringAHoldArrivesOnlyAfterIt) {
    WindowClass c;
    c.name = u"REMOTEHOLD";
    c.proc = CountingProc;
    RegisterClass(c);
    WindowHandle w = CreateWindowEx(0, u"REMOTEHOLD", u"x", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0, nullptr);
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(platform::OpenMessageEndpoint());
    closes = 0;
    {
        detail::RemoteDeliveryHold hold;
        auto child = ipc_test::Fork([w](int report, int) {
            bool sent = platform::SendNotifyMessageToWindow(w, kCloseFromOutside, 0, 0);
            ipc_test::Report(report, sent ? "sent" : "failed");
            return 0;
        });
        ASSERT_EQ(child.ReadLine(), "sent");
        child.Wait();
        // A nested loop, as a clipboard wait runs one, must not deliver it.
        EXPECT_FALSE(ui_test::PumpUntil([] { return closes > 0; }, 300));
    }
    EXPECT_TRUE(ui_test::PumpUntil([] { return closes > 0; }, 5000));
    EXPECT_EQ(closes, 1);
    DestroyWindow(w);
}

} // namespace
