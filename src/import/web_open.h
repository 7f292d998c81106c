// Opening a web page by its address, or a local HTML or XHTML file, into the one web host, converted
// as one document (no labels, no page breaks). A page that has no body yet is tried again up to three
// times, 100 ms apart, unless the load was cancelled. The pictures go into the download cache ("Web" in
// the work folder).
#pragma once

#include <cstdint>
#include <string_view>

namespace settings {
struct AppSettings;
}
namespace text {
struct DocumentFile;
}

namespace import {

// 0 loaded and converted; 1 not loaded (no body, or cancelled); 9999 a close request stopped it; a load
// code of document_host.h or a conversion code of document_conversion.h otherwise.
int32_t OpenWebPage(text::DocumentFile& file, settings::AppSettings& app, std::u16string_view path,
                    uint32_t& lastError);

} // namespace import
