// HTTP responses come from any server: the bytes are the raw responses of a local server to the
// connections one fetch makes (pieces between lines "~~": a redirect's target, "$PORT" its port, gets
// the next), fetched into memory, chunk by chunk into a sink and into a file as the programs do.
// Holds: no crash; a success has a 2xx status and at most the cap of body, a failure no body; the
// three ways agree on the outcome and the bytes; a failed file download leaves the old file as it was.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/base/strings.h"
#include "platform/net/http_get.h"
#include "platform/net/url_download.h"
#include "support/response_server.h"
#include "support/scratch_folder.h"

namespace {

platform::HttpRequest Request(const fuzz::ResponseServer& server) {
    platform::HttpRequest r;
    r.url = platform::Utf8ToUtf16(server.Url("/page.html"));
    r.maxBytes = 16 * 1024;
    r.connectSeconds = 2;
    r.stallSeconds = 2;
    return r;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    static fuzz::ResponseServer server;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const platform::HttpRequest request = Request(server);

    server.SetResponses(fuzz::SplitResponses(input));
    const platform::HttpResult whole = platform::HttpGet(request);
    if (whole.Ok()) {
        FUZZ_CHECK(whole.status >= 200 && whole.status < 300);
        FUZZ_CHECK(whole.body.size() <= request.maxBytes);
    } else {
        FUZZ_CHECK(whole.body.empty());
    }

    server.SetResponses(fuzz::SplitResponses(input));
    std::string chunks;
    const platform::HttpResult streamed = platform::HttpGetTo(request, [&](std::string_view piece) {
        chunks.append(piece);
        return true;
    });
    FUZZ_CHECK(streamed.error == whole.error);
    if (streamed.Ok()) FUZZ_CHECK(chunks == whole.body);

    const std::string file =
        fuzz::WriteScratchFile("download.bin", reinterpret_cast<const uint8_t*>("old"), 3);
    server.SetResponses(fuzz::SplitResponses(input));
    const int32_t rc = platform::URLDownloadToFile(request.url, platform::Utf8ToUtf16(file), request);
    FUZZ_CHECK((rc == 0) == whole.Ok());
    FUZZ_CHECK(ReadAll(file) == (rc == 0 ? whole.body : std::string("old")));
    return 0;
}
