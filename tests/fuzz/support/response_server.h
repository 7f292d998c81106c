// A server on 127.0.0.1 for the targets that fetch: each connection it accepts gets the next of the
// responses it was given, byte for byte as written ("$PORT" replaced by its port, so a redirect can lead
// back to it), and is closed; past the last one it answers 404. The transfers under test never wait on
// it: it reads a request for at most two seconds and closes every connection once it has answered.
// Every other address is sent to a proxy that refuses, so nothing leaves the machine.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fuzz {

class ResponseServer {
public:
    ResponseServer();
    ~ResponseServer();
    ResponseServer(const ResponseServer&) = delete;
    ResponseServer& operator=(const ResponseServer&) = delete;

    int port() const { return port_; }
    // The responses of the next connections, in order.
    void SetResponses(std::vector<std::string> responses);
    std::string Url(std::string_view path) const;

private:
    void Serve();
    void Answer(int connection);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> responses_;
    size_t next_ = 0;
    std::thread thread_;
};

// The responses of an input: its pieces between lines "~~" (at most four).
std::vector<std::string> SplitResponses(std::string_view input);

} // namespace fuzz
