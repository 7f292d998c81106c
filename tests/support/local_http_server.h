// Starts tests/support/http_test_server.py on 127.0.0.1 with a private root folder, for the tests that
// download. The server is killed when the object goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

// Forks a Python server whose standard output is a pipe, and the constructor blocks until the
// child has reported its ports there or given up. After that the root folder is the second
// channel: Put writes files under it and Requests reads the log from it, both straight on disk
// without a request. A failed start throws nothing and leaves the port at 0, so Running has to be
// asked before a Url is used.
class LocalHttpServer {
public:
    LocalHttpServer() {
        char tmpl[] = "/tmp/rekta-http-XXXXXX";
        if (!::mkdtemp(tmpl)) return;
        root_ = tmpl;
        std::string script = std::string(REKTA_FIXTURES) + "/../support/http_test_server.py";
        int fds[2];
        // Close-on-exec keeps both pipe ends out of the Python program; dup2 clears the flag on
        // descriptor 1, so only its standard output stays connected.
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            ::execl("/usr/bin/python3", "python3", script.c_str(), "--root", root_.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        // Reads byte by byte so that nothing of the next line is taken from the pipe. It ends at a
        // newline, at end of stream when the child has died (seen only because our write end is
        // closed), or when no byte comes for 20 seconds.
        auto readLine = [&] {
            std::string line;
            char c;
            while (true) {
                pollfd p{fds[0], POLLIN, 0};
                if (::poll(&p, 1, 20000) <= 0 || ::read(fds[0], &c, 1) != 1 || c == '\n') break;
                line += c;
            }
            return line;
        };
        std::string line = readLine();
        // The prefix takes five characters: "PORT 8080" gives 8080.
        if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
        else
            std::fprintf(stderr, "the test HTTP server (/usr/bin/python3 %s) did not start: its first line was \"%s\"\n",
                         script.c_str(), line.c_str());
        line = readLine();
        if (line.rfind("TLSPORT ", 0) == 0) tlsPort_ = std::atoi(line.c_str() + 8);
        ::close(fds[0]);
    }
    ~LocalHttpServer() {
        // A pid of -1 passed to kill would signal every process we may signal. The server is
        // stopped and reaped before its folder goes, so it cannot write there during the removal.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool Running() const { return port_ > 0; }
    int Port() const { return port_; }
    // The port of the same answers over TLS with a self-signed certificate; 0 when there is none.
    int TlsPort() const { return tlsPort_; }
    // "http://127.0.0.1:PORT" + path.
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::u16string Url16(const std::string& path) const {
        std::string u = Url(path);
        return std::u16string(u.begin(), u.end());
    }
    // Places a file the server gives out as /files/NAME.
    void Put(const std::string& name, const std::string& bytes) const {
        std::filesystem::path p = std::filesystem::path(root_) / name;
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // when Put returns.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // The request paths served so far, percent-decoded, oldest first.
    std::vector<std::string> Requests() const {
        std::vector<std::string> lines;
        // Without a log file the loop reads nothing and the list is empty.
        std::ifstream in(std::filesystem::path(root_) / "requests.log");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    void ClearRequests() const {
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(root_) / "requests.log", ec);
    }
    const std::string& Root() const { return root_; }

private:
    std::string root_;
    pid_t pid_ = -1;
    int port_ = 0;
    int tlsPort_ = 0;
};

} // namespace test_support
