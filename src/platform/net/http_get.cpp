#include "platform/net/http_get.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "platform/base/strings.h"

namespace platform {
namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// curl wants bytes it can send: non-ASCII characters and blanks are percent-encoded, everything else
// is passed as written.
std::string EncodeUrl(std::u16string_view url) {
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

struct Transfer {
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
    curl_off_t total = -1;
    curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    return t.request->progress(t.received, static_cast<uint64_t>(total > 0 ? total : 0));
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (!t->statusChecked) {
        // The body of a redirect never reaches here; a final non-2xx body is not wanted.
        long status = 0;
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
        t->statusChecked = true;
        if (status < 200 || status > 299) {
            t->statusRejected = true;
            return 0;
        }
    }
    if (n > t->request->maxBytes - t->received) {
        t->tooLarge = true;
        return 0;
    }
    t->received += n;
    if (!(*t->sink)(std::string_view(data, n))) {
        t->sinkFailed = true;
        return 0;
    }
    if (!KeepGoing(*t)) {
        t->cancelled = true;
        return 0;
    }
    return n;
}

// curl_easy_perform looks at a cancel only about once a second while nothing arrives; this loop waits
// at most kPollMilliseconds at a time.
constexpr int kPollMilliseconds = 50;

CURLcode Perform(Transfer& t) {
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), curl_multi_cleanup);
    if (!multi || curl_multi_add_handle(multi.get(), t.curl) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    CURLcode code = CURLE_OK;
    int running = 1;
    while (true) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_OUT_OF_MEMORY;
            break;
        }
        if (!running) {
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
                if (msg->msg == CURLMSG_DONE) code = msg->data.result;
            break;
        }
        if (!KeepGoing(t)) {
            t.cancelled = true;
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, kPollMilliseconds, nullptr);
    }
    curl_multi_remove_handle(multi.get(), t.curl);
    return code;
}

NetError FromCurl(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return NetError::kNone;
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
    GlobalInit();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        result.errorText = "curl_easy_init failed";
        return result;
    }
    Transfer t;
    t.curl = curl.get();
    t.request = &request;
    t.sink = &sink;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string url = EncodeUrl(request.url);
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, request.connectSeconds);
    // A stall is less than one byte a second for stallSeconds.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, request.stallSeconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Mozilla/5.0 (X11; Linux x86_64)");
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    if (request.deadlineSeconds > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.deadlineSeconds * 1000));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);

    CURLcode code = Perform(t);

    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    char* effective = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        result.finalUrl = Utf8ToUtf16(effective);
    char* type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) result.contentType = type;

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
        if (code != CURLE_OK) result.errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    }
    return result;
}

HttpResult HttpGet(const HttpRequest& request) {
    std::string body;
    HttpResult result = HttpGetTo(request, [&](std::string_view chunk) {
        body.append(chunk);
        return true;
    });
    if (result.Ok()) result.body = std::move(body);
    return result;
}

} // namespace platform
