/*
 * Checks the named mutex and the named shared mapping within one process and between forked ones.
 * Children open the objects by name, as unrelated processes would, and report over a pipe, so the
 * parent knows when a lock or mapping is held before it goes on. Killing a child while it holds
 * something shows what is left behind: an abandoned mutex that the next waiter takes over, or a
 * mapping that starts again from zeros.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <signal.h>
#include <string>

#include "ipc_test_util.h"
#include "platform/base/last_error.h"
#include "platform/ipc/named_mapping.h"
#include "platform/ipc/named_mutex.h"

namespace {

using ipc_test::Fork;
using ipc_test::Report;
using platform::NamedMapping;
using platform::NamedMutex;
using platform::WaitResult;

using MutexTest = ipc_test::RuntimeFolderTest;
using MappingTest = ipc_test::RuntimeFolderTest;

TEST_F(MutexTest, IsRecursiveAndOnlyTheOwnerReleases) {
    auto mutex = NamedMutex::Open(u"REKTA_TEST_MUTEX");
    ASSERT_TRUE(mutex);
    // Nobody has waited yet, so there is nothing to release.
    EXPECT_FALSE(mutex->Release());
    EXPECT_EQ(mutex->Wait(), WaitResult::kSignaled);
    // With a time-out of 0 a mutex that is not recursive would give kTimeout here. Two waits then
    // need two releases, and the third fails.
    EXPECT_EQ(mutex->Wait(0), WaitResult::kSignaled);
    EXPECT_TRUE(mutex->Release());
    EXPECT_TRUE(mutex->Release());
    EXPECT_FALSE(mutex->Release());
}

TEST_F(MutexTest, NamesThatLeaveTheFolderAreRefused) {
    for (const char16_t* name : {u"", u"../escape", u"a/b", u".hidden", u"a\\b"}) {
        // Cleared for each name, so that the error left by the previous one cannot satisfy the
        // check.
        platform::SetLastError(0);
        EXPECT_EQ(NamedMutex::Open(name), nullptr);
        EXPECT_EQ(platform::GetLastError(), platform::kErrorInvalidName);
        EXPECT_EQ(NamedMapping::Open(name, 16), nullptr);
    }
}

// Four processes increment one counter in a shared mapping under the mutex; no increment is lost.
TEST_F(MutexTest, ExcludesOtherProcesses) {
    constexpr int kChildren = 4, kRounds = 2000;
    {
        // Held until the total is read: without a holder after the last child exits, the counter
        // would be zeroed.
        auto map = NamedMapping::Open(u"REKTA_TEST_COUNTER", sizeof(int64_t));
        ASSERT_TRUE(map);
        std::vector<ipc_test::Child> children;
        for (int i = 0; i < kChildren; ++i) {
            children.push_back(Fork([](int, int) {
                auto mutex = NamedMutex::Open(u"REKTA_TEST_MUTEX");
                auto mapping = NamedMapping::Open(u"REKTA_TEST_COUNTER", sizeof(int64_t));
                if (!mutex || !mapping) return 1;
                auto view = mapping->Map(true);
                volatile int64_t* counter = view.As<int64_t>();
                for (int r = 0; r < kRounds; ++r) {
                    if (mutex->Wait() != WaitResult::kSignaled) return 2;
                    int64_t seen = *counter;
                    // Yielding between read and write invites the others in. Without the mutex two
                    // processes could both read 5 and both write 6, losing one increment; with it
                    // the total is 4 * 2000 = 8000.
                    sched_yield();
                    *counter = seen + 1;
                    mutex->Release();
                }
                return 0;
            }));
        }
        for (auto& child : children) {
            int status = child.Wait();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(*map->Map(false).As<int64_t>(), kChildren * kRounds);
    }
}

TEST_F(MutexTest, HolderKilledWhileHoldingIsReportedAbandoned) {
    auto mutex = NamedMutex::Open(u"REKTA_TEST_MUTEX");
    ASSERT_TRUE(mutex);
    auto child = Fork([](int report, int) {
        auto m = NamedMutex::Open(u"REKTA_TEST_MUTEX");
        if (!m || m->Wait() != WaitResult::kSignaled) return 1;
        Report(report, "locked");
        pause();
        return 0;
    });
    ASSERT_EQ(child.ReadLine(), "locked");
    EXPECT_EQ(mutex->Wait(20), WaitResult::kTimeout);
    child.Kill();
    // kAbandoned still grants ownership, which is why the Release below succeeds.
    EXPECT_EQ(mutex->Wait(), WaitResult::kAbandoned);
    EXPECT_TRUE(mutex->Release());
    // Once taken over, the mutex works normally for everyone.
    EXPECT_EQ(mutex->Wait(), WaitResult::kSignaled);
    EXPECT_TRUE(mutex->Release());
}

TEST_F(MappingTest, SharedWhileHeldAndZeroedOnceNobodyHoldsIt) {
    constexpr size_t kSize = 312448;
    // Before each Open, existed holds the opposite of the expected result, so an Open that did not
    // write it would fail the check.
    bool existed = true;
    auto map = NamedMapping::Open(u"REKTA_TEST_MAP", kSize, &existed);
    ASSERT_TRUE(map);
    EXPECT_FALSE(existed);
    {
        auto view = map->Map(true);
        ASSERT_TRUE(view);
        EXPECT_EQ(view.As<uint8_t>()[kSize - 1], 0);
        view.As<uint8_t>()[kSize - 1] = 0xAB;
    }
    // A second holder sees the data; a child that holds it keeps it alive after we let go.
    auto child = Fork([](int report, int) {
        bool existed = false;
        auto m = NamedMapping::Open(u"REKTA_TEST_MAP", kSize, &existed);
        if (!m || !existed) return 1;
        auto view = m->Map(true);
        // 0xAB is 171; std::to_string takes the byte as an int and so writes digits.
        Report(report, std::to_string(view.As<uint8_t>()[kSize - 1]));
        view.As<uint8_t>()[0] = 0xCD;
        // Sent after the write to byte 0, so the parent that has read it sees 0xCD.
        Report(report, "held");
        pause();
        return 0;
    });
    EXPECT_EQ(child.ReadLine(), "171");
    ASSERT_EQ(child.ReadLine(), "held");
    EXPECT_EQ(map->Map(false).As<uint8_t>()[0], 0xCD);
    // From here only the child keeps the data alive, so the next Open must find it.
    map.reset();
    map = NamedMapping::Open(u"REKTA_TEST_MAP", kSize, &existed);
    ASSERT_TRUE(map);
    EXPECT_TRUE(existed);
    EXPECT_EQ(map->Map(false).As<uint8_t>()[0], 0xCD);
    map.reset();
    // The child was the last holder; killed, it leaves nothing behind.
    child.Kill();
    // Kill has waited for the child's end, so no holder is left and both marked bytes must read 0
    // again.
    map = NamedMapping::Open(u"REKTA_TEST_MAP", kSize, &existed);
    ASSERT_TRUE(map);
    EXPECT_FALSE(existed);
    auto view = map->Map(false);
    EXPECT_EQ(view.As<uint8_t>()[0], 0);
    EXPECT_EQ(view.As<uint8_t>()[kSize - 1], 0);
}

} // namespace
