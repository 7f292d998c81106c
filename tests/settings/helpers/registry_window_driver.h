// Drives registry_window processes from a test: start with a viewer command line, send commands, wait
// for the lines they print. Lines are matched by prefix in any order, each line once.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../../platform/ipc_test_util.h"
#include "platform/base/handles.h"
#include "platform/base/strings.h"
#include "platform/ipc/process.h"

namespace registry_test {

inline constexpr int kLineTimeoutMs = 60000; // generous: the machine may be loaded

class WindowProcess {
public:
    // args: the viewer command line after the program path (document, extra, "-c-n-style", line option).
    // program: a helper of tests/bin (another folder's helper plays its own program the same way).
    static std::unique_ptr<WindowProcess> Start(const std::vector<std::u16string>& args,
                                                const std::string& program = "registry_window") {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return nullptr;
        std::vector<std::u16string> argv{platform::Utf8ToUtf16(REKTA_TEST_BIN "/" + program)};
        argv.insert(argv.end(), args.begin(), args.end());
        auto process = platform::StartProcess(argv, platform::ProcessStdio{in[0], out[1], -1});
        close(in[0]);
        close(out[1]);
        if (!process) {
            close(in[1]);
            close(out[0]);
            return nullptr;
        }
        auto w = std::unique_ptr<WindowProcess>(new WindowProcess(std::move(*process), in[1], out[0]));
        std::string ready = w->Expect("ready ");
        if (ready.empty()) return nullptr;
        w->window_ = std::stoull(Field(ready, "window"));
        return w;
    }
    ~WindowProcess() {
        close(commands_);
        if (process_.Wait(0) == platform::WaitResult::kTimeout) {
            process_.Kill();
            process_.Wait(platform::kInfinite);
        }
        close(lines_);
    }

    platform::WindowHandle Window() const { return window_; }
    uint32_t Pid() const { return process_.Id(); }

    void Send(const std::string& command) {
        std::string text = command + "\n";
        (void)!write(commands_, text.data(), text.size());
    }
    // Sends a command and returns the first line starting with `reply`.
    std::string Ask(const std::string& command, const std::string& reply) {
        Send(command);
        return Expect(reply);
    }
    // The first unclaimed line that starts with `prefix`; empty (and a test failure) after the time-out.
    std::string Expect(const std::string& prefix, int timeoutMs = kLineTimeoutMs) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (size_t i = 0;; ++i) {
            while (i >= seen_.size()) {
                int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                deadline - std::chrono::steady_clock::now())
                                                .count());
                if (left <= 0 || !ReadLine(left)) {
                    ADD_FAILURE() << "no line \"" << prefix << "\" from pid " << Pid() << "; saw:\n"
                                  << Seen();
                    return {};
                }
            }
            if (!claimed_[i] && seen_[i].rfind(prefix, 0) == 0) {
                claimed_[i] = true;
                return seen_[i];
            }
        }
    }
    // True when some line read so far starts with prefix (claimed or not).
    bool Saw(const std::string& prefix) const {
        for (const auto& line : seen_)
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const auto& line : seen_)
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
    // Waits for the process to end; its exit status.
    int WaitExit() {
        int status = -1;
        EXPECT_EQ(process_.Wait(kLineTimeoutMs, &status), platform::WaitResult::kSignaled);
        return status;
    }
    void Kill() {
        process_.Kill();
        process_.Wait(platform::kInfinite);
    }
    std::string Seen() const {
        std::string all;
        for (const auto& line : seen_)
            all += "  " + line + "\n";
        return all;
    }

    // The value of key=value in a line (up to the next blank).
    static std::string Field(const std::string& line, const std::string& key) {
        size_t at = line.find(" " + key + "=");
        if (at == std::string::npos) return {};
        at += key.size() + 2;
        return line.substr(at, line.find(' ', at) - at);
    }
    static int IntField(const std::string& line, const std::string& key) {
        return std::atoi(Field(line, key).c_str());
    }

private:
    WindowProcess(platform::Process process, int commands, int lines)
        : process_(std::move(process)), commands_(commands), lines_(lines) {}

    bool ReadLine(int timeoutMs) {
        for (;;) {
            size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                seen_.push_back(buffer_.substr(0, end));
                claimed_.push_back(false);
                buffer_.erase(0, end + 1);
                return true;
            }
            pollfd p{lines_, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return false;
            char chunk[4096];
            ssize_t n = read(lines_, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    platform::Process process_;
    int commands_;
    int lines_;
    platform::WindowHandle window_ = 0;
    std::string buffer_;
    std::vector<std::string> seen_;
    std::vector<bool> claimed_;
};

// A private runtime folder (and so a private registry) for each test.
class RegistryTest : public ipc_test::RuntimeFolderTest {
protected:
    std::unique_ptr<WindowProcess> StartRegistered(const std::vector<std::u16string>& args,
                                                   std::string* registered = nullptr) {
        auto w = WindowProcess::Start(args);
        if (!w) {
            ADD_FAILURE() << "registry_window did not start";
            return nullptr;
        }
        std::string line = w->Ask("register", "registered ");
        if (registered) *registered = line;
        return w;
    }
};

} // namespace registry_test
