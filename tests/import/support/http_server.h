// A small HTTP server on 127.0.0.1 for the tests of the web road: it serves given pages, answers 404
// for anything else, redirects, keeps stalled requests waiting until it stops, and counts requests.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testimport {

class TestHttpServer {
public:
    TestHttpServer();
    ~TestHttpServer();
    std::string Url(const std::string& path) const;
    void Serve(const std::string& path, const std::string& body,
               const std::string& contentType = "text/html; charset=utf-8");
    void Redirect(const std::string& path, const std::string& to);
    void Stall(const std::string& path);
    // Serves the page after a pause (a slow server).
    void ServeAfter(const std::string& path, const std::string& body, int milliseconds);
    int Requests(const std::string& path);

private:
    struct Route {
        int kind = 0; // 0 serve, 1 redirect, 2 stall
        std::string body, contentType, to;
        int delayMs = 0;
    };
    void Accept();
    void Handle(int fd);

    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::mutex mu_;
    std::condition_variable stopped_;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> counts_;
    std::thread acceptor_;
    std::vector<std::thread> handlers_;
};

} // namespace testimport
