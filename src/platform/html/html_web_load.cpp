// Loading a web page: the page, its style sheets and its pictures are fetched on a worker thread while
// the state is "loading"; the tree is built there too and handed over when the state becomes "complete".
#include "platform/html/html_document.h"

#include <algorithm>
#include <chrono>

#include "platform/html/url.h"
#include "platform/html/url_cache.h"
#include "platform/net/http_get.h"

namespace platform::html {

std::optional<std::string> HtmlDocument::FetchForDocument(const std::u16string& url, size_t cap) {
    if (!html::IsHttpUrl(url) || cancel_) return std::nullopt;
    // Each waits 60 s at most, and all of them together no longer than the page's deadline; one that
    // would have only a moment is not begun.
    const auto deadline = resourceDeadline_;
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left < std::chrono::milliseconds(100)) return std::nullopt;
    HttpRequest request;
    request.url = std::u16string(WithoutFragment(url));
    request.maxBytes = cap;
    request.deadlineSeconds =
        std::min<long>(60, static_cast<long>(std::chrono::ceil<std::chrono::seconds>(left).count()));
    request.progress = [deadline](uint64_t, uint64_t) { return std::chrono::steady_clock::now() < deadline; };
    request.cancel = &cancel_;
    HttpResult r = HttpGet(request);
    if (!r.Ok()) return std::nullopt;
    return std::move(r.body);
}

void HtmlDocument::RunTransfer(std::u16string url, LoadOptions options) {
    HttpRequest request;
    request.url = std::u16string(WithoutFragment(url));
    request.maxBytes = kMaxPageBytes;
    request.deadlineSeconds = 120;
    request.cancel = &cancel_;
    HttpResult page = HttpGet(request);
    if (!page.Ok()) {
        transferResult_ = kLoadTransferFailed;
        transferError_ = page.error == NetError::kHttpStatus ? static_cast<uint32_t>(page.status)
                                                             : static_cast<uint32_t>(page.error);
    } else {
        address_ = page.finalUrl.empty() ? url : page.finalUrl;
        Build(page.body, page.contentType, options);
        StartResources(options);
        AddStyleSheets(true);
        if (options.cachePictures) CachePictures(true);
    }
    state_ = 2;
    if (options.onReady) options.onReady();
}

int32_t HtmlDocument::LoadUrl(std::u16string_view url, const LoadOptions& options, uint32_t* lastError) {
    if (!html::IsHttpUrl(url)) {
        if (lastError) *lastError = static_cast<uint32_t>(NetError::kBadUrl);
        return kLoadBadScheme;
    }
    if (worker_.joinable()) {
        cancel_ = true;
        worker_.join();
    }
    cancel_ = false;
    address_ = url;
    state_ = 1;
    worker_ = std::thread(&HtmlDocument::RunTransfer, this, std::u16string(url), options);
    return kLoadOk;
}

} // namespace platform::html
