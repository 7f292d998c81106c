// The file download and the URL cache of the catalogue program.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/net/http_get.h"

namespace platform {

// Downloads the address to the file. The body goes to a temporary file beside the target, which
// replaces the target only when the whole body came with a 2xx status; on any failure the old file
// stays as it was. Returns 0 on success, the HTTP status for a non-2xx answer (404), otherwise the
// negated NetError (-3 for a refused connection, -8 for a body cut short).
int32_t URLDownloadToFile(std::u16string_view url, std::u16string_view path);
// The same with limits and a cancel flag of the caller's (the request's url is ignored).
int32_t URLDownloadToFile(std::u16string_view url, std::u16string_view path, const HttpRequest& options);

// There is no download cache: nothing to remove.
inline bool DeleteUrlCacheEntry(std::u16string_view) {
    return true;
}

} // namespace platform
