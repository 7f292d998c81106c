/*
 * Saves downloaded bytes as files in one folder and maps each address, without its fragment, to
 * its file's path in memory. The state is one process-wide object, and the public functions hold
 * its mutex for the whole call, disk access included. Storing needs a folder set beforehand; a
 * lookup tests the disk again, since a file can vanish while its entry remains.
 */
#include "platform/html/url_cache.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/html/url.h"

namespace platform::html {
namespace {

struct Cache {
    std::mutex mu;
    std::u16string folder;
    std::unordered_map<std::u16string, std::u16string> files;
    unsigned serial = 0;
};

Cache& TheCache() {
    static Cache c;
    return c;
}

// The extension of the address's last path segment (".png"), when it is short and plain.
std::u16string ExtensionOf(std::u16string_view url) {
    std::u16string_view u = WithoutFragment(url);
    if (size_t q = u.find(u'?'); q != std::u16string_view::npos) u = u.substr(0, q);
    size_t slash = u.rfind(u'/');
    std::u16string_view name = slash == std::u16string_view::npos ? u : u.substr(slash + 1);
    size_t dot = name.rfind(u'.');
    // The count includes the dot: ".jpeg" is 5 and passes, while a name ending in a dot gives 1
    // and gets no extension.
    if (dot == std::u16string_view::npos || name.size() - dot > 6 || name.size() - dot < 2) return {};
    for (char16_t c : name.substr(dot + 1))
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) return {};
    return std::u16string(name.substr(dot));
}

} // namespace

void SetUrlCacheFolder(std::u16string_view folder) {
    Cache& c = TheCache();
    std::lock_guard<std::mutex> lock(c.mu);
    // Entries hold paths into the old folder, so a real change drops them; setting the same folder
    // again keeps them.
    if (c.folder != folder) c.files.clear();
    c.folder = folder;
}

std::u16string UrlCacheFolder() {
    Cache& c = TheCache();
    std::lock_guard<std::mutex> lock(c.mu);
    return c.folder;
}

std::optional<std::u16string> StoreInUrlCache(std::u16string_view url, std::string_view bytes) {
    Cache& c = TheCache();
    std::lock_guard<std::mutex> lock(c.mu);
    if (c.folder.empty()) return std::nullopt;
    if (!IsDirectory(c.folder) && !CreateDirectories(c.folder)) return std::nullopt;
    const std::u16string ext = ExtensionOf(url);
    // Several viewer processes share the folder: the name holds the process, a new file never replaces one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[48];
        std::snprintf(name, sizeof name, "w%x_%x", static_cast<unsigned>(getpid()), ++c.serial);
        std::u16string path = c.folder + u"/" + AsciiToU16(name) + ext;
        if (PathExists(path)) continue;
        if (!WriteNewFile(path, bytes, true)) {
            // If the name was taken between the test and the write, the next serial is tried;
            // otherwise the call gives up.
            if (PathExists(path)) continue;
            return std::nullopt;
        }
        // Storing an address again points its entry to the new file; the earlier file stays on
        // disk.
        c.files[std::u16string(WithoutFragment(url))] = path;
        return path;
    }
    return std::nullopt;
}

std::optional<std::u16string> FindInUrlCache(std::u16string_view url) {
    Cache& c = TheCache();
    std::lock_guard<std::mutex> lock(c.mu);
    auto it = c.files.find(std::u16string(WithoutFragment(url)));
    if (it == c.files.end()) return std::nullopt;
    if (!IsRegularFile(it->second)) {
        c.files.erase(it);
        return std::nullopt;
    }
    return it->second;
}

void ForgetUrlCache() {
    Cache& c = TheCache();
    std::lock_guard<std::mutex> lock(c.mu);
    c.files.clear();
}

} // namespace platform::html
