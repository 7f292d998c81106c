/*
 * Starts real programs and checks that arguments arrive without a shell touching them, that a
 * missing program fails at the start, and that waits time out and report how the process ended.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "ipc_test_util.h"
#include "platform/base/last_error.h"
#include "platform/ipc/process.h"

namespace {

using namespace platform;

// Reads until every write end is closed, so the caller has to close its own first or this never
// returns.
std::string ReadAll(int fd) {
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    return out;
}

TEST(ProcessTest, ArgumentsReachTheProgramUntouched) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    // printf repeats its format for each argument, so the brackets show where each one begins and
    // ends, the empty one as [].
    auto process = StartProcess({u"/usr/bin/printf", u"[%s]", u"a b", u"", u"\"q\"", u"$(touch x); rm -rf y",
                                 u"日本語 -5-3-Style", u"*"},
                                ProcessStdio{-1, pipe[1], -1});
    ::close(pipe[1]);
    ASSERT_TRUE(process);
    EXPECT_EQ(ReadAll(pipe[0]), "[a b][][\"q\"][$(touch x); rm -rf y][日本語 -5-3-Style][*]");
    ::close(pipe[0]);
    int status = -1;
    EXPECT_EQ(process->Wait(kInfinite, &status), WaitResult::kSignaled);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ProcessTest, MissingProgramIsReported) {
    auto process = StartProcess({u"/nonexistent/RektaViewer", u"x"});
    EXPECT_FALSE(process);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_FALSE(StartProcess({}));
}

TEST(ProcessTest, WaitTimesOutAndKillEnds) {
    auto process = StartProcess({u"/bin/sleep", u"60"});
    ASSERT_TRUE(process);
    EXPECT_EQ(process->Wait(10), WaitResult::kTimeout);
    EXPECT_TRUE(process->Kill(SIGKILL));
    int status = 0;
    EXPECT_EQ(process->Wait(kInfinite, &status), WaitResult::kSignaled);
    EXPECT_TRUE(WIFSIGNALED(status));
    // The process has been waited for, so its id may already belong to another.
    EXPECT_FALSE(process->Kill());
}

} // namespace
