// Shared by the ipc tests: a private runtime folder per test and forked children that report over a pipe.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace ipc_test {

// Points XDG_RUNTIME_DIR at a fresh folder for the test's lifetime.
class RuntimeFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/rekta-ipc-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base_ = tmpl;
        // The tests after these get the runtime folder they had back.
        if (const char* before = getenv("XDG_RUNTIME_DIR")) before_ = before;
        setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
        if (before_)
            setenv("XDG_RUNTIME_DIR", before_->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    std::optional<std::string> before_;
    std::filesystem::path base_;
};

// A forked child running `body` (its exit code); it writes lines to `out` for the parent to read.
struct Child {
    pid_t pid = -1;
    int out = -1; // parent's read end
    int in = -1;  // parent's write end (the child's standard input is not used)

    // Reads one line the child wrote; empty after the time-out or at its end.
    std::string ReadLine(int timeoutMs = 30000) {
        std::string line;
        char c;
        while (true) {
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return line;
            if (::read(out, &c, 1) != 1 || c == '\n') return line;
            line += c;
        }
    }
    void Send(const std::string& line) { (void)!::write(in, (line + "\n").data(), line.size() + 1); }
    int Wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(out);
        ::close(in);
        pid = -1;
        return status;
    }
    void Kill() {
        ::kill(pid, SIGKILL);
        Wait();
    }
};

// The child gets a write end to report on and a read end the parent sends on.
inline Child Fork(const std::function<int(int report, int commands)>& body) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(up[0]);
        ::close(down[1]);
        ::_exit(body(up[1], down[0]));
    }
    ::close(up[1]);
    ::close(down[0]);
    return Child{pid, up[0], down[1]};
}

inline void Report(int fd, const std::string& line) {
    (void)!::write(fd, (line + "\n").data(), line.size() + 1);
}

inline std::string ReadCommand(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

} // namespace ipc_test
