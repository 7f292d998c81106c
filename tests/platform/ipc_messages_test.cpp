/*
 * Checks that window messages cross between processes: sends that bring back the handler's answer,
 * notifies and posts that do not, and activation requests. Where a child owns the target window,
 * it opens its message endpoint first and then reports the handle as its first line, so reading
 * that line also tells the parent that the child can be reached. Where a child sends to the
 * parent, the parent creates its window and opens its endpoint before the fork. Results come back
 * as return values, the last error, lines on the pipe and the child's exit status.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include "ipc_test_util.h"
#include "platform/base/last_error.h"
#include "platform/ipc/named_mapping.h"
#include "platform/ipc/named_mutex.h"
#include "platform/ipc/window_handles.h"
#include "platform/ipc/window_messages.h"

namespace {

using ipc_test::Fork;
using ipc_test::Report;
using namespace platform;

// The window layer's handlers of this process are put back after each test that replaces them.
class MessagesTest : public ipc_test::RuntimeFolderTest {
protected:
    void SetUp() override {
        RuntimeFolderTest::SetUp();
        // Installing a null handler hands back the previous one, so the test starts with none and
        // TearDown can restore what was there.
        savedMessages_ = SetWindowMessageHandler(nullptr);
        savedActivation_ = SetActivationHandler(nullptr);
    }
    void TearDown() override {
        // A failed ASSERT leaves a test before its own reset, with a handler still installed that
        // refers to dead locals; this replaces it.
        SetWindowMessageHandler(std::move(savedMessages_));
        SetActivationHandler(std::move(savedActivation_));
        RuntimeFolderTest::TearDown();
    }

private:
    WindowMessageHandler savedMessages_;
    ActivationHandler savedActivation_;
};

// Must differ from the message numbers the tests send, or a child would leave its loop early.
constexpr uint32_t kQuit = 0x7000;
constexpr uint32_t kErrorInvalidWindowHandle = 1400;

// A child with one window that reports every message as "m w l" (and activations as "activate"),
// answers sends with w + l, and leaves on kQuit.
ipc_test::Child StartEchoWindow() {
    return Fork([](int report, int) {
        WindowHandle window = CreateWindowHandle();
        bool quit = false;
        SetWindowMessageHandler([&](WindowHandle target, uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
            if (target != window) return -1;
            if (m == kQuit) quit = true;
            Report(report, std::to_string(m) + " " + std::to_string(w) + " " + std::to_string(l));
            return static_cast<intptr_t>(w) + l;
        });
        SetActivationHandler(
            [&](WindowHandle target) { Report(report, target == window ? "activate" : "?"); });
        // Both handlers are in place before the endpoint opens, so no message can arrive without
        // one. On failure the child exits with nothing reported, ReadLine gives an empty line and
        // std::stoull throws in the parent.
        if (window == kNoWindow || !OpenMessageEndpoint()) return 1;
        Report(report, std::to_string(window));
        // The handler only sets the flag, so the answer to kQuit is finished before the loop ends.
        while (!quit)
            PumpMessages(kInfinite);
        return 0;
    });
}

TEST_F(MessagesTest, ForeignWindowGetsSendsNotifiesPostsAndActivation) {
    auto child = StartEchoWindow();
    WindowHandle window = std::stoull(child.ReadLine());
    ASSERT_EQ(WindowProcessId(window), static_cast<uint32_t>(child.pid));
    ASSERT_TRUE(WaitForProcessReady(child.pid, 30000));
    EXPECT_TRUE(IsWindowAlive(window));
    EXPECT_FALSE(IsWindowAlive(window + 1)) << "a serial the child never gave out";

    // The answer is the handler's w + l, here 2 + -7 = -5. The child writes its line before it
    // answers, so the line is already in the pipe.
    EXPECT_EQ(SendMessageToWindow(window, 100, 2, -7), -5);
    EXPECT_EQ(child.ReadLine(), "100 2 -7");
    EXPECT_TRUE(SendNotifyMessageToWindow(window, 32779, 0, 0));
    EXPECT_EQ(child.ReadLine(), "32779 0 0");
    EXPECT_TRUE(PostMessageToWindow(window, 32883, 0, 120));
    EXPECT_EQ(child.ReadLine(), "32883 0 120");
    EXPECT_TRUE(RequestWindowActivation(window));
    EXPECT_EQ(child.ReadLine(), "activate");
    // Large integers cross unchanged.
    EXPECT_EQ(SendMessageToWindow(window, 101, uintptr_t{1} << 40, -(intptr_t{1} << 41)),
              -(intptr_t{1} << 40));
    child.ReadLine();

    EXPECT_TRUE(SendNotifyMessageToWindow(window, kQuit, 0, 0));
    // Returns once the child has exited, so the checks below meet a process that is gone. Its line
    // for kQuit stays unread.
    int status = child.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(IsWindowAlive(window));
    EXPECT_FALSE(SendNotifyMessageToWindow(window, 100, 0, 0));
    // Has to be read before the next send, which may set the error again.
    EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
    EXPECT_FALSE(SendMessageToWindow(window, 100, 0, 0).has_value());
}

TEST_F(MessagesTest, KilledProcessWindowIsDeadAtOnce) {
    auto child = StartEchoWindow();
    WindowHandle window = std::stoull(child.ReadLine());
    ASSERT_TRUE(IsWindowAlive(window));
    // Kill also waits for the child, so the process is fully gone here, and SIGKILL left it no
    // chance to clean up its endpoint.
    child.Kill();
    EXPECT_FALSE(IsWindowAlive(window));
    EXPECT_FALSE(RequestWindowActivation(window));
}

TEST_F(MessagesTest, SendGivesUpWhenTheReceiverDoesNotPump) {
    auto child = Fork([](int report, int commands) {
        WindowHandle window = CreateWindowHandle();
        // The endpoint is open, so the send below fails for want of an answer and not for want of
        // a receiver.
        if (window == kNoWindow || !OpenMessageEndpoint()) return 1;
        Report(report, std::to_string(window));
        ipc_test::ReadCommand(commands); // blocked: never pumps
        return 0;
    });
    WindowHandle window = std::stoull(child.ReadLine());
    EXPECT_FALSE(SendMessageToWindow(window, 100, 0, 0, 200).has_value());
    EXPECT_EQ(GetLastError(), kErrorTimeout);
    child.Kill();
}

// Sends and notifies to a window of this process run the handler before they return: seen holds
// both messages though nothing has pumped.
TEST_F(MessagesTest, OwnWindowsAreServedInProcess) {
    WindowHandle window = CreateWindowHandle();
    ASSERT_NE(window, kNoWindow);
    std::vector<uint32_t> seen;
    SetWindowMessageHandler([&](WindowHandle, uint32_t m, uintptr_t w, intptr_t) -> intptr_t {
        seen.push_back(m);
        return static_cast<intptr_t>(w) * 2;
    });
    EXPECT_EQ(SendMessageToWindow(window, 1, 21, 0), 42);
    EXPECT_TRUE(SendNotifyMessageToWindow(window, 2, 0, 0));
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2}));
    // A post waits for the loop, and the poll descriptor says so.
    EXPECT_TRUE(PostMessageToWindow(window, 3, 0, 0));
    EXPECT_EQ(seen.size(), 2u);
    pollfd p{MessagePollFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 1);
    // The return value counts the messages handled. Afterwards the descriptor must be quiet again,
    // or a loop that polls it would spin.
    EXPECT_EQ(DispatchPendingMessages(), 1);
    EXPECT_EQ(seen.back(), 3u);
    EXPECT_EQ(::poll(&p, 1, 0), 0);

    DestroyWindowHandle(window);
    EXPECT_FALSE(IsWindowAlive(window));
    EXPECT_FALSE(SendMessageToWindow(window, 1, 0, 0).has_value());
    SetWindowMessageHandler(nullptr);
}

// The child's handler sends back to us while we wait for its answer: our wait serves that send.
TEST_F(MessagesTest, NestedSendsBetweenTwoProcessesComplete) {
    // Created before the fork, so the handle the child captures names the parent's window; the
    // child then replaces the inherited handler with its own.
    WindowHandle mine = CreateWindowHandle();
    SetWindowMessageHandler(
        [](WindowHandle, uint32_t m, uintptr_t, intptr_t) -> intptr_t { return m == 201 ? 41 : 0; });
    ASSERT_TRUE(OpenMessageEndpoint());
    auto child = Fork([mine](int report, int) {
        WindowHandle window = CreateWindowHandle();
        bool quit = false;
        SetWindowMessageHandler([&](WindowHandle, uint32_t m, uintptr_t, intptr_t) -> intptr_t {
            if (m == kQuit) quit = true;
            if (m != 200) return 0;
            auto back = SendMessageToWindow(mine, 201, 0, 0);
            // A failed inner send becomes -1, so the parent sees a wrong answer at once instead of
            // a time-out.
            return back ? *back + 1 : -1;
        });
        if (!OpenMessageEndpoint()) return 1;
        Report(report, std::to_string(window));
        while (!quit)
            PumpMessages(kInfinite);
        return 0;
    });
    WindowHandle window = std::stoull(child.ReadLine());
    // Message 200 makes the child send 201 back, our handler answers 41 and the child returns 41 +
    // 1 = 42. If our wait did not serve 201, each side would wait for the other.
    EXPECT_EQ(SendMessageToWindow(window, 200, 0, 0, 30000), 42);
    SendNotifyMessageToWindow(window, kQuit, 0, 0);
    child.Wait();
    SetWindowMessageHandler(nullptr);
}

// Far more notifications than a socket queue holds arrive complete and in order.
TEST_F(MessagesTest, BurstLargerThanTheSocketQueueArrivesInOrder) {
    constexpr int kCount = 300;
    WindowHandle mine = CreateWindowHandle();
    std::vector<intptr_t> got;
    SetWindowMessageHandler([&](WindowHandle, uint32_t, uintptr_t, intptr_t l) -> intptr_t {
        got.push_back(l);
        return 0;
    });
    ASSERT_TRUE(OpenMessageEndpoint());
    auto child = Fork([mine](int, int) {
        for (int i = 0; i < kCount; ++i) {
            // A full queue has to hold the sender back, not fail the call: one false ends the
            // child with 1.
            if (!SendNotifyMessageToWindow(mine, 9, 0, i)) return 1;
        }
        return 0;
    });
    // Drain before waiting for the child, which may be held up by a full queue and could then
    // never exit. A pump that handles nothing within its time-out ends the loop.
    while (got.size() < kCount && PumpMessages(30000) > 0) {
    }
    int status = child.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // An ASSERT, because the loop below indexes got up to kCount.
    ASSERT_EQ(got.size(), size_t{kCount});
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(got[i], i);
    SetWindowMessageHandler(nullptr);
}

// The runtime folder keeps every other user away from the mutexes, mappings and sockets; a datagram
// that reaches the socket anyway (the folder opened up) is dropped because of its sender.
TEST_F(MessagesTest, OtherUsersCannotReachTheObjects) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to start a process of another user";
    // The parent holds both objects open, so their files exist and a child that cannot open them
    // was refused, not early.
    auto mutex = NamedMutex::Open(u"REKTAVIEWER_INIT_MUTEX");
    auto map = NamedMapping::Open(u"REKTAVIEWER_MAP", 4096);
    WindowHandle mine = CreateWindowHandle();
    int received = 0;
    SetWindowMessageHandler([&](WindowHandle, uint32_t, uintptr_t, intptr_t) -> intptr_t {
        ++received;
        return 0;
    });
    ASSERT_TRUE(mutex && map && OpenMessageEndpoint());
    std::string folder = (base_ / "rekta").string();
    std::string socketPath = folder + "/msg-" + std::to_string(getpid()) + ".sock";
    // A datagram laid out as ours: magic, notify, target serial, message 32837.
    struct {
        // The fields come to 40 bytes with no padding, so sizeof forged covers just the datagram.
        // With the serial of a live window filled in below, only the sender can be a reason to
        // drop it.
        uint32_t magic = 0x52564d31;
        uint16_t kind = 1, reserved = 0;
        uint32_t serial, message = 32837;
        uint64_t w = 0;
        int64_t l = 0;
        uint64_t sequence = 0;
    } forged;
    forged.serial = WindowSerial(mine);

    auto asOther = [&](bool expectReachable) {
        return Fork([&, expectReachable](int, int) {
            // Groups and group id go first: once setuid has given up root, the process may no
            // longer change them. 100 lies outside the bit sums below, which reach 7 at the most.
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 100;
            int reached = 0;
            for (const char* name : {"/REKTAVIEWER_INIT_MUTEX.mutex", "/REKTAVIEWER_MAP.map"}) {
                int fd = open((folder + name).c_str(), O_RDWR);
                if (fd >= 0) reached |= 1;
            }
            if (NamedMutex::Open(u"REKTAVIEWER_INIT_MUTEX")) reached |= 2;
            int s = socket(AF_UNIX, SOCK_DGRAM, 0);
            sockaddr_un to{};
            to.sun_family = AF_UNIX;
            std::strcpy(to.sun_path, socketPath.c_str());
            if (sendto(s, &forged, sizeof forged, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
                sizeof forged)
                reached |= 4;
            // Exactly 4 means the datagram was delivered while the mutex and both files stayed
            // closed, even with the folders passable. Otherwise the bits are the exit code: 5
            // would be a file and the socket.
            return expectReachable ? (reached == 4 ? 0 : 1) : reached;
        });
    };
    auto child = asOther(false);
    int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 file, 2 mutex, 4 socket reached";

    // Open the way to the socket only: the datagram arrives and is thrown away.
    chmod(base_.c_str(), 0711);
    // 0711 lets others pass through to a path they know without listing the folder. Sending to a
    // Unix socket also needs write permission on its file, hence the mode below.
    chmod(folder.c_str(), 0711);
    chmod(socketPath.c_str(), 0777);
    child = asOther(true);
    status = child.Wait();
    chmod(folder.c_str(), 0700);
    chmod(base_.c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // No wait is needed: the child has exited, so its datagram was queued before this call and a
    // count of 0 is not a matter of timing.
    DispatchPendingMessages();
    EXPECT_EQ(received, 0);
    // The same bytes from our own user are taken, so the drop above was the sender check.
    child = Fork([&](int, int) {
        int s = socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un to{};
        to.sun_family = AF_UNIX;
        std::strcpy(to.sun_path, socketPath.c_str());
        return sendto(s, &forged, sizeof forged, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
                       sizeof forged
                   ? 0
                   : 1;
    });
    child.Wait();
    PumpMessages(30000);
    // Exactly one: the other user's datagram was discarded earlier, not kept for a later pump.
    EXPECT_EQ(received, 1);
    SetWindowMessageHandler(nullptr);
}

} // namespace
