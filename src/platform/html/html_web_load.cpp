// Loading a web page: the transfers run on a worker thread while the state is "loading".
#include "platform/html/html_document.h"
#include "platform/html/url.h"

namespace platform::html {

std::optional<std::string> HtmlDocument::FetchForDocument(const std::u16string& url, size_t cap) {
    return std::nullopt;
}

void HtmlDocument::RunTransfer(std::u16string url, LoadOptions options) {}

int32_t HtmlDocument::LoadUrl(std::u16string_view url, const LoadOptions& options, uint32_t* lastError) {
    if (!IsHttpUrl(url)) return kLoadBadScheme;
    return kLoadTransferFailed;
}

} // namespace platform::html
