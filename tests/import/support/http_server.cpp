/*
 * Runs one thread that accepts connections and one more thread for each connection, which answers
 * a single request and closes the socket. Tests fill a table of routes, and the handlers look
 * paths up in it; mu_ guards that table and the request counts. A pipe wakes the accepting thread
 * and a condition variable wakes the waiting handlers, so the destructor can end them all. Routes
 * may be set or replaced while the server runs, and a request uses the route found at its arrival.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace testimport {

TestHttpServer::TestHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays 0, so the system picks a free one at bind, and getsockname below reads back
    // which. Servers in parallel tests thus do not compete for a fixed port.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 16);
    socklen_t n = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    // Started last, because the thread uses the listener and the pipe as soon as it runs.
    acceptor_ = std::thread(&TestHttpServer::Accept, this);
}

TestHttpServer::~TestHttpServer() {
    stop_ = true;
    if (wake_[1] >= 0 && ::write(wake_[1], "x", 1) < 0) {
    }
    {
        // The lock closes a gap: a handler that has just seen stop_ false holds mu_ until it
        // really waits, so the notification cannot fall between its check and its wait.
        std::lock_guard<std::mutex> lock(mu_);
        stopped_.notify_all();
    }
    // The acceptor has to end first, since it appends to handlers_; only then can the list be
    // walked and joined.
    acceptor_.join();
    for (std::thread& t : handlers_)
        t.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::string TestHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void TestHttpServer::Serve(const std::string& path, const std::string& body, const std::string& contentType) {
    std::lock_guard<std::mutex> lock(mu_);
    routes_[path] = {0, body, contentType, {}, 0};
}

void TestHttpServer::Redirect(const std::string& path, const std::string& to) {
    std::lock_guard<std::mutex> lock(mu_);
    routes_[path] = {1, {}, {}, to, 0};
}

void TestHttpServer::Stall(const std::string& path) {
    std::lock_guard<std::mutex> lock(mu_);
    routes_[path] = {2, {}, {}, {}, 0};
}

void TestHttpServer::ServeAfter(const std::string& path, const std::string& body, int milliseconds) {
    std::lock_guard<std::mutex> lock(mu_);
    routes_[path] = {0, body, "text/html; charset=utf-8", {}, milliseconds};
}

int TestHttpServer::Requests(const std::string& path) {
    std::lock_guard<std::mutex> lock(mu_);
    // A path nobody asked for gives 0.
    return counts_[path];
}

void TestHttpServer::Accept() {
    while (!stop_) {
        // poll waits without a time limit on both the listener and the pipe, so a byte in the pipe
        // ends the wait when no client connects.
        pollfd p[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) <= 0 || stop_) continue;
        if (!(p[0].revents & POLLIN)) continue;
        int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) continue;
        handlers_.emplace_back(&TestHttpServer::Handle, this, fd);
    }
}

void TestHttpServer::Handle(int fd) {
    std::string request;
    char buf[4096];
    // A request may arrive in pieces, so bytes are collected until the blank line that ends the
    // headers. A body is not waited for.
    while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
    }
    std::string path;
    // The path lies between the first two spaces. In "GET /a HTTP/1.1" they are at 3 and 6, so 6 -
    // 3 - 1 = 2 characters are taken: "/a".
    if (size_t sp = request.find(' '); sp != std::string::npos)
        path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
    Route route;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(mu_);
        // Counted before the route is looked up and before any reply, so unknown and stalled paths
        // count as well.
        ++counts_[path];
        if (auto it = routes_.find(path); it != routes_.end()) {
            // The route is copied so that the lock can be released before a slow or stalled reply;
            // otherwise one waiting request would block all others.
            route = it->second;
            known = true;
        }
    }
    std::string reply;
    if (!known) {
        reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found";
    } else if (route.kind == 1) {
        reply = "HTTP/1.1 302 Found\r\nLocation: " + route.to +
                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    } else if (route.kind == 2) {
        std::unique_lock<std::mutex> lock(mu_);
        // The reply stays empty, so once the server stops, the client sees the connection close
        // without an answer.
        stopped_.wait(lock, [this] { return stop_.load(); });
    } else {
        if (route.delayMs > 0) {
            std::unique_lock<std::mutex> lock(mu_);
            // A stop cuts the pause short, so the destructor does not wait out a long delay.
            stopped_.wait_for(lock, std::chrono::milliseconds(route.delayMs),
                              [this] { return stop_.load(); });
        }
        reply = "HTTP/1.1 200 OK\r\nContent-Type: " + route.contentType +
                "\r\nContent-Length: " + std::to_string(route.body.size()) + "\r\nConnection: close\r\n\r\n" +
                route.body;
    }
    size_t sent = 0;
    while (sent < reply.size()) {
        // send may take only part of the reply, hence the loop. MSG_NOSIGNAL turns a client that
        // has gone away into an error here instead of a SIGPIPE that would end the test process.
        ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    ::close(fd);
}

} // namespace testimport
