// The process id the window layer compares handles with is read once, and a forked child reads its own.
#include "platform/base/process_id.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(ProcessId, IsThisProcessesAndAForkedChildsOwn) {
    EXPECT_EQ(platform::CurrentProcessId(), static_cast<uint32_t>(::getpid()));
    EXPECT_EQ(platform::CurrentProcessId(), static_cast<uint32_t>(::getpid())); // read again from memory
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool own = platform::CurrentProcessId() == static_cast<uint32_t>(::getpid());
        ::_exit(own ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child kept its parent's id";
    EXPECT_EQ(platform::CurrentProcessId(), static_cast<uint32_t>(::getpid()));
}

} // namespace
