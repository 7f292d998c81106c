/*
 * Checks that a manual-reset event stays signaled until Reset, while an auto-reset event is used
 * up by the first wait that succeeds.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ipc/named_event.h"

namespace {

using platform::NamedEvent;
using platform::WaitResult;

TEST(NamedEvent, ManualResetStaysSetAndWakesEveryWaiter) {
    auto e = NamedEvent::Create(u"test_manual", true, false);
    EXPECT_EQ(NamedEvent::Open(u"test_manual"), e);
    EXPECT_EQ(NamedEvent::Create(u"test_manual", false, true), e); // the living one, unchanged
    EXPECT_EQ(e->Wait(10), WaitResult::kTimeout);
    std::atomic<int> woken{0};
    std::thread a([&] {
        e->Wait();
        ++woken;
    }),
        b([&] {
            e->Wait();
            ++woken;
        });
    // Set may run before either thread reaches Wait; both still return because the signal stays
    // up.
    e->Set();
    a.join();
    b.join();
    EXPECT_EQ(woken, 2);
    EXPECT_EQ(e->Wait(0), WaitResult::kSignaled);
    e->Reset();
    EXPECT_FALSE(e->IsSet());
    // The other results of Create and Open were temporaries, so this drops the last reference and
    // the name goes with it.
    e.reset();
    EXPECT_EQ(NamedEvent::Open(u"test_manual"), nullptr);
}

TEST(NamedEvent, AutoResetReleasesOneWait) {
    auto e = NamedEvent::Create(u"", false, true);
    EXPECT_EQ(e->Wait(0), WaitResult::kSignaled);
    EXPECT_EQ(e->Wait(10), WaitResult::kTimeout);
}

} // namespace
