// HTTP and HTTPS downloads over libcurl, for the web import and the catalogue program.
//
// Contract callers rely on:
// - Only http:// and https:// addresses are fetched; redirects are followed to http(s) only, at most 10.
// - TLS is verified against the system's certificate store; a bad certificate is a failure.
// - A connection that is not made within connectSeconds, a transfer that receives nothing for
//   stallSeconds, or one that has not ended deadlineSeconds after it began, fails with kTimeout: neither
//   a dead server nor one that drips a byte now and then holds the caller longer than its deadline.
// - The cancel flag and the progress callback are looked at every 50 ms at most while the transfer runs,
//   also while nothing arrives, so a cancel ends it at once and a caller may dispatch its window's
//   messages from the callback.
// - Success means a final 2xx status and the whole body: a body cut short, one above maxBytes, a
//   non-2xx status or a cancel is a failure, and the partial body is dropped.
// - The proxy comes from the environment (http_proxy, https_proxy, no_proxy), as curl reads them.
// - Every call is independent and may run on any thread; the callbacks run on the calling thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class NetError : int32_t {
    kNone = 0,
    kBadUrl = 1,  // not an http(s) address, or a redirect elsewhere
    kResolve = 2, // host or proxy not found
    kConnect = 3, // refused or not reached within the connection limit
    kTimeout = 4, // stalled longer than the stall limit, or not done by the deadline
    kTls = 5,     // certificate or handshake failure
    kTooManyRedirects = 6,
    kTooLarge = 7,   // the body is larger than maxBytes
    kIncomplete = 8, // the connection ended before the whole body came
    kHttpStatus = 9, // the final status is not 2xx (see HttpResult::status)
    kCancelled = 10,
    kFile = 11, // the target file could not be written or replaced
    kOther = 12,
    kRefused = 13, // complete, but the caller's check of what came refused it
};

struct HttpRequest {
    std::u16string url;
    size_t maxBytes = size_t{32} << 20;
    long connectSeconds = 30;
    long stallSeconds = 60;
    // The whole transfer, connection and redirects included; every caller sets its own.
    long deadlineSeconds = 120;
    // Polled during the transfer; when it becomes true the transfer stops with kCancelled.
    const std::atomic<bool>* cancel = nullptr;
    // Called as bytes arrive and while waiting for them (total 0 when the server did not say); returning
    // false cancels.
    std::function<bool(uint64_t received, uint64_t total)> progress;
};

struct HttpResult {
    NetError error = NetError::kOther;
    long status = 0;         // the last HTTP status received, 0 when none
    std::u16string finalUrl; // after redirects
    std::string contentType; // as the server sent it ("text/html; charset=utf-8"), may be empty
    std::string body;        // the whole body on success, empty otherwise
    std::string errorText;   // a short English description on failure
    bool Ok() const { return error == NetError::kNone; }
};

// True for an address that starts with "http://" or "https://" (without case).
bool IsHttpUrl(std::u16string_view url);

// Fetches the address into memory.
HttpResult HttpGet(const HttpRequest& request);

// Fetches the address and hands the body to `sink` chunk by chunk (returning false from it stops the
// transfer with kFile). The result's body stays empty.
HttpResult HttpGetTo(const HttpRequest& request, const std::function<bool(std::string_view)>& sink);

} // namespace platform
