// The file download and the URL cache of the catalogue program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/net/http_get.h"

namespace platform {

// Downloads the address to the file. The body goes to a temporary file beside the target, which
// replaces the target only when the whole body came with a 2xx status; on any failure the old file
// stays as it was. Returns 0 on success, the HTTP status for a non-2xx answer (404), otherwise the
// negated NetError (-3 for a refused connection, -8 for a body cut short).
int32_t URLDownloadToFile(std::u16string_view url, std::u16string_view path);
// Given the native path of the complete download before it replaces the target: false keeps the old
// file and the call returns -kRefused.
using DownloadCheck = std::function<bool(const std::string& nativePath)>;
// The same with limits, a deadline and a cancel flag of the caller's (the request's url is ignored), and
// a check of what came.
int32_t URLDownloadToFile(std::u16string_view url, std::u16string_view path, const HttpRequest& options,
                          const DownloadCheck& check = {});

// There is no download cache: nothing to remove.
inline bool DeleteUrlCacheEntry(std::u16string_view) {
    return true;
}

} // namespace platform
