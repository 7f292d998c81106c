/*
 * Serves canned HTTP responses on the loopback address from one background thread. The constructor
 * opens the listening socket and then starts Serve, which accepts one connection at a time and
 * hands it to Answer until the destructor raises stop_. SetResponses and Answer share the list and
 * its position under lock_, so a caller sets the list before it starts the transfer that is to
 * receive it.
 */
#include "support/response_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace fuzz {

ResponseServer::ResponseServer() {
    // The transfers go straight to the server; an address elsewhere (a redirect's) goes to a proxy
    // that refuses at once, so that no input reaches the network or waits on a name lookup.
    ::setenv("no_proxy", "127.0.0.1", 1);
    ::setenv("NO_PROXY", "127.0.0.1", 1);
    // Port 9 is where the refused transfers are sent; both spellings are set because clients
    // differ in which one they read.
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        ::setenv(name, "http://127.0.0.1:9", 1);
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one and getsockname reads it back; several
    // processes can then run side by side.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    port_ = ntohs(address.sin_port);
    // Started last, because Serve and Answer read listener_ and port_ without the lock.
    thread_ = std::thread([this] { Serve(); });
}

ResponseServer::~ResponseServer() {
    stop_ = true;
    // Serve wakes from its poll within 50 ms and sees stop_. The listener is closed only after the
    // join, so the thread cannot poll a closed descriptor.
    thread_.join();
    ::close(listener_);
}

void ResponseServer::SetResponses(std::vector<std::string> responses) {
    std::lock_guard<std::mutex> hold(lock_);
    responses_ = std::move(responses);
    next_ = 0;
}

std::string ResponseServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void ResponseServer::Serve() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        Answer(connection);
        ::shutdown(connection, SHUT_RDWR);
        ::close(connection);
    }
}

void ResponseServer::Answer(int connection) {
    // The request up to its blank line, for two seconds at most.
    std::string request;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 &&
           std::chrono::steady_clock::now() < until) {
        // Short waits let the loop check its deadline even when the client sends nothing.
        pollfd p{connection, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
    }
    std::string response;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // A response is used up even when the request was cut short or timed out.
        response = next_ < responses_.size() ? responses_[next_++]
                                             : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    }
    for (size_t at = response.find("$PORT"); at != std::string::npos; at = response.find("$PORT", at))
        response.replace(at, 5, std::to_string(port_));
    size_t sent = 0;
    while (sent < response.size()) {
        // MSG_NOSIGNAL turns a client that has already hung up into an error return; SIGPIPE would
        // end the process.
        const ssize_t n = ::send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
}

std::vector<std::string> SplitResponses(std::string_view input) {
    std::vector<std::string> out;
    // Three cuts at most, so a fourth piece keeps any further separators as text. An empty input
    // gives one empty response.
    while (out.size() < 3) {
        const size_t at = input.find("\n~~\n");
        if (at == std::string_view::npos) break;
        out.emplace_back(input.substr(0, at));
        input.remove_prefix(at + 4);
    }
    out.emplace_back(input);
    return out;
}

} // namespace fuzz
