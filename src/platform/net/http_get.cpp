/*
 * Fetches one http or https address per call by driving a libcurl easy handle through a multi
 * handle on the calling thread. HttpGet collects the body in a string by way of HttpGetTo, which
 * sets the options, runs Perform and turns the outcome into an HttpResult. During Perform, libcurl
 * hands body bytes to OnWrite, which passes them on to the caller's sink. OnWrite and Perform note
 * in the Transfer why they stopped, and those flags outrank libcurl's own code when the error is
 * chosen. The function table from Curl is shared between calls and filled once.
 */
#include "platform/net/http_get.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <memory>

#include "platform/base/strings.h"

namespace platform {
namespace {

// libcurl is opened at the first request, not with the program: the libraries it brings (TLS, Kerberos,
// LDAP and more) would otherwise be loaded and relocated at every start of every program.
struct CurlLibrary {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*);
};

// F is deduced from the table slot, so the address from dlsym is cast to that slot's own
// signature. A missing symbol leaves the slot null and returns false, which ends the && chain in
// Curl.
template <class F> bool Bind(void* library, const char* name, F& fn) {
    fn = reinterpret_cast<F>(dlsym(library, name));
    return fn != nullptr;
}

// The library, initialised once; null when it cannot be opened.
const CurlLibrary* Curl() {
    // The initialiser of a local static runs once even when several threads arrive together, so
    // they cannot race on global_init here. A failure is remembered too: later calls get the same
    // null without another dlopen.
    static const CurlLibrary* const loaded = []() -> const CurlLibrary* {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        static CurlLibrary c{};
        const bool all = Bind(library, "curl_global_init", c.global_init) &&
                         Bind(library, "curl_easy_init", c.easy_init) &&
                         Bind(library, "curl_easy_cleanup", c.easy_cleanup) &&
                         Bind(library, "curl_easy_setopt", c.easy_setopt) &&
                         Bind(library, "curl_easy_getinfo", c.easy_getinfo) &&
                         Bind(library, "curl_easy_strerror", c.easy_strerror) &&
                         Bind(library, "curl_multi_init", c.multi_init) &&
                         Bind(library, "curl_multi_cleanup", c.multi_cleanup) &&
                         Bind(library, "curl_multi_add_handle", c.multi_add_handle) &&
                         Bind(library, "curl_multi_remove_handle", c.multi_remove_handle) &&
                         Bind(library, "curl_multi_perform", c.multi_perform) &&
                         Bind(library, "curl_multi_info_read", c.multi_info_read) &&
                         Bind(library, "curl_multi_poll", c.multi_poll);
        if (!all || c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &c;
    }();
    return loaded;
}

// curl wants bytes it can send: non-ASCII characters and blanks are percent-encoded, everything else
// is passed as written.
std::string EncodeUrl(std::u16string_view url) {
    // Works on UTF-8 bytes, so one character may give several escapes: é is C3 A9 and becomes
    // %C3%A9, a blank becomes %20. An existing '%' is copied, so an address that is already
    // encoded is not encoded twice.
    std::string utf8 = Utf16ToUtf8(url);
    std::string out;
    out.reserve(utf8.size());
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : utf8) {
        if (c >= 0x80 || c == ' ' || c < 0x20 || c == 0x7f) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// State of one HttpGetTo call, which OnWrite reaches through CURLOPT_WRITEDATA. The pointers are
// borrowed and must stay valid until Perform returns. The last four flags record a stop decided
// here rather than by libcurl.
struct Transfer {
    const CurlLibrary* api = nullptr;
    CURL* curl = nullptr;
    const HttpRequest* request = nullptr;
    const std::function<bool(std::string_view)>* sink = nullptr;
    uint64_t received = 0;
    bool statusChecked = false;
    bool statusRejected = false;
    bool tooLarge = false;
    bool sinkFailed = false;
    bool cancelled = false;
};

// The cancel flag and the caller's progress: as bytes arrive, and between two waits of the transfer loop.
bool KeepGoing(Transfer& t) {
    if (t.request->cancel && t.request->cancel->load(std::memory_order_relaxed)) return false;
    if (!t.request->progress) return true;
    // libcurl reports an unknown length as -1; the callback is given 0 for it.
    curl_off_t total = -1;
    t.api->easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    return t.request->progress(t.received, static_cast<uint64_t>(total > 0 ? total : 0));
}

// libcurl treats a return value other than n as a write error and ends the transfer, so each
// refusal sets its flag and returns 0. Status and size are tested before the sink is called, so
// neither an unwanted body nor a chunk over the limit reaches it.
size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (!t->statusChecked) {
        // The body of a redirect never reaches here; a final non-2xx body is not wanted.
        long status = 0;
        t->api->easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
        t->statusChecked = true;
        if (status < 200 || status > 299) {
            t->statusRejected = true;
            return 0;
        }
    }
    // received never exceeds maxBytes, so the subtraction cannot wrap, while received + n could.
    // With maxBytes 100 and received 90, a chunk of 10 passes and one of 11 is refused whole.
    if (n > t->request->maxBytes - t->received) {
        t->tooLarge = true;
        return 0;
    }
    t->received += n;
    if (!(*t->sink)(std::string_view(data, n))) {
        t->sinkFailed = true;
        return 0;
    }
    // Asked after the sink took the chunk, so the progress count includes it.
    if (!KeepGoing(*t)) {
        t->cancelled = true;
        return 0;
    }
    return n;
}

// curl_easy_perform looks at a cancel only about once a second while nothing arrives; this loop waits
// at most kPollMilliseconds at a time.
constexpr int kPollMilliseconds = 50;

// Runs the transfer to its end or to a cancel and returns libcurl's result for it. A failure of
// the multi interface itself is reported as CURLE_OUT_OF_MEMORY, which FromCurl turns into kOther.
CURLcode Perform(Transfer& t) {
    const CurlLibrary& api = *t.api;
    std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)> multi(api.multi_init(), api.multi_cleanup);
    if (!multi || api.multi_add_handle(multi.get(), t.curl) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    CURLcode code = CURLE_OK;
    int running = 1;
    while (true) {
        if (api.multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_OUT_OF_MEMORY;
            break;
        }
        // running drops to 0 once the single handle has finished, well or badly; multi_perform's
        // own return value does not tell which, so the result is read from the message queue.
        if (!running) {
            int left = 0;
            while (CURLMsg* msg = api.multi_info_read(multi.get(), &left))
                if (msg->msg == CURLMSG_DONE) code = msg->data.result;
            break;
        }
        if (!KeepGoing(t)) {
            t.cancelled = true;
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Returns early when the socket has activity, so the limit bounds the gap between two
        // KeepGoing calls without slowing a busy transfer.
        api.multi_poll(multi.get(), nullptr, 0, kPollMilliseconds, nullptr);
    }
    // The easy handle belongs to HttpGetTo and must be detached before multi is cleaned up on
    // return.
    api.multi_remove_handle(multi.get(), t.curl);
    return code;
}

// Consulted after the Transfer flags, so a write error caused by OnWrite does not end up as
// kOther.
NetError FromCurl(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return NetError::kNone;
    // Also the result of a redirect to a scheme outside the permitted http and https.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return NetError::kBadUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return NetError::kResolve;
    case CURLE_COULDNT_CONNECT:
        return NetError::kConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return NetError::kTimeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return NetError::kTls;
    case CURLE_TOO_MANY_REDIRECTS:
        return NetError::kTooManyRedirects;
    // Comes from CURLOPT_MAXFILESIZE_LARGE and gives the same error as OnWrite's own count.
    case CURLE_FILESIZE_EXCEEDED:
        return NetError::kTooLarge;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
        return NetError::kIncomplete;
    case CURLE_ABORTED_BY_CALLBACK:
        return NetError::kCancelled;
    default:
        return NetError::kOther;
    }
}

} // namespace

bool IsHttpUrl(std::u16string_view url) {
    auto starts = [&](std::u16string_view prefix) {
        return url.size() >= prefix.size() && EqualsNoCase(url.substr(0, prefix.size()), prefix);
    };
    return starts(u"http://") || starts(u"https://");
}

HttpResult HttpGetTo(const HttpRequest& request, const std::function<bool(std::string_view)>& sink) {
    HttpResult result;
    if (!IsHttpUrl(request.url)) {
        result.error = NetError::kBadUrl;
        result.errorText = "not an http or https address";
        return result;
    }
    const CurlLibrary* api = Curl();
    if (!api) {
        // error is left at kOther, the default of HttpResult; the same holds for the next return.
        result.errorText = "libcurl could not be loaded";
        return result;
    }
    std::unique_ptr<CURL, void (*)(CURL*)> curl(api->easy_init(), api->easy_cleanup);
    if (!curl) {
        result.errorText = "curl_easy_init failed";
        return result;
    }
    Transfer t;
    t.api = api;
    t.curl = curl.get();
    t.request = &request;
    t.sink = &sink;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string url = EncodeUrl(request.url);
    CURL* c = curl.get();
    // easy_setopt is variadic and converts nothing, so numbers must be passed as exactly long or
    // curl_off_t; hence the L suffixes and casts.
    api->easy_setopt(c, CURLOPT_URL, url.c_str());
    api->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    api->easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    api->easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    api->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    api->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    api->easy_setopt(c, CURLOPT_CONNECTTIMEOUT, request.connectSeconds);
    // A stall is less than one byte a second for stallSeconds.
    api->easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api->easy_setopt(c, CURLOPT_LOW_SPEED_TIME, request.stallSeconds);
    // Keeps libcurl from using signals for its timeouts, since calls may run on any thread.
    api->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    api->easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    api->easy_setopt(c, CURLOPT_USERAGENT, "Mozilla/5.0 (X11; Linux x86_64)");
    api->easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    api->easy_setopt(c, CURLOPT_WRITEFUNCTION, OnWrite);
    api->easy_setopt(c, CURLOPT_WRITEDATA, &t);
    // Zero or less sets no overall limit; 120 becomes 120000 ms.
    if (request.deadlineSeconds > 0)
        api->easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.deadlineSeconds * 1000));
    api->easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);

    CURLcode code = Perform(t);

    // Read before the easy handle is cleaned up, because the strings below belong to it and are
    // copied into the result.
    api->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    char* effective = nullptr;
    if (api->easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        result.finalUrl = Utf8ToUtf16(effective);
    char* type = nullptr;
    if (api->easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) result.contentType = type;

    // A 404 without a body never calls OnWrite and ends with CURLE_OK, so the status is tested
    // here as well. A transfer that broke off before any body keeps its own error from FromCurl.
    if (t.statusRejected || (code == CURLE_OK && (result.status < 200 || result.status > 299))) {
        result.error = NetError::kHttpStatus;
        result.errorText = "HTTP status " + std::to_string(result.status);
    } else if (t.tooLarge) {
        result.error = NetError::kTooLarge;
        result.errorText = "body larger than the limit";
    } else if (t.sinkFailed) {
        result.error = NetError::kFile;
        result.errorText = "the body could not be stored";
    } else if (t.cancelled) {
        result.error = NetError::kCancelled;
        result.errorText = "cancelled";
    } else {
        result.error = FromCurl(code);
        if (code != CURLE_OK) result.errorText = errorBuffer[0] ? errorBuffer : api->easy_strerror(code);
    }
    return result;
}

HttpResult HttpGet(const HttpRequest& request) {
    std::string body;
    HttpResult result = HttpGetTo(request, [&](std::string_view chunk) {
        body.append(chunk);
        return true;
    });
    // Chunks gathered before a failure are dropped here, so a body is returned only with kNone.
    if (result.Ok()) result.body = std::move(body);
    return result;
}

} // namespace platform
