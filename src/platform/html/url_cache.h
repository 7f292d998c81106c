// The download cache of the pictures of web pages and local HTML files: one folder, set by the viewer
// ("Web" in its work folder), holding each picture under a short generated name that keeps the address's
// extension ("w1a2b_3.png"); the index from address to file lives in the process. A file that went with
// the work folder is no longer found. All calls may run on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::html {

void SetUrlCacheFolder(std::u16string_view folder);
std::u16string UrlCacheFolder();
// Writes the bytes as a new file of the cache and indexes it under the address (fragment ignored);
// returns its path, or nothing when no folder is set or the file cannot be written.
std::optional<std::u16string> StoreInUrlCache(std::u16string_view url, std::string_view bytes);
// The cached file of the address, when it is indexed and still exists.
std::optional<std::u16string> FindInUrlCache(std::u16string_view url);
// Forgets every entry (the files stay).
void ForgetUrlCache();

} // namespace platform::html
